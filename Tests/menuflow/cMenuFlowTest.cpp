/*
 * Tests the menu system's operations against a Menu.lua whose functions only log their names, so
 * sLog tells which statements ran and in what order. The MenuFlow fixture writes that script,
 * builds the menus and supplies a program frame whose pause and quit flags can be read. The tests
 * cover pausing and resuming, restarts, the state each operation requests, the camera paths and
 * their blending, the field of view and, in a derived fixture, the helicopters on show. Much of
 * the state sits in process-wide objects, so it is set before a step and put back at the end.
 */
#include "menu/cMenuFixture.h"

#include "audio/cSoundManager.h"
#include "states/cGameState.h"
#include "core/cProfile.h"
#include "core/iGameAppFrame.h"
#include "mission/cLevelTable.h"
#include "mission/cMission.h"
#include "player/cPlayer.h"
#include "ui/cGuiOverlay.h"
#include "ui/cRichText.h"

#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisScreenMask_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisParticleGroupManager_cl.h"
#include "Vision/VisPath_cl.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/VisSurfaceTextureSet_cl.h"
#include "Vision/VModelTable.h"

#include <cmath>
#include <filesystem>
#include <fstream>

namespace
{
// The overrides hand out references to the members, so a flag written through the interface can be
// read here directly.
class cPausableApp : public VisionApp_cl, public iGameAppFrame
{
public:
    bool& GamePaused() override { return mPaused; }
    uint32_t& PlayStepCount() override { return mSteps; }
    bool& QuitRequested() override { return mQuit; }
    bool& ClampFrameTime() override { return mClamp; }
    bool mPaused = false;
    uint32_t mSteps = 0;
    bool mQuit = false;
    bool mClamp = true;
};

const char* const STATEMENTS[] = {"StartMainMenu", "StartMissionsMenu", "StartCampaignMenu", "StartPauseMenu",
                                  "StartWinMenu", "StartLoseMenu", "StartFinalCredits", "StartNextLevel",
                                  "RestartLevel", "MissionsMenu_OnSelect", "ChangeLanguage"};

// A Menu.lua whose every game statement logs its own name.
std::string LoggingScript()
{
    // Each name becomes one line, such as function StartWinMenu() log('StartWinMenu') end. Lua
    // drops surplus arguments, so the functions can be called with or without any.
    std::string script = "function Init() end\n";
    for (const char* name : STATEMENTS)
        script += std::string("function ") + name + "() log('" + name + "') end\n";
    return script;
}
}

// The menus of a started game with a pausable program frame and a logging Menu.lua.
class MenuFlow : public cMenuFixture
{
protected:
    void SetUp() override
    {
        cMenuFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here.
        if (HasFatalFailure())
            return;
        Vision::SetApplication(&mFrame);
        // The level table is global and may be filled already. The flag remembers whether this
        // fixture filled it, so that TearDown does not clear a table that was there before.
        mOwnLevelTable = GetLevelCount() == 0;
        if (mOwnLevelTable)
        {
            ASSERT_TRUE(cLevelTable::SetGameLevels());
        }
        // The script has to be on disk before Make builds the menus, or they would come up without
        // this one.
        WriteScript(LoggingScript());
        Make(false);
        // Each test starts without a requested state, so a later request can be put down to the
        // operation under test.
        cGameState::RequestGameState(cGameState::NONE);
    }
    void TearDown() override
    {
        cGameState::RequestGameState(cGameState::NONE);
        cGameState::SetCurrentLevel(nullptr);
        // The scene, the particle time scale and the game speed belong to global objects. A test
        // that ends in a pause or with its own paths in the scene would otherwise affect the next
        // one.
        VisScene_cl::Get().Clear();
        VisParticleGroupManager_cl::GlobalManager().SetTimeScale(1.0f);
        MyGameManager::GlobalManager().SetGameSpeedMultiplier(1.0f);
        if (mOwnLevelTable)
            cLevelTable::Clear();
        cMenuFixture::TearDown();
    }
    static cSoundManager& Sound() { return *GetSoundManager(); }
    static cPlayer& Player() { return *MyGameManager::GlobalManager().GetPlayer(0); }
    static cMission& Mission() { return *MyGameManager::GlobalManager().GetMission(); }

    cPausableApp mFrame;
    bool mOwnLevelTable = false;
};

