// The settings-file names of the page base itself. The pages of the module keep their sections and
// keys in the model (ModuleSettingsIni.h, RelaySettingsIni.h), which reads and writes their values.
#pragma once

// The section of a page that no derived page has named.
inline constexpr char kPageSection[] = "formIncl";
