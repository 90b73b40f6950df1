/*
 * Runs the outpost's train in play and measures it against its rail. The curve is sampled once
 * into short chords, and the bogies of all three cars are compared with them after every frame.
 * Gaps and speed come from the path distances of the drivers, with time counted in fixed steps and
 * not in frames. A second test follows the locomotive's smoke, which may be running or paused.
 */
#include "ai/units/OutpostAiFixture.h"

#include "ai/ground/cTrainAI.h"
#include "ai/ground/cTrainDriver.h"

#include "Vision/VisParticleEffect_cl.h"

#include "Vision/VisPath_cl.h"
#include "Vision/VisScene_cl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The rail as the cars run it: its smooth curve, sampled finely enough that the chords stand
// for it.
std::vector<VisVector_cl> RailSamples(const VisPath_cl& rail)
{
    constexpr int count = 4000;
    std::vector<VisVector_cl> samples;
    // The bound is inclusive, so the parameter runs from 0 to exactly 1 and both ends of the rail
    // are covered. A point that can't be evaluated is left out, and the chord then spans its
    // neighbours.
    for (int i = 0; i <= count; ++i)
    {
        VisVector_cl point;
        if (rail.EvalPointSmooth(static_cast<float>(i) / count, point))
            samples.push_back(point);
    }
    return samples;
}

// Distance from the point to the nearest chord of the sampled rail.
float OffRail(const std::vector<VisVector_cl>& rail, const VisVector_cl& point)
{
    float best = 1e30f;
    // Writing i + 1 < size avoids the unsigned wrap of size - 1 on an empty list. With fewer than
    // two samples the result stays 1e30, so the distance checks fail instead of passing unnoticed.
    for (size_t i = 0; i + 1 < rail.size(); ++i)
    {
        const VisVector_cl a = rail[i];
        const VisVector_cl ab = rail[i + 1] - a;
        const float lengthSquared = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
        float t = lengthSquared > 0.0f ? ((point - a).x * ab.x + (point - a).y * ab.y + (point - a).z * ab.z) / lengthSquared
                                       : 0.0f;
        // Clamping keeps the nearest point on the chord itself. For a chord from 0 to 10 on x and
        // a point at (12, 3), t is 1.2 and becomes 1, so the distance is taken to the end: about
        // 3.6, not 3.
        t = std::clamp(t, 0.0f, 1.0f);
        best = std::min(best, (a + ab * t - point).GetLength());
    }
    return best;
}

class OutpostTrain : public OutpostAiFixture
{
};
}

TEST_F(OutpostTrain, TheLocomotiveRunsItsRailAtSpeedAndTheWagonsKeepTheirGap)
{
    EnterPlay();
    ASSERT_FALSE(HasFatalFailure());
    auto* loco = dynamic_cast<cTrainAI*>(Unit("train_loco"));
    auto* first = dynamic_cast<cTrainAI*>(Unit("train_wagon_1"));
    auto* second = dynamic_cast<cTrainAI*>(Unit("train_wagon_2"));
    ASSERT_TRUE(loco && first && second);
    const VisPath_cl* rail = VisScene_cl::Get().SearchPath("TrainRail");
    ASSERT_NE(rail, nullptr);
    ASSERT_EQ(loco->GetRail(), rail);
    const std::vector<VisVector_cl> samples = RailSamples(*rail);
    EXPECT_EQ(first->GetNextWagon(), loco);
    EXPECT_EQ(second->GetNextWagon(), first);
    const cTrainDriver& head = *loco->GetTrainDriver();

    const uint32_t start = StepCount();
    float distanceAt20 = -1.0f;
    uint32_t stepAt20 = 0;
    // Thirty seconds of play: 600 fixed steps.
    while (StepCount() - start < 600)
    {
        RunFrame();
        for (const cTrainAI* car : {loco, first, second})
        {
            const cTrainDriver& driver = *car->GetTrainDriver();
            ASSERT_LT(OffRail(samples, driver.GetFrontBogie()), 0.5f) << car->GetObjectKey();
            ASSERT_LT(OffRail(samples, driver.GetRearBogie()), 0.5f) << car->GetObjectKey();
        }
        // A car moves at most 0.2 s of its speed ahead of the one behind between their movements.
        const float gapFront = head.GetPathDistance() - first->GetTrainDriver()->GetPathDistance();
        const float gapRear =
            first->GetTrainDriver()->GetPathDistance() - second->GetTrainDriver()->GetPathDistance();
        // At the class speed of 40, the 0.2 s between movements comes to 8 units, which the
        // tolerance of 10 covers.
        ASSERT_NEAR(gapFront, 500.0f, 10.0f) << "step " << StepCount() - start;
        ASSERT_NEAR(gapRear, 500.0f, 10.0f) << "step " << StepCount() - start;
        // Step 400 is 20 s at 0.05 s a step. The negative start value marks the reading as not yet
        // taken, so it is taken once, at the first frame that reaches or passes that step.
        if (distanceAt20 < 0.0f && StepCount() - start >= 400)
        {
            distanceAt20 = head.GetPathDistance();
            stepAt20 = StepCount();
        }
    }
    ASSERT_GE(distanceAt20, 0.0f);
    EXPECT_NEAR(head.GetTrainSpeed(), 40.0f, 0.5f) << "accelerated to its class speed";
    const float seconds = static_cast<float>(StepCount() - stepAt20) * 0.05f;
    // Over the last 200 steps, or 10 s, the expected distance is 400. The tolerance is then 12 for
    // the speed plus 8 for one movement interval, 20 in all.
    EXPECT_NEAR(head.GetPathDistance() - distanceAt20, 40.0f * seconds, 0.03f * 40.0f * seconds + 8.0f);
}

TEST_F(OutpostTrain, TheLocomotiveCarriesItsSmokeWhichGrowsAsItDrives)
{
    EnterPlay();
    ASSERT_FALSE(HasFatalFailure());
    auto* loco = dynamic_cast<cTrainAI*>(Unit("train_loco"));
    auto* first = dynamic_cast<cTrainAI*>(Unit("train_wagon_1"));
    ASSERT_TRUE(loco && first);
    VisParticleEffect_cl* smoke = loco->GetSmokeEffect();
    ASSERT_NE(smoke, nullptr) << "the locomotive's class names its smoke";
    EXPECT_EQ(first->GetSmokeEffect(), nullptr) << "the wagons' class names none";

    const uint32_t start = StepCount();
    while (StepCount() - start < 300)
        RunFrame();
    EXPECT_GT(loco->GetSmokeIntensity(), 0.0f);
    EXPECT_FLOAT_EQ(smoke->GetIntensity(), loco->GetSmokeIntensity());
    // Either outcome is accepted, depending on the view distance. The intensity checks above hold
    // in both cases, while parent and position are checked just when the smoke runs.
    if (loco->IsSmokeRunning())
    {
        EXPECT_FALSE(smoke->IsPaused());
        EXPECT_EQ(smoke->GetParent(), loco);
        EXPECT_NEAR(smoke->GetPosition().x, loco->GetPosition().x, 1.0f) << "it rides the locomotive";
    }
    else
    {
        EXPECT_TRUE(smoke->IsPaused()) << "seen from beyond 3500";
    }
}