TEST_F(MenuFlow, APauseFreezesTheGameOnceAndTheResumeRestoresIt)
{
    // Fade, volume and speed get values different from each other, so the checks after the resume
    // can tell a restored value from a fixed or swapped one.
    Sound().SetMusicFade(0.8f);
    Sound().SetGameCategoryVolume(0.9f);
    MyGameManager::GlobalManager().SetGameSpeedMultiplier(2.0f);
    Player().SetInputBlocked(false);

    mMenus->StartPauseMenu();
    EXPECT_TRUE(mFrame.mPaused);
    EXPECT_TRUE(mMenus->IsMenuActive());
    EXPECT_TRUE(mMenus->IsGamePaused());
    EXPECT_FLOAT_EQ(Sound().GetMusicFade(), cMenuSystem::DEFAULT_PAUSE_MUSIC_VOLUME);
    EXPECT_FLOAT_EQ(Sound().GetGameVolume(), 0.0f);
    EXPECT_FLOAT_EQ(VisParticleGroupManager_cl::GlobalManager().GetTimeScale(), 0.0f);
    EXPECT_TRUE(Player().IsVisionModeRequested(cPlayer::VISION_PAUSE));

    // A second pause and the lose menu run their statements but remember nothing new.
    Sound().SetMusicFade(0.3f);
    mMenus->StartPauseMenu();
    mMenus->StartLoseMenu();
    EXPECT_EQ(sLog, (std::vector<std::string>{"StartPauseMenu", "StartPauseMenu", "StartLoseMenu"}));

    // One resume ends the pause although two pauses and a lose menu came before it, so pauses are
    // not counted. The fade of 0.3 set in between is dropped in favour of the saved 0.8.
    mMenus->PauseResume();
    EXPECT_FALSE(mFrame.mPaused);
    EXPECT_FALSE(mMenus->IsMenuActive());
    EXPECT_FALSE(mMenus->IsGamePaused());
    EXPECT_FLOAT_EQ(Sound().GetMusicFade(), 0.8f) << "the fade from before the first pause";
    EXPECT_FLOAT_EQ(Sound().GetGameVolume(), 0.9f);
    // Particles go back to the game's speed multiplier, 2.0 here, and not to a plain 1.0.
    EXPECT_FLOAT_EQ(VisParticleGroupManager_cl::GlobalManager().GetTimeScale(), 2.0f) << "the game's speed";
    EXPECT_FALSE(Player().IsVisionModeRequested(cPlayer::VISION_PAUSE));
    EXPECT_TRUE(Player().IsInputBlocked()) << "held controls count only after a release";
    EXPECT_TRUE(MyGameManager::GlobalManager().GetPlayer(1)->IsInputBlocked());
}

TEST_F(MenuFlow, TheVoiceOverLineWaitsThroughThePause)
{
    auto overlay = std::make_unique<cGuiOverlay>();
    overlay->GetRadioInstance().Start("radio_line");
    mMenus->StartPauseMenu();
    EXPECT_TRUE(overlay->GetRadioInstance().IsPaused());
    EXPECT_TRUE(overlay->GetRadioInstance().IsStarted()) << "a paused line keeps its place";
    mMenus->PauseResume();
    EXPECT_FALSE(overlay->GetRadioInstance().IsPaused());
}

TEST_F(MenuFlow, RichTextIconsOverAnActiveMenuAreDrawnAsQuadsWithTheirMasksHidden)
{
    VSmartPtr<VisFont_cl> font = VisFont_cl::CreateBuiltIn(20.0f, 0);
    cRichText text;
    // The name between the two # signs becomes a single icon, and the letters around it stay text.
    text.SetText(font.GetPtr(), 0, 0, u"ab#FirePrimary#cd", ALIGN_CENTER_CENTER, 1000, nullptr, 1, 0.0f, 1.0f);
    ASSERT_EQ(text.GetIconCount(), 1);
    const cRichText::cIcon& icon = *text.GetIcon(0);
    // Counts the quads in the frame's list that have the icon's picture and its exact position.
    // The list is looked up at each call, so the count is for the latest draw.
    const auto quads = [&icon] {
        int count = 0;
        for (int i = 0; i < VisDrawList_cl::Frame().GetItemCount(); ++i)
        {
            const VisDrawItem2D* item = VisDrawList_cl::Frame().GetItem(i);
            count += item->mKind == VisDrawItem2D::KIND_QUAD && item->mTexture == icon.mMask->GetTextureFileName() &&
                     item->mX == icon.mX && item->mY == icon.mY;
        }
        return count;
    };
    // Both draws start from an empty list, so a quad from one cannot be counted for the other.
    // Without a menu the mask shows the icon itself and no quad is expected.
    VisDrawList_cl::Frame().Clear();
    text.Draw(0.0f, 0.0f, VColorRef(255, 255, 255, 255));
    EXPECT_EQ(icon.mMask->GetVisibleBitmask(), 1u);
    EXPECT_EQ(quads(), 0);

    mMenus->SetMenuActive(true);
    VisDrawList_cl::Frame().Clear();
    text.Draw(0.0f, 0.0f, VColorRef(255, 255, 255, 255));
    EXPECT_EQ(icon.mMask->GetVisibleBitmask(), 0u) << "the mask is hidden over the menu";
    EXPECT_EQ(quads(), 1);
}

