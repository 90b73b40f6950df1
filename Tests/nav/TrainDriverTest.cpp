/*
 * Runs trains of cTrainAI cars along straight rails and checks how they couple, pick a direction,
 * cross linked rails, stop at an end, place their bogies and smoke. Car() builds a car from
 * settings and scene variables, Ready() finishes its loading and starts its driver, and Step()
 * advances the drivers in ticks of 0.05 seconds. A driver moves its car once every four ticks, by
 * up to 0.2 * 40 = 8 at top speed, and shows that movement in quarters; several tolerances rest on
 * this. Rails and their links are global state, emptied after each test.
 */
#include "ai/units/AiUnitTestSupport.h"

#include "ai/ground/cRailLinks.h"
#include "ai/ground/cTrainAI.h"
#include "ai/ground/cTrainDriver.h"

#include "Vision/VisPath_cl.h"
#include "Vision/VisScene_cl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Cars 100 long (bogies 40 from the centre); the bare class has no acceleration keys.
constexpr const char* TRAIN_SETTINGS = "NavLoco.EntityClass = Unit_Train\n"
                                       "NavLoco.mSpeedMax = 40\n"
                                       "NavLoco.mAccelMax = 20\n"
                                       "NavLoco.mBreakMax = 30\n"
                                       "NavLoco.mAccelTime = 4\n"
                                       "NavLoco.mLength = 100\n"
                                       "NavLoco.mHeightAddOn = 0\n"
                                       "NavBare.EntityClass = Unit_Train\n"
                                       "NavBare.mSpeedMax = 40\n"
                                       "NavBare.mLength = 100\n";

class TrainDriver : public AiUnitFixture
{
protected:
    TrainDriver() : AiUnitFixture(TRAIN_SETTINGS) {}

    // The link tables and the scene outlive a test, so rails left in them would be met by the next
    // one. Both are emptied before the base fixture is torn down.
    void TearDown() override
    {
        cRailLinks::Get().Clear();
        VisScene_cl::Get().Clear();
        AiUnitFixture::TearDown();
    }

    // A straight rail from (x0, 0) to (x1, 0) at height 0.
    static VisPath_cl* Rail(const char* key, float x0, float x1, float y = 0.0f)
    {
        auto* rail = new VisPath_cl();
        // A car finds its rail by this key through mPathKey, so the rail has to exist before the
        // car is loaded.
        rail->SetObjectKey(key);
        EXPECT_TRUE(rail->SetNodes({VisVector_cl(x0, y, 0.0f), VisVector_cl(x1, y, 0.0f)}, false));
        VisScene_cl::Get().AddPath(rail);
        return rail;
    }

    // Sets the variables and the parent before OnSceneVariablesApplied(), so that the car sees
    // them as values loaded with the scene. Wagons pass no path key, as their place on the rail
    // comes from the train. The extra pair sets one more variable. Returns null when creation
    // fails.
    cTrainAI* Car(const char* settingsKey, const VisVector_cl& position, const char* pathKey, cTrainAI* parent = nullptr,
                  const char* extraName = nullptr, const char* extraValue = nullptr)
    {
        cTrainAI* car = Create<cTrainAI>("cTrainAI", position);
        if (!car)
            return nullptr;
        EXPECT_TRUE(car->SetVariable("mTeam", "Enemy"));
        EXPECT_TRUE(car->SetVariable("mSettingsKey", settingsKey));
        if (pathKey)
        {
            EXPECT_TRUE(car->SetVariable("mPathKey", pathKey));
        }
        if (extraName)
        {
            EXPECT_TRUE(car->SetVariable(extraName, extraValue));
        }
        if (parent)
        {
            EXPECT_TRUE(car->AttachToParent(parent));
        }
        car->OnSceneVariablesApplied();
        return car;
    }

    // Must follow Car(). In a train the tests ready the locomotive before its wagons.
    static void Ready(cTrainAI* car)
    {
        car->OnDeserializationCallback();
        car->GetDriver()->SetRunning(true);
    }

    // Updates the cars in list order, front car first in these tests; 20 steps make one second.
    // Activity is asked before each update because a car can leave play in the middle of a run.
    static void Step(const std::vector<cTrainAI*>& cars, int steps = 1)
    {
        for (int i = 0; i < steps; ++i)
            for (cTrainAI* car : cars)
                if (car->IsActive())
                    car->GetDriver()->Update(0.05f);
    }
};
}

