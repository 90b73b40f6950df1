/*
 * Carries engine reports from printf-style calls to callbacks, a kept report and stderr. Warning,
 * SystemMessage and FatalError all feed Report, which formats the text, puts it on one line,
 * stores warnings and fatal errors while keeping is on, then offers the text to the callbacks
 * until one handles it. What is left unhandled is printed if the output switches and verbosity
 * allow; a fatal error is printed regardless and then goes to the fatal handler. One mutex guards
 * the shared state, and Report drops it around callbacks and handler, so both may call back into
 * this object.
 */
#include "Vision/VisError_cl.h"

#include "Vision/VPrintableText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace
{
struct CallbackEntry
{
    VisErrorCallback_t mFunction = nullptr;
    void* mUser = nullptr;
};

// The kind is stored beside the text so that PrintReport can add the same prefix again; mText
// holds no prefix.
struct ReportEntry
{
    int mKind = 0;
    char mText[VisError_cl::MAX_TEXT] = {};
};

// Set while this thread runs the error callbacks: a callback that reports again
// reaches the output only, instead of calling itself without end.
thread_local bool tInsideCallbacks = false;

void EndProcess(const char* /*text*/, void* /*user*/)
{
    // _Exit rather than exit: a fatal error may come from a worker thread or from
    // the middle of start-up, where running static destructors is not safe.
    std::fflush(nullptr);
    std::_Exit(1);
}

// The "%s" keeps a percent sign in the text from being read as a format; a long text is cut and
// still terminated.
void CopyText(char* to, int toSize, const char* from)
{
    std::snprintf(to, static_cast<size_t>(toSize), "%s", from);
}

// A report is one line whatever built it: a line break, tab or control byte that reached the text
// (a field of a file quoted as it stands) is shown escaped. One newline at the end is the line's own.
void KeepOnOneLine(char (&text)[VisError_cl::MAX_TEXT])
{
    size_t length = std::strlen(text);
    const bool endsInNewline = length > 0 && text[length - 1] == '\n';
    if (endsInNewline)
        --length;
    const std::string_view body(text, length);
    // Most reports are plain ASCII: they are taken as they are, with nothing made.
    if (std::all_of(body.begin(), body.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
        return;
    std::string shown = VPrintableText(body, sizeof(text));
    if (shown == body)
        return;
    // Room for the cut's mark, which follows the kept part.
    constexpr size_t MARK_ROOM = 64;
    // One byte is needed for the newline and one for the terminator: 1022 shown characters still
    // fit in 1024, 1023 would lose the newline, so the text is made again with a smaller limit.
    if (shown.size() + 1 >= sizeof(text))
        shown = VPrintableText(body, sizeof(text) - MARK_ROOM);
    std::snprintf(text, sizeof(text), "%s%s", shown.c_str(), endsInNewline ? "\n" : "");
}

const char* KindPrefix(int kind)
{
    switch (kind)
    {
    case VIS_ERROR_WARNING: return "Warning: ";
    case VIS_ERROR_FATAL:   return "Fatal error: ";
    default:                return "";
    }
}
}

struct VisError_cl::State
{
    mutable std::mutex mLock;                       // guards everything below and keeps stderr lines whole
    CallbackEntry mCallbacks[MAX_CALLBACKS];
    int mCallbackCount = 0;
    VisErrorOutput_t mOutput{true, true};
    int mVerbosity = DEFAULT_VERBOSITY;
    VisFatalHandler_t mFatalHandler = EndProcess;
    void* mFatalUser = nullptr;
    int mReportStatus = 0;
    ReportEntry mReport[MAX_REPORT_ENTRIES];
    int mReportKept = 0;
    int mReportTotal = 0;

    // The caller must hold mLock, since the mutex is not recursive and this method does not take
    // it.
    void WriteLine(int kind, const char* text) const
    {
        // The 32 spare bytes cover the longest prefix, 13 characters, plus a newline and the
        // terminator: 1023 + 13 + 1 + 1 = 1038 of 1056.
        char line[MAX_TEXT + 32];
        const size_t length = std::strlen(text);
        const bool endsInNewline = length > 0 && text[length - 1] == '\n';
        const int written = std::snprintf(line, sizeof(line), "%s%s%s", KindPrefix(kind), text, endsInNewline ? "" : "\n");
        if (written > 0)
            std::fwrite(line, 1, std::strlen(line), stderr);
    }
};

VisError_cl::VisError_cl()
    : mState(new State)
{
    mState->mVerbosity = ParseVerbosity(std::getenv("VALDRAKE_VERBOSITY"));
}

VisError_cl& VisError_cl::Get()
{
    // Never destroyed: static destructors of the game still report while the process ends.
    static VisError_cl* instance = new VisError_cl;
    return *instance;
}

int VisError_cl::ParseVerbosity(const char* text)
{
    // Tests run left to right, so an empty text fails on its first character and text[1] is not
    // read. "1" gives 1; "3" and "12" give the default.
    if (!text || text[0] < '0' || text[0] > '2' || text[1] != '\0')
        return DEFAULT_VERBOSITY;
    return text[0] - '0';
}

void VisError_cl::Warning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Report(VIS_ERROR_WARNING, format, args);
    va_end(args);
}

void VisError_cl::SystemMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Report(VIS_ERROR_SYSTEMMESSAGE, format, args);
    va_end(args);
}

