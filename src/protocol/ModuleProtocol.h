// The module's protocol constants, in one place for the tool's connection, its search for modules
// and the checks of a module's answers.
#pragma once

// The version a module of this tool answers "v" with, before its minor number: "VER 08.00".
inline constexpr char kModuleVersionPrefix[] = "VER 08";
// What ends every command, and what ends every answer the module gives to one.
inline constexpr char kCommandEnd[] = "\r";
inline constexpr char kAnswerEnd[] = "OK";
// The release: this many "]" sent slowly, then "+rb" and a carriage return, unframed.
inline constexpr char kReleaseBracket[] = "]";
inline constexpr int kReleaseBrackets = 3;
inline constexpr char kReleaseCommand[] = "+rb\r";
