// The level's mission script driven through the mission: level start, the step's two
// rhythms, delayed and remote calls, events, objectives, the result, and the wrappers of
// module "game" as a script meets them.
#include "mission/cMissionScriptFixture.h"

#include "mission/cMission.h"
#include "mission/cMissionScript.h"
#include "mission/cRemoteCallText.h"
#include "mission/cScriptEventQueue.h"
#include "net/cNetEntityTable.h"
#include "net/cNetworkManager.h"
#include "msggen/msGenAddUnitEvent.h"
#include "msggen/msGenRegisterObjective.h"
#include "msggen/msGenSetObjectiveState.h"
#include "msggen/msGenRemoteCall.h"
#include "msggen/msGenSetHealth.h"
#include "msggen/msGenSetMissionFailed.h"
#include "msggen/msGenSetMissionSuccessful.h"
#include "script/ScriptModuleGame.h"

#include "Vision/VScriptManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

extern "C" {
#include <lua.h>
}

// Runs mission scripts through the fixture and compares what they leave behind. Load takes a
// script whose Init runs at once, Run executes a chunk in the loaded script, and StepMission
// advances the mission. Lua's log() appends its text and a semicolon to a trace, so Trace() shows
// which functions ran and in what order, while LastError() and NewErrors() show what failed. Here
// both entry points log, which proves that ClientInit comes before Init on this host.
TEST_F(MissionScript, LevelStartCallsClientInitEverywhereAndInitOnTheHostOnly)
{
    // swig_equals compares the parameter m with the global self, so "client:true" says that both
    // name the same mission by the time ClientInit runs.
    ASSERT_TRUE(Load("function ClientInit(m) log('client:' .. tostring(swig_equals(m, self))) end\n"
                     "function Init(m) log('init') end\n"));
    EXPECT_EQ(Trace(), "client:true;init;");
    EXPECT_EQ(cMissionScript::sLocalOnly, 0) << "ClientInit's local-only flag does not outlive it";
    EXPECT_EQ(NewErrors(), 0);
}

// Each case loads a faulty script into a mission the previous case has reset. A script that does
// not compile or fails at top level leaves no script behind, whereas one that fails inside Init
// stays loaded, since its functions were already defined.
TEST_F(MissionScript, AScriptThatFailsLeavesTheLevelWithoutAMissionAndTheGameRuns)
{
    struct cCase
    {
        const char* name;
        const char* body;
        bool loads;
        const char* errorPart;
        bool traceback;   // errors while running carry one; compile errors have no stack
    };
    const cCase cases[] = {
        {"syntax", "function Init(m)\n  log('x'\n", false, "test_mission.lua:", false},
        {"top level error", "local broken = nil\nbroken.field = 1\n", false, "test_mission.lua:4:", true},
        {"error in Init", "function Init(m)\n  m:NoSuchMethod()\nend\n", true, "test_mission.lua:4:", true},
        {"wrong argument in Init", "function Init(m)\n  m:StartTimer('t')\nend\n", true,
         "Error in StartTimer expected 3..3 args, got 2", true},
    };
    for (const cCase& test : cases)
    {
        // The error count belongs to the global script manager and grows from case to case, so it
        // is compared with its value just before the load: each failure has to add exactly one.
        const int before = VScriptManager::Global().GetErrorCount();
        EXPECT_EQ(Load(test.body), test.loads) << test.name;
        EXPECT_EQ(Mission().HasScript(), test.loads) << test.name;
        EXPECT_EQ(VScriptManager::Global().GetErrorCount(), before + 1) << test.name;
        EXPECT_NE(LastError().find(test.errorPart), std::string::npos) << test.name << ": " << LastError();
        EXPECT_EQ(LastError().find("stack traceback") != std::string::npos, test.traceback) << test.name;
        // The mission has to survive stepping with a failed script or with none. The reset
        // afterwards drops a script that stayed loaded, so the next case starts without one.
        StepMission(3);
        Mission().Reset();
    }
}

