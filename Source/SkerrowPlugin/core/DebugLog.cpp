/*
 * Formats printf-style messages into a stack buffer and passes them to the one installed sink.
 */
#include "core/DebugLog.h"

#include <cstdarg>
#include <cstdio>

namespace
{
DebugLogSink gSink = nullptr;
void* gSinkContext = nullptr;
}

void DebugLog(const char* format, ...)
{
    if (!gSink || !format)
        return;
    char text[1024];  // longer messages are cut; a trace line never needs more
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // The text lives only for this call, so a sink must copy what it keeps.
    gSink(text, gSinkContext);
}

void SetDebugLogSink(DebugLogSink sink, void* context)
{
    gSink = sink;
    gSinkContext = sink ? context : nullptr;
}
