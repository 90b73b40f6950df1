// One whole fixed step of the running game on a battlefield made at the game's capacities:
// the program's own frame (messages, managers, AI life, drivers, behaviours, target searches,
// weapons, bullets, physics, destruction, the mission's script) with exactly one 0.05 s step
// in it, headless. The level is written as a scene file with its mission script into a scratch
// data folder and started as the menus start a level; 128, 256 and 512 driven units fight in
// fronts of 128 side by side, beside 200 destructible buildings (the mission brings one down a
// second) and 1,000 loose physics bodies. Each size starts its own level, plays 10 s, then times
// 10 s, five times. Run it from a Release build: `GameStepBench --benchmark_enable_random_interleaving=true`
// (about two minutes).
#include "VisSampleApp.h"
#include "cGamePluginImports.h"

#include "MyGameManager.h"
#include "states/cGameState.h"
#include "states/cLevelLoadingState.h"
#include "states/cMenuState.h"

#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/cBaseEntity.h"
#include "core/cSettingsDatabase.h"
#include "mission/cLevelTable.h"
#include "mission/cMission.h"
#include "net/cNetworkManager.h"
#include "net/cNetworkPlayerManager.h"
#include "weapons/cBulletPoolManager.h"

#include "Vision/IVTimer.h"
#include "Vision/VDiskFileStreamManager.h"
#include "Vision/VInputControl.h"
#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VSceneLoader.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisPluginManager_cl.h"
#include "Vision/Vision.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr const char* LEVEL = "benchfield";
constexpr float STEP_SECONDS = 0.05f;
constexpr double STEP_MS = 50.0;
constexpr int FRONT_UNITS = 128;
constexpr int BUILDINGS = 200;
constexpr int LOOSE_BODIES = 1000;
constexpr int WARM_UP_STEPS = 200;
constexpr int TIMED_STEPS = 200;
constexpr float GROUND = 40.0f;

// Sturdier copies of the outpost's classes: the fronts keep fighting through the timed
// seconds instead of emptying, and the tanks and fighting helicopters are armed.
constexpr const char* SETTINGS = R"(
BenchSoldier.base = OutpostSoldier
BenchSoldier.mHP = 4000
BenchTank.base = OutpostConvoyTank
BenchTank.mHP = 40000
BenchTank.mSpeedMax = 60
BenchTank.mRange = 1200
BenchTank.mWeaponSetting = OutpostTankWeapons
BenchCar.base = OutpostTrafficCar
BenchCar.mHP = 40000
BenchLaneHeli.base = OutpostPatrolHeli
BenchLaneHeli.mHP = 40000
BenchFightHeli.base = OutpostCirclerHeli
BenchFightHeli.mHP = 40000
BenchFightHeli.mWeaponSetting = PlayerGunshipWeapons
BenchBuilding.base = OutpostBarn
)";

// Brings down the next building every second; the level never ends by itself.
constexpr const char* MISSION = R"(
local BUILDINGS = 200
local nextBuilding = 0

function Init(mission)
    mission:RegisterObjective("Hold", 0, 0, true, 100)
    mission:SetObjectiveState("Hold", game.os_Active)
    mission:StartTimer("Demolish", 1)
end

function Timer_Demolish(mission)
    mission:SetHealth("building_" .. nextBuilding, 0, true)
    nextBuilding = (nextBuilding + 1) % BUILDINGS
    mission:StartTimer("Demolish", 1)
end
)";

struct cPoint
{
    float x;
    float y;
    float z;
};

// The scene file's text, entity by entity; indices are the entities' places in the file.
class cSceneWriter
{
public:
    int Entity(const char* entityClass, const std::string& key, cPoint at, const char* model,
               const std::vector<std::pair<std::string, std::string>>& variables, int parent = -1)
    {
        std::ostringstream line;
        line << "    { \"class\": \"" << entityClass << "\", \"key\": \"" << key << "\", \"position\": ["
             << at.x << ", " << at.y << ", " << at.z << "]";
        if (model)
        {
            // The game's paths use backslashes, which JSON escapes.
            std::string path = std::string("data\\level\\asset\\") + model + ".Model";
            line << ", \"model\": \"";
            for (char c : path)
                line << (c == '\\' ? "\\\\" : std::string(1, c));
            line << '"';
        }
        line << ", \"variables\": {";
        for (size_t i = 0; i < variables.size(); ++i)
            line << (i ? ", " : " ") << '"' << variables[i].first << "\": \"" << variables[i].second << '"';
        line << " }";
        if (parent >= 0)
            line << ", \"parent\": " << parent;
        line << " }";
        mEntities.push_back(line.str());
        return static_cast<int>(mEntities.size()) - 1;
    }

