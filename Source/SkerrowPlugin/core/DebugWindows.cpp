#include "core/DebugWindows.h"

#include "Vision/VConsole.h"
#include "Vision/VString.h"
#include "Vision/VPrintableText.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

namespace
{
constexpr int MESSAGE_BYTES = 16 * 1024;   // 16383 characters and the NUL

debug::tRetryAnswerSource gRetryAnswerSource = nullptr;
debug::tScriptTracebackSource gScriptTracebackSource = nullptr;

void FormatMessage(char (&message)[MESSAGE_BYTES], const char* format, va_list args)
{
    if (!format || std::vsnprintf(message, sizeof(message), format, args) < 0)
        message[0] = '\0';
}

// A script's message may hold a terminal's escape sequences, control bytes and line breaks: it
// shows on its one line with those escaped, so no text of its own passes for another message. The
// call stack keeps its lines, each escaped the same way; its tabs indent.
void WriteTraceback(std::string_view traceback)
{
    while (!traceback.empty())
    {
        const size_t end = traceback.find('\n');
        std::string line(traceback.substr(0, end));
        for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', tab))
            line.replace(tab, 1, "    ");
        std::fputs("\n", stderr);
        std::fputs(VPrintableText(line, MESSAGE_BYTES).c_str(), stderr);
        traceback.remove_prefix(end == std::string_view::npos ? traceback.size() : end + 1);
    }
}

void ShowWindow(const char* caption, const char* message, const char* traceback, const char* buttons)
{
    // Written with fputs: the text may hold '%' from the message's arguments.
    std::fputs("*** ", stderr);
    std::fputs(VPrintableText(caption).c_str(), stderr);
    std::fputs(" ***\n", stderr);
    std::fputs(VPrintableText(message, MESSAGE_BYTES).c_str(), stderr);
    if (traceback && traceback[0])
    {
        std::fputs("\n\n", stderr);
        WriteTraceback(traceback);
    }
    std::fputs("\n[", stderr);
    std::fputs(buttons, stderr);
    std::fputs("]\n", stderr);
    std::fflush(stderr);
}

// A player has no terminal: the message and the script's call stack also show in play with the
// console's lines. The stack gets what room the message leaves, so it never pushes it out.
void ShowOnScreen(const char* caption, const char* message, const char* traceback)
{
    constexpr int MESSAGE_LINES = VConsole::SHOWN_LINES / 2;
    VConsole& console = VConsole::Get();
    VString heading;
    heading.Format("*** %s ***", caption ? caption : "");
    console.ShowText(heading.AsChar(), 1);
    console.ShowText(message, MESSAGE_LINES - 1);
    console.ShowText(traceback, VConsole::SHOWN_LINES - MESSAGE_LINES);
}
}

namespace debug
{
void SetRetryAnswerSource(tRetryAnswerSource source)
{
    gRetryAnswerSource = source;
}

void SetScriptTracebackSource(tScriptTracebackSource source)
{
    gScriptTracebackSource = source;
}

bool DisplayErrorWindow(const char* caption, const char* format, ...)
{
    char message[MESSAGE_BYTES];
    va_list args;
    va_start(args, format);
    FormatMessage(message, format, args);
    va_end(args);

    // The call stack follows the (bounded) message whole, so a long message cannot push it out.
    VString traceback;
    if (!gScriptTracebackSource || !gScriptTracebackSource(traceback))
        traceback = "";
    ShowWindow(caption, message, traceback.AsChar(), "OK");
    ShowOnScreen(caption, message, traceback.AsChar());
    return true;
}

int DisplayRetryWindow(const char* caption, const char* format, ...)
{
    char message[MESSAGE_BYTES];
    va_list args;
    va_start(args, format);
    FormatMessage(message, format, args);
    va_end(args);

    ShowWindow(caption, message, nullptr, "Abort / Retry / Ignore");
    const eRetryWindowButton pressed =
        gRetryAnswerSource ? gRetryAnswerSource(caption ? caption : "", message) : eRetryWindowButton::Ignore;
    switch (pressed)
    {
    case eRetryWindowButton::Retry:
        return 0;
    case eRetryWindowButton::Abort:
        return 1;
    default:
        return 2;
    }
}

void WaitForWindowClose()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}
}
