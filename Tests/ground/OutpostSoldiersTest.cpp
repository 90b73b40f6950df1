#include "ai/units/OutpostAiFixture.h"

#include "MyGameManager.h"
#include "ai/nav/cAiArea.h"
#include "ai/ground/cMachineGunAI.h"
#include "ai/nav/cSimpleDriverWithAvoidance.h"
#include "entities/cPhysXEntity.h"

#include "Vision/VTransitionStateMachine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
class OutpostSoldiers : public OutpostAiFixture
{
};

bool IsFinite(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}

// A minute of play: the four soldiers of the field roam it on foot, never leaving it, their
// feet on the ground all the way.
TEST_F(OutpostSoldiers, TheFieldSoldiersRoamInsideTheirAreaWithTheirFeetOnTheGround)
{
    struct cWalker
    {
        cMachineGunAI* unit = nullptr;
        VisVector_cl start;
        float travelled = 0.0f;
        float farthest = 0.0f;
        VisVector_cl last;
    };
    std::vector<cWalker> walkers;
    const cAiArea* field = nullptr;
    for (const char* id : {"soldier_1", "soldier_2", "soldier_3", "soldier_4"})
    {
        auto* soldier = dynamic_cast<cMachineGunAI*>(Unit(id));
        ASSERT_NE(soldier, nullptr) << id;
        ASSERT_NE(dynamic_cast<cSimpleDriverWithAvoidance*>(soldier->GetDriver()), nullptr) << id;
        field = soldier->GetCurrentArea();
        ASSERT_NE(field, nullptr) << id;
        EXPECT_STREQ(field->GetObjectKey(), "SoldierField");
        walkers.push_back({soldier, soldier->GetPosition(), 0.0f, 0.0f, soldier->GetPosition()});
    }

    EnterPlay();
    const MyGameManager& game = MyGameManager::GlobalManager();
    const int frames = static_cast<int>(60.0 / FRAME_SECONDS);
    for (int frame = 0; frame < frames; ++frame)
    {
        RunFrame();
        for (cWalker& w : walkers)
        {
            ASSERT_TRUE(w.unit->IsAlive()) << w.unit->GetScriptId().AsChar() << " frame " << frame;
            const VisVector_cl at = w.unit->GetPosition();
            ASSERT_TRUE(IsFinite(at)) << frame;
            ASSERT_TRUE(field->IsInsideWithMargin(at, 1.0f))
                << w.unit->GetScriptId().AsChar() << " left the field at " << at.x << ", " << at.y << " frame " << frame;
            const float ground = game.GetTerrainHeight(at);
            ASSERT_NEAR(at.z, ground, 0.5f) << w.unit->GetScriptId().AsChar() << " frame " << frame;
            w.travelled += std::hypot(at.x - w.last.x, at.y - w.last.y);
            w.farthest = std::fmax(w.farthest, std::hypot(at.x - w.start.x, at.y - w.start.y));
            w.last = at;
        }
    }
    for (const cWalker& w : walkers)
    {
        EXPECT_GT(w.travelled, 200.0f) << w.unit->GetScriptId().AsChar() << " hardly walked";
        EXPECT_GT(w.farthest, 50.0f) << w.unit->GetScriptId().AsChar() << " stayed where it stood";
    }
}

// The soldiers animate through their transition state machine: they start standing, and a
// new animation blends in before the soldier counts as aimed.
TEST_F(OutpostSoldiers, ANewAnimationBlendsInAndAimingWaitsForTheBlend)
{
    auto* soldier = dynamic_cast<cMachineGunAI*>(Unit("soldier_1"));
    ASSERT_NE(soldier, nullptr);
    VTransitionStateMachine* machine = soldier->GetTransitionStateMachine();
    ASSERT_NE(machine, nullptr) << "a soldier with its model animates";
    EXPECT_STREQ(machine->GetStateName(), "Gun_Idle1") << "the starting animation \"Stand\"";
    EXPECT_TRUE(soldier->IsAimedToFire());

    soldier->SetAnimState(5, 0);   // attack
    soldier->UpdateAnimation();
    EXPECT_STREQ(machine->GetStateName(), "Gun_Attack");
    EXPECT_FALSE(soldier->IsAimedToFire()) << "still blending";
    EXPECT_FALSE(soldier->IsWeaponAttachPointAimed(0));
    int steps = 1;
    while (!soldier->IsAimedToFire() && steps < 100)
    {
        soldier->UpdateAnimation();
        ++steps;
    }
    EXPECT_EQ(steps, 4) << "0.2 s of blend at 0.05 s a step";
    // A request for animation 0 (an empty pool) keeps the animation that plays.
    soldier->SetAnimState(0, 0);
    soldier->UpdateAnimation();
    EXPECT_STREQ(machine->GetStateName(), "Gun_Attack");
    // Reversed playback runs the control backwards.
    soldier->SetAnimState(4, 1);
    soldier->SetAnimSpeed(1.5f);
    soldier->UpdateAnimation();
    for (int i = 0; i < 5; ++i)
        soldier->UpdateAnimation();
    ASSERT_NE(machine->GetActiveControl(), nullptr);
    EXPECT_STREQ(machine->GetStateName(), "Gun_Walk");
    EXPECT_FLOAT_EQ(machine->GetActiveControl()->GetSpeed(), -1.5f);
}