    void Path(const std::string& key, float z, const std::vector<cPoint>& nodes)
    {
        std::ostringstream line;
        line << "    { \"key\": \"" << key << "\", \"closed\": true, \"position\": [0, 0, " << z << "], \"nodes\": [";
        for (size_t i = 0; i < nodes.size(); ++i)
            line << (i ? ", " : "") << '[' << nodes[i].x << ", " << nodes[i].y << ", " << nodes[i].z << ']';
        line << "] }";
        mPaths.push_back(line.str());
    }

    std::string Text() const
    {
        std::ostringstream text;
        text << "{\n  \"format\": \"valdrake-scene\",\n  \"version\": 1,\n  \"entities\": [\n";
        for (size_t i = 0; i < mEntities.size(); ++i)
            text << mEntities[i] << (i + 1 < mEntities.size() ? ",\n" : "\n");
        text << "  ],\n  \"lights\": [ { \"key\": \"Sunlight\", \"type\": \"directional\", "
                "\"orientation\": [30, -50, 0], \"intensity\": 1, \"color\": [255, 240, 220] } ],\n  \"paths\": [\n";
        for (size_t i = 0; i < mPaths.size(); ++i)
            text << mPaths[i] << (i + 1 < mPaths.size() ? ",\n" : "\n");
        // Sixteen by sixteen sectors of 3200 round the origin, flat at the ground's height.
        text << "  ],\n  \"terrain\": { \"origin\": [-25600, -25600], \"sectorSize\": 3200, \"sectorCount\": [16, 16], "
                "\"cellsPerSector\": 2, \"heights\": [";
        for (int i = 0; i < 33 * 33; ++i)
            text << (i ? ", " : "") << GROUND;
        text << "] }\n}\n";
        return text.str();
    }

private:
    std::vector<std::string> mEntities;
    std::vector<std::string> mPaths;
};

