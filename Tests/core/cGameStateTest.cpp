/*
 * The state machine is driven by requests and steps while recording states write their operations
 * into the engine's call log, and the log is compared with the expected order. A request only
 * notes an id; UpdateGameStateChanges does the switch, tearing down the old state before the new
 * one is set up. The fixture swaps in a factory that makes recording states and puts the shared
 * machine, level table, recorder and editor state back afterwards. Scene loading is checked
 * through the same log, joined by engine callbacks, system messages and the network manager's
 * state. State numbers in expected log lines are the ids of the states.
 */
#include "states/cGameState.h"

#include "core/cTempDataDirectory.h"
#include "core/cWarningCounter.h"

#include "states/cLevelLoadingState.h"
#include "states/cMenuState.h"
#include "states/cSplitScreenState.h"
#include "states/cTitleScreenState.h"
#include "mission/cLevelTable.h"
#include "net/cNetworkManager.h"
#include "ui/cLoadingBar.h"
#include "ui/cMenuSystem.h"

#include "Vision/VCallback.h"
#include "Vision/VRecorder.h"
#include "Vision/VisError_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Runs inside a recording state's operation, after it was logged: lets a test make
// a state request, load or destroy from within its own work.
std::function<void(eGameState id, const char* operation)> gDuringOperation;

// Logs every operation as "state <id> <operation>" into the engine's call log, so
// state work and engine work read back in one order.
template <class tBase>
class tRecordingState : public tBase
{
public:
    // Passes on whatever the base needs: an id for a plain cGameState, nothing for the game's own
    // state classes.
    template <class... tArgs>
    explicit tRecordingState(tArgs... args) : tBase(args...)
    {
    }
    // Runs while the base part is still whole, so the id can still be read for the log line. The
    // test's hook is called here too, with "delete".
    ~tRecordingState() override { Log("delete"); }

    // None of these overrides calls its base, so the real work of the game's states is left out
    // and only the machine's calls show in the log.
    void Init(bool inEditor) override { Log(inEditor ? "Init in editor" : "Init"); }
    void DeInit() override { Log("DeInit"); }
    void Start() override { Log("Start"); }
    void Stop() override { Log("Stop"); }
    void PreThink() override { Log("PreThink"); }
    void Update() override { Log("Update"); }
    void PostThink() override { Log("PostThink"); }
    void FrameTick() override { Log("FrameTick"); }
    void Render() override { Log("Render"); }

private:
    void Log(const char* operation)
    {
        // Recorded before the hook runs, so whatever the hook causes comes later in the log. The
        // base depends on a template argument, so GetStateId is found only through this->.
        VRecorder::Record("state %d %s", this->GetStateId(), operation);
        // Calling an empty std::function throws, so tests that set no hook need this check.
        if (gDuringOperation)
            gDuringOperation(this->GetStateId(), operation);
    }
};

// The game's own classes where the machine or the hooks rely on them, recording all the same.
cGameState* MakeRecordingState(eGameState id)
{
    switch (id)
    {
    case cGameState::TITLE: return new tRecordingState<cTitleScreenState>();
    // The three menu ids share one class that is built without an id. It picks its mode from the
    // state requested at that moment, so the request has to be in place before the factory runs.
    case cGameState::MENU_QUICK_START:
    case cGameState::MENU_MAIN:
    case cGameState::MENU_STATISTICS: return new tRecordingState<cMenuState>();
    case cGameState::LEVEL_LOADING: return new tRecordingState<cLevelLoadingState>();
    case cGameState::PLAY: return new tRecordingState<cSplitScreenState>();
    // The remaining ids have no class of their own here, so the plain base is told which one it
    // stands for.
    default: return new tRecordingState<cGameState>(id);
    }
}

// Writes scene and world callbacks into the same log as the engine calls, so that their order
// relative to each other can be checked. It listens from construction to destruction.
class cCallbackRecorder : public IVisCallbackHandler_cl
{
public:
    cCallbackRecorder()
    {
        for (VCallback* callback : Watched())
            (void)callback->RegisterCallback(this);
    }
    ~cCallbackRecorder() override
    {
        // Has to undo every registration made in the constructor, or the engine would later call
        // an object that is gone. Both loops use the same list for that reason.
        for (VCallback* callback : Watched())
            (void)callback->DeregisterCallback(this);
    }
    void OnHandleCallback(IVisCallbackDataObject_cl* data) override
    {
        VRecorder::Record("callback %s", data->mSender->GetName());
    }

private:
    static std::vector<VCallback*> Watched()
    {
        // Returns addresses inside the engine's own callback set, so registering through them
        // changes the real callbacks, not copies.
        VisCallbacks_cl& callbacks = Vision::Callbacks();
        return {&callbacks.OnWorldDeInit, &callbacks.OnWorldDeInitDone, &callbacks.OnBeforeSceneLoaded,
                &callbacks.OnAfterSceneLoaded};
    }
};

