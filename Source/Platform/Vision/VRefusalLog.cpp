#include "Vision/VRefusalLog.h"

#include "Vision/VisError_cl.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace
{
struct cSaid
{
    std::mutex mLock;
    std::set<std::string> mLines;
};

cSaid& Said()
{
    static cSaid said;
    return said;
}
}

void VRefusalLog::Warning(const char* format, ...)
{
    char text[VisError_cl::MAX_TEXT];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    {
        cSaid& said = Said();
        std::lock_guard<std::mutex> hold(said.mLock);
        if (said.mLines.count(text) != 0)
            return;
        if (said.mLines.size() < MAX_LINES)
            said.mLines.emplace(text);
    }
    VisError_cl::Get().Warning("%s", text);
}
