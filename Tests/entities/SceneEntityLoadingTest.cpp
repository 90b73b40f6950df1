/*
 * Loads a small JSON scene through VSceneLoader and checks that its entities come out configured,
 * given a body and registered. The set-up loads a settings text first, because the entities' keys
 * are resolved against it while the scene loads. LoadScene then collects the new entities into
 * mEntities, where Find looks them up by object key. The test compares each one with the settings
 * group it should have ended up with, then checks the unit registry, the pick-up list and the list
 * of loaded entities.
 */
#include "entities/cPhysXEntityTestScene.h"

#include "ai/units/cUnitRegistry.h"
#include "core/cSettingsDatabase.h"
#include "entities/cBaseEntity.h"
#include "entities/cEntityClass.h"
#include "entities/cIndestructibleStatic.h"

#include "Vision/VSceneLoader.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
// "Barrel" configures dynamic destructibles; the crate model's default key "Rock" configures
// indestructible statics only.
constexpr const char* SETTINGS_TEXT = "Barrel.EntityClass = Destructible_Dynamic\n"
                                      "Barrel.mHP = 250\n"
                                      "Rock.EntityClass = Indestructible_Static\n"
                                      "SettingsByModel.crate = Rock\n";

// The entities share one model and differ in how they name their settings: Crate1 gives a valid
// key, Rock1 one that no group has, and Crate2 none at all. Only Crate2 carries a script id, so
// only Crate1 draws an unnamed number. The string is raw, so each double backslash reaches the
// JSON parser as an escape for one.
constexpr const char* SCENE = R"({"entities":[
  {"class":"Destructible_Dynamic","key":"Crate1","position":[0,0,0],"model":"data\\a\\crate.Model",
   "variables":{"mSettingsKey":"Barrel","mInvulnerable":"TRUE","mPickupType":"Ammo"}},
  {"class":"Indestructible_Static","key":"Rock1","position":[500,0,0],"model":"data\\a\\crate.Model",
   "variables":{"mSettingsKey":"NoSuchGroup"}},
  {"class":"Destructible_Dynamic","key":"Crate2","position":[1000,0,0],"model":"data\\a\\crate.Model",
   "variables":{"mUnitScriptID":"Bridge"}}]})";

class SceneEntityLoading : public cPhysXEntityTestScene
{
protected:
    void SetUp() override
    {
        cPhysXEntityTestScene::SetUp();
        cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
        ASSERT_NE(settings, nullptr);
        settings->LoadText(SETTINGS_TEXT, std::strlen(SETTINGS_TEXT), "test settings");
        // The list is static and outlives a test; entries left from an earlier one would break the
        // count of three and the order checked at the end.
        cRefTargetEntity::ClearLoadedEntities();
    }

    // Loads the scene; its entities are freed with the fixture's.
    void LoadScene(const char* text)
    {
        // Entities already present keep the indices below this count, so the loop takes over only
        // what the load added.
        const int before = Vision::Game().GetEntityCount();
        mData.Write("data\\level.vscene", text);
        VSceneLoader loader;
        // A failed assertion leaves only this helper, not the test; Find then returns null and the
        // test's own assertion stops it.
        ASSERT_TRUE(loader.LoadScene("data\\level.vscene", 0, false)) << loader.GetLastError();
        for (int i = before; i < Vision::Game().GetEntityCount(); ++i)
            if (auto* entity = dynamic_cast<cPhysXEntity*>(Vision::Game().GetEntity(i)))
                mEntities.push_back(entity);
    }

    cPhysXEntity* Find(const char* key) const
    {
        for (cPhysXEntity* entity : mEntities)
            if (std::strcmp(entity->GetObjectKey(), key) == 0)
                return entity;
        return nullptr;
    }
};
} // namespace

TEST_F(SceneEntityLoading, EntitiesFromASceneFileAreConfiguredAsFromALevelRecord)
{
    // The counter is static, so the test works relative to its value: from 4, Crate1 becomes
    // unnamed_4 and the count ends at 5.
    const int unnamedBefore = cBaseEntity::GetUnnamedCount();
    LoadScene(SCENE);
    auto* crate = dynamic_cast<cBaseEntity*>(Find("Crate1"));
    auto* rock = dynamic_cast<cIndestructibleStatic*>(Find("Rock1"));
    auto* bridge = dynamic_cast<cBaseEntity*>(Find("Crate2"));
    // A missing key and an entity of the wrong class both give null here, so the checks below can
    // dereference all three.
    ASSERT_TRUE(crate && rock && bridge);

    struct Case
    {
        cPhysXEntity* entity;
        const char* settingsKey;
    };
    const Case cases[] = {
        {crate, "Barrel"},       // the level's key
        {rock, "Rock"},          // an unknown key falls back to the model's default
        {bridge, "BaseEntity"},  // the model's default configures another class: the class default
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entity->GetObjectKey());
        EXPECT_STREQ(c.entity->GetModelFile().AsChar(), CRATE) << "the scene's model is the entity's model file";
        EXPECT_STREQ(c.entity->GetSettingsKey().AsChar(), c.settingsKey);
        ASSERT_NE(c.entity->GetEntityClass(), nullptr);
        // The entity's own key and that of its shared class object must agree after a fallback
        // too.
        EXPECT_STREQ(c.entity->GetEntityClass()->GetSettingsKey(), c.settingsKey);
        // The body is sized from the model's box (100 on each axis) and built after the
        // deserialisation callback loaded the mesh.
        ExpectVector(c.entity->GetUnscaledBoxSize(), 100.0f, 100.0f, 100.0f);
        EXPECT_NE(c.entity->GetMesh(), nullptr);
        EXPECT_NE(c.entity->GetActor(), nullptr);
    }

    // The base entity's load: configuration applied, the level's flags kept, names registered.
    EXPECT_FLOAT_EQ(crate->GetMaxHP(), 250.0f);
    EXPECT_FLOAT_EQ(crate->GetHP(), 250.0f);
    EXPECT_TRUE(crate->IsInvulnerable());
    EXPECT_FALSE(bridge->IsInvulnerable());
    EXPECT_EQ(crate->GetScriptId(), VString(("unnamed_" + std::to_string(unnamedBefore)).c_str()));
    EXPECT_EQ(cBaseEntity::GetUnnamedCount(), unnamedBefore + 1) << "a named entity takes no number";
    ASSERT_NE(cUnitRegistry::Instance(), nullptr);
    EXPECT_EQ(cUnitRegistry::Instance()->FindByScriptId("Bridge"), bridge);
    EXPECT_EQ(cUnitRegistry::Instance()->FindByScriptId(crate->GetScriptId().AsChar()), crate);

    // Pick-up state, and the level's list of loaded entities in file order.
    EXPECT_EQ(crate->GetPickupType(), 1);
    const auto& pickups = cPhysXEntity::GetPickupList();
    EXPECT_NE(std::find(pickups.begin(), pickups.end(), crate->GetHandle()), pickups.end());
    EXPECT_EQ(std::find(pickups.begin(), pickups.end(), bridge->GetHandle()), pickups.end());
    const auto& loaded = cRefTargetEntity::GetLoadedEntities();
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0].Get(), crate);
    EXPECT_EQ(loaded[1].Get(), rock);
    EXPECT_EQ(loaded[2].Get(), bridge);
}