std::vector<cPoint> Rectangle(float x0, float y0, float x1, float y1, float z)
{
    return {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
}

// Evenly along a closed rectangle's edge, the first at its first corner.
cPoint AlongRectangle(float x0, float y0, float x1, float y1, float z, int i, int count)
{
    const float w = x1 - x0;
    const float h = y1 - y0;
    float d = (2.0f * (w + h)) * static_cast<float>(i) / static_cast<float>(count);
    if (d < w)
        return {x0 + d, y0, z};
    d -= w;
    if (d < h)
        return {x1, y0 + d, z};
    d -= h;
    if (d < w)
        return {x1 - d, y1, z};
    d -= w;
    return {x0, y1 - d, z};
}

using tVars = std::vector<std::pair<std::string, std::string>>;

// One front of 128 units round (cx, 0), 4000 wide, its vehicles spaced so none starts inside
// another: 64 infantry in eight squads facing each other across 600, 28 armed tanks on four road
// loops behind them, 12 civil cars on a traffic loop round the front, 8 helicopters on a lane and
// 8 fighting over the line, a train of a locomotive and 7 wagons. The first front's player
// gunship takes the place of one lane helicopter.
void WriteFront(cSceneWriter& scene, int front, float cx)
{
    const std::string id = std::to_string(front);
    const char* teams[2] = {"Enemy", "Player"};
    for (int side = 0; side < 2; ++side)
    {
        const float sy = side == 0 ? 1.0f : -1.0f;
        for (int squad = 0; squad < 4; ++squad)
        {
            const float ax = cx - 1500.0f + 1000.0f * static_cast<float>(squad);
            const float ay = 300.0f * sy;
            const int area = scene.Entity("Area_Circle", "Squad" + id, {ax, ay, GROUND}, nullptr, {{"mRadius", "250"}});
            const char* behaviour = squad % 2 == 0 ? "Rambo" : "RandomPatrol";
            for (int man = 0; man < 8; ++man)
            {
                const float angle = static_cast<float>(man) * 0.785398f;
                scene.Entity("Unit_Infantry", "Soldier", {ax + 120.0f * std::cos(angle), ay + 120.0f * std::sin(angle), GROUND + 5.0f},
                             "units\\soldier",
                             {{"mSettingsKey", "BenchSoldier"}, {"mTeam", teams[side]}, {"mStateMachine", behaviour}}, area);
            }
        }
        // The side's tanks drive two loops behind its infantry, seven a loop.
        for (int loop = 0; loop < 2; ++loop)
        {
            const float y0 = side == 0 ? 600.0f + 600.0f * static_cast<float>(loop) : -1000.0f - 600.0f * static_cast<float>(loop);
            const std::string road = "Road" + id + "_" + std::to_string(side) + std::to_string(loop);
            scene.Path(road, 0.0f, Rectangle(cx - 1800.0f, y0, cx + 1800.0f, y0 + 400.0f, GROUND));
            const int roadArea = scene.Entity("Area_SplinePath", "Road", {cx, y0, GROUND}, nullptr,
                                              {{"mPathKey", road}, {"mLoop", "TRUE"}, {"mWidth", "300"}});
            for (int tank = 0; tank < 7; ++tank)
            {
                const cPoint at = AlongRectangle(cx - 1800.0f, y0, cx + 1800.0f, y0 + 400.0f, GROUND + 5.0f, tank, 7);
                scene.Entity("Unit_LandVehicle", "Tank", at, "units\\tank",
                             {{"mSettingsKey", "BenchTank"}, {"mTeam", teams[side]}, {"mForcedReachThreshold", "150"},
                              {"mStateMachine", "PathWalker"}},
                             roadArea);
            }
        }
        // Fighting helicopters circle over the line, 1000 apart and at two heights.
        const int field = scene.Entity("Area_Circle", "Airspace", {cx, 200.0f * sy, GROUND}, nullptr, {{"mRadius", "800"}});
        for (int heli = 0; heli < 4; ++heli)
            scene.Entity("Unit_Helicopter", "Fighter",
                         {cx - 1500.0f + 1000.0f * static_cast<float>(heli), 200.0f * sy, heli % 2 == 0 ? 450.0f : 950.0f},
                         "units\\gunship",
                         {{"mSettingsKey", "BenchFightHeli"}, {"mTeam", teams[side]}, {"mStateMachine", "Heli_CircleAround"}},
                         field);
    }

    // Civil traffic round the whole front.
    int nodes[4];
    const std::vector<cPoint> corners = Rectangle(cx - 1900.0f, -2400.0f, cx + 1900.0f, 2400.0f, GROUND);
    for (int k = 0; k < 4; ++k)
        nodes[k] = scene.Entity("Traffic_Node", "Traffic", corners[static_cast<size_t>(k)], nullptr,
                                {{"mID", std::to_string(front * 4 + k + 1)},
                                 {"mLinkList", std::to_string(front * 4 + (k + 1) % 4 + 1)}});
    for (int car = 0; car < 12; ++car)
    {
        const int edge = car / 3;
        const cPoint a = corners[static_cast<size_t>(edge)];
        const cPoint b = corners[static_cast<size_t>((edge + 1) % 4)];
        const float t = static_cast<float>(car % 3) / 3.0f;
        scene.Entity("Unit_LandVehicle", "Car", {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, GROUND + 5.0f}, "units\\car",
                     {{"mSettingsKey", "BenchCar"}, {"mTeam", "Civil"}, {"mForcedReachThreshold", "60"}}, nodes[edge]);
    }

    // The lane's helicopters fly it round at 600.
    const std::string lane = "Lane" + id;
    scene.Path(lane, 600.0f, Rectangle(cx - 1700.0f, -2000.0f, cx + 1700.0f, 2000.0f, 0.0f));
    const int laneArea = scene.Entity("Area_SplinePath", "Lane", {cx, 0.0f, 600.0f}, nullptr,
                                      {{"mPathKey", lane}, {"mLoop", "TRUE"}, {"mWidth", "80"}, {"mFollowTerrain", "FALSE"}});
    for (int heli = front == 0 ? 1 : 0; heli < 8; ++heli)
    {
        const cPoint at = AlongRectangle(cx - 1700.0f, -2000.0f, cx + 1700.0f, 2000.0f, 600.0f, heli, 8);
        scene.Entity("Unit_Helicopter", "LaneHeli", at, "units\\gunship",
                     {{"mSettingsKey", "BenchLaneHeli"}, {"mTeam", "Enemy"}, {"mStateMachine", "PathWalker"}}, laneArea);
    }
    if (front == 0)
        scene.Entity("Unit_Helicopter", "PlayerEntity", {cx, -2000.0f, 1200.0f}, "units\\gunship",
                     {{"mSettingsKey", "PlayerGunship"}, {"mTeam", "Player"}, {"mInvulnerable", "TRUE"}});

    // The train runs its rail north of the tanks, its wagons 400 apart.
    const std::string rail = "Rail" + id;
    scene.Path(rail, 80.0f, Rectangle(cx - 1500.0f, 1800.0f, cx + 1500.0f, 2100.0f, 0.0f));
    const int loco = scene.Entity("Unit_Train", "TrainLoco", {cx + 1500.0f, 1800.0f, 80.0f}, "units\\train_loco",
                                  {{"mSettingsKey", "OutpostLoco"}, {"mTeam", "Neutral"}, {"mPathKey", rail}});
    for (int wagon = 1; wagon <= 7; ++wagon)
        scene.Entity("Unit_Train", "TrainWagon", {cx + 1500.0f - 400.0f * static_cast<float>(wagon), 1800.0f, 80.0f},
                     "units\\train_wagon", {{"mSettingsKey", "OutpostWagon"}, {"mTeam", "Neutral"}}, loco);
}

std::string MakeScene(int units)
{
    cSceneWriter scene;
    const int fronts = units / FRONT_UNITS;
    for (int front = 0; front < fronts; ++front)
        WriteFront(scene, front, (static_cast<float>(front) - 0.5f * static_cast<float>(fronts - 1)) * 4000.0f);
    // Warehouses in two blocks north and south of the fronts, the loose bodies in a yard west of them.
    for (int i = 0; i < BUILDINGS; ++i)
    {
        const int block = i / 100;
        const int place = i % 100;
        const float y = (block == 0 ? 1.0f : -1.0f) * (3500.0f + 1800.0f * static_cast<float>(place / 10));
        scene.Entity("Destructible_Static", "Building", {-11700.0f + 2600.0f * static_cast<float>(place % 10), y, GROUND},
                     "buildings\\warehouse", {{"mSettingsKey", "BenchBuilding"}, {"mUnitScriptID", "building_" + std::to_string(i)}});
    }
    for (int i = 0; i < LOOSE_BODIES; ++i)
    {
        const bool crate = i % 2 == 0;
        scene.Entity("Destructible_Dynamic", crate ? "Crate" : "FuelBarrel",
                     {-18000.0f + 120.0f * static_cast<float>(i % 50), -1200.0f + 120.0f * static_cast<float>(i / 50), GROUND + 30.0f},
                     crate ? "objects\\crate" : "objects\\fuel_barrel",
                     {{"mSettingsKey", crate ? "OutpostCrate" : "OutpostFuelBarrel"}});
    }
    return scene.Text();
}

bool WriteFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// The running game on the generated level, as the program's frame runs it; the scratch folder
// goes with it.
class cBattlefield
{
public:
    explicit cBattlefield(int units) : mUnits(units)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "valdrake-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        mRoot = pattern;
        const std::filesystem::path folder = mRoot / "data" / "level" / LEVEL;
        std::filesystem::create_directories(folder);
        if (!WriteFile(folder / (std::string(LEVEL) + ".vscene"), MakeScene(units)) ||
            !WriteFile(folder / (std::string(LEVEL) + "_mission.lua"), MISSION))
            return;
        mReady = Start();
    }

    ~cBattlefield()
    {
        if (mStarted)
            Stop();
        if (!mRoot.empty())
        {
            std::error_code ignored;
            std::filesystem::remove_all(mRoot, ignored);
        }
    }

    bool IsReady() const { return mReady; }
    const char* GetFailure() const { return mFailure.c_str(); }

    // One program frame holding one fixed step.
    void Step() { (void)mApp->VisionApp_cl::Run(); }

    int CountLiveUnits() const
    {
        int live = 0;
        if (const cUnitRegistry* registry = cUnitRegistry::Instance())
            for (const cEntityHandle& handle : registry->GetUnits())
                if (const auto* unit = dynamic_cast<const cAiUnit*>(handle.Get()); unit && unit->IsAlive())
                    ++live;
        return live;
    }

    int CountFallenBuildings() const
    {
        int fallen = 0;
        const VisGame_cl& game = Vision::Game();
        for (int i = 0; i < game.GetEntityCount(); ++i)
            if (const auto* building = dynamic_cast<const cBaseEntity*>(game.GetEntity(i));
                building && std::strcmp(building->GetObjectKey(), "Building") == 0 && !building->IsAlive())
                ++fallen;
        return fallen;
    }

    int CountUnits() const
    {
        const cUnitRegistry* registry = cUnitRegistry::Instance();
        return registry ? static_cast<int>(registry->GetUnits().size()) : 0;
    }

private:
    bool Fail(const char* why)
    {
        mFailure = why;
        return false;
    }

    template <class tPredicate>
    bool StepUntil(tPredicate done, int maxSteps)
    {
        for (int step = 0; step < maxSteps && !done(); ++step)
            Step();
        return done();
    }

    bool Start()
    {
        mStarted = true;
        VDiskFileStreamManager* disk = VisFile_cl::Get().GetDiskManager();
        if (!disk->AddDataDirectory(VALDRAKE_SOURCE_DIR "/Data") || !disk->AddDataDirectory(mRoot.c_str()))
            return Fail("the data folders cannot be used");
        // The models the build made beside the bench, as the game finds them in archives/models: the
        // bodies take their shapes from their collision models.
        std::error_code noExe;
        const std::filesystem::path bin = std::filesystem::read_symlink("/proc/self/exe", noExe).parent_path();
        const std::filesystem::path models = bin / ".." / "models";
        if (noExe || !std::filesystem::is_directory(models) || !disk->AddDataDirectory(models.c_str()))
            std::fprintf(stderr, "No made models beside the bench: every body is its model's box\n");
        Vision::SetEditorState(false, 0);
        Vision::SetTimer(&mClock);
        VInputDeviceManagerPC::Get().Reset();
        cGameState::DestroyCurrent();
        cGameState::SetCurrentLevel(nullptr);
        cGameState::RequestGameState(cGameState::TITLE);
        cLevelLoadingState::SetPreviousLevel(nullptr);

        mApp = new VisSampleApp();
        Vision::SetApplication(mApp.GetPtr());
        // The program's plug-ins: physics, the engine's, the game's (its message handlers, the level table).
        GetEnginePlugin_vPhysX()->InitEnginePlugin();
        GetEnginePlugin_VisionEnginePlugin()->InitEnginePlugin();
        GetGamePluginImports().GetEnginePlugin()->InitEnginePlugin();
        MyGameManager& game = MyGameManager::GlobalManager();
        game.ClearStartLevel();
        if (!AddLevelRow())
            return Fail("the level table has no room for the bench level");
        mApp->mVideoConfig.mWidth = 1280;
        mApp->mVideoConfig.mHeight = 720;
        if (!mApp->InitEngine())
            return Fail("the engine does not start");
        VSceneLoader startScene;
        if (!startScene.LoadScene(VisSampleApp::START_SCENE, 0, false))
            return Fail("the start scene does not load");
        if (cSettingsDatabase* settings = game.GetSettings())
            settings->LoadText(SETTINGS, std::strlen(SETTINGS), "bench settings");

        // As the menus start a level: this peer hosts, the level loads, a key takes it into play.
        cNetworkManager* network = cNetworkManager::Instance();
        if (!network)
            return Fail("no network manager");
        network->GetPlayerManager()->SetHostPlayer(true);
        StartLevelLoading(cLevelTable::FindLevel(LEVEL));
        if (!StepUntil([] { return cGameState::GetCurrentGameState() == cGameState::LEVEL_LOADING; }, 20))
            return Fail("the level does not start loading");
        for (int tries = 0; tries < 40 && cGameState::GetCurrentGameState() != cGameState::PLAY; ++tries)
        {
            StepUntil([] { return false; }, 5);
            (void)VInputDeviceManagerPC::Get().GetKeyboard().SetKeyDown(CT_KB_SPACE, true);
            Step();
            (void)VInputDeviceManagerPC::Get().GetKeyboard().SetKeyDown(CT_KB_SPACE, false);
        }
        if (cGameState::GetCurrentGameState() != cGameState::PLAY)
            return Fail("the level does not come into play");
        if (CountUnits() < mUnits)
            return Fail("the level has fewer units than it was made with");
        StepUntil([] { return false; }, WARM_UP_STEPS);
        if (cGameState::GetCurrentGameState() != cGameState::PLAY)
            return Fail("the level left play while warming up");
        return true;
    }

    bool AddLevelRow()
    {
        std::vector<cLevelInfo> rows;
        for (int row = 0; row < GetLevelCount(); ++row)
            rows.push_back(*GetLevelInfo(row));
        const std::string scene = std::string("data\\level\\") + LEVEL + "\\" + LEVEL;
        rows.emplace_back(LEVEL, "Bench field", scene.c_str(), "", "", "", cLevelInfo::NO_BRIEFING_TEXT, nullptr);
        return cLevelTable::SetLevels(rows.data(), static_cast<int>(rows.size()));
    }

    void Stop()
    {
        MyGameManager& game = MyGameManager::GlobalManager();
        cGameState::DestroyCurrent();
        cGameState::DeInitWorld();
        Vision::Game().FreeRemovedEntities();
        cLevelLoadingState::SetPreviousLevel(nullptr);
        if (mApp)
        {
            mApp->SetWantsToQuit(true);
            mApp->DeInitEngine();
        }
        game.OnQuit();
        GetGamePluginImports().GetEnginePlugin()->DeInitEnginePlugin();
        game.ClearStartLevel();
        GetEnginePlugin_VisionEnginePlugin()->DeInitEnginePlugin();
        GetEnginePlugin_vPhysX()->DeInitEnginePlugin();
        Vision::SetApplication(nullptr);
        Vision::SetTimer(nullptr);
        mApp = nullptr;
        cGameState::SetCurrentLevel(nullptr);
        cLevelTable::Clear();
        cMenuState::SetMainMenuSceneLoaded(false);
        VInputDeviceManagerPC::Get().Reset();
        VisFile_cl::Get().GetDiskManager()->RemoveAllDataDirectories();
    }

    int mUnits;
    std::filesystem::path mRoot;
    VScriptedTimer mClock{STEP_SECONDS};
    VSmartPtr<VisSampleApp> mApp;
    std::string mFailure = "the scratch level cannot be written";
    bool mStarted = false;
    bool mReady = false;
};

