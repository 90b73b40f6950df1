/*
 * Checks the variable tables of the static and physics entity classes against hand-written rows,
 * then the entities made from those classes. Row blocks follow the inheritance chain, and Chain
 * joins them into the full list expected of each class in ClassCases. The first test walks that
 * list against the type registry and compares every editor shape with the game class it stands
 * for. The other two work on live objects: one writes level texts through SetVariable and reads
 * them back through accessors, the other creates each shape by name and checks its type, settings
 * names and starting values.
 */
#include "entities/cBaseEntity.h"
#include "entities/cIndestructibleStatic.h"
#include "entities/cPhysXEntity.h"
#include "entities/cStaticBaseEntity.h"
#include "entities/cStaticCover.h"
#include "entities/cTargetEntity.h"

#include "entities/StaticEntityTestSupport.h"
#include "entities/VariableTableTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr int INT = 0, FLOAT = 2, ENUM = 4, BOOL = 5, STRING = 12;

const std::vector<cVarRow> REF_TARGET_ROWS = {{"mGameSaveUID", INT, "0", "mGameSaveUID", nullptr, ""}};
// These rows come after the cRefTargetEntity row in every class derived from cPhysXEntity. An
// enum's default is written as the text of one of its choices, not as a number: "Nem" is the first
// choice of mPickupType, so a new entity reads back 0 from GetPickupType.
const std::vector<cVarRow> PHYSX_ROWS = {
    {"mSettingsKey", STRING, "",
     "A build/data/settings.txt-ben ezalapjan keressuk ki a property-ket. Ha uresen hagyod, akkor az adott tipus "
     "default settingeit hasznalja.",
     nullptr, "dropdown(SettingsKey)"},
    {"mPickupType", ENUM, "Nem", "Felveheto",
     "Nem,Ammo,Health,Fuel,Vehicle,VehicleTime,Bomb,Score,Infantry,Collectible", ""},
    {"mSpotlightKey", STRING, "", "A spotlight beallitasa.", nullptr, "dropdown(SpotlightKey)"},
};
const std::vector<cVarRow> BASE_ROWS = {
    {"mDebugDisplay", BOOL, "FALSE", "DebugDisplay", nullptr, ""},
    {"mUnitScriptID", STRING, "",
     "A mission szkriptben ezzel lehet azonositani ezt a unit-ot (amikor a unit szol a luanak, hogy tortent vele "
     "valami, ezt a sztringet kuldi el azonositokent)",
     nullptr, ""},
    {"mInvulnerable", BOOL, "FALSE", "Ha True, akkor sebezhetetlen a unit. Luabol is allithato.", nullptr, ""},
    {"mSelfKillRadius", FLOAT, "0", "Ha a player a sugaron belul van, akkor meghal a unit.", nullptr, ""},
    {"mHitDamage", FLOAT, "0", "Ha a playerrel utkozik, akkor ennyit sebez rajta.", nullptr, ""},
};
const std::vector<cVarRow> STATIC_ROWS = {
    {"mFollowTerrainOnDebugDraw", BOOL, "TRUE", "FollowTerrainOnDebugDraw", nullptr, ""},
    {"mCustomCoverType", STRING, "",
     "A cover rendszer alapbol a modell neve alapjan teszi be a fedezekpontokat; itt lehet ezt felulbiralni. Amit "
     "itt megadsz, annak benne kell lennie a CoverData-ben.",
     nullptr, "dropdown(mCustomCoverType)"},
};
// The two bullet lists differ only at the end: the second has "None" after "ALL", the first stops
// at "ALL". The level text test relies on this difference.
const std::vector<cVarRow> TARGET_ROWS = {
    {"mValidBulletType1", ENUM, "ALL", "Csak ilyen tipusu tolteny tudja megolni",
     "MachineGun,Rocket,Grenade,Flak,Spray,Mortar,ALL", ""},
    {"mEffectAfterFirstHit", ENUM, "CocaBurn1", "Az effekt tipusa az elso talalat utan", "CocaBurn1,CocaBurn2", ""},
    {"mValidBulletType2", ENUM, "ALL", "Csak ilyen tipusu tolteny tudja megolni",
     "MachineGun,Rocket,Grenade,Flak,Spray,Mortar,ALL,None", ""},
    {"mEffectAfterSecondHit", ENUM, "CocaBurn1", "Az effekt tipusa a masodik talalat utan", "CocaBurn1,CocaBurn2",
     ""},
};
const std::vector<cVarRow> KILL_EFFECT_ROWS = {
    {"mEffectName", STRING, "", "Az effekt fajl neve", nullptr, ""},
    {"mAttachToEntity", BOOL, "TRUE", "Hozza kell-e parentolni az entity-hez", nullptr, ""},
};

