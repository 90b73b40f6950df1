/*
 * Drives the one global game manager through start, scene loads, simulation steps and quitting, by
 * firing the engine's callbacks and calling its methods directly. The fixture starts it over
 * scratch folders with a small settings text, and LoadScene stands for a level load, at which the
 * settings are read and the per-scene objects made. Later tests cover what then works on that
 * state: command line, clock, co-op players, weapon and helicopter choices, ground heights, mouse
 * input and cameras. Manager, level table, current level and editor state outlive a single test,
 * so tests put back what they change.
 */
#include "MyGameManager.h"
#include "states/cGameState.h"
#include "states/cSplitScreenState.h"

#include "core/cTempDataDirectory.h"
#include "platform/cScopedEnv.h"

#include "ai/units/cUnitRegistry.h"
#include "core/cSettingsDatabase.h"
#include "entities/EntityClassRegistry.h"
#include "entities/cBaseEntity.h"
#include "core/cWin32FileSystem.h"
#include "core/iGameAppFrame.h"
#include "mission/cLevelTable.h"
#include "mission/cMission.h"
#include "net/cNetworkManager.h"
#include "net/cPlatformManager.h"
#include "physics/cCollisionGroupPairs.h"
#include "physics/cEffectSystem.h"
#include "player/cGameCamera.h"
#include "player/cPadVibration.h"
#include "render/cHeightMap.h"
#include "render/cHeightMapRegistry.h"
#include "ui/cFontCache.h"
#include "ui/cGuiOverlay.h"
#include "ui/cLocTable.h"
#include "ui/cMenuSystem.h"
#include "weapons/cBulletPoolManager.h"

#include "Vision/VCallback.h"
#include "Vision/VRecorder.h"
#include "Vision/VTerrainSectorManager.h"
#include "Vision/VisScene_cl.h"
#include "Vision/VisCallbackData.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The game manager started as the plug-in starts it, over a scratch data folder
// and a scratch user folder, and taken down again after each test.
class GameManagerFixture : public ::testing::Test
{
protected:
    // The settings file and the application are in place before OneTimeInit. The file is not read
    // until the first scene load, so a test may still replace it before calling LoadScene.
    void SetUp() override
    {
        mData.Write("data\\settings.txt", mSettingsText);
        Vision::SetApplication(&mApp);
        MyGameManager::GlobalManager().OneTimeInit();
    }

    // As the application quits: the last scene goes, then the game's objects.
    void TearDown() override
    {
        MyGameManager& game = MyGameManager::GlobalManager();
        mApp.SetWantsToQuit(true);
        // Some tests have already fired this callback themselves, so the manager must cope with a
        // world that is taken down twice in a row.
        Vision::Callbacks().OnWorldDeInit.TriggerCallbacks();
        game.OnQuit();
        game.OneTimeDeInit();
        // mApp is a member and dies with the fixture, so the engine must not keep its address.
        Vision::SetApplication(nullptr);
        // The level table is static; levels set by one test would otherwise be found by the next.
        cLevelTable::Clear();
    }

    // Fires the two callbacks around a scene load, in the engine's order, without opening the
    // named file itself. The settings, menus and overlay that many tests need exist only after
    // this call.
    static void LoadScene(const char* name)
    {
        VisSceneCallbackData_cl before(&Vision::Callbacks().OnBeforeSceneLoaded, name);
        Vision::Callbacks().OnBeforeSceneLoaded.TriggerCallbacks(&before);
        VisSceneCallbackData_cl after(&Vision::Callbacks().OnAfterSceneLoaded, name);
        Vision::Callbacks().OnAfterSceneLoaded.TriggerCallbacks(&after);
    }

    VisionApp_cl mApp;
    // Must be declared before mUserFolder, whose initialiser asks it for the root path. Members
    // are destroyed in reverse, so the environment entry goes before the folder it points to.
    cTempDataDirectory mData;
    cScopedEnv mUserFolder{"XDG_DATA_HOME", mData.GetRoot().c_str()};
    // Several lines hold edge cases: an empty entry between two commas, percentages that would
    // bring a multiplier to zero or below, a space after a comma in a model list, and semicolons
    // between object and settings keys. Keys that are absent, such as PlayerHP_Casual, are tested
    // for their default.
    std::string mSettingsText = "Global.PlayerHitEffectMaxPerSec = 7\n"
                                "Global.WaterMark = \"demo build\"\n"
                                "Global.PlayerHP_Normal = 20\n"
                                "Global.PlayerHP_Expert = -50\n"
                                "Global.PlayerDamage_Casual = -100\n"
                                "Global.PlayerDamage_Normal = -300\n"
                                "Global.FriendlyDamage_Expert = 0\n"
                                "PlayerWeapons.Apache.BasicRocket = Rocket:2,Homing:1\n"
                                "PlayerWeapons.Apache.Defensive = Flare,,Chaff\n"
                                "PlayerHelicopters.afg1.mission.Model_0 = \"heli_a.model, heli_b.model\"\n"
                                "PlayerHelicopters.afg1.mission.Model_1 = heli_c.model\n"
                                "PlayerHelicopters.afg1.mission.SettingsKey_0 = \"HeliA;HeliB\"\n"
                                "PlayerHelicopters.afg1.mission.ObjectKey = \"Player1;Player2\"\n"
                                "PlayerHelicopters.afg1.race.Model_0 = racer.model\n"
                                "HeliA.mHeliID = 7\n";
};
}

