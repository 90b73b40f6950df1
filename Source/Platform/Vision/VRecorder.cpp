/*
 * Appends formatted lines to one process-wide list while recording is on, and gives them back by
 * index in the order they were recorded. Neither the flag nor the list has a lock.
 */
#include "Vision/VRecorder.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
bool gEnabled = false;
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}
}

namespace VRecorder
{
void SetEnabled(bool enabled) { gEnabled = enabled; }
bool IsEnabled() { return gEnabled; }
void Clear() { Log().clear(); }

void Record(const char* format, ...)
{
    if (!gEnabled)
        return;
    // A longer line is cut to 511 characters.
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    Log().emplace_back(line);
}

int GetCount() { return static_cast<int>(Log().size()); }

const char* GetEntry(int index)
{
    if (index < 0 || index >= GetCount())
        return "";
    // The pointer holds only until the next Record or Clear.
    return Log()[static_cast<size_t>(index)].c_str();
}
}
