// Loading and saving the module's memory through the tool's settings-file keys.
#include "emulator/ModuleStateFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "ini/IniFile.h"
#include "model/IntegerText.h"
#include "model/RelaySettingsIni.h"

void LoadModuleState(const std::string& fileName, TModuleState& state) {
    struct stat info {};
    // A directory or any other file that is not regular counts as absent too.
    if (::stat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        throw std::runtime_error("No state file " + fileName);
    }
    const TIniFile ini(fileName);
    const std::string text = ini.ReadString(kCommonSectionName, kObjectNumberKey, "");
    // Any count of digits that fits: the state file keeps whatever number the module was given.
    if (const auto number = ParsePlainNumber(text, text.size())) {
        state.ObjectNumber = *number;
    }
    // Relays are filled in place, so each one starts from the values the state already held.
    for (TRelaySettings& relay : state.Relays)
        LoadRelaySettings(ini, relay);
}

void SaveModuleState(const std::string& fileName, const TModuleState& state) {
    TIniFile ini(fileName);
    // The decimal has no padding: 5 is written "5".
    ini.WriteString(kCommonSectionName, kObjectNumberKey, std::to_string(state.ObjectNumber));
    for (const TRelaySettings& relay : state.Relays)
        SaveRelaySettings(ini, relay);
    // Nothing reaches the disk until UpdateFile.
    ini.UpdateFile();
}

std::vector<std::string> NumberedStateFiles(const std::string& fileName,
                                            const std::vector<std::int32_t>& objectNumbers) {
    // Example: "dir/state.ini" with numbers 11, 11 and 12 gives "dir/state-11.ini",
    // "dir/state-11-2.ini" and "dir/state-12.ini".
    const std::filesystem::path path(fileName);
    const std::string stem = path.stem().string();
    const std::string extension = path.extension().string();
    std::vector<std::string> names;
    for (const std::int32_t number : objectNumbers) {
        const std::string numbered = stem + "-" + std::to_string(number);
        std::string name = (path.parent_path() / (numbered + extension)).string();
        // Only names given earlier in this call are checked, not files already on disk; a third 11
        // would get "-3".
        for (int repeat = 2; std::find(names.begin(), names.end(), name) != names.end(); ++repeat) {
            name = (path.parent_path() / (numbered + "-" + std::to_string(repeat) + extension))
                       .string();
        }
        names.push_back(std::move(name));
    }
    return names;
}
