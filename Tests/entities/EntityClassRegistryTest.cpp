/*
 * Checks the global registry that keeps one configuration object per settings key. FindOrCreate
 * takes a key, a kind and a factory: it hands back the object already bound to the key if the kind
 * matches, or builds, loads and keeps a new one. The kinds used are 0x1 for the plain entity
 * class, 0x3 for the base entity class and 0x7 for statics and covers. The registry owns its
 * objects until it is cleared, and a reload writes into them in place, so pointers to them outlive
 * it.
 */
#include "entities/EntityClassRegistry.h"

#include "entities/EntityClassTestSupport.h"
#include "entities/cBaseEntityClass.h"
#include "entities/cStaticBaseEntityClass.h"
#include "entities/cStaticCoverClass.h"

#include <algorithm>
#include <memory>

namespace
{
// Shared by all tests of the file and raised by any counted object that dies, so a test sets it to
// 0 just before the part it measures.
int gDestroyedConfigurations = 0;

// Counts deletions so a test can see the registry really frees what it owns.
class cCountedClass : public cBaseEntityClass
{
public:
    using cBaseEntityClass::cBaseEntityClass;
    ~cCountedClass() override { ++gDestroyedConfigurations; }
};

// Factories with the signature the registry expects. The kind is not passed to them, so a test can
// pair a factory with a kind it does not build.
std::unique_ptr<cEntityClass> MakeEntity(const char* key) { return std::make_unique<cEntityClass>(key); }
std::unique_ptr<cEntityClass> MakeBase(const char* key) { return std::make_unique<cBaseEntityClass>(key); }
std::unique_ptr<cEntityClass> MakeStatic(const char* key) { return std::make_unique<cStaticBaseEntityClass>(key); }
std::unique_ptr<cEntityClass> MakeCover(const char* key) { return std::make_unique<cStaticCoverClass>(key); }
std::unique_ptr<cEntityClass> MakeCounted(const char* key) { return std::make_unique<cCountedClass>(key); }
// Stands for a factory that fails.
std::unique_ptr<cEntityClass> MakeNothing(const char*) { return nullptr; }

// The registry is global, so it is emptied before and after each test; otherwise a key bound in
// one test would decide the result in the next.
class EntityClassRegistry : public ::testing::Test
{
protected:
    EntityClassRegistry() : mSettings(cSettingsDatabase::eFileSet::MAIN)
    {
        EntityClassRegistry_Clear();
        LoadSettingsText(mSettings, "Barrel.mHP = 40\nBarrel.mScale = 2\nTank.mHP = 900\nHouse.mHP = 3000\n");
    }
    ~EntityClassRegistry() override { EntityClassRegistry_Clear(); }

    cSettingsDatabase mSettings;
};
}

TEST_F(EntityClassRegistry, EveryCallerOfOneKeySharesOneLoadedObject)
{
    cEntityClass* first = EntityClassRegistry_FindOrCreate("Barrel", 0x3, MakeBase, mSettings);
    // The same key and kind again: the factory's type plays no part, the first object comes back
    // and the count stays at 2 with the tank.
    cEntityClass* second = EntityClassRegistry_FindOrCreate("Barrel", 0x3, MakeBase, mSettings);
    cEntityClass* other = EntityClassRegistry_FindOrCreate("Tank", 0x3, MakeBase, mSettings);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(EntityClassRegistry_Find("Barrel"), first);
    EXPECT_NE(other, first);
    EXPECT_EQ(EntityClassRegistry_Count(), 2u);
    EXPECT_FLOAT_EQ(static_cast<cBaseEntityClass*>(first)->GetHPForDifficulty(3), 40.0f);    // loaded on creation
    EXPECT_EQ(EntityClassRegistry_Find("Nowhere"), nullptr);
}