// Joins the blocks in the order given, base class first. That order is part of what is tested,
// since the rows are compared by position. The parts are passed as pointers, so the blocks are
// copied once, into the result.
std::vector<cVarRow> Chain(std::initializer_list<const std::vector<cVarRow>*> parts)
{
    std::vector<cVarRow> rows;
    for (const std::vector<cVarRow>* part : parts)
        rows.insert(rows.end(), part->begin(), part->end());
    return rows;
}

struct cClassCase
{
    const char* className;
    // A class with a null here gets its rows checked and nothing more. Each class named here also
    // has a row of its own further down the table, so the game class's variables are compared in
    // full too.
    const char* shapeOf;        // the game class of a shape; null for a game class
    // Holds only what the plug-in adds. The engine's own variables are read from VisBaseEntity_cl
    // at run time, so a change to them needs no edit here.
    std::vector<cVarRow> rows;  // after the engine entity's own list
};

const std::vector<cClassCase>& ClassCases()
{
    // Function statics are built on the first call, after the row blocks above them are ready, and
    // the reference returned stays valid for the whole run. A new level of inheritance needs its
    // own block here, placed after its parent's.
    static const std::vector<cVarRow> physx = Chain({&REF_TARGET_ROWS, &PHYSX_ROWS});
    static const std::vector<cVarRow> base = Chain({&REF_TARGET_ROWS, &PHYSX_ROWS, &BASE_ROWS});
    static const std::vector<cVarRow> statics = Chain({&REF_TARGET_ROWS, &PHYSX_ROWS, &BASE_ROWS, &STATIC_ROWS});
    static const std::vector<cVarRow> target = Chain({&REF_TARGET_ROWS, &PHYSX_ROWS, &BASE_ROWS, &TARGET_ROWS});
    static const std::vector<cClassCase> cases = {
        {"Cover_Building", "cStaticBaseEntity", statics},
        {"Cover_Static", "cStaticCover", statics},
        {"Destructible_Static", "cStaticBaseEntity", statics},
        {"Indestructible_Static", "cIndestructibleStatic", physx},
        {"Destructible_Dynamic", "cBaseEntity", base},
        {"Indestructible_Dynamic", "cPhysXEntity", physx},
        {"Editor_TargetEntity", "cTargetEntity", target},
        {"cRefTargetEntity", nullptr, REF_TARGET_ROWS},
        {"cPhysXEntity", nullptr, physx},
        {"cBaseEntity", nullptr, base},
        {"cStaticBaseEntity", nullptr, statics},
        {"cStaticCover", nullptr, statics},
        {"cTargetEntity", nullptr, target},
        {"cIndestructibleStatic", nullptr, physx},
        {"cBuildingParts", nullptr, physx},
        {"cBullet", nullptr, physx},
        {"cChaff", nullptr, physx},
        {"DestructibleChild_KillEffect", nullptr, KILL_EFFECT_ROWS},
    };
    return cases;
}

