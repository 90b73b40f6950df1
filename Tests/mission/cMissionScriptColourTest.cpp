// Colours reach the mission's wrappers as the engine module's colour objects, or as the
// "r,g,b[,a]" text the level scripts already use.
#include "mission/cMissionScriptFixture.h"

#include "player/cScreenFade.h"

#include <gtest/gtest.h>

#include <string>

// Runs FadeColor from script text and judges it by the shared screen fade list: an accepted colour
// must be on the newest entry, a refused one must raise an error and leave the list's length as it
// was. The list outlives the fixture's script, so it is emptied before and after.
TEST_F(MissionScript, AColourArgumentTakesAVisionColourOrItsText)
{
    ASSERT_TRUE(Load("function Init(self) end\n")) << LastError();
    ScreenFadeList().clear();
    struct cCase
    {
        const char* code;
        VColorRef colour;
    };
    // No row gives an alpha, and 255 is expected each time: '12,34,56' becomes (12, 34, 56, 255),
    // and a default colour with only b set to 90 becomes (0, 0, 90, 255).
    const cCase cases[] = {
        {"self:FadeColor(0, 1, 3, Vision.VColorRef(255, 128, 0))", VColorRef(255, 128, 0, 255)},
        {"local c = Vision.VColorRef(); c.b = 90; self:FadeColor(0, 1, 3, c)", VColorRef(0, 0, 90, 255)},
        {"self:FadeColor(0, 1, 3, '12,34,56')", VColorRef(12, 34, 56, 255)},
    };
    for (const cCase& test : cases)
    {
        ASSERT_TRUE(Run(test.code)) << test.code << ": " << LastError();
        // back() on an empty list is undefined, so this has to stop the test first.
        ASSERT_FALSE(ScreenFadeList().empty());
        EXPECT_EQ(ScreenFadeList().back().mColor, test.colour) << test.code;
    }
    const size_t fades = ScreenFadeList().size();
    struct cRefusal
    {
        const char* code;
        const char* error;
    };
    // Self counts as argument 1, which makes the colour after the three numbers argument 5.
    const cRefusal refusals[] = {
        {"self:FadeColor(0, 1, 3, nil)", "Error in FadeColor (arg 5), expected 'VColorRef const' got 'nil'"},
        {"self:FadeColor(0, 1, 3, Vision.VisVector_cl(1, 2, 3))",
         "Error in FadeColor (arg 5), expected 'VColorRef const' got 'VisVector_cl *'"},
        {"self:FadeColor(0, 1, 3, 42)", "Error in FadeColor (arg 5), expected 'VColorRef const' got 'number'"},
    };
    for (const cRefusal& test : refusals)
    {
        EXPECT_FALSE(Run(test.code)) << test.code;
        EXPECT_NE(LastError().find(test.error), std::string::npos) << test.code << ": " << LastError();
    }
    EXPECT_EQ(ScreenFadeList().size(), fades) << "a refused colour fades nothing";
    ScreenFadeList().clear();
}
