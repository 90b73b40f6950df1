/*
 * Pins what the editor sees of each placeable unit shape: its variable table, its place in the
 * type tree, its settings names and the values a new one starts with. The row tables state the
 * expected variables, and ShapeCases joins them per shape and pairs each shape with the game class
 * behind it. The table tests walk that list using type information alone, while the fixture tests
 * create entities by name and read their variables back. Row order and choice order both matter,
 * since choices are stored as indexes.
 */
#include "ai/units/cAiUnit.h"
#include "ai/heli/cAirPlaneOnPath.h"
#include "ai/ground/cMachineGunAI.h"
#include "ai/ground/cMine.h"
#include "ai/ground/cTankAI.h"

#include "SkerrowModule.h"
#include "entities/StaticEntityTestSupport.h"
#include "entities/VariableTableTestSupport.h"

#include "Vision/VARIABLE_LIST.h"
#include "Vision/VisVariable_cl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Type codes as the variable rows state them. They must agree with the numbers the engine's
// variable list uses, so they are not free to be renumbered.
constexpr int INT = 0, FLOAT = 2, ENUM = 4, BOOL = 5, VECTOR = 7, STRING = 12;

// A behaviour's place in this text is the number stored in records and returned by
// GetStateMachine: Nincs is 0, PathWalker 8, Sniper 16 and CutscenePathWalker 32. Inserting a name
// anywhere but at the end would give later behaviours a new meaning in saved data.
const char* const BEHAVIOURS =
    "Nincs,Rambo,RamboAttackToCover,FleeAttackToCover,FleeToCover,Heli_Stalker,Wandering,RandomPatrol,PathWalker,"
    "Heli_CircleAround,PathABAttack,Heli_Follower,Critter,RamboAttackToCoverChange,RamboCoverToDestination,"
    "RamboLastActionHero,Sniper,CivilPatrolRandom,PathWalker_StopAtAttack,PathWalkerDontShoot,Alarm,"
    "Heli_AgressiveAttack,Heli_HindBossFight,CivilWorker,FleePath,RespondToCover,Heli_TargetsLocker,"
    "Heli_CircleAttack,Shilka_Boss,Heli_ObjectTransport,AnimatedInfantry,HeliManeuverSelect,CutscenePathWalker";

// The 19 variables every cAiUnit has, in list order. A row gives name, type, default, editor text,
// the choices of an enumeration and an extra hint such as a dropdown. The skills are plain strings
// with a dropdown, so unlike the enumerations they are saved as text and not as an index.
const std::vector<cVarRow> UNIT_ROWS = {
    {"mStateMachine", ENUM, "Nincs", "Allapotgep", BEHAVIOURS, ""},
    {"mActive", BOOL, "TRUE", "Ha TRUE, akkor az AI allapotgepe fut es az AI lathato.", nullptr, ""},
    {"mDebugText", STRING, "", "DebugText", nullptr, ""},
    {"mDisplayDebugText", BOOL, "TRUE", "DisplayDebugText", nullptr, ""},
    {"mDrawRange", BOOL, "FALSE", "Ha TRUE, akkor kirajzoljuk az erzekeleshez tartozo kort", nullptr, ""},
    {"mTeam", ENUM, "Enemy", "Team",
     "Player,Enemy,Neutral,Friendly2,Convoy_Enemy,Convoy_Attacker,Friendly,Only_Player_Enemy,Only_Friendly_Enemy,"
     "Enemy2,Enemy3,Critter,Hostage,NeutralWithMarker,Civil",
     ""},
    {"mRespawnCount", INT, "0", "mRespawnCount", nullptr, ""},
    {"mRespawnTime", FLOAT, "0.0f", "mRespawnTime", nullptr, ""},
    {"mActivateTime", FLOAT, "0.0f", "mActivateTime", nullptr, ""},
    {"mBirthBuilding", STRING, nullptr,
     "Ebben az epuletben fog megszuletni a unit, ha belepsz a range-ebe (Object Key)", nullptr, ""},
    {"mBirthPrecise", BOOL, "FALSE",
     "Ha TRUE akkor pontosan abba az iranyba es pozicioba rakja ki ami az editorban van.", nullptr, ""},
    {"mAlwaysRun", BOOL, "FALSE", "AlwaysRun", nullptr, ""},
    {"mNeverStop", BOOL, "FALSE", "NeverStop", nullptr, ""},
    {"mBirthPathKey", STRING, nullptr, "Ezen az utvonalon jon el a unit ha eloszor lat ellenfelet (Object Key)",
     nullptr, ""},
    {"mBirthVehicleScriptId", STRING, nullptr,
     "Ez a unit (unitScriptId) hozza be a palyara a unit-ot. CSAK unitScriptId-t lehet beirni, objectKey-vel nem "
     "megy!",
     nullptr, ""},
    {"mPathWalkerStopAtEndPoint", BOOL, "FALSE", "mPathWalkerStopAtEndPoint", nullptr, ""},
    {"mCombatSkill", STRING, "", "Combat Skill beallitas", nullptr, "dropdown(CombatSkill)"},
    {"mDefenseSkill", STRING, "", "Defense Skill beallitas", nullptr, "dropdown(DefenseSkill)"},
    {"mMovementSkill", STRING, "", "Movement Skill beallitas", nullptr, "dropdown(MovementSkill)"},
};