// Catches the engine's system messages (the scene-load log line) while it lives.
class cSystemMessageCatcher
{
public:
    // The callback is a static function, so the object's own address travels along as user data.
    // The destructor passes the same pair again to remove exactly this registration.
    cSystemMessageCatcher() { (void)VisError_cl::Get().AddCallback(&OnReport, this); }
    ~cSystemMessageCatcher() { (void)VisError_cl::Get().RemoveCallback(&OnReport, this); }
    std::vector<std::string> mTexts;

private:
    static int OnReport(int kind, const char* text, void* user)
    {
        // Other kinds of report are not collected and get 0; a collected message gets 1.
        if (kind != VIS_ERROR_SYSTEMMESSAGE)
            return 0;
        static_cast<cSystemMessageCatcher*>(user)->mTexts.emplace_back(text);
        return 1;
    }
};

// Copies the log into strings, so the result can be compared as a whole and stays valid after the
// recorder is cleared.
std::vector<std::string> RecordedCalls()
{
    std::vector<std::string> calls;
    for (int i = 0; i < VRecorder::GetCount(); ++i)
        calls.emplace_back(VRecorder::GetEntry(i));
    return calls;
}

using tCalls = std::vector<std::string>;

// The machine with recording states, outside the editor, with a network manager of
// its own and nothing current or requested.
class cGameStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The editor state is shared by the whole process, so it is saved here for TearDown to
        // restore.
        mWasInEditor = Vision::IsInEditor();
        mEditorMode = Vision::GetEditorMode();
        Vision::SetEditorState(false, 0);
        // Removes any state left over from earlier before the recording factory takes over.
        cGameState::DestroyCurrent();
        cGameState::SetStateFactory(&MakeRecordingState);
        VRecorder::SetEnabled(true);
        // Cleared last, so that nothing done during set-up shows up in a test's log.
        VRecorder::Clear();
    }

    void TearDown() override
    {
        // The hook goes first: destroying the current state logs DeInit and delete, and a hook
        // still in place could make new requests from there.
        gDuringOperation = nullptr;
        cGameState::DestroyCurrent();
        // A null factory brings back the game's own state classes.
        cGameState::SetStateFactory(nullptr);
        cGameState::SetCurrentLevel(nullptr);
        cLevelTable::Clear();
        VRecorder::SetEnabled(false);
        VRecorder::Clear();
        Vision::SetEditorState(mWasInEditor, mEditorMode);
    }

    // Makes `id` current (none for 0) and forgets how it got there.
    static void SwitchTo(eGameState id)
    {
        // Takes the same route as the game, a request followed by one step, so a state current
        // before is torn down properly.
        cGameState::RequestGameState(id);
        cGameState::UpdateGameStateChanges();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(cGameState::GetCurrentGameState(), id);
        VRecorder::Clear();
    }

    // Switches and scene loads change the state of this manager, which is how tests see whether a
    // session was ended.
    cNetworkManager mNetwork;
    cWarningCounter mWarnings;

private:
    bool mWasInEditor = false;
    int mEditorMode = 0;
};

// State 4 is the main menu and state 9 is play. The old state's three entries come before the
// first entry of the new one, so the two never overlap in their work.
TEST_F(cGameStateTest, SwitchStopsDeInitsAndDeletesTheOldStateBeforeMakingTheNew)
{
    SwitchTo(cGameState::MENU_MAIN);
    cGameState::RequestGameState(cGameState::PLAY);
    EXPECT_TRUE(cGameState::IsChangePending());
    EXPECT_EQ(cGameState::GetCurrentGameState(), cGameState::MENU_MAIN) << "a request alone switches nothing";

    cGameState::UpdateGameStateChanges();

    EXPECT_EQ(RecordedCalls(),
              (tCalls{"state 4 Stop", "state 4 DeInit", "state 4 delete", "state 9 Init", "state 9 Start"}));
    EXPECT_EQ(cGameState::GetCurrentGameState(), cGameState::PLAY);
    EXPECT_FALSE(cGameState::IsChangePending());
}

