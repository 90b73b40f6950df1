/*
 * Runs console lines and keeps a short scrolling record of them and their answers. Lines come from
 * the keyboard through HandleKeys, from the queue through RunQueuedLines or straight from a
 * caller, and all three end in RunLine, which hands the text to the action manager and copies its
 * output into the shown lines. Key presses are found by comparing press counts with those of the
 * previous HandleKeys call. Closing by key takes two steps: mClosing is set at the press, and
 * Close runs once the closing keys are up.
 */
#include "Vision/VConsole.h"

#include "Vision/IVInputDevice.h"
#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VActionManager.h"
#include "Vision/VPrintableText.h"
#include "Vision/VisError_cl.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

static_assert(VINPUT_CONTROL_COUNT <= 256, "the console keeps a press count a control");

namespace
{
// The keys that type: each with its character, and the one Shift gives.
struct cTypingKey
{
    int mControl;
    char mPlain;
    char mShifted;
};

constexpr cTypingKey EXTRA_KEYS[] = {
    {CT_KB_SPACE, ' ', ' '},
    {CT_KB_PERIOD, '.', '.'},
    {CT_KB_KP_PERIOD, '.', '.'},
    {CT_KB_COMMA, ',', ','},
    {CT_KB_MINUS, '-', '_'},
};

// Compares counts instead of asking whether the key is down, so a key already released still
// registers. A count that rose by two since the last call is one press here.
bool Pressed(const IVInputDevice& keyboard, int control, const unsigned* last)
{
    return keyboard.GetPressCount(control) != last[control];
}
}

VConsole& VConsole::Get()
{
    static VConsole console;
    return console;
}

bool VConsole::QueueLine(const char* line)
{
    if (!line || std::strlen(line) > static_cast<size_t>(MAX_LINE_BYTES))
    {
        VisError_cl::Get().Warning("Console: a line is longer than %d bytes; it is not run", MAX_LINE_BYTES);
        return false;
    }
    if (mQueuedCount >= MAX_QUEUED_LINES)
    {
        VisError_cl::Get().Warning("Console: %d lines wait already; '%s' is not run", MAX_QUEUED_LINES,
                                   VPrintableText(line).c_str());
        return false;
    }
    std::snprintf(mQueued[mQueuedCount++], MAX_LINE_BYTES + 1, "%s", line);
    return true;
}

int VConsole::RunQueuedLines(bool echo)
{
    const int count = mQueuedCount;
    if (count == 0)
        return 0;
    // A command may queue more: those wait for the next call.
    char lines[MAX_QUEUED_LINES][MAX_LINE_BYTES + 1];
    // The copy lets the queue be emptied before the first line runs; a command that queues a line
    // then writes to slot 0 without overwriting a line still to be run. Only the rows in use are
    // copied.
    std::memcpy(lines, mQueued, sizeof(lines[0]) * static_cast<size_t>(count));
    mQueuedCount = 0;
    for (int i = 0; i < count; ++i)
        (void)RunLine(lines[i], echo);
    return count;
}

bool VConsole::RunLine(const char* line, bool echo)
{
    if (!line)
        return false;
    char shown[MAX_SHOWN_BYTES + 1];
    if (std::strlen(line) > static_cast<size_t>(MAX_LINE_BYTES))
    {
        std::snprintf(shown, sizeof(shown), "a console line is at most %d bytes", MAX_LINE_BYTES);
        AddShown(shown);
        if (echo)
            std::printf("%s\n", shown);
        return false;
    }
    std::snprintf(shown, sizeof(shown), "] %s", line);
    AddShown(shown);
    // Room for a whole line however many of its bytes need escaping.
    constexpr size_t ECHO_MAX_BYTES = 6 * MAX_LINE_BYTES;
    if (echo)
        std::printf("console: %s\n", VPrintableText(line, ECHO_MAX_BYTES).c_str());
    // The console shows its own lines: the manager's output holds this line's answer only.
    VActionManager& actions = Vision::GetActionManager();
    actions.ClearOutput();
    const int result = actions.Execute(line);
    for (int i = 0; i < actions.GetOutputLineCount(); ++i)
    {
        AddShown(actions.GetOutputLine(i));
        if (echo)
            std::printf("%s\n", VPrintableText(actions.GetOutputLine(i), ECHO_MAX_BYTES).c_str());
    }
    // Output to a pipe or file is buffered by the C library, so the answer is pushed out now
    // instead of when the buffer fills.
    std::fflush(stdout);
    mShowSeconds = SHOW_SECONDS;
    return result != 0;
}