TEST_F(GameManagerFixture, StartHooksTheTenCallbacksAndMakesTheGameWideObjects)
{
    VisCallbacks_cl& callbacks = Vision::Callbacks();
    MyGameManager& game = MyGameManager::GlobalManager();
    // Each callback is checked under its own name, so a failure tells which hook is missing.
    for (VCallback* callback :
         {&callbacks.OnEngineInit, &callbacks.OnEngineDeInit, &callbacks.OnEditorModeChanged,
          &callbacks.OnBeforeSceneLoaded, &callbacks.OnAfterSceneLoaded, &callbacks.OnWorldDeInit,
          &callbacks.OnFrameBegin, &callbacks.OnFrameEnd, &callbacks.OnRegisterScriptFunctions, &callbacks.OnRenderHook})
    {
        SCOPED_TRACE(callback->GetName());
        EXPECT_TRUE(callback->IsRegistered(&game));
    }
    // A step of 0.05 seconds means 20 steps a second; the timing tests below build on it.
    EXPECT_FLOAT_EQ(game.GetFixTimeStep(), 0.05f);
    EXPECT_NE(cUnitRegistry::Instance(), nullptr);
    EXPECT_NE(cLocTable::Instance(), nullptr);
    EXPECT_NE(cHeightMapRegistry::Instance(), nullptr);
    EXPECT_NE(cPadVibration::Instance(), nullptr);
    EXPECT_NE(cWin32FileSystem::Instance(), nullptr);
    EXPECT_NE(game.GetMission(), nullptr);
    // The next check goes through this pointer, so the test has to stop here if it is null.
    ASSERT_NE(game.GetSettings(), nullptr);
    EXPECT_FALSE(game.GetSettings()->IsLoaded()) << "settings wait for the first scene";
    ASSERT_NE(game.GetNetworkManager(), nullptr);
    EXPECT_NE(cPlatformManager::Instance(), nullptr);
    EXPECT_FALSE(game.IsLevelActive());

    // Quitting drops the game-wide objects, while the callback registration is checked only after
    // OneTimeDeInit. The two calls are separate stages and run in this order, as in TearDown.
    game.OnQuit();
    EXPECT_EQ(cUnitRegistry::Instance(), nullptr);
    EXPECT_EQ(cLocTable::Instance(), nullptr);
    EXPECT_EQ(cHeightMapRegistry::Instance(), nullptr);
    EXPECT_EQ(cPadVibration::Instance(), nullptr);
    EXPECT_EQ(cWin32FileSystem::Instance(), nullptr);
    EXPECT_EQ(cPlatformManager::Instance(), nullptr);
    EXPECT_EQ(game.GetMission(), nullptr);
    EXPECT_EQ(game.GetSettings(), nullptr);
    EXPECT_EQ(game.GetNetworkManager(), nullptr);

    game.OneTimeDeInit();
    EXPECT_FALSE(callbacks.OnFrameEnd.IsRegistered(&game));
    game.OneTimeInit();  // the fixture takes down what it started
}

TEST_F(GameManagerFixture, SceneLoadsMakeAndDropThePerSceneObjects)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    // The first load does the work that start put off: it reads settings and texts and makes the
    // menus, besides the objects that belong to the scene.
    LoadScene("data\\level\\empty\\empty.vscene");
    EXPECT_TRUE(game.AreSceneObjectsCreated());
    EXPECT_TRUE(game.IsLevelActive());
    EXPECT_TRUE(game.GetSettings()->IsLoaded());
    EXPECT_TRUE(cLocTable::Instance()->IsLoaded());
    EXPECT_NE(cFontCache::Instance(), nullptr);
    EXPECT_NE(cMenuSystem::MainMenu(), nullptr);
    EXPECT_NE(cGuiOverlay::Instance(), nullptr);
    EXPECT_TRUE(cBulletPoolManager::Exists());
    // Shows that the settings do more than get loaded: their values are handed on to the effect
    // system and the water mark.
    EXPECT_EQ(cEffectSystem::Get().mPlayerHitEffectMaxPerSec, 7);
    EXPECT_STREQ(game.GetWaterMark(), "demo build");

    // Only the scene's own objects go here. The overlay and the bullet pools are dropped, while
    // the menus remain for the next scene.
    Vision::Callbacks().OnWorldDeInit.TriggerCallbacks();
    EXPECT_FALSE(game.IsLevelActive());
    EXPECT_EQ(cGuiOverlay::Instance(), nullptr);
    EXPECT_FALSE(cBulletPoolManager::Exists());
    EXPECT_NE(cMenuSystem::MainMenu(), nullptr) << "the menus stay until the application quits";

    // A second load has to build the dropped objects anew while the menus from the first are still
    // there.
    LoadScene("data\\level\\empty\\empty.vscene");
    EXPECT_TRUE(game.IsLevelActive());
    EXPECT_NE(cGuiOverlay::Instance(), nullptr);
}