// The wagons start off the rail and are pulled onto it: with the head at 600 they belong at 500
// and 400. The second one couples to the first, not to the locomotive, because it comes later
// among the children.
TEST_F(TrainDriver, WagonsPlacedUnderTheLocomotiveFollowOneCarLengthApartInChildOrder)
{
    Rail("Rail", 0.0f, 2000.0f);
    cTrainAI* loco = Car("NavLoco", VisVector_cl(600.0f, 0.0f, 0.0f), "Rail");
    cTrainAI* first = Car("NavLoco", VisVector_cl(0.0f, 50.0f, 0.0f), nullptr, loco);
    cTrainAI* second = Car("NavLoco", VisVector_cl(0.0f, 90.0f, 0.0f), nullptr, loco);
    ASSERT_TRUE(loco && first && second);
    Ready(loco);
    Ready(first);
    Ready(second);
    EXPECT_TRUE(loco->IsPathHead());
    EXPECT_EQ(first->GetNextWagon(), loco);
    EXPECT_EQ(second->GetNextWagon(), first);
    EXPECT_EQ(loco->GetRearWagon(), first);
    EXPECT_EQ(loco->GetChildCount(), 0) << "the cars move on their own";

    const float head = loco->GetTrainDriver()->GetPathDistance();
    EXPECT_NEAR(head, 600.0f, 100.0f) << "the rail point found within the search tolerance";
    EXPECT_NEAR(first->GetTrainDriver()->GetPathDistance(), head - 100.0f, 1e-3f);
    EXPECT_NEAR(second->GetTrainDriver()->GetPathDistance(), head - 200.0f, 1e-3f);
    EXPECT_NEAR(loco->GetPosition().x - first->GetPosition().x, 100.0f, 1e-2f);
    EXPECT_NEAR(first->GetPosition().x - second->GetPosition().x, 100.0f, 1e-2f);

    const std::vector<cTrainAI*> train = {loco, first, second};
    // Twenty seconds at 40 or less cover at most 800, so a train starting near 600 stays clear of
    // the rail's end at 2000.
    Step(train, 400);
    const float gapFront = loco->GetTrainDriver()->GetPathDistance() - first->GetTrainDriver()->GetPathDistance();
    EXPECT_GT(loco->GetTrainDriver()->GetTrainSpeed(), 30.0f) << "the engine accelerated";
    // The tolerance is one movement at top speed, 0.2 * 40 = 8, plus 1.
    EXPECT_NEAR(gapFront, 100.0f, 0.2f * 40.0f + 1.0f) << "the gap holds while running";
    EXPECT_NEAR(first->GetTrainDriver()->GetTrainSpeed(), loco->GetTrainDriver()->GetTrainSpeed(), 5.0f);

    // A wagon whose front car is gone brakes to a stop.
    Destroy(loco);
    EXPECT_EQ(first->GetNextWagon(), nullptr);
    // The locomotive no longer exists, so it must not be in the list.
    Step({first, second}, 400);
    EXPECT_NEAR(first->GetTrainDriver()->GetTrainSpeed(), 0.0f, 0.5f);
}

TEST_F(TrainDriver, AFrontCarHeadsForTheFartherEndUnlessToldToReverse)
{
    struct cCase
    {
        const char* name;
        float x;
        const char* reverse;
        bool backward;
    };
    // The longer way decides: at 1600 of 2000 the start is 1600 away and the end only 400, so the
    // car runs back. The exact middle counts as forward, and mReverseAtInit turns a forward choice
    // round.
    const cCase cases[] = {
        {"middle: toward parameter 1", 1000.0f, "False", false},
        {"middle, reversed", 1000.0f, "True", true},
        {"near the end: back", 1600.0f, "False", true},
        {"near the start: on", 300.0f, "False", false},
        {"near the start, reversed", 300.0f, "True", true},
    };
    Rail("Rail", 0.0f, 2000.0f);
    for (const cCase& c : cases)
    {
        cTrainAI* loco = Car("NavLoco", VisVector_cl(c.x, 0.0f, 0.0f), "Rail", nullptr, "mReverseAtInit", c.reverse);
        ASSERT_NE(loco, nullptr);
        Ready(loco);
        const bool backward = (loco->GetTrainDriver()->GetTrainFlags() & cTrainDriver::FLAG_PATH_BACKWARD) != 0;
        EXPECT_EQ(backward, c.backward) << c.name;
        EXPECT_NEAR(loco->GetPosition().x, c.x, 100.0f) << c.name << ": placed where it stood, within the search tolerance";
        const float before = loco->GetPosition().x;
        Step({loco}, 200);
        EXPECT_EQ(loco->GetPosition().x < before, c.backward) << c.name;
        // The next case puts its own locomotive on the same rail.
        Destroy(loco);
    }
}

