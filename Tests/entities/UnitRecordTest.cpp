/*
 * Checks how units and planes survive being saved to a binary record and read back, and how the
 * same variables arrive from a scene's text. Tables of editor texts are applied to a source
 * entity, its bytes are loaded into a second one, and that copy is read back as text. Other tests
 * spell out the tail of a record byte for byte, or swap it for bad values, so both field order and
 * the handling of broken input are pinned. The scene tests add their own clean-up, because the
 * loader creates entities that the fixture did not make itself.
 */
#include "ai/units/cAiUnit.h"
#include "ai/heli/cAirPlaneOnPath.h"
#include "ai/ground/cArtilleryAI.h"
#include "ai/ground/cMine.h"
#include "ai/ground/cOilField.h"
#include "ai/ground/cTankAI.h"

#include "entities/StaticEntityTestSupport.h"

#include "Vision/VSceneLoader.h"
#include "Vision/VisScene_cl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace
{
// One variable on its way through a save and a load. The two texts differ where loading itself
// changes the value, as with a respawn time set to 10 and read back as 15.
struct cTextCase
{
    const char* variable;
    const char* set;      // editor text given to the saved unit
    const char* loaded;   // editor text of the unit read back
};

// The unit's own variables, set away from their defaults; loading turns on the debug text,
// adds five seconds to a respawn time and names the default skills.
const std::vector<cTextCase> UNIT_TEXTS = {
    {"mStateMachine", "Sniper", "Sniper"},
    {"mActive", "FALSE", "FALSE"},
    {"mDebugText", "watch me", "watch me"},
    {"mDisplayDebugText", "FALSE", "TRUE"},
    {"mDrawRange", "TRUE", "TRUE"},
    {"mTeam", "Civil", "Civil"},
    {"mRespawnCount", "3", "3"},
    {"mRespawnTime", "10", "15"},
    {"mActivateTime", "2.5", "2.5"},
    {"mBirthBuilding", "Barn_2", "Barn_2"},
    {"mBirthPrecise", "TRUE", "TRUE"},
    {"mAlwaysRun", "TRUE", "TRUE"},
    {"mNeverStop", "TRUE", "TRUE"},
    {"mBirthPathKey", "Road_7", "Road_7"},
    {"mBirthVehicleScriptId", "", ""},
    {"mPathWalkerStopAtEndPoint", "TRUE", "TRUE"},
    {"mCombatSkill", "", "NormalCombat"},
    {"mDefenseSkill", "ToughDefense", "ToughDefense"},
    {"mMovementSkill", "", "NormalMovement"},
};

// Pairs a shape with the variables it adds, so the common unit list is written once and joined in
// front of each entry.
struct cShapeTexts
{
    const char* shape;
    std::vector<cTextCase> texts;   // after the unit's, when the shape is a unit
};

// The table is built on the first call and then shared by reference. Unit_Artillery is not in it:
// the round trip expects the Sniper behaviour to survive, while a loaded gun ends with no
// behaviour, which a later test checks.
const std::vector<cShapeTexts>& ShapeTexts()
{
    static const std::vector<cShapeTexts> shapes = {
        {"Unit_Helicopter", {{"mStartAsLanded", "TRUE", "TRUE"}}},
        {"Unit_Infantry", {{"mStartingAnimation", "StandUpConcrete", "StandUpConcrete"}}},
        // The reach threshold is no part of the record: the read unit keeps its own.
        {"Unit_LandVehicle", {{"mGunnerType", "p_infantry_us_crew", "p_infantry_us_crew"},
                              {"mForcedReachThreshold", "35", "-1"}}},
        {"Unit_Train", {{"mReverseAtInit", "TRUE", "TRUE"}, {"mPathKey", "Rail_North", "Rail_North"}}},
        {"Unit_Critter", {}},
        {"Unit_Mine", {{"mFrequencyMin", "0.25", "0.25"},
                       {"mFrequencyMax", "0.75", "0.75"},
                       {"mMagnitude", "3", "3"},
                       {"mRotationStrength", "1/2/3", "1/2/3"},
                       {"mChainLength", "40", "40"},
                       {"mWater", "FALSE", "FALSE"}}},
        {"Unit_OilField", {{"mScriptIdForUnits", "Convoy", "Convoy"},
                           {"mDamageRangeAfterBulletHit", "250", "250"},
                           {"mDamageOnUnitsAfterBulletHit", "7.5", "7.5"},
                           {"mDamageTime", "4", "4"},
                           {"mEffectNum", "12", "12"},
                           {"mEffectAfterHit", "Fire", "Fire"}}},
    };
    return shapes;
}

// The plane derives from the base entity and not from cAiUnit, so this list stands alone and is
// never joined to UNIT_TEXTS.
const std::vector<cTextCase> PLANE_TEXTS = {
    {"mPathKey", "Flight_1", "Flight_1"},
    {"mRollSmoothing", "0.5", "0.5"},
    {"mZAddon", "120", "120"},
    {"mSpeed", "0.05", "0.05"},
    {"mLookAhead", "2", "2"},
    {"mPositionSmoothing", "0.25", "0.25"},
    {"mActive", "TRUE", "TRUE"},
    {"mLoopEnabled", "FALSE", "FALSE"},
    {"mEngineType", "ShipTrail", "ShipTrail"},
    {"mSequenceName", "Doors", "Doors"},
    {"mSwayConfigName", "SwaySoft", "SwaySoft"},
    // Not in the record: the read plane keeps the constructor's choice.
    {"mLoopAnimation", "TRUE", "FALSE"},
};

std::string Text(const VTypedObject& object, const char* variable)
{
    VString text;
    if (!object.GetVariableValue(variable, text))
        return "<none>";
    return text.AsChar();
}

// Adds the save and load round trip and the building of damaged records to the entity fixture. The
// helpers return values, so they cannot use the fatal ASSERT macros; callers have to check the
// returned pointer.
class UnitRecords : public StaticEntityFixture
{
protected:
    UnitRecords() : StaticEntityFixture("") {}

    // Saves a unit of the shape set up by the texts, reads the record into a fresh one.
    cBaseEntity* SaveAndRead(const char* shape, const std::vector<cTextCase>& texts)
    {
        auto* source = Create<cBaseEntity>(shape);
        if (!source)
            return nullptr;
        // The key and script id are set outside the tables, so each round trip carries them; the
        // id is checked later through GetScriptId.
        source->SetObjectKey("Source");
        EXPECT_TRUE(source->SetVariable("mUnitScriptID", "Unit_A"));
        // Only the name and the `set` text are used here. Comparing with `loaded` is left to the
        // caller, so in a call that makes its own checks the third column has no effect.
        for (const cTextCase& text : texts)
            EXPECT_TRUE(source->SetVariable(text.variable, text.set)) << text.variable;
        // The copy starts with constructor values, so a variable the record does not carry shows
        // up as unchanged: the land vehicle's threshold is set to 35 on the source and still reads
        // -1 here.
        auto* copy = Create<cBaseEntity>(shape);
        if (copy)
            Load(*copy, Save(*source));
        return copy;
    }

    // A record of the shape whose tail (the bytes after `keep`) is replaced.
    std::vector<uint8_t> WithTail(const char* shape, size_t keep, const VArchive& tail)
    {
        auto* source = Create<cBaseEntity>(shape);
        EXPECT_NE(source, nullptr);
        if (!source)
            return {};
        std::vector<uint8_t> bytes = Save(*source);
        EXPECT_GE(bytes.size(), keep);
        // `keep` counts the bytes cut from the end of the record, not those left at its start.
        // With 4 for a land vehicle, only the closing 32-bit gunner index is dropped and replaced.
        bytes.resize(bytes.size() - keep);
        bytes.insert(bytes.end(), tail.GetData(), tail.GetData() + tail.GetSize());
        return bytes;
    }
};

std::vector<cTextCase> Join(const std::vector<cTextCase>& first, const std::vector<cTextCase>& second)
{
    std::vector<cTextCase> all = first;
    all.insert(all.end(), second.begin(), second.end());
    return all;
}
} // namespace