// Dropped from the winch, a soldier falls until it is less than two collision radii above the
// ground, then stands, takes its behaviour back and walks to the ground below.
TEST_F(OutpostSoldiers, AWinchDroppedSoldierSettlesBelowTwoRadiiAndTakesItsBehaviourBack)
{
    auto* soldier = dynamic_cast<cMachineGunAI*>(Unit("soldier_2"));
    ASSERT_NE(soldier, nullptr);
    EnterPlay();
    const int behaviour = soldier->GetStateMachine();
    ASSERT_NE(behaviour, cAiUnit::BEHAVIOUR_NONE);
    const float radius = soldier->GetCollisionRadius();
    ASSERT_GT(radius, 0.0f);
    // The outpost's enemy capsule is 25/25/130: the radius is the larger of x and z.
    EXPECT_FLOAT_EQ(radius, 130.0f);
    const MyGameManager& game = MyGameManager::GlobalManager();
    VisVector_cl at = soldier->GetPosition();
    const float ground = game.GetTerrainHeight(at);

    soldier->OnWinchPickUp();
    EXPECT_EQ(soldier->GetWinchState(), behaviour + 1);
    EXPECT_EQ(soldier->GetStateMachine(), cAiUnit::BEHAVIOUR_NONE);
    at.z = ground + 3.0f * radius;
    soldier->SetPosition(at);
    soldier->OnWinchDrop();
    EXPECT_EQ(soldier->GetWinchState(), behaviour + 1 + cMachineGunAI::WINCH_DROPPED);
    const int dropped = CountEvents("InfantryDropped");
    struct cRow
    {
        float heightInRadii;
        bool settled;
    };
    for (const cRow row : {cRow{3.0f, false}, cRow{2.0f, false}, cRow{1.9f, true}})
    {
        at.z = ground + row.heightInRadii * radius;
        soldier->SetPosition(at);
        soldier->ThinkAlive();
        EXPECT_EQ(soldier->GetWinchState() == 0, row.settled) << row.heightInRadii << " radii up";
    }
    EXPECT_EQ(soldier->GetStateMachine(), behaviour);
    EXPECT_EQ(CountEvents("InfantryDropped"), dropped + 1);
    const cDriver* driver = soldier->GetDriver();
    ASSERT_NE(driver, nullptr);
    ASSERT_EQ(driver->GetRoute().GetCount(), 2u);
    EXPECT_NEAR(driver->GetRoute().GetPoint(1)->mPosition.z, ground, 1e-3f);
}

// The outpost's soldiers stand in capsules from their feet to their heads; a soldier of the
// class with no weapon named in its model is armed by its class.
TEST_F(OutpostSoldiers, TheSoldiersStandInCapsulesFromFeetToHead)
{
    EnterPlay();
    for (const char* id : {"soldier_1", "soldier_2", "guard_1"})
    {
        auto* soldier = dynamic_cast<cMachineGunAI*>(Unit(id));
        ASSERT_NE(soldier, nullptr) << id;
        const cPhysXRigidBody* body = soldier->GetRigidBody();
        ASSERT_NE(body, nullptr) << id;
        EXPECT_EQ(body->mGeometry, cPhysXRigidBody::GEOM_KEEP_OFFSET) << id;
        EXPECT_FLOAT_EQ(body->mCapsuleRadius, 25.0f) << id;
        EXPECT_FLOAT_EQ(body->mCapsuleHeight, 130.0f) << id;
        // Centre 90 up: 90 - 65 - 25 = 0 at the feet, 90 + 65 + 25 = 180 at the head.
        EXPECT_FLOAT_EQ(body->mLocalOffset.z, 90.0f) << id;
        EXPECT_EQ(soldier->GetWeaponKind(), 1) << id;
    }
}
