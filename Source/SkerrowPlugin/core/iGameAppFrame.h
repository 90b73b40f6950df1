#pragma once

#include <cstdint>

// The three fields of the program's application frame that the game reads and
// writes through the engine's current application: the pause set by the menus,
// the count of consecutive in-game steps kept by the network manager, and the
// quit flag the platform sets.
class iGameAppFrame
{
public:
    virtual bool& GamePaused() = 0;
    virtual uint32_t& PlayStepCount() = 0;
    virtual bool& QuitRequested() = 0;

    // The running program's frame, or null (tests, the editor).
    static iGameAppFrame* Get();

protected:
    ~iGameAppFrame() = default;
};