TEST_F(GameManagerFixture, BalanceMultipliersArePercentagesOnTopOfOne)
{
    LoadScene("data\\level\\empty\\empty.vscene");
    // The entries checked fit group * 3 + difficulty, with the difficulties in the order casual,
    // normal, expert. FriendlyDamage_Expert is group 3, difficulty 2, hence entry 11.
    const float* table = MyGameManager::GlobalManager().GetMission()->mBalanceMultipliers;
    // The multiplier is 1 + percent / 100, so 20 gives 1.2 and -50 gives 0.5. A missing key counts
    // as 1 percent and gives 1.01. Results of zero or below are replaced by 1: -100 would give 0,
    // and -300 would give -2.
    const struct
    {
        const char* key;
        int entry;
        float expected;
    } cases[] = {
        {"PlayerHP_Casual missing", 0, 1.01f},
        {"PlayerHP_Normal = 20", 1, 1.2f},
        {"PlayerHP_Expert = -50", 2, 0.5f},
        {"PlayerDamage_Casual = -100 gives 0, taken as 1", 3, 1.0f},
        {"PlayerDamage_Normal = -300, taken as 1", 4, 1.0f},
        {"FriendlyDamage_Expert = 0", 11, 1.0f},
        {"FriendlyHP_Casual missing", 6, 1.01f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        EXPECT_FLOAT_EQ(table[c.entry], c.expected);
    }
}

TEST_F(GameManagerFixture, CommandLineWordsPickLevelPlatformAndCook)
{
    // The position in this array is the number that GetStartLevel returns, so level03 is 2 and
    // afg3 is 3.
    cLevelInfo levels[4];
    const char* names[] = {"afg1", "afg2", "level03", "afg3"};
    for (int i = 0; i < 4; ++i)
        snprintf(levels[i].mName, sizeof(levels[i].mName), "%s", names[i]);
    ASSERT_TRUE(cLevelTable::SetLevels(levels, 4));
    MyGameManager& game = MyGameManager::GlobalManager();

    game.SetCommandLine("level03 cook");
    EXPECT_EQ(game.GetStartLevel(), -1) << "no menu system yet: the command line waits for the first scene";

    LoadScene("data\\level\\empty\\empty.vscene");
    // The rows run on one manager, so their order matters. Level and platform stay until another
    // word replaces them, which is why the last row still has 3 and xbox, while cook is decided
    // anew for each line. Level names match in either case, platform names come out in lower case,
    // and the last level named wins. The cook word matches at the start of "cookie" but not as
    // "Cook".
    const struct
    {
        const char* line;
        int level;
        bool cook;
        const char* platform;
    } cases[] = {
        {"level03 cook", 2, true, ""},
        {"LEVEL03", 2, false, ""},
        {"cookie PC", 2, true, "pc"},
        {"afg1 xbox afg3", 3, false, "xbox"},
        {"nothing Cook", 3, false, "xbox"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        game.SetCommandLine(c.line);
        EXPECT_EQ(game.GetStartLevel(), c.level);
        EXPECT_EQ(game.IsCook(), c.cook);
        EXPECT_STREQ(game.GetPlatformName(), c.platform);
    }

    // Only the first 127 characters are words; the rest is cut.
    std::string longLine(126, 'x');
    // The x's and the space fill exactly 127 characters, so afg2 falls wholly into the part that
    // is cut. The start level stays at 3 from the last row; had the word been read, it would be 1.
    longLine += " afg2";
    game.SetCommandLine(longLine.c_str());
    EXPECT_EQ(game.GetStartLevel(), 3);
}

TEST_F(GameManagerFixture, GameTimeAdvancesPerStepAndRenderTimeInterpolates)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    // The manager is shared by the whole test program, so its clock need not start at zero and
    // only the difference is compared.
    const float start = game.GetGameTime();
    // 200 steps of 0.05 seconds make 10 seconds. The tolerance leaves room for the rounding that
    // repeated float addition builds up.
    for (int i = 0; i < 200; ++i)
        game.PostThink();
    EXPECT_NEAR(game.GetGameTime() - start, 10.0f, 1e-3f) << "also without an active level";

    // The factor is the share of a step that has passed: 0.5 * 0.05 puts the render time 0.025
    // seconds ahead of the game time.
    game.RenderFrameTick(0.5f);
    EXPECT_NEAR(game.GetRenderTime() - game.GetGameTime(), 0.025f, 1e-5f);
    EXPECT_FLOAT_EQ(game.GetInterpolationFactor(), 0.5f);
}

TEST_F(GameManagerFixture, StepsCountOnlyWhileALevelIsActive)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    game.PreThink();
    EXPECT_EQ(game.GetStepCount(), 0u);
    EXPECT_EQ(game.GetNetworkManager()->GetFrameNumber(), 0u) << "no network step without a level";

    LoadScene("data\\level\\empty\\empty.vscene");
    // This step counts for the level but not for the network, which is not in play yet. That is
    // why the totals below differ by one: 1 + 3 steps against 3 network frames.
    game.PreThink();
    EXPECT_EQ(game.GetNetworkManager()->GetFrameNumber(), 0u) << "network frames run only in play";
    game.GetNetworkManager()->SetState(cNetworkManager::STATE_IN_GAME);
    for (int i = 0; i < 3; ++i)
        game.PreThink();
    EXPECT_EQ(game.GetStepCount(), 4u);
    EXPECT_EQ(game.GetNetworkManager()->GetFrameNumber(), 3u);

    // With the world gone, a further PreThink must leave the step count at zero instead of
    // carrying on from 4.
    Vision::Callbacks().OnWorldDeInit.TriggerCallbacks();
    game.PreThink();
    EXPECT_EQ(game.GetStepCount(), 0u);
}

