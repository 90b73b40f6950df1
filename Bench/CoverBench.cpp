// Cover search in one area of 100 sandbag covers, most of them full (every shielding node
// held by another soldier), so the search walks nearly the whole list; against a plain sort
// of the same covers by distance.
#include "MyGameManager.h"
#include "ai/units/AiUnitsRegistration.h"
#include "ai/units/TeamRelations.h"
#include "ai/nav/cAiCircleArea.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cCoverData.h"
#include "ai/nav/cCoverRoute.h"
#include "ai/nav/cUnitPathFollower.h"
#include "entities/cComponentManagerBase2.h"
#include "entities/cStaticBaseEntity.h"

#include "Physics/vPhysXModule.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <benchmark/benchmark.h>
#include <cRatioReporter.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// Must stay in step with the "95 full" label in main: covers 5 to 99 get their nodes reserved,
// which is 100 - 5 = 95.
constexpr int COVERS = 100;
constexpr int FREE_COVERS = 5;   // the nearest ones: the distance search tries them last
constexpr const char* SANDBAG = "data\\level\\asset\\objects\\sandbag.Model";

// Both benchmarks share one yard, so the search and the plain sort work on the same cover
// entities.
class cCoverYard
{
public:
    cCoverYard()
    {
        Vision::SetApplication(&mApp);
        vPhysXModule::Install();
        mApp.SetPhysicsModule(vPhysXModule::GetInstance());
        MyGameManager::GlobalManager().OneTimeInit();
        ComponentManagers2_ResetAll();
        TeamRelation_Reset();
        AiUnits_Register();
        // The area has to exist before the first MakeUnit call, which hands mArea.get() to the
        // unit. Its radius of 3000 takes in the farthest cover, number 98 at 200 + 25 * 98 = 2650.
        mArea = std::make_unique<cAiCircleArea>();
        mArea->SetPosition(VisVector_cl(0.0f, 0.0f, 0.0f));
        mArea->mRadius = 3000.0f;
        mArea->mFollowTerrain = 0;
        mSoldier = MakeUnit("Enemy", VisVector_cl(0.0f, 0.0f, 0.0f));
        mThreat = MakeUnit("Player", VisVector_cl(-5000.0f, 0.0f, 0.0f));
        // Its one job is to hold reservations, so the pointer isn't kept after the constructor.
        cAiUnit* holder = MakeUnit("Enemy", VisVector_cl(0.0f, 100.0f, 0.0f));
        mSoldier->SetTarget(mThreat);
        for (int i = 0; i < COVERS; ++i)
        {
            // Even covers lie on the x axis and odd ones off to the side at about 0.943 of the
            // distance: cover 1 is at (112.5, 180), about 212 away. From cover 11 on, the odd one
            // is nearer than the even one before it (about 448 against 450), so the list isn't
            // already sorted by distance.
            const float distance = 200.0f + 25.0f * static_cast<float>(i);
            const VisVector_cl position(distance * (i % 2 == 0 ? 1.0f : 0.5f), distance * (i % 2 == 0 ? 0.0f : 0.8f),
                                        0.0f);
            auto* cover = static_cast<cStaticBaseEntity*>(Vision::Game().CreateEntity("cStaticBaseEntity", position));
            cover->cPhysXEntity::SetModelFile(SANDBAG);
            if (!cover->CreateCoverSet())
                continue;
            cCoverData& data = *cover->GetCoverPoints();
            // Row by row, with no rotation and the translation in the fourth column: for cover 1,
            // element 3 is 112.5 and element 7 is 180.
            const float matrix[16] = {1, 0, 0, position.x, 0, 1, 0, position.y, 0, 0, 1, 0, 0, 0, 0, 1};
            data.SetTransform(matrix);
            if (i >= FREE_COVERS)
                for (int node = 0; node < data.GetNodeCount(); ++node)
                    if ((data.GetNode(node).mFlags & cnf_Flee) != 0)
                        data.Reserve(node, holder);
            mArea->AddCoverEntity(cover);
            mCovers.push_back(cover);
        }
    }

    // The team is set before OnSceneVariablesApplied, as a scene load would have it, and the area
    // is assigned once both load callbacks have run.
    cAiUnit* MakeUnit(const char* team, const VisVector_cl& position)
    {
        auto* unit = static_cast<cAiUnit*>(Vision::Game().CreateEntity("cMachineGunAI", position));
        (void)unit->SetVariable("mTeam", team);
        unit->OnSceneVariablesApplied();
        unit->OnDeserializationCallback();
        unit->SetArea(mArea.get(), false);
        return unit;
    }

    cAiUnit& Soldier() { return *mSoldier; }
    const std::vector<cStaticBaseEntity*>& Covers() const { return mCovers; }

private:
    VisionApp_cl mApp;
    std::unique_ptr<cAiCircleArea> mArea;
    cAiUnit* mSoldier = nullptr;
    cAiUnit* mThreat = nullptr;
    std::vector<cStaticBaseEntity*> mCovers;
};

cCoverYard& Yard()
{
    // Built on the first call, which both benchmarks make ahead of their timed loop, so the setup
    // isn't measured.
    static cCoverYard yard;
    return yard;
}
}

static void BM_CoverSearch100(benchmark::State& state)
{
    cCoverYard& yard = Yard();
    cUnitPathFollower& follower = *yard.Soldier().GetPathFollower();
    int found = 0;
    for (auto _ : state)
    {
        // Request and route are made anew in each iteration, so nothing from the last search
        // carries over.
        cCoverSearchRequest request;
        request.mNeedFlee = true;
        request.mThreat = VisVector_cl(-5000.0f, 0.0f, 0.0f);
        request.mHasThreat = true;
        request.mAcceptOuterEntries = true;
        cCoverRoute route;
        const bool ok = follower.FindCover(request, yard.Soldier().GetPhysicsPosition(), &route);
        found += ok ? 1 : 0;
        benchmark::DoNotOptimize(route);
        // Gives back what the soldier holds after a successful search, so that the next iteration
        // meets the same free nodes. This is part of the measured time.
        if (ok)
            follower.GetCoverData()->ReleaseReservations(&yard.Soldier());
    }
    // Share of searches that succeeded: 950 hits in 1000 iterations show as 0.95.
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CoverSearch100)->Unit(benchmark::kMicrosecond);

static void BM_BaselineDistanceSort100(benchmark::State& state)
{
    cCoverYard& yard = Yard();
    const VisVector_cl here = yard.Soldier().GetPhysicsPosition();
    std::vector<cCoverCandidate> candidates;
    for (auto _ : state)
    {
        // clear keeps the capacity, so the reserve below allocates in the first iteration only.
        // Refilling also gives the sort its unsorted input back.
        candidates.clear();
        candidates.reserve(yard.Covers().size());
        for (cStaticBaseEntity* cover : yard.Covers())
        {
            const VisVector_cl there = cover->GetPhysicsPosition();
            const float dx = there.x - here.x, dy = there.y - here.y, dz = there.z - here.z;
            // The squared distance gives the same order without a square root: a cover 200 away
            // gets 40000.
            candidates.push_back(cCoverCandidate{cover, dx * dx + dy * dy + dz * dz});
        }
        std::stable_sort(candidates.begin(), candidates.end(), CompareCoverCandidates);
        benchmark::DoNotOptimize(candidates.data());
    }
}
BENCHMARK(BM_BaselineDistanceSort100)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    cRatioReporter reporter;
    // The two names must match the registered benchmark functions, as the ratio is looked up by
    // them.
    reporter.AddRatio("cover search among 100 covers, 95 full", "BM_CoverSearch100", "BM_BaselineDistanceSort100");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