TEST_F(MenuFlow, AHeldMenuKeyAfterAResumeFiresOnlyOnceReleased)
{
    mMenus->StartPauseMenu();
    mMenus->StartActionRepeat(4);
    mMenus->PauseResume();
    // Action 4 was being held when the pause ended, and -2.0 is the time it has after the reset.
    EXPECT_FLOAT_EQ(mMenus->GetActionHoldTime(4), -2.0f) << "the resume resets the action timers";
    mMenus->StartPauseMenu();
    mMenus->StartActionRepeat(4);
    // The time is noted before the restart and compared afterwards, since what matters is that the
    // restart leaves it alone, not how large it is.
    const float held = mMenus->GetActionHoldTime(4);
    mMenus->PauseRestartCheckpoint();
    EXPECT_FLOAT_EQ(mMenus->GetActionHoldTime(4), held) << "a restart keeps them";
}

TEST_F(MenuFlow, WithoutAMenuScriptThePauseMenuDoesNotPause)
{
    // The menus from SetUp already have the logging script, so they are dropped and built again
    // after the file is gone.
    mMenus.reset();
    std::filesystem::remove(mFolder / "data" / "gui" / "menu" / "Menu.lua");
    // The game's own data holds a Menu.lua: only the test's folder is searched.
    VisFile_cl::Get().RemoveAllDataDirectories();
    ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(mFolder.c_str()));
    Make(false);
    ASSERT_FALSE(mMenus->HasScript());
    mMenus->StartPauseMenu();
    mMenus->StartLoseMenu();
    EXPECT_FALSE(mFrame.mPaused);
    EXPECT_FALSE(mMenus->IsGamePaused());
    EXPECT_TRUE(mMenus->IsMenuActive());
    // The lose menu is counted even when there is no script to show it.
    EXPECT_EQ(mMenus->GetLoseMenuCount(), 1);
}

TEST_F(MenuFlow, RestartsAndCheckpoints)
{
    Mission().mCheckpointIndex = 2;
    mMenus->StartPauseMenu();
    mMenus->PauseRestartCheckpoint();
    // A checkpoint restart keeps the index and requests loading, while the level restart below
    // sets the index to -1.
    EXPECT_EQ(Mission().mCheckpointIndex, 2);
    EXPECT_EQ(cGameState::GetRequestedGameState(), cGameState::LEVEL_LOADING);
    EXPECT_TRUE(mMenus->IsBlackScreenShown());
    EXPECT_FALSE(mFrame.mPaused);

    mMenus->StartPauseMenu();
    mMenus->PauseRestartLevel();
    EXPECT_EQ(Mission().mCheckpointIndex, -1);
    EXPECT_FALSE(mFrame.mPaused);

    mMenus->SetCheckpoint(3);
    // The stored index is two less than the argument: 3 gives 1.
    EXPECT_EQ(Mission().mCheckpointIndex, 1);

    // The next active frame takes the black screen away.
    mMenus->StartMainMenu();
    // The frame's length does not matter, so zero seconds are enough to remove the black screen
    // once a menu is active.
    Frame(0.0f);
    EXPECT_FALSE(mMenus->IsBlackScreenShown());
}

