#pragma once

class IVInputDevice;

// The console a player opens in a window with the ~ key: the line being typed, lines waiting
// for the game to let them run (from the command line or an input script), and the last
// lines run with their answers, for the screen. Lines run through the engine's action
// manager. The game says when the console may be open and draws it; main thread only.
class VConsole
{
public:
    static constexpr int MAX_LINE_BYTES = 255;
    // A shown line holds a run line whole behind its "] " mark.
    static constexpr int MAX_SHOWN_BYTES = MAX_LINE_BYTES + 2;
    static constexpr int SHOWN_LINES = 10;
    static constexpr int MAX_QUEUED_LINES = 64;
    static constexpr float SHOW_SECONDS = 5.0f;   // the answer stays up this long once closed

    static VConsole& Get();

    // False, and nothing queued, for a line past MAX_LINE_BYTES or a full queue (warned).
    [[nodiscard]] bool QueueLine(const char* line);
    int GetQueuedLineCount() const { return mQueuedCount; }
    // Runs the queued lines in order; a failing one shows its answer and the rest still run.
    // With `echo` each line's answer also goes to standard output. Returns how many ran.
    int RunQueuedLines(bool echo);
    // One line through the action manager: false when it is too long or no command ran. The
    // line and the answer join the shown lines.
    bool RunLine(const char* line, bool echo = false);

    // While open, the keyboard types into the line (letters, digits, space, '.', '-', '_'
    // with Shift); Enter runs it, Backspace takes a byte back, Esc or ~ closes (the game gets
    // the keys back once the closing key is let go). Closed, ~ opens.
    void HandleKeys(const IVInputDevice& keyboard);
    bool IsOpen() const;
    void Close();
    const char* GetTypedLine() const { return mTyped; }
    // Open, or a line ran within the last SHOW_SECONDS.
    bool IsShown() const { return IsOpen() || mShowSeconds > 0.0f; }
    void AdvanceTime(float seconds);

    // Shows the text's lines (at most `maxLines`, the first ones; each cut at MAX_LINE_BYTES)
    // as a line's answer is shown, for messages a player without a terminal must see.
    void ShowText(const char* text, int maxLines = SHOWN_LINES);

    // Oldest first; "" outside.
    int GetShownLineCount() const { return mShownCount; }
    const char* GetShownLine(int index) const;

    // As at start: nothing typed, queued or shown, closed; the keys pressed so far type nothing.
    void Reset();

private:
    void AddShown(const char* text);
    void Type(char c);

    char mTyped[MAX_LINE_BYTES + 1] = {};
    int mTypedLength = 0;
    char mQueued[MAX_QUEUED_LINES][MAX_LINE_BYTES + 1] = {};
    int mQueuedCount = 0;
    char mShown[SHOWN_LINES][MAX_SHOWN_BYTES + 1] = {};
    int mShownCount = 0;
    float mShowSeconds = 0.0f;
    bool mClosing = false;   // closed, but the closing key is still down
    unsigned mLastPresses[256] = {};   // keyboard press counts seen last frame
};