// The shape tables from here to the oil field's hold only what a class adds after the 19 unit
// rows.
const std::vector<cVarRow> HELI_ROWS = {{"mStartAsLanded", BOOL, "FALSE", "mStartAsLanded", nullptr, ""}};
const std::vector<cVarRow> INFANTRY_ROWS = {
    {"mStartingAnimation", ENUM, "Stand", "Kezdeti animacio", "Stand,Lie,StandUpFloor,StandUpConcrete", ""}};
// The gunner is stored by position, from None at 0 to p_infantry_us_crew at 22, so new names can
// only go at the end without shifting saved choices.
const std::vector<cVarRow> TANK_ROWS = {
    {"mGunnerType", ENUM, "None", "mGunner",
     "None,infantry_afghan_militia1,infantry_afghan_militia2,infantry_afghan_woman1,infantry_afghan_woman2,"
     "iraq_terrorist1,infantry_somali_militia1,infantry_somali_militia2,infantry_somali_militia3,infantry_uk_ranger,"
     "infantry_uk_sas,infantry_us_crew,p_infantry_afghan_militia1,p_infantry_afghan_militia2,"
     "p_infantry_afghan_woman1,p_infantry_afghan_woman2,p_iraq_terrorist1,p_infantry_somali_militia1,"
     "p_infantry_somali_militia2,p_infantry_somali_militia3,p_infantry_uk_ranger,p_infantry_uk_sas,"
     "p_infantry_us_crew",
     ""},
    {"mForcedReachThreshold", FLOAT, "0.0", "mTargetReachThreshold", nullptr, ""}};
// The default is written "False" here and "FALSE" elsewhere; the rows carry each class's own
// spelling.
const std::vector<cVarRow> TRAIN_ROWS = {{"mReverseAtInit", BOOL, "False", "mReverseAtInit", nullptr, ""},
                                         {"mPathKey", STRING, "", "A sin neve, amin mozogni fog", nullptr, ""}};
// These are the values for a mine placed in the editor. A mine that is only constructed differs:
// its magnitude is 0.025 and it counts as being in water.
const std::vector<cVarRow> MINE_ROWS = {
    {"mFrequencyMin", FLOAT, "1.0f",
     "Min hullamsebesseg; a max es a min kozott dobunk randomot, igy kapjuk a hullamzas sebesseget", nullptr, ""},
    {"mFrequencyMax", FLOAT, "2.0f",
     "Max hullamsebesseg; a max es a min kozott dobunk randomot, igy kapjuk a hullamzas sebesseget", nullptr, ""},
    {"mMagnitude", FLOAT, "0.05f", "A hullamok ilyen erovel mozgatjak fel-le", nullptr, ""},
    {"mRotationStrength", VECTOR, "0.5/1.5/1.75", "A hullamok a forgasara ilyen erovel hatnak", nullptr, ""},
    {"mChainLength", FLOAT, "150.0", "A lanc hossza amivel ki van kotve", nullptr, ""},
    {"mWater", BOOL, "FALSE", nullptr, nullptr, ""}};   // its text is ours: only its presence is checked