class EntityShapes : public StaticEntityFixture
{
protected:
    EntityShapes() : StaticEntityFixture("") {}
};
} // namespace

TEST(EntityShapeTables, EachClassListsTheEngineEntityThenItsChainInOrder)
{
    // The engine's list is the yardstick for the front of every other list, so without it no case
    // can be judged and the test stops.
    const VARIABLE_LIST* engine = VisBaseEntity_cl::GetClassTypeId()->GetVarList();
    ASSERT_NE(engine, nullptr);
    for (const cClassCase& c : ClassCases())
    {
        SCOPED_TRACE(c.className);
        const VType* type = VType::FindType(c.className);
        ASSERT_NE(type, nullptr);
        const VARIABLE_LIST* list = type->GetVarList();
        ASSERT_NE(list, nullptr);
        // Must hold before the loop below, which indexes the class's list up to the engine's
        // count.
        ASSERT_GE(list->GetCount(), engine->GetCount());
        for (int i = 0; i < engine->GetCount(); ++i)
            EXPECT_STREQ(list->GetAt(i)->GetName(), engine->GetAt(i)->GetName());
        // The engine's count is the index of the first plug-in variable. For cBaseEntity the rows
        // from there on are one of cRefTargetEntity, three of cPhysXEntity and five of its own,
        // nine in all.
        ExpectVariableRows(*list, engine->GetCount(), c.rows);
        if (!c.shapeOf)
            continue;
        // A shape is its game class offered under its own name, with the same variables.
        const VType* game = VType::FindType(c.shapeOf);
        ASSERT_NE(game, nullptr);
        // Compares the record itself, not its name, so the shape must sit directly on its game
        // class with nothing in between.
        EXPECT_EQ(type->GetParentType(), game);
        // An equal size means that the shape adds no data members of its own.
        EXPECT_EQ(type->GetInstanceSize(), game->GetInstanceSize());
        // A count is enough here, because the game class's names and defaults are compared under
        // its own row of ClassCases.
        EXPECT_EQ(game->GetVarList()->GetCount(), list->GetCount());
        EXPECT_STREQ(list->GetDescription(), c.className);
        // The editor must offer the shape and hide the game class behind it, or the same entity
        // would be on offer twice.
        EXPECT_FALSE(type->IsClassHidden());
        EXPECT_TRUE(game->IsClassHidden());
    }
}

TEST_F(EntityShapes, LevelTextsOfTheEntityVariablesReachTheirMembers)
{
    // Values a level writes, through the variables, read back by the class's own accessors.
    cTargetEntity target;
    EXPECT_TRUE(target.SetVariable("mValidBulletType1", "Rocket"));
    EXPECT_TRUE(target.SetVariable("mValidBulletType2", "None"));
    // An enum text is stored as its place in the choice list, counted from 0: MachineGun is 0,
    // Rocket is 1. The argument of GetValidWeaponType picks the first or second hit, counted from
    // 1.
    EXPECT_EQ(target.GetValidWeaponType(1), 1);
    EXPECT_EQ(target.GetValidWeaponType(2), cTargetEntity::WEAPON_NONE);
    // A text outside the variable's own list must be refused by the return value, even though the
    // sister variable accepts it.
    EXPECT_FALSE(target.SetVariable("mValidBulletType1", "None")) << "the first hit has no None";

    cStaticBaseEntity building;
    EXPECT_TRUE(building.SetVariable("mFollowTerrainOnDebugDraw", "FALSE"));
    EXPECT_TRUE(building.SetVariable("mCustomCoverType", "Bunker Cover"));
    EXPECT_FALSE(building.FollowsTerrainOnDebugDraw());
    EXPECT_STREQ(building.GetCustomCoverType().AsChar(), "Bunker Cover");
    // mSelfKillRadius is declared in cBaseEntity's rows, so this also shows that an inherited
    // variable can be set through the derived class. 250.5 has an exact float value, so the text
    // loses nothing on the way.
    EXPECT_TRUE(building.SetVariable("mSelfKillRadius", "250.5"));
    EXPECT_FLOAT_EQ(building.GetSelfKillRadius(), 250.5f);
}