// Logs the step number next to whatever that step added to the trace, which pins down both rhythms
// at once. DelayedCall's third argument picks the fine list, and without it the call goes to the
// coarse one.
TEST_F(MissionScript, SlowWorkRunsOnTheFirstStepAndEveryTenthAfter)
{
    // The coarse 0.3 s call is already due at the first 0.5 s tick, in step 1. Timer one needs two
    // ticks and fires in step 11. The fine call needs 0.33 / 0.05 = 6.6 steps, so it runs in step
    // 7. A timer started with 0 does not fire at all.
    ASSERT_TRUE(Load("function Init(m)\n"
                     "  m:StartTimer('one', 1.0)\n"
                     "  m:StartTimer('never', 0)\n"
                     "  m:DelayedCall(0.3, 'log(\"coarse\")')\n"
                     "  m:DelayedCall(0.33, 'log(\"fine\")', true)\n"
                     "end\n"
                     "function Timer_one(m) log('timer') end\n"
                     "function Timer_never(m) log('never') end\n"));
    std::string seen;
    for (int step = 1; step <= 21; ++step)
    {
        // The trace is not cleared between steps, so the new part is cut out by length: whatever
        // follows the old text was logged in this step.
        const std::string before = Trace();
        StepMission(1);
        const std::string after = Trace();
        if (after != before)
            seen += std::to_string(step) + ":" + after.substr(before.size());
    }
    // The coarse list moves in 0.5 s ticks (steps 1, 11, 21); the fine one every 0.05 s.
    EXPECT_EQ(seen, "1:coarse;7:fine;11:timer;");
    EXPECT_EQ(NewErrors(), 0);
}

// The calls sit in the fine list with no delay and run in the order they were made, and the list
// may change under the pass: the first call adds one, and the third empties the list.
TEST_F(MissionScript, DelayedCallsRunInOrderAndOnesAddedWhileRunningRunInTheSamePass)
{
    // The call that would log 3 is added by the first one and is still waiting when the third
    // clears the list. It goes together with the two calls behind the third, so neither 3 nor
    // "removed" reaches the trace.
    ASSERT_TRUE(Load("function Init(m)\n"
                     "  m:DelayedCall(0, 'log(1); self:DelayedCall(0, \"log(3)\", true)', true)\n"
                     "  m:DelayedCall(0, 'log(2)', true)\n"
                     "  m:DelayedCall(0, 'self:RemoveAllDelayedCalls(); log(\"cleared\")', true)\n"
                     "  m:DelayedCall(0, 'log(\"removed\")', true)\n"
                     "  m:DelayedCall(0, 'error(\"broken call\")', true)\n"
                     "end\n"));
    StepMission(2);
    EXPECT_EQ(Trace(), "1;2;cleared;");
    // Clearing the list from inside one of its own calls must leave nothing behind, neither the
    // calls that were waiting nor the one being run.
    EXPECT_TRUE(Mission().GetFineDelayedCalls().empty());
    ASSERT_TRUE(Run("self:DelayedCall(0, 'error(\"broken call\")', true)"));
    StepMission(1);
    EXPECT_NE(LastError().find("DelayedCall at test:1"), std::string::npos) << "errors name where the call was made: "
                                                                             << LastError();
}