// The effect type has a single choice, so 0 is its one valid index and a stored 1 already lies
// outside the list.
const std::vector<cVarRow> OIL_ROWS = {
    {"mScriptIdForUnits", STRING, "", "ObjectKeyAfterBulletHit", nullptr, ""},
    {"mDamageRangeAfterBulletHit", FLOAT, "500.0", "Damage hatokor", nullptr, ""},
    {"mDamageOnUnitsAfterBulletHit", FLOAT, "10.0",
     "Okozott serules nagysaga a regisztralt unitokon miutan eltalalta egy bullet", nullptr, ""},
    {"mDamageTime", FLOAT, "10.0", "Okozott serules idotartama", nullptr, ""},
    {"mEffectNum", INT, "1", "mEffectNum 1..64", nullptr, ""},
    {"mEffectAfterHit", ENUM, "Fire", "Az effekt tipusa a talalat utan", "Fire", ""}};
// A plane is no cAiUnit, so these 12 rows follow the base entity's directly. Speed is the
// reciprocal of the travel time in seconds: 0.1 means ten seconds for the path, 0.2 means five.
const std::vector<cVarRow> PLANE_ROWS = {
    {"mPathKey", STRING, "", "mPathKey", nullptr, ""},
    {"mRollSmoothing", FLOAT, "0.8", "A bedontes simasaga, 0.01 - 0.99, a nagyobb szam simabbat jelent. (0.8)",
     nullptr, ""},
    {"mZAddon", FLOAT, "200.0",
     "A Z pozicio korrigacioja. minel nagyobb, annal inkabb nem fog bedolni kanyarban; ha kicsi, akkor nagyon "
     "bedolhet, esetleg fejre is allhat. (200)",
     nullptr, ""},
    {"mSpeed", FLOAT, "0.1",
     "Mozgasi sebesseg a path-on, a vegighaladasi ido ennek a reciproka masodpercben (tehat pl. ha 10 mp kell, akkor "
     "0.1) (0.1)",
     nullptr, ""},
    {"mLookAhead", FLOAT, "1.5", "Elorenezesi ido, kanyar elott kb. ennyivel kezd el bedolni (1.5)", nullptr, ""},
    {"mPositionSmoothing", FLOAT, "0.75",
     "A path-ra lehet tenni ezzel extra simitast, 0.01 -  0.99, a nagyobb simabbat jelent (0.75)", nullptr, ""},
    {"mActive", BOOL, "FALSE", "Ha TRUE, akkor magatol elindul a repulo, ha FALSE, akkor szkriptbol kell elinditani.",
     nullptr, ""},
    {"mLoopEnabled", BOOL, "TRUE", "Ha TRUE, akkor loop-os a mozgas, ujrakezdi a path vegen", nullptr, ""},
    {"mEngineType", ENUM, "Airplane", "Engine type", "Airplane,Jet,Rotor,ShipTrail", ""},
    {"mSequenceName", STRING, "", "Animacios szekvencia neve", nullptr, ""},
    {"mSwayConfigName", STRING, "", "a Billeges parametereit tartalmazo settingskey neve", nullptr, ""},
    {"mLoopAnimation", BOOL, "TRUE", "Ha TRUE, akkor loop-os az animacio", nullptr, ""}};

// The order of the arguments is the order being tested: the inherited rows come first, then the
// class's own.
std::vector<cVarRow> Join(const std::vector<cVarRow>& first, const std::vector<cVarRow>& second)
{
    std::vector<cVarRow> rows = first;
    rows.insert(rows.end(), second.begin(), second.end());
    return rows;
}

