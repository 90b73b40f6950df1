// Every screen of the game's Menu.lua on the four screen sizes a player meets: drawn inside
// the screen, its lines apart, laid out again when the window changes size; and screens
// opened and left again and again keep the number of menu objects.
#include "menuscript/cMenuScriptFixture.h"

#include "MyGameManager.h"
#include "states/cGameState.h"
#include "core/cProfile.h"
#include "mission/cLevelTable.h"
#include "ui/cLocTable.h"
#include "ui/cMenuControl.h"
#include "ui/cMenuScene.h"
#include "ui/cMenuText.h"

#include "Vision/VisDrawList_cl.h"
#include "Vision/VisFont_cl.h"
#include "Vision/VisGame_cl.h"

#include <string>
#include <vector>

namespace
{
constexpr int OUTPOST_ROW = 16;

struct cScreenSize
{
    int mWidth;
    int mHeight;
};
constexpr cScreenSize SIZES[] = {{800, 600}, {1280, 720}, {1600, 900}, {1920, 1080}};

// The statement that opens each screen of the script.
const char* const SCREENS[] = {"StartMainMenu()",        "StartMissionsMenu()",   "StartOptionsMenu()",
                               "StartKeyboardPressMenu(0)", "StartProfileMenu()", "StartLeaderboardMenu()",
                               "StartLobbyMenu()",       "StartCoopMenu()",       "StartPauseMenu()",
                               "StartWinMenu()",         "StartLoseMenu()",       "StartArmamentMenu()"};

struct cBox
{
    float mX0, mY0, mX1, mY1;
    std::string mWhat;
};

std::u16string Utf16(const char* text)
{
    // The menus' texts here are Latin: one unit a code point below U+0800 is enough.
    std::u16string out;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c;)
    {
        if (*c < 0x80)
            out += static_cast<char16_t>(*c++);
        else if ((*c & 0xE0) == 0xC0 && c[1])
        {
            out += static_cast<char16_t>(((c[0] & 0x1F) << 6) | (c[1] & 0x3F));
            c += 2;
        }
        else
            ++c;
    }
    return out;
}

class MenuScreensFit : public cMenuScriptFixture
{
protected:
    void SetUp() override
    {
        cMenuScriptFixture::SetUp();
        mProfile = std::make_unique<cProfile>(nullptr, nullptr);
        // The build's localisation table, so the lines have their words.
        ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(VALDRAKE_BIN_DIR));
        ASSERT_NE(cLocTable::Instance(), nullptr);
        cLocTable::Instance()->Load();
        ASSERT_TRUE(cLevelTable::SetGameLevels());
        Make();
        ASSERT_TRUE(mMenus->HasScript());
        // The shipped settings of the outpost's helicopters and their armament.
        ASSERT_TRUE(MyGameManager::GlobalManager().GetSettings()->LoadFile("data/skerrow_playercopters.txt", false));
        cGameState::SetCurrentLevel(GetLevelInfo(OUTPOST_ROW));
    }
    void TearDown() override
    {
        cGameState::SetCurrentLevel(nullptr);
        // The helicopters the armament screen placed go with the menus.
        mMenus.reset();
        Vision::Game().FreeRemovedEntities();
        cLevelTable::Clear();
        mProfile.reset();
        cMenuScriptFixture::TearDown();
    }
    // One frame's draw list as the application gathers it.
    void DrawFrame()
    {
        VisDrawList_cl::Frame().Clear();
        Frame(0.02f);
        VisFont_cl::FlushAllTextEntries(VisDrawList_cl::Frame());
        VisDrawList_cl::Frame().GatherScreenMasks();
    }
    // Every text, quad and mask drawn, in pixels; texts measured in their font.
    std::vector<cBox> Drawn(std::vector<cBox>& texts) const
    {
        std::vector<cBox> boxes;
        const VisDrawList_cl& list = VisDrawList_cl::Frame();
        for (int i = 0; i < list.GetItemCount(); ++i)
        {
            const VisDrawItem2D& item = *list.GetItem(i);
            if (item.mKind != VisDrawItem2D::KIND_TEXT)
            {
                boxes.push_back({item.mX, item.mY, item.mX + item.mWidth, item.mY + item.mHeight,
                                 std::string(item.mKind == VisDrawItem2D::KIND_QUAD ? "quad " : "mask ") +
                                     item.mTexture.AsChar()});
                continue;
            }
            VisFont_cl* font = mFonts->GetFont(item.mFontSlot);
            if (!font || item.mText.IsEmpty())
                continue;
            const float scale = item.mHeight / font->GetLineHeight();
            const std::u16string wide = Utf16(item.mText.AsChar());
            const float width = font->GetTextWidth(wide.c_str(), static_cast<int>(wide.size())) * scale;
            const cBox box{item.mX, item.mY, item.mX + width, item.mY + item.mHeight,
                           std::string("text ") + item.mText.AsChar()};
            boxes.push_back(box);
            // Outline fonts draw under their text at the same place.
            if (item.mFontSlot != cFontCache::BOLD25STROKE && item.mFontSlot != cFontCache::BOLD36STROKE)
                texts.push_back(box);
        }
        return boxes;
    }
    void ExpectInside(const cScreenSize& size)
    {
        std::vector<cBox> texts;
        const std::vector<cBox> boxes = Drawn(texts);
        EXPECT_FALSE(texts.empty()) << "the screen shows its lines";
        constexpr float SLACK = 1.0f;   // masks sit half a pixel out to hit pixel centres
        for (const cBox& box : boxes)
            EXPECT_TRUE(box.mX0 >= -SLACK && box.mY0 >= -SLACK && box.mX1 <= size.mWidth + SLACK &&
                        box.mY1 <= size.mHeight + SLACK)
                << box.mWhat << " at " << box.mX0 << ", " << box.mY0 << " .. " << box.mX1 << ", " << box.mY1;
        for (size_t a = 0; a < texts.size(); ++a)
            for (size_t b = a + 1; b < texts.size(); ++b)
            {
                const cBox& p = texts[a];
                const cBox& q = texts[b];
                const bool apart = p.mX1 <= q.mX0 || q.mX1 <= p.mX0 || p.mY1 <= q.mY0 || q.mY1 <= p.mY0;
                EXPECT_TRUE(apart) << p.mWhat << " over " << q.mWhat;
            }
    }
    // The menu objects alive, as the menus' own limits count them: every scene and every
    // control at any depth, of all menu systems, those waiting for destruction too.
    static int CountMenuObjects() { return cMenuScene::GetLiveCount() + cMenuControl::GetLiveCount(); }

    std::unique_ptr<cProfile> mProfile;
};
}

