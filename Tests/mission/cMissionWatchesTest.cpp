// The mission's watches as a script sets them: areas, health, the player's distance, the
// player's keys, the count-down timer; the driving-player guard, the lost result's network
// flag; modules "game" and "Text" with their constants and overloaded methods.
#include "mission/cMissionScriptFixture.h"

#include "ai/nav/cAiCircleArea.h"
#include "ai/nav/cAiRectArea.h"
#include "ai/units/cUnitRegistry.h"
#include "audio/cSoundManager.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "msggen/msGenUnitCollisionEvent.h"
#include "net/cNetEntityTable.h"
#include "ui/cTextIds.h"

#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VMousePC.h"

#include <cmath>
#include <cstring>

namespace
{
// Sets watches through script commands, moves entities or input, steps the mission and compares
// the trace that the script's log calls build up. Each log adds its text and a semicolon, so one
// string shows both which callbacks ran and in what order.
class MissionWatches : public MissionScript
{
protected:
    // A plain entity with a script id and an object key, known to the unit registry.
    cBaseEntity* Entity(const char* scriptId, float x, float y = 0.0f, float z = 0.0f)
    {
        auto* entity = static_cast<cBaseEntity*>(Vision::Game().CreateEntity("cBaseEntity", VisVector_cl(x, y, z)));
        EXPECT_NE(entity, nullptr);
        // A function that returns a value cannot use a fatal assertion, so the failure is recorded
        // above and null is handed to the caller.
        if (!entity)
            return nullptr;
        // Id and key get the same text, which is why traces show pairs such as "tank_1:tank_1".
        // Both must be set before the registration below, which is given nothing but the entity to
        // take the names from.
        entity->SetScriptId(scriptId);
        entity->SetObjectKey(scriptId);
        cUnitRegistry::Instance()->RegisterEntityNames(*entity);
        // Hit point changes travel as messages addressed to the entity's network id.
        EXPECT_NE(Net().GetEntityTable()->Register(entity), 0u);
        return entity;
    }
    // The area gets an object key but no script id and is not put in the unit registry; the area
    // commands find it by that key.
    cAiCircleArea* Circle(const char* key, float x, float y, float radius)
    {
        auto* area = static_cast<cAiCircleArea*>(Vision::Game().CreateEntity("cAiCircleArea", VisVector_cl(x, y, 0)));
        EXPECT_NE(area, nullptr);
        if (!area)
            return nullptr;
        area->SetObjectKey(key);
        area->mRadius = radius;
        return area;
    }
    static void Move(cBaseEntity* entity, float x, float y = 0.0f, float z = 0.0f)
    {
        entity->SetPosition(VisVector_cl(x, y, z));
    }
    // Most watch commands take a short name that is joined to a fixed prefix: 'half' given to
    // CheckUnitHealth calls UnitHealth_half, and 't' given to StartTimer calls Timer_t.
    // CountDownTimer is given the whole function name, as with Done and Up.
    static constexpr const char* CALLBACKS =
        "function OnAreaEntered(m, area, key, id) log('in:' .. area .. ':' .. id) end\n"
        "function OnAreaLeaved(m, area, key, id) log('out:' .. area .. ':' .. id) end\n"
        "function UnitHealth_half(m) log('health:half') end\n"
        "function UnitHealth_gone(m) log('health:gone') end\n"
        "function PlayerArrive_near(m) log('arrive:near') end\n"
        "function PlayerArrive_high(m) log('arrive:high') end\n"
        "function PlayerArrive_nobody(m) log('arrive:nobody') end\n"
        "function PlayerLeave_far(m) log('leave:far') end\n"
        "function PlayerLeave_stay(m) log('leave:stay') end\n"
        "function Done(m) log('done:' .. m:GetDifficulty()) end\n"
        "function Up(m) log('up') end\n"
        "function Timer_t(m) log('timer') end\n";
};
}