// Runs the unit variables and then the shape's own through one save and load for each listed
// shape, and afterwards does the same for the plane.
TEST_F(UnitRecords, EveryUnitShapeReadsBackWhatItSaved)
{
    for (const cShapeTexts& shape : ShapeTexts())
    {
        SCOPED_TRACE(shape.shape);
        const std::vector<cTextCase> texts = Join(UNIT_TEXTS, shape.texts);
        cBaseEntity* copy = SaveAndRead(shape.shape, texts);
        ASSERT_NE(copy, nullptr);
        for (const cTextCase& text : texts)
            EXPECT_EQ(Text(*copy, text.variable), text.loaded) << text.variable;
        // The text comparison could pass with wrong internal state, so the typed getters are read
        // too. Sniper must come out as 16, its zero-based place in the behaviour list.
        auto* unit = dynamic_cast<cAiUnit*>(copy);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->GetRespawnsLeft(), 3u);
        EXPECT_EQ(unit->GetDefaultStateMachine(), 16) << "Sniper";
        EXPECT_FALSE(unit->GetInitialActive());
        EXPECT_STREQ(unit->GetScriptId().AsChar(), "Unit_A");
    }

    cBaseEntity* plane = SaveAndRead("Unit_AirPlaneOnPath", PLANE_TEXTS);
    ASSERT_NE(plane, nullptr);
    for (const cTextCase& text : PLANE_TEXTS)
        EXPECT_EQ(Text(*plane, text.variable), text.loaded) << text.variable;
}

