// One full fixed step of the unit components with 1,000 units: 512 armed and 256 unarmed
// infantry walking under their FSM-controlled records, 64 vehicles with collision damage
// parked in pairs, bodies touching, 16 helicopters each holding a landed transport of 8
// soldiers, and the rest standing; 128 force-damage records, 40 radars and 50 planes looping
// a path on top; against a walk that only resolves the same units' handles. The step has 50 ms.
#include "MyGameManager.h"
#include "ai/units/TeamRelations.h"
#include "ai/heli/cAirPlaneOnPath.h"
#include "ai/nav/cDriver.h"
#include "ai/heli/cHeliAI.h"
#include "ai/ground/cMachineGunAI.h"
#include "ai/ground/cSoldierTransportComponent.h"
#include "ai/units/cUnitRegistry.h"
#include "core/cSettingsDatabase.h"
#include "entities/cComponentManagerBase.h"
#include "entities/cComponentManagerBase2.h"

#include "Physics/vPhysXModule.h"
#include "Physics/vPhysXScene.h"
#include "Vision/VModelTable.h"
#include "Vision/VisPath_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <benchmark/benchmark.h>
#include <UnitBaseline.h>
#include <cRatioReporter.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <cstring>
#include <vector>

namespace
{
constexpr int SOLDIERS = 512;
constexpr int CIVILIANS = 256;
constexpr int VEHICLES = 64;
constexpr int HELICOPTERS = 16;
constexpr int PASSENGERS = 8;
// 768 walkers, 64 vehicles and 16 helicopters with 8 soldiers each (144 units) make 976, so the
// filling loop adds 24 standing tanks. If the groups grow past this total, that loop adds nothing
// and the crowd is larger than 1,000.
constexpr int TOTAL = 1000;
constexpr int FORCE_DAMAGE_RECORDS = 128;
constexpr int RADARS = 40;
constexpr int PLANES = 50;
constexpr float STEP_MS = 50.0f;
// This must name the same path as the JSON in LoadVehicleModel. There the raw string keeps both
// backslashes and JSON reads them as one.
constexpr const char* VEHICLE_MODEL = "data\\benchvehicle.Model";

constexpr const char* SETTINGS = R"(
BenchWalker.mSpeedMax = 20
BenchWalker.mSpeedRunNormal = 40
BenchWalker.mSpeedWalkNormal = 10
ModelPoints_benchheli.A = 0/-120/60
ModelPoints_benchheli.B = 0/-260/40
ModelPoints_benchheli.C = 0/-260/120
)";

