#pragma once

#include <cstddef>
#include <string>
#include <vector>

class VString;
class VInputDeviceManagerPC;

// Timed input for headless runs and tests: key, mouse and pad events that the
// application frame feeds into the devices at the start of the frame they fall due.
//
// Text, one event a line; '#' starts a comment, blank lines are skipped:
//   <when> key <CT_KB_...> down|up
//   <when> mouse <CT_MOUSE_LEFT_BUTTON|CT_MOUSE_MIDDLE_BUTTON|CT_MOUSE_RIGHT_BUTTON> down|up
//   <when> mouse move <dx> <dy>          pixels, x right, y down the screen
//   <when> mouse wheel <notches>         positive is up
//   <when> pad <0-3> <CT_PAD_ button> down|up
//   <when> pad <0-3> stick left|right <x> <y>     -1 .. 1, y positive up
//   <when> pad <0-3> trigger left|right <value>   0 .. 1
//   <when> pad <0-3> slider 1|2 <value>           -1 .. 1
//   <when> console <line>                a console line (at most 255 bytes), queued to run
// <when> is seconds on the game's clock ("1.5" or "1.5s": frame 0 starts at 0, each frame
// at the sum of the timer's game frame times before it, which are no longer than the game
// lets a frame be) or a frame number ("90f"). Events
// due in one frame are applied in file order. A press shorter than the gap between
// two reads of the game (one fixed step, 0.05 s) may go unseen.
class VInputScript
{
public:
    static constexpr int MAX_LINE_LENGTH = 1024;
    static constexpr int MAX_EVENTS = 1000000;
    static constexpr long long MAX_FILE_BYTES = 16 * 1024 * 1024;
    static constexpr double MAX_SECONDS = 1000000.0;
    static constexpr long long MAX_FRAME = 1000000000;
    static constexpr float MAX_MOUSE_PIXELS = 100000.0f;
    static constexpr float MAX_WHEEL_NOTCHES = 1000.0f;

    // False with "<file>:<line>: <reason>" (or "<file>: <reason>") in outError; the
    // script keeps what it held before.
    [[nodiscard]] bool LoadFromFile(const char* path, VString& outError);
    [[nodiscard]] bool Parse(const char* text, size_t length, const char* sourceName, VString& outError);

    int GetEventCount() const { return static_cast<int>(mEvents.size()); }
    bool IsFinished() const;
    void Rewind();

    // Feeds every event not yet played that is due by this frame; returns how many.
    int ApplyDueEvents(double frameStartSeconds, long long frame, VInputDeviceManagerPC& devices);

private:
    enum class Kind : unsigned char
    {
        Key,
        MouseButton,
        MouseMove,
        MouseWheel,
        PadButton,
        PadStick,
        PadTrigger,
        PadSlider,
        Console,
    };

    struct cEvent
    {
        double mSeconds = 0.0;      // when not by frame
        long long mFrame = 0;       // when by frame
        bool mByFrame = false;
        int mLine = 0;
        Kind mKind = Kind::Key;
        int mPad = 0;
        int mControl = 0;           // key or button; stick, trigger side or slider index
        bool mDown = false;
        float mX = 0.0f;
        float mY = 0.0f;
        std::string mConsoleLine;
    };

    [[nodiscard]] static bool ParseConsoleLine(const char* begin, const char* end, cEvent& event, VString& outReason,
                                               bool& outIsConsole);
    [[nodiscard]] static bool ParseLine(const char* begin, const char* end, cEvent& event, VString& outReason,
                                        bool& outEmpty);
    static void Apply(const cEvent& event, VInputDeviceManagerPC& devices);

    std::vector<cEvent> mEvents;        // in file order
    std::vector<int> mBySeconds;        // event indices, stably by time
    std::vector<int> mByFrame;          // event indices, stably by frame
    size_t mNextBySeconds = 0;
    size_t mNextByFrame = 0;
};
