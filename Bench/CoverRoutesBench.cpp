// One fixed step of 200 soldiers running their cover routes (each from its own small yard
// into a sandbag's cover, started afresh when it arrives) and 30 cars on traffic loops,
// against the same step with the drivers off (the traffic records alone).
#include "MyGameManager.h"
#include "ai/units/AiUnitsRegistration.h"
#include "ai/units/TeamRelations.h"
#include "ai/nav/cAiCircleArea.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cCoverData.h"
#include "ai/nav/cCoverRoute.h"
#include "ai/nav/cDriver.h"
#include "ai/ground/cTankAI.h"
#include "ai/ground/cTankDriver.h"
#include "ai/nav/cTrafficComponent.h"
#include "ai/nav/cUnitPathFollower.h"
#include "core/cSettingsDatabase.h"
#include "entities/cComponentManagerBase2.h"
#include "entities/cStaticBaseEntity.h"

#include "Physics/vPhysXModule.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <benchmark/benchmark.h>
#include <TrafficCarLoops.h>
#include <cRatioReporter.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int SOLDIERS = 200;
constexpr int CARS = 30;
constexpr float STEP = 0.05f;
constexpr const char* SANDBAG = "data\\level\\asset\\objects\\sandbag.Model";
constexpr const char* SETTINGS = "BenchCar.EntityClass = Unit_LandVehicle\n"
                                 "BenchCar.mSpeedMax = 150\n"
                                 "BenchCar.mAccelMax = 60\n";

// The route is kept with its soldier so that Step can start it again without a new search. mStart
// is both the point the search ran from and the point the soldier is put back to, so the stored
// route still fits.
struct cRunner
{
    cAiUnit* mUnit = nullptr;
    VisVector_cl mStart;
    cCoverRoute mRoute;
};

class cBattlefield
{
public:
    // Settings are loaded after OneTimeInit and before any soldier or car is made. The unit
    // classes are registered before MakeSoldiers, which creates its units by class name.
    cBattlefield()
    {
        Vision::SetApplication(&mApp);
        vPhysXModule::Install();
        mApp.SetPhysicsModule(vPhysXModule::GetInstance());
        MyGameManager& game = MyGameManager::GlobalManager();
        game.OneTimeInit();
        ComponentManagers2_ResetAll();
        TeamRelation_Reset();
        AiUnits_Register();
        if (cSettingsDatabase* settings = game.GetSettings())
            settings->LoadText(SETTINGS, std::strlen(SETTINGS), "bench settings");
        MakeSoldiers();
        MakeCars();
    }

    // With drivers false only the traffic components are updated, and the soldiers aren't touched.
    // The difference between the two benchmarks is therefore the cost of the car drivers and the
    // soldiers.
    void Step(bool drivers)
    {
        // mTraffic and mCars are read with the same index, so they must keep the same length and
        // order. Each car's traffic component is updated before its driver.
        for (size_t i = 0; i < mTraffic.size(); ++i)
        {
            mTraffic[i]->Update(STEP);
            if (drivers)
                mCars[i]->GetTankDriver()->Update(STEP);
        }
        if (!drivers)
            return;
        for (cRunner& runner : mRunners)
        {
            cDriver* driver = runner.mUnit->GetDriver();
            // An empty route is taken as arrival. The soldier is moved back first and then given
            // its stored route, and the driver update below still runs in the same step, so no
            // soldier sits a step out.
            if (driver->GetRoute().GetCount() == 0)
            {
                // Arrived: back to the yard and in again.
                runner.mUnit->Teleport(runner.mStart);
                runner.mUnit->GetPathFollower()->StartCoverRoute(runner.mRoute);
            }
            driver->Update(STEP);
        }
    }

    // Can be lower than SOLDIERS, since a yard without a cover set or a route adds no runner.
    int GetRunnerCount() const { return static_cast<int>(mRunners.size()); }
    int GetCarCount() const { return static_cast<int>(mCars.size()); }

private:
    // area may be null, as it is for the threat; the unit then gets no area from here.
    cAiUnit* MakeUnit(const char* team, const VisVector_cl& position, cAiCircleArea* area)
    {
        auto* unit = static_cast<cAiUnit*>(Vision::Game().CreateEntity("cMachineGunAI", position));
        (void)unit->SetVariable("mTeam", team);
        unit->OnSceneVariablesApplied();
        unit->OnDeserializationCallback();
        if (area)
            unit->SetArea(area, false);
        return unit;
    }

