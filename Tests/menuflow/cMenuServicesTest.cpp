/*
 * Sets a display, a score, a profile field or a player counter and reads it back through
 * cMenuSystem's calls. SetUp puts the profile at its defaults and makes the menu system anew for
 * each test. Display hands over the modes and has the desktop size read, and EnumResolutions then
 * builds the list against that size. Modes, mission and players are global and outlive a test, so
 * TearDown or the test puts them back.
 */
#include "menu/cMenuFixture.h"

#include "core/cProfile.h"
#include "mission/cMission.h"
#include "player/cPlayer.h"

#include "Vision/VVideo.h"

// The menu services over a started game, a fresh profile and a scripted display.
class MenuServices : public cMenuFixture
{
protected:
    void SetUp() override
    {
        cMenuFixture::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so without this check the
        // lines below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        // The new profile is handed to nobody, yet the next statement reaches it through
        // GetProfile(): constructing it makes it the current one.
        if (!GetProfile())
            mProfile = std::make_unique<cProfile>(nullptr, nullptr);
        GetProfile()->SetDefaults();
        Make(false);
    }
    void TearDown() override
    {
        mMenus.reset();
        mProfile.reset();
        // A display that reports no size leaves the desktop unknown again, as before the first read.
        Display({{0, 0}});
        VVideo::ResetToDefaultModes();
        MyGameManager::GlobalManager().GetMission()->mDifficulty = 2;
        cMenuFixture::TearDown();
    }
    // The display's modes, its current one first, read as the program reads them at start.
    static void Display(const std::vector<VVideoMode>& modes)
    {
        VVideo::SetModes(modes.data(), static_cast<int>(modes.size()));
        MenuSystem_ReadDesktopResolution();
    }
    static std::vector<std::string> Listed(const cMenuSystem& menus)
    {
        std::vector<std::string> listed;
        // Entries run from 1 to the count inclusive, as index 0 is the chosen mode.
        for (int i = 1; i <= menus.GetNumResolution(); ++i)
            listed.emplace_back(menus.GetResolution(i));
        return listed;
    }

    std::unique_ptr<cProfile> mProfile;
};

// Modes keep the display's order, not one by size: 1366 x 768 stays behind 1600 x 900. The
// desktop's shape is 1920 / 1080 = 1.778, so 800 x 600 (1.333) and 1920 x 1200 (1.6) drop out. The
// match needs some tolerance, since 1366 / 768 is 1.7786.
TEST_F(MenuServices, TheDisplayModesKeepTheDesktopsShapeInOrderWithoutDuplicates)
{
    // The desktop runs at 1920 x 1080, the adapter's current mode.
    Display({{1920, 1080}, {800, 600}, {1280, 720}, {1600, 900}, {1280, 720}, {1920, 1200}, {1366, 768},
             {2560, 1440}, {1024, 768}});
    mMenus->EnumResolutions();
    EXPECT_EQ(Listed(*mMenus), (std::vector<std::string>{"1920 X 1080", "1280 X 720", "1600 X 900", "1366 X 768",
                                                         "2560 X 1440"}));
    // A display that reports no width: no shape to keep, nothing offered.
    Display({{0, 1080}, {1280, 720}});
    mMenus->EnumResolutions();
    EXPECT_EQ(mMenus->GetNumResolution(), 0);

    std::vector<VVideoMode> many;
    // These modes are all 16:9 and all different, so only the list's limit can shorten it.
    for (int k = 1; k <= VVideo::MAX_MODES; ++k)
        many.push_back({16 * k, 9 * k});
    Display(many);
    mMenus->EnumResolutions();
    EXPECT_EQ(mMenus->GetNumResolution(), cMenuSystem::MAX_RESOLUTIONS);
}

