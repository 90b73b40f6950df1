/*
 * Checks scenery that ignores damage: how it picks its settings, saves and loads, behaves when hit
 * or removed, and registers in a table shared by the whole class. An entity enters the table when
 * it is constructed and leaves it when destroyed. The table has a fixed capacity and is emptied by
 * a mission reset, so the fixture clears it before each test. Records to load are made by saving a
 * temporary entity.
 */
#include "entities/cIndestructibleStatic.h"

#include "entities/cDamageInfo.h"

#include "entities/StaticEntityTestSupport.h"
#include "entities/EntityClassTestSupport.h"
#include "entities/cIndestructibleStaticClass.h"
#include "mission/cMission.h"

#include "Physics/vPhysXActor.h"

#include <memory>

namespace
{
// Crate belongs to another entity class on purpose, and the SettingsByModel lines map a model's
// file name without folder and extension to a group.
constexpr const char* SETTINGS =
    "Rock.EntityClass = Indestructible_Static\n"
    "Rock.mMass = 4\n"
    "IndestructibleEntity.mMass = 9\n"
    "Wall.EntityClass = Indestructible_Static\n"
    "Crate.EntityClass = Indestructible_Dynamic\n"
    "SettingsByModel.wall = Wall\n"
    "SettingsByModel.crate = Crate\n";

class IndestructibleStaticFixture : public StaticEntityFixture
{
protected:
    IndestructibleStaticFixture() : StaticEntityFixture(SETTINGS) {}

    void SetUp() override
    {
        StaticEntityFixture::SetUp();
        // The table is static, so entries from an earlier test would upset the counts.
        cIndestructibleStatic::ResetTable();
    }

    // The temporary entity holds a place in the table only until this returns, so the counts seen
    // by a test do not change.
    static std::vector<uint8_t> Record(const char* key, const char* model)
    {
        cIndestructibleStatic source;
        EXPECT_TRUE(source.SetVariable("mSettingsKey", key));
        source.SetModelFile(model);
        return Save(source);
    }
};
} // namespace

