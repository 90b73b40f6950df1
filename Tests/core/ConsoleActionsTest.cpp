/*
 * Runs console lines as a player would type them and checks the printed answer together with the
 * state each command changes. The fixture starts the plug-in with a small application object and
 * replaces the service hooks with ones that write to a log, so commands for units, waves and
 * export can be followed without those subsystems. A line goes through the console to its action,
 * which prints, changes its own state or calls a hook. Much of this state is global to the
 * process, so teardown resets it in order before the next test starts the plug-in again.
 */
#include "core/ConsoleActions.h"

#include "MyGameManager.h"
#include "SkerrowModule.h"
#include "SkerrowPlugin_cl.h"
#include "core/cTempDataDirectory.h"
#include "platform/cScopedEnv.h"

#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitRegistry.h"
#include "core/iGameAppFrame.h"
#include "entities/EntityClassRegistry.h"
#include "entities/cVornHelper.h"
#include "mission/cMission.h"
#include "net/cNetworkManager.h"
#include "player/cGameCamera.h"
#include "player/cPlayer.h"

#include "Vision/VAction.h"
#include "Vision/VActionManager.h"
#include "Vision/VActionType.h"
#include "Vision/VConsole.h"
#include "Vision/VModule.h"
#include "Vision/VType.h"
#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisRenderer_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The program's frame as the plug-in reads it: only the pause flag matters here.
class cPausableApp : public VisionApp_cl, public iGameAppFrame
{
public:
    bool& GamePaused() override { return mPaused; }
    uint32_t& PlayStepCount() override { return mSteps; }
    bool& QuitRequested() override { return mQuit; }
    bool& ClampFrameTime() override { return mClampFrameTime; }
    bool mClampFrameTime = true;

    // Tests set this directly. GamePaused hands out a reference to it, so a change is seen at once
    // by whoever asks.
    bool mPaused = false;
    uint32_t mSteps = 0;
    bool mQuit = false;
};

// A camera that stands still and counts how often it is made active, so a test can tell a real
// switch from a mere change of flags.
class cTestCamera : public cGameCamera
{
public:
    cTestCamera() : cGameCamera("TestCamera", nullptr) {}
    // Becoming the active camera starts it afresh.
    void Reset() override { ++mActivations; }
    VisVector_cl GetPosition() const override { return VisVector_cl(0.0f, 0.0f, 0.0f); }
    VisVector_cl GetRenderPosition() const override { return VisVector_cl(0.0f, 0.0f, 0.0f); }
    VisMatrix3x3_cl GetRotationMatrix() const override { return VisMatrix3x3_cl(); }
    VisVector_cl GetDirection() const override { return VisVector_cl(1.0f, 0.0f, 0.0f); }
    int mActivations = 0;
};

// What the later subsystems were asked to do, written by the service hooks.
struct cServiceLog
{
    // One text per hook call, in the order of the calls, with the arguments written into it.
    std::vector<std::string> mCalls;
};
// The hooks below capture nothing and reach the running test's log through this pointer. It is set
// from SetUp to TearDown and null outside, so no hook may be called without a running fixture.
cServiceLog* gLog = nullptr;

void InstallLoggingServices()
{
    // A reference to the live table, so the assignments take effect at once and stay until the
    // table is replaced, as TearDown does.
    cConsoleServices& services = ConsoleActions_Services();
    services.SetInfiniteAmmo = [](cAiUnit&, bool on) { gLog->mCalls.push_back(on ? "ammo on" : "ammo off"); };
    // Logs the mode stored in the unit rather than an argument, which shows that the command
    // writes the new mode before it calls the hook.
    services.ApplyActionMode = [](cAiUnit& unit) {
        gLog->mCalls.push_back("apply mode " + std::to_string(unit.mActionMode));
    };
    services.SetPlayerUnit = [](const char* key) { gLog->mCalls.push_back(std::string("unit ") + key); };
    services.ChangeHeliConfig = [](const char* key, const char* settingsKey, int flag) {
        gLog->mCalls.push_back(std::string("config ") + key + " " + settingsKey + " " + std::to_string(flag));
    };
    services.WinCurrentWave = [] { gLog->mCalls.push_back("wave won"); };
    // Answers yes by default, so that wavewin gets as far as its hook; one test swaps it for the
    // other answer.
    services.HasWave = [] { return true; };
    services.ExportVPFX = [] { gLog->mCalls.push_back("export"); };
}

