// One 0.05 s game step of buildings coming apart at the game-wide cap of 90 part bodies:
// eight buildings of twelve blocks (six blocks crumble without a body) falling onto flat
// ground, their parts' life (settling, pose tracking, contacts) run by their think, against
// the same 90 boxes stepping bare in a scene of their own. Both restart every 60 steps, so
// every measured step has blocks falling, landing or coming to rest. A second pair steps 12
// ragdolls (60 jointed boxes) against 60 loose boxes. A third pair runs the physics-to-render
// copy pass over 8,192 bodies, every other one asleep, against a plain walk of the same entities.
#include "entities/cDestructionSettings.h"
#include "entities/cEntityDestruction.h"
#include "entities/cPhysXEntity.h"
#include "physics/cBuildingParts.h"
#include "physics/cCopyPhysicsToRender.h"
#include "physics/cRagdoll.h"

#include "Physics/vPhysXActor.h"
#include "Physics/vPhysXModule.h"
#include "Physics/vPhysXScene.h"
#include "Vision/VDiskFileStreamManager.h"
#include "Vision/VModelTable.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <benchmark/benchmark.h>
#include <cRatioReporter.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Eight buildings of twelve blocks make 96, six more than the cap of 90 bodies, so the cap is
// reached in each collapse.
constexpr int BUILDINGS = 8;
// 60 steps of 0.05 s are 3 s of game time before the scene is rebuilt.
constexpr int STEPS_PER_RUN = 60;
constexpr int RAGDOLLS = 12;
// Must stay even in rows of 128 for a full grid: 8192 bodies are 128 columns by 64 rows.
constexpr int COPY_RECORDS = 8192;
constexpr float STEP_SECONDS = 0.05f;
constexpr const char* PARTS_MODEL = "data/bench/warehouse_parts.Model";
constexpr const char* SOLDIER_MODEL = "data/bench/soldier.Model";

// Twelve 2 m blocks under a root bone in a 4 x 3 x 1 stack, and a soldier of hips, spine, two
// arms with hands and two legs.
std::string ModelTableJson()
{
    // The root has to come first, because each block names it as parent by index 0. Blocks are 200
    // wide and 220 apart, which leaves a gap of 20: block 5 is in column 1, row 1, at (-110, 0,
    // 110), with its underside 10 above the ground.
    std::string blocks = R"({"name":"root","position":[0,0,0]})";
    for (int i = 0; i < 12; ++i)
        blocks += ",{\"name\":\"block" + std::to_string(i) + "\",\"position\":[" + std::to_string(220 * (i % 4) - 330) +
                  "," + std::to_string(220 * (i / 4) - 220) + R"(,110],"parent":0,"box":{"min":[-100,-100,-100],"max":[100,100,100]}})";
    // A parent is an index into this same list (hand_r has parent 2, arm01_r), so adding or moving
    // a bone means renumbering those that follow.
    const char* soldier = R"([{"name":"root","position":[0,0,100],"box":{"min":[-15,-10,-10],"max":[15,10,10]}},)"
                          R"({"name":"spine","position":[0,0,130],"parent":0,"box":{"min":[-15,-10,0],"max":[15,10,40]}},)"
                          R"({"name":"arm01_r","position":[25,0,150],"parent":1,"box":{"min":[0,-5,-5],"max":[30,5,5]}},)"
                          R"({"name":"hand_r","position":[60,0,150],"parent":2,"box":{"min":[0,-4,-4],"max":[10,4,4]}},)"
                          R"({"name":"arm01_l","position":[-25,0,150],"parent":1,"box":{"min":[-30,-5,-5],"max":[0,5,5]}},)"
                          R"({"name":"leg01_r","position":[10,0,95],"parent":0,"box":{"min":[-6,-6,-45],"max":[6,6,0]}},)"
                          R"({"name":"leg01_l","position":[-10,0,95],"parent":0,"box":{"min":[-6,-6,-45],"max":[6,6,0]}}])";
    // The bounding box must enclose the blocks: the outermost centre is at x 330 and reaches 430
    // of 450, and at y 220 it reaches 320 of 330.
    return std::string(R"({"models":[{"path":")") + PARTS_MODEL +
           R"(","boundingBox":{"min":[-450,-330,0],"max":[450,330,220]},"bones":[)" + blocks + "]}," +
           R"({"path":")" + SOLDIER_MODEL + R"(","boundingBox":{"min":[-40,-15,0],"max":[40,15,180]},"bones":)" + soldier +
           "}]}";
}