TEST_F(cGameStateTest, RequestingTheCurrentStateAgainDoesNothing)
{
    SwitchTo(cGameState::PLAY);
    cSplitScreenState* const play = cSplitScreenState::Instance();
    // Asking for the id that is already current leaves nothing pending, however often it is done.
    for (int i = 0; i < 3; ++i)
        cGameState::RequestGameState(cGameState::PLAY);
    cGameState::UpdateGameStateChanges();
    cGameState::UpdateGameStateChanges();

    // Both checks are needed: a state torn down and made again could land at the same address, and
    // only the log would show it.
    EXPECT_TRUE(RecordedCalls().empty());
    EXPECT_EQ(cSplitScreenState::Instance(), play) << "the same object stays current";
}

// NONE is a request like the others: the old state gets its full teardown, but no new one is made.
// A further step finds request and current equal and does nothing.
TEST_F(cGameStateTest, RequestingNoneTearsTheStateDownAndThenRestsThere)
{
    SwitchTo(cGameState::LEVEL_LOADING);
    cGameState::RequestGameState(cGameState::NONE);
    cGameState::UpdateGameStateChanges();

    EXPECT_EQ(RecordedCalls(), (tCalls{"state 5 Stop", "state 5 DeInit", "state 5 delete"}));
    EXPECT_EQ(cGameState::GetCurrentGameState(), cGameState::NONE);
    EXPECT_EQ(cLevelLoadingState::Instance(), nullptr);

    VRecorder::Clear();
    cGameState::UpdateGameStateChanges();
    EXPECT_TRUE(RecordedCalls().empty());
    EXPECT_FALSE(cGameState::IsChangePending());
}

// Only one request is kept. State 5, asked for first, leaves no trace in the log, and state 2 is
// made directly.
TEST_F(cGameStateTest, TheLastRequestBeforeTheSwitchWins)
{
    SwitchTo(cGameState::MENU_MAIN);
    cGameState::RequestGameState(cGameState::LEVEL_LOADING);
    cGameState::RequestGameState(cGameState::TITLE);
    cGameState::UpdateGameStateChanges();

    EXPECT_EQ(RecordedCalls(),
              (tCalls{"state 4 Stop", "state 4 DeInit", "state 4 delete", "state 2 Init", "state 2 Start"}));
}

// Destroying goes straight to DeInit and delete with no Stop before them. It also drops the
// pending request for the main menu, which the next step would otherwise carry out.
TEST_F(cGameStateTest, DestroyCurrentSkipsStopAndLeavesNothingToComeBack)
{
    SwitchTo(cGameState::PLAY);
    cGameState::RequestGameState(cGameState::MENU_MAIN);
    cGameState::DestroyCurrent();

    EXPECT_EQ(RecordedCalls(), (tCalls{"state 9 DeInit", "state 9 delete"}));
    EXPECT_EQ(cGameState::GetRequestedGameState(), cGameState::NONE);
    EXPECT_EQ(cSplitScreenState::Instance(), nullptr);

    VRecorder::Clear();
    cGameState::UpdateGameStateChanges();
    EXPECT_TRUE(RecordedCalls().empty());
    EXPECT_EQ(cGameState::GetCurrentGameState(), cGameState::NONE);

    cGameState::DestroyCurrent();  // at exit it may come twice
    EXPECT_TRUE(RecordedCalls().empty());
}

// In the editor a switch runs Init, DeInit and delete, but neither Start nor Stop. Those two come
// from CurrentStart and CurrentStop, when play mode begins and ends.
TEST_F(cGameStateTest, InTheEditorPlayModeStartsAndStopsTheState)
{
    Vision::SetEditorState(true, 1);
    cGameState::RequestGameState(cGameState::CONTROL_TEST);
    cGameState::UpdateGameStateChanges();
    EXPECT_EQ(RecordedCalls(), (tCalls{"state 7 Init in editor"})) << "no Start before the editor plays";

    cGameState::CurrentStart();
    cGameState::CurrentStop();
    cGameState::RequestGameState(cGameState::RAGDOLL_TEST);
    cGameState::UpdateGameStateChanges();

    // State 7 has a single Stop, the one from CurrentStop: the switch to state 10 adds none. State
    // 10 gets its Init and then waits for a Start.
    EXPECT_EQ(RecordedCalls(), (tCalls{"state 7 Init in editor", "state 7 Start", "state 7 Stop", "state 7 DeInit",
                                       "state 7 delete", "state 10 Init in editor"}));
}

