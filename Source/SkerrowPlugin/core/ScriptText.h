#pragma once

#include <cstdint>
#include <vector>

// A script's whole text, read through the engine's file manager. Scripts are small: one
// larger than SCRIPT_TEXT_MAX_BYTES is refused rather than read into memory.
constexpr int64_t SCRIPT_TEXT_MAX_BYTES = 4 << 20;

enum class eScriptTextRead
{
    READ,      // `text` holds every byte of the file
    MISSING,   // no such file
    REFUSED,   // there but empty, unreadable or too large, refused by name; `text` is empty
};

[[nodiscard]] eScriptTextRead ScriptText_Read(const char* path, std::vector<char>& text);
// A script read whole that the script manager would not load (not Lua, or its first run failed):
// refused by name with the first line of the manager's report.
void ScriptText_RefuseLoad(const char* path, const char* managerError);
