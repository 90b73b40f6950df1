/*
 * Reports files that are there but unusable, and keeps the run's first fatal failure as one line.
 * The FileRefused calls format their text in Refuse, which passes it on as a warning and, when
 * IsFatal holds, hands it to Keep; Fail goes to Keep directly. All share one cState, whose strings
 * and flags are guarded by its mutex. Watch, SetPlaying and SetLead shape what later refusals do,
 * and Reset puts everything back.
 */
#include "Vision/VLoadFailure.h"

#include "Vision/VDiskFileStreamManager.h"
#include "Vision/VPrintableText.h"
#include "Vision/VRefusalLog.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisFile_cl.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace
{
struct cState
{
    std::mutex mLock;
    bool mWatched = false;
    bool mPlaying = false;
    std::string mLead;
    std::string mLine;   // the lead included
    // Atomic so that HasFailed can ask without the lock; Keep sets it only after mLine is written.
    std::atomic<bool> mFailed{false};
};

// Built at the first call, once even if several threads arrive together.
cState& State()
{
    static cState state;
    return state;
}

void Keep(const char* text)
{
    cState& state = State();
    // The test and the write share one hold of the lock, so of two threads failing together only
    // the first is kept. The lead is joined here, so a later SetLead does not change a kept line.
    std::lock_guard<std::mutex> hold(state.mLock);
    if (state.mFailed.load())
        return;
    state.mLine = state.mLead.empty() ? std::string(text) : state.mLead + ": " + text;
    state.mFailed.store(true);
}

enum class eSaid
{
    EVERY_TIME,
    ONCE,
    ONCE_A_VERSION,
};

// The warning is for --verbose; the kept line is what a player sees.
void Refuse(eSaid said, uint64_t version, const char* format, va_list args)
{
    char text[VisError_cl::MAX_TEXT];
    std::vsnprintf(text, sizeof(text), format, args);
    if (said == eSaid::EVERY_TIME)
        VisError_cl::Get().Warning("%s", text);
    else if (said == eSaid::ONCE)
        VRefusalLog::Warning("%s", text);
    else
        VRefusalLog::WarningFor(version, "%s", text);
    // IsFatal and Keep each take the lock, which is not recursive, so neither may be called with
    // it held.
    if (VLoadFailure::IsFatal())
        Keep(text);
}
}

void VLoadFailure::Watch()
{
    cState& state = State();
    std::lock_guard<std::mutex> hold(state.mLock);
    state.mWatched = true;
}

void VLoadFailure::SetPlaying(bool playing)
{
    cState& state = State();
    std::lock_guard<std::mutex> hold(state.mLock);
    state.mPlaying = playing;
}

void VLoadFailure::SetLead(const char* lead)
{
    cState& state = State();
    std::lock_guard<std::mutex> hold(state.mLock);
    state.mLead = lead ? lead : "";
}

void VLoadFailure::FileRefused(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Refuse(eSaid::EVERY_TIME, 0, format, args);
    va_end(args);
}

void VLoadFailure::FileRefusedOnce(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Refuse(eSaid::ONCE, 0, format, args);
    va_end(args);
}

void VLoadFailure::FileRefusedFor(uint64_t version, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Refuse(eSaid::ONCE_A_VERSION, version, format, args);
    va_end(args);
}

bool VLoadFailure::RefuseUnopened(const char* gamePath)
{
    if (!gamePath || !VisFile_cl::Get().Exists(gamePath))
        return false;
    // The game's file layer opens an empty file as a missing one (it cannot be mapped).
    std::string diskPath;
    struct stat info;
    // Only a regular file of zero bytes that resolves to a path on disk is called empty; anything
    // else gets the general reason.
    const bool empty = VisFile_cl::Get().GetDiskManager()->ResolveForReading(gamePath, diskPath) &&
                       stat(diskPath.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0;
    FileRefused("%s: %s", VPrintableText(gamePath).c_str(), empty ? "the file is empty" : "it could not be opened");
    return true;
}

bool VLoadFailure::IsFatal()
{
    cState& state = State();
    std::lock_guard<std::mutex> hold(state.mLock);
    return state.mWatched && !state.mPlaying;
}

void VLoadFailure::Fail(const char* format, ...)
{
    char text[VisError_cl::MAX_TEXT];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    Keep(text);
}

bool VLoadFailure::HasFailed() { return State().mFailed.load(); }

std::string VLoadFailure::GetLine()
{
    cState& state = State();
    std::lock_guard<std::mutex> hold(state.mLock);
    return state.mLine;
}

void VLoadFailure::Reset()
{
    cState& state = State();
    std::lock_guard<std::mutex> hold(state.mLock);
    state.mWatched = false;
    state.mPlaying = false;
    state.mLead.clear();
    state.mLine.clear();
    state.mFailed.store(false);
}
