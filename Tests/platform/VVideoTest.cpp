/*
 * Checks how the list of video modes is read from a setting text and which adapter numbers are
 * answered. The list is static state shared by all callers, so the tests reset it to the defaults
 * before they rely on it.
 */
#include "Vision/VVideo.h"

#include <gtest/gtest.h>

namespace
{
// Each index is the count so far, so the loop ends at the first index that has no mode.
int CountModes()
{
    VVideoMode mode;
    int count = 0;
    while (VVideo::EnumAdapterModes(0, count, mode))
        ++count;
    return count;
}
}

TEST(VVideo, ModesComeFromTheSettingText)
{
    struct Case
    {
        const char* text;
        bool accepted;
        int count;
        int currentWidth;
    };
    // Bad entries are skipped as long as one good mode remains; text with none is refused. Empty
    // text is accepted and leaves no modes. A width of 32767 passes and 32768 doesn't.
    const Case cases[] = {
        {"1920x1080,1280x720", true, 2, 1920},
        {"800X600 1024x768", true, 2, 800},
        {"1280x720,banana,x,0x0,-5x3", true, 1, 1280},
        {"garbage", false, 0, 0},
        {"", true, 0, 0},
        {"99999x1", false, 0, 0},
        {"32768x1", false, 0, 0},
        {"32767x1", true, 1, 32767},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        VVideo::ResetToDefaultModes();
        EXPECT_EQ(VVideo::SetModesFromText(c.text), c.accepted);
        if (!c.accepted)
            continue;
        EXPECT_EQ(CountModes(), c.count);
        VVideoMode current;
        EXPECT_EQ(VVideo::GetAdapterMode(0, current), c.count > 0);
        if (c.count > 0)
        {
            EXPECT_EQ(current.mWidth, c.currentWidth);
        }
    }
    // Puts the shared list back so that later tests don't see the last case's single mode.
    VVideo::ResetToDefaultModes();
}

TEST(VVideo, OnlyAdapterZeroExists)
{
    VVideo::ResetToDefaultModes();
    VVideoMode mode;
    EXPECT_TRUE(VVideo::GetAdapterMode(0, mode));
    EXPECT_FALSE(VVideo::GetAdapterMode(1, mode));
    EXPECT_FALSE(VVideo::EnumAdapterModes(0, -1, mode));
}
