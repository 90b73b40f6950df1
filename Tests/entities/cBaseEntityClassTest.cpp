/*
 * Tests how cBaseEntityClass reads its settings: the defaults, the key behind each field, values
 * derived from others and the limits on lists and names. Settings text goes into a
 * cSettingsDatabase, Load picks the keys that carry the configuration's own key in front, and the
 * fields are compared with expected values. The field table also runs on two derived classes, so a
 * derived Load that left out the base part would fail. Load can be repeated on one object and must
 * start from the defaults each time.
 */
#include "entities/cBaseEntityClass.h"

#include "entities/EntityClassTestSupport.h"
#include "entities/cStaticBaseEntityClass.h"
#include "entities/cStaticCoverClass.h"

#include <memory>

namespace
{
// Runs from the easiest difficulty to the hardest, then the count, as in 150,200,250 n3. The three
// values are printed whatever the count says.
std::string HP(const cBaseEntityClass& c)
{
    return AsText(c.mHP.values[0]) + "," + AsText(c.mHP.values[1]) + "," + AsText(c.mHP.values[2]) + " n" + AsText(c.mHP.count);
}

// Prints only the entries within the count, so unused slots cannot affect a comparison. An entry
// reads as threshold, effect id and offset: [50 64 0/0/5/1].
std::string DamagedEffects(const cBaseEntityClass& c)
{
    std::string text = "n" + AsText(c.mDamagedEffects.count);
    for (uint32_t i = 0; i < c.mDamagedEffects.count; ++i)
    {
        const cDamagedEffectDesc& e = c.mDamagedEffects.effects[i];
        text += " [" + AsText(e.thresholdPercent) + " " + AsText(int(e.effectId)) + " " + AsText(e.offset) + "]";
    }
    return text;
}

// Values typed from the configuration tables, not from the code.
const std::vector<cFieldRow<cBaseEntityClass>> BASE_ROWS = {
    {"collapse explosion multiplier", [](const cBaseEntityClass& c) { return AsText(c.mCollapseExplMul); }, "0/0/0/1", "1/2/3/1"},
    {"small explosion multiplier", [](const cBaseEntityClass& c) { return AsText(c.mSmallExplMul); }, "0/0/0/1", "4/5/6/1"},
    {"big explosion multiplier", [](const cBaseEntityClass& c) { return AsText(c.mBigExplMul); }, "0/0/0/1", "7/8/9/1"},
    {"destroy sound", [](const cBaseEntityClass& c) { return AsText(c.mDestroySound); }, "", "building_collapse"},
    {"HP per difficulty", HP, "1,1,1 n3", "150,200,250 n3"},
    {"armour", [](const cBaseEntityClass& c) { return AsText(c.mArmor); }, "0", "0.5"},
    {"heavy", [](const cBaseEntityClass& c) { return AsText(c.mHeavy); }, "false", "true"},
    {"burn chance", [](const cBaseEntityClass& c) { return AsText(c.mBurnChance); }, "0", "0.25"},
    {"score", [](const cBaseEntityClass& c) { return AsText(c.mScore); }, "0", "500"},
    {"score value", [](const cBaseEntityClass& c) { return AsText(c.mScoreValue); }, "10", "300"},
    {"unit marker height", [](const cBaseEntityClass& c) { return AsText(c.mUnitMarkerHeight); }, "0", "12"},
    {"target lock height offset", [](const cBaseEntityClass& c) { return AsText(c.mTargetLockOffsetZ); }, "0", "3"},
    {"damaged effects", DamagedEffects, "n0", "n2 [50 64 0/0/5/1] [25 72 1/2/3/1]"},
    {"ground dust effect", [](const cBaseEntityClass& c) { return AsText(c.mDustEffectGround); }, "", "data\\effect\\dust_ground.xml"},
    {"water dust effect", [](const cBaseEntityClass& c) { return AsText(c.mDustEffectWater); }, "", "data\\effect\\splash.xml"},
    {"turn off distant dust", [](const cBaseEntityClass& c) { return AsText(c.mTurnOffDistantDustEffect); }, "true", "false"},
    {"explode velocity minimum", [](const cBaseEntityClass& c) { return AsText(c.mExplodeVelocityAddonMin); }, "0/0/0/1", "1/1/1/1"},
    {"explode velocity maximum", [](const cBaseEntityClass& c) { return AsText(c.mExplodeVelocityAddonMax); }, "0/0/0/1", "2/2/2/1"},
    {"explode velocity rocket", [](const cBaseEntityClass& c) { return AsText(c.mExplodeVelocityRocketAddon); }, "5/5/5/1", "6/7/8/1"},
    {"explode angular minimum", [](const cBaseEntityClass& c) { return AsText(c.mExplodeAngularAddonMin); }, "0/0/0/1", "3/3/3/1"},
    {"explode angular maximum", [](const cBaseEntityClass& c) { return AsText(c.mExplodeAngularAddonMax); }, "0/0/0/1", "9/9/9/1"},
    {"explode angular rocket", [](const cBaseEntityClass& c) { return AsText(c.mExplodeAngularRocketAddon); }, "50/50/150/1", "10/20/30/1"},
    {"explode bullet", [](const cBaseEntityClass& c) { return AsText(c.mExplodeBullet); }, "true", "false"},
    {"explosive", [](const cBaseEntityClass& c) { return AsText(c.mExplosive); }, "false", "true"},
    {"machine-gun block group", [](const cBaseEntityClass& c) { return AsText(c.mDestructionMG.mGroupName.AsChar()); }, "", "FixDestr_MG"},
    {"machine-gun block force", [](const cBaseEntityClass& c) { return AsText(c.mDestructionMG.mExplosionForceStrength); }, "300", "111"},
    {"machine-gun collapse mode", [](const cBaseEntityClass& c) { return AsText(c.mDestructionMG.mCollapseMode); }, "1", "5"},
    {"rocket block group", [](const cBaseEntityClass& c) { return AsText(c.mDestructionRocket.mGroupName.AsChar()); }, "", "FixDestr_Rocket"},
    {"rocket block force", [](const cBaseEntityClass& c) { return AsText(c.mDestructionRocket.mExplosionForceStrength); }, "300", "222"},
    {"rocket collapse mode", [](const cBaseEntityClass& c) { return AsText(c.mDestructionRocket.mCollapseMode); }, "1", "0"},
    {"fix model with physics", [](const cBaseEntityClass& c) { return AsText(c.mFixModelWithPhysics); }, "0", "2"},
    {"dying effect", [](const cBaseEntityClass& c) { return AsText(c.mDyingEffect); }, "", "dying.xml"},
    {"remove effect", [](const cBaseEntityClass& c) { return AsText(c.mRemoveEffect); }, "", "remove.xml"},
};

// Pairs a class name for the failure trace with a function that makes the class for a key. Another
// derived class joins the field test by one line in BASE_CASES.
struct cBaseCase
{
    const char* name;
    std::unique_ptr<cBaseEntityClass> (*create)(const char* key);
};

// Has the same signature for each class, so its address fits cBaseCase::create. The object is
// deleted through the base type, which therefore needs a virtual destructor.
template <class tConfig>
std::unique_ptr<cBaseEntityClass> Make(const char* key)
{
    return std::make_unique<tConfig>(key);
}

const cBaseCase BASE_CASES[] = {
    {"cBaseEntityClass", Make<cBaseEntityClass>},
    {"cStaticBaseEntityClass", Make<cStaticBaseEntityClass>},
    {"cStaticCoverClass", Make<cStaticCoverClass>},
};

// The database ends with this call, so the returned configuration must not depend on it. The texts
// use the default key, as in Unit.mHP.
std::unique_ptr<cBaseEntityClass> LoadFrom(const char* text, const char* key = "Unit")
{
    cSettingsDatabase settings(cSettingsDatabase::eFileSet::MAIN);
    LoadSettingsText(settings, text);
    auto configuration = std::make_unique<cBaseEntityClass>(key);
    configuration->Load(settings);
    return configuration;
}
}