// Checks the parser by itself first, then the two ways a text gets in: the script's own
// RemoteCall, which raises an error on a bad text, and a message from a peer, which is dropped.
TEST_F(MissionScript, RemoteCallsCarryANameAndPlainValuesNeverCode)
{
    struct cCase
    {
        const char* text;
        bool accepted;
        int values;
    };
    // A bare name counts as a call without values, and nil counts as a value. Two string literals
    // side by side, a trailing comma, a variable, a table, a function or anything after the
    // closing bracket is refused. The last two rows mark the limit for a name: 64 characters are
    // too many, 63 still pass.
    const cCase cases[] = {
        {"Reinforce(2, \"north\")", true, 2},
        {"  Reinforce ( -1.5e2 , 'it''s' ) ", false, 0},
        {"Reinforce('a\\'b', true, false, nil)", true, 4},
        {"Reinforce", true, 0},
        {"Reinforce()", true, 0},
        {"os.exit()", false, 0},
        {"Reinforce(1); os.exit()", false, 0},
        {"Reinforce(x)", false, 0},
        {"Reinforce(1,)", false, 0},
        {"Reinforce(function() end)", false, 0},
        {"Reinforce({1})", false, 0},
        {"1Reinforce()", false, 0},
        {"Reinforce(\"unterminated)", false, 0},
        {"A234567890123456789012345678901234567890123456789012345678901234()", false, 0},
        {"A23456789012345678901234567890123456789012345678901234567890123()", true, 0},
    };
    for (const cCase& test : cases)
    {
        // The parser is made anew for each text, so the number of values cannot include any left
        // from an earlier row.
        cRemoteCallText parsed;
        VString error;
        EXPECT_EQ(parsed.Parse(test.text, error), test.accepted) << test.text;
        // The value count is compared for accepted texts alone. A refused one must instead say
        // why, so that the caller has something to report.
        if (test.accepted)
            EXPECT_EQ(static_cast<int>(parsed.GetValues().size()), test.values) << test.text;
        else
            EXPECT_FALSE(error.IsEmpty()) << test.text;
    }
    ASSERT_TRUE(Load("function Reinforce(count, side) log(tostring(count) .. side) end\n"));
    // The refused text begins with a valid call, so this also shows that nothing of it runs: the
    // trace checked further down holds no "injected" and no earlier Reinforce.
    EXPECT_FALSE(Run("self:RemoteCall(0, 'Reinforce(2, \"north\"); log(\"injected\")')"));
    EXPECT_NE(LastError().find("test:1: RemoteCall:"), std::string::npos) << LastError();
    ASSERT_TRUE(Run("self:RemoteCall(0.2, 'Reinforce(2, \"north\")')"));
    // A delay of 0.2 s takes four steps of 0.05 s. Eight leave room for the steps the message
    // itself may need before the call is listed.
    StepMission(8);
    EXPECT_EQ(Trace(), "2north;");
    // A peer's text that does not parse is dropped where it arrives.
    cMsgRemoteCall msg;
    // trace is a global of the script, but in a remote call it is a bare identifier and no plain
    // value, so the whole text fails to parse.
    msg.mLuaFunctionName = "log(trace)";
    msg.mSenderPeer = 1;
    Mission().OnMsgRemoteCall(msg);
    msg.mLuaFunctionName = "Reinforce(3, 'west')";
    Mission().OnMsgRemoteCall(msg);
    StepMission(2);
    EXPECT_EQ(Trace(), "2north;3west;");
}

// Registers a root with three children for each case, sets the children one after another, and
// reads the state the parent has taken by the end.
TEST_F(MissionScript, ObjectivesRollUpToTheirParent)
{
    struct cCase
    {
        const char* name;
        int first, second, third;   // the children's states, set in this order
        int parent;
    };
    // Every child must be finished before the parent completes, while one failure is enough to
    // fail it even with the others active. Cancelled children do not count: one cancelled and two
    // completed give a completed parent, and the parent is cancelled when all three are.
    const cCase cases[] = {
        {"all completed", os_Completed, os_Completed, os_Completed, os_Completed},
        {"one still inactive", os_Completed, os_Completed, os_Inactive, os_Active},
        {"one failed, others active", os_Active, os_Failed, os_Active, os_Failed},
        {"all cancelled", os_Cancelled, os_Cancelled, os_Cancelled, os_Cancelled},
        {"cancelled ignored", os_Cancelled, os_Completed, os_Completed, os_Completed},
    };
    ASSERT_TRUE(Load(""));
    for (const cCase& test : cases)
    {
        // The parent is activated last, after its children are attached. That is the state it must
        // still have in the case where one child stays inactive.
        ASSERT_TRUE(Run("self:RegisterObjective('root', 1, 2, true, 10)\n"
                        "for _, name in ipairs({'a', 'b', 'c'}) do\n"
                        "  self:RegisterObjective(name, 3, 4, false)\n"
                        "  self:SetObjectiveParent(name, 'root')\n"
                        "end\n"
                        "self:SetObjectiveState('root', game.os_Active)"));
        char code[256];
        // The states go into the Lua text as plain numbers. Three calls of about 30 characters
        // each fit well into the 256, and snprintf would cut a longer text instead of writing past
        // the buffer.
        std::snprintf(code, sizeof(code),
                      "self:SetObjectiveState('a', %d) self:SetObjectiveState('b', %d) self:SetObjectiveState('c', %d)",
                      test.first, test.second, test.third);
        ASSERT_TRUE(Run(code)) << LastError();
        EXPECT_EQ(Mission().GetObjectiveState("root"), test.parent) << test.name;
        // A parent that has completed or failed would carry its state into the next case, so the
        // mission is reset. The empty script loaded after it gives the next Run something to run
        // in.
        Mission().Reset();
        ASSERT_TRUE(Load(""));
    }
}

