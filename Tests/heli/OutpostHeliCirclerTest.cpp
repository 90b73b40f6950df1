/*
 * Two play tests fly the outpost's circling helicopter, looked up by name, frame by frame. The
 * first reads its field and driver before play starts, then folds every frame's position into
 * running extremes that are judged after the loop. The second swaps the same helicopter's state
 * machine for the hunting one, puts the gunship close by and then starts the level again to see
 * the shared flag drop.
 */
#include "ai/units/OutpostAiFixture.h"

#include "MyGameManager.h"
#include "ai/heli/BossAndHeliBehaviours.h"
#include "ai/behaviours/StateMachineTables.h"
#include "ai/nav/cAiArea.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliDriver.h"
#include "mission/cMission.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class OutpostHeliCircler : public OutpostAiFixture
{
};

bool IsFinite(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}

// A minute of play: the circling helicopter wanders its field under its own behaviour, never
// farther from the field's centre than its radius plus the helicopter's reach, and never
// hangs still for long.
TEST_F(OutpostHeliCircler, TheCirclingHelicopterKeepsMovingWithinItsField)
{
    auto* circler = dynamic_cast<cHeliAI*>(Unit("heli_circler"));
    ASSERT_NE(circler, nullptr);
    EXPECT_EQ(circler->GetStateMachine(), ab_CircleAround);
    const cAiArea* field = circler->GetCurrentArea();
    ASSERT_NE(field, nullptr);
    EXPECT_STREQ(field->GetObjectKey(), "CirclerField");
    // The field's radius is repeated here as a literal, so resizing the field in the level means
    // changing this number too.
    const float radius = 700.0f;
    const VisVector_cl centre = field->GetPosition();
    const auto* driver = dynamic_cast<const cHeliDriver*>(circler->GetDriver());
    ASSERT_NE(driver, nullptr);

    EnterPlay();
    // The reach is not constant in flight, so the largest value seen so far is kept and bounds the
    // whole minute.
    float reach = driver->GetReachDistance();
    float farthest = 0.0f;
    float travelled = 0.0f;
    VisVector_cl last = circler->GetPosition();
    VisVector_cl windowStart = last;
    float stillest = 1.0e9f;
    const int frames = static_cast<int>(60.0 / FRAME_SECONDS);
    const int window = static_cast<int>(10.0 / FRAME_SECONDS);
    for (int frame = 1; frame <= frames; ++frame)
    {
        RunFrame();
        ASSERT_TRUE(circler->IsAlive()) << frame;
        const VisVector_cl at = circler->GetPosition();
        ASSERT_TRUE(IsFinite(at)) << frame;
        reach = std::fmax(reach, driver->GetReachDistance());
        // Height is left out on purpose: the field bounds the helicopter only in x and y.
        farthest = std::fmax(farthest, std::hypot(at.x - centre.x, at.y - centre.y));
        travelled += std::hypot(at.x - last.x, at.y - last.y);
        last = at;
        // Frames count from 1, so the first window closes after a full ten seconds. What is
        // measured is the net shift from window start to window end; flying a loop back to the
        // same spot would count as standing still.
        if (frame % window == 0)
        {
            stillest = std::fmin(stillest, std::hypot(at.x - windowStart.x, at.y - windowStart.y));
            windowStart = at;
        }
    }
    EXPECT_LE(farthest, radius + reach);
    // 0.3 of 700 is 210 units, which rules out a helicopter that merely hovers at the centre.
    EXPECT_GT(farthest, 0.3f * radius) << "it flies about its field";
    EXPECT_GT(travelled, 2000.0f);
    EXPECT_GT(stillest, 100.0f) << "every ten seconds it has moved on";
}

// The hunters' shared attack flag belongs to one level: a hunter that found the gunship sets
// it, and the next level start clears it again.
TEST_F(OutpostHeliCircler, TheHuntersAttackFlagEndsWithTheLevel)
{
    auto* circler = dynamic_cast<cHeliAI*>(Unit("heli_circler"));
    cAiUnit* gunship = Unit("player_heli");
    ASSERT_NE(circler, nullptr);
    ASSERT_NE(gunship, nullptr);
    EnterPlay();
    ASSERT_TRUE(circler->SetStateMachine(ab_Heli_TargetsLocker));
    gunship->SetPosition(circler->GetPosition() + VisVector_cl(300.0f, 0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(RunFramesUntil([&] { return TargetsLocker_WasAttacked(); }, 40));
    EXPECT_EQ(circler->GetTargetEntity(), gunship);

    cMission* mission = MyGameManager::GlobalManager().GetMission();
    ASSERT_NE(mission, nullptr);
    // No frame runs between this call and the check, so the flag has to be cleared inside
    // StartLevel itself.
    mission->StartLevel(GetLevelInfo(cLevelTable::FindLevel("outpost")));
    EXPECT_FALSE(TargetsLocker_WasAttacked()) << "a new level starts with no hunter having attacked";
}