    // Each soldier has a yard of its own, 400 across, with one sandbag 150 off its start.
    void MakeSoldiers()
    {
        const VisVector_cl threatAt(-50000.0f, 0.0f, 0.0f);
        mThreat = MakeUnit("Player", threatAt, nullptr);
        for (int i = 0; i < SOLDIERS; ++i)
        {
            // Yards form a grid of 20 columns and 10 rows, 600 apart: soldier 45 gets column 5,
            // row 2, so its yard is centred on (3000, 1200). Its cover then stands at x 3150 and
            // its start at x 2850, 300 apart.
            const VisVector_cl yard(static_cast<float>(i % 20) * 600.0f, static_cast<float>(i / 20) * 600.0f, 0.0f);
            auto area = std::make_unique<cAiCircleArea>();
            area->SetPosition(yard);
            area->mRadius = 400.0f;
            area->mFollowTerrain = 0;
            const VisVector_cl coverAt(yard.x + 150.0f, yard.y, 0.0f);
            auto* cover = static_cast<cStaticBaseEntity*>(Vision::Game().CreateEntity("cStaticBaseEntity", coverAt));
            cover->cPhysXEntity::SetModelFile(SANDBAG);
            if (!cover->CreateCoverSet())
                continue;
            // No rotation, with the cover's x and y in the fourth column. It is set before the
            // cover joins the area and before any search runs.
            const float matrix[16] = {1, 0, 0, coverAt.x, 0, 1, 0, coverAt.y, 0, 0, 1, 0, 0, 0, 0, 1};
            cover->GetCoverPoints()->SetTransform(matrix);
            area->AddCoverEntity(cover);
            cRunner runner;
            runner.mStart = VisVector_cl(yard.x - 150.0f, yard.y, 0.0f);
            runner.mUnit = MakeUnit("Enemy", runner.mStart, area.get());
            runner.mUnit->SetTarget(mThreat);
            cCoverSearchRequest request;
            request.mNeedFlee = true;
            request.mThreat = threatAt;
            request.mHasThreat = true;
            request.mAcceptOuterEntries = true;
            cUnitPathFollower& follower = *runner.mUnit->GetPathFollower();
            // The way across the yard is drawn at random; a few draws find one.
            bool found = false;
            // Stops at the first success, and after eight failures the yard is given up. The
            // search happens here, once per soldier, so the benchmark measures following a route
            // and not finding one.
            for (int attempt = 0; attempt < 8 && !found; ++attempt)
                found = follower.FindCover(request, runner.mStart, &runner.mRoute);
            if (!found)
                continue;
            follower.StartCoverRoute(runner.mRoute);
            // Copies the runner together with its route, so the route outlives this loop pass.
            mRunners.push_back(runner);
            // The unit was given the area's raw pointer. Moving the unique_ptr leaves the area at
            // the same address, so that pointer stays good for as long as mAreas holds it.
            mAreas.push_back(std::move(area));
        }
    }

    void MakeCars()
    {
        MakeTrafficCarLoops(CARS, 20000.0f, mCars, mTraffic);
    }

    VisionApp_cl mApp;
    cAiUnit* mThreat = nullptr;
    std::vector<std::unique_ptr<cAiCircleArea>> mAreas;
    std::vector<cRunner> mRunners;
    std::vector<cTankAI*> mCars;
    std::vector<cTrafficComponent*> mTraffic;
};

cBattlefield& Battlefield()
{
    // One battlefield serves both benchmarks and isn't reset between them, so the second to run
    // goes on from where the first left the cars and soldiers.
    static cBattlefield battlefield;
    return battlefield;
}
}  // namespace

static void BM_CoverRoutes200SoldiersAnd30Cars(benchmark::State& state)
{
    cBattlefield& field = Battlefield();
    // The ratio means something only with the full crowd. An error set before the loop makes the
    // loop run no iterations.
    if (field.GetRunnerCount() != SOLDIERS || field.GetCarCount() != CARS)
        state.SkipWithError(("soldiers on cover routes: " + std::to_string(field.GetRunnerCount())).c_str());
    for (auto _ : state)
        field.Step(true);
}
BENCHMARK(BM_CoverRoutes200SoldiersAnd30Cars)->Unit(benchmark::kMicrosecond);

// Same field and same traffic updates as above, so this is the part of the step that both
// benchmarks pay for.
static void BM_BaselineStepDriversOff(benchmark::State& state)
{
    cBattlefield& field = Battlefield();
    for (auto _ : state)
        field.Step(false);
}
BENCHMARK(BM_BaselineStepDriversOff)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    cRatioReporter reporter;
    // Both names have to match the registered functions, or there is no pair to divide.
    reporter.AddRatio("a step of 200 soldiers on cover routes and 30 cars", "BM_CoverRoutes200SoldiersAnd30Cars",
                      "BM_BaselineStepDriversOff");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
