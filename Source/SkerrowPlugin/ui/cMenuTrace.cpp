/*
 * Keeps a single trace file in gTraceFile: opening closes the previous file first, and writing
 * does nothing without one, so callers need not check before they write.
 */
#include "ui/cMenuTrace.h"

#include "System/cOutputFile.h"

#include <cstdarg>
#include <cstdio>

namespace
{
FILE* gTraceFile = nullptr;
}

bool cMenuTrace::Open(const char* fileName)
{
    Close();
    if (!fileName || fileName[0] == '\0')
        return true;
    gTraceFile = cOutputFile::Open("the menu trace", fileName);
    return gTraceFile != nullptr;
}

void cMenuTrace::Close()
{
    if (gTraceFile)
        std::fclose(gTraceFile);
    gTraceFile = nullptr;
}

bool cMenuTrace::IsOpen() { return gTraceFile != nullptr; }

void cMenuTrace::Write(long long frame, const char* format, ...)
{
    if (!gTraceFile)
        return;
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    // One event a line: a statement's own line breaks would split it.
    for (char* c = line; *c; ++c)
        if (*c == '\n' || *c == '\r')
            *c = ' ';
    std::fprintf(gTraceFile, "%lld %s\n", frame, line);
    // Flushed after each line, so the events before a crash have already left the program's
    // buffer.
    std::fflush(gTraceFile);
}
