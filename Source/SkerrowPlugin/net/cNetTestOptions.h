#pragma once

#include "Vision/VString.h"

#include <cstdint>

// How the developer network test was asked for on the program's command line: host or
// join, ports that replace the "MultiTest" settings (-1: keep them), a trace file of
// executed messages and the clock, and the frame of the hit-point probe (-1: none).
struct cNetTestOptions
{
    bool mHost = false;
    VString mJoinAddress;
    int mHostPort = -1;
    int mPeerPort = -1;
    VString mTraceFile;
    int64_t mProbeFrame = -1;
    // Play through the platform instead: host a session of the level, or find one and join it.
    bool mHostSession = false;
    bool mJoinSession = false;
    // No frame count was given: the run ends when its mission's result takes effect or its
    // peer leaves.
    bool mPlayToResult = false;

    bool IsActive() const { return mHost || !mJoinAddress.IsEmpty(); }
    bool IsSessionActive() const { return mHostSession || mJoinSession; }
};
