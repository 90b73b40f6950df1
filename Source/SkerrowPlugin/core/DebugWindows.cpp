#include "core/DebugWindows.h"

#include "Vision/VConsole.h"
#include "Vision/VString.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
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

void ShowWindow(const char* caption, const char* text, const char* buttons)
{
    // Written with fputs: the text may hold '%' from the message's arguments.
    std::fputs("*** ", stderr);
    std::fputs(caption ? caption : "", stderr);
    std::fputs(" ***\n", stderr);
    std::fputs(text, stderr);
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

    // The call stack is added whole after the (bounded) message, so a long message
    // cannot push it out.
    VString text(message);
    VString traceback;
    if (gScriptTracebackSource && gScriptTracebackSource(traceback))
    {
        text += "\n\n\n";
        text += traceback;
    }
    ShowWindow(caption, text.AsChar(), "OK");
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

    ShowWindow(caption, message, "Abort / Retry / Ignore");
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