TEST_F(MenuFlow, EachOperationRunsItsStatementAndRequestsItsState)
{
    // One row per operation: the call, the statement it should log, and the state and flags it
    // should leave behind.
    struct cCase
    {
        const char* mName;
        void (cMenuSystem::*mOperation)();
        const char* mStatement;   // null: none
        eGameState mState;
        bool mActive;
        bool mQuits;
        bool mBlack;
    };
    const cCase cases[] = {
        {"StartMainMenu", &cMenuSystem::StartMainMenu, "StartMainMenu", cGameState::MENU_MAIN, true, false, false},
        {"StartMissionsMenu", &cMenuSystem::StartMissionsMenu, "StartMissionsMenu", cGameState::MENU_MAIN, true, false,
         false},
        {"StartNextLevel", &cMenuSystem::StartNextLevel, "StartNextLevel", cGameState::MENU_MAIN, true, false, false},
        {"RestartLevel", &cMenuSystem::RestartLevel, "RestartLevel", cGameState::MENU_MAIN, true, false, false},
        {"StartCampaignMenu", &cMenuSystem::StartCampaignMenu, "StartCampaignMenu", cGameState::MENU_MAIN, true, false,
         false},
        {"StartWinMenu", &cMenuSystem::StartWinMenu, "StartWinMenu", cGameState::NONE, true, false, false},
        {"StartFinalCredits", &cMenuSystem::StartFinalCredits, "StartFinalCredits", cGameState::NONE, true, false, false},
        {"StartGame", &cMenuSystem::StartGame, nullptr, cGameState::LEVEL_LOADING, false, false, false},
        {"PauseQuit", &cMenuSystem::PauseQuit, nullptr, cGameState::MENU_MAIN, false, false, true},
        {"OptionsQuit", &cMenuSystem::OptionsQuit, nullptr, cGameState::NONE, false, true, true},
        {"Quit", &cMenuSystem::Quit, nullptr, cGameState::NONE, false, true, false},
    };
    const cLevelInfo* level = GetLevelInfo(0);
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        sLog.clear();
        // Everything a row checks is first set to the opposite or to a neutral value, so that no
        // result can be left over from the row before. The level is set again for the same reason,
        // as several operations clear it.
        mMenus->SetMenuActive(false);
        mMenus->ShowBlackScreen(false);
        mFrame.mQuit = false;
        cGameState::RequestGameState(cGameState::NONE);
        cGameState::SetCurrentLevel(level);
        (mMenus.get()->*c.mOperation)();
        EXPECT_EQ(sLog, c.mStatement ? std::vector<std::string>{c.mStatement} : std::vector<std::string>{});
        EXPECT_EQ(cGameState::GetRequestedGameState(), c.mState);
        EXPECT_EQ(mMenus->IsMenuActive(), c.mActive);
        EXPECT_EQ(mFrame.mQuit, c.mQuits);
        EXPECT_EQ(mMenus->IsQuitting(), c.mQuits);
        EXPECT_EQ(mMenus->IsBlackScreenShown(), c.mBlack);
        // The level is cleared by the rows that request MENU_MAIN and also run a statement,
        // StartCampaignMenu excepted. PauseQuit requests MENU_MAIN too but has no statement, so
        // its level stays. The null test must come before the comparison, as a std::string cannot
        // be built from a null pointer.
        const bool leaves = c.mState == cGameState::MENU_MAIN && c.mStatement &&
                            std::string(c.mStatement) != "StartCampaignMenu";
        EXPECT_EQ(cGameState::GetCurrentLevel() == nullptr, leaves) << "leaving to the menus clears the level";
    }
}

TEST_F(MenuFlow, StartLevelMakesTheRowCurrentAndRefusesOneOutsideTheTable)
{
    ASSERT_GT(GetLevelCount(), 1);
    EXPECT_TRUE(mMenus->StartLevel(1));
    EXPECT_EQ(cGameState::GetCurrentLevel(), GetLevelInfo(1));
    EXPECT_EQ(sLog, std::vector<std::string>{"StartCampaignMenu"});
    // Valid rows run from 0 to the count minus one, so the count itself is the first one refused.
    EXPECT_FALSE(mMenus->StartLevel(GetLevelCount()));
    EXPECT_FALSE(mMenus->StartLevel(-1));
    EXPECT_EQ(cGameState::GetCurrentLevel(), GetLevelInfo(1)) << "the level is kept";
}

// ---- The menu camera

namespace
{
VisPath_cl* AddStraightPath(const char* key, const VisVector_cl& from, const VisVector_cl& to)
{
    auto* path = new VisPath_cl();
    path->SetObjectKey(key);
    // EXPECT is used because ASSERT would return without a value, which works only in void
    // functions. With two nodes the path is a straight line, so half-way along it is the midpoint.
    EXPECT_TRUE(path->SetNodes({from, to}, false));
    // The path goes to the scene, and nothing here deletes it; TearDown empties the scene.
    VisScene_cl::Get().AddPath(path);
    return path;
}

bool Near(const VisVector_cl& a, const VisVector_cl& b)
{
    // Each component may differ by less than 0.01, which leaves room for expected values rounded
    // to three decimals, such as 66.667.
    return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f && std::fabs(a.z - b.z) < 0.01f;
}

// What the menu script says to fly the menu camera along a path, e.g. ("MCP_MAIN", true).
std::string MoveCamera(const char* path, bool forward)
{
    // For MCP_MAIN and true this gives game.cMenuSystem_MainMenu():SetCameraPath(game.MCP_MAIN,
    // true).
    return std::string("game.cMenuSystem_MainMenu():SetCameraPath(game.") + path + ", " +
           (forward ? "true" : "false") + ")";
}
}

