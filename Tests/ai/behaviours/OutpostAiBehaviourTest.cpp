/*
 * Plays roaming and fighting behaviours in the running outpost and judges them from outside, by
 * position, route, state machine step and script events. Each test fetches its units by object
 * key, prepares the scene, then advances the game with RunFrame or RunFramesUntil until the
 * expected state shows or the frame bound runs out. SetUp has to enter play and find the guard
 * post first, because the distance checks measure from that area's centre. Script events pile up
 * in one shared queue, so a test compares counts from before and after its own action.
 */
#include "ai/units/OutpostAiFixture.h"

#include "ai/units/AiUnitsRegistration.h"
#include "ai/behaviours/StateMachineTables.h"
#include "ai/nav/cAiArea.h"
#include "ai/nav/cAiCircleArea.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cDriver.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/cComponentManagerBase2.h"
#include "mission/cScriptEventQueue.h"
#include "physics/cBlastReactions.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// The outpost in play with units given roaming behaviours: they walk their post on the
// ground, pause and run from the player's blasts.
class OutpostAiBehaviour : public OutpostAiFixture
{
protected:
    void SetUp() override
    {
        OutpostAiFixture::SetUp();
        // A fatal assertion inside the base SetUp leaves only that function, so the failure has to
        // be asked for here before going on.
        if (HasFatalFailure())
            return;
        EnterPlay();
        if (HasFatalFailure())
            return;
        // The cast gives null both for a missing area and for one that is no circle, so the
        // assertion below covers the two.
        mPost = dynamic_cast<cAiCircleArea*>(mRegistry->FindAreaByObjectKey("GuardPost"));
        ASSERT_NE(mPost, nullptr);
    }

    // Reads the queue without taking anything out, so events of earlier frames count as well. Name
    // and parameter must both match.
    static int CountEvents(const char* name, const char* parameter)
    {
        const cScriptEventQueue& queue = cScriptEventQueue::Instance();
        int count = 0;
        for (int i = 0; i < queue.GetCount(); ++i)
            count += std::strcmp(queue.Get(i)->mEventName, name) == 0 &&
                     std::strcmp(queue.Get(i)->mParameter, parameter) == 0;
        return count;
    }

    // Horizontal only, so the height of the ground cannot push a walker out of the circle.
    float FromPostCentre(const VisVector_cl& point) const
    {
        const VisVector_cl& centre = mPost->GetPosition();
        return std::hypot(point.x - centre.x, point.y - centre.y);
    }

    cAiCircleArea* mPost = nullptr;
};
}

