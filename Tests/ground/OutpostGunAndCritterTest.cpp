// A minute of the outpost: the gun emplacement stays where it stands, keeps no driver and
// aims within reason; the goat roams its meadow on the ground, running and idling.
#include "ai/units/OutpostAiFixture.h"

#include "MyGameManager.h"
#include "ai/nav/cAiArea.h"
#include "ai/ground/cArtilleryAI.h"
#include "ai/ground/cCritterAI.h"
#include "ai/behaviours/StateMachineTables.h"
#include "ai/units/cUnitTrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace
{
class OutpostGunAndCritter : public OutpostAiFixture
{
};

bool IsFinite(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
} // namespace

TEST_F(OutpostGunAndCritter, TheGunStaysPutAndTheCritterRoamsItsMeadowForAMinute)
{
    auto* gun = dynamic_cast<cArtilleryAI*>(Unit("Gun1"));
    auto* critter = dynamic_cast<cCritterAI*>(Unit("Critter1"));
    ASSERT_NE(gun, nullptr);
    ASSERT_NE(critter, nullptr);
    const cAiArea* meadow = critter->GetCurrentArea();
    ASSERT_NE(meadow, nullptr);
    EXPECT_STREQ(meadow->GetObjectKey(), "Meadow");
    // Both are checked before play starts: the critter already has its behaviour from the level,
    // while the gun has none.
    EXPECT_EQ(critter->GetStateMachine(), ab_Critter);
    EXPECT_EQ(gun->GetStateMachine(), cAiUnit::BEHAVIOUR_NONE);

    EnterPlay();
    // Taken once play has begun and never updated, so a slow drift adds up against it instead of
    // hiding in tiny steps between frames.
    const VisVector_cl gunAt = gun->GetPosition();
    const VisVector_cl meadowCentre = meadow->GetPosition();
    const MyGameManager& game = MyGameManager::GlobalManager();
    bool ran = false;
    bool idled = false;
    float farthest = 0.0f;
    float travelled = 0.0f;
    VisVector_cl last = critter->GetPosition();
    // The count follows the fixture's frame length: at 0.25 seconds a frame, a minute would be 240
    // frames.
    const int frames = static_cast<int>(60.0 / FRAME_SECONDS);
    for (int frame = 0; frame < frames; ++frame)
    {
        RunFrame();
        ASSERT_FALSE(gun->HasDriverRecord()) << frame;
        const VisVector_cl at = gun->GetPosition();
        ASSERT_TRUE(IsFinite(at)) << frame;
        ASSERT_LT(std::fabs(at.x - gunAt.x) + std::fabs(at.y - gunAt.y) + std::fabs(at.z - gunAt.z), 1e-3f)
            << "the gun moved at frame " << frame;
        ASSERT_TRUE(std::isfinite(gun->GetCurrentYaw()) && std::isfinite(gun->GetCurrentPitch())) << frame;

        ASSERT_TRUE(critter->IsAlive()) << frame;
        const VisVector_cl pos = critter->GetPosition();
        ASSERT_TRUE(IsFinite(pos)) << frame;
        // Distances are horizontal, so slopes in the meadow count neither here nor in the path
        // length below.
        farthest = std::fmax(farthest, std::hypot(pos.x - meadowCentre.x, pos.y - meadowCentre.y));
        travelled += std::hypot(pos.x - last.x, pos.y - last.y);
        last = pos;
        ASSERT_NEAR(pos.z, game.GetGroundHeight(pos), 1.0f) << "feet on the ground at frame " << frame;
        // Both flags latch: one frame in each state during the minute is enough, in either order.
        ran = ran || critter->GetAnimationState() == cCritterAI::ANIMATION_RUN;
        idled = idled || critter->GetAnimationState() == cCritterAI::ANIMATION_IDLE;
    }
    EXPECT_LE(farthest, 250.0f + 5.0f) << "inside the meadow";
    // This is the summed path, not the distance from the start, so a critter that circles back
    // still counts as roaming.
    EXPECT_GT(travelled, 100.0f) << "it roams";
    EXPECT_TRUE(ran);
    EXPECT_TRUE(idled);

    // The unit trace lists both.
    char buffer[16384] = {};
    // The stream gets one byte less than the zeroed buffer, so the text stays terminated even when
    // the trace fills it.
    FILE* out = fmemopen(buffer, sizeof buffer - 1, "w");
    ASSERT_NE(out, nullptr);
    // The interval is static and outlives this test, so it is saved here and put back right after
    // the step, with no ASSERT between that could skip it.
    const float interval = cUnitTrace::GetInterval();
    cUnitTrace::SetInterval(1.0f);
    cUnitTrace::Step(1000.0f, out);
    cUnitTrace::SetInterval(interval);
    // Closing flushes the stream; the buffer may lack the trace until then, so it is read
    // afterwards.
    std::fclose(out);
    const std::string trace(buffer);
    EXPECT_NE(trace.find("Gun1"), std::string::npos) << trace;
    EXPECT_NE(trace.find("Critter1"), std::string::npos) << trace;
}