TEST_F(MenuFlow, TheCameraJumpsToTheFirstPathThenBlendsAndHandsOverToTheMissionPath)
{
    // The camera paths are looked up by key in the scene, so it must hold only the ones added
    // below, and FindCameraPaths must run after they are added.
    VisScene_cl::Get().Clear();
    AddStraightPath("main_path", {0, 0, 0}, {100, 0, 0});
    AddStraightPath("main_target", {0, 100, 0}, {100, 100, 0});
    AddStraightPath("maintomission_path", {0, 0, 200}, {100, 0, 200});
    AddStraightPath("maintomission_target", {0, 100, 200}, {100, 100, 200});
    mMenus->ReadCameraPathSettings();
    mMenus->FindCameraPaths();
    mMenus->SetMenuActive(true);

    ASSERT_EQ(mMenus->ExecuteScript(MoveCamera("MCP_MAIN", true).c_str()), cMenuSystem::STATEMENT_RAN);
    Frame(0.0f);
    // The first path has nothing to blend from, so it counts in full and stands at its end even
    // after a frame of zero seconds.
    EXPECT_TRUE(Near(Vision::GetMainCameraPosition(), {100, 0, 0})) << "the end of the path at once";

    ASSERT_EQ(mMenus->ExecuteScript(MoveCamera("MCP_MAIN_TO_MISSION", true).c_str()), cMenuSystem::STATEMENT_RAN);
    Frame(0.5f);
    // Half-way along (50, 0, 200) at half weight, the main path's end at the other half.
    EXPECT_TRUE(Near(Vision::GetMainCameraPosition(), {75, 0, 100})) << "half of each";
    EXPECT_FALSE(mMenus->IsCameraPath(cMenuSystem::MCP_MISSION));

    // Past its end at full weight it hands over; the mission path has no engine paths, so
    // its slot stands where it began (the origin) while it blends in.
    Frame(0.6f);
    // 0.5 + 0.6 seconds is more than the path's one second, so both the position and the weight
    // stop at 1 and the main path no longer counts.
    EXPECT_TRUE(Near(Vision::GetMainCameraPosition(), {100, 0, 200})) << "the path alone, at its end";
    Frame(0.1f);
    // Nine tenths of (100, 0, 200) and one tenth of the origin give (90, 0, 180).
    EXPECT_TRUE(Near(Vision::GetMainCameraPosition(), {90, 0, 180})) << "a tenth of the way to the mission slot";
    // The mission slot is still blending in, and its statement has not run yet.
    EXPECT_TRUE(sLog.empty());
    // With the frame above this makes three seconds, well past the blend of one second, so a
    // statement that ran again in later frames would show up in the log.
    for (int frame = 0; frame < 29; ++frame)
        Frame(0.1f);
    EXPECT_TRUE(Near(Vision::GetMainCameraPosition(), {0, 0, 0}));
    EXPECT_TRUE(mMenus->IsCameraPath(cMenuSystem::MCP_MAIN));
    EXPECT_EQ(sLog, std::vector<std::string>{"MissionsMenu_OnSelect"}) << "once";
}

