#pragma once

#include <cstdarg>

// What kind of report a message is; error callbacks receive it first.
enum VisErrorKind_e : int
{
    VIS_ERROR_SYSTEMMESSAGE = 0,
    VIS_ERROR_WARNING = 1,
    VIS_ERROR_FATAL = 2,
};

// Which reports reach stderr. A value-initialised set ({}) switches every output
// off; fatal errors are printed regardless, so an ending process always says why.
struct VisErrorOutput_t
{
    bool mWarningsToStderr = false;
    bool mMessagesToStderr = false;
};

// Answers non-zero to mark the report handled: later callbacks and the output skip it.
using VisErrorCallback_t = int (*)(int kind, const char* text, void* user);
// Called after a fatal error was printed. The default ends the process with code 1;
// a handler that returns lets the caller carry on as if the fatal error returned.
using VisFatalHandler_t = void (*)(const char* text, void* user);

// The engine's error object: warnings, system messages and fatal errors from every
// part of the engine and the game. One per process; any thread may report.
class VisError_cl
{
public:
    static constexpr int MAX_CALLBACKS = 16;
    static constexpr int MAX_TEXT = 1024;          // longer reports are cut
    static constexpr int MAX_REPORT_ENTRIES = 64;  // later warnings are counted, not kept

    // Verbosity: 0 fatal errors only, 1 also warnings, 2 also system messages.
    // The starting value comes from $VALDRAKE_VERBOSITY (default 2).
    static constexpr int DEFAULT_VERBOSITY = 2;

    static VisError_cl& Get();

    void Warning(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void SystemMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FatalError(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // False for a null function, a pair already registered, or a full table.
    bool AddCallback(VisErrorCallback_t callback, void* user);
    bool RemoveCallback(VisErrorCallback_t callback, void* user);

    void SetOutput(const VisErrorOutput_t& output);
    VisErrorOutput_t GetOutput() const;
    void SetVerbosity(int verbosity);               // clamped to 0..2
    int GetVerbosity() const;

    // Null restores the default (end the process).
    void SetFatalHandler(VisFatalHandler_t handler, void* user);

    // Non-zero: warnings and fatal errors are kept for an end-of-run report.
    void SetReportStatus(int status);
    int GetReportStatus() const;
    int GetReportCount() const;                     // kept plus counted-only entries
    // Text of a kept entry; false outside the kept range.
    [[nodiscard]] bool GetReportEntry(int index, char* text, int textSize) const;
    void PrintReport() const;                       // to stderr; nothing when empty
    void ClearReport();

    // Reads $VALDRAKE_VERBOSITY: digits 0..2 only; anything else gives the default.
    static int ParseVerbosity(const char* text);

private:
    VisError_cl();
    VisError_cl(const VisError_cl&) = delete;
    VisError_cl& operator=(const VisError_cl&) = delete;

    void Report(int kind, const char* format, va_list args);

    struct State;
    State* mState;
};