void VConsole::HandleKeys(const IVInputDevice& keyboard)
{
    const bool toggle = Pressed(keyboard, CT_KB_GRAVE, mLastPresses);
    if (!Vision::IsConsoleActive())
    {
        if (toggle)
            Vision::SetConsoleOpen(true);
    }
    else if (mClosing)
    {
        // Waits for the closing key to go up, below.
    }
    else if (toggle || Pressed(keyboard, CT_KB_ESC, mLastPresses))
    {
        // From here IsOpen answers false while Vision still counts the console as active. The
        // unfinished line is dropped at once.
        mClosing = true;
        mTypedLength = 0;
        mTyped[0] = '\0';
    }
    else
    {
        const bool shift = keyboard.IsControlDown(CT_KB_LSHIFT) || keyboard.IsControlDown(CT_KB_RSHIFT);
        // Presses found in one call are applied in a fixed order: letters, digits, other
        // characters, Backspace, Enter. The key's distance from CT_KB_A picks the letter, so a
        // distance of 2 types 'c', or 'C' with Shift.
        for (int key = CT_KB_A; key <= CT_KB_Z; ++key)
            if (Pressed(keyboard, key, mLastPresses))
                Type(static_cast<char>((shift ? 'A' : 'a') + (key - CT_KB_A)));
        for (int key = CT_KB_0; key <= CT_KB_9; ++key)
            if (Pressed(keyboard, key, mLastPresses))
                Type(static_cast<char>('0' + (key - CT_KB_0)));
        for (const cTypingKey& typing : EXTRA_KEYS)
            if (Pressed(keyboard, typing.mControl, mLastPresses))
                Type(shift ? typing.mShifted : typing.mPlain);
        if (Pressed(keyboard, CT_KB_BACKSP, mLastPresses) && mTypedLength > 0)
            mTyped[--mTypedLength] = '\0';
        if (Pressed(keyboard, CT_KB_ENTER, mLastPresses) && mTypedLength > 0)
        {
            char line[MAX_LINE_BYTES + 1];
            // RunLine gets its own copy because mTyped is emptied before the command runs, and a
            // command that resets the console clears it again.
            std::memcpy(line, mTyped, sizeof(line));
            mTypedLength = 0;
            mTyped[0] = '\0';
            (void)RunLine(line);
        }
    }
    // The key that closed the console keeps the game's keys until it is let go, so its press,
    // still held, opens no pause menu and skips nothing.
    if (mClosing && !keyboard.IsControlDown(CT_KB_GRAVE) && !keyboard.IsControlDown(CT_KB_ESC))
        Close();
    // Runs in each of the states above, closed included. So keys pressed while the console was
    // closed type nothing once it opens, and the press that opened it is not taken as a closing
    // one on the next call.
    for (int control = 0; control < VINPUT_CONTROL_COUNT; ++control)
        mLastPresses[control] = keyboard.GetPressCount(control);
}

bool VConsole::IsOpen() const { return Vision::IsConsoleActive() && !mClosing; }

void VConsole::Close()
{
    Vision::SetConsoleOpen(false);
    mClosing = false;
    mTypedLength = 0;
    mTyped[0] = '\0';
}

void VConsole::AdvanceTime(float seconds)
{
    // A zero, negative or NaN step fails this test and leaves the time as it was.
    if (seconds > 0.0f)
        mShowSeconds = std::max(mShowSeconds - seconds, 0.0f);
}

void VConsole::ShowText(const char* text, int maxLines)
{
    if (!text)
        return;
    int shown = 0;
    // Empty lines are skipped and do not count towards maxLines: "a\n\nb" with a limit of 2 shows
    // both a and b.
    for (const char* line = text; *line && shown < maxLines;)
    {
        const char* end = std::strchr(line, '\n');
        const size_t length = end ? static_cast<size_t>(end - line) : std::strlen(line);
        if (length > 0)
        {
            char kept[MAX_LINE_BYTES + 1];
            // The precision ends the copy at the line's own length, as no terminator stands there
            // when a newline follows. Text beyond MAX_LINE_BYTES is cut.
            std::snprintf(kept, sizeof(kept), "%.*s", static_cast<int>(std::min<size_t>(length, MAX_LINE_BYTES)),
                          line);
            AddShown(kept);
            ++shown;
        }
        // Steps over the newline if there was one; otherwise this lands on the terminator and ends
        // the loop.
        line += length + (end ? 1 : 0);
    }
    if (shown > 0)
        mShowSeconds = SHOW_SECONDS;
}

const char* VConsole::GetShownLine(int index) const
{
    return index >= 0 && index < mShownCount ? mShown[index] : "";
}

void VConsole::Reset()
{
    Close();
    mQueuedCount = 0;
    mShownCount = 0;
    mShowSeconds = 0.0f;
    // Keys pressed before now type nothing and open nothing.
    const IVInputDevice& keyboard = VInputDeviceManagerPC::Get().GetKeyboard();
    // Taking the present counts as already seen makes the next HandleKeys find no press until a
    // count changes again.
    for (int control = 0; control < VINPUT_CONTROL_COUNT; ++control)
        mLastPresses[control] = keyboard.GetPressCount(control);
}

void VConsole::AddShown(const char* text)
{
    // A full list drops its oldest line by moving the others up one row, so index 0 is the oldest
    // line shown and the new one goes last.
    if (mShownCount == SHOWN_LINES)
    {
        std::memmove(mShown[0], mShown[1], sizeof(mShown[0]) * (SHOWN_LINES - 1));
        --mShownCount;
    }
    std::snprintf(mShown[mShownCount++], sizeof(mShown[0]), "%s", text ? text : "");
}

void VConsole::Type(char c)
{
    // The limit leaves the buffer's last byte for the terminator; characters typed into a full
    // line are dropped.
    if (mTypedLength < MAX_LINE_BYTES)
    {
        mTyped[mTypedLength++] = c;
        mTyped[mTypedLength] = '\0';
    }
}