TEST_F(OutpostAiBehaviour, APatrolWalksFromRandomPointToRandomPointOfItsPostPausingBetween)
{
    cAiUnit* guard = Unit("guard_4");
    ASSERT_NE(guard, nullptr);
    ASSERT_NE(guard->GetDriver(), nullptr) << "soldiers come with a driver";
    ASSERT_EQ(guard->GetCurrentArea(), mPost);
    guard->SetBehaviourParameter("UnitTravelSpeedPercent", "400");
    ASSERT_TRUE(guard->ChangeStateMachine(ab_PatrolRandom, true));
    const cDriver& driver = *guard->GetDriver();
    MyGameManager& game = MyGameManager::GlobalManager();

    std::vector<VisVector_cl> goals;
    std::vector<float> pauses;
    float pauseSeconds = 0.0f;
    bool hadRoute = false;
    VisVector_cl start = guard->GetPosition();
    // 2400 frames of a quarter second give 600 s of game time; the loop ends sooner, with the
    // third finished pause.
    for (int frame = 0; frame < 2400 && pauses.size() < 3; ++frame)
    {
        RunFrame();
        const VisVector_cl place = guard->GetPosition();
        ASSERT_LT(FromPostCentre(place), 400.0f + 1.0f) << "stays in its post, frame " << frame;
        // Between two moves the walker is shown halfway, on the chord of the curved ground.
        ASSERT_NEAR(place.z, game.GetGroundHeight(place), 0.2f) << "walks on the ground, frame " << frame;
        const bool hasRoute = !driver.GetRoute().IsEmpty();
        if (hasRoute)
        {
            const VisVector_cl goal = driver.GetRoute().GetPoint(driver.GetRoute().GetCount() - 1)->mPosition;
            // One route is seen over many frames, so a goal is recorded only when it lies more
            // than 0.001 from the last one. The empty test comes first to keep back() off an empty
            // list.
            if (goals.empty() || std::hypot(goal.x - goals.back().x, goal.y - goals.back().y) > 1e-3f)
            {
                EXPECT_LT(FromPostCentre(goal), 400.0f) << "a point of its post";
                goals.push_back(goal);
            }
        }
        else if (hadRoute)
        {
            // Reached only in the first frame after a route has emptied. A route seen before means
            // goals holds at least one entry, so back() is valid.
            EXPECT_LT(std::hypot(place.x - goals.back().x, place.y - goals.back().y), 5.0f)
                << "it arrived; the bodies of the others may nudge it";
        }
        // Step 2 is the pause. Its frames add up and the first frame in another step files the
        // sum: nine frames of 0.25 s become one pause of 2.25 s. A pause still running when the
        // loop ends is not filed.
        if (guard->GetFsmStep() == 2)
            pauseSeconds += static_cast<float>(FRAME_SECONDS);
        else if (pauseSeconds > 0.0f)
        {
            pauses.push_back(pauseSeconds);
            pauseSeconds = 0.0f;
        }
        hadRoute = hasRoute;
    }
    ASSERT_EQ(pauses.size(), 3u);
    EXPECT_GE(goals.size(), 3u);
    for (float pause : pauses)
    {
        // 2 to 5 s, counted in behaviour periods, seen in frames of a quarter second.
        EXPECT_GE(pause, 2.0f);
        EXPECT_LE(pause, 6.0f);
    }
    EXPECT_GT(std::hypot(guard->GetPosition().x - start.x, guard->GetPosition().y - start.y), 1.0f);
}

TEST_F(OutpostAiBehaviour, CiviliansWanderInThePostAndRunFromTheBlastOfThePlayersHelicopter)
{
    cAiUnit* heli = Unit("player_heli");
    ASSERT_NE(heli, nullptr);
    // Only blasts of a unit that a player controls become panic sources, so the helicopter needs
    // its player before the rocket below.
    heli->mLocalControllers[0] = MyGameManager::GlobalManager().GetPlayer(0);
    const char* const names[] = {"villager_1", "villager_2"};
    const int behaviours[] = {ab_CivilPatrolRandom, ab_CivilWorker};
    for (int i = 0; i < 2; ++i)
    {
        cAiUnit* villager = Unit(names[i]);
        ASSERT_NE(villager, nullptr);
        ASSERT_NE(villager->GetDriver(), nullptr);
        villager->SetArea(mPost, true);
        villager->SetBehaviourParameter("UnitTravelSpeedPercent", "400");
        ASSERT_TRUE(villager->ChangeStateMachine(behaviours[i], true));
    }
    // Both walk into the post.
    ASSERT_TRUE(RunFramesUntil(
        [&]
        {
            // The worker's empty route matters too: it then stands at the end of a walk instead of
            // just having crossed the border.
            return FromPostCentre(Unit("villager_1")->GetPosition()) < 400.0f &&
                   FromPostCentre(Unit("villager_2")->GetPosition()) < 400.0f &&
                   Unit("villager_2")->GetDriver()->GetRoute().IsEmpty();
        },
        800));
    for (int frame = 0; frame < 40; ++frame)
    {
        RunFrame();
        for (const char* name : names)
            EXPECT_LT(FromPostCentre(Unit(name)->GetPosition()), 400.0f + 1.0f) << name << " stays in the post";
    }

    // The player's rocket lands beside the second villager.
    cAiUnit* worker = Unit("villager_2");
    const VisVector_cl near = worker->GetPosition();
    // 30 towards lower x, well inside the panic radius of 150 used below. Away from the blast
    // therefore means a larger x.
    const VisVector_cl blast(near.x - 30.0f, near.y, near.z);
    ASSERT_NE(cBlastReactions::sCloseImpact, nullptr);
    const int heard = CountEvents("CloseImpact", worker->GetObjectKey());
    // The two hooks act at different times. The close impact is handled within the call, so flag,
    // event and route are checked without a frame between; the panic source is only queued and
    // needs the game to step.
    cBlastReactions::sCloseImpact(*worker, blast);
    cBlastReactions::sAddPanicSource(*heli, blast, 150.0f);
    EXPECT_TRUE(worker->GetBehaviourOnceFlag()) << "frightened";
    EXPECT_EQ(CountEvents("CloseImpact", worker->GetObjectKey()), heard + 1) << "the script hears it";
    ASSERT_FALSE(worker->GetDriver()->GetRoute().IsEmpty()) << "runs at once";
    // Takes the first route point as the goal of the flight. The arrival check below relies on no
    // later point leading elsewhere.
    const VisVector_cl refuge = worker->GetDriver()->GetRoute().GetPoint(0)->mPosition;
    EXPECT_NEAR(FromPostCentre(refuge), 400.0f, 1.0f) << "to the border";
    EXPECT_GT(refuge.x, near.x) << "away from the blast";
    EXPECT_TRUE(RunFramesUntil([&] { return worker->IsPanicking(); }, 4)) << "the blast's panic reaches it";
    ASSERT_TRUE(RunFramesUntil([&] { return worker->GetDriver()->GetRoute().IsEmpty(); }, 800));
    EXPECT_LT(std::hypot(worker->GetPosition().x - refuge.x, worker->GetPosition().y - refuge.y), 1.0f);
    // The route can be empty some frames before the behaviour updates again, so the flag is read
    // only once the worker is back in step 1.
    ASSERT_TRUE(RunFramesUntil([&] { return worker->GetFsmStep() == 1; }, 8));
    EXPECT_FALSE(worker->GetBehaviourOnceFlag()) << "calm again at the end of its flight";
}

