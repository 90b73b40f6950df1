/*
 * Loads settings text into configuration objects and checks what ends up in their fields. A table
 * pairs each field's reader with its expected texts and is run over four related classes, on
 * objects that are freshly built, loaded from a filled section and loaded from an empty one. The
 * remaining tests take single rules: which key wins, what a reload resets, how names and indices
 * are bounded, and how the collision speed factor is chosen. Each test builds its own settings
 * database, so no values carry over between tests.
 */
#include "entities/cEntityClass.h"

#include "entities/EntityClassTestSupport.h"
#include "entities/cBaseEntityClass.h"
#include "entities/cStaticBaseEntityClass.h"
#include "entities/cStaticCoverClass.h"

#include <climits>
#include <memory>

namespace
{
// Puts the three difficulty values and the count into one text, so that a single table row can
// check the whole array. The loaded row expects 75,75,75 n3: one number in the settings fills all
// three levels.
std::string BlastDamage(const cEntityClass& c)
{
    const cDifficultyValues& d = c.mBlastDamage;
    return AsText(d.values[0]) + "," + AsText(d.values[1]) + "," + AsText(d.values[2]) + " n" + AsText(d.count);
}

// Values typed from the configuration tables, not from the code.
const std::vector<cFieldRow<cEntityClass>> ENTITY_ROWS = {
    {"first LOD distance", [](const cEntityClass& c) { return AsText(c.mLodDistance0); }, "1250", "900"},
    {"second LOD distance", [](const cEntityClass& c) { return AsText(c.mLodDistance1); }, "2750", "1800"},
    {"scale", [](const cEntityClass& c) { return AsText(c.mScale); }, "-1", "2.5"},
    {"mass", [](const cEntityClass& c) { return AsText(c.mMass); }, "1", "12", "7"},
    {"damage range", [](const cEntityClass& c) { return AsText(c.mDamageRange); }, "0", "40"},
    {"bounding radius", [](const cEntityClass& c) { return AsText(c.mBoundingRadius); }, "5", "8"},
    {"blast damage", BlastDamage, "0,0,0 n3", "75,75,75 n3"},
    {"physics force exponent", [](const cEntityClass& c) { return AsText(c.mPhysXForcePowValue); }, "1", "1.5"},
    {"physics force multiplier", [](const cEntityClass& c) { return AsText(c.mPhysXForceMul); }, "10", "20"},
    {"hit warning range", [](const cEntityClass& c) { return AsText(c.mHitWarningRange); }, "-1", "60"},
    {"blast delay", [](const cEntityClass& c) { return AsText(c.mBlastDelay); }, "0.1", "0.25"},
    {"HP restore percent", [](const cEntityClass& c) { return AsText(c.mHPRestorePercent); }, "2", "4"},
    {"raycast", [](const cEntityClass& c) { return AsText(c.mRaycast); }, "false", "true"},
    {"cast shadows", [](const cEntityClass& c) { return AsText(c.mCastShadows); }, "false", "true"},
    {"default collision geometry", [](const cEntityClass& c) { return AsText(c.mUseDefaultCollisionGeometry); }, "true", "false"},
    {"bounding-box scale", [](const cEntityClass& c) { return AsText(c.mBBoxScale); }, "1/1/1/1", "2/3/4/1"},
    {"bounding-box offset", [](const cEntityClass& c) { return AsText(c.mBBoxOffset); }, "0/0/0/1", "0.5/-1/2/1"},
    {"bounding-box multiplier as offset", [](const cEntityClass& c) { return AsText(c.mBBoxMulAsOffset); }, "0/0/0.5/1", "0.25/0.25/1/1"},
    {"impulse range", [](const cEntityClass& c) { return AsText(c.mImpulseRange); }, "0", "30"},
    {"impulse range exponent", [](const cEntityClass& c) { return AsText(c.mImpulseRangePowValue); }, "1", "2"},
    {"impulse force size", [](const cEntityClass& c) { return AsText(c.mImpulseForceSize); }, "500", "800"},
    {"impulse force time", [](const cEntityClass& c) { return AsText(c.mImpulseForceTime); }, "0.5", "0.75"},
    {"impulse camera-shake multiplier", [](const cEntityClass& c) { return AsText(c.mImpulseCamShakeMul); }, "0.1", "0.5"},
    {"impulse camera-shake maximum", [](const cEntityClass& c) { return AsText(c.mImpulseCamShakeMax); }, "50", "25"},
    {"collision speed change", [](const cEntityClass& c) { return AsText(c.mCollisionSpeedChange); }, "-1", "0.5"},
    {"collision density", [](const cEntityClass& c) { return AsText(c.mCollisionDensity); }, "1", "3"},
    {"fix-model file name", [](const cEntityClass& c) { return AsText(c.mFixModelFileName.AsChar()); }, "", "models\\barrel_fix.model"},
    {"pick-up text", [](const cEntityClass& c) { return AsText(c.mPickupParamString.AsChar()); }, "", "ammo"},
    {"pick-up number", [](const cEntityClass& c) { return AsText(c.mPickupParamInt); }, "0", "3"},
    {"buoyancy water density", [](const cEntityClass& c) { return AsText(c.mBuoyancyWaterDensity); }, "15", "20"},
    {"buoyancy height adjustment", [](const cEntityClass& c) { return AsText(c.mBuoyancyPositionZAdjust); }, "30", "10"},
    {"buoyancy wave speed", [](const cEntityClass& c) { return AsText(c.mBuoyancyWaveSpeed); }, "0.1", "0.5"},
    {"buoyancy maximum velocity", [](const cEntityClass& c) { return AsText(c.mBuoyancyMaxVelocity); }, "5", "6"},
    {"buoyancy maximum angular velocity", [](const cEntityClass& c) { return AsText(c.mBuoyancyMaxAngularVelocity); }, "3", "4"},
    {"buoyancy wave offset", [](const cEntityClass& c) { return AsText(c.mBuoyancyWaveOffset); }, "1.5", "2.5"},
    {"buoyancy sinking speed", [](const cEntityClass& c) { return AsText(c.mBuoyancySinkingSpeed); }, "2", "1"},
    {"buoyancy wave-offset decay", [](const cEntityClass& c) { return AsText(c.mBuoyancyWaveOffsetDecaySpeed); }, "3", "5"},
    {"material", [](const cEntityClass& c) { return AsText(c.mMaterial); }, "0", "6"},
    {"skin index", [](const cEntityClass& c) { return AsText(c.mSkinIndex); }, "-1", "2"},
    {"winch down add-on", [](const cEntityClass& c) { return AsText(c.mWinchControlDownAddon); }, "0", "0.5"},
    {"winch downward acceleration", [](const cEntityClass& c) { return AsText(c.mWinchControlAccelDown); }, "1", "2"},
    {"winch inertia", [](const cEntityClass& c) { return AsText(c.mWinchControlInertia); }, "0", "0.75"},
};

// One class to run the table over. Creation goes through a plain function pointer that returns the
// base type, so a single loop can handle all the classes.
struct cClassCase
{
    // Shown in the trace, because the same field row fails with the same text whichever class is
    // being tested.
    const char* name;
    std::unique_ptr<cEntityClass> (*create)(const char* key);
    // Bit mask in which each level keeps the bits of the level below it and adds its own.
    uint32_t kind;
    int netIdAfterEmptyLoad;    // destructible classes turn a missing id use into 1
};

// Gives each class a creator with the same signature; the key passed in names the settings section
// that Load will read.
template <class tConfig>
std::unique_ptr<cEntityClass> Make(const char* key)
{
    return std::make_unique<tConfig>(key);
}

// The masks grow as 0x1, 0x3, 0x7. The cover class adds no bit of its own, so its kind alone
// cannot tell it from the static base class.
const cClassCase CLASS_CASES[] = {
    {"cEntityClass", Make<cEntityClass>, 0x1, -1},
    {"cBaseEntityClass", Make<cBaseEntityClass>, 0x3, 1},
    {"cStaticBaseEntityClass", Make<cStaticBaseEntityClass>, 0x7, 1},
    {"cStaticCoverClass", Make<cStaticCoverClass>, 0x7, 1},
};
}