TEST_F(GameManagerFixture, OverlayPausesOnlyARunningGame)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    LoadScene("data\\level\\empty\\empty.vscene");
    // Sets the platform's flag directly. While the network is not in game, GetSystemMenuActive
    // must still say false after a step.
    cPlatformManager::Instance()->mSystemMenuActive = true;
    game.PreThink();
    EXPECT_FALSE(game.GetSystemMenuActive()) << "in the menus the overlay pauses nothing";

    game.GetNetworkManager()->SetState(cNetworkManager::STATE_IN_GAME);
    game.PreThink();
    EXPECT_TRUE(game.GetSystemMenuActive());
    // No PreThink follows, so clearing the platform's flag has to show at once; otherwise the game
    // would stay paused for one more step.
    cPlatformManager::Instance()->mSystemMenuActive = false;
    EXPECT_FALSE(game.GetSystemMenuActive());
}

TEST_F(GameManagerFixture, EngineThinkWaitsWhileOtherPeersLoad)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    // The numbers are network states. Of the five tried, 3 and 4 hold the engine's update back;
    // the others let it run.
    const struct
    {
        int state;
        bool runs;
    } cases[] = {{7, true}, {6, true}, {3, false}, {4, false}, {5, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.state);
        game.GetNetworkManager()->SetState(c.state);
        EXPECT_EQ(game.ShouldRunGameUpdate(), c.runs);
    }
    // The state is still 5 from the last row, and a factor of 1 leaves the clock at its normal
    // speed.
    EXPECT_FLOAT_EQ(game.GetNetworkClockSpeedChange(), 1.0f);
}

TEST_F(GameManagerFixture, EngineStartSwitchesOffTheGameCollisionPairs)
{
    // The pair table is global. Turning every pair on first makes sure that each pair found off
    // below was switched off by the OnEngineInit callback.
    cCollisionGroupPairs::Get().EnableAll();
    Vision::Callbacks().OnEngineInit.TriggerCallbacks();
    const cCollisionGroupPairs& pairs = cCollisionGroupPairs::Get();
    // Pairs are tried in both orders because the table must be symmetric: 7-6 and 6-7 are both
    // off. A group can also be barred from itself, as 7 and 30 are, and the neighbours 7-9 and
    // 15-7 show that a group is not cut off as a whole.
    const struct
    {
        int a, b;
        bool collide;
    } cases[] = {
        {7, 6, false}, {6, 7, false}, {7, 7, false}, {7, 9, true},   {15, 1, false}, {1, 15, false},
        {15, 7, true}, {19, 28, false}, {28, 19, false}, {30, 30, false}, {1, 1, true}, {0, 31, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.a) + "-" + std::to_string(c.b));
        EXPECT_EQ(pairs.DoCollide(c.a, c.b), c.collide);
    }
    Vision::Callbacks().OnEngineDeInit.TriggerCallbacks();
}

TEST_F(GameManagerFixture, CoopPlayersFollowTheControllerAssignment)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    // Without co-op the slot number is the record number, and there are just two; a third request
    // gives null.
    EXPECT_EQ(game.GetPlayer(0)->GetIndex(), 0);
    EXPECT_EQ(game.GetPlayer(1)->GetIndex(), 1);
    EXPECT_EQ(game.GetPlayer(2), nullptr);

    game.SetCoopMode(1);
    // Bit 0 belongs to the first player and bit 1 to the second. A set bit gives that player
    // record 0, a clear bit record 1. So flags 2 give 1 and 0, and flags 3 give record 0 to both.
    const struct
    {
        int flags;
        int first, second;
    } cases[] = {{1, 0, 1}, {2, 1, 0}, {3, 0, 0}, {0, 1, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flags);
        game.GetPlayer(0);
        // Co-op has to be off here: with it on, GetPlayer(0) follows the previous row's flags and
        // may return record 1, and the new flags would land on the wrong record.
        MyGameManager::GlobalManager().SetCoopMode(0);
        cPlayer* recordZero = game.GetPlayer(0);
        recordZero->SetControllerAssignmentFlags(c.flags);
        game.SetCoopMode(1);
        EXPECT_EQ(game.GetPlayer(0)->GetIndex(), c.first);
        EXPECT_EQ(game.GetPlayer(1)->GetIndex(), c.second);
    }
    // The mode lives in the global manager and would remap the players of later tests.
    game.SetCoopMode(0);
}

namespace
{
// An application that is also a game frame, so the manager can reach the quit flag through the
// object given to SetApplication. The accessors hand out references to plain members, which the
// test sets directly.
class cFrameWithQuit : public VisionApp_cl, public iGameAppFrame
{
public:
    bool& GamePaused() override { return mPaused; }
    uint32_t& PlayStepCount() override { return mSteps; }
    bool& QuitRequested() override { return mQuit; }
    bool& ClampFrameTime() override { return mClampFrameTime; }
    bool mClampFrameTime = true;
    bool mPaused = false;
    uint32_t mSteps = 0;
    bool mQuit = false;
};
}

// Runs without the fixture, since the answer depends only on the application and the editor state
// and needs no OneTimeInit.
TEST(MyGameManager, QuittingIsTheProgramsQuitFlagOutsideTheEditor)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    EXPECT_FALSE(game.IsAppQuitting()) << "no program frame";
    cFrameWithQuit frame;
    Vision::SetApplication(&frame);
    EXPECT_FALSE(game.IsAppQuitting());
    frame.mQuit = true;
    EXPECT_TRUE(game.IsAppQuitting());
    // The quit flag is still set at this point, so a false answer can only come from the editor
    // state taking precedence.
    Vision::SetEditorState(true, 1);
    EXPECT_FALSE(game.IsAppQuitting()) << "the editor never quits the game";
    // Both settings are global, and frame is a local: the engine has to let go of it before the
    // test returns.
    Vision::SetEditorState(false, 0);
    Vision::SetApplication(nullptr);
}