TEST_F(IndestructibleStaticFixture, CreatedByNameItsKeyFallsBackToModelThenClassDefault)
{
    struct Case { const char* key; const char* model; const char* expected; };
    // A known key wins. An empty key with wall.model leads to Wall. An unknown key with
    // crate.model leads to Crate, which is a dynamic class and is passed over for the class
    // default. With neither key nor model the default is used at once.
    const Case cases[] = {
        {"Rock", "", "Rock"},
        {"", "data\\props\\wall.model", "Wall"},
        {"NoSuchGroup", "data\\props\\crate.model", "IndestructibleEntity"},  // model default of another class
        {"", "", "IndestructibleEntity"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        auto* entity = Create<cIndestructibleStatic>("cIndestructibleStatic");
        ASSERT_NE(entity, nullptr);
        Load(*entity, Record(c.key, c.model));
        EXPECT_STREQ(entity->GetSettingsKey().AsChar(), c.expected);
        const auto* configuration = dynamic_cast<const cIndestructibleStaticClass*>(entity->GetEntityClass());
        ASSERT_NE(configuration, nullptr);
        EXPECT_TRUE(configuration->HasKind(ENTITY_CLASS_KIND_INDESTRUCTIBLE_STATIC));
    }
    // The default group takes its mass from the settings text.
    EXPECT_FLOAT_EQ(EntityClassRegistry_Find("IndestructibleEntity")->mMass, 9.0f);
}

TEST_F(IndestructibleStaticFixture, SavedFieldsRoundTripAndTheBodyIsStaticInGroupTen)
{
    auto* first = Create<cIndestructibleStatic>("cIndestructibleStatic", VisVector_cl(10.0f, 20.0f, 0.0f));
    ASSERT_NE(first, nullptr);
    Load(*first, Record("Rock", ""));
    first->SetObjectKey("Rock_01");
    const std::vector<uint8_t> saved = Save(*first);

    auto* second = Create<cIndestructibleStatic>("cIndestructibleStatic");
    ASSERT_NE(second, nullptr);
    Load(*second, saved);
    EXPECT_STREQ(second->GetObjectKey(), "Rock_01");
    EXPECT_STREQ(second->GetSettingsKey().AsChar(), "Rock");
    // Comparing the bytes covers the whole saved record, including fields without a check of their
    // own here.
    EXPECT_EQ(Save(*second), saved);

    EXPECT_EQ(second->GetPhysicsType(), cPhysXEntity::PHYSICS_STATIC);
    // The actor exists only after this call; loading the record alone does not create it.
    second->LoadPhysics();
    ASSERT_NE(second->GetActor(), nullptr);
    EXPECT_FALSE(second->GetActor()->IsDynamic());
    EXPECT_EQ(second->GetActor()->GetCollisionGroup(), 10);
    EXPECT_FALSE(second->GetThinkFunctionStatus()) << "scenery never thinks";
}

TEST_F(IndestructibleStaticFixture, HitsChangeNothingAndRemovalHidesWithoutLeavingTheScene)
{
    auto* entity = Create<cIndestructibleStatic>("cIndestructibleStatic");
    ASSERT_NE(entity, nullptr);
    Load(*entity, Record("Rock", ""));
    entity->LoadPhysics();
    ASSERT_NE(entity->GetActor(), nullptr);

    cDamageInfo hit;
    // Far more damage than ordinary scenery would need to break; the actor and the visibility must
    // stay as they were.
    hit.mDamage = 1e6f;
    hit.mWeaponType = WEAPON_ROCKET;
    entity->OnHit(hit, 0.0f);
    EXPECT_NE(entity->GetActor(), nullptr);
    EXPECT_EQ(entity->GetVisibleBitmask(), 0xFFFFFFFFu);

    // Removal clears the visible mask and drops the actor, but the entity itself stays in the
    // scene, so pointers to it remain valid.
    entity->FinishRemoval();
    EXPECT_FALSE(entity->IsRemoved());
    EXPECT_EQ(entity->GetVisibleBitmask(), 0u);
    EXPECT_EQ(entity->GetActor(), nullptr);
}

TEST_F(IndestructibleStaticFixture, TableKeepsTheOthersWhenOneGoesAndForgetsAllAtMissionReset)
{
    cIndestructibleStatic* entities[3] = {};
    for (cIndestructibleStatic*& entity : entities)
        entity = Create<cIndestructibleStatic>("cIndestructibleStatic");
    ASSERT_EQ(cIndestructibleStatic::GetTableCount(), 3);

    // The table [0, 1, 2] becomes [2, 1]. Indices are not stable across a removal and must not be
    // kept.
    Destroy(entities[0]);
    ASSERT_EQ(cIndestructibleStatic::GetTableCount(), 2);
    EXPECT_EQ(cIndestructibleStatic::GetTableEntry(0), entities[2]) << "the last entry takes the freed place";
    EXPECT_EQ(cIndestructibleStatic::GetTableEntry(1), entities[1]);
    EXPECT_EQ(cIndestructibleStatic::GetTableEntry(2), nullptr);

    ASSERT_NE(MyGameManager::GlobalManager().GetMission(), nullptr);
    // The reset empties the table while two entities still exist, so their later destruction must
    // cope with not finding an entry and must not take the count below 0.
    MyGameManager::GlobalManager().GetMission()->Reset();
    EXPECT_EQ(cIndestructibleStatic::GetTableCount(), 0);
    Destroy(entities[1]);  // gone from a reset table: nothing to find, nothing broken
    EXPECT_EQ(cIndestructibleStatic::GetTableCount(), 0);
}

TEST_F(IndestructibleStaticFixture, FullTableRefusesTheNextOneAndSaysSo)
{
    // Constructed directly and not through the engine, which is enough to take a place in the
    // table.
    std::vector<std::unique_ptr<cIndestructibleStatic>> filling;
    for (int i = 0; i < cIndestructibleStatic::TABLE_CAPACITY; ++i)
        filling.push_back(std::make_unique<cIndestructibleStatic>());
    ASSERT_EQ(cIndestructibleStatic::GetTableCount(), cIndestructibleStatic::TABLE_CAPACITY);

    // Must exist before the refused creation to catch its message.
    cEntityClassTrace trace;
    EXPECT_EQ(Vision::Game().CreateEntity("cIndestructibleStatic", VisVector_cl(1.0f, 2.0f, 3.0f)), nullptr);
    EXPECT_TRUE(trace.Contains("refused"));
    EXPECT_EQ(cIndestructibleStatic::GetTableCount(), cIndestructibleStatic::TABLE_CAPACITY);

    filling.pop_back();
    EXPECT_NE(Create<cIndestructibleStatic>("cIndestructibleStatic"), nullptr) << "a freed place is used again";
    // Leaves just the entity created after the pop.
    filling.clear();
    EXPECT_EQ(cIndestructibleStatic::GetTableCount(), 1);
}
