#pragma once

#include "Vision/VString.h"

// Keeps a second copy of the program from running: an exclusive lock on a file
// named after the given name in the runtime folder ($XDG_RUNTIME_DIR, else the
// temporary folder). Held from construction to destruction; the kernel drops it
// when the process dies, so a crash never leaves the game locked out.
class cSingleInstanceLock
{
public:
    enum State : int
    {
        STATE_HELD = 0,              // this object holds the lock
        STATE_ALREADY_RUNNING = 1,   // another holder has it
        STATE_FAILED = 2,            // the lock file could not be opened; nothing is known
    };

    explicit cSingleInstanceLock(const char* name);
    ~cSingleInstanceLock();
    cSingleInstanceLock(const cSingleInstanceLock&) = delete;
    cSingleInstanceLock& operator=(const cSingleInstanceLock&) = delete;

    State GetState() const { return mState; }
    bool IsAlreadyRunning() const { return mState == STATE_ALREADY_RUNNING; }
    const char* GetLockFilePath() const { return mPath.AsChar(); }

    // The file name for a lock name: letters, digits, '-' and '_' are kept, every
    // other byte becomes '_', cut to 200 characters, then ".lock".
    static VString MakeLockFileName(const char* name);

private:
    VString mPath;
    int mFd = -1;
    State mState = STATE_FAILED;
};