// The plug-in started as the program starts it, with a recorded console.
class ConsoleFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log pointer comes first, so it is valid before any hook can run. The application is
        // set before the plug-in starts, and the hooks go in after that, so nothing the plug-in
        // installs can replace them. Clearing the output last drops text printed during the start.
        gLog = &mLog;
        Vision::SetApplication(&mApp);
        GetEnginePlugin_SkerrowPlugin()->InitPlugin();
        InstallLoggingServices();
        Vision::GetActionManager().ClearOutput();
    }

    void TearDown() override
    {
        // The entities go while the plug-in and the class registry still exist. Only then are the
        // classes cleared, the game manager ended and the plug-in shut down.
        for (VisBaseEntity_cl* entity : mEntities)
            entity->Free();
        Vision::Game().FreeRemovedEntities();
        EntityClassRegistry_Clear();
        MyGameManager::GlobalManager().OnQuit();
        GetEnginePlugin_SkerrowPlugin()->DeInitPlugin();
        Vision::SetApplication(nullptr);
        // Services, cheat flags, renderer settings and printed lines live outside the fixture.
        // Left as they are, they would leak into the next test, for instance a texture filter that
        // no longer starts from its first mode.
        ConsoleActions_Services() = cConsoleServices{};
        ConsoleActions_ResetState();
        VisRenderer_cl::ResetSettings();
        Vision::GetActionManager().ClearOutput();
        // Last, since a hook called during the shutdown would still write to the log.
        gLog = nullptr;
    }

    // Runs a console line as the player's console does and answers the lines it printed.
    static std::vector<std::string> Run(const char* line)
    {
        EXPECT_TRUE(VConsole::Get().RunLine(line)) << line << ": every command reports success";
        VActionManager& console = Vision::GetActionManager();
        std::vector<std::string> printed;
        // Answers the whole output buffer. The tests compare it with just the text of their own
        // line, so they rely on each run starting with an empty buffer.
        for (int i = 0; i < console.GetOutputLineCount(); ++i)
            printed.emplace_back(console.GetOutputLine(i));
        return printed;
    }

    template <class tEntity>
    tEntity* Create(const char* className)
    {
        VisBaseEntity_cl* created = Vision::Game().CreateEntity(className, VisVector_cl(0.0f, 0.0f, 0.0f));
        if (!created)
            return nullptr;
        // Noted before the type is checked, so an entity of the wrong class is still freed in
        // TearDown although the caller gets null. Null also comes back for a class name that
        // cannot be created.
        mEntities.push_back(created);
        return created->IsOfType(tEntity::GetClassTypeId()) ? static_cast<tEntity*>(created) : nullptr;
    }

    // A unit flown by the first local player.
    cAiUnit* GivePlayerAUnit()
    {
        cAiUnit* unit = Create<cAiUnit>("cAiUnit");
        // If the unit could not be made the player is left alone and the caller gets null, so
        // tests that need the unit assert on the result.
        if (unit)
            MyGameManager::GlobalManager().GetPlayer(0)->SetControlledUnit(unit);
        return unit;
    }

    using Lines = std::vector<std::string>;

    // Declared before mUserFolder, whose initial value uses it. Members are built in this order
    // and destroyed in reverse, so the environment variable's scope ends while the directory still
    // exists.
    cTempDataDirectory mData;
    cScopedEnv mUserFolder{"XDG_DATA_HOME", mData.GetRoot().c_str()};
    cPausableApp mApp;
    cServiceLog mLog;
    // Entities made by Create, to be freed in TearDown; tests must not free them themselves.
    std::vector<VisBaseEntity_cl*> mEntities;
};
}

