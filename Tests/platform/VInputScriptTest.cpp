/*
 * Drives input devices from a text script, one event per line with a time, a device and what
 * happens to it. A good text replaces the script's events; a broken one fills in an error that
 * starts with the file's name. ApplyDueEvents then takes the clock in seconds and in frames, feeds
 * the events that have come due to the devices and returns how many there were. Rewind makes the
 * same events play again.
 */
#include "Vision/VInputScript.h"

#include "platform/cTempFolder.h"

#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VString.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Passes the size along, so a zero byte inside the text reaches the parser instead of ending it.
bool ParseText(VInputScript& script, const std::string& text, VString& error)
{
    return script.Parse(text.data(), text.size(), "run.txt", error);
}

// A script, its devices and the frame clock at 20 frames per second.
class VInputScriptPlayback : public ::testing::Test
{
protected:
    void Load(const std::string& text)
    {
        VString error;
        ASSERT_TRUE(ParseText(mScript, text, error)) << error.AsChar();
    }
    // BeginFrame has to come first: it clears the mouse's motion and wheel, and after the events
    // it would wipe what they just fed in. The script gets both clocks of the same frame, so frame
    // 3 goes in as 3 * 0.05 = 0.15 s.
    int PlayFrame()
    {
        mDevices.BeginFrame();
        const int applied = mScript.ApplyDueEvents(mFrame * 0.05, mFrame, mDevices);
        ++mFrame;
        return applied;
    }
    bool EnterDown() { return mDevices.GetKeyboard().IsKeyPressed(CT_KB_ENTER); }

    VInputScript mScript;
    VInputDeviceManagerPC mDevices;
    long long mFrame = 0;
};
}

TEST_F(VInputScriptPlayback, FeedsEachEventInTheFrameItFallsDue)
{
    // Times come as seconds, with or without an s, or as a frame number with an f. The text also
    // mixes in a tab, a carriage return, blank lines and a last line without a line break, none of
    // which may cost an event or add one.
    Load("# a walk through the title screen\n"
         "0.1   key CT_KB_ENTER down\n"
         "0.2s  key CT_KB_ENTER up      # seconds may carry an s\n"
         "3f    pad 1 CT_PAD_A down\n"
         "0.15  pad 1 stick left 0.5 -1\n"
         "0.15\tpad 1 trigger right 0.75\n"
         "0.15  pad 1 slider 2 -0.25\n"
         "\n"
         "4f    mouse move 10 -20\r\n"
         "4f    mouse CT_MOUSE_LEFT_BUTTON down\n"
         "0.2   mouse wheel 2\n"
         "   \n"
         "0.25  pad 1 CT_PAD_A up");
    EXPECT_EQ(mScript.GetEventCount(), 10);
    VPadPC& pad = *mDevices.GetPad(1);
    VMousePC& mouse = mDevices.GetMouse();

    EXPECT_EQ(PlayFrame(), 0);  // frame 0 at 0.0 s
    EXPECT_EQ(PlayFrame(), 0);  // frame 1 at 0.05 s
    EXPECT_EQ(PlayFrame(), 1);  // frame 2 at 0.1 s
    EXPECT_TRUE(EnterDown());

    EXPECT_EQ(PlayFrame(), 4);  // frame 3 at 0.15 s
    EXPECT_EQ(pad.GetControlValue(CT_PAD_A), 1.0f);
    EXPECT_EQ(pad.GetControlValue(CT_PAD_LEFT_THUMB_STICK_RIGHT), 0.5f);
    // The two halves of an axis are separate controls, so y = -1 shows as 1 on down and 0 on up,
    // not as a negative value.
    EXPECT_EQ(pad.GetControlValue(CT_PAD_LEFT_THUMB_STICK_DOWN), 1.0f);
    EXPECT_EQ(pad.GetControlValue(CT_PAD_LEFT_THUMB_STICK_UP), 0.0f);
    EXPECT_EQ(pad.GetControlValue(CT_PAD_RIGHT_TRIGGER), 0.75f);
    EXPECT_EQ(pad.GetControlValue(CT_PAD_SLIDER2_NEGATIVE), 0.25f);
    EXPECT_EQ(mDevices.GetPad(0)->GetControlValue(CT_PAD_A), 0.0f) << "only the named pad";

    EXPECT_EQ(PlayFrame(), 4);  // frame 4 at 0.2 s
    EXPECT_FALSE(EnterDown());
    EXPECT_FLOAT_EQ(mouse.GetControlValue(CT_MOUSE_DELTA_POS_X), 10 * VMousePC::DELTA_PER_PIXEL);
    EXPECT_FLOAT_EQ(mouse.GetControlValue(CT_MOUSE_DELTA_NEG_Y), 20 * VMousePC::DELTA_PER_PIXEL);
    EXPECT_EQ(mouse.GetControlValue(CT_MOUSE_LEFT_BUTTON), 1.0f);
    EXPECT_EQ(mouse.GetWheelDelta(), 2.0f);

    EXPECT_EQ(PlayFrame(), 1);  // frame 5 at 0.25 s: the motion was that frame's only
    EXPECT_EQ(pad.GetControlValue(CT_PAD_A), 0.0f);
    EXPECT_EQ(mouse.GetControlValue(CT_MOUSE_DELTA_POS_X), 0.0f);
    EXPECT_EQ(mouse.GetWheelDelta(), 0.0f);
    EXPECT_EQ(mouse.GetControlValue(CT_MOUSE_LEFT_BUTTON), 1.0f) << "buttons stay held";
    EXPECT_TRUE(mScript.IsFinished());
}