TEST_F(GameManagerFixture, WeaponChoicesComeFromTheSlotLists)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    LoadScene("data\\level\\empty\\empty.vscene");
    // These are slot numbers as the manager counts them; each selects one list under
    // PlayerWeapons.Apache in the settings text.
    constexpr int BASIC_ROCKET = 3;
    constexpr int DEFENSIVE = 0;
    // "Rocket:2,Homing:1" holds two choices. In "Flare,,Chaff" counting stops at the empty entry,
    // so Chaff is not reached and the result is 1.
    EXPECT_EQ(game.CountWeaponChoices("Apache", BASIC_ROCKET), 2);
    EXPECT_EQ(game.CountWeaponChoices("Apache", DEFENSIVE), 1) << "an empty choice ends the list";
    EXPECT_EQ(game.CountWeaponChoices("Apache", 5), 0);
    EXPECT_EQ(game.CountWeaponChoices("Apache", 9), 0) << "no slot 9";

    // Selections count from 0 and pick a comma-separated entry; the colon and the number after it
    // are not part of the name. A selection past the end or below zero gives an empty string
    // instead of a neighbouring entry.
    const struct
    {
        int selection;
        const char* choice;
    } cases[] = {{0, "Rocket"}, {1, "Homing"}, {2, ""}, {-1, ""}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.selection);
        game.SetWeaponSlotSelection(BASIC_ROCKET, c.selection);
        EXPECT_STREQ(game.GetPlayerWeaponChoice("Apache", BASIC_ROCKET).AsChar(), c.choice);
    }
    // The selection belongs to the global manager, so it is put back for the tests that follow.
    game.SetWeaponSlotSelection(BASIC_ROCKET, 0);
}

TEST_F(GameManagerFixture, PlayerHelicopterSettingsFollowLevelAndGameMode)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    LoadScene("data\\level\\empty\\empty.vscene");
    // The group name is built from the current level. Without one there is nothing to look up, and
    // both answers are empty strings.
    EXPECT_TRUE(game.GetPlayerHeliSettingsGroup().IsEmpty()) << "no level chosen";
    EXPECT_TRUE(game.GetPlayerHeliSettingsKey(0).IsEmpty());

    cLevelInfo level;
    snprintf(level.mName, sizeof(level.mName), "afg1");
    ASSERT_TRUE(cLevelTable::SetLevels(&level, 1));
    cGameState::SetCurrentLevel(GetLevelInfo(0));
    // The group is made of the level's name and the game mode, so changing either one switches to
    // another set of keys.
    EXPECT_STREQ(game.GetPlayerHeliSettingsGroup().AsChar(), "PlayerHelicopters.afg1.mission");
    // Index -1 returns the whole list as written. Other indices pick one entry with the space
    // after the comma removed, and an index past the end gives an empty string.
    EXPECT_STREQ(game.GetPlayerHeliModel(-1).AsChar(), "heli_a.model, heli_b.model");
    EXPECT_STREQ(game.GetPlayerHeliModel(1).AsChar(), "heli_b.model");
    EXPECT_STREQ(game.GetPlayerHeliModel(2).AsChar(), "");
    EXPECT_EQ(game.CountPlayerHeliModels(), 2);
    // Reached in two steps: SettingsKey_0 lists HeliA first, and HeliA.mHeliID is 7.
    EXPECT_EQ(game.GetPlayerHeliID(), 7);
    // The index is the position in "Player1;Player2". The match is case-sensitive, and an unknown
    // name or null gives -1.
    EXPECT_EQ(game.GetPlayerHeliObjectIndex("Player2"), 1);
    EXPECT_EQ(game.GetPlayerHeliObjectIndex("player2"), -1);
    EXPECT_EQ(game.GetPlayerHeliObjectIndex(nullptr), -1);

    // Here the index selects the key Model_1, while the argument of GetPlayerHeliModel selects an
    // entry within that key's list.
    game.SetPlayerHeliModelIndex(1);
    EXPECT_STREQ(game.GetPlayerHeliModel(0).AsChar(), "heli_c.model");
    game.SetPlayerHeliModelIndex(5);
    EXPECT_STREQ(game.GetPlayerHeliModel(0).AsChar(), "heli_a.model") << "a missing model falls back to 0";

    // Mode 2 reads the race group, which has only Model_0.
    game.SetGameMode(2);
    EXPECT_STREQ(game.GetPlayerHeliModel(0).AsChar(), "racer.model");
    game.SetGameMode(0);
    // The current level is static and was taken from the level table, which TearDown clears, so it
    // is reset first.
    cGameState::SetCurrentLevel(nullptr);
}

