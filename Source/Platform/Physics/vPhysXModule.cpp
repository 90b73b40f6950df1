/*
 * Connects the physics scene to the engine: one installed module steps the scene, answers raycasts
 * and keeps a static ground body matching the terrain. Step and PerformRaycast both bring the
 * ground up to date before they touch the scene. The module also caches shape groups and cooked
 * collision meshes by id, each up to a fixed number, so that later requests reuse the first
 * result. Install hands the application plain pointers to the module, and Uninstall withdraws them
 * before destroying it.
 */
#include "Physics/vPhysXModule.h"

#include "Physics/VisPhysicsRaycastBase_cl.h"
#include "Physics/vPhysXActor.h"
#include "Physics/vPhysXDebugRenderable.h"
#include "Physics/vPhysXScene.h"
#include "Vision/VModelFile.h"
#include "Vision/VPrintableText.h"
#include "Vision/VTerrainSectorManager.h"
#include "Vision/VisDrawList_cl.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/Vision.h"

namespace
{
// The sole owner of the installed module; the application is given only plain pointers to it.
std::unique_ptr<vPhysXModule> gInstalledModule;

// The file's triangles at rest in the model's space, three corners (x, y, z each) a triangle, as
// the model's box is measured: a rigid part where its node stands, a skinned one where its
// vertices lie. False, with nothing written, for more than `maxTriangles`.
bool RestTriangles(const VModelFile& file, size_t maxTriangles, std::vector<float>& corners)
{
    corners.clear();
    const std::vector<VModelFile::cPrimitive>& primitives = file.GetPrimitives();
    // Counted before anything is reserved, so an oversized model is refused early. The division
    // drops leftover indices: 11 indices count as 3 triangles.
    size_t triangles = 0;
    for (const VModelFile::cPart& part : file.GetParts())
        triangles += primitives[static_cast<size_t>(part.mPrimitive)].mIndexCount / 3;
    if (triangles > maxTriangles)
        return false;
    std::vector<VModelFile::cNodePose> poses;
    std::vector<float> placements;
    file.GetBindPoses(poses);
    file.ComputePlacements(poses, placements);
    corners.reserve(triangles * 9);
    for (const VModelFile::cPart& part : file.GetParts())
    {
        const VModelFile::cPrimitive& primitive = primitives[static_cast<size_t>(part.mPrimitive)];
        // Each node has 16 floats, column by column, with the translation in elements 12 to 14.
        const float* m = &placements[static_cast<size_t>(part.mNode) * 16];
        // Stops at the last whole triangle, matching the count above: first index 6 with 11
        // indices ends at 6 + 9 = 15.
        const uint32_t end = primitive.mFirstIndex + primitive.mIndexCount / 3 * 3;
        for (uint32_t i = primitive.mFirstIndex; i < end; ++i)
        {
            const float* p = file.GetVertices()[file.GetIndices()[i]].mPosition;
            for (int axis = 0; axis < 3; ++axis)
                corners.push_back(part.mSkin >= 0 ? p[axis]
                                                  : m[axis] * p[0] + m[4 + axis] * p[1] + m[8 + axis] * p[2] +
                                                        m[12 + axis]);
        }
    }
    return true;
}

// Null when no application runs or when it is not a VisionApp_cl.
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
    // A running application that already has a physics module keeps it.
    if (VisionApp_cl* app = RunningApplication(); app && !app->GetPhysicsModule())
        app->SetPhysicsModule(gInstalledModule.get());
}

void vPhysXModule::Uninstall()
{
    if (!gInstalledModule)
        return;
    // Pointers to the module are taken back before the reset frees it, and a different module set
    // on the application is left in place.
    if (VisionApp_cl* app = RunningApplication(); app && app->GetPhysicsModule() == gInstalledModule.get())
        app->SetPhysicsModule(nullptr);
    VisionApp_cl::SetDefaultPhysicsModule(nullptr);
    gInstalledModule.reset();
}

void vPhysXModule::SyncTerrain()
{
    const uint32_t generation = VisScene_cl::GetTerrainGeneration();
    // The flag forces the first sync even if the scene's generation happens to equal the member's
    // starting value.
    if (mTerrainSynced && generation == mTerrainGeneration)
        return;
    // Recorded before the build, so a terrain that fails is warned about once and not tried again
    // until its generation changes.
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
    // Distance between neighbouring samples: a sector of 64 units with 32 cells gives 2.
    ground.mSpacing = terrain->GetSectorSize() / static_cast<float>(terrain->GetCellsPerSector());
    ground.mLocalPosition = VisVector_cl(terrain->GetOriginX(), terrain->GetOriginY(), 0.0f);
    ground.mHeights.reserve(static_cast<size_t>(ground.mColumns) * static_cast<size_t>(ground.mRows));
    // Row by row with x running fastest, so sample (x, y) lands at y * columns + x: with 3
    // columns, (2, 1) is at index 5.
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
    // A query may come before the first step or after a terrain change, so it cannot rely on Step
    // having synced the ground.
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
    // The first group under an id wins and the new shapes are dropped. Looking it up before the
    // limit test lets known ids succeed even when the cache is full.
    if (const std::vector<vPhysXShapeDesc>* existing = FindShapeGroup(id))
        return existing;
    if (static_cast<int>(mShapeGroups.size()) >= MAX_SHAPE_GROUPS)
        return nullptr;
    return &mShapeGroups.emplace(id, std::move(shapes)).first->second;
}

void vPhysXModule::ClearShapeGroups()
{
    // Pointers handed out by FindShapeGroup and AddShapeGroup point into this container and dangle
    // after this.
    mShapeGroups.clear();
}

vPhysXCollisionMesh* vPhysXModule::FindOrCookCollisionMesh(const char* id, const VModelFile& file,
                                                           const char* fileName)
{
    if (!id)
        return nullptr;
    // The entry may hold null from a failed attempt, which is returned without cooking or warning
    // again.
    if (const auto found = mCollisionMeshes.find(id); found != mCollisionMeshes.end())
        return found->second.GetPtr();
    if (static_cast<int>(mCollisionMeshes.size()) >= MAX_COLLISION_MESHES)
        return nullptr;
    std::vector<float> corners;
    // Preset for the case where RestTriangles refuses the model; Create gives its own reason when
    // it fails.
    std::string reason = "has more than " + std::to_string(vPhysXCollisionMesh::MAX_TRIANGLES) + " triangles";
    vPhysXCollisionMesh* mesh = nullptr;
    if (RestTriangles(file, vPhysXCollisionMesh::MAX_TRIANGLES, corners))
        mesh = vPhysXCollisionMesh::Create(corners, reason);
    if (!mesh)
        VisError_cl::Get().Warning("Physics: the collision model '%s' %s; its bodies keep their boxes",
                                   VPrintableText(fileName ? fileName : "").c_str(), reason.c_str());
    // Failures are stored too, so they count towards MAX_COLLISION_MESHES.
    mCollisionMeshes.emplace(id, mesh);
    return mesh;
}

// Queues the recorded lines in the current frame's draw list; the renderable is left unchanged and
// can be drawn again.
void vPhysXModule::RenderDebug(const vPhysXDebugRenderable& renderable)
{
    VisDrawList_cl& frame = VisDrawList_cl::Frame();
    for (int i = 0; i < renderable.GetLineCount(); ++i)
    {
        const vPhysXDebugRenderable::cLine& line = renderable.GetLine(i);
        (void)frame.AddLine(line.mFrom, line.mTo, line.mColor);   // a full frame counts what it drops
    }
}
