#pragma once
#include "MyGameManager.h"
#include "ui/cGuiOverlay.h"
#include "core/cSettingsDatabase.h"
#include "core/cTempDataDirectory.h"
#include "entities/cComponentManagerBase2.h"
#include "entities/EntityClassRegistry.h"
#include "net/cNetEntityTable.h"
#include "platform/cScopedEnv.h"

#include "Physics/vPhysXModule.h"
#include "Vision/VArchive.h"
#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

// The game manager as the plug-in starts it, with the physics scene and a settings text;
// entities made by class name are freed after each test.
class StaticEntityFixture : public ::testing::Test
{
protected:
    explicit StaticEntityFixture(const char* settingsText) : mSettingsText(settingsText) {}

    void SetUp() override
    {
        Vision::SetApplication(&mApp);
        vPhysXModule::Install();
        mApp.SetPhysicsModule(vPhysXModule::GetInstance());
        MyGameManager::GlobalManager().OneTimeInit();
        mOverlayBefore = cGuiOverlay::Instance();
        // Empty component storage, as a level starts with; an engine stopped by an earlier
        // test in this process freed it, and no engine starts here to bring it back.
        ComponentManagers2_ResetAll();
        cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
        ASSERT_NE(settings, nullptr);
        settings->LoadText(mSettingsText, std::strlen(mSettingsText), "test settings");
        ASSERT_NE(cNetEntityTable::Instance(), nullptr);
        cNetEntityTable::Instance()->Reset(true);
    }

    void TearDown() override
    {
        for (VisBaseEntity_cl* entity : mEntities)
            entity->Free();
        Vision::Game().FreeRemovedEntities();
        EntityClassRegistry_Clear();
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

    // Made by class name as the level loader makes it; null (and a failure) when refused.
    template <class tEntity>
    tEntity* Create(const char* className, const VisVector_cl& position = VisVector_cl(0.0f, 0.0f, 0.0f))
    {
        VisBaseEntity_cl* created = Vision::Game().CreateEntity(className, position);
        if (!created)
            return nullptr;
        mEntities.push_back(created);
        EXPECT_TRUE(created->IsOfType(tEntity::GetClassTypeId()));
        return static_cast<tEntity*>(created);
    }

    // The engine destroys the entity now, as at the end of a step.
    void Destroy(VisBaseEntity_cl* entity)
    {
        std::erase(mEntities, entity);
        entity->Free();
        Vision::Game().FreeRemovedEntities();
    }

    static std::vector<uint8_t> Save(VisBaseEntity_cl& entity)
    {
        VArchive out;
        entity.Serialize(out);
        return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetSize());
    }

    static void Load(VisBaseEntity_cl& entity, const std::vector<uint8_t>& bytes)
    {
        VArchive in(bytes.data(), bytes.size());
        entity.Serialize(in);
        EXPECT_FALSE(in.HasError());
        EXPECT_EQ(in.GetRemaining(), 0u);
    }

    // True when the saved bytes end with the tail's bytes.
    static bool EndsWith(const std::vector<uint8_t>& saved, const VArchive& tail)
    {
        return saved.size() >= tail.GetSize() &&
               std::equal(saved.end() - static_cast<std::ptrdiff_t>(tail.GetSize()), saved.end(), tail.GetData());
    }

    VisionApp_cl mApp;
    cTempDataDirectory mData;
    cScopedEnv mUserFolder{"XDG_DATA_HOME", mData.GetRoot().c_str()};
    std::vector<VisBaseEntity_cl*> mEntities;
    cGuiOverlay* mOverlayBefore = nullptr;    // one the test made itself before set-up

private:
    const char* mSettingsText;
};