TEST(cEntityClass, EveryFieldHasItsDefaultAndReadsItsKeyInEveryClass)
{
    cSettingsDatabase settings(cSettingsDatabase::eFileSet::MAIN);
    LoadSettingsText(settings, FIXTURE_SETTINGS);
    for (const cClassCase& c : CLASS_CASES)
    {
        SCOPED_TRACE(c.name);
        // Never loaded, so it shows the defaults set by the constructor, even though it has the
        // same key as the fixture.
        const std::unique_ptr<cEntityClass> constructed = c.create("Fix");
        const std::unique_ptr<cEntityClass> fixture = c.create("Fix");
        const std::unique_ptr<cEntityClass> empty = c.create("Empty");
        fixture->Load(settings);
        empty->Load(settings);
        // Mass is the one row with a third expected text. It is built as 1, but a load whose
        // section gives no mass takes the global default and yields 7; the other rows expect an
        // empty load to leave the default.
        ExpectFieldTable(ENTITY_ROWS, *constructed, *fixture, *empty);

        // -1 means not set. An explicit 0 in the settings must survive the load in all the
        // classes, while a value still at -1 becomes 1 in the classes above the plain entity
        // class.
        EXPECT_EQ(constructed->mUseNetEntityID, -1);
        EXPECT_EQ(fixture->mUseNetEntityID, 0);
        EXPECT_EQ(empty->mUseNetEntityID, c.netIdAfterEmptyLoad);
        EXPECT_STREQ(fixture->GetSettingsKey(), "Fix");
        // Checked before and after a load, because the kind belongs to the class and must not
        // depend on the settings.
        EXPECT_EQ(constructed->GetClassKind(), c.kind);
        EXPECT_EQ(fixture->GetClassKind(), c.kind);
    }
}