// Units enter mUnits in the order they are made, and the end of the constructor picks units by
// index, so reordering the groups changes which units carry the extra records. The planes are kept
// apart in mPlanes, because the step and the baseline must each add them by hand.
class cComponentCrowd
{
public:
    cComponentCrowd()
    {
        Vision::SetApplication(&mApp);
        vPhysXModule::Install();
        mApp.SetPhysicsModule(vPhysXModule::GetInstance());
        MyGameManager& game = MyGameManager::GlobalManager();
        game.OneTimeInit();
        if (cSettingsDatabase* settings = game.GetSettings())
            settings->LoadText(SETTINGS, std::strlen(SETTINGS), "bench settings");
        ComponentManagers2_ResetAll();
        TeamRelation_Reset();
        LoadVehicleModel();
        int made = 0;
        for (int i = 0; i < SOLDIERS + CIVILIANS; ++i, ++made)
        {
            auto* unit = static_cast<cMachineGunAI*>(Make("cMachineGunAI", made));
            if (i < SOLDIERS)
            {
                // The first 512 give up the civil record and take a weapon kind, and both are
                // settled before SetupFsmComponents runs. The other 256 stay as Make left them.
                unit->RemoveCivilRecord(true);
                unit->SetWeaponKind(1);
                unit->SetupFsmComponents();
            }
            // Far off, never reached: the unit walks every step.
            cRoutePoint point;
            point.mPosition = unit->GetPosition() + VisVector_cl(1.0e6f, 0.0f, 0.0f, 0.0f);
            (void)unit->GetDriver()->GetRoute().AddPoint(point);
        }
        for (int i = 0; i < VEHICLES; ++i, ++made)
        {
            cAiUnit* vehicle = Make("cTankAI", made);
            vehicle->SetModelFileName(VEHICLE_MODEL);
            // Make has already made this call without the model, so it is repeated once the file
            // name is set.
            vehicle->OnSceneVariablesApplied();
            // A factor that takes no percent: the pairs keep touching for the whole run.
            vehicle->SetCollisionDamage(true, 1e-6f, 1e8f, false);
            // Partners are neighbours in one grid row: the group starts at the even number 768 and
            // a row holds 40, so no pair is split between two rows.
            GiveBody(*vehicle, i % 2 == 0 ? 15.0f : -15.0f);
        }
        for (int h = 0; h < HELICOPTERS; ++h, ++made)
        {
            auto* heli = static_cast<cHeliAI*>(Make("cHeliAI", made));
            heli->SetModelFileName("benchheli.Model");
            (void)heli->StartTransport(nullptr, etm_LandDontStopRotor, 0.0f);
            for (int p = 0; p < PASSENGERS; ++p, ++made)
            {
                auto* soldier = static_cast<cMachineGunAI*>(Make("cMachineGunAI", made));
                (void)heli->AddTransportSoldier(soldier);
                // The helicopter has started its transport and taken the soldier in before the
                // soldier's own side starts, with the same mode and a number from 0 to 7 within
                // that helicopter.
                soldier->StartSoldierTransport(heli, nullptr, etm_LandDontStopRotor, 0.0f, p);
            }
        }
        while (made < TOTAL)
            (void)Make("cTankAI", made++);
        // Four standing tanks take the force damage, slowly enough to live through the run.
        for (int i = 0; i < 4; ++i)
            mUnits[static_cast<size_t>(TOTAL - 1 - RADARS - i)]->SetObjectKey("benchtarget");
        // The records go to units 0 to 127, which are all armed walkers, and they all name the one
        // key given out just above.
        for (int i = 0; i < FORCE_DAMAGE_RECORDS; ++i)
            (void)mUnits[static_cast<size_t>(i)]->AddForceDamage("benchtarget", 1e-3f);
        for (int i = 0; i < RADARS; ++i)
            (void)mUnits[static_cast<size_t>(TOTAL - 1 - i)]->AddToRadarDetect(100.0f, 1.0f);
        mPath = new VisPath_cl();
        (void)mPath->SetNodes({VisVector_cl(0.0f, 0.0f, 5000.0f), VisVector_cl(20000.0f, 0.0f, 5000.0f),
                               VisVector_cl(20000.0f, 20000.0f, 5000.0f), VisVector_cl(0.0f, 20000.0f, 5000.0f)},
                              true);
        // All planes start at the path's first node. Only the second argument differs between
        // them, from 60 for the first to 109 for the last.
        for (int i = 0; i < PLANES; ++i)
        {
            auto* plane = static_cast<cAirPlaneOnPath*>(
                Vision::Game().CreateEntity("cAirPlaneOnPath", VisVector_cl(0.0f, 0.0f, 5000.0f)));
            (void)plane->StartOnPath(mPath.GetPtr(), 60.0f + static_cast<float>(i), 0.75f, 0.8f, 1.5f, 200.0f, true);
            mPlanes.push_back(plane);
        }
    }

    // A small body towards the partner, inside the partner's 60-unit box and no other.
    void GiveBody(cAiUnit& unit, float offsetX)
    {
        // Partners stand 50 apart, the first two at x 400 and 450. Offsets of 15 and -15 put the
        // body centres at 415 and 435, so with half extents of 10 they cover 405 to 425 and 425 to
        // 445 and meet at 425. Each body reaches 5 units into the partner's box, which for the
        // second vehicle spans 420 to 480. The next vehicle, at 500, has a box that starts at 470
        // and touches neither.
        vPhysXActorDesc desc;
        desc.mType = vPhysXActorType::Static;
        desc.mPosition = unit.GetPosition() + VisVector_cl(offsetX, 0.0f, 30.0f, 0.0f);
        desc.mOwner = &unit;
        desc.mShapes.emplace_back();
        desc.mShapes.back().mHalfExtents = VisVector_cl(10.0f, 10.0f, 10.0f);
        (void)vPhysXModule::GetInstance()->GetScene().CreateActor(desc);
    }

