// The settings a report is made of when they come from a file.
#pragma once

#include <string>

#include "model/ModuleSettings.h"

// The file's settings as the pages would show them; throws std::runtime_error in Russian when
// the file cannot be read (missing, a folder, no right to read it), with the reason, or holds no
// section of any page.
TModuleSettings ReadReportSettings(const std::string& fileName);