// Follows the module's linked list of actions and compares it with the table entry by entry, so a
// command that is missing, extra or in another place fails. The searches by class name and by
// command name must lead to the same objects as the list.
TEST_F(ConsoleFixture, TheCommandsAreRegisteredInOrderAsActionsOfThePluginModule)
{
    const char* const expected[][2] = {
        {"god", "ConsoleCheat_PlayerInvulnerable"},  {"kill", "ConsoleCheat_PlayerKill"},
        {"win", "ConsoleCheat_Win"},                 {"ammo", "ConsoleCheat_InfiniteAmmo"},
        {"control", "ConsoleCheat_SelectInput"},     {"freecam", "ConsoleCheat_ForceFreeCam"},
        {"moviecam", "ConsoleCheat_ForceMovieCam"},  {"action", "ConsoleCheat_ActionMode"},
        {"unit", "ConsoleCheat_SelectUnit"},         {"wavewin", "ConsoleCheat_WaveWin"},
        {"showstat", "Console_ShowGameStatistics"},  {"exportvpfx", "Console_ExportVPFX"},
        {"reconfigall", "Console_AllConfigReload"},  {"changeconfig", "Console_UnitConfigChange"},
        {"weapondebug", "ConsoleCheat_WeaponDebug"}, {"weapondebugname", "ConsoleCheat_WeaponDebugName"},
        {"hm", "ConsoleCheat_HeightmapDebug"},       {"filter", "ConsoleCheat_TextureFilter"},
        {"lodbias", "ConsoleCheat_TextureMipMapBias"},   {"physdebug", "Console_PhysicsDebugRender"},
    };
    const VActionType* action = GetSkerrowModule().GetFirstScriptAction();
    for (const auto& entry : expected)
    {
        SCOPED_TRACE(entry[0]);
        ASSERT_NE(action, nullptr);
        EXPECT_STREQ(action->GetCommandName(), entry[0]);
        const VType* type = action->GetType();
        ASSERT_NE(type, nullptr);
        EXPECT_STREQ(type->GetClassName(), entry[1]);
        EXPECT_EQ(type->GetParentType(), VAction::GetClassTypeId());
        EXPECT_EQ(type->GetModule(), &GetSkerrowModule());
        EXPECT_EQ(VType::FindType(entry[1]), type) << "registered by class name";
        EXPECT_EQ(Vision::GetActionManager().FindAction(entry[0]), action);
        action = action->GetNextInModule();
    }
    // The end of the list has to come right after the twentieth entry.
    EXPECT_EQ(action, nullptr) << "nothing beyond the nineteen and the physics debug drawing";
    EXPECT_EQ(Vision::GetActionManager().FindAction("GOD"), Vision::GetActionManager().FindAction("god"))
        << "typed in any case";
}

TEST_F(ConsoleFixture, MissingOrWrongKindOfArgumentPrintsTheUsageText)
{
    const char* const god = "god <0|1>: player unit invulnerability OFF or ON";
    const char* const ammo = "ammo <0|1>: player unit infinite ammo OFF or ON";
    const char* const control = "control <0|1|2|3>: player control layout select";
    const char* const action = "action <0|1|2|...|9>: player unit action mode SET";
    const char* const unit = "unit <object_key>: select player unit";
    const char* const showstat = "showstat <0|1>: show game statistics OFF or ON";
    const char* const changeconfig = "changeconfig <object_key> <new_settings_key>: change the unit's settings key";
    // Kinds are strict: 1.5 is no whole number, a quoted "1" is text and not a number, and a bare
    // 17 is a number and not a key. The action command checks its range here as well, so 10 and -1
    // get the usage text.
    const char* const cases[][2] = {
        {"god", god},
        {"god on", god},
        {"god 1.5", god},
        {"god \"1\"", god},
        {"ammo", ammo},
        {"ammo yes", ammo},
        {"control", control},
        {"control two", control},
        {"action", action},
        {"action 2.0", action},
        {"action 10", action},
        {"action -1", action},
        {"unit", unit},
        {"unit 17", unit},
        {"showstat", showstat},
        {"showstat off", showstat},
        {"changeconfig", changeconfig},
        {"changeconfig HeliA", changeconfig},
        {"changeconfig HeliA 5", changeconfig},
        {"changeconfig 5 HeliB", changeconfig},
    };
    // With a unit in place, a refusal can only come from the argument and not from the lack of a
    // vehicle.
    GivePlayerAUnit();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c[0]);
        EXPECT_EQ(Run(c[0]), Lines{c[1]});
    }
    EXPECT_TRUE(mLog.mCalls.empty()) << "a refused command changes nothing";
    EXPECT_FALSE(ConsoleActions_WasInvulnerabilityUsed());
}