    // The vehicles' 60-unit box, from a model table written for the run.
    static void LoadVehicleModel()
    {
        // The process id keeps two runs at the same time from writing the same file.
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / ("valdrake-bench-models-" + std::to_string(getpid()) + ".json");
        {
            // The inner block ends the stream's life, which flushes and closes the file before
            // Load opens it.
            std::ofstream out(file);
            out << R"({"models":[{"path":"data\\benchvehicle.Model",)"
                << R"("boundingBox":{"min":[-30,-30,0],"max":[30,30,60]}}]})";
        }
        if (!VModelTable::Global().Load(file.c_str()))
            std::fprintf(stderr, "the vehicle model table did not load: vehicles query nothing\n");
        std::filesystem::remove(file);
    }

    cAiUnit* Make(const char* className, int i)
    {
        // Forty columns 50 apart, filled row by row: number 770 lands in column 10 of row 19, at
        // (500, 950).
        const VisVector_cl position(static_cast<float>(i % 40) * 50.0f, static_cast<float>(i / 40) * 50.0f, 0.0f);
        auto* unit = static_cast<cAiUnit*>(Vision::Game().CreateEntity(className, position));
        (void)unit->SetVariable("mTeam", i % 2 == 0 ? "Enemy" : "Player");
        (void)unit->SetVariable("mSettingsKey", "BenchWalker");
        unit->OnSceneVariablesApplied();
        unit->OnDeserializationCallback();
        mUnits.push_back(unit);
        return unit;
    }

    const std::vector<cAiUnit*>& Units() const { return mUnits; }

    const std::vector<cAirPlaneOnPath*>& Planes() const { return mPlanes; }

private:
    VisionApp_cl mApp;
    std::vector<cAiUnit*> mUnits;
    std::vector<cAirPlaneOnPath*> mPlanes;
    VSmartPtr<VisPath_cl> mPath;
};

cComponentCrowd& Crowd()
{
    static cComponentCrowd crowd;
    return crowd;
}
}

static void BM_FullStep1000Units(benchmark::State& state)
{
    cComponentCrowd& crowd = Crowd();
    for (auto _ : state)
    {
        // One pass is one step: the frame list, then group A, then the planes, whose think
        // function is called directly.
        ComponentManagers_UpdateFrameList();
        ComponentManagers2_UpdateGroupA();
        for (cAirPlaneOnPath* plane : crowd.Planes())
            plane->ThinkFunction();
    }
    // The passengers are made as cMachineGunAI too, so they are checked along with the walkers.
    int driven = 0;
    for (const cAiUnit* unit : crowd.Units())
        if (const auto* infantry = dynamic_cast<const cMachineGunAI*>(unit))
            driven += infantry->HasSoldierRecord() || infantry->HasCivilRecord() ? 1 : 0;
    state.counters["fsm_driven"] = static_cast<double>(driven);
    // The 32 pairs add up to 64 when both sides of each pair have recent hits. A lower number
    // means that some vehicles had no contact to work on.
    size_t touching = 0;
    for (const cAiUnit* unit : crowd.Units())
        if (const cUnitCollisionComponent* record = unit->GetCollisionComponent())
            touching += record->GetRecentHits().empty() ? 0u : 1u;
    state.counters["vehicles_touching"] = static_cast<double>(touching);
}
BENCHMARK(BM_FullStep1000Units)->Unit(benchmark::kMillisecond);

static void BM_Baseline1000Units(benchmark::State& state)
{
    cComponentCrowd& crowd = Crowd();
    // The step also moves the planes, so the baseline resolves 1,050 handles: the 1,000 units and
    // the 50 planes.
    std::vector<cEntityHandle> handles = HandlesOf(crowd.Units());
    for (cAirPlaneOnPath* plane : crowd.Planes())
        handles.push_back(plane->GetHandle());
    RunHandleBaseline(state, handles);
}
BENCHMARK(BM_Baseline1000Units)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The names must match the benchmark functions above, since BENCHMARK registers each one under
    // its function name.
    return RunStepBenchmarks(argc, argv, "BM_FullStep1000Units", "BM_Baseline1000Units", STEP_MS);
}
