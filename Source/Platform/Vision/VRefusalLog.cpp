/*
 * Formats a warning and passes it on only when its key is new in this run. Warning uses the text
 * itself as the key, while WarningFor puts the version in front, so the same text is said once for
 * each version. All callers share one set of keys under a lock.
 */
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

void SayOnce(const std::string& key, const char* text)
{
    {
        // The lock covers only the set and is released before the warning goes out.
        cSaid& said = Said();
        std::lock_guard<std::mutex> hold(said.mLock);
        if (said.mLines.count(key) != 0)
            return;
        // Once the set is full, a new key is not stored, so its line passes the test above every
        // time.
        if (said.mLines.size() < VRefusalLog::MAX_LINES)
            said.mLines.emplace(key);
    }
    VisError_cl::Get().Warning("%s", text);
}
}

void VRefusalLog::Warning(const char* format, ...)
{
    char text[VisError_cl::MAX_TEXT];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    SayOnce(text, text);
}

void VRefusalLog::WarningFor(uint64_t version, const char* format, ...)
{
    char text[VisError_cl::MAX_TEXT];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    SayOnce(std::to_string(version) + '\n' + text, text);
}

uint64_t VRefusalLog::VersionOf(const void* bytes, size_t count)
{
    // FNV-1a.
    uint64_t hash = 14695981039346656037ull;
    const auto* byte = static_cast<const unsigned char*>(bytes);
    // A null pointer gives the same hash as zero bytes.
    for (size_t i = 0; byte && i < count; ++i)
        hash = (hash ^ byte[i]) * 1099511628211ull;
    return hash;
}