// The negative checks look at the next bit up from each level, where a wrongly inherited or
// overlapping mask would show first.
TEST(cEntityClass, KindBitsNameEachLevel)
{
    cEntityClass entity("A");
    cBaseEntityClass base("A");
    cStaticBaseEntityClass staticBase("A");
    cStaticCoverClass cover("A");
    EXPECT_TRUE(entity.HasKind(ENTITY_CLASS_KIND_ENTITY));
    EXPECT_FALSE(entity.HasKind(ENTITY_CLASS_KIND_BASE));
    EXPECT_TRUE(base.HasKind(ENTITY_CLASS_KIND_ENTITY | ENTITY_CLASS_KIND_BASE));
    EXPECT_FALSE(base.HasKind(ENTITY_CLASS_KIND_STATIC));
    EXPECT_TRUE(staticBase.HasKind(ENTITY_CLASS_KIND_STATIC));
    EXPECT_TRUE(cover.HasKind(ENTITY_CLASS_KIND_ENTITY | ENTITY_CLASS_KIND_BASE | ENTITY_CLASS_KIND_STATIC));
}

// Light has a section but no mass in it, so having a section is not enough to block the global
// default; only its own mass key does that.
TEST(cEntityClass, SectionMassWinsOverGlobalDefault)
{
    cSettingsDatabase settings(cSettingsDatabase::eFileSet::MAIN);
    LoadSettingsText(settings, "Global.DefaultMass = 7\nHeavy.mMass = 40\nLight.mScale = 1\n");
    cEntityClass heavy("Heavy");
    cEntityClass light("Light");
    heavy.Load(settings);
    light.Load(settings);
    EXPECT_FLOAT_EQ(heavy.mMass, 40.0f);
    EXPECT_FLOAT_EQ(light.mMass, 7.0f);
}

