#include "Physics/vPhysXModule.h"

#include "Physics/VisPhysicsRaycastBase_cl.h"
#include "Physics/vPhysXActor.h"
#include "Physics/vPhysXDebugRenderable.h"
#include "Physics/vPhysXScene.h"
#include "Vision/VTerrainSectorManager.h"
#include "Vision/VisDrawList_cl.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/Vision.h"

namespace
{
std::unique_ptr<vPhysXModule> gInstalledModule;

VisionApp_cl* RunningApplication()
{
    return dynamic_cast<VisionApp_cl*>(Vision::GetApplication());
}
}

vPhysXModule::vPhysXModule() : mScene(std::make_unique<vPhysXScene>()) {}

vPhysXModule::~vPhysXModule() = default;

vPhysXModule* vPhysXModule::GetInstance()
{
    return gInstalledModule.get();
}

void vPhysXModule::Install()
{
    if (gInstalledModule)
        return;
    gInstalledModule = std::make_unique<vPhysXModule>();
    VisionApp_cl::SetDefaultPhysicsModule(gInstalledModule.get());
    if (VisionApp_cl* app = RunningApplication(); app && !app->GetPhysicsModule())
        app->SetPhysicsModule(gInstalledModule.get());
}

void vPhysXModule::Uninstall()
{
    if (!gInstalledModule)
        return;
    if (VisionApp_cl* app = RunningApplication(); app && app->GetPhysicsModule() == gInstalledModule.get())
        app->SetPhysicsModule(nullptr);
    VisionApp_cl::SetDefaultPhysicsModule(nullptr);
    gInstalledModule.reset();
}

void vPhysXModule::SyncTerrain()
{
    const uint32_t generation = VisScene_cl::GetTerrainGeneration();
    if (mTerrainSynced && generation == mTerrainGeneration)
        return;
    mTerrainSynced = true;
    mTerrainGeneration = generation;
    mScene->ReleaseActor(mTerrainActor);
    mTerrainActor = nullptr;
    const VTerrainSectorManager* terrain = VisScene_cl::Get().GetTerrain();
    if (!terrain || !terrain->HasGrid())
        return;
    vPhysXShapeDesc ground;
    ground.mKind = vPhysXShapeDesc::eKind::HeightField;
    ground.mColumns = terrain->GetSampleCountX();
    ground.mRows = terrain->GetSampleCountY();
    ground.mSpacing = terrain->GetSectorSize() / static_cast<float>(terrain->GetCellsPerSector());
    ground.mLocalPosition = VisVector_cl(terrain->GetOriginX(), terrain->GetOriginY(), 0.0f);
    ground.mHeights.reserve(static_cast<size_t>(ground.mColumns) * static_cast<size_t>(ground.mRows));
    for (int y = 0; y < ground.mRows; ++y)
        for (int x = 0; x < ground.mColumns; ++x)
            ground.mHeights.push_back(terrain->GetSample(x, y));
    vPhysXActorDesc desc;
    desc.mType = vPhysXActorType::Static;
    desc.mShapes.push_back(std::move(ground));
    mTerrainActor = mScene->CreateActor(desc);
    if (!mTerrainActor)
        VisError_cl::Get().Warning("Physics: the terrain of %d x %d samples gets no ground body",
                                   terrain->GetSampleCountX(), terrain->GetSampleCountY());
}

void vPhysXModule::Step(float seconds)
{
    SyncTerrain();
    mScene->Simulate(seconds);
}

void vPhysXModule::FetchResults()
{
    mScene->FetchResults();
}

void vPhysXModule::PerformRaycast(VisPhysicsRaycastBase_cl* query)
{
    if (!query)
        return;
    SyncTerrain();
    mScene->Raycast(*query);
}

const std::vector<vPhysXShapeDesc>* vPhysXModule::FindShapeGroup(const char* id) const
{
    if (!id)
        return nullptr;
    const auto found = mShapeGroups.find(id);
    return found != mShapeGroups.end() ? &found->second : nullptr;
}

const std::vector<vPhysXShapeDesc>* vPhysXModule::AddShapeGroup(const char* id, std::vector<vPhysXShapeDesc> shapes)
{
    if (!id)
        return nullptr;
    if (const std::vector<vPhysXShapeDesc>* existing = FindShapeGroup(id))
        return existing;
    if (static_cast<int>(mShapeGroups.size()) >= MAX_SHAPE_GROUPS)
        return nullptr;
    return &mShapeGroups.emplace(id, std::move(shapes)).first->second;
}

void vPhysXModule::ClearShapeGroups()
{
    mShapeGroups.clear();
}

void vPhysXModule::RenderDebug(const vPhysXDebugRenderable& renderable)
{
    VisDrawList_cl& frame = VisDrawList_cl::Frame();
    for (int i = 0; i < renderable.GetLineCount(); ++i)
    {
        const vPhysXDebugRenderable::cLine& line = renderable.GetLine(i);
        (void)frame.AddLine(line.mFrom, line.mTo, line.mColor);   // a full frame counts what it drops
    }
}
