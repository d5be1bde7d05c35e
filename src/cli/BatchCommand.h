// tarnel-cli write to several modules: a list of modules on one line, each keeping its number, or
// a bench that writes one new module after another and gives each the next number of a list.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "backup/BackupStore.h"
#include "cli/ModuleSettingsFile.h"

struct TCliOptions;
class TConsole;

// Writes the file to each module, printing a line per module on standard output as it is done and
// the summary on standard error; 0 when every module took and checked its values, 1 otherwise.
// Throws std::runtime_error when the port does not open or fails on the way (after the lines of
// the modules done).
int RunBatchWrite(const TCliOptions& options, TConsole& console, const THeldSettings& file,
                  const std::optional<TBackupStore>& backups, const TBackupOrigin& origin,
                  const std::function<void(const std::string&)>& printOut);
