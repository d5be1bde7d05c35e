// The module's memory in a settings file of the tool's own format, so the two compare directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "emulator/ModuleEngine.h"

// Takes every relay key and the object number that the file holds; a missing key, or one whose
// value is no number, keeps what the state had. Throws std::runtime_error when the file is absent.
void LoadModuleState(const std::string& fileName, TModuleState& state);

// Writes the object number as a decimal without padding and the relays' keys as the relay pages
// write them; other content of an existing file stays. Throws EIniFileError when it cannot.
void SaveModuleState(const std::string& fileName, const TModuleState& state);

// The files of several modules' memory, one for each object number in the order given: the number
// goes before the extension of fileName ("state.ini" gives "state-11.ini", "state" gives
// "state-11"), and a name given already gets "-2", "-3", ... after the number ("state-11-2.ini").
std::vector<std::string> NumberedStateFiles(const std::string& fileName,
                                            const std::vector<std::int32_t>& objectNumbers);