void BM_GameStep(benchmark::State& state)
{
    const int units = static_cast<int>(state.range(0));
    cBattlefield field(units);
    if (!field.IsReady())
    {
        state.SkipWithError(field.GetFailure());
        return;
    }
    const int liveBefore = field.CountLiveUnits();
    double bullets = 0.0;
    for (auto _ : state)
    {
        field.Step();
        if (const cBulletPoolManager* pool = cBulletPoolManager::Instance())
            bullets += pool->GetInUseCount();
    }
    state.counters["units"] = field.CountUnits();
    state.counters["liveBefore"] = liveBefore;
    state.counters["liveAfter"] = field.CountLiveUnits();
    state.counters["bullets"] = bullets / static_cast<double>(state.iterations());
    state.counters["fallen"] = field.CountFallenBuildings();
}
// Five levels of each size: on a shared machine the quickest is the one least disturbed.
BENCHMARK(BM_GameStep)->Arg(128)->Arg(256)->Arg(512)->Iterations(TIMED_STEPS)->Repetitions(5)->Unit(benchmark::kMillisecond);

// The usual table, then each size's quickest step as a share of the fixed step and the
// growth from 128 units to 512.
class cStepReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            const int units = static_cast<int>(run.run_name.args.empty() ? 0 : std::atoi(run.run_name.args.c_str()));
            const double ms = run.GetAdjustedRealTime();
            if (units > 0 && (mQuickest[units] == 0.0 || ms < mQuickest[units]))
                mQuickest[units] = ms;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [units, ms] : mQuickest)
            std::printf("step %d units: %.3f ms, %.1f %% of the %.0f ms step\n", units, ms, ms / STEP_MS * 100.0, STEP_MS);
        if (mQuickest[128] > 0.0 && mQuickest[512] > 0.0)
            std::printf("ratio 512 units to 128: %.3f\n", mQuickest[512] / mQuickest[128]);
    }

private:
    std::map<int, double> mQuickest;
};
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    cStepReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