// Two flags are involved: the one that follows the last command, and the one that only records
// that the cheat was ever switched on.
TEST_F(ConsoleFixture, GodStoresTheFlagAndRemembersItWasUsed)
{
    EXPECT_EQ(Run("god 1"), Lines{"// OK"});
    EXPECT_TRUE(ConsoleActions_IsPlayerInvulnerable());
    EXPECT_TRUE(ConsoleActions_WasInvulnerabilityUsed());
    EXPECT_EQ(Run("god 0"), Lines{"// OK"});
    EXPECT_FALSE(ConsoleActions_IsPlayerInvulnerable());
    EXPECT_TRUE(ConsoleActions_WasInvulnerabilityUsed()) << "used stays set";
    // The command name is matched in any letter case, and -7 counts as on because it is not zero.
    EXPECT_EQ(Run("GOD -7"), Lines{"// OK"});
    EXPECT_TRUE(ConsoleActions_IsPlayerInvulnerable()) << "any non-zero number is on";
}

TEST_F(ConsoleFixture, PlayerUnitCommandsDoNothingWithoutAVehicle)
{
    cNetworkManager* network = cNetworkManager::Instance();
    ASSERT_NE(network, nullptr);
    // The network is put in the game state, so a kill could be sent. That makes the unchanged
    // counter below meaningful.
    network->SetState(cNetworkManager::STATE_IN_GAME);
    const uint32_t before = network->GetOutgoingCount();
    // The arguments are valid, so no usage text is due: without a vehicle these commands print
    // nothing at all.
    for (const char* line : {"ammo 1", "action 3", "kill"})
    {
        SCOPED_TRACE(line);
        EXPECT_TRUE(Run(line).empty());
    }
    EXPECT_EQ(network->GetOutgoingCount(), before) << "no kill was sent";
    EXPECT_TRUE(mLog.mCalls.empty());
}

TEST_F(ConsoleFixture, AmmoAndActionWorkOnThePlayersUnit)
{
    cAiUnit* unit = GivePlayerAUnit();
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(Run("ammo 1"), Lines{"infinite ammo"});
    EXPECT_EQ(Run("ammo 0"), Lines{"normal ammo"});
    // The first call stores 3 and applies it; the second finds 3 already stored and prints the
    // same answer without calling the hook. That is why five lines leave just three log entries.
    EXPECT_EQ(Run("action 3"), Lines{"Action mode changed!"});
    EXPECT_EQ(unit->mActionMode, 3);
    EXPECT_EQ(Run("action 3"), Lines{"Action mode changed!"});
    EXPECT_EQ(mLog.mCalls, (Lines{"ammo on", "ammo off", "apply mode 3"})) << "an unchanged mode is not applied again";
}

TEST_F(ConsoleFixture, KillAndWinGoThroughTheNetworkToEveryPeer)
{
    cNetworkManager* network = cNetworkManager::Instance();
    ASSERT_NE(network, nullptr);
    network->SetState(cNetworkManager::STATE_IN_GAME);
    // The counter may already have moved during the start, so the test compares differences and
    // not fixed values.
    uint32_t outgoing = network->GetOutgoingCount();
    EXPECT_TRUE(Run("win").empty());
    EXPECT_EQ(network->GetOutgoingCount(), outgoing + 1) << "single player is the host";

    // Winning needs no vehicle, but a kill does, so the unit is given only now and the counter is
    // read again afterwards.
    ASSERT_NE(GivePlayerAUnit(), nullptr);
    outgoing = network->GetOutgoingCount();
    EXPECT_TRUE(Run("kill").empty());
    EXPECT_EQ(network->GetOutgoingCount(), outgoing + 1);
    EXPECT_EQ(network->GetNullSendCount(), 0u);
}