// The main path runs for no time, so it stays at its start; the mission path blends in and
// out in half a second and runs along in its default second.
TEST_F(MenuFlow, APathTimeOfZeroStandsStill)
{
    cSettingsDatabase& settings = *MyGameManager::GlobalManager().GetSettings();
    // The changed settings count only once ReadCameraPathSettings has read them, so they are set
    // before that call.
    settings.GetGroup("Global.MenuCameraPathTime").SetString("Main", "0");
    settings.GetGroup("Global.MenuCameraPathBlend").SetString("Mission", "0.5");
    VisScene_cl::Get().Clear();
    AddStraightPath("main_path", {0, 0, 0}, {100, 0, 0});
    AddStraightPath("main_target", {0, 100, 0}, {100, 100, 0});
    AddStraightPath("mission_path", {0, 0, 200}, {100, 0, 200});
    AddStraightPath("mission_target", {0, 100, 200}, {100, 100, 200});
    mMenus->ReadCameraPathSettings();
    mMenus->FindCameraPaths();
    mMenus->SetMenuActive(true);
    struct cCase
    {
        const char* path;    // the path the script starts first, or null
        bool forward;
        float seconds;
        VisVector_cl at;
        const char* what;
    };
    // The cases run in this order and each goes on from the camera the last one left. A position
    // is the weighted sum of the paths divided by the sum of their weights. In the second case
    // that is 0.5 * (100, 0, 200) / 0.75 = (66.667, 0, 133.333). In the last it is 0.5 * (75, 0,
    // 200) / 1.25 = (30, 0, 80), as the main path adds only zeros.
    const cCase cases[] = {
        {"MCP_MISSION", true, 0.0f, {100, 0, 200}, "the mission path's end at once"},
        // Mission at weight 0.5 (twice the blend speed), main at 0.25 and still at its start.
        {"MCP_MAIN", true, 0.25f, {66.667f, 0, 133.333f}, "the main path stands at its start"},
        {nullptr, true, 0.8f, {0, 0, 0}, "the main path alone, still at its start"},
        // Back along the mission path to t 0.75 at weight 0.5; main down to 0.75.
        {"MCP_MISSION", false, 0.25f, {30, 0, 80}, "the mission path runs back at its own speed"},
    };
    for (const cCase& c : cases)
    {
        // A null path starts nothing, so the blend under way simply goes on for the given time.
        if (c.path)
        {
            ASSERT_EQ(mMenus->ExecuteScript(MoveCamera(c.path, c.forward).c_str()), cMenuSystem::STATEMENT_RAN);
        }
        Frame(c.seconds);
        const VisVector_cl& at = Vision::GetMainCameraPosition();
        EXPECT_TRUE(Near(at, c.at)) << c.what << ": " << at.x << " " << at.y << " " << at.z;
    }
    // The settings database belongs to the global game manager, so both values go back to one
    // second for later tests.
    settings.GetGroup("Global.MenuCameraPathTime").SetString("Main", "1");
    settings.GetGroup("Global.MenuCameraPathBlend").SetString("Mission", "1");
}

TEST_F(MenuFlow, TheFieldOfViewIsNinetyDegreesAtSixteenToNineAndWiderOnWiderScreens)
{
    struct cCase
    {
        int mWidth, mHeight;
        float mDegrees;
    };
    // Above 16:9 the width grows and the vertical angle stays. 2560x1080 is 4/3 as wide for its
    // height as 16:9, and twice the arc tangent of 4/3 is 106.26 degrees. The narrower 1024x768
    // keeps 90.
    for (const cCase& c : {cCase{1920, 1080, 90.0f}, cCase{1024, 768, 90.0f}, cCase{2560, 1080, 106.26f}})
    {
        SetTextScreenFallbackSize(c.mWidth, c.mHeight);
        // Loading is refused outside a menu state, yet the field of view is set all the same, so
        // the test needs no scene file.
        EXPECT_FALSE(mMenus->LoadMenuScene("data\\level\\mainmenu\\mainmenu.vscene")) << "no menu state";
        EXPECT_NEAR(VisRenderContext_cl::GetMainRenderContext()->GetFovX(), c.mDegrees, 0.01f) << c.mWidth;
    }
    // The fallback size is set through a free function and outlasts this test, so 1280x720 is put
    // back.
    SetTextScreenFallbackSize(1280, 720);
}

TEST_F(MenuFlow, FadeOutOfZeroIsBlackAtOnce)
{
    mMenus->SetMenuActive(true);
    mMenus->FadeOut(0.0f);
    // No frame runs in between, so the full ratio comes from FadeOut itself.
    EXPECT_FLOAT_EQ(mMenus->GetFadeRatio(), 1.0f);
    mMenus->StartMainMenu();
    EXPECT_FALSE(mMenus->IsFadeActive()) << "a start clears it";
}

// ---- Helicopters: models from the current level's player helicopter group