TEST(cBaseEntityClass, EveryFieldHasItsDefaultAndReadsItsKeyInEveryClass)
{
    cSettingsDatabase settings(cSettingsDatabase::eFileSet::MAIN);
    LoadSettingsText(settings, FIXTURE_SETTINGS);
    for (const cBaseCase& c : BASE_CASES)
    {
        SCOPED_TRACE(c.name);
        // Three states of one class: never loaded, loaded with the keys of Fix, and loaded under
        // the key Empty. Having the first and the last side by side lets a constructor default be
        // told from one that Load leaves.
        const std::unique_ptr<cBaseEntityClass> constructed = c.create("Fix");
        const std::unique_ptr<cBaseEntityClass> fixture = c.create("Fix");
        const std::unique_ptr<cBaseEntityClass> empty = c.create("Empty");
        fixture->Load(settings);
        empty->Load(settings);
        ExpectFieldTable(BASE_ROWS, *constructed, *fixture, *empty);
    }
}

TEST(cBaseEntityClass, MissingEasierHPRepeatsTheHarderOne)
{
    struct Case { const char* name; const char* text; float hp[3]; float scoreValue; };
    // hp holds casual, normal and hard. A missing normal value takes mHP and a missing casual one
    // takes normal, so mHP 90 with normal 60 gives 60, 60, 90. Without its own key the score value
    // is mHP but at least 10: 90 stays 90, while 4 becomes 10. A given score value is kept as it
    // is, even 5.
    const Case cases[] = {
        {"no HP at all", "Unit.mArmor = 1\n", {1, 1, 1}, 10},
        {"only mHP", "Unit.mHP = 250\n", {250, 250, 250}, 250},
        {"mHP and normal", "Unit.mHP = 90\nUnit.mHPNormal = 60\n", {60, 60, 90}, 90},
        {"mHP below ten", "Unit.mHP = 4\n", {4, 4, 4}, 10},
        {"score value given", "Unit.mHP = 400\nUnit.mScoreValue = 5\n", {400, 400, 400}, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto unit = LoadFrom(c.text);
        EXPECT_FLOAT_EQ(unit->GetHPForDifficulty(1), c.hp[0]);
        EXPECT_FLOAT_EQ(unit->GetHPForDifficulty(2), c.hp[1]);
        EXPECT_FLOAT_EQ(unit->GetHPForDifficulty(3), c.hp[2]);
        // The count is 3 even where one key or none was given, since the missing values are filled
        // in.
        EXPECT_EQ(unit->mHP.count, 3u);
        EXPECT_FLOAT_EQ(unit->mScoreValue, c.scoreValue);
    }
}

TEST(cBaseEntityClass, HPOutsideTheDifficultiesClampsToTheNearest)
{
    // Three different values show which end was taken. Levels run from 1 to 3, so 0 and -1 give
    // casual and 4 gives hard.
    const auto unit = LoadFrom("Unit.mHPCasual = 10\nUnit.mHPNormal = 20\nUnit.mHP = 30\n");
    EXPECT_FLOAT_EQ(unit->GetHPForDifficulty(0), 10.0f);
    EXPECT_FLOAT_EQ(unit->GetHPForDifficulty(-1), 10.0f);
    EXPECT_FLOAT_EQ(unit->GetHPForDifficulty(4), 30.0f);
}

TEST(cBaseEntityClass, MaximumExplodeKeysOverrideThePlainOnes)
{
    // Velocity has both keys, so 4/5/6 replaces 1/2/3. Angular has only the plain key, which then
    // serves as the maximum.
    const auto unit = LoadFrom("Unit.mExplodeVelocityAddon = 1/2/3\nUnit.mExplodeVelocityAddonMax = 4/5/6\n"
                               "Unit.mExplodeAngularAddon = 7/8/9\n");
    EXPECT_EQ(AsText(unit->mExplodeVelocityAddonMax), "4/5/6/1");
    EXPECT_EQ(AsText(unit->mExplodeAngularAddonMax), "7/8/9/1");
}

TEST(cBaseEntityClass, FixModelWithPhysicsMapsOnlyKnownValues)
{
    struct Case { const char* value; int mode; };
    // A setting of 1 is stored as 2 and 0 as 1, which leaves 0 for a missing or unknown setting.
    // The word soon must end there too; read as the number 0 it would give 1.
    const Case cases[] = {{"1", 2}, {"0", 1}, {"-1", 0}, {"5", 0}, {"-2", 0}, {"soon", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        const std::string text = std::string("Unit.mFixModelWithPhysics = ") + c.value + "\n";
        EXPECT_EQ(LoadFrom(text.c_str())->mFixModelWithPhysics, c.mode);
    }
}

TEST(cBaseEntityClass, DamagedEffectsStopAtTheFirstGapAndSkipShortValues)
{
    // Made before the load so that it is there to catch the message about the unknown effect name.
    cEntityClassTrace trace;
    const auto unit = LoadFrom("Unit.mDamagedEffect0 = 80,heli_damage,0/0/1\n"
                               "Unit.mDamagedEffect1 = 60,heli_fire\n"          // no offset: skipped
                               "Unit.mDamagedEffect2 = 40,Sparkles,1/1/1\n"     // unknown name: id 0
                               "Unit.mDamagedEffect3 = 20,heli_trail,2/2/2\n"
                               "Unit.mDamagedEffect5 = 10,Smoke,3/3/3\n");      // after the gap: never read
    // The kept entries close up: key 1 is skipped, so effects[1] is key 2 with threshold 40 and
    // effects[2] is key 3. An unknown name still keeps its entry. Key 4 is missing and ends the
    // reading.
    ASSERT_EQ(unit->mDamagedEffects.count, 3u);
    EXPECT_EQ(unit->mDamagedEffects.effects[0].effectId, 59);
    EXPECT_EQ(unit->mDamagedEffects.effects[1].effectId, 0);
    EXPECT_FLOAT_EQ(unit->mDamagedEffects.effects[1].thresholdPercent, 40.0f);
    EXPECT_EQ(unit->mDamagedEffects.effects[2].effectId, 61);
    EXPECT_EQ(AsText(unit->mDamagedEffects.effects[2].offset), "2/2/2/1");
    EXPECT_TRUE(trace.Contains("'Sparkles'"));
}

TEST(cBaseEntityClass, DamagedEffectsBeyondTenAreDroppedAndReported)
{
    std::string text;
    // The threshold equals the key number, so slot 9 shows which key filled it. Keys 10 and 11
    // must both be reported, so reading goes on past the full list.
    for (int n = 0; n < 12; ++n)
        text += "Unit.mDamagedEffect" + std::to_string(n) + " = " + std::to_string(n) + ",Smoke,0/0/0\n";
    cEntityClassTrace trace;
    const auto unit = LoadFrom(text.c_str());
    EXPECT_EQ(unit->mDamagedEffects.count, 10u);
    EXPECT_FLOAT_EQ(unit->mDamagedEffects.effects[9].thresholdPercent, 9.0f);
    EXPECT_TRUE(trace.Contains("mDamagedEffect10"));
    EXPECT_TRUE(trace.Contains("mDamagedEffect11"));
}

TEST(cBaseEntityClass, ReloadEmptiesListsInsteadOfAppending)
{
    cSettingsDatabase settings(cSettingsDatabase::eFileSet::MAIN);
    // Destruction names a second prefix: the value D leads to the keys under D_MG for the
    // machine-gun block. mDieEffect0_0 is effect 0 of set 0.
    LoadSettingsText(settings, "Unit.mDamagedEffect0 = 50,Smoke,0/0/1\nUnit.Destruction = D\n"
                               "D_MG.mDieEffect0_0 = 0/0/0,fire.xml,0.5\nUnit.mExplosive = 1\n");
    cBaseEntityClass unit("Unit");
    unit.Load(settings);
    // Appending on this second load would turn the counts of 1 below into 2.
    unit.Load(settings);
    EXPECT_EQ(unit.mDamagedEffects.count, 1u);
    ASSERT_EQ(unit.mDestructionMG.mDieEffectSets.size(), 1u);
    EXPECT_EQ(unit.mDestructionMG.mDieEffectSets[0].size(), 1u);

    // The object stays while its settings are replaced, so whatever the new text leaves out must
    // fall back to its default.
    settings.Clear();
    LoadSettingsText(settings, "Unit.mHP = 5\n");
    unit.Load(settings);
    EXPECT_EQ(unit.mDamagedEffects.count, 0u);
    EXPECT_FALSE(unit.mExplosive);              // reset before every read
    EXPECT_EQ(unit.mDestructionMG.mDieEffectSets.size(), 0u);
}

TEST(cBaseEntityClass, LongNamesAreCutToTheirFields)
{
    // Both names are longer than their fields. The sound keeps 39 characters and the effects keep
    // 63, with the closing zero on top.
    const std::string sound(60, 's');
    const std::string effect(90, 'e');
    const std::string text = "Unit.mDestroySound = " + sound + "\nUnit.mDyingEffect = " + effect +
                             "\nUnit.mDustEffectGround = " + effect + "\n";
    const auto unit = LoadFrom(text.c_str());
    EXPECT_EQ(std::string(unit->mDestroySound), sound.substr(0, 39));
    EXPECT_EQ(std::string(unit->mDyingEffect), effect.substr(0, 63));
    // The folder put in front counts towards the limit: its 12 characters leave room for 51 of the
    // 90 letters.
    EXPECT_EQ(std::strlen(unit->mDustEffectGround), 63u);
    EXPECT_EQ(std::string(unit->mDustEffectGround).rfind("data\\effect\\eee", 0), 0u);
}