// Unit_Critter adds no fields of its own, so its record ends exactly where the unit part ends and
// the whole tail can be compared.
TEST_F(UnitRecords, TheUnitRecordKeepsItsFieldOrderAndTheFrightFlag)
{
    auto* source = Create<cAiUnit>("Unit_Critter");
    ASSERT_NE(source, nullptr);
    // The fright flag is not among the unit's editor variables, so it has to be set through its
    // setter.
    source->SetBehaviourOnceFlag(true);
    for (const cTextCase& text : UNIT_TEXTS)
        ASSERT_TRUE(source->SetVariable(text.variable, text.set)) << text.variable;

    // The tail holds what was set, not what loading makes of it: respawn time 10 and display flag
    // 0 are stored, and the shift to 15 and TRUE happens in the reader. Choices are stored as list
    // indexes, not as names.
    VArchive tail;
    tail.WriteString("watch me");
    tail.WriteS32(0);            // debug text shown
    tail.WriteS32(1);            // draw range
    tail.WriteS32(14);           // Civil
    tail.WriteU32(3);
    tail.WriteFloat(10.0f);
    tail.WriteFloat(2.5f);
    tail.WriteString("Barn_2");
    tail.WriteS32(1);
    tail.WriteString("Road_7");
    tail.WriteS32(1);            // always run
    tail.WriteS32(1);            // never stop
    tail.WriteString("");
    tail.WriteString("ToughDefense");
    tail.WriteString("");
    // Behaviour and the active flag come first in the editor's list but near the end of the
    // record. Record order and list order are separate, and changing this one would break the
    // reading of saved data.
    tail.WriteS32(16);           // Sniper
    tail.WriteS32(0);            // inactive
    tail.WriteString("");
    tail.WriteS32(1);            // stops at the path's end
    tail.WriteU8(1);             // frightened
    // Only the end is compared, so the base entity's part in front of it may vary without failing
    // this test.
    EXPECT_TRUE(EndsWith(Save(*source), tail));

    auto* copy = Create<cAiUnit>("Unit_Critter");
    ASSERT_NE(copy, nullptr);
    Load(*copy, Save(*source));
    EXPECT_TRUE(copy->GetBehaviourOnceFlag());
}