TEST(cEntityClass, MaterialNamesMapCaseInsensitivelyAndUnknownIsZero)
{
    struct Case { const char* value; int material; };
    // The mixed spellings show that case is ignored. A name not in the list and an empty value
    // both give 0, so 0 cannot be told apart from a misspelt material.
    const Case cases[] = {{"Metal", 1}, {"heli", 2}, {"FLARE", 14}, {"Water", 12}, {"Plastic", 0}, {"", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        cSettingsDatabase settings(cSettingsDatabase::eFileSet::MAIN);
        // The skin line keeps a normal entry in the section even when the material text is empty.
        const std::string text = std::string("Box.mMaterial = ") + c.value + "\nBox.mSkinIndex = 3\n";
        LoadSettingsText(settings, text.c_str());
        cEntityClass box("Box");
        // A value that no case expects. The constructor's default is 0, so without this the two
        // cases that end in 0 would pass even if Load never wrote the field.
        box.mMaterial = 9;
        box.Load(settings);
        EXPECT_EQ(box.mMaterial, c.material);
    }
}

// The same object is loaded twice from changed settings. Fields fall into two groups: some keep
// their old value when the key is missing, others return to their default first, so a reload is
// not the same as building a new object.
TEST(cEntityClass, ReloadResetsOnlyTheFieldsReadFromScratch)
{
    cSettingsDatabase settings(cSettingsDatabase::eFileSet::MAIN);
    LoadSettingsText(settings, "Box.mScale = 3\nBox.mSkinIndex = 2\nBox.mMaterial = Wood\nBox.mBBoxScale = 2/2/2\n");
    cEntityClass box("Box");
    box.Load(settings);
    settings.Clear();
    // The section still exists for the second load but holds an unrelated key, so the results come
    // from missing keys and not from a missing section.
    LoadSettingsText(settings, "Box.mDamageRange = 1\n");
    box.Load(settings);
    EXPECT_FLOAT_EQ(box.mScale, 3.0f);          // kept: its key is gone, nothing resets it
    EXPECT_EQ(box.mSkinIndex, -1);              // reset before every read
    EXPECT_EQ(box.mMaterial, 0);
    EXPECT_EQ(AsText(box.mBBoxScale), "1/1/1/1");
}

// Two keys that share their first 63 characters would therefore end up with the same name, so long
// section names must differ early.
TEST(cEntityClass, KeyNameIsCutAtSixtyThreeCharacters)
{
    const std::string longKey(80, 'k');
    cEntityClass configuration(longKey.c_str());
    EXPECT_EQ(std::strlen(configuration.GetSettingsKey()), 63u);
}

TEST(cEntityClass, DifficultyIndexIsClampedToTheThreeLevels)
{
    cSettingsDatabase settings(cSettingsDatabase::eFileSet::MAIN);
    // One number fills all three levels with 30. The outer two are then overwritten, so that each
    // level has its own value and a wrong index shows up; the middle one keeps the loaded 30.
    LoadSettingsText(settings, "Bomb.mBlastDamage = 30\n");
    cEntityClass bomb("Bomb");
    bomb.Load(settings);
    bomb.mBlastDamage.values[0] = 10.0f;
    bomb.mBlastDamage.values[2] = 90.0f;
    struct Case { int difficulty; float damage; };
    // Difficulty counts from 1 while the array counts from 0, so 2 reads values[1] = 30. Anything
    // below 1 reads the first value and anything above 3 the last. INT_MIN is included because
    // subtracting 1 from it overflows, so the range must be limited before the subtraction.
    const Case cases[] = {{1, 10.0f}, {2, 30.0f}, {3, 90.0f}, {0, 10.0f}, {-5, 10.0f}, {4, 90.0f}, {INT_MIN, 10.0f}, {INT_MAX, 90.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.difficulty);
        EXPECT_FLOAT_EQ(bomb.GetBlastDamage(c.difficulty), c.damage);
    }
}

TEST(cEntityClass, CollisionSpeedFactorIsTheSettingOrComesFromSizeAndSpeed)
{
    // With a setting present the factor is returned as it stands and the entities are not needed,
    // so null for both is valid.
    cEntityClass configured("Crate");
    configured.mCollisionSpeedChange = 0.3f;
    EXPECT_FLOAT_EQ(configured.GetCollisionSpeedFactor(nullptr, nullptr), 0.3f);

    // Without entities both sizes count as 1: r = 1, f = 0.92 / 1.42, and with no speed
    // along the other's motion the entity keeps f of it.
    cEntityClass derived("Crate");
    // The field is still at its default of -1, which selects the calculation: 0.92 / 1.42 is about
    // 0.648. The comparison allows a small tolerance because the value is computed.
    EXPECT_NEAR(derived.GetCollisionSpeedFactor(nullptr, nullptr), 0.92f / 1.42f, 1e-5f);
    // Only a negative value may count as unset. A test for "not above zero" would send this case
    // into the calculation and return about 0.648.
    derived.mCollisionSpeedChange = 0.0f;
    EXPECT_FLOAT_EQ(derived.GetCollisionSpeedFactor(nullptr, nullptr), 0.0f) << "0 is a setting, not 'unset'";
}
