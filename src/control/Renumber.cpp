// The common page's write: the object number, and the question before the module gets another.
#include "control/DeviceController.h"
#include "control/RelayPlaces.h"
#include "log/LogWriter.h"

namespace {

const char kRenumberSkipped[] = "Номер объекта не записан: изменение отменено";
const char kRenumberCancelled[] = "Запись отменена: номер объекта не изменён";

}  // namespace

// An object number the module cannot take is refused before anything is sent, and said so; a
// new number goes out only as the user answers the question before it.
void TDeviceController::WriteCommonValues(const TCommonSettings& common) {
    StartPage(kCommonPageCommands);
    std::int32_t number = 0;
    const int current = m_device->GetObjectNumber();
    if (const std::string refusal = ObjectNumberRefusal(common.ObjectNumber, number);
        !refusal.empty()) {
        m_errors.Add(refusal);
    } else if (number == current) {
        if (WriteNumberSettled(number)) {
            m_known.NoteObjectNumber(number);
        } else {
            AddWriteError(kObjectNumberName);
        }
    } else {
        const TRenumberAnswer answer = m_view.ConfirmRenumber(current, number);
        m_renumbering = TRenumbering{answer, current, number};
        if (answer == TRenumberAnswer::Cancel) {
            m_log.WriteInfo(kRenumberCancelled);
            m_cancelled = true;
            throw TOperationStopped{true};
        }
        if (answer == TRenumberAnswer::KeepNumber) {
            m_log.WriteInfo(kRenumberSkipped);
        } else if (WriteNumberSettled(number)) {
            m_renumbering->Written = true;
            m_known.NoteObjectNumber(number);
            m_log.WriteInfo(RenumberNote());
        } else {
            AddWriteError(kObjectNumberName);
        }
    }
    StepProgress();
}

std::string TDeviceController::RenumberNote() const {
    if (!m_renumbering) {
        return {};
    }
    const std::string from = std::to_string(m_renumbering->From);
    const std::string to = std::to_string(m_renumbering->To);
    switch (m_renumbering->Answer) {
        case TRenumberAnswer::Renumber:
            return m_renumbering->Written ? "Модуль перенумерован с " + from + " на " + to
                                          : std::string();
        case TRenumberAnswer::KeepNumber:
            return "Номер объекта оставлен " + from +
                   (Completed() ? ", остальное записано" : ", " + to + " не записан");
        case TRenumberAnswer::Cancel:
            return "Номер объекта не изменён на " + to + ", ничего не записано";
    }
    return {};
}
