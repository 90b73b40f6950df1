#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Physics/vPhysXActor.h"
#include "Vision/VisionApp_cl.h"

class VModelFile;
class vPhysXScene;
class vPhysXDebugRenderable;

// The physics module the application steps: one scene, stepped with the game step and
// fetched on the main thread. The vPhysX engine plug-in creates and removes it.
class vPhysXModule : public IVisPhysicsModule_cl
{
public:
    vPhysXModule();
    ~vPhysXModule() override;

    // The plug-in's module while the plug-in is initialised, else null.
    static vPhysXModule* GetInstance();
    // Plug-in start and end: the module becomes every engine start's default physics
    // module and is set on the running application when it has none.
    static void Install();
    static void Uninstall();

    vPhysXScene& GetScene() { return *mScene; }

    // Cooked shape groups: a model's shape list scaled for one entity scaling, built once
    // and shared by every actor made from it. Null when no group has that identifier.
    static constexpr int MAX_SHAPE_GROUPS = 4096;
    const std::vector<vPhysXShapeDesc>* FindShapeGroup(const char* id) const;
    // Keeps the group under the identifier (an existing one stays); null when the cache is full.
    const std::vector<vPhysXShapeDesc>* AddShapeGroup(const char* id, std::vector<vPhysXShapeDesc> shapes);
    void ClearShapeGroups();
    int GetShapeGroupCount() const { return static_cast<int>(mShapeGroups.size()); }

    // Collision meshes cooked from model files, one an identifier, shared by every actor built
    // from them at any scale. The first call cooks the file's triangles at rest; a file that makes
    // no mesh is said once, with its name, and answers null from then on, as a full cache does.
    static constexpr int MAX_COLLISION_MESHES = 1024;
    vPhysXCollisionMesh* FindOrCookCollisionMesh(const char* id, const VModelFile& file, const char* fileName);
    int GetCollisionMeshCount() const { return static_cast<int>(mCollisionMeshes.size()); }

    // The loaded scene's terrain stands in the scene as a static height field in group 0,
    // rebuilt whenever the terrain changes; null without terrain or when it is too big.
    const vPhysXActor* GetTerrainActor() const { return mTerrainActor; }

    // Debug drawing of the physics scenes: while on, the game takes a scene's wireframe each
    // step and hands it to RenderDebug to be drawn over the frame.
    void SetDebugRender(bool on) { mDebugRender = on; }
    bool IsDebugRenderOn() const { return mDebugRender; }
    // Puts the renderable's lines into the frame's debug lines.
    static void RenderDebug(const vPhysXDebugRenderable& renderable);

    void Step(float seconds) override;
    void FetchResults() override;
    void PerformRaycast(VisPhysicsRaycastBase_cl* query) override;

private:
    std::unique_ptr<vPhysXScene> mScene;
    std::map<std::string, std::vector<vPhysXShapeDesc>> mShapeGroups;
    std::map<std::string, VSmartPtr<vPhysXCollisionMesh>> mCollisionMeshes;   // null: the file makes none
    vPhysXActor* mTerrainActor = nullptr;   // owned by the scene
    uint32_t mTerrainGeneration = 0;
    bool mTerrainSynced = false;
    bool mDebugRender = false;

    void SyncTerrain();
};