TEST_F(cGameStateTest, ForwardersReachOnlyTheCurrentState)
{
    // Without a state every forwarder is harmless.
    cGameState::CurrentPreThink();
    cGameState::CurrentPostThink();
    cGameState::CurrentUpdate();
    cGameState::CurrentFrameTick();
    cGameState::CurrentRender();
    cGameState::CurrentStart();
    cGameState::CurrentStop();
    EXPECT_TRUE(RecordedCalls().empty());

    // With a state current, each forwarder leads to exactly one operation on it, in the order of
    // the calls.
    SwitchTo(cGameState::NETWORK_TEST);
    cGameState::CurrentPreThink();
    cGameState::CurrentPostThink();
    cGameState::CurrentUpdate();
    cGameState::CurrentFrameTick();
    cGameState::CurrentRender();
    EXPECT_EQ(RecordedCalls(), (tCalls{"state 8 PreThink", "state 8 PostThink", "state 8 Update", "state 8 FrameTick",
                                       "state 8 Render"}));
}

// The id to create is read after the teardown, so a request made in the old state's DeInit
// replaces the one that began the switch.
TEST_F(cGameStateTest, ARequestMadeDuringTheTeardownIsTheOneCreated)
{
    SwitchTo(cGameState::PLAY);
    // The main menu would end this session and the statistics menu does not, so the network state
    // tells which of the two ids was judged.
    mNetwork.SetState(cNetworkManager::STATE_IN_GAME);
    gDuringOperation = [](eGameState id, const char* operation) {
        if (id == cGameState::PLAY && std::string(operation) == "DeInit")
            cGameState::RequestGameState(cGameState::MENU_STATISTICS);
    };
    cGameState::RequestGameState(cGameState::MENU_MAIN);
    cGameState::UpdateGameStateChanges();

    EXPECT_EQ(cGameState::GetCurrentGameState(), cGameState::MENU_STATISTICS);
    EXPECT_EQ(mNetwork.GetState(), cNetworkManager::STATE_IN_GAME) << "judged on the id created, not the first asked";
}

// Start runs inside the switch, and the request it makes is only noted. Without that limit, states
// requesting each other could keep a single step from ever ending.
TEST_F(cGameStateTest, ANewStatesOwnRequestWaitsForTheNextStep)
{
    gDuringOperation = [](eGameState id, const char* operation) {
        if (id == cGameState::TITLE && std::string(operation) == "Start")
            cGameState::RequestGameState(cGameState::MENU_MAIN);
    };
    cGameState::RequestGameState(cGameState::TITLE);
    cGameState::UpdateGameStateChanges();
    EXPECT_EQ(cGameState::GetCurrentGameState(), cGameState::TITLE) << "one switch a step";
    EXPECT_TRUE(cGameState::IsChangePending());

    cGameState::UpdateGameStateChanges();
    EXPECT_EQ(cGameState::GetCurrentGameState(), cGameState::MENU_MAIN);
}

// The id being entered decides, not the one being left: title, quick start and main menu end the
// session, and so does going to no state at all. Without a switch nothing is touched.
TEST_F(cGameStateTest, OnlyTheTitleAndTheFirstTwoMenusEndTheNetworkSession)
{
    const struct
    {
        eGameState from;  // 0: no state
        eGameState to;
        bool endsSession;
    } cases[] = {
        {cGameState::TITLE, cGameState::MENU_MAIN, true},
        {cGameState::PLAY, cGameState::MENU_STATISTICS, false},
        {cGameState::PLAY, cGameState::MENU_MAIN, true},
        {cGameState::LEVEL_LOADING, cGameState::PLAY, false},
        {cGameState::MENU_MAIN, cGameState::LEVEL_LOADING, false},
        {cGameState::MENU_STATISTICS, cGameState::MENU_QUICK_START, true},
        {cGameState::PLAY, cGameState::TITLE, true},
        {cGameState::PLAY, cGameState::NONE, true},
        {cGameState::NONE, cGameState::TITLE, true},
        {cGameState::NONE, cGameState::RAGDOLL_TEST, false},
        {cGameState::MENU_MAIN, cGameState::MENU_MAIN, false},  // no switch at all
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        SwitchTo(c.from);
        // Set after SwitchTo, because reaching the starting state may itself have ended the
        // session.
        mNetwork.SetState(cNetworkManager::STATE_IN_GAME);
        cGameState::RequestGameState(c.to);
        cGameState::UpdateGameStateChanges();
        EXPECT_EQ(cGameState::GetCurrentGameState(), c.to);
        EXPECT_EQ(mNetwork.GetState(),
                  c.endsSession ? cNetworkManager::STATE_NO_SESSION : cNetworkManager::STATE_IN_GAME);
    }
}

