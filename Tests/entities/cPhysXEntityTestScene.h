#pragma once
#include "entities/cPhysXEntity.h"

#include "MyGameManager.h"
#include "ui/cGuiOverlay.h"
#include "states/cGameState.h"
#include "core/cTempDataDirectory.h"
#include "platform/cScopedEnv.h"

#include "entities/EntityClassRegistry.h"
#include "mission/cScriptEventQueue.h"

#include "Physics/vPhysXModule.h"
#include "Physics/vPhysXScene.h"
#include "Vision/VModelTable.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The game manager with the physics plug-in's scene and a one-model table: a crate whose box
// runs 0..100, -50..50, 0..100. Entities made here are freed after each test.
class cPhysXEntityTestScene : public ::testing::Test
{
protected:
    static constexpr const char* CRATE = "data\\a\\crate.Model";

    void SetUp() override
    {
        Vision::SetApplication(&mApp);
        vPhysXModule::Install();
        mApp.SetPhysicsModule(vPhysXModule::GetInstance());
        MyGameManager::GlobalManager().OneTimeInit();
        mOverlayBefore = cGuiOverlay::Instance();
        mData.Write("data\\models.json", ModelTable());
        ASSERT_TRUE(VModelTable::Global().Load("data\\models.json"));
        cScriptEventQueue::Instance().Clear();
    }

    void TearDown() override
    {
        for (cPhysXEntity* entity : mEntities)
            entity->Free();
        Vision::Game().FreeRemovedEntities();
        cPhysXEntity::ClearGlobalLists();
        cScriptEventQueue::Instance().Clear();
        cGameState::DestroyCurrent();
        cGameState::SetStateFactory(nullptr);
        EntityClassRegistry_Clear();
        VModelTable::Global().Clear();
        // A scene the test loaded made the play overlay; the program's last unload takes it,
        // and a later test's overlay would otherwise take its place. One the test owns stays.
        if (cGuiOverlay* overlay = cGuiOverlay::Instance(); overlay && overlay != mOverlayBefore)
        {
            overlay->Destroy();
            delete overlay;
        }
        MyGameManager& game = MyGameManager::GlobalManager();
        game.OnQuit();
        game.OneTimeDeInit();
        Vision::SetApplication(nullptr);
    }

    // The model table the test's data folder holds.
    virtual const char* ModelTable() const
    {
        return R"({"models":[
            {"path":"data\\a\\crate.Model","boundingBox":{"min":[0,-50,0],"max":[100,50,100]}}]})";
    }

    // A configured crate at the position; with a body, its actor is loaded too.
    cPhysXEntity* Create(const VisVector_cl& position = VisVector_cl(0.0f, 0.0f, 0.0f), bool withBody = true)
    {
        VisBaseEntity_cl* created = Vision::Game().CreateEntity("cPhysXEntity", position);
        EXPECT_NE(created, nullptr);
        if (!created)
            return nullptr;
        auto* entity = static_cast<cPhysXEntity*>(created);
        mEntities.push_back(entity);
        entity->SetModelFile(CRATE);
        entity->SetSettingsKey("PhysXEntity");
        if (withBody)
        {
            (void)entity->CreateRigidBody();
            entity->LoadPhysics();
            EXPECT_NE(entity->GetActor(), nullptr);
        }
        return entity;
    }

    // Makes a bare game state of that id current, as the play state would be.
    static void EnterGameState(eGameState id)
    {
        cGameState::SetStateFactory([](eGameState wanted) -> cGameState* { return new cGameState(wanted); });
        cGameState::RequestGameState(id);
        cGameState::UpdateGameStateChanges();
        ASSERT_EQ(cGameState::GetCurrentGameState(), id);
    }

    static vPhysXScene& Scene() { return vPhysXModule::GetInstance()->GetScene(); }

    static void ExpectVector(const VisVector_cl& actual, float x, float y, float z)
    {
        EXPECT_NEAR(actual.x, x, 1e-3f);
        EXPECT_NEAR(actual.y, y, 1e-3f);
        EXPECT_NEAR(actual.z, z, 1e-3f);
    }

    VisionApp_cl mApp;
    cTempDataDirectory mData;
    cScopedEnv mUserFolder{"XDG_DATA_HOME", mData.GetRoot().c_str()};
    std::vector<cPhysXEntity*> mEntities;
    cGuiOverlay* mOverlayBefore = nullptr;    // one the test made itself before set-up
};