// The kind must match exactly. 0x1 is refused although a cBaseEntityClass is also a cEntityClass,
// and 0x7 is refused although its bits include those of 0x3.
TEST_F(EntityClassRegistry, KeyBoundToOneKindIsRefusedToAnother)
{
    cEntityClass* barrel = EntityClassRegistry_FindOrCreate("Barrel", 0x3, MakeBase, mSettings);
    ASSERT_NE(barrel, nullptr);
    struct Case { const char* name; uint32_t kind; EntityClassFactory create; };
    const Case cases[] = {
        {"smaller class", 0x1, MakeEntity},
        {"larger class", 0x7, MakeStatic},
        {"cover", 0x7, MakeCover},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh trace for each case, so a line logged for the case before cannot satisfy the
        // check.
        cEntityClassTrace trace;
        EXPECT_EQ(EntityClassRegistry_FindOrCreate("Barrel", c.kind, c.create, mSettings), nullptr);
        EXPECT_TRUE(trace.Contains("Barrel")) << "the refusal is logged";
        EXPECT_EQ(EntityClassRegistry_Find("Barrel"), barrel);                 // the binding stands
        EXPECT_EQ(EntityClassRegistry_Find("Barrel")->GetClassKind(), 0x3u);
    }
    EXPECT_EQ(EntityClassRegistry_Count(), 1u);
}

TEST_F(EntityClassRegistry, StaticsAndCoversShareTheirKind)
{
    cEntityClass* house = EntityClassRegistry_FindOrCreate("House", 0x7, MakeStatic, mSettings);
    ASSERT_NE(house, nullptr);
    // The object returned is still the one MakeStatic built, so a kind of 0x7 does not tell a
    // caller that it holds a cStaticCoverClass.
    EXPECT_EQ(EntityClassRegistry_FindOrCreate("House", 0x7, MakeCover, mSettings), house);
}

TEST_F(EntityClassRegistry, FactoryThatBuildsTheWrongKindIsRefused)
{
    cEntityClassTrace trace;
    // MakeBase builds kind 0x3 where 0x7 is asked for. As the refused object is not kept, the key
    // stays unbound and the next two calls fail for their own reasons: a factory returning null,
    // and no factory at all.
    EXPECT_EQ(EntityClassRegistry_FindOrCreate("Tank", 0x7, MakeBase, mSettings), nullptr);
    EXPECT_EQ(EntityClassRegistry_FindOrCreate("Tank", 0x3, MakeNothing, mSettings), nullptr);
    EXPECT_EQ(EntityClassRegistry_FindOrCreate("Tank", 0x3, nullptr, mSettings), nullptr);
    EXPECT_EQ(EntityClassRegistry_Count(), 0u);
    EXPECT_FALSE(trace.lines.empty());
}

TEST_F(EntityClassRegistry, KeysThatCannotNameAConfigurationAreRefused)
{
    // The longest key accepted has 63 characters; 64 is the first length refused. The long key has
    // no settings at all, which does not prevent its creation.
    const std::string longest(63, 'k');
    const std::string tooLong(64, 'k');
    cEntityClassTrace trace;
    EXPECT_NE(EntityClassRegistry_FindOrCreate(longest.c_str(), 0x1, MakeEntity, mSettings), nullptr);
    EXPECT_EQ(EntityClassRegistry_FindOrCreate(tooLong.c_str(), 0x1, MakeEntity, mSettings), nullptr);
    EXPECT_EQ(EntityClassRegistry_FindOrCreate("", 0x1, MakeEntity, mSettings), nullptr);
    EXPECT_EQ(EntityClassRegistry_FindOrCreate(nullptr, 0x1, MakeEntity, mSettings), nullptr);
    EXPECT_EQ(EntityClassRegistry_Find(tooLong.c_str()), nullptr);
    EXPECT_EQ(EntityClassRegistry_Count(), 1u);
    // One line for each refused creation: too long, empty and null. Neither the successful
    // creation nor the failed Find logs anything.
    EXPECT_EQ(trace.lines.size(), 3u);
}