// The first evaluation is the first step; the next ones come every tenth step.
TEST_F(MissionWatches, AreaWatchesFireOnCrossingsSampledFinerThanTheArea)
{
    ASSERT_NE(Circle("Zone", 0, 0, 10), nullptr);
    cBaseEntity* stayer = Entity("stayer", 0);
    cBaseEntity* mover = Entity("mover", 0);
    cBaseEntity* runner = Entity("runner", -100);
    cBaseEntity* skipper = Entity("skipper", 100);
    ASSERT_TRUE(Load(CALLBACKS));
    // The optional true for the stayer asks for a real entry from outside. Without it, as for the
    // mover, a unit that already stands inside counts as entering once it moves.
    ASSERT_TRUE(Run("self:CheckAreaEnter('Zone', 'stayer', true) self:CheckAreaEnter('Zone', 'mover')\n"
                    "self:CheckAreaEnter('Zone', 'runner') self:CheckAreaLeave('Zone', 'mover')\n"
                    "self:CheckAreaEnter('Zone', 'skipper') self:CheckAreaEnter('Nowhere', 'stayer')"));
    ASSERT_EQ(Mission().GetAreaWatches().size(), 5u) << "an unknown area watches nothing";
    Move(stayer, 1);     // starts inside and stays: no entry from outside
    Move(mover, 2);      // already inside: an entry once it moves
    // Both ends of this path lie 90 outside the circle of radius 10, so comparing end positions
    // alone would miss the entry. Points between them have to be sampled.
    Move(runner, 100);   // through the whole area between two evaluations
    Move(skipper, 100.005f);   // under 0.01: no evaluation at all
    StepMission(1);
    EXPECT_EQ(Trace(), "in:Zone:mover;in:Zone:runner;");
    // The mover's leave watch is still set, since its entry watch was a separate one. Going from 2
    // to 50 passes the radius of 10 and fires it on the next evaluation, ten steps later.
    Move(mover, 50);
    StepMission(10);
    EXPECT_EQ(Trace(), "in:Zone:mover;in:Zone:runner;out:Zone:mover;");
    // Five were set; two entries and one leave have fired, which leaves the entry watches of the
    // stayer and the skipper.
    ASSERT_EQ(Mission().GetAreaWatches().size(), 2u) << "fired watches are gone";
    // A teleport is no crossing.
    Move(skipper, 0);
    // Takes the new place as the last known position. Without this call the jump from about 100 to
    // 0 would look like a path into the zone and raise an entry.
    Mission().UpdateAreaWatchPositions(skipper);
    Move(stayer, 60);
    StepMission(10);
    EXPECT_EQ(Trace(), "in:Zone:mover;in:Zone:runner;out:Zone:mover;");
    // Watches are removed per unit, and one call takes several names split by semicolons.
    ASSERT_TRUE(Run("self:UncheckAreaEnter('Zone', 'stayer;skipper')"));
    EXPECT_TRUE(Mission().GetAreaWatches().empty());
}

TEST_F(MissionWatches, HealthWatchesFireOneAPassOnTheMeanOfTheUnitsLeft)
{
    cBaseEntity* first = Entity("h1", 0);
    cBaseEntity* second = Entity("h2", 0);
    ASSERT_TRUE(Load(CALLBACKS));
    // The second watch names no existing unit, so its health reads as 0 and falls below the limit
    // of 1 on the first pass. The first watch stays, as both its units are still unhurt.
    ASSERT_TRUE(Run("self:CheckUnitHealth('half', 'h1;h2', 50) self:CheckUnitHealth('gone', 'nobody', 1)"));
    StepMission(1);
    EXPECT_EQ(Trace(), "health:gone;") << "no unit left counts as no health";
    // The mean is (10 + 60) / 2 = 35, below the limit of 50, although the second unit alone would
    // not reach it.
    first->SetHPPercent(10);
    second->SetHPPercent(60);
    StepMission(10);
    EXPECT_EQ(Trace(), "health:gone;health:half;") << "the mean of 10 % and 60 % is below 50 %";
    EXPECT_TRUE(Mission().GetUnitHealthWatches().empty());
}

TEST_F(MissionWatches, PlayerArriveAndLeaveMeasureToTheNearestLivingUnit)
{
    Entity("post", 100, 0, 50);
    Entity("far_post", 500, 0, 0);
    ASSERT_TRUE(Load(CALLBACKS));
    // The fourth argument of 'high' switches to 3D distance. From the player at the origin, the
    // post at (100, 0, 50) is 100 away horizontally and about 111.8 in space. So 'near' with 120
    // arrives, 'high' with 105 does not, and 'far' with 90 has been left. 'stay' remains because
    // its nearest post is within 150, even though the other is 500 away.
    ASSERT_TRUE(Run("self:CheckPlayerArrive('high', 'post', 105, true) self:CheckPlayerArrive('near', 'post;far_post', 120)\n"
                    "self:CheckPlayerArrive('nobody', 'ghost', 1)\n"
                    "self:CheckPlayerLeave('far', 'post', 90) self:CheckPlayerLeave('stay', 'post;far_post', 150)"));
    StepMission(1);
    // 'high' measures 3D (about 112), the others horizontally; a watch of no living unit
    // arrives at once.
    EXPECT_EQ(Trace(), "arrive:near;arrive:nobody;leave:far;");
    EXPECT_EQ(Mission().GetPlayerArriveWatches().size(), 1u);
    EXPECT_EQ(Mission().GetPlayerLeaveWatches().size(), 1u);
    // The player is now level with the post and 60 from it in space, inside the 105 of 'high'. The
    // leave watch 'stay' is still not met.
    Move(mPlayerUnit, 40, 0, 50);
    StepMission(10);
    EXPECT_EQ(Trace(), "arrive:near;arrive:nobody;leave:far;arrive:high;");
}