TEST_F(MenuScreensFit, EveryScreenLiesInsideTheScreenAtEachSizeAndFollowsAResize)
{
    for (const char* screen : SCREENS)
    {
        SCOPED_TRACE(screen);
        for (const cScreenSize& opened : SIZES)
        {
            SetTextScreenFallbackSize(opened.mWidth, opened.mHeight);
            ASSERT_EQ(mMenus->ExecuteScript(screen), cMenuSystem::STATEMENT_RAN);
            // The window changes size under the open screen: it lays itself out again.
            for (const cScreenSize& size : SIZES)
            {
                SCOPED_TRACE("opened at " + std::to_string(opened.mWidth) + " x " + std::to_string(opened.mHeight) +
                             ", drawn at " + std::to_string(size.mWidth) + " x " + std::to_string(size.mHeight));
                SetTextScreenFallbackSize(size.mWidth, size.mHeight);
                DrawFrame();
                DrawFrame();
                ExpectInside(size);
            }
        }
    }
}

// Options: twelve lines, all in view at 1280 x 720 (none scrolled away), the focus on the first;
// ten of them show a value beside their name.
TEST_F(MenuScreensFit, TheOptionsShowEveryLineAndAListTooLongScrollsWithItsFocus)
{
    SetTextScreenFallbackSize(1280, 720);
    ASSERT_EQ(mMenus->ExecuteScript("StartOptionsMenu()"), cMenuSystem::STATEMENT_RAN);
    DrawFrame();
    std::vector<cBox> texts;
    (void)Drawn(texts);
    EXPECT_EQ(texts.size(), 23u) << "the title, twelve lines and ten values";
    // A list of twenty lines shows twelve; moving the focus to the last brings it into view.
    ASSERT_EQ(mMenus->ExecuteScript("local s = OpenScreen('Long') for i = 1, 20 do AddItem(s, 'Long', 'LINE ' .. i, '') end"),
              cMenuSystem::STATEMENT_RAN);
    DrawFrame();
    texts.clear();
    (void)Drawn(texts);
    ASSERT_EQ(texts.size(), 12u);
    EXPECT_EQ(texts.front().mWhat, "text LINE 1");
    ASSERT_EQ(mMenus->ExecuteScript("Select('Long', 20)"), cMenuSystem::STATEMENT_RAN);
    DrawFrame();
    texts.clear();
    (void)Drawn(texts);
    ASSERT_EQ(texts.size(), 12u);
    EXPECT_EQ(texts.front().mWhat, "text LINE 9");
    EXPECT_EQ(texts.back().mWhat, "text LINE 20");
    ExpectInside({1280, 720});
}