TEST_F(TrainDriver, LinksFollowTheTrainsTableFallingBackToTableZeroAndAnUnlinkedRailLoops)
{
    VisPath_cl* first = Rail("First", 0.0f, 400.0f);
    VisPath_cl* second = Rail("Second", 400.0f, 1400.0f, 0.0f);
    cRailLinks& links = cRailLinks::Get();
    EXPECT_FALSE(links.SetNextPath(first, second, 4)) << "only four tables";
    EXPECT_FALSE(links.SetNextPath(first, second, -1));
    ASSERT_TRUE(links.SetNextPath(first, second, 0));
    EXPECT_EQ(links.GetNextPath(first, 2), second);
    // A table number out of range gives null and does not fall back to table 0, unlike table 2,
    // which is valid but empty.
    EXPECT_EQ(links.GetNextPath(first, 7), nullptr);
    EXPECT_EQ(links.GetPrevPath(second), first);

    cTrainAI* loco = Car("NavLoco", VisVector_cl(100.0f, 0.0f, 0.0f), "First");
    ASSERT_NE(loco, nullptr);
    Ready(loco);
    cTrainDriver& driver = *loco->GetTrainDriver();
    EXPECT_FALSE(driver.SetTrainPathIndex(4));
    ASSERT_TRUE(driver.SetTrainPathIndex(2));
    bool crossed = false;
    // The step limit keeps a train that never crosses from hanging the test. It allows 60 seconds
    // for the 300 or so left on the first rail.
    for (int step = 0; step < 1200 && !crossed; ++step)
    {
        Step({loco});
        crossed = driver.GetPath() == second;
    }
    EXPECT_TRUE(crossed) << "table 2 holds nothing: table 0's link";
    EXPECT_EQ(loco->GetRail(), second);

    // The second rail leads nowhere: the engine starts it again from its beginning.
    float furthest = 0.0f;
    bool looped = false;
    for (int step = 0; step < 2400 && !looped; ++step)
    {
        Step({loco});
        furthest = std::max(furthest, driver.GetPathDistance());
        // A distance more than 100 below the furthest one reached counts as a restart. The loop
        // ends on that very step, so the train is still close to the beginning: 40 + 1 + 8 = 49,
        // within the 60 checked below.
        looped = driver.GetPathDistance() < furthest - 100.0f;
    }
    EXPECT_TRUE(looped);
    EXPECT_EQ(driver.GetPath(), second);
    EXPECT_LT(driver.GetPathDistance(), 60.0f) << "bogie offset + 1 and one movement";
}

TEST_F(TrainDriver, StopAtTheEndHandsTheRunOverToTheWagonBehind)
{
    Rail("Rail", 0.0f, 600.0f);
    // From 250 the end at 600 is the farther one, so the engine runs toward it with the wagon 100
    // behind.
    cTrainAI* loco = Car("NavLoco", VisVector_cl(250.0f, 0.0f, 0.0f), "Rail", nullptr, "mPathWalkerStopAtEndPoint", "TRUE");
    cTrainAI* wagon = Car("NavLoco", VisVector_cl(0.0f, 0.0f, 0.0f), nullptr, loco);
    ASSERT_TRUE(loco && wagon);
    Ready(loco);
    Ready(wagon);
    ASSERT_TRUE(loco->IsActive());
    for (int step = 0; step < 2000 && loco->IsActive(); ++step)
        Step({loco, wagon});
    EXPECT_FALSE(loco->IsActive()) << "the engine left play at the end";
    EXPECT_TRUE(wagon->IsPathHead());
    EXPECT_EQ(wagon->GetNextWagon(), nullptr);
    // Leaving play does not destroy the engine, so it can still be asked about its coupling.
    EXPECT_EQ(loco->GetRearWagon(), nullptr);
    EXPECT_GT(wagon->GetTrainDriver()->GetTrainSpeed(), 0.0f) << "it runs on at the engine's speed";
    // The wagon was never given mPathWalkerStopAtEndPoint itself, yet it has to leave play as well
    // instead of starting the rail again.
    for (int step = 0; step < 2000 && wagon->IsActive(); ++step)
        Step({wagon});
    EXPECT_FALSE(wagon->IsActive()) << "and stops at the end too";
}