namespace
{
// A state whose two think methods only write their names to the recorder, so its place among the
// other entries can be seen. The remaining entries are written by the game's own objects.
class cRecordingState : public cGameState
{
public:
    explicit cRecordingState(eGameState id) : cGameState(id) {}
    void PreThink() override { VRecorder::Record("State::PreThink"); }
    void PostThink() override { VRecorder::Record("State::PostThink"); }
};

// SetStateFactory takes a plain function pointer, hence a free function. The state it creates
// lives until the test calls DestroyCurrent.
cGameState* MakeRecordingState(eGameState id) { return new cRecordingState(id); }

// Copies the entries into strings, which lets the whole log be compared in one expectation and
// printed on failure.
std::vector<std::string> RecordedLog()
{
    std::vector<std::string> log;
    for (int i = 0; i < VRecorder::GetCount(); ++i)
        log.emplace_back(VRecorder::GetEntry(i));
    return log;
}
}

TEST_F(GameManagerFixture, EachStepThinksInTheFixedOrder)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    LoadScene("data\\level\\empty\\empty.vscene");
    // The factory must be set before the state change is carried out, since the change creates the
    // new state through it.
    cGameState::SetStateFactory(&MakeRecordingState);
    cGameState::RequestGameState(cGameState::PLAY);
    cGameState::UpdateGameStateChanges();
    // Cleared and switched on only now, so entries written during the scene load or the state
    // change do not mix with those of the one step.
    VRecorder::Clear();
    VRecorder::SetEnabled(true);

    game.PreThink();
    game.PostThink();

    VRecorder::SetEnabled(false);
    // In PreThink the effects and meshes come first, then the state, then the players. PostThink
    // turns the last two round: the players finish before the state does, so the state sees what
    // they did in this step.
    const std::vector<std::string> expected = {
        "EffectSystem::Step", "MeshManager::Step",   "State::PreThink",     "Player0::PreThink",
        "Player1::PreThink",  "Player0::PostThink",  "Player1::PostThink", "State::PostThink",
    };
    EXPECT_EQ(RecordedLog(), expected);
    // State, factory and recorder are static and would carry over into the next test.
    cGameState::DestroyCurrent();
    cGameState::SetStateFactory(nullptr);
    VRecorder::Clear();
}

namespace
{
// Both methods are empty, because the test compares only the addresses of two such modules and
// does not run them.
class cCountingPhysics : public IVisPhysicsModule_cl
{
public:
    void Step(float) override {}
    void FetchResults() override {}
};
}

TEST_F(GameManagerFixture, PhysicsModuleIsFetchedAgainAfterQuit)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    cCountingPhysics first;
    cCountingPhysics second;
    mApp.SetPhysicsModule(&first);
    EXPECT_EQ(game.GetPhysicsModule(), &first);
    // The manager has stored the first module at the first request, so swapping it in the
    // application has no effect until OnQuit drops the stored pointer.
    mApp.SetPhysicsModule(&second);
    EXPECT_EQ(game.GetPhysicsModule(), &first) << "kept while the engine runs";

    game.OnQuit();
    // Started again so that TearDown finds a running manager to take down.
    game.OneTimeInit();
    EXPECT_EQ(game.GetPhysicsModule(), &second) << "a quit forgets the old engine's module";
    // The modules are locals and die before mApp, which must not keep pointing at one.
    mApp.SetPhysicsModule(nullptr);
}

namespace
{
// The outpost level's terrain: 2 x 2 sectors of 3200 units from (-3200, -3200), two cells a
// sector, so samples every 1600 units, rows along y.
std::unique_ptr<VTerrainSectorManager> OutpostTerrain()
{
    // Two sectors of two cells make 4 cells and so 5 samples a side, 25 in all. The height at
    // column x and row y is entry y * 5 + x; the middle of the terrain, (0, 0), is entry 12 and
    // has height 20.
    auto terrain = std::make_unique<VTerrainSectorManager>();
    const std::vector<float> heights = {60, 45, 40, 50, 70, 40, 30, 25, 30, 55, 35, 25, 20,
                                        30, 50, 40, 30, 30, 35, 60, 65, 50, 45, 55, 80};
    EXPECT_TRUE(terrain->SetGrid(-3200.0f, -3200.0f, 3200.0f, 2, 2, 2, heights));
    return terrain;
}

// Adds the terrain on top of the started manager, and takes it away before the manager goes.
class GroundFixture : public GameManagerFixture
{
protected:
    void SetUp() override
    {
        GameManagerFixture::SetUp();
        VisScene_cl::Get().SetTerrain(OutpostTerrain());
    }
    void TearDown() override
    {
        VisScene_cl::Get().SetTerrain(nullptr);
        GameManagerFixture::TearDown();
    }
};
}