TEST_F(MissionWatches, TheCountDownEndsOnItsWholeSecondsAndCallsItsFunctionOnce)
{
    ASSERT_TRUE(Load(CALLBACKS));
    // Arguments are the limit in seconds, the direction (-1 down, 1 up, 0 stopped), the function
    // to call and whether to show a bar. A count-down starts at its limit.
    ASSERT_TRUE(Run("self:CountDownTimer(2, -1, 'Done', false)"));
    EXPECT_FLOAT_EQ(Mission().GetCountDown().mValue, 2.0f);
    StepMission(20);   // 1.5 and 1.0 left: whole seconds still 1
    EXPECT_EQ(Trace(), "");
    // This step is the third evaluation, after steps 1 and 11. Each takes half a second, so 0.5 is
    // left, the whole seconds become 0 and the timer ends.
    StepMission(1);
    // Only the beginning is looked for, because Done appends the difficulty, which is not fixed
    // here.
    EXPECT_NE(Trace().find("done:"), std::string::npos);
    // Direction 0 marks the timer as stopped, so the steps that follow cannot call the function
    // again.
    EXPECT_EQ(Mission().GetCountDown().mDirection, 0);
    StepMission(30);
    EXPECT_EQ(Trace().find("done:", Trace().find("done:") + 1), std::string::npos) << "once";
    // Counting up as a bar, with the optional icon missing.
    ASSERT_TRUE(Run("trace = '' self:CountDownTimer(1, 1, 'Up', true)"));
    // Ten steps hold one evaluation, which brings the value to 0.5; the next ten bring it to the
    // limit of 1.
    StepMission(10);
    EXPECT_EQ(Trace(), "") << "half a second up";
    StepMission(10);
    EXPECT_EQ(Trace(), "up;");
    ASSERT_TRUE(Run("trace = '' self:CountDownTimer(1, 0, 'Up', false, 3)"));
    StepMission(30);
    EXPECT_EQ(Trace(), "") << "a timer that does not run never ends";
    // A name the record cannot hold is refused; a limit past the int range is held to the largest.
    ASSERT_TRUE(Run("self:CountDownTimer(5, -1, 'Up', false)"));
    // The command still succeeds for the script although its 40-letter name is refused. The
    // earlier limit of 5 shows that nothing of the new timer was taken over, not even its valid
    // limit.
    ASSERT_TRUE(Run("self:CountDownTimer(1, -1, string.rep('x', 40), false)"));
    EXPECT_EQ(Mission().GetCountDown().mLimit, 5) << "the running timer stays";
    ASSERT_TRUE(Run("self:CountDownTimer(2147483647, -1, 'Up', false)"));
    StepMission(30);
    EXPECT_EQ(Trace(), "") << "a huge count-down does not end at once";
    // The limit is held to one million seconds, so values far above it neither overflow nor end
    // the timer early.
    EXPECT_EQ(Mission().GetCountDown().mLimit, 1000000);

    struct cCase
    {
        float seconds;
        const char* clock;
    };
    // Seconds are cut, not rounded, so 59.9 still shows 59, and 754 is 12 times 60 plus 34.
    // Negative values and NaN show zero, which keeps them away from the conversion to whole
    // numbers.
    const cCase cases[] = {{0.0f, "00:00"},  {59.9f, "00:59"}, {61.0f, "01:01"},
                           {754.0f, "12:34"}, {-5.0f, "00:00"}, {NAN, "00:00"}};
    for (const cCase& test : cases)
    {
        char clock[16];
        cMission::FormatCountDownClock(test.seconds, clock, sizeof(clock));
        EXPECT_STREQ(clock, test.clock) << test.seconds;
    }
}

TEST_F(MissionWatches, PlayerKeysRunTheEarliestWatchOfTheActiveControl)
{
    ASSERT_TRUE(Load(""));
    ASSERT_TRUE(Run("self:PlayerKeyPress('Zoom', 'log(\"zoom1\")') self:PlayerKeyPress('Chaff', 'log(\"chaff\")')\n"
                    "self:PlayerKeyPress('Zoom', 'log(\"zoom2\")')"));
    // An unknown control name is a script error, unlike a bad timer name, and the message carries
    // the command's name.
    EXPECT_FALSE(Run("self:PlayerKeyPress('Jump', 'log(1)')"));
    EXPECT_NE(LastError().find("PlayerKeyPress: no control"), std::string::npos) << LastError();
    cPlayer& player = *MyGameManager::GlobalManager().GetPlayer(0);
    // 21 is the code of Zoom and 13 below that of Chaff. Key watches are looked at on each step,
    // not just on every tenth.
    player.SetInputValue(21, 0.03f);
    StepMission(1);
    EXPECT_EQ(Trace(), "") << "0.04 is the threshold";
    // A full negative deflection counts as pressed, so the threshold applies to the size of the
    // value and not to its sign.
    player.SetInputValue(21, -1.0f);
    StepMission(1);
    EXPECT_EQ(Trace(), "zoom1;");
    // The control is still held. Just one watch of a control fires per step and is then removed,
    // so the second one gets its turn now without a new press.
    StepMission(1);
    EXPECT_EQ(Trace(), "zoom1;zoom2;");
    player.SetInputValue(21, 0.0f);
    // Sets no new watch but removes the one that would have logged "chaff", so pressing 13 below
    // leaves the trace as it was.
    ASSERT_TRUE(Run("self:PlayerKeyPress('Chaff', '')"));
    player.SetInputValue(13, 1.0f);
    StepMission(2);
    EXPECT_EQ(Trace(), "zoom1;zoom2;") << "an empty code ends the control's watches";
    player.SetInputValue(13, 0.0f);
    EXPECT_TRUE(Mission().GetPlayerKeyWatches().empty());
}

