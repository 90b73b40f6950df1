#pragma once
#include "entities/cPhysXEntityTestScene.h"

#include "entities/cEntityMeshLoader.h"
#include "entities/cEntityMeshUnloader.h"
#include "render/cMeshManager.h"

#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisRenderContext_cl.h"

// The crate scene with a main camera at the origin looking along +x and a render context
// whose far clip is 7000, captured as the mission's step would. The crate model is cached.
class MeshStreamingTestScene : public cPhysXEntityTestScene
{
protected:
    static constexpr float FAR_CLIP = 7000.0f;

    void SetUp() override
    {
        cPhysXEntityTestScene::SetUp();
        tComponentManager2<cEntityMeshLoader>::Instance().Reset();
        tComponentManager2<cEntityMeshUnloader>::Instance().Reset();
        cMeshManager::Get().Reset();
        ASSERT_NE(cMeshManager::Get().LoadMesh(CRATE), nullptr);
        mContext.SetClipPlanes(5.0f, FAR_CLIP);
        mContext.Activate();
        LookAlong(VisVector_cl(1.0f, 0.0f, 0.0f));
    }

    void TearDown() override
    {
        VisRenderContext_cl::SetCurrentContext(nullptr);
        Vision::SetMainCameraPosition(VisVector_cl(0.0f, 0.0f, 0.0f));
        Vision::SetMainCameraRotation(VisMatrix3x3_cl());
        EntityMeshStreaming_CaptureCamera();
        cMeshManager::Get().Reset();
        cPhysXEntityTestScene::TearDown();
    }

    // Camera at the origin; a rotation whose first column is the unit direction (x or -x, y).
    static void LookAlong(const VisVector_cl& direction)
    {
        const VisMatrix3x3_cl rotation(direction.x, -direction.y, 0.0f, direction.y, direction.x, 0.0f, 0.0f, 0.0f,
                                       1.0f);
        Vision::SetMainCameraPosition(VisVector_cl(0.0f, 0.0f, 0.0f));
        Vision::SetMainCameraRotation(rotation);
        EntityMeshStreaming_CaptureCamera();
    }

    // An entity without model or body, its tracked position at the point.
    cPhysXEntity* CreateBare(const VisVector_cl& position, const char* className = "cPhysXEntity")
    {
        VisBaseEntity_cl* created = Vision::Game().CreateEntity(className, position);
        EXPECT_NE(created, nullptr);
        if (!created)
            return nullptr;
        auto* entity = static_cast<cPhysXEntity*>(created);
        mEntities.push_back(entity);
        entity->SetModelFile(CRATE);
        entity->Teleport(position);
        return entity;
    }

    // A loader for the entity's model, made as the level load makes it.
    static cEntityMeshLoader* AddLoader(cPhysXEntity& entity, const char* path = CRATE)
    {
        cEntityMeshLoader* loader = entity.GetOrCreateMeshLoader();
        EXPECT_NE(loader, nullptr);
        if (loader)
            loader->SetModelPath(path);
        return loader;
    }

    static void RunLoaders() { EntityMeshLoader_LoadAllPending(); }
    static void RunUnloaders() { tComponentManager2<cEntityMeshUnloader>::Instance().UpdateAll(0.0f); }
    static uint32_t LoaderCount() { return tComponentManager2<cEntityMeshLoader>::Instance().GetCount(); }
    static uint32_t UnloaderCount() { return tComponentManager2<cEntityMeshUnloader>::Instance().GetCount(); }

    VisRenderContext_cl mContext;
};