// One placeable shape and what is expected of it. The shape is the type offered in the editor;
// gameClass is its direct parent, which holds the behaviour, and gameParent is the type above
// that.
struct cShapeCase
{
    const char* shape;
    const char* gameClass;
    const char* gameParent;
    const char* settingsKey;
    // Compared with GetEntityClassName. It equals the shape's name except for the plane, whose
    // settings class is Unit_Airplane.
    const char* settingsClass;
    std::vector<cVarRow> ownRows;   // after cBaseEntity's list
};

// Built once, on the first call. Artillery and critter use UNIT_ROWS unchanged because they add no
// variables; a variable given to cAiUnit therefore needs only one new row for all the units.
const std::vector<cShapeCase>& ShapeCases()
{
    static const std::vector<cShapeCase> cases = {
        {"Unit_AirPlaneOnPath", "cAirPlaneOnPath", "cBaseEntity", "AirplaneBase", "Unit_Airplane", PLANE_ROWS},
        {"Unit_Artillery", "cArtilleryAI", "cAiUnit", "ArtilleryBase", "Unit_Artillery", UNIT_ROWS},
        {"Unit_Helicopter", "cHeliAI", "cAiUnit", "Apache", "Unit_Helicopter", Join(UNIT_ROWS, HELI_ROWS)},
        {"Unit_Infantry", "cMachineGunAI", "cAiUnit", "SoldierBase", "Unit_Infantry", Join(UNIT_ROWS, INFANTRY_ROWS)},
        {"Unit_Critter", "cCritterAI", "cAiUnit", "Critter", "Unit_Critter", UNIT_ROWS},
        {"Unit_LandVehicle", "cTankAI", "cAiUnit", "Bmp3Normal", "Unit_LandVehicle", Join(UNIT_ROWS, TANK_ROWS)},
        {"Unit_Train", "cTrainAI", "cAiUnit", "TrainBase", "Unit_Train", Join(UNIT_ROWS, TRAIN_ROWS)},
        {"Unit_Mine", "cMine", "cAiUnit", "MineBase", "Unit_Mine", Join(UNIT_ROWS, MINE_ROWS)},
        {"Unit_OilField", "cOilField", "cAiUnit", "OilFieldBase", "Unit_OilField", Join(UNIT_ROWS, OIL_ROWS)},
    };
    return cases;
}

// The variables of `list` after `baseCount` must be `rows`, in order.
class UnitShapes : public StaticEntityFixture
{
protected:
    UnitShapes() : StaticEntityFixture("") {}
};
} // namespace

// A variable list is flat: the base entity's variables come first and the derived ones are
// appended. The test checks the shared front part by name and the remainder row by row.
TEST(UnitShapeTables, EveryShapeListsTheBaseEntityChainThenItsClassVariables)
{
    const VARIABLE_LIST* base = cBaseEntity::GetClassTypeId()->GetVarList();
    ASSERT_NE(base, nullptr);
    for (const cShapeCase& c : ShapeCases())
    {
        SCOPED_TRACE(c.shape);
        const VType* shape = VType::FindType(c.shape);
        const VType* game = VType::FindType(c.gameClass);
        ASSERT_NE(shape, nullptr);
        ASSERT_NE(game, nullptr);
        // Shape and game class have to show the same variables; they differ only in description
        // and in the flag that hides the game class.
        for (const VType* type : {shape, game})
        {
            const VARIABLE_LIST* list = type->GetVarList();
            ASSERT_NE(list, nullptr);
            ASSERT_GE(list->GetCount(), base->GetCount());
            for (int i = 0; i < base->GetCount(); ++i)
                EXPECT_STREQ(list->GetAt(i)->GetName(), base->GetAt(i)->GetName());
            // The base count is the index of the first own row. Infantry, for example, must have
            // 20 rows from there on: 19 for the unit and one for the starting animation.
            ExpectVariableRows(*list, base->GetCount(), c.ownRows);
            EXPECT_STREQ(list->GetDefaultModel(), "");
        }
        // Only the shape is offered for placement, under its own name.
        EXPECT_STREQ(shape->GetVarList()->GetDescription(), c.shape);
        EXPECT_EQ(shape->GetVarList()->GetClassFlags(), 0);
        EXPECT_STREQ(game->GetVarList()->GetDescription(), c.gameClass);
        EXPECT_EQ(game->GetVarList()->GetClassFlags(), VCLASS_FLAG_HIDE);
    }
    // cAiUnit has no shape of its own and so is not covered by the loop, yet its list is the
    // shared part of eight shapes.
    const VType* unit = VType::FindType("cAiUnit");
    ASSERT_NE(unit, nullptr);
    ASSERT_NE(unit->GetVarList(), nullptr);
    EXPECT_TRUE(unit->GetVarList()->IsClassHidden());
    ExpectVariableRows(*unit->GetVarList(), base->GetCount(), UNIT_ROWS);
}