TEST_F(ConsoleFixture, ControlRebuildsTheFirstPlayersLayoutAndIgnoresUnknownOnes)
{
    cPlayer& player = *MyGameManager::GlobalManager().GetPlayer(0);
    struct Case
    {
        const char* line;
        int layout;   // both the keyboard's and the pad's afterwards
    };
    // The cases build on each other: after "control 2" the layouts 4 and -1 are out of range and
    // leave 2 in place, then 0 and 3, the ends of the valid range, are taken. An unknown number is
    // passed over in silence, unlike a word, which gets the usage text.
    const Case cases[] = {{"control 2", 2}, {"control 4", 2}, {"control -1", 2}, {"control 0", 0}, {"control 3", 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        EXPECT_TRUE(Run(c.line).empty());
        EXPECT_EQ(player.GetKeyboardLayout(), c.layout);
        EXPECT_EQ(player.GetPadLayout(), c.layout);
        EXPECT_NE(player.GetInputMap(), nullptr) << "the map is rebuilt";
    }
    EXPECT_TRUE(mLog.mCalls.empty());
}

TEST_F(ConsoleFixture, FreeAndMovieCameraToggleTheForcedFreeCamera)
{
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    ASSERT_NE(mission, nullptr);
    cTestCamera player;
    cTestCamera free;
    // The active camera is set directly and not through the mission, so the counters start at 0
    // and the later counts come from the commands alone.
    mission->mActiveCamera = &player;
    mission->mFreeCamera = &free;

    EXPECT_EQ(Run("freecam"), Lines{"Free camera ON"});
    EXPECT_TRUE(mission->mFreeCameraForced);
    EXPECT_EQ(mission->mActiveCamera, &free);
    // The camera in use is remembered when the free one takes over, and this pointer is what the
    // second freecam goes back to.
    EXPECT_EQ(mission->mCameraBeforeFreeCamera, &player);
    EXPECT_EQ(free.mActivations, 1);
    EXPECT_FALSE(mission->mMovieCamera);

    EXPECT_EQ(Run("freecam"), Lines{"Free camera OFF"});
    EXPECT_FALSE(mission->mFreeCameraForced);
    EXPECT_EQ(mission->mActiveCamera, &player);
    EXPECT_EQ(mission->mCameraBeforeFreeCamera, nullptr) << "forgotten once restored";
    // This one activation is the return from the free camera.
    EXPECT_EQ(player.mActivations, 1);

    // The movie camera uses the same forced free camera with one more flag, so switching it off
    // also brings the player's camera back.
    EXPECT_EQ(Run("moviecam"), Lines{"Movie camera ON"});
    EXPECT_TRUE(mission->mMovieCamera);
    EXPECT_EQ(Run("moviecam"), Lines{"Movie camera OFF"});
    EXPECT_FALSE(mission->mMovieCamera);
    EXPECT_EQ(mission->mActiveCamera, &player);
}

TEST_F(ConsoleFixture, FreeCameraWhilePausedOnlyFlipsTheFlagAndThePauseEndDecides)
{
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    ASSERT_NE(mission, nullptr);
    cTestCamera player;
    cTestCamera free;
    mission->mActiveCamera = &player;
    mission->mFreeCamera = &free;

    // The pause itself shows the free camera.
    mission->ActivateFreeCamera(true, true);
    // Set after the mission has switched to the free camera, so that one activation is already
    // counted when the command runs.
    mApp.mPaused = true;
    // While paused, the command only turns the forced flag over and prints; the camera and the
    // movie flag stay as the pause set them.
    EXPECT_EQ(Run("freecam"), Lines{"Free camera ON"});
    EXPECT_TRUE(mission->mFreeCameraForced);
    EXPECT_EQ(free.mActivations, 1) << "no switch while paused";
    EXPECT_TRUE(mission->mMovieCamera) << "no switch while paused";

    mApp.mPaused = false;
    // The end of the pause asks for the free camera to go, but the forced flag overrules that. The
    // movie flag, which belonged to the pause, is dropped.
    mission->ActivateFreeCamera(false, false);
    EXPECT_EQ(mission->mActiveCamera, &free) << "the forced free camera outlives the pause";
    EXPECT_FALSE(mission->mMovieCamera);

    // The second pause starts with the flag still on, so the command now turns it off, and this
    // time the pause's end really leaves the free camera.
    mApp.mPaused = true;
    mission->ActivateFreeCamera(true, true);
    EXPECT_EQ(Run("freecam"), Lines{"Free camera OFF"});
    mApp.mPaused = false;
    mission->ActivateFreeCamera(false, false);
    EXPECT_EQ(mission->mActiveCamera, &player) << "without the flag the pause's end returns";
}

TEST_F(ConsoleFixture, MissionAndDataCommandsHandOverTheirArguments)
{
    EXPECT_EQ(Run("unit HeliB"), Lines{"Player unit changed!"});
    EXPECT_TRUE(Run("unit \"\"").empty()) << "an empty key does nothing";
    EXPECT_EQ(Run("unit \"42\""), Lines{"Player unit changed!"}) << "a quoted number is a key";
    EXPECT_EQ(Run("changeconfig HeliA Apache2"), Lines{"Heli settings changed!"});
    EXPECT_TRUE(Run("changeconfig HeliA \"\"").empty());
    EXPECT_TRUE(Run("wavewin").empty());
    EXPECT_TRUE(Run("exportvpfx").empty());
    // The commands with an empty key left no entry. The 1 at the end of the config entry is the
    // flag that the command passes along with both keys.
    EXPECT_EQ(mLog.mCalls, (Lines{"unit HeliB", "unit 42", "config HeliA Apache2 1", "wave won", "export"}));
    // Without a wave controller the command only says so.
    ConsoleActions_Services().HasWave = [] { return false; };
    EXPECT_EQ(Run("wavewin"), Lines{"No wave!"});
    // Still the five entries from before: the hook for winning is not reached when there is no
    // wave.
    EXPECT_EQ(mLog.mCalls.size(), 5u);

    // On success this command stays silent, so the flag itself has to be read.
    EXPECT_TRUE(Run("showstat 1").empty());
    EXPECT_TRUE(ConsoleActions_IsGameStatisticsShown());
    EXPECT_TRUE(Run("showstat 0").empty());
    EXPECT_FALSE(ConsoleActions_IsGameStatisticsShown());
    EXPECT_EQ(Run("reconfigall"), Lines{"All settings reloaded!"});
}

TEST_F(ConsoleFixture, WeaponDebugTogglesOrSetsTheLevel)
{
    cUnitRegistry* registry = cUnitRegistry::Instance();
    ASSERT_NE(registry, nullptr);
    const char* const on = "Weapon Line Of Sight debug enabled!";
    const char* const off = "Weapon Line Of Sight debug disabled!";
    struct Case
    {
        const char* line;
        int level;
        const char* text;
    };
    // The cases run in sequence, starting from level 0. A number other than 0 sets the level and
    // is capped, so 900 becomes 255. No argument, a 0 or a word toggles instead: from 3 to 0, from
    // 0 to 1, and from 255 to 0. The same "weapondebug 0" therefore gives two different answers in
    // a row.
    const Case cases[] = {
        {"weapondebug", 1, on},   {"weapondebug", 0, off},   {"weapondebug 3", 3, on},
        {"weapondebug 0", 0, off}, {"weapondebug 0", 1, on}, {"weapondebug 900", 255, on},
        {"weapondebug x", 0, off},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Run(c.line), Lines{c.text});
        EXPECT_EQ(registry->mWeaponDebugLevel, c.level);
    }
}

