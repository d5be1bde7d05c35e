// Whether a settings file the user named can be read at all.
#pragma once

#include <string>

// Why the file cannot be loaded, in Russian, or nothing when it can be read.
std::string UnreadableFileProblem(const std::string& fileName);