class MenuHelicopters : public MenuFlow
{
protected:
    void SetUp() override
    {
        MenuFlow::SetUp();
        if (HasFatalFailure())
            return;
        // A profile that already exists is reused. One made here is kept in mProfile so that
        // TearDown can remove it, and in both cases the defaults are set.
        if (!GetProfile())
            mProfile = std::make_unique<cProfile>(nullptr, nullptr);
        GetProfile()->SetDefaults();
        MyGameManager& game = MyGameManager::GlobalManager();
        // The settings group of the player's helicopters depends on the current level, so a level
        // is chosen before the group is asked for.
        cGameState::SetCurrentLevel(GetLevelInfo(1));
        cSettingsDatabase& settings = *game.GetSettings();
        mGroup = game.GetPlayerHeliSettingsGroup().AsChar();
        ASSERT_FALSE(mGroup.empty());
        for (int model = 0; model < 3; ++model)
        {
            const std::string index = std::to_string(model);
            const std::string key = "MenuHeli" + index;
            // The level's group points to each model twice. Model_1 is the file
            // data\heli\h1\heli1.model, and SettingsKey_1 names the group MenuHeli1, which holds
            // the ID, the armament model and the name text.
            settings.GetGroup(mGroup.c_str()).SetString(("Model_" + index).c_str(),
                                                        ("data\\heli\\h" + index + "\\heli" + index + ".model").c_str());
            settings.GetGroup(mGroup.c_str()).SetString(("SettingsKey_" + index).c_str(), key.c_str());
            settings.GetGroup(key.c_str()).SetString("mHeliID", index.c_str());
            settings.GetGroup(key.c_str()).SetString("ArmamentModel", ("menu" + index).c_str());
            // Model 0 gets a text key that does not exist and the others an empty one, which
            // covers both ways of having no name.
            settings.GetGroup(key.c_str()).SetString("NameText", model == 0 ? "NO_SUCH_TEXT_KEY" : "");
        }
    }
    void TearDown() override
    {
        // The menus let go of their entities first, and only then can the engine free those marked
        // as removed. The profile outlives the menus for the same reason of order.
        mMenus.reset();
        Vision::Game().FreeRemovedEntities();
        MyGameManager::GlobalManager().SetPlayerHeliModelIndex(0);
        mProfile.reset();
        MenuFlow::TearDown();
    }

    std::string mGroup;
    std::unique_ptr<cProfile> mProfile;
};

TEST_F(MenuHelicopters, TheUnlockedHelicoptersFillTheFirstSlots)
{
    ASSERT_EQ(mMenus->GetNumArmamentHeli(), 3);
    // The last argument is the model, so models 0 and 2 are unlocked and 1 is not.
    ASSERT_TRUE(GetProfile()->Set(cProfile::Field::Heli, 0, 1));
    ASSERT_TRUE(GetProfile()->Set(cProfile::Field::Heli, 1, 0));
    ASSERT_TRUE(GetProfile()->Set(cProfile::Field::Heli, 1, 2));
    // The selection is put on the locked model, so the check at the end shows that filling the
    // slots does not move it.
    MyGameManager::GlobalManager().SetPlayerHeliModelIndex(1);
    mMenus->StartCampaignMenu();
    EXPECT_STREQ(mMenus->GetMenuEntityName(0), "data\\heli\\h0\\menu0.model");
    EXPECT_STREQ(mMenus->GetMenuEntityName(1), "data\\heli\\h2\\menu2.model");
    ASSERT_NE(mMenus->GetMenuEntity(1), nullptr);
    EXPECT_EQ(mMenus->GetMenuEntity(1)->GetVisibleBitmask(), 0xFFFFFFFFu);
    for (int slot = 2; slot < cMenuSystem::MENU_ENTITY_COUNT; ++slot)
        EXPECT_EQ(mMenus->GetMenuEntity(slot), nullptr) << slot;
    EXPECT_EQ(MyGameManager::GlobalManager().GetPlayerHeliModelIndex(), 1) << "the selection is restored";
}

// The campaign menu's helicopters are plain engine entities: they wear the chosen skin's
// pictures where the variant has them.
TEST_F(MenuHelicopters, TheCampaignMenusHelicoptersWearTheChosenSkin)
{
    const std::filesystem::path folder = mFolder / "data" / "heli" / "h0";
    std::filesystem::create_directories(folder);
    // The files hold nothing but the four characters that open a DDS file, since the test compares
    // picture names and not pixels.
    for (const char* file : {"menu0_diff.dds", "menu0_spec.dds", "menu0_skin2_diff.dds", "menu0_skin2_spec.dds"})
        std::ofstream(folder / file) << "DDS ";
    // The raw strings pass the doubled backslashes on unchanged, and the JSON reader turns each
    // pair into one.
    std::ofstream(mFolder / "data" / "menumodels.json")
        << R"({"models":[{"path":"data\\heli\\h0\\menu0.model","boundingBox":{"min":[0,0,0],"max":[100,100,100]},)"
           R"("surfaces":[{"name":"body","texture":"data\\heli\\h0\\menu0_diff.dds",)"
           R"("specular":"data\\heli\\h0\\menu0_spec.dds"}]}]})";
    // The table tells which pictures the model's surfaces have, so it is loaded before the
    // campaign menu creates the entity.
    ASSERT_TRUE(VModelTable::Global().Load("data\\menumodels.json"));
    ASSERT_TRUE(GetProfile()->Set(cProfile::Field::Heli, 1, 0));
    MyGameManager::GlobalManager().SetSelectedSkin(2);
    mMenus->StartCampaignMenu();
    VisBaseEntity_cl* shown = mMenus->GetMenuEntity(0);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetCustomTextureSkin(), 2);
    const VisSurfaceTextureSet_cl* set = VisSurfaceTextureSet_cl::GetForEntity(*shown);
    ASSERT_NE(set, nullptr);
    // The variant goes between the base name and the kind of picture: menu0_diff.dds becomes
    // menu0_skin2_diff.dds.
    EXPECT_STREQ(set->GetDiffuseTexture(0), "data\\heli\\h0\\menu0_skin2_diff.dds");
    // The armament screen's skin choice reaches it too: variant 1 has no pictures, the model's stay.
    mMenus->SetArmamentSkins(1);
    // No menu0_skin1 pictures exist, so the entity falls back to skin 0 and does not keep skin 2
    // from before.
    EXPECT_EQ(shown->GetCustomTextureSkin(), 0);
    EXPECT_STREQ(VisSurfaceTextureSet_cl::GetForEntity(*shown)->GetDiffuseTexture(0), "data\\heli\\h0\\menu0_diff.dds");
    // The chosen skin and the model table are global and are reset for the tests after this one.
    MyGameManager::GlobalManager().SetSelectedSkin(0);
    VModelTable::Global().Clear();
}