// Nothing applies the editor defaults here, so fields that are not set show the constructor's
// values. They differ from the editor's in places: magnitude 0.025 against 0.05, oil effect number
// 32 against 1.
TEST_F(UnitRecords, ClassFieldsFollowTheUnitRecordInTheirOwnOrder)
{
    auto* mine = Create<cMine>("Unit_Mine");
    ASSERT_NE(mine, nullptr);
    ASSERT_TRUE(mine->SetVariable("mRotationStrength", "1/2/3"));
    ASSERT_TRUE(mine->SetVariable("mChainLength", "40"));
    VArchive mineTail;
    mineTail.WriteFloat(1.0f);
    mineTail.WriteFloat(2.0f);
    mineTail.WriteFloat(0.025f);       // as constructed
    // Three numbers are given as text, yet the stored vector has a fourth component, which is 1.
    mineTail.WriteVector(VisVector_cl(1.0f, 2.0f, 3.0f, 1.0f));
    mineTail.WriteFloat(40.0f);
    mineTail.WriteS32(1);              // constructed in water
    EXPECT_TRUE(EndsWith(Save(*mine), mineTail));

    auto* oil = Create<cOilField>("Unit_OilField");
    ASSERT_NE(oil, nullptr);
    VArchive oilTail;
    oilTail.WriteString("");
    oilTail.WriteFloat(500.0f);
    oilTail.WriteFloat(10.0f);
    oilTail.WriteS32(32);              // effect number as constructed
    oilTail.WriteS32(0);               // Fire
    oilTail.WriteFloat(10.0f);
    oilTail.WriteS32(0);
    EXPECT_TRUE(EndsWith(Save(*oil), oilTail));

    auto* plane = Create<cAirPlaneOnPath>("Unit_AirPlaneOnPath");
    ASSERT_NE(plane, nullptr);
    VArchive planeTail;
    planeTail.WriteString("");
    // These are the five smoothing, height, speed and look-ahead values, in the order in which the
    // class lists its variables. The constructed speed is 0.01, while the editor default is 0.1.
    for (float value : {0.8f, 200.0f, 0.01f, 1.5f, 0.75f})
        planeTail.WriteFloat(value);
    planeTail.WriteS32(1);             // active
    planeTail.WriteS32(1);             // loops
    planeTail.WriteS32(0);             // Airplane
    planeTail.WriteString("");
    planeTail.WriteString("");
    // The record closes with the two names. The animation loop flag is not written, which is why
    // the round trip reads it back as FALSE.
    EXPECT_TRUE(EndsWith(Save(*plane), planeTail));
}

// Covers what loading does beyond copying fields: effects started, a behaviour dropped, a random
// value drawn and a conflicting birth place cleared.
TEST_F(UnitRecords, LoadingMakesTheOilFieldBurnAndTheGunIgnoreItsBehaviour)
{
    cBaseEntity* oil = SaveAndRead("Unit_OilField", {});
    ASSERT_NE(oil, nullptr);
    EXPECT_EQ(static_cast<cOilField*>(oil)->GetEffectMask(), cOilField::FIRE_EFFECT_MASK);
    EXPECT_TRUE(oil->IsInvulnerable());

    cBaseEntity* gun = SaveAndRead("Unit_Artillery", {{"mStateMachine", "Rambo", "Rambo"}});
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(static_cast<cAiUnit*>(gun)->GetStateMachine(), cAiUnit::BEHAVIOUR_NONE);

    cBaseEntity* mine = SaveAndRead("Unit_Mine", {{"mFrequencyMin", "3", "3"}, {"mFrequencyMax", "4", "4"}});
    ASSERT_NE(mine, nullptr);
    // The frequency is drawn at random between the two limits, so only the range can be tested.
    // Limits of 3 and 4 lie outside the constructed 1 to 2, so a value drawn before the record was
    // read would fail.
    const float frequency = static_cast<cMine*>(mine)->GetFrequency();
    EXPECT_GE(frequency, 3.0f);
    EXPECT_LT(frequency, 4.0f);

    // A unit brought in by another unit is never born from a building as well.
    cBaseEntity* carried =
        SaveAndRead("Unit_Infantry", {{"mBirthBuilding", "Barn_2", ""}, {"mBirthVehicleScriptId", "Truck_1", ""}});
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(Text(*carried, "mBirthBuilding"), "");
    EXPECT_EQ(Text(*carried, "mBirthVehicleScriptId"), "Truck_1");
}

