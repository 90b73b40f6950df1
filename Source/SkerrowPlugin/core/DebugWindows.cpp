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
constexpr int MESSAGE_BYTES = 16 * 1024;   // the formatted text before it is quoted, and its NUL

debug::tRetryAnswerSource gRetryAnswerSource = nullptr;
debug::tScriptTracebackSource gScriptTracebackSource = nullptr;

void FormatMessage(char (&message)[MESSAGE_BYTES], const char* format, va_list args)
{
    if (!format || std::vsnprintf(message, sizeof(message), format, args) < 0)
        message[0] = '\0';
}

// A script's message may hold a terminal's escape sequences, control bytes, line breaks and names
// of many kilobytes: it shows on its one line with those escaped and cut as every quoted text is,
// so no text of its own passes for another message. The call stack keeps its lines, each escaped
// and cut the same way; its tabs indent.
std::string ShownLines(std::string_view text)
{
    std::string shown;
    while (!text.empty())
    {
        const size_t end = text.find('\n');
        std::string line(text.substr(0, end));
        for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', tab))
            line.replace(tab, 1, "    ");
        shown += '\n';
        shown += VPrintableText(line);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return shown;
}

void ShowWindow(const char* caption, const char* message, const char* traceback, const char* buttons)
{
    // Written with fputs: the text may hold '%' from the message's arguments.
    std::fputs("*** ", stderr);
    std::fputs(VPrintableText(caption).c_str(), stderr);
    std::fputs(" ***\n", stderr);
    std::fputs(VPrintableText(message).c_str(), stderr);
    if (traceback && traceback[0])
    {
        std::fputs("\n\n", stderr);
        std::fputs(ShownLines(traceback).c_str(), stderr);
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
    heading.Format("*** %s ***", VPrintableText(caption).c_str());
    console.ShowText(heading.AsChar(), 1);
    console.ShowText(ShownLines(message ? message : "").c_str(), MESSAGE_LINES - 1);
    console.ShowText(ShownLines(traceback ? traceback : "").c_str(), VConsole::SHOWN_LINES - MESSAGE_LINES);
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
