#pragma once
#include "entities/cPhysXEntityTestScene.h"

#include "entities/cEntityAttachment.h"
#include "entities/cEntityHandle.h"

#include <vector>

// The physics test scene for entities that carry, and destroy, each other: game entities are
// kept by handle and freed only while they still exist. The attachment roots start empty.
class cEntityAttachmentTestScene : public cPhysXEntityTestScene
{
protected:
    void SetUp() override
    {
        cPhysXEntityTestScene::SetUp();
        EntityAttachments_Get().clear();
    }

    void TearDown() override
    {
        for (const cEntityHandle& handle : mMade)
            if (cRefTargetEntity* entity = handle.Get())
                entity->Free();
        for (VisBaseEntity_cl* entity : mEngineEntities)
            entity->Free();
        Vision::Game().FreeRemovedEntities();
        EntityAttachments_Get().clear();
        cPhysXEntityTestScene::TearDown();
    }

    template <class T = cPhysXEntity>
    T* Make(const char* className, const VisVector_cl& position, const char* key = "")
    {
        VisBaseEntity_cl* created = Vision::Game().CreateEntity(className, position);
        auto* entity = dynamic_cast<T*>(created);
        EXPECT_NE(entity, nullptr) << className;
        if (!entity)
            return nullptr;
        entity->SetObjectKey(key);
        if (auto* gameEntity = dynamic_cast<cRefTargetEntity*>(created))
            mMade.push_back(gameEntity->GetHandle());
        else
            mEngineEntities.push_back(created);
        return entity;
    }

    cPhysXEntity* MakeCrate(const VisVector_cl& position, const char* key = "", bool withBody = false)
    {
        cPhysXEntity* crate = Make("cPhysXEntity", position, key);
        if (!crate)
            return nullptr;
        crate->SetModelFile(CRATE);
        crate->SetSettingsKey("PhysXEntity");
        if (withBody)
        {
            (void)crate->CreateRigidBody();
            crate->LoadPhysics();
            EXPECT_NE(crate->GetActor(), nullptr);
        }
        return crate;
    }

    static bool Attach(cRefTargetEntity& entity, cRefTargetEntity* parent)
    {
        return EntityAttachments_SetParent(EntityAttachments_Get(), entity, parent);
    }

    static void Update() { EntityAttachments_Update(EntityAttachments_Get()); }

    // Turn of the angle about the up axis: x goes to y.
    static VisMatrix3x3_cl TurnAboutZ(float degrees)
    {
        const float radians = degrees * 3.14159265f / 180.0f;
        const float c = std::cos(radians);
        const float s = std::sin(radians);
        return VisMatrix3x3_cl(c, -s, 0.0f, s, c, 0.0f, 0.0f, 0.0f, 1.0f);
    }

    std::vector<cEntityHandle> mMade;                 // game entities may destroy each other
    std::vector<VisBaseEntity_cl*> mEngineEntities;   // only the engine destroys these
};