// Covers unknown names, parent cycles, cancelling and the override, then checks that a reset
// empties all of it.
TEST_F(MissionScript, ObjectiveEdgeCases)
{
    // After child is put under root, the next two calls would close a cycle, once through child
    // and once from root to itself. The unknown name is ignored when set and reads as -1, and Init
    // carries on to its last line.
    ASSERT_TRUE(Load("function Init(m)\n"
                     "  m:RegisterObjective('root', 1, 2, true)\n"
                     "  m:RegisterObjective('child', 1, 2, false)\n"
                     "  m:SetObjectiveParent('child', 'root')\n"
                     "  m:SetObjectiveParent('root', 'child')\n"
                     "  m:SetObjectiveParent('root', 'root')\n"
                     "  m:SetObjectiveState('nobody', game.os_Completed)\n"
                     "  m:SetExclusiveRootObjective('root')\n"
                     "  log(m:GetObjectiveState('nobody'))\n"
                     "  m:SetObjectiveState('child', game.os_Active)\n"
                     "  m:CancelAllObjectives()\n"
                     "end\n"));
    EXPECT_EQ(Trace(), "-1;");
    // Root was registered first, so it has index 0 and child has index 1. A parent is stored as
    // such an index, with -1 for none. The size is asserted because the lines below index the
    // list.
    ASSERT_EQ(Mission().GetObjectives().size(), 2u);
    EXPECT_EQ(Mission().GetObjectives()[0].mParent, -1) << "a parent closing a cycle is refused";
    EXPECT_EQ(Mission().GetObjectives()[1].mParent, 0);
    StepMission(2);   // the queued cancel executes
    EXPECT_EQ(Mission().GetObjectiveState("child"), os_Debug_Cancelled);
    // A cancelled objective is settled: the ordinary setter leaves it as it is. The override below
    // gets past that, and as child is the one child of root, completing it completes root as well.
    ASSERT_TRUE(Run("self:SetObjectiveState('child', game.os_Completed)"));
    EXPECT_EQ(Mission().GetObjectiveState("child"), os_Debug_Cancelled);
    ASSERT_TRUE(Run("self:OverrideObjectiveState('child', game.os_Completed)"));
    EXPECT_EQ(Mission().GetObjectiveState("child"), os_Completed);
    EXPECT_EQ(Mission().GetObjectiveState("root"), os_Completed);
    EXPECT_STREQ(Mission().GetExclusiveRootObjective().AsChar(), "root");
    Mission().Reset();
    EXPECT_TRUE(Mission().GetObjectives().empty());
    EXPECT_TRUE(Mission().GetExclusiveRootObjective().IsEmpty()) << "the reset empties the exclusive root";
    EXPECT_TRUE(Mission().GetTimers().empty());
    EXPECT_FALSE(Mission().HasScript());
}