TEST_F(VInputScriptPlayback, AppliesOneFramesEventsInFileOrderWhateverTheirClock)
{
    // At 20 frames per second 0.1 s and 2f are the same frame. Were seconds handled before frame
    // numbers, Space would go up first and then stay down.
    Load("0.1 key CT_KB_ENTER down\n"
         "2f  key CT_KB_ENTER up\n"
         "2f  key CT_KB_SPACE down\n"
         "0.1 key CT_KB_SPACE up\n");
    PlayFrame();
    PlayFrame();
    EXPECT_EQ(PlayFrame(), 4);
    EXPECT_FALSE(EnterDown()) << "down then up";
    EXPECT_FALSE(mDevices.GetKeyboard().IsKeyPressed(CT_KB_SPACE));
    EXPECT_EQ(mDevices.GetKeyboard().GetPressCount(CT_KB_SPACE), 1u);
}

TEST_F(VInputScriptPlayback, LateEventsAreSortedAndARewindPlaysAgain)
{
    // The earlier event stands last in the file; played in file order, Enter would still be held
    // at the end.
    Load("0.1 key CT_KB_ENTER up\n"
         "0.05 key CT_KB_ENTER down\n");
    PlayFrame();
    PlayFrame();
    EXPECT_TRUE(EnterDown());
    PlayFrame();
    EXPECT_FALSE(EnterDown());
    EXPECT_TRUE(mScript.IsFinished());

    // Rewind concerns the script alone: the test sets its own clock back, and the devices keep
    // their state, with Enter up from the first pass.
    mScript.Rewind();
    mFrame = 0;
    PlayFrame();
    EXPECT_EQ(PlayFrame(), 1);
    EXPECT_TRUE(EnterDown());
}