TEST_F(EntityShapes, EachShapeIsCreatedByNameAsItsGameClassWithItsSettingsDefaults)
{
    struct Case
    {
        const char* shape;
        const VType* gameClass;
        // The settings names follow the game class, not the shape. Cover_Building and
        // Destructible_Static both stand on cStaticBaseEntity, so both answer "StaticEntity" and
        // "Destructible_Static".
        const char* settingsKey;
        const char* settingsClass;
    };
    const Case cases[] = {
        {"Cover_Building", cStaticBaseEntity::GetClassTypeId(), "StaticEntity", "Destructible_Static"},
        {"Cover_Static", cStaticCover::GetClassTypeId(), "StaticCover", "Cover_Static"},
        {"Destructible_Static", cStaticBaseEntity::GetClassTypeId(), "StaticEntity", "Destructible_Static"},
        {"Indestructible_Static", cIndestructibleStatic::GetClassTypeId(), "IndestructibleEntity",
         "Indestructible_Static"},
        {"Destructible_Dynamic", cBaseEntity::GetClassTypeId(), "BaseEntity", "Destructible_Dynamic"},
        {"Indestructible_Dynamic", cPhysXEntity::GetClassTypeId(), "PhysXEntity", "Indestructible_Dynamic"},
        {"Editor_TargetEntity", cTargetEntity::GetClassTypeId(), "Editor_TargetEntity_Object", "Editor_TargetEntity"},
        // Classes without a shape report their parent's.
        {"cBullet", VType::FindType("cBullet"), "PhysXEntity", "Indestructible_Dynamic"},
        {"cChaff", VType::FindType("cChaff"), "PhysXEntity", "Indestructible_Dynamic"},
        {"cBuildingParts", VType::FindType("cBuildingParts"), "PhysXEntity", "Indestructible_Dynamic"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shape);
        // The last three cases look their class up by name, and a failed lookup would put a null
        // here.
        ASSERT_NE(c.gameClass, nullptr);
        // cPhysXEntity is the nearest base common to all the cases, and it declares the accessors
        // used below.
        auto* entity = Create<cPhysXEntity>(c.shape);
        ASSERT_NE(entity, nullptr);
        // The entity must keep the shape's own record as its type and still count as its game
        // class, which the IsOfType checks below cover.
        EXPECT_EQ(entity->GetTypeId(), VType::FindType(c.shape));
        EXPECT_STREQ(entity->GetTypeId()->GetClassName(), c.shape);
        EXPECT_TRUE(entity->IsOfType(c.gameClass));
        EXPECT_TRUE(entity->IsOfType(cRefTargetEntity::GetClassTypeId()));
        EXPECT_STREQ(entity->GetDefaultSettingsKey(), c.settingsKey);
        EXPECT_STREQ(entity->GetEntityClassName(), c.settingsClass);
        // A new entity starts with the editor's defaults, as the editor places it.
        EXPECT_EQ(entity->GetPickupType(), 0);
        // The entity's own key stays empty even though GetDefaultSettingsKey gives a name: the
        // default is answered on request and not written into the variable.
        EXPECT_TRUE(entity->GetSettingsKey().IsEmpty());
    }
    // The relation must not run the wrong way. Cover_Building stands on cStaticBaseEntity, which
    // is the parent of cStaticCover, and Indestructible_Static comes from cPhysXEntity beside
    // cBaseEntity, not below it.
    EXPECT_FALSE(Create<cPhysXEntity>("Cover_Building")->IsOfType(cStaticCover::GetClassTypeId()));
    EXPECT_FALSE(Create<cPhysXEntity>("Indestructible_Static")->IsOfType(cBaseEntity::GetClassTypeId()));
}