// Walks two steps up the type tree for each shape and checks the registration data of both the
// shape and its game class.
TEST(UnitShapeTables, RecordsNameTheirParentsTheModuleAndSchemaZero)
{
    for (const cShapeCase& c : ShapeCases())
    {
        SCOPED_TRACE(c.shape);
        const VType* shape = VType::FindType(c.shape);
        const VType* game = VType::FindType(c.gameClass);
        ASSERT_NE(shape, nullptr);
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(shape->GetParentType(), game);
        ASSERT_NE(game->GetParentType(), nullptr);
        EXPECT_STREQ(game->GetParentType()->GetClassName(), c.gameParent);
        for (const VType* type : {shape, game})
        {
            EXPECT_EQ(type->GetSchema(), 0);
            EXPECT_EQ(type->GetModule(), &gSkerrowModule);
            EXPECT_NE(type->GetFactory(), nullptr);
            // The shape must be exactly as large as its game class, so it may not add data members
            // of its own.
            EXPECT_EQ(type->GetInstanceSize(), game->GetInstanceSize());
        }
    }
    const VType* unit = VType::FindType("cAiUnit");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetParentType(), cBaseEntity::GetClassTypeId());
    EXPECT_EQ(unit->GetSchema(), 0);
    EXPECT_EQ(unit->GetModule(), &gSkerrowModule);
}

// Creating by the shape's name must give an object whose type is the shape itself, not just its
// game class, since the settings names are looked up on that object.
TEST_F(UnitShapes, ShapesCreatedByNameAreTheirGameClassWithItsSettingsKeyAndClass)
{
    for (const cShapeCase& c : ShapeCases())
    {
        SCOPED_TRACE(c.shape);
        auto* entity = Create<cBaseEntity>(c.shape);
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->GetTypeId(), VType::FindType(c.shape));
        EXPECT_TRUE(entity->IsOfType(VType::FindType(c.gameClass)));
        EXPECT_STREQ(entity->GetDefaultSettingsKey(), c.settingsKey);
        EXPECT_STREQ(entity->GetEntityClassName(), c.settingsClass);
        const bool isUnit = entity->IsOfType(cAiUnit::GetClassTypeId());
        // The plane is the one case that is not a unit. The engine's type test and the C++ cast
        // are both asked, because code relying on either must get the same answer.
        EXPECT_EQ(isUnit, std::string(c.gameClass) != "cAirPlaneOnPath");
        EXPECT_EQ(isUnit, dynamic_cast<cAiUnit*>(entity) != nullptr);
    }
    // A plain unit has no shape but can be made by name; it keeps the base entity's keys.
    auto* unit = Create<cAiUnit>("cAiUnit");
    // Without a shape to override them, both settings names stay those of the base entity, while
    // the team and range come from the unit's constructor.
    ASSERT_NE(unit, nullptr);
    EXPECT_STREQ(unit->GetDefaultSettingsKey(), "BaseEntity");
    EXPECT_STREQ(unit->GetEntityClassName(), "Destructible_Dynamic");
    EXPECT_EQ(unit->mTeam, cAiUnit::TEAM_ENEMY);
    EXPECT_FLOAT_EQ(unit->GetUnitRange(), 1000.0f);
}