// Each case saves a good record, replaces its last bytes with a tail holding one bad value, loads
// it and expects the editor default for that variable. The rest of the tail must be well formed,
// or the load would fail for another reason.
TEST_F(UnitRecords, ChoicesOutsideTheirListsAndBrokenNumbersLoadAsTheEditorDefaults)
{
    // The unit record's last fields: behaviour, active, vehicle id, stop flag, fright flag.
    struct Case
    {
        const char* name;
        const char* shape;
        size_t keep;                    // bytes of the saved record replaced by the tail
        void (*writeTail)(VArchive&);
        const char* variable;
        const char* loaded;
    };
    // The bad choices sit just past the end of their lists: 33 behaviours use 0 to 32, 23 gunners
    // 0 to 22, four animations and four engine types 0 to 3. The value 0x80000000 becomes negative
    // when taken as a signed number, so a check of the upper bound alone would let it through.
    const Case cases[] = {
        {"behaviour 33", "Unit_Critter", 17,
         [](VArchive& a) { a.WriteS32(33); a.WriteS32(1); a.WriteString(""); a.WriteS32(0); a.WriteU8(0); },
         "mStateMachine", "Nincs"},
        {"behaviour -1", "Unit_Critter", 17,
         [](VArchive& a) { a.WriteS32(-1); a.WriteS32(1); a.WriteString(""); a.WriteS32(0); a.WriteU8(0); },
         "mStateMachine", "Nincs"},
        {"gunner 23", "Unit_LandVehicle", 4, [](VArchive& a) { a.WriteU32(23); }, "mGunnerType", "None"},
        {"gunner 0x80000000", "Unit_LandVehicle", 4, [](VArchive& a) { a.WriteU32(0x80000000u); }, "mGunnerType",
         "None"},
        {"starting animation 4", "Unit_Infantry", 4, [](VArchive& a) { a.WriteS32(4); }, "mStartingAnimation",
         "Stand"},
        {"oil effect 1", "Unit_OilField", 12,
         [](VArchive& a) { a.WriteS32(1); a.WriteFloat(10.0f); a.WriteS32(0); }, "mEffectAfterHit", "Fire"},
        {"engine type 4", "Unit_AirPlaneOnPath", 20,
         [](VArchive& a) { a.WriteS32(1); a.WriteS32(1); a.WriteS32(4); a.WriteString(""); a.WriteString(""); },
         "mEngineType", "Airplane"},
        {"mine chain NaN", "Unit_Mine", 8,
         [](VArchive& a) { a.WriteFloat(std::numeric_limits<float>::quiet_NaN()); a.WriteS32(1); }, "mChainLength",
         "150"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VArchive tail;
        c.writeTail(tail);
        const std::vector<uint8_t> bytes = WithTail(c.shape, c.keep, tail);
        auto* entity = Create<cBaseEntity>(c.shape);
        ASSERT_NE(entity, nullptr);
        Load(*entity, bytes);
        EXPECT_EQ(Text(*entity, c.variable), c.loaded);
    }

    // A team outside the list: the record's fourth unit field.
    auto* source = Create<cAiUnit>("Unit_Critter");
    ASSERT_NE(source, nullptr);
    // The team is set to 14 so that its four bytes can be found in the record by searching,
    // without counting the variable-length fields before it.
    source->mTeam = 14;
    std::vector<uint8_t> bytes = Save(*source);
    VArchive civil;
    civil.WriteS32(14);
    // The search takes the first match, so no earlier field may hold the same four bytes. Changing
    // the first of them turns 14 into 15 where the low byte is stored first, one past Civil, the
    // last team.
    auto found = std::search(bytes.begin(), bytes.end(), civil.GetData(), civil.GetData() + civil.GetSize());
    ASSERT_NE(found, bytes.end());
    *found = 15;
    auto* unit = Create<cAiUnit>("Unit_Critter");
    ASSERT_NE(unit, nullptr);
    Load(*unit, bytes);
    EXPECT_EQ(unit->mTeam, cAiUnit::TEAM_ENEMY);
}

TEST_F(UnitRecords, ATruncatedUnitRecordIsAnArchiveErrorAndChangesNothing)
{
    auto* source = Create<cBaseEntity>("Unit_Train");
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->SetVariable("mPathKey", "Rail_North"));
    std::vector<uint8_t> bytes = Save(*source);
    // Three bytes are missing, so the reader runs out of data before the end of the train's
    // record.
    bytes.resize(bytes.size() - 3);
    auto* copy = Create<cBaseEntity>("Unit_Train");
    ASSERT_NE(copy, nullptr);
    VArchive in(bytes.data(), bytes.size());
    // Serialize is called directly on a local archive so that its error state can be read
    // afterwards. The path key must still be empty, although most of the record was readable.
    copy->Serialize(in);
    EXPECT_TRUE(in.HasError());
    EXPECT_EQ(Text(*copy, "mPathKey"), "");
}

