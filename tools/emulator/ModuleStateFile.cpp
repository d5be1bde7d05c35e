// Loading and saving the module's memory through the tool's settings-file keys.
#include "emulator/ModuleStateFile.h"

#include <sys/stat.h>

#include <stdexcept>

#include "ini/IniFile.h"
#include "model/IntegerText.h"
#include "model/RelaySettingsIni.h"

void LoadModuleState(const std::string& fileName, TModuleState& state) {
    struct stat info {};
    if (::stat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        throw std::runtime_error("No state file " + fileName);
    }
    const TIniFile ini(fileName);
    const std::string text = ini.ReadString(kCommonSectionName, kObjectNumberKey, "");
    // Any count of digits that fits: the state file keeps whatever number the module was given.
    if (const auto number = ParsePlainNumber(text, text.size())) {
        state.ObjectNumber = *number;
    }
    for (TRelaySettings& relay : state.Relays)
        LoadRelaySettings(ini, relay);
}

void SaveModuleState(const std::string& fileName, const TModuleState& state) {
    TIniFile ini(fileName);
    ini.WriteString(kCommonSectionName, kObjectNumberKey, std::to_string(state.ObjectNumber));
    for (const TRelaySettings& relay : state.Relays)
        SaveRelaySettings(ini, relay);
    ini.UpdateFile();
}
