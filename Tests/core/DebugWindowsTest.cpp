/*
 * Checks the retry and error windows through replaceable callbacks, so no real window or mission
 * is needed. One callback stands in for the person pressing a button and records what was asked;
 * the others stand in for the mission's script traceback. The windows also write to stderr, which
 * the tests capture and search, and the error window puts lines on the console's screen. The
 * callbacks and the console are global state, so the fixture puts them back after a test.
 */
#include "core/DebugWindows.h"

#include "Vision/VConsole.h"
#include "Vision/VPrintableText.h"
#include "Vision/VString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Set by a test before it opens the retry window, and handed back by PressButton. The fixture does
// not restore it, so a test that installs PressButton sets it first.
debug::eRetryWindowButton gPressedButton = debug::eRetryWindowButton::Ignore;
std::string gAskedCaption;
std::string gAskedText;

// Copies both texts into strings, so they can be compared after the window call has returned and
// its own buffers may be gone.
debug::eRetryWindowButton PressButton(const char* caption, const char* text)
{
    gAskedCaption = caption;
    gAskedText = text;
    return gPressedButton;
}

bool MissionTraceback(VString& traceback)
{
    traceback = "stack traceback:\n  mission.lua:12: in function 'OnStart'";
    return true;
}

// Twenty frames deep, the innermost first.
bool DeepTraceback(VString& traceback)
{
    // Level 0 gives "mission.lua(100): in function Step0 (lineDefined 90)", and both numbers grow
    // by one with the level, so a line shows which frame it came from.
    for (int level = 0; level < 20; ++level)
        traceback.FormatAppend("mission.lua(%d): in function Step%d (lineDefined %d)\n", 100 + level, level, 90 + level);
    return true;
}

// Returning false with the text untouched means there is no traceback to show.
bool NoMission(VString& traceback)
{
    return false;
}

// Every test leaves the windows as the plug-in loads them: nobody to ask, no mission.
class DebugWindows : public testing::Test
{
protected:
    void TearDown() override
    {
        debug::SetRetryAnswerSource(nullptr);
        debug::SetScriptTracebackSource(nullptr);
        VConsole::Get().Reset();
    }
};
}

TEST_F(DebugWindows, RetryWindowAnswersWithThePressedButton)
{
    // The answer is the plain integer the caller sees for a button, so these three numbers are
    // fixed by the test.
    struct Case { debug::eRetryWindowButton pressed; int answer; };
    const Case cases[] = {{debug::eRetryWindowButton::Retry, 0},
                          {debug::eRetryWindowButton::Abort, 1},
                          {debug::eRetryWindowButton::Ignore, 2}};
    debug::SetRetryAnswerSource(PressButton);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer);
        gPressedButton = c.pressed;
        // Google Test allows one stderr capture at a time, so it is ended inside the same pass,
        // even though the text is thrown away here.
        testing::internal::CaptureStderr();
        EXPECT_EQ(debug::DisplayRetryWindow("Assert", "unit %d lost its %s", 7, "target"), c.answer);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(gAskedCaption, "Assert");
        EXPECT_EQ(gAskedText, "unit 7 lost its target");
    }
}

TEST_F(DebugWindows, RetryWindowWithNobodyToAskIgnores)
{
    // No answer source is installed here: the test relies on the cleared state, and 2 is the
    // answer for Ignore.
    testing::internal::CaptureStderr();
    EXPECT_EQ(debug::DisplayRetryWindow("Assert", "no answer source"), 2);
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("Assert"), std::string::npos);
    EXPECT_NE(shown.find("no answer source"), std::string::npos);
}

TEST_F(DebugWindows, ErrorWindowShowsCaptionAndMessage)
{
    testing::internal::CaptureStderr();
    // A '%' arriving through an argument is shown as it is, not formatted again.
    EXPECT_TRUE(debug::DisplayErrorWindow("Script error", "%s failed at %d%%", "LoadLevel %s", 50));
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("Script error"), std::string::npos);
    EXPECT_NE(shown.find("LoadLevel %s failed at 50%"), std::string::npos);
    EXPECT_EQ(shown.find("stack traceback"), std::string::npos);
}