// Follows one result from the script to the menu request. The first result starts the countdown,
// and a later one replaces won by lost or back without restarting it.
TEST_F(MissionScript, TheFirstResultFixesTheDelayAndALaterOneOnlyItsOutcome)
{
    ASSERT_TRUE(Load("function Init(m) m:SetMissionSuccessful(1.0) end\n"));
    // Results travel as queued messages: a step or two until they execute here.
    for (int step = 0; step < 5 && Mission().GetEndState() == cMission::END_RUNNING; ++step)
        StepMission(1);
    // Fatal, because the delay read next means something only after the result has arrived.
    ASSERT_EQ(Mission().GetEndState(), cMission::END_WON);
    EXPECT_NEAR(Mission().GetEndDelay(), 1.0f - 0.05f, 1e-4f) << "the countdown starts in the step it arrives";
    ASSERT_TRUE(Run("self:SetMissionFailed(5.0, true)"));
    // Counts the steps the second result needs, as the first countdown goes on meanwhile. If it
    // arrives in the second step, 0.95 - 2 * 0.05 = 0.85 s must be left, and not the 5 s the
    // script asked for.
    int steps = 0;
    for (; steps < 5 && Mission().GetEndState() != cMission::END_LOST; ++steps)
        StepMission(1);
    EXPECT_EQ(Mission().GetEndState(), cMission::END_LOST);
    EXPECT_NEAR(Mission().GetEndDelay(), 0.95f - 0.05f * static_cast<float>(steps), 1e-4f) << "the running delay is kept";
    // Only the host sends results and health: from peer 1 they are dropped.
    cMsgSetMissionSuccessful fromPeer;
    fromPeer.mSenderPeer = 1;
    // Calling the handler directly skips the queue, so the outcome can be checked right away
    // without a step.
    cMsgSetMissionSuccessful::sHandler(fromPeer, nullptr);
    EXPECT_EQ(Mission().GetEndState(), cMission::END_LOST);
    cMsgSetMissionSuccessful fromHost;
    fromHost.mSenderPeer = 0;
    cMsgSetMissionSuccessful::sHandler(fromHost, nullptr);
    EXPECT_EQ(Mission().GetEndState(), cMission::END_WON);
    // Thirty steps are 1.5 s, more than the 0.95 s that could be left at most, so the delay is
    // over and the follow-up state has been requested.
    StepMission(30);
    EXPECT_STREQ(Mission().GetResultName(), "won");
    EXPECT_TRUE(Mission().IsMissionEndDelayOver());
    EXPECT_EQ(cGameState::GetRequestedGameState(), cGameState::MENU_STATISTICS) << "a won level shows its statistics";
}

// Posts events from the script's side and from a peer, then flushes them with one step. The
// handler is found by name: Alarm calls Event_Alarm.
TEST_F(MissionScript, EventsReachTheirHandlerInPostOrderAtTheNextFlush)
{
    ASSERT_TRUE(Load("function Event_Alarm(m, id, key, param) log(id .. '|' .. key .. '|' .. param) end\n"));
    // The requested state is kept by the class and not by the mission, so it outlives this test.
    // The last line sets it back to NONE.
    cGameState::RequestGameState(cGameState::PLAY);
    cScriptEventQueue& queue = cScriptEventQueue::Instance();
    Mission().PostScriptEvent(nullptr, "Alarm", "first");
    Mission().PostScriptEvent(nullptr, "Unhandled", "x");
    Mission().PostScriptEvent(nullptr, "Alarm", "second");
    EXPECT_EQ(queue.GetCount(), 2) << "an event without a handler is never queued";
    // A peer's event: only on the host, only a valid name with a handler.
    struct cCase
    {
        const char* event;
        bool queued;
    };
    // One name has a handler and passes. The others are a name without a handler, a text that is
    // more than a name, an empty one and one of 59 characters.
    const cCase cases[] = {{"Alarm", true},
                           {"Unhandled", false},
                           {"Alarm(); os.exit", false},
                           {"", false},
                           {"A2345678901234567890123456789012345678901234567890123456789", false}};
    for (const cCase& test : cases)
    {
        // Two events are already waiting and accepted ones stay queued until the step below, so
        // each row is measured against the count just before it.
        const int before = queue.GetCount();
        cMsgAddUnitEvent msg;
        msg.mSenderPeer = 1;
        // The id and key are filled in although mEntity is left unset. The handler must not
        // believe them, which the trace shows by empty fields in front of "peer".
        msg.mUnitScriptId = "guard";
        msg.mUnitObjectKey = "Guard";
        msg.mEvent = test.event;
        msg.mParam = "peer";
        Mission().OnMsgAddUnitEvent(msg);
        EXPECT_EQ(queue.GetCount(), before + (test.queued ? 1 : 0)) << test.event;
    }
    StepMission(1);
    // A peer names no unit by text: without an entity its event names none.
    EXPECT_EQ(Trace(), "||first;||second;||peer;");
    EXPECT_EQ(queue.GetCount(), 0);
    cGameState::RequestGameState(cGameState::NONE);
}

