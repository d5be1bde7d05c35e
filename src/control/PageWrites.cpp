// The writes of a relay page as the module gets them: the targets the operation plans, each write
// sent and noted, and the places a damaged command may have changed put right again.
#include "control/DeviceController.h"
#include "control/RelayPlaces.h"
#include "log/LogWriter.h"
#include "model/SettingsHistory.h"

namespace {

// A correction may itself come back with a wrong echo; past this depth the place is named
// instead.
constexpr int kMostCorrectionDepth = 3;

}  // namespace

void TDeviceController::PlanWrites(int relay, const std::vector<TPendingWrite>& writes) {
    for (const TPendingWrite& write : writes) {
        if (write.Valid) {
            m_operationTargets.insert_or_assign({relay, write.Place}, write.Value);
            m_unsentPlaces.insert({relay, write.Place});
        }
    }
}

void TDeviceController::SendWrites(int relay, const std::vector<TPendingWrite>& writes) {
    if (writes.empty()) {
        return;
    }
    PlanWrites(relay, writes);
    StartPage(static_cast<int>(writes.size()));
    for (const TPendingWrite& write : writes) {
        const TPlace place{relay, write.Place};
        const bool written = write.Valid && Answered(write.Send());
        m_unsentPlaces.erase(place);
        if (written) {
            m_known.NoteRelayValue(relay, write.Place, write.Value);
            m_unknownPlaces.erase(place);
        } else {
            if (write.Valid) {
                AddWriteError(write.Name);
            } else {
                m_errors.Add(WriteErrorLine(
                    write.Name, "на странице значение, которого модуль не знает; не отправлено"));
            }
        }
        SettleStrayWrites(place, written);
        StepProgress();
    }
}

// An echo under another object number came back damaged: this module ignores such a command,
// so it did what it was sent, or nothing.
void TDeviceController::SettleStrayWrites(const std::optional<TPlace>& current, bool written,
                                          int depth) {
    for (const std::string& echo : m_device->TakeStrayEchoes()) {
        const std::optional<TEchoedWrite> stray = ParseWriteEcho(echo);
        const int objectNumber = m_device->GetObjectNumber();
        if (!stray || stray->ObjectNumber != objectNumber) {
            continue;
        }
        if (stray->Letter == 'o') {
            if (stray->Value != objectNumber && !GiveNumberBack(stray->Value, objectNumber)) {
                m_errors.Add(std::string(kObjectNumberName) +
                             ": команда могла дойти до модуля искажённой, модуль мог "
                             "получить номер " +
                             std::to_string(stray->Value));
            }
            continue;
        }
        const std::optional<int> place = PlaceOfEchoedWrite(*stray);
        if (!place) {
            continue;
        }
        const TPlace where{stray->Relay, *place};
        // The write of that very place counted after the damaged try.
        if (current && where == *current && written) {
            continue;
        }
        const bool wasKnown = m_known.Known(where.first, where.second);
        const std::int32_t knownValue = RelayValueAt(
            m_known.Values().Relays.at(static_cast<std::size_t>(where.first - 1)), where.second);
        if (wasKnown && knownValue == stray->Value) {
            continue;
        }
        m_known.ForgetRelayValue(where.first, where.second);
        // A write of its own is still to come, or has just failed and is listed already.
        if ((current && where == *current) || m_unsentPlaces.count(where) > 0) {
            continue;
        }
        std::optional<std::int32_t> value;
        if (const auto target = m_operationTargets.find(where);
            target != m_operationTargets.end()) {
            value = target->second;
        } else if (wasKnown) {
            value = knownValue;
        }
        if (!value || depth >= kMostCorrectionDepth) {
            m_unknownPlaces.insert(where);
            continue;
        }
        m_log.WriteInfo("Команда могла изменить другое место, записываю его снова: " +
                        PlaceName(where.first, where.second));
        const bool corrected = Answered(WritePlace(where.first, where.second, *value));
        if (corrected) {
            m_known.NoteRelayValue(where.first, where.second, *value);
            m_unknownPlaces.erase(where);
        } else {
            m_unknownPlaces.insert(where);
        }
        SettleStrayWrites(where, corrected, depth + 1);
    }
}

// The object number's write, and what a damaged try of it may have done: a number taken from it
// is given back, and when that leaves the module at the number meant, the write is done.
bool TDeviceController::WriteNumberSettled(int number) {
    const bool written = Answered(m_device->WriteObjectNumber(number));
    m_numberGivenBack = false;
    SettleStrayWrites(std::nullopt, written);
    if (written) {
        return true;
    }
    return m_numberGivenBack && m_device->GetObjectNumber() == number;
}

// A damaged command may have renumbered the module: it is reached under the number it took and
// given the connection's number back, or, when it does not answer there, left as it was.
bool TDeviceController::GiveNumberBack(int taken, int own) {
    if (taken < 0 || taken > kMaxObjectNumber) {
        return false;
    }
    m_log.WriteInfo("Команда могла изменить номер объекта на " + std::to_string(taken) +
                    ", возвращаю номер " + std::to_string(own));
    m_device->AssumeObjectNumber(taken);
    m_numberGivenBack = Answered(m_device->WriteObjectNumber(own));
    if (m_numberGivenBack) {
        return true;
    }
    // Only the echo may have come back damaged: then the module still answers to its own number.
    m_device->AssumeObjectNumber(own);
    std::int32_t number = -1;
    return Answered(m_device->ReadObjectNumber(number)) && number == own;
}

bool TDeviceController::WritePlace(int relay, int place, std::int32_t value) {
    const TRelayPlace& where = RelayPlaceAt(place);
    if (value < where.Minimum || value > where.Maximum) {
        return false;
    }
    return m_device->WriteRelayValue(relay, where, value);
}