TEST_F(GroundFixture, GroundQueriesAnswerFromTheTerrainAndFallBackOffIt)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    cMission* mission = game.GetMission();
    ASSERT_NE(mission, nullptr);
    // Set to a known level between the terrain heights: the 20 in the middle lies under it, the
    // other sampled heights above.
    mission->mWaterHeight = 26.0f;
    const float nan = std::nanf("");
    const float sea = 26.0f - 5000.0f;   // off the terrain the ground lies well under the water
    struct Case { const char* name; VisVector_cl at; float terrain; float ground; };
    // Ground is the higher of terrain and water, so 20 becomes 26 while 30 stays. The outer edge
    // still belongs to the terrain: x = 3200 answers 50, x = 3200.5 does not. NaN and infinity
    // must be handled as points off the terrain, or they would end up in a grid index. The cell
    // centre is (20 + 30 + 30 + 35) / 4 = 28.75.
    const Case cases[] = {
        {"corner of the first sector", VisVector_cl(-3200, -3200, 0), 60.0f, 60.0f},
        {"far corner, on the edge", VisVector_cl(3200, 3200, 0), 80.0f, 80.0f},
        {"sector centre", VisVector_cl(-1600, -1600, 500), 30.0f, 30.0f},
        {"where four sectors meet, below the water", VisVector_cl(0, 0, 0), 20.0f, 26.0f},
        {"cell centre: mean of its corners", VisVector_cl(800, 800, 0), 28.75f, 28.75f},
        {"middle of the east edge", VisVector_cl(3200, 0, 0), 50.0f, 50.0f},
        {"half way along a south cell edge", VisVector_cl(-2400, -3200, 0), 52.5f, 52.5f},
        {"just off the east edge", VisVector_cl(3200.5f, 0, 0), sea, 26.0f},
        {"far away", VisVector_cl(-1.0e9f, 5.0e8f, 0), sea, 26.0f},
        {"NaN", VisVector_cl(nan, 0, 0), sea, 26.0f},
        {"infinite", VisVector_cl(0, INFINITY, 0), sea, 26.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(game.GetTerrainHeight(c.at), c.terrain);
        // Many of these points have z = 0 and so lie under the surface, yet "below" gives the same
        // height: only heights far above the point are passed over.
        EXPECT_FLOAT_EQ(game.GetTerrainHeightBelow(c.at), c.terrain);
        EXPECT_FLOAT_EQ(game.GetGroundHeight(c.at), c.ground);
        EXPECT_FLOAT_EQ(game.GetGroundHeightBelow(c.at), c.ground);

        // Snapping changes the vector in place, so each call gets a fresh copy. SnapToTerrain may
        // put a point under water; SnapToGround stops at the water surface.
        VisVector_cl snapped = c.at;
        game.SnapToTerrain(snapped);
        EXPECT_FLOAT_EQ(snapped.z, c.terrain);
        snapped = c.at;
        game.SnapToGround(snapped);
        EXPECT_FLOAT_EQ(snapped.z, c.ground);
        EXPECT_TRUE(std::isfinite(snapped.z));
    }
}

// A landscape height map (type 0) answers before the terrain; "below" passes over a height
// that stands 10000 or more above the point. Other types are not the ground.
TEST_F(GroundFixture, ALandscapeHeightMapAnswersBeforeTheTerrain)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    cHeightMapRegistry* list = cHeightMapRegistry::Instance();
    ASSERT_NE(list, nullptr);
    cHeightMap trees;
    trees.mType = cHeightMap::TYPE_TREES_AND_SMALL_BUILDINGS;
    cHeightMap landscape;
    landscape.mType = cHeightMap::TYPE_LANDSCAPE;
    // A 2 x 2 grid of 1000-unit cells from (0, 0) over a base of 6000: 6100 everywhere but
    // 12000 at (2000, 2000).
    std::vector<uint16_t> samples(9, cHeightMap::QuantiseHeight(100.0f, 0.0f));
    // Samples are stored relative to the base of 6000 given to SetGrid, so 6000 here stands for
    // 12000. Two cells a side need three samples a side, and the last of the nine is the far
    // corner.
    samples[8] = cHeightMap::QuantiseHeight(6000.0f, 0.0f);
    ASSERT_TRUE(landscape.SetGrid(2, 2, 1000.0f, 1000.0f, 0.0f, 0.0f, 6000.0f, samples));
    // A list that holds only another type of map must be passed over, so the terrain's 30 comes
    // through.
    list->mSearched = {&trees};
    EXPECT_FLOAT_EQ(game.GetTerrainHeight(VisVector_cl(-1600, -1600, 0)), 30.0f) << "no landscape map: the terrain";
    list->mSearched = {&trees, &landscape};
    struct Case { const char* name; VisVector_cl at; float height; float below; };
    // With the point at z = 0 the corner stands 12000 above it, over the limit, and "below" then
    // answers 0, not the terrain's height. At z = 3000 the gap is 9000 and the corner counts. Off
    // its grid the map still answers, with its edge height, so the terrain is not asked there
    // either.
    const Case cases[] = {
        {"on the map", VisVector_cl(500, 500, 0), 6100.0f, 6100.0f},
        {"high corner, far above the point", VisVector_cl(2000, 2000, 0), 12000.0f, 0.0f},
        {"high corner, the point close under it", VisVector_cl(2000, 2000, 3000), 12000.0f, 12000.0f},
        {"off the map: its nearest edge", VisVector_cl(-1600, 500, 0), 6100.0f, 6100.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(game.GetTerrainHeight(c.at), c.height);
        EXPECT_FLOAT_EQ(game.GetTerrainHeightBelow(c.at), c.below);
    }
    // The list holds the addresses of two local maps and has to be emptied before they go out of
    // scope.
    list->Clear();
}

TEST_F(GroundFixture, WithoutTerrainTheGroundFallsWellBelowTheWater)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    VisScene_cl::Get().SetTerrain(nullptr);
    EXPECT_FLOAT_EQ(game.GetTerrainHeight(VisVector_cl(0, 0, 0)), game.GetMission()->GetWaterHeight() - 5000.0f);
}