// The names are the player's input actions, each with its code; the pause map's names share
// codes with the play map's, and names of no action are refused.
TEST_F(MissionWatches, PlayerKeysNameThePlayersInputActions)
{
    ASSERT_TRUE(Load(""));
    struct cCase
    {
        const char* name;
        int trigger;   // -1: refused
    };
    // ChangeTarget and PauseBack both give 18, so a watch set under one name also answers to the
    // other. Matching respects case: "Forward" is known and "forward" is not. The empty name is
    // refused as well.
    const cCase cases[] = {{"Forward", 0},         {"AimDown", 31},     {"ChangeTarget", 18}, {"PauseBack", 18},
                           {"TimeBoost_Pad", 29},  {"MinimapBack", 21}, {"StartGame", 37},    {"forward", -1},
                           {"TurboBoost", -1},     {"", -1}};
    for (const cCase& c : cases)
    {
        const std::string call = std::string("self:PlayerKeyPress('") + c.name + "', 'log(1)')";
        EXPECT_EQ(Run(call.c_str()), c.trigger >= 0) << c.name;
        if (c.trigger >= 0)
        {
            // Must be fatal, because back() on an empty list is undefined. New watches are
            // appended, so the last one belongs to the name just set.
            ASSERT_FALSE(Mission().GetPlayerKeyWatches().empty()) << c.name;
            EXPECT_EQ(Mission().GetPlayerKeyWatches().back().mControl, c.trigger) << c.name;
        }
    }
}

// The mouse wheel steps the driving player's secondary weapons: up is "next", down "previous".
TEST_F(MissionWatches, TheWheelRunsTheSecondaryWeaponKeyWatches)
{
    ASSERT_TRUE(Load(""));
    ASSERT_TRUE(Run("self:PlayerKeyPress('PrevWeaponSecondary', 'log(\"prev\")')\n"
                    "self:PlayerKeyPress('NextWeaponSecondary', 'log(\"next\")')"));
    VMousePC& mouse = VInputDeviceManagerPC::Get().GetMouse();
    // The mouse is one shared device, so it is cleared before and after to keep wheel turns from
    // passing between tests.
    mouse.Reset();
    mouse.TurnWheel(1.0f);
    StepMission(1);
    EXPECT_EQ(Trace(), "next;");
    mouse.BeginFrame();
    // Two notches down still give a single "prev".
    mouse.TurnWheel(-2.0f);
    StepMission(1);
    EXPECT_EQ(Trace(), "next;prev;");
    mouse.Reset();
}

TEST_F(MissionWatches, NothingRunsWithoutADrivingPlayerUnit)
{
    ASSERT_TRUE(Load(CALLBACKS));
    ASSERT_TRUE(Run("self:StartTimer('t', 0.5)"));
    // Thirty steps are well past the timer's half second, yet its callback is held back while the
    // player has no unit.
    MyGameManager::GlobalManager().GetPlayer(0)->SetControlledUnit(nullptr);
    StepMission(30);
    EXPECT_EQ(Trace(), "");
    MyGameManager::GlobalManager().GetPlayer(0)->SetControlledUnit(mPlayerUnit);
    // One step after the unit is back the timer fires, so its waiting time ran out in the meantime
    // and did not start afresh.
    StepMission(1);
    EXPECT_EQ(Trace(), "timer;");
}

TEST_F(MissionWatches, ALostResultRaisesTheNetworkEndFlag)
{
    ASSERT_TRUE(Load(""));
    // Cleared first so that the flag found raised later can only come from this result, and
    // cleared again at the end so it does not outlast the test.
    Net().SetEndFlag(false);
    ASSERT_TRUE(Run("self:SetMissionFailed(0.1)"));
    StepMission(10);
    EXPECT_STREQ(Mission().GetResultName(), "lost");
    EXPECT_TRUE(Net().GetEndFlag());
    Net().SetEndFlag(false);
}