TEST(VInputScript, NamesFileAndLineOfEachBrokenLine)
{
    struct Case
    {
        const char* line;
        const char* reason;  // a part of the message
    };
    // Numbers are checked for range as well as form: a stick takes -1 to 1, a trigger 0 to 1, and
    // a frame number must be whole. An analog trigger is refused as a button with down. The space
    // after \x01 ends that escape, which would otherwise swallow the hex digits behind it.
    const Case cases[] = {
        {"0.1 key", "too few words"},
        {"0.1", "too few words"},
        {"soon key CT_KB_A down", "bad time 'soon'"},
        {"-1 key CT_KB_A down", "bad time '-1'"},
        {"nan key CT_KB_A down", "bad time 'nan'"},
        {"1e7 key CT_KB_A down", "bad time '1e7'"},
        {"-3f key CT_KB_A down", "bad time '-3f'"},
        {"2.5f key CT_KB_A down", "bad time '2.5f'"},
        {"0.1 joystick CT_KB_A down", "unknown device 'joystick'"},
        {"0.1 key CT_PAD_A down", "unknown key 'CT_PAD_A'"},
        {"0.1 key ct_kb_a down", "unknown key 'ct_kb_a'"},
        {"0.1 key CT_KP_KP_PGDN down", "unknown key"},
        {"0.1 key CT_KB_A pressed", "'pressed' is neither down nor up"},
        {"0.1 key CT_KB_A down now", "words after the event: 'now'"},
        {"0.1 mouse CT_MOUSE_WHEEL down", "unknown mouse event"},
        {"0.1 mouse move 5", "too few words"},
        {"0.1 mouse move 5 inf", "'inf' is not a number of pixels"},
        {"0.1 mouse move 200000 0", "'200000' is not a number of pixels"},
        {"0.1 mouse wheel 1x", "'1x' is not a number of notches"},
        {"0.1 pad 4 CT_PAD_A down", "pad number '4' is not 0 to 3"},
        {"0.1 pad -1 CT_PAD_A down", "pad number '-1'"},
        {"0.1 pad one CT_PAD_A down", "pad number 'one'"},
        {"0.1 pad 0", "too few words"},
        {"0.1 pad 0 CT_PAD_LEFT_TRIGGER down", "unknown pad event"},
        {"0.1 pad 0 CT_KB_A down", "unknown pad event"},
        {"0.1 pad 0 stick middle 0 0", "'middle' is neither left nor right"},
        {"0.1 pad 0 stick left 1.5 0", "'1.5' is not a number from -1 to 1"},
        {"0.1 pad 0 stick left 0", "too few words"},
        {"0.1 pad 0 trigger left -0.5", "'-0.5' is not a number from 0 to 1"},
        {"0.1 pad 0 slider 3 0", "'3' is neither 1 nor 2"},
        {"0.1 key CT_KB_A\x01 down", "control character 0x01"},
        {"0.1 a b c d e f g h i", "too many words"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        VInputScript script;
        VString error;
        EXPECT_FALSE(ParseText(script, std::string("# first line\n0 key CT_KB_A down\n") + c.line + "\n", error));
        const std::string message = error.AsChar();
        EXPECT_EQ(message.rfind("run.txt:3: ", 0), 0u) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
}

TEST(VInputScript, RefusesOverlongLinesAndNulBytes)
{
    VInputScript script;
    VString error;
    // The length takes in the comment too: 21 + 1100 = 1121 characters, though the event itself is
    // short.
    EXPECT_FALSE(ParseText(script, "0 key CT_KB_A down # " + std::string(1100, 'x'), error));
    EXPECT_STREQ(error.AsChar(), "run.txt:1: line is longer than 1024 characters");

    // The length 37 is given because the constructor would otherwise stop at the zero byte: 19 for
    // the first line, 13 up to the zero, 1 for it and 4 for the rest.
    EXPECT_FALSE(ParseText(script, std::string("0 key CT_KB_A down\n0 key CT_KB_A\0 up\n", 37), error));
    EXPECT_STREQ(error.AsChar(), "run.txt:2: holds the control character 0x00");
}

TEST(VInputScript, KeepsItsEventsWhenANewTextFails)
{
    VInputScript script;
    VString error;
    ASSERT_TRUE(ParseText(script, "0 key CT_KB_A down\n1 key CT_KB_A up\n", error));
    EXPECT_FALSE(ParseText(script, "0 key CT_KB_A sideways\n", error));
    EXPECT_EQ(script.GetEventCount(), 2);

    // A text without events is still a good one, so it does replace the two kept events, and a
    // script with nothing to play is finished at once.
    ASSERT_TRUE(ParseText(script, "# nothing to play\n\n", error));
    EXPECT_EQ(script.GetEventCount(), 0);
    EXPECT_TRUE(script.IsFinished());
}

TEST(VInputScript, LoadsAFileAndNamesItInEveryError)
{
    cTempFolder folder;
    folder.WriteFile("good.txt", "0.5 key CT_KB_SPACE down\n1f pad 0 CT_PAD_START down\n");
    folder.WriteFile("bad.txt", "0.5 key CT_KB_SPACE down\n0.6 key CT_KB_SPACE\n");
    folder.WriteFile("empty.txt", "");

    VInputScript script;
    VString error;
    ASSERT_TRUE(script.LoadFromFile((folder / "good.txt").c_str(), error)) << error.AsChar();
    EXPECT_EQ(script.GetEventCount(), 2);
    ASSERT_TRUE(script.LoadFromFile((folder / "empty.txt").c_str(), error)) << error.AsChar();
    EXPECT_EQ(script.GetEventCount(), 0);

    const std::string bad = folder / "bad.txt";
    EXPECT_FALSE(script.LoadFromFile(bad.c_str(), error));
    EXPECT_EQ(std::string(error.AsChar()), bad + ":2: has too few words");

    const std::string missing = folder / "missing.txt";
    EXPECT_FALSE(script.LoadFromFile(missing.c_str(), error));
    EXPECT_EQ(std::string(error.AsChar()), missing + ": cannot be opened");

    // On Linux fopen can open a folder for reading, so a successful open does not prove a file; a
    // folder has a message of its own.
    EXPECT_FALSE(script.LoadFromFile(folder.Path().c_str(), error));
    EXPECT_EQ(std::string(error.AsChar()), folder.Path() + ": a folder, not a regular file");
}
