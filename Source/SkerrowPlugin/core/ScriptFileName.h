#pragma once

#include <cstddef>

// File names that scripts and peers hand the game (effects, textures, models) name files
// under the data roots and archives only: nothing absolute, no drive letter, no ".."
// component, no NUL inside, at most MAX_CHARS characters and not empty.
constexpr size_t SCRIPT_FILE_NAME_MAX_CHARS = 255;

// `length` is the name's full length as the sender gave it (a NUL inside counts).
[[nodiscard]] bool ScriptFileName_IsSafe(const char* name, size_t length);
// The same, measured up to the first NUL.
[[nodiscard]] bool ScriptFileName_IsSafe(const char* name);
// IsSafe, with a warning naming `where` (the command or message) when the name is refused.
[[nodiscard]] bool ScriptFileName_Check(const char* name, size_t length, const char* where);
[[nodiscard]] bool ScriptFileName_Check(const char* name, const char* where);