TEST_F(EntityClassRegistry, InsertNeverReplacesARegisteredObject)
{
    cEntityClass* first = EntityClassRegistry_Insert(std::make_unique<cBaseEntityClass>("Tank"));
    ASSERT_NE(first, nullptr);
    gDestroyedConfigurations = 0;
    // Ownership moves into the call, so the refused object must be gone when it returns.
    EXPECT_EQ(EntityClassRegistry_Insert(std::make_unique<cCountedClass>("Tank")), nullptr);
    EXPECT_EQ(gDestroyedConfigurations, 1);     // the refused one is freed, not leaked
    EXPECT_EQ(EntityClassRegistry_Find("Tank"), first);
    EXPECT_EQ(EntityClassRegistry_Insert(std::make_unique<cEntityClass>("")), nullptr);
    EXPECT_EQ(EntityClassRegistry_Insert(nullptr), nullptr);
}

TEST_F(EntityClassRegistry, ReloadRereadsIntoTheSameObjects)
{
    auto* barrel = static_cast<cBaseEntityClass*>(EntityClassRegistry_FindOrCreate("Barrel", 0x3, MakeBase, mSettings));
    auto* tank = static_cast<cBaseEntityClass*>(EntityClassRegistry_FindOrCreate("Tank", 0x3, MakeBase, mSettings));
    ASSERT_NE(barrel, nullptr);
    ASSERT_NE(tank, nullptr);

    // Clearing first takes the old Barrel.mScale out of the database, so the 2 found below can
    // only be the value left in the object by the first load.
    mSettings.Clear();
    LoadSettingsText(mSettings, "Barrel.mHP = 55\nBarrel.mArmor = 0.5\nTank.mHP = 1200\n");
    EntityClassRegistry_ReloadAll(mSettings);

    EXPECT_EQ(EntityClassRegistry_Find("Barrel"), barrel);
    EXPECT_FLOAT_EQ(barrel->GetHPForDifficulty(2), 55.0f);
    EXPECT_FLOAT_EQ(barrel->mArmor, 0.5f);
    EXPECT_FLOAT_EQ(barrel->mScale, 2.0f);      // key gone, nothing resets it: kept
    EXPECT_FLOAT_EQ(tank->GetHPForDifficulty(3), 1200.0f);
    EXPECT_EQ(EntityClassRegistry_Count(), 2u);
}

TEST_F(EntityClassRegistry, WalkVisitsEveryConfigurationOnce)
{
    ASSERT_NE(EntityClassRegistry_FindOrCreate("Barrel", 0x3, MakeBase, mSettings), nullptr);
    ASSERT_NE(EntityClassRegistry_FindOrCreate("Tank", 0x1, MakeEntity, mSettings), nullptr);
    ASSERT_NE(EntityClassRegistry_FindOrCreate("House", 0x7, MakeStatic, mSettings), nullptr);
    std::vector<std::string> keys;
    // The callback is a plain function pointer, so the lambda captures nothing and reaches the
    // vector through the context argument.
    EntityClassRegistry_ForEach([](cEntityClass& c, void* context) { static_cast<std::vector<std::string>*>(context)->push_back(c.GetSettingsKey()); },
                                &keys);
    // Sorted because the test does not count on an order of the walk.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"Barrel", "House", "Tank"}));
}

TEST_F(EntityClassRegistry, ClearDeletesEveryConfiguration)
{
    gDestroyedConfigurations = 0;
    ASSERT_NE(EntityClassRegistry_FindOrCreate("Barrel", 0x3, MakeCounted, mSettings), nullptr);
    ASSERT_NE(EntityClassRegistry_FindOrCreate("Tank", 0x3, MakeCounted, mSettings), nullptr);
    EntityClassRegistry_Clear();
    EXPECT_EQ(gDestroyedConfigurations, 2);
    EXPECT_EQ(EntityClassRegistry_Count(), 0u);
    EXPECT_EQ(EntityClassRegistry_Find("Barrel"), nullptr);
    // A cleared key is free again, even for another kind: the next scene decides afresh.
    EXPECT_NE(EntityClassRegistry_FindOrCreate("Barrel", 0x1, MakeEntity, mSettings), nullptr);
}