TEST_F(OutpostAiBehaviour, TheSquadSpotsTheHelicopterHoveringInReachThenFightsItFiringAndCloses)
{
    cAiUnit* heli = Unit("player_heli");
    ASSERT_NE(heli, nullptr);
    const struct
    {
        const char* name;
        int32_t behaviour;
    } squad[] = {{"squad_1", ab_Rambo}, {"squad_2", ab_RamboCover}};
    // Filled after the helicopter is teleported and before a frame runs, as the reference for the
    // closing check at the end.
    float startDistance[2] = {};
    // The helicopter hovers beside the squad's post, within a soldier's reach.
    heli->Teleport(VisVector_cl(-1500.0f, 1050.0f, 300.0f));
    auto horizontal = [&](const cAiUnit* unit)
    {
        return std::hypot(unit->GetPosition().x - heli->GetPosition().x,
                          unit->GetPosition().y - heli->GetPosition().y);
    };
    for (int i = 0; i < 2; ++i)
    {
        cAiUnit* soldier = Unit(squad[i].name);
        ASSERT_NE(soldier, nullptr) << squad[i].name;
        EXPECT_EQ(soldier->GetStateMachine(), squad[i].behaviour) << "the level gives it";
        startDistance[i] = horizontal(soldier);
    }
    ASSERT_TRUE(RunFramesUntil([&] { return Unit("squad_1")->GetFsmStep() == 1 && Unit("squad_2")->GetFsmStep() == 1; },
                               200))
        << "both enter their fight step";
    for (int i = 0; i < 2; ++i)
    {
        const cAiUnit* soldier = Unit(squad[i].name);
        EXPECT_EQ(soldier->GetTargetEntity(), heli) << squad[i].name;
        EXPECT_TRUE(soldier->GetWeapons().IsPrimaryFireEnabled()) << squad[i].name;
        EXPECT_TRUE(soldier->GetWeapons().IsSecondaryFireEnabled()) << squad[i].name;
    }
    // Both must be 100 nearer in the same frame; a soldier that started 500 away has to come below
    // 400.
    ASSERT_TRUE(RunFramesUntil([&] { return horizontal(Unit("squad_1")) < startDistance[0] - 100.0f &&
                                            horizontal(Unit("squad_2")) < startDistance[1] - 100.0f; },
                               400))
        << "both close in on it";
    // It was placed at a height of 300, so this allows a loss of less than 100.
    EXPECT_GT(heli->GetPosition().z, 200.0f) << "it still hovers";
}