TEST_F(MissionWatches, ModulesGameAndTextShareTheTextIds)
{
    ASSERT_TRUE(Load(""));
    struct cCase
    {
        const char* expression;
        const char* value;
    };
    // Each expression joins several constants into one text, so a row checks a group at once. The
    // two platform flags are joined without a comma, which makes "10" a 1 followed by a 0. Layout
    // constants such as ALIGN_LEFT_TOP exist in "game" but not in "Text", and an unknown name
    // reads as nil instead of raising an error.
    const cCase cases[] = {
        {"Text.text_min .. ',' .. Text.text_max .. ',' .. game.text_min .. ',' .. game.text_max", "0,2223,0,2223"},
        {"Text.AFG1_BRIE_LIN_01 .. ',' .. Text.MENU_START_GAME .. ',' .. Text.ERROR_MISSING_TEXT", "1,1431,1706"},
        // A row's own name beside its fixed one.
        {"game.ARMAMENT_ARMOUR .. ',' .. Text.ARMAMENT_GUN_RELOAD .. ',' .. game.HOW_TO_PLAY_GUI_0", "2144,2153,2144"},
        {"game.ALIGN_CENTER_CENTER .. ',' .. game.ab_MAX .. ',' .. game.aat_Civil", "4,33,14"},
        {"tostring(game.ANM_NONE == game.ANM_FIRST) .. ',' .. game.man_DefaultPathFollower", "true,1"},
        {"game.PLATFORM_IS_WIN32 .. game.PLATFORM_IS_PS3 .. ',' .. game.FadeOutEnd .. ',' .. game.ldm_Rocket", "10,3,3"},
        {"tostring(Text.ALIGN_LEFT_TOP) .. ',' .. tostring(Text.NO_SUCH_TEXT)", "nil,nil"},
    };
    for (const cCase& test : cases)
    {
        // The trace is emptied in the same chunk that logs, so each row is compared without the
        // output of earlier ones.
        ASSERT_TRUE(Run((std::string("trace = '' log(") + test.expression + ")").c_str())) << LastError();
        EXPECT_EQ(Trace(), std::string(test.value) + ";") << test.expression;
    }
    // Every id of "Text" has its value in "game" too.
    ASSERT_TRUE(Run("trace = '' local n = 0\n"
                    "for name, value in pairs(Text) do if game[name] ~= value then error(name) end n = n + 1 end\n"
                    "log(n)"))
        << LastError();
    int count = 0;
    (void)cTextIds::GetTable(count);
    int own = 0;
    (void)cTextIds::GetOwnRowNames(own);
    // The script counted the names in "Text": the fixed table, the rows' own names, and two more
    // for text_min and text_max. A name that appeared in both lists would make the count too
    // small.
    EXPECT_EQ(Trace(), std::to_string(count + own + 2) + ";");
    // Opening again builds the tables anew.
    ASSERT_TRUE(Run("Text.mine = 1 game.mine = 1"));
    (void)ScriptModule_OpenGame(VScriptManager::Global().GetLuaState());
    (void)ScriptModule_OpenText(VScriptManager::Global().GetLuaState());
    ASSERT_TRUE(Run("trace = '' log(tostring(Text.mine) .. tostring(game.mine))"));
    EXPECT_EQ(Trace(), "nilnil;");
}

TEST_F(MissionWatches, TextIdsAscendAndNameTheirRows)
{
    int count = 0;
    const cTextIds::cEntry* table = cTextIds::GetTable(count);
    ASSERT_GT(count, 2000);
    // Strictly rising values also rule out two entries with one id. Fatal, so that a broken table
    // stops at the first bad pair and names it.
    for (int i = 1; i < count; ++i)
        ASSERT_LT(table[i - 1].mValue, table[i].mValue) << table[i].mName;
    // The bounds 0 and 2223 are not ids themselves: the first row is at least 1 and the last stays
    // below the maximum.
    EXPECT_GE(table[0].mValue, cTextIds::TEXT_MIN + 1);
    EXPECT_LT(table[count - 1].mValue, cTextIds::TEXT_MAX);
    struct cCase
    {
        const char* name;
        int id;
    };
    const cCase cases[] = {{"AFG1_BRIE_LIN_01", 1}, {"MENU_START_GAME", 1431}, {"ERROR_MISSING_TEXT", 1706},
                           {"AGF1_HINT_TIMER_END", 1852}, {"ACHIEVEMENT_POKEEYE_DESC", 2214}};
    for (const cCase& test : cases)
    {
        // Looked up both ways, so name and id have to lead to each other.
        EXPECT_EQ(cTextIds::Find(test.name), test.id) << test.name;
        EXPECT_STREQ(cTextIds::GetName(test.id), test.name);
    }
    // The bounds are offered to scripts as constants but are not rows of the table. Find answers
    // -1 for unknown and null names, and GetName answers null for ids without a row.
    EXPECT_EQ(cTextIds::Find("text_max"), -1);
    EXPECT_EQ(cTextIds::Find(nullptr), -1);
    EXPECT_EQ(cTextIds::GetName(0), nullptr);
    EXPECT_EQ(cTextIds::GetName(1527), nullptr) << "a gap between two runs";
    EXPECT_EQ(cTextIds::GetName(2223), nullptr);
}

