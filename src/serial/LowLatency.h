// The low-latency mode of a port's driver: asked for when the port opens, given back at close,
// and what the exchange log says of it.
#pragma once

#include <string>

#include "serial/SerialOs.h"

enum class TLowLatencyMode {
    // The port is not open.
    Unknown,
    // We switched it on at open; the port gets it back switched off at close.
    Set,
    // It was on before the port opened, and stays so.
    AlreadyOn,
    // The driver has no such mode or refused it; the state's OsError says how.
    Refused,
};

struct TLowLatencyState {
    TLowLatencyMode Mode = TLowLatencyMode::Unknown;
    // errno of the refusal; 0 otherwise.
    int OsError = 0;

    bool operator==(const TLowLatencyState&) const = default;
};

// Switches the mode on where the driver offers it; a refusal leaves the port as it was.
TLowLatencyState RequestLowLatency(ISerialOs& os, TOsHandle handle);

// Switches the mode off again when RequestLowLatency switched it on, and does nothing otherwise.
void GiveBackLowLatency(ISerialOs& os, TOsHandle handle, const TLowLatencyState& state);

// One line of the exchange log in Russian: "Порт /dev/ttyUSB0: режим малой задержки включён";
// empty for a port that is not open.
std::string LowLatencyLogText(const std::string& portName, const TLowLatencyState& state);