TEST_F(ConsoleFixture, WeaponDebugNameSetsOrClearsTheName)
{
    cUnitRegistry* registry = cUnitRegistry::Instance();
    ASSERT_NE(registry, nullptr);
    // The Hungarian answers are compared letter by letter, so the spelling in the command and here
    // must stay the same.
    EXPECT_EQ(Run("weapondebugname Hellfire"), Lines{"EZt a fegyvert kulon debuggoljuk, ha latszik: Hellfire"});
    EXPECT_STREQ(registry->mDebugWeaponName.AsChar(), "Hellfire");
    EXPECT_EQ(Run("weapondebugname %s%n"), Lines{"EZt a fegyvert kulon debuggoljuk, ha latszik: %s%n"})
        << "the name is text, never a format";
    // Without an argument the command is no error: it clears the stored name and says so.
    EXPECT_EQ(Run("weapondebugname"), Lines{"Nincs olyan fegyvernev, akit kulon debuggolnank!"});
    EXPECT_STREQ(registry->mDebugWeaponName.AsChar(), "");
}

TEST_F(ConsoleFixture, HeightmapDebugSetsTheHelpersType)
{
    EXPECT_TRUE(Run("hm 2").empty()) << "no helper in the level: nothing happens";
    // Creating a helper makes it the current one, which is the object the command looks for.
    cVornHelper* helper = Create<cVornHelper>("cVornHelper");
    ASSERT_NE(helper, nullptr);
    ASSERT_EQ(cVornHelper::GetCurrent(), helper);
    EXPECT_TRUE(Run("hm 2").empty());
    EXPECT_EQ(helper->mHeightMapType, 2);
    // Without a number the type goes to -1, whatever it was before.
    EXPECT_TRUE(Run("hm").empty());
    EXPECT_EQ(helper->mHeightMapType, -1);
}