TEST_F(DebugWindows, ErrorWindowAppendsTheMissionTraceback)
{
    debug::SetScriptTracebackSource(MissionTraceback);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(debug::DisplayErrorWindow("Script error", "bad argument"));
    const std::string shown = testing::internal::GetCapturedStderr();
    // Three line breaks part the message from the traceback. They belong to the traceback, so the
    // second half of the test expects them to be gone when the source returns false.
    EXPECT_NE(shown.find("bad argument\n\n\nstack traceback:\n  mission.lua:12: in function 'OnStart'"),
              std::string::npos);

    debug::SetScriptTracebackSource(NoMission);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(debug::DisplayErrorWindow("Script error", "bad argument"));
    const std::string withoutMission = testing::internal::GetCapturedStderr();
    EXPECT_EQ(withoutMission.find("bad argument\n\n\n"), std::string::npos);
}

TEST_F(DebugWindows, LongMessagesAreCutButKeepTheTraceback)
{
    const std::string longText(40000, 'e');
    debug::SetScriptTracebackSource(MissionTraceback);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(debug::DisplayErrorWindow("Overflow", "%s", longText.c_str()));
    const std::string shown = testing::internal::GetCapturedStderr();
    // Cut as every quoted text is (the formatted message keeps 16383 of the 40000).
    const std::string kept = std::string(PRINTABLE_TEXT_MAX_BYTES, 'e') + "...(cut, 16383 bytes in all)";
    EXPECT_NE(shown.find(kept + "\n\n\nstack traceback"), std::string::npos);
    // One more 'e' than the limit must not occur in a row, which proves the cut is exact and not
    // just that the note was added.
    EXPECT_EQ(shown.find(std::string(PRINTABLE_TEXT_MAX_BYTES + 1, 'e')), std::string::npos);

    debug::SetRetryAnswerSource(PressButton);
    gPressedButton = debug::eRetryWindowButton::Retry;
    testing::internal::CaptureStderr();
    EXPECT_EQ(debug::DisplayRetryWindow("Overflow", "%s", longText.c_str()), 0);
    testing::internal::GetCapturedStderr();
    // The answer source gets the formatted message at its full 16383 bytes, without the shorter
    // cut and note that the error window prints.
    EXPECT_EQ(gAskedText.size(), 16383u);
}

// A player without a terminal reads the window in play with the console's lines: the message
// first, then as much of the call stack as the lines leave room for.
TEST_F(DebugWindows, ErrorWindowShowsOnScreenMessageBeforeStack)
{
    VConsole::Get().Reset();
    debug::SetScriptTracebackSource(DeepTraceback);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(debug::DisplayErrorWindow("Script error", "line %d\nline 2\n\nline 3\nline 4\nline 5\nline 6", 1));
    testing::internal::GetCapturedStderr();
    const std::vector<std::string> expected = {
        "*** Script error ***",
        "line 1",
        "line 2",
        "line 3",
        "line 4",
        "mission.lua(100): in function Step0 (lineDefined 90)",
        "mission.lua(101): in function Step1 (lineDefined 91)",
        "mission.lua(102): in function Step2 (lineDefined 92)",
        "mission.lua(103): in function Step3 (lineDefined 93)",
        "mission.lua(104): in function Step4 (lineDefined 94)",
    };
    const VConsole& console = VConsole::Get();
    // An ASSERT, because the loop below reads the console by index up to the expected length.
    ASSERT_EQ(console.GetShownLineCount(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(console.GetShownLine(static_cast<int>(i)), expected[i]);
    EXPECT_TRUE(console.IsShown());
    EXPECT_FALSE(console.IsOpen()) << "shown, not opened: the keys stay the game's";
}