// Runs one line of Lua per row and looks for the expected text in the error if the line failed, or
// in the trace if it ran.
TEST_F(MissionScript, WrappersCheckCountsKindsAndSelf)
{
    ASSERT_TRUE(Load(""));
    struct cCase
    {
        const char* code;
        const char* expected;   // the error, or the logged value
    };
    // Arguments are counted with the mission first, so the seconds of StartTimer are argument 3. A
    // string that reads as a number passes for one, as '3' does and 'soon' does not, and a number
    // or nil passes for a string. A written nil still counts as an argument, so SetObjectiveState
    // with a third nil matches neither prototype.
    const cCase cases[] = {
        {"self:StartTimer('t')", "Error in StartTimer expected 3..3 args, got 2"},
        {"self:StartTimer('t', 1, 2)", "Error in StartTimer expected 3..3 args, got 4"},
        {"self:StartTimer('t', 'soon')", "Error in StartTimer (arg 3), expected 'float const' got 'string'"},
        {"self:SetObjectiveState('a', 1, 1)",
         "Wrong arguments for overloaded function 'cMission_SetObjectiveState'\n  Possible C/C++ prototypes are:\n"
         "    SetObjectiveState(cMission *,char const *,eObjectiveState const,bool)\n"
         "    SetObjectiveState(cMission *,char const *,eObjectiveState const)\n"},
        {"self:SetObjectiveState('a', 1, nil)", "Wrong arguments for overloaded function 'cMission_SetObjectiveState'"},
        {"self:SetShowText(1)", "attempt to call method 'SetShowText'"},
        {"self:ResetTimer(true)", "Error in ResetTimer (arg 2), expected 'char const *' got 'boolean'"},
        {"self.StartTimer(nil, 't', 1)", "Error in cMission_StartTimer (arg 1), expected 'cMission *' got 'nil'"},
        {"self.StartTimer({}, 't', 1)", "Error in StartTimer (arg 1), expected 'cMission *' got 'table'"},
        {"self:DebugKeyPress('Z', 'x')", "DebugKeyPress: the key is"},
        {"self:DebugKeyPress(37, 'x')", "DebugKeyPress: the key is"},
        {"self:DebugKeyPress('ab', 'x')",
         "Wrong arguments for overloaded function 'cMission_DebugKeyPress'\n  Possible C/C++ prototypes are:\n"
         "    DebugKeyPress(cMission *,int,char const *)\n    DebugKeyPress(cMission *,char,char const *)\n"},
        {"self:CheckUnitKilled('w', 'a', -1)", "number must not be negative"},
        {"self.SetHealth(nil, 'a', 1)", "Error in cMission_SetHealth (arg 1), expected 'cMission *' got 'nil'"},
        {"log(self:GetLivingCount(nil))", "0"},
        {"log(self:GetObjectiveState(12))", "-1"},
        {"self:StartTimer('n', '3') log(swig_type(self))", "cMission *"},
        {"log(swig_type(1) .. swig_type('') .. swig_type(nil))", "numberstringnil"},
        {"log(swig_equals(self, game.cMission_Cast(self)))", "true"},
        {"log(swig_equals(self, 1))", "nil"},
        {"log(game.cMission_Cast(1))", "Error in cMission::Cast (arg 1), expected 'VisTypedEngineObject_cl *' got 'number'"},
        {"log(game.cMission_Cast())", "Error in cMission::Cast expected 1..1 args, got 0"},
        {"self.note = 'mine' log(self.note)", "mine"},
        {"log(game.os_Completed + game.OT_WARNING + game.DIFF_EXPERT)", "9"},
    };
    for (const cCase& test : cases)
    {
        // Emptying the trace keeps a value logged by an earlier row from satisfying this one.
        ASSERT_TRUE(Run("trace = ''"));
        const bool ran = Run(test.code);
        const std::string result = ran ? Trace() : LastError();
        EXPECT_NE(result.find(test.expected), std::string::npos) << test.code << " gave " << result;
    }
    // Numbers: floats rounded to float, ints truncated toward zero and clamped, NaN 0.
    ASSERT_TRUE(Run("self:StartTimer('a', 2.9) self:StartTimer('b', 0/0) self:StartTimer('c', '1.5')"));
    EXPECT_FLOAT_EQ(Mission().GetTimers().at(VString("a")), 2.9f);
    EXPECT_FLOAT_EQ(Mission().GetTimers().at(VString("b")), 0.0f);
    EXPECT_FLOAT_EQ(Mission().GetTimers().at(VString("c")), 1.5f);
    // Text 2.9 becomes 2 and description -2.9 becomes -2, not -3. The score 1e12 does not fit an
    // int and ends at 2147483647, the largest one.
    ASSERT_TRUE(Run("self:RegisterObjective('x', 2.9, -2.9, true, 1e12) log(self:GetObjectiveState('x'))"));
    ASSERT_EQ(Mission().GetObjectives().size(), 1u);
    EXPECT_EQ(Mission().GetObjectives()[0].mText, 2);
    EXPECT_EQ(Mission().GetObjectives()[0].mDescription, -2);
    EXPECT_EQ(Mission().GetObjectives()[0].mScore, 2147483647);
}