TEST_F(TrainDriver, BogiesShowAQuarterOfTheMovementEachStepAndNothingIsEverNotANumber)
{
    Rail("Rail", 0.0f, 5000.0f);
    cTrainAI* loco = Car("NavLoco", VisVector_cl(500.0f, 0.0f, 0.0f), "Rail");
    cTrainAI* bare = Car("NavBare", VisVector_cl(2500.0f, 0.0f, 0.0f), "Rail");
    ASSERT_TRUE(loco && bare);
    Ready(loco);
    Ready(bare);
    cTrainDriver& driver = *loco->GetTrainDriver();
    Step({loco}, 200);
    // Phase 4 is the last quarter of a movement, so the step after this loop begins a new one at
    // phase 1.
    while (driver.GetStepPhase() != 4)
        Step({loco});
    Step({loco});   // the movement step shows 0.25 of it
    for (int phase = 1; phase <= 4; ++phase)
    {
        ASSERT_EQ(driver.GetStepPhase(), phase);
        VisVector_cl front;
        VisVector_cl rear;
        driver.GetShownBogies(0.25f * static_cast<float>(phase), front, rear);
        // The body sits midway between the two bogies, both taken at the same share of the
        // movement: 0.25 at phase 1, the whole at phase 4.
        EXPECT_NEAR(loco->GetPhysicsPosition().x, (front.x + rear.x) * 0.5f, 1e-2f) << "phase " << phase;
        EXPECT_NEAR(front.x - rear.x, 80.0f, 1e-2f) << "bogies 0.4 of the length from the centre";
        // A step after phase 4 would start the next movement.
        if (phase < 4)
            Step({loco});
    }

    // The bare class keeps the driver's 50, 50 and 10: it moves, and nothing is lost to NaN.
    Step({bare}, 400);
    const float speed = bare->GetTrainDriver()->GetTrainSpeed();
    EXPECT_TRUE(std::isfinite(speed));
    EXPECT_GT(speed, 10.0f);
    EXPECT_TRUE(std::isfinite(bare->GetPosition().x));
}

TEST_F(TrainDriver, SmokeGrowsWithSpeedAndPausesFarFromTheView)
{
    struct cCase
    {
        float share;
        bool shown;
        float expected;
    };
    // The rows fit twice the share of top speed less 0.1, kept within 0 and 1: half speed gives
    // 1.0 - 0.1 = 0.9, and 0.55 just reaches 1. Standing still or running backward would fall
    // below 0 and gives none, as does smoke that is not shown.
    const cCase cases[] = {{0.0f, true, 0.0f},   {0.5f, true, 0.9f},  {0.55f, true, 1.0f},
                           {1.0f, true, 1.0f},   {0.5f, false, 0.0f}, {-0.5f, true, 0.0f}};
    for (const cCase& c : cases)
        EXPECT_NEAR(cTrainAI::SmokeIntensity(c.share * 40.0f, 40.0f, c.shown), c.expected, 1e-5f) << c.share;
    EXPECT_FLOAT_EQ(cTrainAI::SmokeIntensity(10.0f, 0.0f, true), 0.0f) << "no top speed";

    Rail("Rail", 0.0f, 5000.0f);
    cTrainAI* loco = Car("NavLoco", VisVector_cl(500.0f, 0.0f, 0.0f), "Rail");
    ASSERT_NE(loco, nullptr);
    Ready(loco);
    // 100 is well within range, so the missing speed alone keeps the smoke off.
    loco->UpdateSmoke(100.0f);
    EXPECT_FALSE(loco->IsSmokeRunning()) << "at rest";
    Step({loco}, 200);
    // No step lies between this call and the one at 3600, so the speed is the same and only the
    // distance decides.
    loco->UpdateSmoke(3400.0f);
    EXPECT_TRUE(loco->IsSmokeRunning());
    EXPECT_GT(loco->GetSmokeIntensity(), 0.0f);
    loco->UpdateSmoke(3600.0f);
    EXPECT_FALSE(loco->IsSmokeRunning()) << "paused beyond 3500";
}