// 129 samples at a spacing of 100 span 12800, and the offset of -6400 centres the field on the
// origin. The buildings stand between x -4650 and 4650, well inside it.
vPhysXActorDesc GroundDesc()
{
    vPhysXActorDesc ground;
    ground.mType = vPhysXActorType::Static;
    vPhysXShapeDesc field;
    field.mKind = vPhysXShapeDesc::eKind::HeightField;
    field.mRows = 129;
    field.mColumns = 129;
    field.mSpacing = 100.0f;
    field.mHeights.assign(size_t(129 * 129), 0.0f);
    field.mLocalPosition = VisVector_cl(-6400.0f, -6400.0f, 0.0f);
    ground.mShapes.push_back(field);
    return ground;
}

// Engine, physics module and the repository's model table, made once for the process.
struct cWorld
{
    VisionApp_cl mApp;
    cDestructionSettings mBlock;
    std::filesystem::path mRoot;
    // Set at the very end of the constructor, so any early return leaves it false. Benchmarks that
    // use the world test it first.
    bool mReady = false;

    cWorld()
    {
        // mkdtemp writes the directory's final name over the X characters, so it needs the
        // string's own writable buffer.
        std::string pattern = (std::filesystem::temp_directory_path() / "valdrake-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        mRoot = pattern;
        std::filesystem::create_directories(mRoot / "data");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the model table loads it. The data directory must also be added before that load.
        std::ofstream(mRoot / "data" / "bench_models.json") << ModelTableJson();
        VDiskFileStreamManager* disk = VisFile_cl::Get().GetDiskManager();
        if (!disk->AddDataDirectory(mRoot.c_str()))
            return;
        Vision::SetApplication(&mApp);
        vPhysXModule::Install();
        if (!VModelTable::Global().Load("data\\bench_models.json"))
        {
            std::fprintf(stderr, "DestructionBench: no model table\n");
            return;
        }
        // Equal limits leave the part count no room to vary: twelve, the number of blocks in the
        // model.
        mBlock.mMinPartCount = 12;
        mBlock.mMaxPartCount = 12;
        mBlock.mPartsMass = 10.0f;
        mBlock.mRemainingTime = 60.0f;
        mReady = true;
    }

    static vPhysXScene& Scene() { return vPhysXModule::GetInstance()->GetScene(); }

    static void FreeAll()
    {
        // The second round takes in whatever is still listed after the first, and the entity count
        // is read afresh on each pass. The live body count is zeroed last, so whatever the frees
        // did to it, the next run starts from 0.
        for (int round = 0; round < 2; ++round)
        {
            for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
                Vision::Game().GetEntity(i)->Free();
            Vision::Game().FreeRemovedEntities();
        }
        cRagdollManager::Instance().Reset();
        cBuildingParts::SetLivePartActors(0);
    }

    // Eight warehouses broken in a row, every body made; the boxes they became.
    std::vector<vPhysXActorDesc> Collapse()
    {
        // Clears the previous run first, so this can be called again and again. The shared scene
        // must already hold its ground, since the steps below let the blocks fall.
        FreeAll();
        cBuildingParts::SetLivePartActors(0);
        std::vector<cBuildingParts*> buildings;
        for (int b = 0; b < BUILDINGS; ++b)
        {
            // Centres run from -4200 to 4200, 1200 apart. A building is 900 wide, so 300 stays
            // free between neighbours.
            const VisVector_cl place(float(b) * 1200.0f - 4200.0f, 0.0f, 0.0f);
            auto* parts = static_cast<cBuildingParts*>(Vision::Game().CreateEntity("cBuildingParts", place));
            parts->mBlock = &mBlock;
            parts->mCollapseMode = mBlock.mCollapseMode;
            // The seed is computed from the building's place, which is the same in each run, so
            // the restarts repeat the same collapse. Settings, seed and mesh are all given before
            // SetUp.
            parts->mRandom.Seed(cEntityDestruction::ComputeBuildingPartsSeed(place));
            parts->mRandom.Reload();
            parts->SetMesh(VModelTable::Global().LoadDynamicMesh(PARTS_MODEL));
            parts->SetUp();
            buildings.push_back(parts);
        }
        // Every body made (16 a step), before any has moved far: the bare scene starts alike.
        for (int step = 0; step < 20; ++step)
        {
            bool pending = false;
            for (const cBuildingParts* parts : buildings)
                pending = pending || !parts->mPendingActors.empty();
            if (!pending)
                break;
            GameStep();
        }
        // Copies size, pose and mass of the parts that have a body; crumbled ones have no actor
        // and are left out. Velocities aren't copied, so the bare boxes start from rest.
        std::vector<vPhysXActorDesc> boxes;
        for (cBuildingParts* parts : buildings)
            for (const cBuildingPart& part : parts->mParts)
                if (part.mActor)
                {
                    vPhysXActorDesc box;
                    vPhysXShapeDesc shape;
                    shape.mHalfExtents = part.mHalfExtents;
                    box.mShapes.push_back(shape);
                    box.mPosition = part.mActor->GetPosition();
                    box.mRotation = part.mActor->GetRotation();
                    box.mMass = part.mActor->GetMass();
                    boxes.push_back(box);
                }
        return boxes;
    }

    static void GameStep()
    {
        // The creation budget is renewed before the thinks that draw on it. Simulate must be
        // followed by FetchResults before the new poses are read, and removed entities are freed
        // last, when neither the thinks nor the simulation are running.
        cBuildingParts::ResetCreationBudget();
        cRagdollManager::Instance().Update(STEP_SECONDS);
        Vision::Game().RunThink();
        Scene().Simulate(STEP_SECONDS);
        Scene().FetchResults();
        Vision::Game().FreeRemovedEntities();
    }
};

cWorld& World()
{
    // Made on first use and shared by the benchmarks. main also reads its mRoot to clear up at the
    // end.
    static cWorld world;
    return world;
}

// A new scene on each call, with the same ground as the game's, so nothing from an earlier run is
// left in it. The caller owns the scene.
std::unique_ptr<vPhysXScene> BareScene(const std::vector<vPhysXActorDesc>& boxes)
{
    auto scene = std::make_unique<vPhysXScene>();
    (void)scene->CreateActor(GroundDesc());
    for (const vPhysXActorDesc& box : boxes)
        (void)scene->CreateActor(box);
    return scene;
}

void BM_CollapseStep90Parts(benchmark::State& state)
{
    cWorld& world = World();
    if (!world.mReady)
    {
        state.SkipWithError("no world");
        return;
    }
    // The ground is a plain actor and not an entity, so the FreeAll inside Collapse leaves it
    // standing across restarts. It has to be released by hand below, or the next benchmark would
    // find it in the shared scene.
    vPhysXActor* ground = cWorld::Scene().CreateActor(GroundDesc());
    (void)world.Collapse();
    state.counters["bodies"] = cBuildingParts::GetLivePartActors();
    int steps = 0;
    for (auto _ : state)
    {
        cWorld::GameStep();
        // After the 60th step the buildings are put up again with the clock stopped, so neither
        // the rebuild nor its settling steps are measured.
        if (++steps == STEPS_PER_RUN)
        {
            state.PauseTiming();
            (void)world.Collapse();
            steps = 0;
            state.ResumeTiming();
        }
    }
    cWorld::FreeAll();
    cWorld::Scene().ReleaseActor(ground);
}
BENCHMARK(BM_CollapseStep90Parts)->Unit(benchmark::kMillisecond);

void BM_Bare90Boxes(benchmark::State& state)
{
    cWorld& world = World();
    if (!world.mReady)
    {
        state.SkipWithError("no world");
        return;
    }
    vPhysXActor* ground = cWorld::Scene().CreateActor(GroundDesc());
    // The collapse is run here only to learn where the boxes are. The game's entities and ground
    // are then removed, so the loop steps the bare scene and nothing else.
    const std::vector<vPhysXActorDesc> boxes = world.Collapse();
    cWorld::FreeAll();
    cWorld::Scene().ReleaseActor(ground);
    state.counters["bodies"] = double(boxes.size());
    std::unique_ptr<vPhysXScene> scene = BareScene(boxes);
    int steps = 0;
    for (auto _ : state)
    {
        scene->Simulate(STEP_SECONDS);
        scene->FetchResults();
        if (++steps == STEPS_PER_RUN)
        {
            state.PauseTiming();
            // The new scene is built before the assignment destroys the old one, so two exist for
            // a moment; the clock is stopped meanwhile.
            scene = BareScene(boxes);
            steps = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_Bare90Boxes)->Unit(benchmark::kMillisecond);

void StartRagdolls(std::vector<cPhysXEntity*>& soldiers)
{
    // Frees the soldiers of the last run, so the old pointers are dropped right after.
    cWorld::FreeAll();
    soldiers.clear();
    for (int i = 0; i < RAGDOLLS; ++i)
    {
        auto* soldier = static_cast<cPhysXEntity*>(
            Vision::Game().CreateEntity("cPhysXEntity", VisVector_cl(float(i) * 300.0f - 1800.0f, 0.0f, 300.0f)));
        // Each stage builds on the one before: model, mesh, rigid body, physics, then the ragdoll.
        // A failure returns early and leaves the list shorter than RAGDOLLS, which is how the
        // caller notices.
        soldier->SetModelFile(SOLDIER_MODEL);
        if (!soldier->SetMeshFromModelFile())
            return;
        (void)soldier->CreateRigidBody();
        soldier->LoadPhysics();
        if (!soldier->StartRagdoll(VisVector_cl(0.0f, 0.0f, 200.0f), VisVector_cl(0.0f, 0.0f, 1.0f), false))
            return;
        soldiers.push_back(soldier);
    }
}

void BM_RagdollStep12(benchmark::State& state)
{
    cWorld& world = World();
    std::vector<cPhysXEntity*> soldiers;
    vPhysXActor* ground = world.mReady ? cWorld::Scene().CreateActor(GroundDesc()) : nullptr;
    if (world.mReady)
        StartRagdolls(soldiers);
    // One test covers two cases: with no world the list is still empty, and with a failed soldier
    // it is too short.
    if (soldiers.size() != RAGDOLLS)
    {
        state.SkipWithError("the sample soldier makes no ragdoll");
        cWorld::FreeAll();
        cWorld::Scene().ReleaseActor(ground);
        return;
    }
    int steps = 0;
    for (auto _ : state)
    {
        cWorld::GameStep();
        if (++steps == STEPS_PER_RUN)
        {
            state.PauseTiming();
            // Frees and remakes all twelve soldiers off the clock, while the ground stays in the
            // scene.
            StartRagdolls(soldiers);
            steps = 0;
            state.ResumeTiming();
        }
    }
    cWorld::FreeAll();
    cWorld::Scene().ReleaseActor(ground);
}
BENCHMARK(BM_RagdollStep12)->Unit(benchmark::kMillisecond);

void BM_Bare60Boxes(benchmark::State& state)
{
    std::vector<vPhysXActorDesc> boxes;
    for (int i = 0; i < RAGDOLLS * cRagdoll::PART_COUNT; ++i)
    {
        vPhysXActorDesc box;
        vPhysXShapeDesc shape;
        shape.mHalfExtents = VisVector_cl(15.0f, 5.0f, 15.0f);
        box.mShapes.push_back(shape);
        // Twelve stacks of five, one stack for each ragdoll and at the same x: box 7 is in stack 1
        // at x -1500, third from the bottom at z 400. Boxes are 30 high and only 10 apart, so
        // those in a stack overlap at the start.
        box.mPosition = VisVector_cl(float(i / 5) * 300.0f - 1800.0f, 0.0f, 380.0f + float(i % 5) * 10.0f);
        boxes.push_back(box);
    }
    std::unique_ptr<vPhysXScene> scene = BareScene(boxes);
    int steps = 0;
    for (auto _ : state)
    {
        scene->Simulate(STEP_SECONDS);
        scene->FetchResults();
        if (++steps == STEPS_PER_RUN)
        {
            state.PauseTiming();
            scene = BareScene(boxes);
            steps = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_Bare60Boxes)->Unit(benchmark::kMillisecond);

// Bodies hang in the air with no step run between passes, so every awake one is copied each
// pass and every sleeping one skipped, as in a level where half the props have come to rest.
std::vector<cPhysXEntity*> MakeCopyBodies()
{
    cWorld::FreeAll();
    // Drops earlier copy records, so that the pass handles these bodies and no others.
    cCopyPhysicsToRenderManager::Instance().Reset();
    std::vector<cPhysXEntity*> bodies;
    for (int i = 0; i < COPY_RECORDS; ++i)
    {
        // Body 130 is in column 2, row 1, at (-6200, -3100, 1000).
        const VisVector_cl place(float(i % 128) * 100.0f - 6400.0f, float(i / 128) * 100.0f - 3200.0f, 1000.0f);
        auto* body = static_cast<cPhysXEntity*>(Vision::Game().CreateEntity("cPhysXEntity", place));
        body->SetModelFile(SOLDIER_MODEL);
        (void)body->CreateRigidBody();
        body->LoadPhysics();
        // One failure gives up the whole set, so the caller gets either all bodies or an empty
        // list, never a part of them.
        if (!body->GetActor() || !body->HasCopyPhysicsToRender())
            return {};
        // Odd bodies sleep, which makes 4096 asleep and 4096 awake, in turn along the list.
        if (i % 2 == 1)
            body->GetActor()->PutToSleep();
        bodies.push_back(body);
    }
    return bodies;
}

void FreeCopyBodies()
{
    // Entities go first, then the manager that held their copy records.
    cWorld::FreeAll();
    cCopyPhysicsToRenderManager::Instance().Reset();
}

// The bodies, or none with the benchmark marked skipped.
std::vector<cPhysXEntity*> CopyBodiesFor(benchmark::State& state)
{
    std::vector<cPhysXEntity*> bodies = World().mReady ? MakeCopyBodies() : std::vector<cPhysXEntity*>();
    if (bodies.size() == COPY_RECORDS)
        return bodies;
    // Bodies made before a failure still exist as entities although the list came back empty, so
    // they are freed here.
    state.SkipWithError("the copy records were not all made");
    FreeCopyBodies();
    return {};
}

void BM_CopyPass8192(benchmark::State& state)
{
    // The list is needed only to see whether setup worked. It holds plain pointers, so the
    // entities live on when it is dropped, until FreeCopyBodies.
    if (CopyBodiesFor(state).empty())
        return;
    for (auto _ : state)
        CopyPhysicsToRender_StepPass();
    FreeCopyBodies();
}
BENCHMARK(BM_CopyPass8192)->Unit(benchmark::kMicrosecond);

void BM_PlainWalk8192(benchmark::State& state)
{
    const std::vector<cPhysXEntity*> bodies = CopyBodiesFor(state);
    if (bodies.empty())
        return;
    for (auto _ : state)
    {
        // Reads one value from each body, asleep or not. The sum is handed to DoNotOptimize, or
        // the compiler could drop the walk.
        float sum = 0.0f;
        for (const cPhysXEntity* body : bodies)
            sum += body->GetPosition().z;
        benchmark::DoNotOptimize(sum);
    }
    FreeCopyBodies();
}
BENCHMARK(BM_PlainWalk8192)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Returns before any benchmark has built the world, so there is nothing to clear up yet.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    cRatioReporter reporter;
    // Each pair is found by the names of its registered functions, so renaming one means changing
    // it here too.
    reporter.AddRatio("collapse step at the 90-body cap / bare boxes", "BM_CollapseStep90Parts", "BM_Bare90Boxes");
    reporter.AddRatio("12 ragdolls / 60 bare boxes", "BM_RagdollStep12", "BM_Bare60Boxes");
    reporter.AddRatio("copy pass over 8192 bodies / plain walk", "BM_CopyPass8192", "BM_PlainWalk8192");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Taken down in reverse: entities before the model table and the physics they use, then the
    // application pointer. The temporary directory goes last, with the error code overload, so a
    // failed removal neither throws nor changes the exit code.
    cWorld::FreeAll();
    VModelTable::Global().Clear();
    vPhysXModule::Uninstall();
    Vision::SetApplication(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(World().mRoot, ignored);
    return 0;
}