// Optional trailing arguments are overloads: each shorter form passes its default.
TEST_F(MissionWatches, OverloadsPickTheirVariantByCountAndKind)
{
    ASSERT_TRUE(Load(""));
    // The first call leaves out the last argument and so gets false for counting respawning units;
    // the second passes true. The two watches keep the order in which they were set.
    ASSERT_TRUE(Run("self:CheckUnitKilled('a', 'x', 2) self:CheckUnitKilled('b', 'x', 0, true)"));
    ASSERT_EQ(Mission().GetUnitKilledWatches().size(), 2u);
    EXPECT_EQ(Mission().GetUnitKilledWatches()[0].mCount, 2);
    EXPECT_FALSE(Mission().GetUnitKilledWatches()[0].mCountRespawning);
    EXPECT_TRUE(Mission().GetUnitKilledWatches()[1].mCountRespawning);
    struct cCase
    {
        const char* code;
        bool runs;
    };
    // A number (or a text that reads as one) is a trigger; a one-letter text a key.
    const cCase cases[] = {
        {"self:DebugKeyPress(1, 'x')", true},   {"self:DebugKeyPress('1', 'x')", true},
        {"self:DebugKeyPress('12', 'x')", true}, {"self:DebugKeyPress('y', 'x')", true},
        {"self:DebugKeyPress(36, 'x')", true},  {"self:DebugKeyPress(40, 'x')", false},
        {"self:DebugKeyPress('9', 'x')", true},  // read as the number 9: a trigger
        {"self:DebugKeyPress('Z', 'x')", false}, {"self:DebugKeyPress(true, 'x')", false},
        {"self:SetMissionSuccessful()", false},  {"self:CheckUnitKilled('a', 'x')", false},
        {"self:CountDownTimer(1, 1, 'f', false, 2, 3)", false},
    };
    for (const cCase& test : cases)
        EXPECT_EQ(Run(test.code), test.runs) << test.code << ": " << LastError();
    EXPECT_FALSE(Run("self:CountDownTimer(1, 1)"));
    // When no form fits, the error lists the possible ones. The full form with its optional last
    // int must be among them, on a line of its own.
    EXPECT_NE(LastError().find("    CountDownTimer(cMission *,int const,int const,char const *,bool const,int const)\n"),
              std::string::npos)
        << LastError();
}

TEST_F(MissionWatches, CompletedObjectivesCountOnceInBothPlayersStatistics)
{
    ASSERT_TRUE(Load("function Init(m)\n"
                     "  m:RegisterObjective('main', 1, 2, true) m:RegisterObjective('side', 1, 2, false)\n"
                     "  m:SetObjectiveState('main', game.os_Active) m:SetObjectiveState('side', game.os_Active)\n"
                     "end\n"));
    // Completing 'main' a second time must not count again, and overriding 'side' to failed after
    // its completion must not take its count back. Both numbers therefore end at 1.
    ASSERT_TRUE(Run("self:SetObjectiveState('main', game.os_Completed) self:SetObjectiveState('side', game.os_Completed)\n"
                    "self:SetObjectiveState('main', game.os_Completed) self:OverrideObjectiveState('side', game.os_Failed)"));
    StepMission(2);
    // Both player slots are read, since the counts go to each player and not just to the one who
    // drives.
    for (int index = 0; index < 2; ++index)
    {
        const cGameStatistics& statistics = MyGameManager::GlobalManager().GetPlayer(index)->GetStatistics();
        EXPECT_EQ(statistics.mPrimaryObjectivesCompleted, 1) << "player " << index;
        EXPECT_EQ(statistics.mSecondaryObjectivesCompleted, 1) << "player " << index;
    }
}

// Collision reports wait for the slow tick; a pair whose entity went meanwhile raises
// nothing, and a flood of reports within one tick is cut at the cap.
TEST_F(MissionWatches, UnitCollisionsReachTheScriptOnTheSlowTick)
{
    cBaseEntity* tank = Entity("tank_1", 0);
    cBaseEntity* hut = Entity("hut_1", 50);
    cBaseEntity* fence = Entity("fence_1", 90);
    ASSERT_TRUE(tank && hut && fence);
    ASSERT_TRUE(Load("function Event_UnitCollision(m, id, key, otherId, otherKey)"
                     " log(id .. ':' .. key .. '>' .. otherId .. ':' .. otherKey) end\n"));
    // Steps are counted from here: with the slow tick just used up, the next one comes on the
    // tenth step after it, which the 9 and 1 below split exactly.
    StepMission(1);   // the first slow tick
    // A report carries handles, not pointers, so it can wait in the queue while one of its
    // entities is removed.
    auto report = [](const cBaseEntity* unit, const cBaseEntity* victim) {
        cMsgUnitCollisionEvent msg;
        msg.mUnit = unit->GetHandle();
        msg.mVictim = victim->GetHandle();
        Mission().OnMsgUnitCollisionEvent(msg);
    };
    report(tank, hut);
    report(tank, fence);
    fence->Free();
    // Free by itself may leave the entity in the scene until the removed ones are collected. This
    // makes sure it is gone before the tick that resolves the handles.
    Vision::Game().FreeRemovedEntities();
    StepMission(9);
    EXPECT_EQ(Trace(), "") << "raised on the slow tick only";
    StepMission(1);
    EXPECT_EQ(Trace(), "tank_1:tank_1>hut_1:hut_1;");
    // The tick empties the whole queue, including the report about the fence that raised nothing.
    EXPECT_EQ(Mission().GetUnitCollisionEventCount(), 0u);
    StepMission(10);
    EXPECT_EQ(Trace(), "tank_1:tank_1>hut_1:hut_1;") << "each report is raised once";

    // The same pair is reported again and again, and the count still rises to the cap, so equal
    // reports are not merged. The five beyond the cap are dropped.
    for (size_t i = 0; i < cMission::MAX_UNIT_COLLISION_EVENTS + 5; ++i)
        report(tank, hut);
    EXPECT_EQ(Mission().GetUnitCollisionEventCount(), cMission::MAX_UNIT_COLLISION_EVENTS);
    // A reset discards reports still waiting, so they cannot reach the script afterwards.
    Mission().Reset();
    EXPECT_EQ(Mission().GetUnitCollisionEventCount(), 0u);
}

