#pragma once

#include <cstdint>

// The fields of the program's application frame that the game reads and writes
// through the engine's current application: the pause set by the menus, the count of
// consecutive in-game steps kept by the network manager, the quit flag the platform
// sets, and whether a frame may add at most one fixed step (off only in network play,
// where a peer that fell behind must catch up).
class iGameAppFrame
{
public:
    virtual bool& GamePaused() = 0;
    virtual uint32_t& PlayStepCount() = 0;
    virtual bool& QuitRequested() = 0;
    virtual bool& ClampFrameTime() = 0;

    // The running program's frame, or null (tests, the editor).
    static iGameAppFrame* Get();

protected:
    ~iGameAppFrame() = default;
};