TEST_F(MenuServices, ResolutionTexts)
{
    struct cCase
    {
        const char* mText;
        const char* mChosen;
    };
    EXPECT_STREQ(mMenus->GetResolution(0), "1024 X 768") << "the chosen mode at start";
    for (const cCase& c : {cCase{"800x600", "800 X 600"}, cCase{"1280 X 720", "1280 X 720"},
                           cCase{"no digits", "1024 X 768"}, cCase{"640", "1024 X 768"},
                           cCase{"0 X 600", "1024 X 768"}, cCase{"99999 X 600", "1024 X 768"}})
    {
        // Starting from another mode shows that an unreadable text selects 1024 X 768 and does not
        // just keep the previous choice.
        mMenus->SetGraphicsResolution("1280 X 960");
        mMenus->SetGraphicsResolution(c.mText);
        EXPECT_STREQ(mMenus->GetResolution(0), c.mChosen) << c.mText;
    }
    mMenus->SetGraphicsResolution(nullptr);
    EXPECT_EQ(mMenus->GetResolutionWidth(), 1024);
    EXPECT_STREQ(mMenus->GetResolution(-1), "");
    EXPECT_STREQ(mMenus->GetResolution(mMenus->GetNumResolution() + 1), "");
    EXPECT_STREQ(cMenuSystem::GetGraphicsResolution(1920, 1080), "1920 X 1080");
}

// The expected figures fit 360 less the seconds, not below 0, times 1, 1.5 or 3 by difficulty,
// with the fraction dropped: 59 s leaves 301, which gives 301, 451 (from 451.5) and 903. The time
// of -100000 s shows the upper limit, 3000.
TEST_F(MenuServices, TheTimeBonusFollowsTimeAndDifficulty)
{
    struct cCase
    {
        int mSeconds;
        int mDifficulty;
        int mBonus;
    };
    for (const cCase& c : {cCase{60, 1, 300}, cCase{400, 1, 0}, cCase{59, 1, 301}, cCase{59, 2, 451},
                           cCase{59, 3, 903}, cCase{-100000, 1, 3000}})
    {
        MyGameManager::GlobalManager().GetMission()->mDifficulty = c.mDifficulty;
        mMenus->SetScore(1000, c.mSeconds);
        EXPECT_EQ(mMenus->GetTimeScore(), c.mBonus) << c.mSeconds << " s, difficulty " << c.mDifficulty;
        EXPECT_EQ(mMenus->GetOverallScore(), 1000 + c.mBonus);
    }
    EXPECT_EQ(mMenus->GetMissionScore(), 1000);
}

TEST_F(MenuServices, TheMissionTimeText)
{
    for (const auto& [seconds, text] : {std::pair{3725, "(1:02:05)"}, std::pair{0, "(0:00:00)"}})
    {
        mMenus->SetScore(0, seconds);
        EXPECT_STREQ(mMenus->GetMissionTime(), text);
        EXPECT_EQ(mMenus->GetMissionTimeInSeconds(), seconds);
    }
}

