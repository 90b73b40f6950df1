#include "core/DebugWindows.h"

#include "Vision/VString.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
debug::eRetryWindowButton gPressedButton = debug::eRetryWindowButton::Ignore;
std::string gAskedCaption;
std::string gAskedText;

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
    }
};
}

TEST_F(DebugWindows, RetryWindowAnswersWithThePressedButton)
{
    struct Case { debug::eRetryWindowButton pressed; int answer; };
    const Case cases[] = {{debug::eRetryWindowButton::Retry, 0},
                          {debug::eRetryWindowButton::Abort, 1},
                          {debug::eRetryWindowButton::Ignore, 2}};
    debug::SetRetryAnswerSource(PressButton);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer);
        gPressedButton = c.pressed;
        testing::internal::CaptureStderr();
        EXPECT_EQ(debug::DisplayRetryWindow("Assert", "unit %d lost its %s", 7, "target"), c.answer);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(gAskedCaption, "Assert");
        EXPECT_EQ(gAskedText, "unit 7 lost its target");
    }
}

TEST_F(DebugWindows, RetryWindowWithNobodyToAskIgnores)
{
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
    EXPECT_NE(shown.find(std::string(16383, 'e') + "\n\n\nstack traceback"), std::string::npos);
    EXPECT_EQ(shown.find(std::string(16384, 'e')), std::string::npos);

    debug::SetRetryAnswerSource(PressButton);
    gPressedButton = debug::eRetryWindowButton::Retry;
    testing::internal::CaptureStderr();
    EXPECT_EQ(debug::DisplayRetryWindow("Overflow", "%s", longText.c_str()), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(gAskedText.size(), 16383u);
}