// Extends the record fixture to entities created by the scene loader, which the fixture's own list
// does not know about.
class UnitScenes : public UnitRecords
{
protected:
    void TearDown() override
    {
        // The order matters: the scene is cleared first, whatever is still alive is then added to
        // mEntities, and the base TearDown runs last so that it sees the full list. The search
        // keeps an entity from being listed twice.
        VisScene_cl::Get().Clear();
        for (int i = Vision::Game().GetEntityCount() - 1; i >= mEntitiesBefore; --i)
        {
            VisBaseEntity_cl* entity = Vision::Game().GetEntity(i);
            if (entity && std::ranges::find(mEntities, entity) == mEntities.end())
                mEntities.push_back(entity);
        }
        UnitRecords::TearDown();
    }

    // Looks only at entities added since the fixture was built, so an older one with the same key
    // is not picked up. Gives null when there is no match.
    VisBaseEntity_cl* Find(const char* key) const
    {
        for (int i = mEntitiesBefore; i < Vision::Game().GetEntityCount(); ++i)
        {
            VisBaseEntity_cl* entity = Vision::Game().GetEntity(i);
            if (entity && std::string(entity->GetObjectKey()) == key)
                return entity;
        }
        return nullptr;
    }

    // Taken while the fixture is being constructed, before the test body creates anything.
    // Entities at this index or above count as the test's own.
    int mEntitiesBefore = Vision::Game().GetEntityCount();
};