// The first call sets mode 7 and prints it; further calls go to 8 and back to 7. Starting at 7
// depends on the state that TearDown resets.
TEST_F(ConsoleFixture, FilterAppliesThenStepsBetweenTheLastTwoModes)
{
    const char* const expected[] = {"Texture Filter Mode: FILTER_MIN_MAG_MIP_LINEAR = 7",
                                    "Texture Filter Mode: FILTER_ANISOTROPIC = 8",
                                    "Texture Filter Mode: FILTER_MIN_MAG_MIP_LINEAR = 7"};
    const int modes[] = {7, 8, 7};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(Run("filter"), Lines{expected[i]});
        EXPECT_EQ(VisRenderer_cl::GetDefaultTextureFilterMode(), modes[i]);
    }
}

TEST_F(ConsoleFixture, LodBiasTakesAFloatOrDoesNothing)
{
    EXPECT_EQ(Run("lodbias -1.5"), Lines{"Texture LOD Bias : -1.500000"});
    EXPECT_FLOAT_EQ(VisRenderer_cl::GetTextureLODBias(), -1.5f);
    EXPECT_EQ(Run("lodbias 2"), Lines{"Texture LOD Bias : 2.000000"}) << "a whole number is a float too";
    // No argument, a word and "nan" are dropped without a message, unlike the commands that print
    // their usage, so the last valid bias of 2.0 must survive.
    EXPECT_TRUE(Run("lodbias").empty());
    EXPECT_TRUE(Run("lodbias sharp").empty());
    EXPECT_TRUE(Run("lodbias nan").empty());
    EXPECT_FLOAT_EQ(VisRenderer_cl::GetTextureLODBias(), 2.0f);
}

TEST_F(ConsoleFixture, CommandsAreGoneOnceThePluginShutsDown)
{
    // Same order as in TearDown: the game manager ends before the plug-in is shut down.
    MyGameManager::GlobalManager().OnQuit();
    GetEnginePlugin_SkerrowPlugin()->DeInitPlugin();
    VActionManager& console = Vision::GetActionManager();
    console.ClearOutput();
    // Goes to the action manager directly, because Run expects each line to report success, while
    // an unknown command answers 0.
    EXPECT_EQ(console.Execute("god 1"), 0);
    ASSERT_EQ(console.GetOutputLineCount(), 1);
    EXPECT_STREQ(console.GetOutputLine(0), "unknown command god");
    EXPECT_FALSE(ConsoleActions_IsPlayerInvulnerable());
    GetEnginePlugin_SkerrowPlugin()->InitPlugin();  // the fixture takes down what it started
}

TEST_F(ConsoleFixture, CommandsWithoutTheirServiceSayTheyAreNotAvailable)
{
    // An empty table leaves the hooks unset, and the commands must notice that before they call
    // one.
    ConsoleActions_Services() = cConsoleServices{};
    // With a unit in place, ammo and action get past their check for a vehicle, so the answer is
    // about the service and not an empty output.
    ASSERT_NE(GivePlayerAUnit(), nullptr);
    struct Case { const char* line; const char* answer; };
    const Case cases[] = {
        {"ammo 1", "ammo: not available in this build"},
        {"action 3", "action: not available in this build"},
        {"unit HeliB", "unit: not available in this build"},
        {"changeconfig HeliA Apache2", "changeconfig: not available in this build"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Run(c.line), Lines{c.answer});
    }
    EXPECT_TRUE(mLog.mCalls.empty());
}
