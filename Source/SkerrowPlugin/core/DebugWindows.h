#pragma once

class VString;

// Message windows for developers and modders, exported by the plug-in. With no desktop the
// window is written to stderr (the error window also shows on screen in play with the console's
// lines); the Retry window's answer comes from an answer source.
namespace debug
{
enum class eRetryWindowButton
{
    Abort,
    Retry,
    Ignore,
};

// Asked which button the user pressed; null (the default) means nobody can answer: Ignore.
using tRetryAnswerSource = eRetryWindowButton (*)(const char* caption, const char* text);
void SetRetryAnswerSource(tRetryAnswerSource source);

// Set by the mission code: fills in the running mission script's call stack, false when no
// mission is running. Null until then.
using tScriptTracebackSource = bool (*)(VString& traceback);
void SetScriptTracebackSource(tScriptTracebackSource source);

// Shows the message (cut at 16383 characters) with an OK button, followed by the mission
// script's call stack when a mission runs. Returns true.
bool DisplayErrorWindow(const char* caption, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Shows the message with Abort, Retry and Ignore: 0 for Retry, 1 for Abort, 2 otherwise.
int DisplayRetryWindow(const char* caption, const char* format, ...) __attribute__((format(printf, 2, 3)));

void WaitForWindowClose();   // gives a closing window 100 ms
}