TEST_F(UnitScenes, ASceneSetsUnitVariablesByTextAndRefusesAChoiceOutsideTheList)
{
    mData.Write("units.vscene", R"({"format":"valdrake-scene","version":1,"entities":[
        {"class":"Unit_LandVehicle","key":"Tank_1","position":[100,200,0],
         "variables":{"mTeam":"Civil","mGunnerType":"infantry_uk_sas","mStateMachine":"PathWalker",
                      "mRespawnCount":"2","mForcedReachThreshold":"35"}},
        {"class":"Unit_AirPlaneOnPath","key":"Plane_1","variables":{"mEngineType":"Jet","mSpeed":"0.2"}},
        {"class":"Unit_Mine","key":"Mine_1"}]})");
    VSceneLoader loader;
    ASSERT_TRUE(loader.LoadScene("units.vscene", 0, false)) << loader.GetLastError();

    auto* tank = dynamic_cast<cTankAI*>(Find("Tank_1"));
    ASSERT_NE(tank, nullptr);
    // The scene names the shape, and the object must be both that type and the C++ tank class
    // behind it.
    EXPECT_TRUE(tank->IsOfType(VType::FindType("Unit_LandVehicle")));
    EXPECT_EQ(tank->mTeam, 14);
    EXPECT_EQ(tank->GetGunnerType(), 10);
    // The current behaviour is 0 although PathWalker was asked for; the request itself survives as
    // the default behaviour, 8, checked below.
    EXPECT_EQ(tank->GetStateMachine(), 0) << "placed in no area, a civilian stops at load";
    EXPECT_NE(tank->GetCurrentArea(), nullptr);
    EXPECT_EQ(tank->mRespawnCount, 2);
    // Scene text does set the threshold, unlike a saved record, where it is left out and reads -1.
    EXPECT_FLOAT_EQ(tank->GetForcedReachThreshold(), 35.0f);
    EXPECT_EQ(tank->GetRespawnsLeft(), 2u);
    EXPECT_EQ(tank->GetDefaultStateMachine(), 8);
    EXPECT_EQ(Text(*tank, "mCombatSkill"), "NormalCombat") << "a scene is loaded as a record is";
    EXPECT_EQ(Text(*tank, "mDefenseSkill"), "NormalDefense");

    auto* plane = dynamic_cast<cAirPlaneOnPath*>(Find("Plane_1"));
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->GetEngineType(), 1);
    EXPECT_FLOAT_EQ(plane->GetSpeed(), 0.2f);
    // The scene does not mention mActive, so the editor default FALSE applies over the
    // constructor's active state. The mine's water flag below changes in the same way.
    EXPECT_FALSE(plane->IsActive()) << "a placed plane waits for its script";

    auto* mine = dynamic_cast<cMine*>(Find("Mine_1"));
    ASSERT_NE(mine, nullptr);
    EXPECT_FALSE(mine->IsInWater());
    EXPECT_GE(mine->GetFrequency(), 1.0f);
    EXPECT_LT(mine->GetFrequency(), 2.0f);

    // Counted after the good scene has loaded, so its entities are part of the baseline that each
    // refused scene has to return to.
    const int before = Vision::Game().GetEntityCount();
    for (const char* bad : {R"("mGunnerType":"23")", R"("mTeam":"15")", R"("mStateMachine":"-1")",
                            R"("mStartingAnimation":"Crawl")"})
    {
        SCOPED_TRACE(bad);
        // The starting animation exists only on infantry; the other three variables are known to
        // the land vehicle. With the wrong shape the load would fail on an unknown variable and
        // not on the bad choice.
        const bool soldier = std::string(bad).find("mStartingAnimation") != std::string::npos;
        const std::string shape = soldier ? "Unit_Infantry" : "Unit_LandVehicle";
        // A valid critter stands before the bad entity, so something has probably been created by
        // the time the error is met and has to be taken back.
        mData.Write("bad.vscene", R"({"entities":[{"class":"Unit_Critter","key":"Fine"},{"class":")" + shape +
                                      R"(","key":"Bad","variables":{)" + bad + "}}]}");
        VSceneLoader badLoader;
        EXPECT_FALSE(badLoader.LoadScene("bad.vscene", 0, false));
        // The message has to name the place of the error, such as variables.mTeam; the four
        // variable names tried here all begin with m.
        EXPECT_NE(std::string(badLoader.GetLastError()).find("variables.m"), std::string::npos)
            << badLoader.GetLastError();
        // Removed entities are freed before counting, so that ones only marked for removal do not
        // distort the result.
        Vision::Game().FreeRemovedEntities();
        EXPECT_EQ(Vision::Game().GetEntityCount(), before) << "nothing of the refused scene stays";
    }
}
