// The reads of the pages: the object number, a relay's duration and lists, and the second reads
// that a troubled line asks for before a list is trusted.
#include <algorithm>

#include "control/DeviceController.h"
#include "control/RelayPlaces.h"
#include "log/LogWriter.h"
#include "model/SettingsHistory.h"

namespace {

// Runs one read of the module; an answer that is no number names the parameter it broke.
template <typename TRead>
bool NamedRead(const std::string& parameterName, TRead read) {
    try {
        return read();
    } catch (const EModuleAnswerError&) {
        throw;
    } catch (const EConvertError& error) {
        throw EModuleAnswerError(parameterName, error);
    }
}

}  // namespace

EModuleAnswerError::EModuleAnswerError(const std::string& parameterName, const EConvertError& cause)
    : EConvertError(ReadErrorLine(
          parameterName, std::string("модуль ответил не числом (") + cause.what() + ")")) {}

void TDeviceController::ReadCommonValues(TCommonSettings& common) {
    StartPage(kCommonPageCommands);
    RunPageReads({{kObjectNumberName,
                   [this](std::vector<std::int32_t>& values) {
                       std::int32_t number = kNotRead;
                       values.assign(1, number);
                       if (!m_device->ReadObjectNumber(number) || number < 0 ||
                           number > kMaxObjectNumber) {
                           return false;
                       }
                       values.front() = number;
                       return true;
                   },
                   [this, &common](const std::vector<std::int32_t>& values) {
                       common.ObjectNumber = std::to_string(values.front());
                       m_known.NoteObjectNumber(values.front());
                   }}});
}

void TDeviceController::ReadRelayValues(TRelaySettings& settings) {
    const int relay = settings.Number;
    const bool durationsRead = m_operationDurations.has_value();
    StartPage(durationsRead ? kRelayReadCommands - 1 : kRelayReadCommands);
    const bool relayListed = relay >= 1 && relay <= kRelayCount;

    // A relay beyond the module's list, or a value out of range, is a failed read of the value.
    std::vector<TPageRead> reads;
    if (durationsRead) {
        if (relayListed) {
            settings.Duration = m_operationDurations->at(relay - 1);
            m_known.NoteRelayValue(relay, kDurationPlace, settings.Duration);
        } else {
            m_errors.Add(
                ReadErrorLine(DurationName(relay), "модуль не прислал длительность этого реле"));
            m_errors.NoteFault(TExchangeFault::BadValue);
        }
    } else {
        reads.push_back({DurationName(relay),
                         [this, relayListed](std::vector<std::int32_t>& values) {
                             TPulseDurations durations;
                             durations.fill(kNotRead);
                             const bool read = m_device->ReadPulseDurations(durations);
                             values.assign(durations.begin(), durations.end());
                             return read && relayListed &&
                                    std::all_of(values.begin(), values.end(), IsDuration);
                         },
                         [this, &settings, relay](const std::vector<std::int32_t>& values) {
                             // The later relay pages of the operation take their entries from this
                             // answer.
                             if (m_pump.Running()) {
                                 TPulseDurations durations;
                                 std::copy(values.begin(), values.end(), durations.begin());
                                 m_operationDurations = durations;
                             }
                             settings.Duration = values.at(static_cast<std::size_t>(relay - 1));
                             m_known.NoteRelayValue(relay, kDurationPlace, settings.Duration);
                         }});
    }

    AddRelayListReads(reads, settings, *m_device, m_known);
    RunPageReads(reads);
}

bool TDeviceController::ConfirmReads() const {
    return m_readCheck == TReadCheck::Always || OperationLineCounts().NoisyLine();
}

// A list is trusted once two of its reads gave the same values; on a line that gave no cause for
// doubt, one read is trusted. On every way out the trusted lists are taken, so that a stop or a
// bad answer keeps what was read so far.
void TDeviceController::RunPageReads(const std::vector<TPageRead>& reads) {
    std::vector<std::vector<std::vector<std::int32_t>>> got(reads.size());
    std::vector<bool> failed(reads.size(), false);
    auto agreed = [&got](std::size_t i) -> const std::vector<std::int32_t>* {
        const auto& results = got[i];
        for (std::size_t a = 0; a < results.size(); ++a) {
            for (std::size_t b = a + 1; b < results.size(); ++b) {
                if (results[a] == results[b]) {
                    return &results[a];
                }
            }
        }
        return nullptr;
    };
    auto readOnce = [&](std::size_t i) {
        std::vector<std::int32_t> values;
        const TPageRead& read = reads[i];
        const bool answered = Answered(NamedRead(read.Name, [&] { return read.Read(values); }));
        SettleStrayWrites(std::nullopt, false);
        if (answered) {
            got[i].push_back(std::move(values));
        }
        return answered;
    };
    bool confirming = false;
    auto takeTrusted = [&] {
        const bool trustFirst = !confirming && !ConfirmReads();
        for (std::size_t i = 0; i < reads.size(); ++i) {
            if (const std::vector<std::int32_t>* values = agreed(i)) {
                reads[i].Take(*values);
            } else if (trustFirst && !got[i].empty()) {
                reads[i].Take(got[i].front());
            }
        }
    };
    try {
        for (std::size_t i = 0; i < reads.size(); ++i) {
            if (!readOnce(i)) {
                failed[i] = true;
                AddReadError(reads[i].Name);
            }
            StepProgress();
        }
        if (ConfirmReads()) {
            confirming = true;
            m_log.WriteInfo((m_readCheck == TReadCheck::Always ? std::string("Проверка чтения")
                                                               : std::string("Линия с помехами")) +
                            ": списки страницы \"" + m_operationPage + "\" читаются второй раз");
            for (std::size_t i = 0; i < reads.size(); ++i) {
                for (int tries = 1; !failed[i] && agreed(i) == nullptr && tries < kMostReadsOfAList;
                     ++tries) {
                    m_pump.AddCommand();
                    readOnce(i);
                    StepProgress();
                }
                if (!failed[i] && agreed(i) == nullptr) {
                    m_errors.Add(ReadErrorLine(reads[i].Name, "чтения не совпали"));
                }
            }
        }
    } catch (...) {
        takeTrusted();
        throw;
    }
    takeTrusted();
}