// Events the units raise reach the script by name, with their formats.
TEST_F(MissionWatches, UnitEventsReachTheScript)
{
    ASSERT_TRUE(Load("function Event_RadarDetected(m) log('radar') end\n"
                     "function Event_BuildingAlert(m, key, id) log('alert:' .. key .. ':' .. id) end\n"
                     "function Event_AirPlaneOnPathCompleted(m, key, id) log('plane:' .. key .. ':' .. id) end\n"));
    Mission().RaiseRadarDetected();
    Mission().RaiseBuildingAlert("Bunker", "bunker_1");
    // A null key reaches the script as an empty text, which gives the two colons in a row in
    // "plane::jet". These events are raised at once; no step is needed before the trace is read.
    Mission().RaiseAirPlaneOnPathCompleted(nullptr, "jet");
    EXPECT_EQ(Trace(), "radar;alert:Bunker:bunker_1;plane::jet;");
}

// The action area's watch, stepped by the player's post-think as the game steps it: each
// crossing reaches the script one step late, and leaving sounds the cue at the unit.
TEST_F(MissionWatches, TheActionAreaTellsTheScriptOfEachCrossingAStepLate)
{
    auto* area = static_cast<cAiRectArea*>(Vision::Game().CreateEntity("cAiRectArea", VisVector_cl(0, 0, 0)));
    ASSERT_NE(area, nullptr);
    area->SetObjectKey("Field");
    area->mLength = 100.0f;
    area->mWidth = 50.0f;
    mPlayerUnit->SetScriptId("gunship");
    // The cue's event name comes from this setting, so it is written before the script sets the
    // area, and the sound is later checked against the same text.
    MyGameManager::GlobalManager().GetSettings()->GetGroup("Sound").SetString("ActionAreaLeft", "cockpit/action_area_left");
    ASSERT_TRUE(Load("function PlayerEnteredActionArea(m, area, key, id) log('in:' .. area .. ':' .. key .. ':' .. id) end\n"
                     "function PlayerLeavedActionArea(m, area, key, id) log('out:' .. area .. ':' .. key .. ':' .. id) end\n"));
    ASSERT_TRUE(Run("self:SetPlayerActionArea('Field')"));
    cPlayer& player = *MyGameManager::GlobalManager().GetPlayer(0);
    ASSERT_EQ(player.GetActionArea(), area);
    // Runs the player's post-think inside a fixture step, so the watch is driven without
    // StepMission.
    const auto step = [&player] { Step([&player] { player.PostThink(); }); };

    step();   // the unit stands inside: seen now, told on the next step
    EXPECT_EQ(Trace(), "");
    step();
    EXPECT_EQ(Trace(), "in:Field:PlayerEntity:gunship;");
    step();
    EXPECT_EQ(Trace(), "in:Field:PlayerEntity:gunship;") << "staying inside tells nothing";

    // 150 is beyond the 100 that the area reaches along x. The first step notices this and the
    // second tells the script and starts the sound, so the start count is still 0 in between.
    Move(mPlayerUnit, 150.0f, 0.0f, 30.0f);
    step();
    EXPECT_EQ(Trace(), "in:Field:PlayerEntity:gunship;");
    EXPECT_EQ(player.GetActionAreaLeftSound().GetStartCount(), 0);
    step();
    EXPECT_EQ(Trace(), "in:Field:PlayerEntity:gunship;out:Field:PlayerEntity:gunship;");
    EXPECT_EQ(player.GetActionAreaLeftSound().GetStartCount(), 1) << "the cue sounds with the event";
    EXPECT_STREQ(player.GetActionAreaLeftSound().GetEventName(), "cockpit/action_area_left");
    EXPECT_EQ(player.GetActionAreaLeftSound().GetPosition().x, 150.0f) << "at the unit";
    step();
    EXPECT_EQ(Trace(), "in:Field:PlayerEntity:gunship;out:Field:PlayerEntity:gunship;") << "once per crossing";

    // The rectangle is 100 long and 50 wide from its centre: 60 across its width is outside.
    Move(mPlayerUnit, 0.0f, 60.0f);
    // Two steps are taken so that a crossing, if one were seen, would also have been told. The
    // straight way from the last place passes over the rectangle, yet nothing is raised: unlike
    // the area watches, this one looks at where the unit stands and not at its path.
    step();
    step();
    EXPECT_EQ(Trace(), "in:Field:PlayerEntity:gunship;out:Field:PlayerEntity:gunship;");
    // 90 is within the 100 along x and 40 within the 50 along y. Were length and width full sizes,
    // with half on each side, this point would be outside.
    Move(mPlayerUnit, 90.0f, 40.0f);
    step();
    step();
    EXPECT_EQ(Trace(), "in:Field:PlayerEntity:gunship;out:Field:PlayerEntity:gunship;in:Field:PlayerEntity:gunship;");

    // Without an area nothing is watched.
    ASSERT_TRUE(Run("trace = '' self:SetPlayerActionArea('')"));
    EXPECT_EQ(player.GetActionArea(), nullptr);
    Move(mPlayerUnit, 500.0f, 0.0f);
    step();
    step();
    EXPECT_EQ(Trace(), "");
}

