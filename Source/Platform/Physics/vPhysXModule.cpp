#include "Physics/vPhysXModule.h"

#include "Physics/VisPhysicsRaycastBase_cl.h"
#include "Physics/vPhysXActor.h"
#include "Physics/vPhysXScene.h"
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

void vPhysXModule::Step(float seconds)
{
    mScene->Simulate(seconds);
}

void vPhysXModule::FetchResults()
{
    mScene->FetchResults();
}

void vPhysXModule::PerformRaycast(VisPhysicsRaycastBase_cl* query)
{
    if (query)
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