TEST_F(MenuServices, ProfileAccessors)
{
    // The menu counts this setting from 1 and the profile field from 0, so 2 is stored as 1. A 0
    // from the menu reads back as 1.
    cMenuSystem::Profile_SetInvertY(2);
    EXPECT_EQ(cMenuSystem::Profile_GetInvertY(), 2);
    EXPECT_EQ(GetProfile()->Get(cProfile::Field::InvertY), 1);
    for (int normal : {1, 0})
    {
        cMenuSystem::Profile_SetInvertY(normal);
        EXPECT_EQ(cMenuSystem::Profile_GetInvertY(), 1);
    }
    const int kills = cMenuSystem::Profile_GetHeliKillCount();
    cMenuSystem::Profile_SetHeliKillCount(3);
    cMenuSystem::Profile_SetHeliKillCount(3);
    EXPECT_EQ(cMenuSystem::Profile_GetHeliKillCount(), kills + 6) << "the counters add";
    // The sum passes 65535 and stops there; the 10 added next must not wrap it round to a small
    // number.
    cMenuSystem::Profile_SetSmashCount(70000);
    cMenuSystem::Profile_SetSmashCount(10);
    EXPECT_EQ(cMenuSystem::Profile_GetSmashCount(), 65535) << "and stop at their maximum";
    cMenuSystem::Profile_SetSmashCount(-70000);
    EXPECT_EQ(cMenuSystem::Profile_GetSmashCount(), 0) << "and at 0";
    cMenuSystem::Profile_SetMusic(-1);
    EXPECT_EQ(cMenuSystem::Profile_GetMusic(), 65535) << "other fields keep the low 16 bits";
    cMenuSystem::Profile_SetMusic(65537);
    EXPECT_EQ(cMenuSystem::Profile_GetMusic(), 1);

    cMenuSystem::Profile_SetHeli(1, 3);
    EXPECT_EQ(cMenuSystem::Profile_GetHeli(3), 1);
    EXPECT_EQ(cMenuSystem::Profile_GetHeli(-1), 0);
    cMenuSystem::Profile_SetHeli(1, 16);
    EXPECT_EQ(cMenuSystem::Profile_GetHeli(16), 0);
    cMenuSystem::Profile_SetLevel(3, 12, 2);
    EXPECT_EQ(cMenuSystem::Profile_GetLevel(12, 2), 3);
    EXPECT_EQ(GetProfile()->Get(cProfile::Field::Level, 2 * cProfile::LEVEL_COUNT + 12), 3);
    // Level 13 lies past the end of a row; unchecked, the flat index would run into the next row's
    // levels.
    cMenuSystem::Profile_SetLevel(3, 13, 0);
    EXPECT_EQ(cMenuSystem::Profile_GetLevel(13, 0), 0);
    cMenuSystem::Profile_SetRefineControl(-5, 30);
    EXPECT_EQ(cMenuSystem::Profile_GetRefineControl(30), -5) << "key bindings are signed";
    // 65601 - 65536 = 65: only the low 16 bits stay here too, but they are read as signed.
    cMenuSystem::Profile_SetRefineControl(65601, 29);
    EXPECT_EQ(cMenuSystem::Profile_GetRefineControl(29), 65);
    cMenuSystem::Profile_SetResolution(1600, 900);
    EXPECT_EQ(cMenuSystem::Profile_GetResolutionWidth(), 1600);
    EXPECT_EQ(cMenuSystem::Profile_GetResolutionHeight(), 900);
}

TEST_F(MenuServices, ShotStatisticsForOnePlayerOrBoth)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    game.GetPlayer(0)->GetStatistics().mRocketsShot = 4;
    game.GetPlayer(1)->GetStatistics().mRocketsShot = 5;
    EXPECT_EQ(cMenuSystem::Stats_GetNumRocketsShooted(-1), 9);
    EXPECT_EQ(cMenuSystem::Stats_GetNumRocketsShooted(1), 5);
    EXPECT_EQ(cMenuSystem::Stats_GetNumRocketsShooted(2), 0);
    // The players belong to the global game manager, so the counts would carry over into later
    // tests.
    game.GetPlayer(0)->GetStatistics().mRocketsShot = 0;
    game.GetPlayer(1)->GetStatistics().mRocketsShot = 0;
}

TEST_F(MenuServices, ControlNamesOutsideTheSlotsOrCodesAreEmpty)
{
    // The store has to succeed, so that the empty name below comes from code 300 and not from a
    // refused write.
    ASSERT_TRUE(GetProfile()->Set(cProfile::Field::RefineControl, 300, 0));
    EXPECT_STREQ(cMenuSystem::GetControlName(0), "");
    EXPECT_STREQ(cMenuSystem::GetControlName(-1), "");
    EXPECT_STREQ(cMenuSystem::GetControlName(31), "");
    ASSERT_TRUE(GetProfile()->Set(cProfile::Field::RefineControl, 100, 1));
    EXPECT_STRNE(cMenuSystem::GetControlName(1), "");
}