void VisError_cl::FatalError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Report(VIS_ERROR_FATAL, format, args);
    va_end(args);
}

void VisError_cl::Report(int kind, const char* format, va_list args)
{
    char text[MAX_TEXT];
    // A text too long is no failure: vsnprintf then returns the full length and leaves the first
    // 1023 characters, terminated. A negative result means the formatting itself failed.
    if (!format || std::vsnprintf(text, sizeof(text), format, args) < 0)
        CopyText(text, sizeof(text), "(message could not be formatted)");
    KeepOnOneLine(text);

    CallbackEntry callbacks[MAX_CALLBACKS];
    int callbackCount = 0;
    {
        std::lock_guard<std::mutex> lock(mState->mLock);
        // Stored before the callbacks run, so a report that a callback handles still counts.
        if (mState->mReportStatus != 0 && kind != VIS_ERROR_SYSTEMMESSAGE)
        {
            if (mState->mReportKept < MAX_REPORT_ENTRIES)
            {
                ReportEntry& entry = mState->mReport[mState->mReportKept++];
                entry.mKind = kind;
                CopyText(entry.mText, sizeof(entry.mText), text);
            }
            ++mState->mReportTotal;
        }
        // A snapshot, so callbacks run without the lock and may add, remove or report.
        callbackCount = mState->mCallbackCount;
        for (int i = 0; i < callbackCount; ++i)
            callbacks[i] = mState->mCallbacks[i];
    }

    bool handled = false;
    // The flag is per thread, so reports from other threads still reach the callbacks meanwhile.
    if (!tInsideCallbacks)
    {
        tInsideCallbacks = true;
        for (int i = 0; i < callbackCount && !handled; ++i)
            handled = callbacks[i].mFunction(kind, text, callbacks[i].mUser) != 0;
        tInsideCallbacks = false;
    }

    VisFatalHandler_t fatalHandler = nullptr;
    void* fatalUser = nullptr;
    {
        // Locked anew after the callbacks, so a switch, verbosity or fatal handler they changed
        // already applies to this report.
        std::lock_guard<std::mutex> lock(mState->mLock);
        if (kind == VIS_ERROR_FATAL)
        {
            mState->WriteLine(kind, text);
            fatalHandler = mState->mFatalHandler;
            fatalUser = mState->mFatalUser;
        }
        else if (!handled)
        {
            const bool isWarning = kind == VIS_ERROR_WARNING;
            const bool wanted = isWarning ? mState->mOutput.mWarningsToStderr : mState->mOutput.mMessagesToStderr;
            const int neededVerbosity = isWarning ? 1 : 2;
            if (wanted && mState->mVerbosity >= neededVerbosity)
                mState->WriteLine(kind, text);
        }
    }
    // Called with the lock released: the handler may report or change settings without blocking on
    // a mutex its own thread holds.
    if (fatalHandler)
        fatalHandler(text, fatalUser);
}