TEST_F(MissionScript, DebugKeysTakeDigitsLettersOrTriggers)
{
    struct cCase
    {
        char key;
        int trigger;
    };
    // Digits 0 to 8 give their own value and 9 gives none. Letters count from 11 whatever their
    // case: Y is 24 places after A, so 11 + 24 = 35. Z and other characters give -1.
    const cCase cases[] = {{'0', 0}, {'8', 8}, {'9', -1}, {'A', 11}, {'a', 11}, {'Y', 35}, {'y', 35}, {'Z', -1}, {'*', -1}};
    for (const cCase& test : cases)
        EXPECT_EQ(cMission::DebugKeyTrigger(test.key), test.trigger) << test.key;
}

// A peer's event speaks for an entity only when that peer runs it, and the entity is named
// as it is named here, whatever the message says.
TEST_F(MissionScript, APeersEventSpeaksOnlyForTheEntitiesItRuns)
{
    ASSERT_TRUE(Load("function Event_Alarm(m, id, key, param) log(id .. '|' .. key .. '|' .. param) end\n"));
    cGameState::RequestGameState(cGameState::PLAY);
    auto* guard = static_cast<cBaseEntity*>(Vision::Game().CreateEntity("cBaseEntity", VisVector_cl(0, 0, 0)));
    ASSERT_NE(guard, nullptr);
    guard->SetObjectKey("Guard");
    guard->SetScriptId("guard");
    // Registering gives the guard a network id, and 0 would mean it got none. The id tells who
    // runs the entity, which is what the sender is checked against.
    ASSERT_NE(Net().GetEntityTable()->Register(guard), 0u) << "this peer, the host, runs it";
    cScriptEventQueue& queue = cScriptEventQueue::Instance();
    cMsgAddUnitEvent msg;
    msg.mEntity = cEntityHandle(guard);
    // Both names are wrong on purpose. The trace must show the names set on the entity itself.
    msg.mUnitScriptId = "someone_else";
    msg.mUnitObjectKey = "SomeoneElse";
    msg.mEvent = "Alarm";
    msg.mParam = "peer";
    msg.mSenderPeer = 1;
    Mission().OnMsgAddUnitEvent(msg);
    EXPECT_EQ(queue.GetCount(), 0) << "peer 1 does not run the guard";
    // The same message with the host as its sender is accepted, so the refusal above was down to
    // the sender alone.
    msg.mSenderPeer = 0;
    msg.mIsLocal = true;
    Mission().OnMsgAddUnitEvent(msg);
    EXPECT_EQ(queue.GetCount(), 1);
    StepMission(1);
    EXPECT_EQ(Trace(), "guard|Guard|peer;");
    cGameState::RequestGameState(cGameState::NONE);
}