// Id 1 lies between valid ids but names no state, so a mere range check would not do. A refused id
// gives one warning and leaves the earlier request as it was.
TEST_F(cGameStateTest, RefusesIdsThatNameNoState)
{
    cGameState::RequestGameState(cGameState::PLAY);
    for (eGameState id : {1, -1, 11, INT_MIN, INT_MAX})
    {
        SCOPED_TRACE(id);
        // Cleared on each pass, so that the count of 1 belongs to this id alone.
        mWarnings.Clear();
        cGameState::RequestGameState(id);
        EXPECT_EQ(mWarnings.GetCount(), 1);
        EXPECT_EQ(cGameState::GetRequestedGameState(), cGameState::PLAY) << "the earlier request stands";
    }
    // The valid ids are requested one after another without a step between them, so no state is
    // made until the end, and then only for the last one, 10.
    for (eGameState id = 0; id <= 10; ++id)
    {
        if (id == 1)
            continue;
        SCOPED_TRACE(id);
        cGameState::RequestGameState(id);
        EXPECT_EQ(cGameState::GetRequestedGameState(), id);
    }
    mWarnings.Clear();
    cGameState::UpdateGameStateChanges();
    EXPECT_EQ(cGameState::GetCurrentGameState(), cGameState::RAGDOLL_TEST);
    EXPECT_EQ(mWarnings.GetCount(), 0);
}