bool VisError_cl::AddCallback(VisErrorCallback_t callback, void* user)
{
    if (!callback)
        return false;
    std::lock_guard<std::mutex> lock(mState->mLock);
    if (mState->mCallbackCount >= MAX_CALLBACKS)
        return false;
    // The pair is what must be unique: one function may be added twice with different user
    // pointers.
    for (int i = 0; i < mState->mCallbackCount; ++i)
        if (mState->mCallbacks[i].mFunction == callback && mState->mCallbacks[i].mUser == user)
            return false;
    mState->mCallbacks[mState->mCallbackCount++] = {callback, user};
    return true;
}

bool VisError_cl::RemoveCallback(VisErrorCallback_t callback, void* user)
{
    std::lock_guard<std::mutex> lock(mState->mLock);
    for (int i = 0; i < mState->mCallbackCount; ++i)
    {
        if (mState->mCallbacks[i].mFunction != callback || mState->mCallbacks[i].mUser != user)
            continue;
        // Later entries move down one place to keep the calling order: removing the first of A, B,
        // C leaves B, C.
        for (int j = i + 1; j < mState->mCallbackCount; ++j)
            mState->mCallbacks[j - 1] = mState->mCallbacks[j];
        mState->mCallbacks[--mState->mCallbackCount] = {};
        return true;
    }
    return false;
}

void VisError_cl::SetOutput(const VisErrorOutput_t& output)
{
    std::lock_guard<std::mutex> lock(mState->mLock);
    mState->mOutput = output;
}

VisErrorOutput_t VisError_cl::GetOutput() const
{
    std::lock_guard<std::mutex> lock(mState->mLock);
    return mState->mOutput;
}

void VisError_cl::SetVerbosity(int verbosity)
{
    std::lock_guard<std::mutex> lock(mState->mLock);
    mState->mVerbosity = verbosity < 0 ? 0 : (verbosity > 2 ? 2 : verbosity);
}

int VisError_cl::GetVerbosity() const
{
    std::lock_guard<std::mutex> lock(mState->mLock);
    return mState->mVerbosity;
}

void VisError_cl::SetFatalHandler(VisFatalHandler_t handler, void* user)
{
    std::lock_guard<std::mutex> lock(mState->mLock);
    // The user pointer belongs to the handler, so a null handler drops it too.
    mState->mFatalHandler = handler ? handler : EndProcess;
    mState->mFatalUser = handler ? user : nullptr;
}

void VisError_cl::SetReportStatus(int status)
{
    std::lock_guard<std::mutex> lock(mState->mLock);
    mState->mReportStatus = status;
}

int VisError_cl::GetReportStatus() const
{
    std::lock_guard<std::mutex> lock(mState->mLock);
    return mState->mReportStatus;
}

int VisError_cl::GetReportCount() const
{
    std::lock_guard<std::mutex> lock(mState->mLock);
    return mState->mReportTotal;
}

bool VisError_cl::GetReportEntry(int index, char* text, int textSize) const
{
    std::lock_guard<std::mutex> lock(mState->mLock);
    // Checked against the kept count, not the total: after 70 reports, indexes 0 to 63 are valid
    // though GetReportCount gives 70.
    if (index < 0 || index >= mState->mReportKept || !text || textSize <= 0)
        return false;
    CopyText(text, textSize, mState->mReport[index].mText);
    return true;
}

void VisError_cl::PrintReport() const
{
    // Held for the whole listing, so lines from other threads' reports do not land inside it.
    std::lock_guard<std::mutex> lock(mState->mLock);
    if (mState->mReportTotal == 0)
        return;
    std::fprintf(stderr, "Engine report: %d warning(s) or error(s)\n", mState->mReportTotal);
    for (int i = 0; i < mState->mReportKept; ++i)
        mState->WriteLine(mState->mReport[i].mKind, mState->mReport[i].mText);
    if (mState->mReportTotal > mState->mReportKept)
        std::fprintf(stderr, "... and %d more\n", mState->mReportTotal - mState->mReportKept);
}

void VisError_cl::ClearReport()
{
    std::lock_guard<std::mutex> lock(mState->mLock);
    // The old texts stay in mReport but are out of reach, and the next kept report overwrites from
    // entry 0.
    mState->mReportKept = 0;
    mState->mReportTotal = 0;
}