// A peer's remote call waits a minute at the most, and received calls keep to a quarter of
// the list so the script's own delayed calls find room.
TEST_F(MissionScript, APeersRemoteCallsAreBoundedInDelayAndNumber)
{
    ASSERT_TRUE(Load("function Reinforce(n) log(n) end\n"));
    cMsgRemoteCall msg;
    msg.mSenderPeer = 1;
    msg.mLuaFunctionName = "Reinforce(1)";
    // A frame number just short of the 32-bit maximum asks for a wait of billions of frames. The
    // call is kept, but its delay is cut to at most 60 s.
    msg.mTargetGameFrame = 0xFFFFFFF0u;
    Mission().OnMsgRemoteCall(msg);
    ASSERT_EQ(Mission().GetFineDelayedCalls().size(), 1u);
    EXPECT_LE(Mission().GetFineDelayedCalls()[0].mDelay, 60.0f);
    // With the call above, one more message arrives than the full list could hold. Those past a
    // quarter of it are dropped.
    for (int i = 0; i < cMission::MAX_DELAYED_CALLS; ++i)
        Mission().OnMsgRemoteCall(msg);
    EXPECT_EQ(Mission().GetFineDelayedCalls().size(), static_cast<size_t>(cMission::MAX_DELAYED_CALLS / 4));
    ASSERT_TRUE(Run("self:DelayedCall(1, 'log(2)')"));
    EXPECT_EQ(NewErrors(), 0) << LastError();
}

// Objectives follow the host's script: another peer's objective messages change nothing.
TEST_F(MissionScript, ObjectiveMessagesFromAPeerOtherThanTheHostAreDropped)
{
    ASSERT_TRUE(Load("function Init(m) m:RegisterObjective('root', 1, 2, true) end\n"));
    ASSERT_EQ(Mission().GetObjectives().size(), 1u);
    cMsgRegisterObjective registration;
    registration.mSenderPeer = 1;
    registration.mIdentifier = "intruder";
    // The handler is called as if the message had just arrived. The identifier is new, so a
    // registration that got through would show as a second objective.
    cMsgRegisterObjective::sHandler(registration, nullptr);
    EXPECT_EQ(Mission().GetObjectives().size(), 1u);
    cMsgSetObjectiveState state;
    state.mSenderPeer = 1;
    state.mIdentifier = "root";
    state.mState = os_Completed;
    // Forcing the state switches the usual checks off, so the sender is all that can stop this
    // message, and the same message from the host goes through.
    state.mForceNoChecks = true;
    const int before = Mission().GetObjectiveState("root");
    cMsgSetObjectiveState::sHandler(state, nullptr);
    EXPECT_EQ(Mission().GetObjectiveState("root"), before);
    state.mSenderPeer = 0;
    cMsgSetObjectiveState::sHandler(state, nullptr);
    EXPECT_EQ(Mission().GetObjectiveState("root"), os_Completed) << "the host's message applies";
}