// Two rows go against what the names suggest: the statistics menu does not count as a menu, and
// the ragdoll test does not count as a play state.
TEST_F(cGameStateTest, ClassifiesTheCurrentState)
{
    const struct
    {
        eGameState id;
        bool levelLoading;
        bool play;
        bool menu;
    } cases[] = {
        {cGameState::NONE, false, false, false},
        {cGameState::TITLE, false, false, false},
        {cGameState::MENU_QUICK_START, false, false, true},
        {cGameState::MENU_MAIN, false, false, true},
        {cGameState::LEVEL_LOADING, true, false, false},
        {cGameState::MENU_STATISTICS, false, false, false},
        {cGameState::CONTROL_TEST, false, true, false},
        {cGameState::NETWORK_TEST, false, true, false},
        {cGameState::PLAY, false, true, false},
        {cGameState::RAGDOLL_TEST, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        SwitchTo(c.id);
        EXPECT_EQ(cGameState::IsLevelLoading(), c.levelLoading);
        EXPECT_EQ(cGameState::IsPlayState(), c.play);
        EXPECT_EQ(cGameState::IsInMenu(), c.menu);
        EXPECT_FALSE(cGameState::IsPlayStateWithMenuFlag()) << "no menu system";
    }
    SwitchTo(cGameState::PLAY);
    // From here a menu system exists, so the false below comes from the closed pause menu and not
    // from a missing system.
    cMenuSystem menus;
    EXPECT_FALSE(cGameState::IsPlayStateWithMenuFlag()) << "pause menu closed";
}

TEST_F(cGameStateTest, EachIdGetsItsOwnClassAndInstance)
{
    // Drops the recording factory, so this test builds the real classes and runs their own Init
    // and Start.
    cGameState::SetStateFactory(nullptr);
    const struct
    {
        eGameState id;
        std::function<const cGameState*()> instance;  // null: the class keeps no instance pointer
        // -1 marks ids that are not made as a menu, for which no mode is checked.
        int menuMode;
    } cases[] = {
        {cGameState::TITLE, [] { return cTitleScreenState::Instance(); }, -1},
        {cGameState::MENU_QUICK_START, [] { return cMenuState::Instance(); }, cMenuState::MODE_QUICK_START},
        {cGameState::MENU_MAIN, [] { return cMenuState::Instance(); }, cMenuState::MODE_MAIN},
        {cGameState::LEVEL_LOADING, [] { return cLevelLoadingState::Instance(); }, -1},
        {cGameState::MENU_STATISTICS, [] { return cMenuState::Instance(); }, cMenuState::MODE_STATISTICS},
        {cGameState::CONTROL_TEST, nullptr, -1},
        {cGameState::NETWORK_TEST, nullptr, -1},
        {cGameState::PLAY, [] { return cSplitScreenState::Instance(); }, -1},
        {cGameState::RAGDOLL_TEST, nullptr, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        SwitchTo(c.id);
        if (c.instance)
        {
            // The menu rows all go through the same Instance, so the state id is what shows that a
            // fresh menu was made for this row.
            const cGameState* live = c.instance();
            ASSERT_NE(live, nullptr);
            EXPECT_EQ(live->GetStateId(), c.id);
        }
        if (c.menuMode >= 0)
        {
            EXPECT_EQ(cMenuState::Instance()->GetMenuMode(), c.menuMode);
        }
    }
    // Leaving the last state has to clear its instance pointer, and the pointers of states left
    // earlier must still be null.
    SwitchTo(cGameState::NONE);
    EXPECT_EQ(cTitleScreenState::Instance(), nullptr);
    EXPECT_EQ(cMenuState::Instance(), nullptr);
    EXPECT_EQ(cLevelLoadingState::Instance(), nullptr);
    EXPECT_EQ(cSplitScreenState::Instance(), nullptr);
}

// The menu is built directly while PLAY is requested, an id that belongs to none of its modes. It
// falls back to the main mode and takes the main menu's id to match.
TEST_F(cGameStateTest, AMenuMadeForAnotherRequestShowsTheMainMenu)
{
    cGameState::RequestGameState(cGameState::PLAY);
    cMenuState menu;
    EXPECT_EQ(menu.GetMenuMode(), cMenuState::MODE_MAIN);
    EXPECT_EQ(menu.GetStateId(), cGameState::MENU_MAIN);
}

// A hook returns true only if its own state is current and was drawn. The title hook just renders,
// while the level loading hook ticks the frame first and then renders.
TEST_F(cGameStateTest, LoadingHooksDrawOnlyTheirOwnLiveState)
{
    EXPECT_FALSE(cTitleScreenState::OnLoadSceneStatus());
    EXPECT_FALSE(cLevelLoadingState::OnLoadSceneStatus());
    EXPECT_FALSE(cTitleScreenState::IsInstance());

    SwitchTo(cGameState::TITLE);
    EXPECT_TRUE(cTitleScreenState::IsInstance());
    EXPECT_TRUE(cTitleScreenState::OnLoadSceneStatus());
    EXPECT_FALSE(cLevelLoadingState::OnLoadSceneStatus());
    EXPECT_EQ(RecordedCalls(), (tCalls{"state 2 Render"}));

    SwitchTo(cGameState::LEVEL_LOADING);
    // Switched off first, so the true below must come from the hook itself; the recording
    // FrameTick and Render do no work that could set it.
    cLevelLoadingState::SetFullDraw(false);
    EXPECT_FALSE(cTitleScreenState::OnLoadSceneStatus());
    EXPECT_TRUE(cLevelLoadingState::OnLoadSceneStatus());
    EXPECT_TRUE(cLevelLoadingState::IsFullDraw());
    EXPECT_EQ(RecordedCalls(), (tCalls{"state 5 FrameTick", "state 5 Render"}));
}

TEST_F(cGameStateTest, TitleHookIgnoresATitleObjectThatIsNotCurrent)
{
    SwitchTo(cGameState::MENU_MAIN);
    // Constructing this object sets the title's instance pointer although the menu is still
    // current. The hook therefore has to compare with the current state, not just look for an
    // instance.
    tRecordingState<cTitleScreenState> title;
    EXPECT_TRUE(cTitleScreenState::IsInstance());
    EXPECT_FALSE(cTitleScreenState::OnLoadSceneStatus());
    EXPECT_EQ(RecordedCalls(), tCalls{});
}

// A null name is treated like an empty one: the bar is shown, the network state is set and the
// message is logged, then the load gives up before the world is touched.
TEST_F(cGameStateTest, LoadSceneWithoutANameTouchesOnlyBarNetworkAndLog)
{
    cCallbackRecorder callbacks;
    cSystemMessageCatcher messages;
    cLoadingBar::DeInit();
    // The cast gives both list elements the same type, without which the loop's list could not be
    // deduced.
    for (const char* name : {static_cast<const char*>(nullptr), ""})
    {
        SCOPED_TRACE(name ? "empty" : "null");
        VRecorder::Clear();
        messages.mTexts.clear();
        mNetwork.SetState(cNetworkManager::STATE_IN_GAME);
        EXPECT_FALSE(cGameState::LoadScene(name, true, true));
        EXPECT_TRUE(cLoadingBar::IsVisible());
        EXPECT_TRUE(cLoadingBar::Instance()->IsInitialised());
        // No state is current, and that ends the session just as a menu would.
        EXPECT_EQ(mNetwork.GetState(), cNetworkManager::STATE_NO_SESSION);
        EXPECT_EQ(messages.mTexts, (std::vector<std::string>{"loading scene "}));
        // The world stays as it is; only the bar loads its frames' pictures.
        for (const std::string& call : RecordedCalls())
            EXPECT_EQ(call.rfind("Texture Load data\\menu\\asset\\helianim_", 0), 0u) << call;
    }
    cLoadingBar::DeInit();
}

// The current state decides: with none or the main menu the session ends, while level loading and
// the statistics menu move it to scene loading. With the flag off the network is left alone.
TEST_F(cGameStateTest, LoadSceneMovesTheNetworkToSceneLoadingOnlyPastTheMenus)
{
    const struct
    {
        eGameState current;
        bool setNetworkState;
        int expected;
    } cases[] = {
        {cGameState::NONE, true, cNetworkManager::STATE_NO_SESSION},
        {cGameState::MENU_MAIN, true, cNetworkManager::STATE_NO_SESSION},
        {cGameState::LEVEL_LOADING, true, cNetworkManager::STATE_SCENE_LOADING},
        {cGameState::MENU_STATISTICS, true, cNetworkManager::STATE_SCENE_LOADING},
        {cGameState::PLAY, false, cNetworkManager::STATE_IN_GAME},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.current);
        SwitchTo(c.current);
        mNetwork.SetState(cNetworkManager::STATE_IN_GAME);
        // The empty name makes the load fail, which shows that the network state is set whether or
        // not a scene follows.
        EXPECT_FALSE(cGameState::LoadScene("", false, c.setNetworkState));
        EXPECT_EQ(mNetwork.GetState(), c.expected);
    }

    // A state loading its scene from Init is already current and judged by its own id.
    gDuringOperation = [](eGameState, const char* operation) {
        if (std::string(operation) == "Init")
            (void)cGameState::LoadScene("", false, true);
    };
    SwitchTo(cGameState::MENU_MAIN);
    // The hook has already loaded once during the switch to the menu, so the state is put back
    // before the switch that counts.
    mNetwork.SetState(cNetworkManager::STATE_IN_GAME);
    // If the load in Init were still judged by the main menu being left, the session would end
    // here instead of moving to scene loading.
    SwitchTo(cGameState::LEVEL_LOADING);
    EXPECT_EQ(mNetwork.GetState(), cNetworkManager::STATE_SCENE_LOADING);
}

// The bar's position is the screen size less 200 across and 160 down: 1280 x 720 gives 1080 and
// 560, and a screen of 0 x 0 gives -200 and -160.
TEST_F(cGameStateTest, LoadingBarSitsInTheLowerRightCornerOfTheScreen)
{
    cLoadingBar::DeInit();
    EXPECT_FALSE(cGameState::LoadScene("", false, false));
    EXPECT_FALSE(cLoadingBar::IsVisible());
    EXPECT_FALSE(cLoadingBar::Instance()->IsInitialised()) << "a hidden bar is not placed";

    VisionApp_cl app;
    app.mVideoConfig.mWidth = 1280;
    app.mVideoConfig.mHeight = 720;
    ASSERT_TRUE(app.InitEngine());
    Vision::SetApplication(&app);
    EXPECT_FALSE(cGameState::LoadScene("", true, false));
    ASSERT_TRUE(cLoadingBar::Instance()->IsInitialised());
    EXPECT_EQ(cLoadingBar::Instance()->GetX(), 1080);
    EXPECT_EQ(cLoadingBar::Instance()->GetY(), 560);
    // The application stays set but has no video any more. The next visible load places the bar
    // again, although it was already initialised.
    app.DeInitEngine();

    // Without video the screen counts as 0 x 0.
    EXPECT_FALSE(cGameState::LoadScene("", true, false));
    EXPECT_EQ(cLoadingBar::Instance()->GetX(), -200);
    EXPECT_EQ(cLoadingBar::Instance()->GetY(), -160);
    // Cleared before app goes out of scope, so the engine keeps no pointer to a dead object.
    Vision::SetApplication(nullptr);
    cLoadingBar::DeInit();
}

// The old world is taken down and a new one made before the scene is read, with callbacks on both
// sides of each stage. The bar is hidden here, so no picture loads appear between them.
TEST_F(cGameStateTest, LoadSceneReplacesTheWorldInOrder)
{
    cTempDataDirectory data;
    // The file carries the extension while the call below leaves it out, and the system message
    // shows the name as it was passed in.
    data.Write("Scenes\\Menu.vscene", "{}");
    cCallbackRecorder callbacks;
    cSystemMessageCatcher messages;

    EXPECT_TRUE(cGameState::LoadScene("Scenes\\Menu", false, false));

    EXPECT_EQ(RecordedCalls(), (tCalls{"callback OnWorldDeInit", "Vision::DeInitWorld", "callback OnWorldDeInitDone",
                                       "Vision::InitWorld", "callback OnBeforeSceneLoaded",
                                       "LoadScene Scenes\\Menu.vscene", "callback OnAfterSceneLoaded"}));
    EXPECT_EQ(messages.mTexts, (std::vector<std::string>{"loading scene Scenes\\Menu"}));
}

// Only the extension after the last dot of the file name counts, in either letter case.
// "Old.vscene.v2" ends in v2 and gets the extension added, the dot in "Levels.v2" belongs to a
// folder, and "myvscene" has no dot at all.
TEST_F(cGameStateTest, LoadSceneAddsTheSceneExtensionOnlyWhenMissing)
{
    cTempDataDirectory data;
    for (const char* file :
         {"Scenes/Menu.vscene", "Scenes/Old.vscene.v2.vscene", "Levels.v2/Afg.vscene", "Scenes/myvscene.vscene"})
        data.Write(file, "{}");
    const struct
    {
        const char* name;
        const char* loaded;
    } cases[] = {
        {"Scenes/Menu", "Scenes/Menu.vscene"},
        {"Scenes/Menu.vscene", "Scenes/Menu.vscene"},
        {"Scenes/Menu.VScene", "Scenes/Menu.VScene"},
        {"Scenes/Old.vscene.v2", "Scenes/Old.vscene.v2.vscene"},
        {"Levels.v2/Afg", "Levels.v2/Afg.vscene"},
        {"Scenes/myvscene", "Scenes/myvscene.vscene"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        VRecorder::Clear();
        EXPECT_TRUE(cGameState::LoadScene(c.name, false, false));
        const tCalls calls = RecordedCalls();
        // Searches the log for the exact name, so "Menu.VScene" must reach the loader in the
        // caller's own spelling.
        EXPECT_NE(std::find(calls.begin(), calls.end(), std::string("LoadScene ") + c.loaded), calls.end());
    }
    EXPECT_EQ(mWarnings.GetCount(), 0);
}

// The warning names the file with its added extension, which is the name that was really looked
// for.
TEST_F(cGameStateTest, LoadSceneWarnsWhenTheSceneCannotBeLoaded)
{
    cTempDataDirectory data;
    EXPECT_FALSE(cGameState::LoadScene("Scenes/Missing", false, false));
    ASSERT_EQ(mWarnings.GetCount(), 1);
    EXPECT_NE(mWarnings.GetTexts()[0].find("Scenes/Missing.vscene"), std::string::npos) << mWarnings.GetTexts()[0];
}

// snprintf cuts a name that is too long for the field and always ends it with a zero.
cLevelInfo MakeLevel(const char* name)
{
    cLevelInfo level;
    snprintf(level.mName, sizeof(level.mName), "%s", name);
    return level;
}

// Rows count from 0, so index 2 picks the third level, afg3. The level and the network's index are
// set at once, but the loading state is only requested and becomes current with the next step.
TEST_F(cGameStateTest, StartLevelLoadingChoosesTheLevelAndAsksForTheLoadingState)
{
    const cLevelInfo levels[] = {MakeLevel("afg1"), MakeLevel("afg2"), MakeLevel("afg3")};
    ASSERT_TRUE(cLevelTable::SetLevels(levels, 3));
    SwitchTo(cGameState::MENU_MAIN);

    StartLevelLoading(2);

    ASSERT_NE(cGameState::GetCurrentLevel(), nullptr);
    EXPECT_STREQ(cGameState::GetCurrentLevel()->mName, "afg3");
    EXPECT_EQ(cGameState::GetRequestedGameState(), cGameState::LEVEL_LOADING);
    EXPECT_EQ(mNetwork.GetLevelIndex(), 2);
    cGameState::UpdateGameStateChanges();
    EXPECT_TRUE(cGameState::IsLevelLoading());
}

TEST_F(cGameStateTest, StartLevelLoadingRefusesARowOutsideTheTable)
{
    const cLevelInfo levels[] = {MakeLevel("afg1"), MakeLevel("afg2")};
    ASSERT_TRUE(cLevelTable::SetLevels(levels, 2));
    // A valid call first, so that the level, the request and the network index all hold known
    // values which a refused call must leave alone.
    StartLevelLoading(0);
    cGameState::RequestGameState(cGameState::MENU_MAIN);
    // With two rows the valid indices are 0 and 1, so -1 and 2 lie just outside and the other two
    // are the extremes of int.
    for (int index : {-1, 2, INT_MAX, INT_MIN})
    {
        SCOPED_TRACE(index);
        mWarnings.Clear();
        StartLevelLoading(index);
        EXPECT_EQ(mWarnings.GetCount(), 1);
        EXPECT_STREQ(cGameState::GetCurrentLevel()->mName, "afg1");
        EXPECT_EQ(cGameState::GetRequestedGameState(), cGameState::MENU_MAIN);
        EXPECT_EQ(mNetwork.GetLevelIndex(), 0);
    }

    // Index 0 was accepted above. With the table emptied it is refused, so the check follows the
    // current number of rows.
    cLevelTable::Clear();
    mWarnings.Clear();
    StartLevelLoading(0);
    EXPECT_EQ(mWarnings.GetCount(), 1) << "an empty table has no row 0";
}
}