// The change paths share one camera path; each model's own target is where the camera looks.
TEST_F(MenuHelicopters, TheHelicopterChangePathFollowsTheSelectedModel)
{
    VisScene_cl::Get().Clear();
    AddStraightPath("helichange_path", {0, 0, 0}, {100, 0, 0});
    for (int model = 1; model <= 5; ++model)
    {
        // The targets lie 1000 apart around the third, from y = -2000 for model 1 to 2000 for
        // model 5, so looking at the wrong one turns the camera clearly sideways.
        const float y = 1000.0f * static_cast<float>(model - 3);
        AddStraightPath(("helichange_target" + std::to_string(model)).c_str(), {1000, y, 0}, {1000, y, 100});
    }
    mMenus->ReadCameraPathSettings();
    mMenus->FindCameraPaths();
    mMenus->SetMenuActive(true);
    // Column 0 of the camera's rotation is the direction it looks in.
    auto looking = [] { return Vision::GetMainCameraRotation().GetColumn(0); };

    // The model index counts from 0 and the target names from 1, so index 2 belongs to
    // helichange_target3.
    MyGameManager::GlobalManager().SetPlayerHeliModelIndex(2);
    ASSERT_EQ(mMenus->ExecuteScript(MoveCamera("MCP_HELI_CHANGE_1", true).c_str()), cMenuSystem::STATEMENT_RAN);
    Frame(0.0f);
    // From the path's end (100, 0, 0) at the third model's target (1000, 0, 100), none other.
    EXPECT_TRUE(Near(Vision::GetMainCameraPosition(), {100, 0, 0}));
    // The target's end minus the camera is (1000, 0, 100) - (100, 0, 0) = (900, 0, 100). A share
    // of any single other target would give y a value other than zero.
    EXPECT_TRUE(Near(looking(), VisVector_cl(900, 0, 100).GetNormalized())) << "the third model's target alone";

    // The argument counts from 1, so 2 picks model index 1 and with it the second target.
    mMenus->SetArmamentHeli(2);
    Frame(0.5f);
    // The second model's path blends in from its start: half-way along both paths, the
    // camera at (75, 0, 0) looks at the mean of (1000, 0, 100) and (1000, -1000, 50).
    EXPECT_TRUE(Near(Vision::GetMainCameraPosition(), {75, 0, 0}));
    // The mean target is (1000, -500, 75); less the camera at (75, 0, 0) that leaves (925, -500,
    // 75).
    EXPECT_TRUE(Near(looking(), VisVector_cl(925, -500, 75).GetNormalized()))
        << "a new selection moves along the change path";
}

TEST_F(MenuHelicopters, ArmamentQueriesKeepTheSelectionAndAnUnknownTextKeyGivesTheMissingText)
{
    MyGameManager::GlobalManager().SetPlayerHeliModelIndex(1);
    // The number counts from 1, so 3 asks for model 2, whose mHeliID is 2. There are three models,
    // so 9 is out of range and gives -1.
    EXPECT_EQ(mMenus->GetArmamentHeliID(3), 2);
    EXPECT_EQ(mMenus->GetArmamentHeliID(9), -1);
    // The unknown key of model 0 and the empty one of model 1 both end at the same text, 1706.
    EXPECT_EQ(mMenus->GetArmamentHeliName(1), 1706);
    EXPECT_EQ(mMenus->GetArmamentHeliName(2), 1706);
    EXPECT_EQ(MyGameManager::GlobalManager().GetPlayerHeliModelIndex(), 1);
}
