/*
 * Checks how running behaviours react to two kinds of notice, a soldier event and a close impact,
 * and which functions the state machine tables hold for them. The fixture registers the roaming
 * behaviours and the event functions, then the table test puts one fresh unit per case into a
 * behaviour and step, sends the notice and reads back the next step, the panic and the unit range.
 * The panic manager is a singleton and is therefore reset around each test.
 */
#include "ai/units/AiUnitTestSupport.h"

#include "ai/behaviours/BehaviourEvents.h"
#include "ai/behaviours/RoamingBehaviours.h"
#include "ai/behaviours/StateMachineTables.h"
#include "ai/behaviours/cPanicComponent.h"

#include <gtest/gtest.h>

namespace
{
class BehaviourEvents : public AiUnitFixture
{
protected:
    BehaviourEvents() : AiUnitFixture("") {}

    void SetUp() override
    {
        AiUnitFixture::SetUp();
        if (HasFatalFailure())
            return;
        RoamingBehaviours_Register();
        BehaviourEvents_Register();
        // Reset here as well as in TearDown, so a panic left by an earlier test cannot count in
        // this one.
        cPanicComponentManager::Instance().Reset();
    }

    void TearDown() override
    {
        // Cleared before the base fixture takes down the units the panics belong to.
        cPanicComponentManager::Instance().Reset();
        AiUnitFixture::TearDown();
    }
};

// Selects the call the loop makes: NotifyBehaviourSoldierEvent for the first, OnCloseImpact for
// the second.
enum eNotice
{
    NOTICE_SOLDIER,
    NOTICE_IMPACT,
};
}

// What a notice does to the running behaviour: the next step it picks, the panic it starts.
TEST_F(BehaviourEvents, NoticesPickTheNextStepOrStartAPanicAsEachBehaviourReacts)
{
    struct cCase
    {
        int32_t behaviour;
        eNotice notice;
        bool panicAllowed;     // the behaviour's restart flag
        int32_t currentStep;
        int32_t next;          // the next step afterwards (the current one when untouched)
        bool panics;
    };
    // Rambo at step 1 shows the three outcomes: a soldier event picks step 3, an impact picks step
    // 4 and starts a panic, and an impact with the flag off leaves step 1 and no panic. Other rows
    // panic without a new step (Flee stays at 2) or change step without a panic (RespondToCover
    // goes from 0 to 2).
    const cCase cases[] = {
        {ab_Rambo, NOTICE_SOLDIER, true, 1, 3, false},
        {ab_Rambo, NOTICE_IMPACT, true, 1, 4, true},
        {ab_Rambo, NOTICE_IMPACT, false, 1, 1, false},            // no panic, no step
        {ab_RamboCover, NOTICE_SOLDIER, true, 0, 2, false},
        {ab_RamboCover, NOTICE_IMPACT, true, 0, 3, true},
        {ab_FleeAttack, NOTICE_SOLDIER, true, 1, 1, false},
        {ab_FleeAttack, NOTICE_IMPACT, true, 1, 1, true},
        {ab_Flee, NOTICE_IMPACT, true, 2, 2, true},
        {ab_PathWalker, NOTICE_IMPACT, true, 0, 0, true},
        {ab_PathAB_Attacker, NOTICE_IMPACT, true, 0, 0, true},
        {ab_RamboCoverChange, NOTICE_IMPACT, true, 0, 0, false},
        {ab_RamboCoverChange, NOTICE_SOLDIER, true, 0, 0, false},
        {ab_RamboLastActionHero, NOTICE_SOLDIER, true, 1, 1, false},
        {ab_RamboLastActionHero, NOTICE_IMPACT, true, 1, 3, true},
        {ab_Sniper, NOTICE_IMPACT, true, 1, 1, true},
        {ab_PathAB_StopAtAttack, NOTICE_IMPACT, true, 1, 1, true},
        {ab_RespondToCover, NOTICE_IMPACT, true, 0, 2, false},
        {ab_RespondToCover, NOTICE_SOLDIER, true, 0, 0, false},
        {ab_ShilkaBoss, NOTICE_IMPACT, true, 1, 2, false},
        {ab_ShilkaBoss, NOTICE_IMPACT, true, 2, 2, false},
        {ab_ShilkaBoss, NOTICE_IMPACT, true, 3, 3, false},
    };
    float x = 0.0f;
    for (const cCase& c : cases)
    {
        x += 1000.0f;                      // each far from the others
        cAiUnit* unit = MakeUnit("Enemy", VisVector_cl(x, 0.0f, 0.0f));
        ASSERT_NE(unit, nullptr);
        // The behaviour is set before the step, because a step number only has meaning within the
        // chosen behaviour.
        ASSERT_TRUE(unit->SetStateMachine(c.behaviour));
        unit->SetFsmStep(c.currentStep);
        unit->SetBehaviourRestartFlag(c.panicAllowed);
        // Read after the behaviour is set and before the notice, so a difference later on comes
        // from the notice alone.
        const float range = unit->GetUnitRange();
        if (c.notice == NOTICE_SOLDIER)
            unit->NotifyBehaviourSoldierEvent();
        else
            unit->OnCloseImpact(VisVector_cl(x + 10.0f, 0.0f, 0.0f, 1.0f));
        EXPECT_EQ(unit->GetActiveStepRow().mNext, c.next) << c.behaviour << " step " << c.currentStep;
        EXPECT_EQ(unit->IsPanicking(), c.panics) << c.behaviour << " step " << c.currentStep;
        // An impact moves the Shilka boss from step 1 to 2 and raises its range to 999999. At
        // steps 2 and 3 both step and range stay, as the range does in the other behaviours.
        const bool alerted = c.behaviour == ab_ShilkaBoss && c.currentStep < 2;
        EXPECT_EQ(unit->GetUnitRange(), alerted ? 999999.0f : range) << c.behaviour << " step " << c.currentStep;
    }
}

TEST_F(BehaviourEvents, EventSlotsKeepTheirUpdateFunctionsAndTheHelicoptersStayEmpty)
{
    EXPECT_EQ(StateMachine_GetEventFunction(ab_Rambo), &FsmEvent_Rambo);
    EXPECT_EQ(StateMachine_GetEventFunction(ab_Flee), &FsmEvent_PanicOnCloseImpact);
    EXPECT_EQ(StateMachine_GetEventFunction(ab_ShilkaBoss), &FsmEvent_Shilka_Boss);
    EXPECT_EQ(StateMachine_GetUpdateFunction(ab_PatrolRandom), &FsmUpdate_PatrolRandom);
    // Registration has to be repeatable: a second run must not clear or replace the update
    // function already in the slot.
    BehaviourEvents_Register();
    EXPECT_EQ(StateMachine_GetUpdateFunction(ab_PatrolRandom), &FsmUpdate_PatrolRandom) << "registering twice";
    // These behaviours are expected to have no update function, so code that fetches one by id
    // must be ready for null.
    for (int32_t id : {ab_CircleAround, ab_Heli_Agressive, ab_Heli_HindBoss, ab_Heli_TargetsLocker,
                       ab_Heli_CircleAttack, ab_CutscenePathWalker})
        EXPECT_EQ(StateMachine_GetUpdateFunction(id), nullptr) << id;
}