// Creating an entity leaves the constructor's values in place; ApplyVariableDefaults then writes
// the table's defaults over them, and that second step is what is tested here.
TEST_F(UnitShapes, FreshlyPlacedUnitsTakeTheEditorDefaults)
{
    struct Case
    {
        const char* shape;
        const char* variable;
        const char* text;
    };
    // The expected texts are what the variable prints, not the default as written: the mine's
    // magnitude is listed as "0.05f" and reads back as "0.05".
    const Case cases[] = {
        {"Unit_Infantry", "mStateMachine", "Nincs"},
        {"Unit_Infantry", "mTeam", "Enemy"},
        {"Unit_Infantry", "mStartingAnimation", "Stand"},
        {"Unit_Infantry", "mActive", "TRUE"},
        {"Unit_LandVehicle", "mGunnerType", "None"},
        {"Unit_Mine", "mRotationStrength", "0.5/1.5/1.75"},
        {"Unit_Mine", "mMagnitude", "0.05"},
        {"Unit_AirPlaneOnPath", "mActive", "FALSE"},
        {"Unit_AirPlaneOnPath", "mSpeed", "0.1"},
        {"Unit_OilField", "mEffectNum", "1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.shape) + " " + c.variable);
        auto* entity = Create<cBaseEntity>(c.shape);
        ASSERT_NE(entity, nullptr);
        // Needed before reading: without it the oil field's effect number would still be 32 and
        // not 1.
        ASSERT_TRUE(entity->ApplyVariableDefaults());
        VString text;
        ASSERT_TRUE(entity->GetVariableValue(c.variable, text));
        EXPECT_STREQ(text.AsChar(), c.text);
    }
    // The enumerations hold the entries' indexes.
    auto* soldier = Create<cMachineGunAI>("Unit_Infantry");
    ASSERT_NE(soldier, nullptr);
    ASSERT_TRUE(soldier->ApplyVariableDefaults());
    // Checks the stored numbers behind the texts above: Nincs is 0, Enemy is 1 and Stand is 0.
    EXPECT_EQ(soldier->GetStateMachine(), 0);
    EXPECT_EQ(soldier->mTeam, 1);
    EXPECT_EQ(soldier->GetStartingAnimation(), 0);
    EXPECT_TRUE(soldier->IsActive());
    auto* mine = Create<cMine>("Unit_Mine");
    ASSERT_NE(mine, nullptr);
    ASSERT_TRUE(mine->ApplyVariableDefaults());
    // The default text "0.5/1.5/1.75" is split at the slashes into x, y and z.
    EXPECT_FLOAT_EQ(mine->GetRotationStrength().x, 0.5f);
    EXPECT_FLOAT_EQ(mine->GetRotationStrength().y, 1.5f);
    EXPECT_FLOAT_EQ(mine->GetRotationStrength().z, 1.75f);
    EXPECT_FALSE(mine->IsInWater());
}

// Setting by text is stricter than loading a record. An index of 23 in a record turns into None,
// while the text "23" is refused and the earlier choice stays.
TEST_F(UnitShapes, AChosenGunnerStoresItsIndexAndAnUnknownOneIsRefused)
{
    auto* tank = Create<cTankAI>("Unit_LandVehicle");
    ASSERT_NE(tank, nullptr);
    ASSERT_TRUE(tank->SetVariable("mGunnerType", "p_infantry_us_crew"));
    EXPECT_EQ(tank->GetGunnerType(), 22);
    // Three ways to miss the list of 23 gunners: one past the last index, a negative number and a
    // name that is not there. The valid choice made first shows that a refusal leaves the variable
    // as it was.
    for (const char* refused : {"23", "-1", "p_infantry_nobody"})
    {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(tank->SetVariable("mGunnerType", refused));
        VString text;
        ASSERT_TRUE(tank->GetVariableValue("mGunnerType", text));
        EXPECT_STREQ(text.AsChar(), "p_infantry_us_crew");
    }
}