TEST_F(MenuScreensFit, TenRoundsOfOpeningAndLeavingAScreenKeepTheMenuObjectCount)
{
    SetTextScreenFallbackSize(1280, 720);
    const char* const rounds[][2] = {{"StartOptionsMenu()", "StartMainMenu()"},
                                     {"StartOptionsMenu()", "ToggleInvertY()"},
                                     {"StartArmamentMenu()", "ChangeArmamentSkin()"},
                                     {"StartPauseMenu()", "StartLoseMenu()"},
                                     {"StartCoopMenu()", "StartMissionsMenu()"}};
    for (const auto& round : rounds)
    {
        SCOPED_TRACE(std::string(round[0]) + " then " + round[1]);
        int afterOne = -1;
        for (int i = 0; i < 10; ++i)
        {
            ASSERT_EQ(mMenus->ExecuteScript(round[0]), cMenuSystem::STATEMENT_RAN);
            DrawFrame();
            ASSERT_EQ(mMenus->ExecuteScript(round[1]), cMenuSystem::STATEMENT_RAN);
            DrawFrame();
            if (i == 0)
                afterOne = CountMenuObjects();
        }
        EXPECT_EQ(CountMenuObjects(), afterOne);
        // Only the screen in front is drawn: one title at most.
        std::vector<cBox> texts;
        (void)Drawn(texts);
        int lines = 0;
        for (const cBox& text : texts)
            lines += text.mWhat == "text INVERT Y";
        EXPECT_LE(lines, 1);
    }
}

// The armament screen offers the outpost's gunship, its skins and its two rocket pods, and shows
// the gunship's values; a click on the rockets' line takes the other pod, and the game keeps the choice.
TEST_F(MenuScreensFit, TheArmamentScreenShowsTheOutpostsGunshipAndTakesTheRocketChoice)
{
    SetTextScreenFallbackSize(1280, 720);
    ASSERT_EQ(mMenus->ExecuteScript("StartArmamentMenu()"), cMenuSystem::STATEMENT_RAN);
    EXPECT_STREQ(mMenus->GetCurrentSceneName(), "ArmamentMenu");
    DrawFrame();
    std::vector<cBox> texts;
    (void)Drawn(texts);
    std::vector<std::string> shown;
    for (const cBox& text : texts)
        shown.push_back(text.mWhat);
    // Under the list, the gunship's description values from the shipped data as scales of ten, each
    // row under its heading and each scale under its name: armour 7, speed 6, manoeuvre 5;
    // countermeasure 4, 3, 5; gun 6, 7, 4.
    const std::vector<std::string> expected{
        "text ARMAMENT", "text GUNSHIP", "text ARMY COLOURS", "text ROCKET PODS", "text START", "text BACK",
        "text HELICOPTER", "text ARMOUR", "text [|||||||...]", "text SPEED", "text [||||||....]",
        "text MANOEUVRE", "text [|||||.....]",
        "text FLARES", "text POWER", "text [||||......]", "text RANGE", "text [|||.......]",
        "text RELOAD", "text [|||||.....]",
        "text CHAIN GUN", "text DAMAGE", "text [||||||....]", "text RANGE", "text [|||||||...]",
        "text RELOAD", "text [||||......]",
        "text A TWO-SEAT GUNSHIP WITH A CHAIN GUN, ROCKET PODS AND GUIDED MISSILES."};
    EXPECT_EQ(shown, expected);
    EXPECT_NE(mMenus->GetMenuEntity(0), nullptr) << "the gunship stands in the menu";
    ASSERT_EQ(mMenus->ExecuteScript("Select('ArmamentMenu', 3)"), cMenuSystem::STATEMENT_RAN);
    mMenus->GetScene()->GetControl()->Navigate(NAV_CLICK);
    DrawFrame();
    const auto* line = dynamic_cast<const cMenuText*>(mMenus->GetScene()->GetControl());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetText().ToUtf8(), VString("Heavy rockets"));
    EXPECT_EQ(MyGameManager::GlobalManager().GetWeaponSlotSelection(3), 1);
}

// The nine description values of the helicopter screen, from the shipped data.
TEST_F(MenuScreensFit, TheHelicoptersNineDescriptionValuesComeFromItsSettings)
{
    const float expected[] = {7, 6, 5, 4, 3, 5, 6, 7, 4};
    ASSERT_EQ(mMenus->GetNumArmamentHeli(), 1);
    for (int k = 1; k <= 9; ++k)
        EXPECT_FLOAT_EQ(mMenus->GetArmamentHeliDescValue(1, k), expected[k - 1]) << "value " << k;
    EXPECT_FLOAT_EQ(mMenus->GetArmamentHeliDescValue(1, 10), 0.0f);
    EXPECT_FLOAT_EQ(mMenus->GetArmamentHeliDescValue(1, 0), 0.0f);
}
