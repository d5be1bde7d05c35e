#include "serial/LowLatency.h"

#include <cerrno>

#include "serial/DeviceErrorText.h"

namespace {

TLowLatencyState Refused() {
    return {TLowLatencyMode::Refused, errno != 0 ? errno : EINVAL};
}

}  // namespace

TLowLatencyState RequestLowLatency(ISerialOs& os, TOsHandle handle) {
    const int savedErrno = errno;
    errno = 0;
    TLowLatencyState state;
    bool on = false;
    const bool known = os.GetLowLatency(handle, on);
    if (known && on) {
        state = {TLowLatencyMode::AlreadyOn, 0};
    } else if (!known || !os.SetLowLatency(handle, true)) {
        state = Refused();
    } else if (!os.GetLowLatency(handle, on) || !on) {
        // A driver that takes the request but keeps the mode off has refused it, and there is
        // nothing to give back.
        errno = EINVAL;
        state = Refused();
    } else {
        state = {TLowLatencyMode::Set, 0};
    }
    errno = savedErrno;
    return state;
}

void GiveBackLowLatency(ISerialOs& os, TOsHandle handle, const TLowLatencyState& state) {
    if (state.Mode != TLowLatencyMode::Set)
        return;
    // A port that has gone away cannot take it back; the close goes on all the same.
    const int savedErrno = errno;
    os.SetLowLatency(handle, false);
    errno = savedErrno;
}

std::string LowLatencyLogText(const std::string& portName, const TLowLatencyState& state) {
    const std::string port = "Порт " + portName + ": ";
    switch (state.Mode) {
        case TLowLatencyMode::Unknown:
            return "";
        case TLowLatencyMode::Set:
            return port + "режим малой задержки включён";
        case TLowLatencyMode::AlreadyOn:
            return port + "режим малой задержки уже был включён";
        case TLowLatencyMode::Refused:
            break;
    }
    const std::string what = state.OsError == EPERM || state.OsError == EACCES
                                 ? "драйвер не разрешил включить режим малой задержки"
                                 : "драйвер не поддерживает режим малой задержки";
    return port + what + " (" + OsErrorName(state.OsError) +
           "): ответы могут приходить с задержкой до 16 мс";
}
