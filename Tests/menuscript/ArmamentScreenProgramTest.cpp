// The armament screen as the program draws it from the missions' outpost line, in English and in
// Russian, at 800 x 600 and 1920 x 1080: each of the helicopter's nine value scales stands under
// its name from the text table, each row of three under its heading, and every text, measured in
// its font, stands clear of the others and on the screen.
#include "menuscript/cMenuProgramFixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using ArmamentScreenProgram = cMenuProgramFixture;
using cBox = cMenuProgramFixture::cBox;

// The middle of a text's advance (its box reaches further right by the italic lean).
float Middle(const cBox& box)
{
    return box.mX0 + (box.mX1 - box.mX0 - cMenuProgramFixture::ITALIC_LEAN * (box.mY1 - box.mY0)) / 2.0f;
}
}

TEST_F(ArmamentScreenProgram, EveryValueScaleStandsUnderItsNameInBothLanguages)
{
    struct cLanguage
    {
        const char* mName;
        const char* mHeadings[3];
        const char* mNames[9];
    };
    const cLanguage languages[] = {
        {"English",
         {"HELICOPTER", "FLARES", "CHAIN GUN"},
         {"ARMOUR", "SPEED", "MANOEUVRE", "POWER", "RANGE", "RELOAD", "DAMAGE", "RANGE", "RELOAD"}},
        {"Russian",
         {"ВЕРТОЛЁТ", "ЛОВУШКИ", "ПУШКА"},
         {"БРОНЯ", "СКОРОСТЬ", "МАНЁВР", "МОЩНОСТЬ", "ДАЛЬНОСТЬ", "ПЕРЕЗАРЯДКА", "УРОН", "ДАЛЬНОСТЬ", "ПЕРЕЗАРЯДКА"}},
    };
    struct cSize
    {
        const char* mName;
        float mWidth, mHeight;
        float mScale;   // the menus' 1280 x 720 box in the window
    };
    const cSize sizes[] = {{"800x600", 800.0f, 600.0f, 0.625f}, {"1920x1080", 1920.0f, 1080.0f, 1.5f}};
    // The list's lines (the chosen one in its highlight), the headings and the rest.
    const std::vector<std::string> colours{"FFFFFFFF", "FFFFC850", "FFAAD2FF"};
    for (const cLanguage& language : languages)
    {
        // The options switch the profile to Russian; the runs after it read the profile.
        if (std::string(language.mName) == "Russian")
        {
            ASSERT_EQ(Run("--input-script " VALDRAKE_SOURCE_DIR "/Data/input/menu_language.txt --frames 900"), 0);
        }
        for (const cSize& size : sizes)
        {
            SCOPED_TRACE(std::string(language.mName) + " at " + size.mName);
            const std::string list = (mRun / "armament.txt").string();
            ASSERT_EQ(Run("--input-script " VALDRAKE_SOURCE_DIR "/Data/input/menu_armament.txt --frames 901 --window-size " +
                          std::string(size.mName) + " --draw-list 900:" + list),
                      0);
            std::vector<cBox> texts;
            (void)Drawn(list, size.mScale, texts, colours);
            std::vector<const cBox*> scales;
            for (const cBox& text : texts)
                if (text.mWhat.size() == 12 && text.mWhat.front() == '[' && text.mWhat.back() == ']')
                    scales.push_back(&text);
            ASSERT_EQ(scales.size(), 9u);
            for (size_t k = 0; k < scales.size(); ++k)
            {
                const cBox& scale = *scales[k];
                // The text right above the scale in its column names it.
                const cBox* above = nullptr;
                for (const cBox& text : texts)
                    if (&text != &scale && std::fabs(Middle(text) - Middle(scale)) < 2.0f && text.mY1 <= scale.mY0 &&
                        (!above || text.mY0 > above->mY0))
                        above = &text;
                ASSERT_NE(above, nullptr) << scale.mWhat << " (scale " << k + 1 << ") has no name above it";
                EXPECT_EQ(above->mWhat, language.mNames[k]) << "scale " << k + 1;
                EXPECT_LT(scale.mY0 - above->mY1, 0.5f * (scale.mY1 - scale.mY0)) << "the name stands close above";
            }
            // Each row's heading stands over its names, from its first column's left on.
            for (int row = 0; row < 3; ++row)
            {
                SCOPED_TRACE(language.mHeadings[row]);
                const cBox* heading = nullptr;
                for (const cBox& text : texts)
                    if (text.mWhat == language.mHeadings[row])
                        heading = &text;
                ASSERT_NE(heading, nullptr);
                for (int column = 0; column < 3; ++column)
                {
                    const cBox& scale = *scales[static_cast<size_t>(3 * row + column)];
                    EXPECT_LT(heading->mY1, scale.mY0 - 0.5f * (scale.mY1 - scale.mY0)) << "over the row's names";
                    if (row > 0)
                    {
                        EXPECT_GT(heading->mY0, scales[static_cast<size_t>(3 * row - 3 + column)]->mY1)
                            << "under the row before";
                    }
                }
                EXPECT_LE(heading->mX0, scales[static_cast<size_t>(3 * row)]->mX0);
            }
            // The list, the headings, the names and the scales; the description under them is shrunk
            // to the screen's width, so its font's measure does not give its width.
            const float bottom = scales.back()->mY1;
            std::erase_if(texts, [bottom](const cBox& text) { return text.mY0 > bottom; });
            for (size_t a = 0; a < texts.size(); ++a)
            {
                const cBox& text = texts[a];
                EXPECT_TRUE(text.mX0 >= 0.0f && text.mY0 >= 0.0f && text.mX1 <= size.mWidth && text.mY1 <= size.mHeight)
                    << text.mWhat << " (" << text.mX0 << " .. " << text.mX1 << ", " << text.mY0 << " .. " << text.mY1
                    << ") off the screen";
                for (size_t b = a + 1; b < texts.size(); ++b)
                {
                    EXPECT_TRUE(cMenuProgramFixture::Apart(text, texts[b])) << text.mWhat << " over " << texts[b].mWhat;
                }
            }
        }
    }
}