TEST_F(GameManagerFixture, MouseMotionReachesTheStepShareSmoothed)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    cSplitScreenState play;
    // Sensitivity lies half way between 1 and 3, so motion is doubled.
    game.GetPlayer(0)->SetMouseSensitivity(1.0f, 3.0f, 0.5f);   // scale 2
    play.AccumulateInput(-5.0f, 2.0f, 1.0f, 0.05f);            // the mouse moved right and up
    game.PreThink();
    // The motion of -5 and 2 is doubled and its sign turned, giving 10 and -4. The step uses 85
    // percent of that at once and keeps 15 percent for the next. The third axis is neither scaled
    // nor smoothed.
    EXPECT_FLOAT_EQ(game.mStepInputX, 0.85f * 10.0f);
    EXPECT_FLOAT_EQ(game.mStepInputY, 0.85f * -4.0f);
    EXPECT_FLOAT_EQ(game.mStepInputZ, 1.0f);
    game.PreThink();   // no motion since: only the carried share of the last step
    EXPECT_NEAR(game.mStepInputX, 0.15f * 10.0f, 1e-5f);
    EXPECT_FLOAT_EQ(game.mStepInputZ, 0.0f);
    // The carried share comes from the last step's raw motion and not from its smoothed result. It
    // is therefore used up after one step, and the input falls to exactly 0 instead of fading out
    // slowly.
    game.PreThink();
    EXPECT_FLOAT_EQ(game.mStepInputX, 0.0f);
}

TEST_F(GameManagerFixture, SettingsReloadReadsTheWaterMarkAgain)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    LoadScene("data\\level\\empty\\empty.vscene");
    ASSERT_STREQ(game.GetWaterMark(), "demo build");
    // Replaces the whole file, while the value read at the scene load stays in use until the
    // reload.
    mData.Write("data\\settings.txt", "Global.WaterMark = \"review copy\"\n");
    game.GetMission()->ReloadAllConfig();
    EXPECT_STREQ(game.GetWaterMark(), "review copy");
}

TEST_F(GameManagerFixture, ConfigurationReloadReachesTheLiveEntities)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    // Written before LoadScene, because the first load is what reads the settings; this text takes
    // the place of the fixture's.
    mData.Write("data\\settings.txt", "Crate.EntityClass = Destructible_Dynamic\nCrate.mArmor = 5\nCrate.mScale = 1\n");
    LoadScene("data\\level\\empty\\empty.vscene");
    auto* crate = static_cast<cBaseEntity*>(Vision::Game().CreateEntity("cBaseEntity", VisVector_cl(0, 0, 0)));
    ASSERT_NE(crate, nullptr);
    // The key comes first: ApplyEntityClass looks up the class and its values under it.
    crate->SetSettingsKey("Crate");
    crate->ApplyEntityClass();
    ASSERT_FLOAT_EQ(crate->GetArmor(), 5.0f);

    mData.Write("data\\settings.txt", "Crate.EntityClass = Destructible_Dynamic\nCrate.mArmor = 9\nCrate.mScale = 2\n");
    // The entity is not touched between the reload and the checks, so the reload itself must find
    // the living entities and apply the new armour and scale to them.
    game.GetMission()->ReloadAllConfig();
    EXPECT_FLOAT_EQ(crate->GetArmor(), 9.0f);
    EXPECT_FLOAT_EQ(crate->GetScaling().x, 2.0f);
    // The entity is freed, and the removal carried out, before the class registry it was
    // configured from is cleared.
    crate->Free();
    Vision::Game().FreeRemovedEntities();
    EntityClassRegistry_Clear();
}

TEST_F(GameManagerFixture, CamerasKeepTheirOrderAndTheFirstEqualOneGoes)
{
    // A camera with fixed answers. The test needs only its address in the list, which the base
    // class enters on construction.
    struct cStillCamera : cGameCamera
    {
        cStillCamera() : cGameCamera("Still", nullptr) {}
        VisVector_cl GetPosition() const override { return VisVector_cl(0.0f, 0.0f, 0.0f); }
        VisVector_cl GetRenderPosition() const override { return VisVector_cl(0.0f, 0.0f, 0.0f); }
        VisMatrix3x3_cl GetRotationMatrix() const override { return VisMatrix3x3_cl(); }
        VisVector_cl GetDirection() const override { return VisVector_cl(1.0f, 0.0f, 0.0f); }
    };
    MyGameManager& game = MyGameManager::GlobalManager();
    ASSERT_TRUE(game.GetCameras().empty());
    // A camera lists itself when it is made.
    cStillCamera a;
    cStillCamera b;
    EXPECT_EQ(game.GetCameras(), (std::vector<cGameCamera*>{&a, &b}));
    // The same camera may be listed twice, and null is ignored, so the list is now a, b, a.
    // Removing a takes the first match and leaves b, a.
    game.AddCamera(&a);
    game.AddCamera(nullptr);
    game.RemoveCamera(&a);
    EXPECT_EQ(game.GetCameras(), (std::vector<cGameCamera*>{&b, &a}));
    // The second call finds no entry left and must leave the list as it is.
    game.RemoveCamera(&a);
    game.RemoveCamera(&a);
    EXPECT_EQ(game.GetCameras(), (std::vector<cGameCamera*>{&b}));
    Vision::SetMainCameraPosition(VisVector_cl(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(game.GetViewPosition().z, 3.0f);
    EXPECT_EQ(GetFileManager(), VisFile_cl::Get().GetManager());
    // Both cameras are still alive here, so the list is emptied by quitting and not by their
    // destructors.
    game.OnQuit();
    EXPECT_TRUE(game.GetCameras().empty()) << "quitting forgets them";
    game.OneTimeDeInit();
    game.OneTimeInit();   // the fixture takes down what it started
}