// A win ducks the game sound over its delay; when the delay is over the sound comes back to
// full over two seconds of sound time.
TEST_F(MissionWatches, AWonLevelsGameSoundFadesBackToFullWhenItsDelayIsOver)
{
    cSoundManager& sound = *GetSoundManager();
    ASSERT_TRUE(Load(""));
    ASSERT_TRUE(Run("self:SetMissionSuccessful(0.5)"));
    StepMission(2);
    ASSERT_STREQ(Mission().GetResultName(), "won");
    EXPECT_EQ(sound.GetGameVolumeTarget(), 0.0f) << "the win ducks the game sound";
    // The fade runs on sound time, which is advanced here by hand; mission steps alone do not move
    // the volume.
    sound.StepGameVolumeFade(0.5f);
    EXPECT_EQ(sound.GetGameVolume(), 0.0f);
    // The number of fades is remembered so that a refused request can be told from one that was
    // accepted with the same target.
    const int fades = sound.GetGameVolumeFadeCount();
    sound.FadeGameVolume(0.7f, 0.1f);
    EXPECT_EQ(sound.GetGameVolumeFadeCount(), fades) << "no other fade while the won delay runs";

    // The half second of delay takes about ten steps. The bound of 20 keeps a delay that does not
    // run down from looping forever, and the assertion after it reports that case.
    for (int step = 0; step < 20 && Mission().GetEndDelay() > 0.0f; ++step)
        StepMission(1);
    ASSERT_EQ(Mission().GetEndDelay(), 0.0f);
    // Exactly one fade was added, so the return to full volume is started once, when the delay
    // reaches 0.
    EXPECT_EQ(sound.GetGameVolumeFadeCount(), fades + 1);
    EXPECT_EQ(sound.GetGameVolumeTarget(), 1.0f);
    EXPECT_EQ(sound.GetGameVolumeFadeSeconds(), 2.0f);
    sound.StepGameVolumeFade(1.0f);
    EXPECT_FLOAT_EQ(sound.GetGameVolume(), 0.5f) << "halfway after one of its two seconds";
    sound.StepGameVolumeFade(1.0f);
    EXPECT_EQ(sound.GetGameVolume(), 1.0f);
}

// The level's water height is the height of its water surface: the one the script names (by
// its key, in any case), else the scene's first; it is looked up until a surface gives it.
TEST_F(MissionWatches, TheWaterHeightComesFromTheWaterSurfaceTheScriptNames)
{
    ASSERT_TRUE(Load(""));
    ASSERT_TRUE(Run("self:SetWaterName('Pond')"));
    // A failed search is not remembered, so the same name can still find its surface once one is
    // created below.
    EXPECT_EQ(Mission().GetWaterHeight(), cMission::NO_WATER_HEIGHT) << "no surface: no water";
    VisBaseEntity_cl* lake = Vision::Game().CreateEntity("cWaterSurface", VisVector_cl(0, 0, -30));
    VisBaseEntity_cl* pond = Vision::Game().CreateEntity("cWaterSurface", VisVector_cl(100, 0, 5));
    ASSERT_NE(lake, nullptr);
    ASSERT_NE(pond, nullptr);
    lake->SetObjectKey("Lake");
    pond->SetObjectKey("Pond");
    EXPECT_EQ(Mission().GetWaterHeight(), 5.0f) << "found once the level has it";
    // Moving the surface alone changes nothing, since the height found first is kept. Setting a
    // name, even the same one in other letters, discards it and makes the next read search again.
    pond->SetPosition(VisVector_cl(100, 0, 50));
    EXPECT_EQ(Mission().GetWaterHeight(), 5.0f) << "kept until a new name asks again";
    ASSERT_TRUE(Run("self:SetWaterName('POND')"));
    EXPECT_EQ(Mission().GetWaterHeight(), 50.0f);
    ASSERT_TRUE(Run("self:SetWaterName('Sea')"));
    // The lake was created before the pond, so it is the scene's first surface and gives -30.
    EXPECT_EQ(Mission().GetWaterHeight(), -30.0f) << "an unknown name takes the first surface";
    // Marks the height as not yet looked up, so that a later read searches again and does not
    // return this test's -30.
    Mission().mWaterHeightValid = false;
    Mission().mWaterHeight = cMission::NO_WATER_HEIGHT;
    Mission().mWaterName = "Ocean";
}
