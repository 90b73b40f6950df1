/*
 * Checks how a block of destruction settings is filled from the keys of one named group. A
 * settings text is loaded into a database, Load reads the group into a block, and the fields are
 * turned into text or compared directly. The main test drives a table of fields through three
 * blocks: freshly constructed, loaded from a full group, and loaded from a group that has none of
 * the keys. The remaining tests cover rules that involve several keys or odd values, such as
 * collapse mode names, part count limits, gaps in numbered effects and colour conversion.
 */
#include "entities/cDestructionSettings.h"

#include "entities/EntityClassTestSupport.h"

namespace
{
using cRow = cFieldRow<cDestructionSettings>;

// Writes the nested effect sets as one line, so that a single comparison covers the number of
// sets, their order and their content. Each set is in braces and each effect in brackets as
// offset, file name and delay; without sets the text is just "n0".
std::string DieEffects(const cDestructionSettings& d)
{
    std::string text = "n" + AsText(unsigned(d.mDieEffectSets.size()));
    for (const cDieEffectSet& set : d.mDieEffectSets)
    {
        text += " {";
        for (const cDieEffectDesc& e : set)
            text += "[" + AsText(e.offset) + " " + e.fileName.AsChar() + " " + AsText(e.delaySeconds) + "]";
        text += "}";
    }
    return text;
}

std::string Hex(uint32_t value)
{
    // Eight digits and the terminator need nine characters, so a 32-bit value fits. The fixed
    // width keeps leading zeros, which makes the top byte visible, as in 01FF8001.
    char text[16];
    std::snprintf(text, sizeof(text), "%08X", value);
    return text;
}

// The values differ from the constructor's defaults, so a field whose key is not read shows up as
// a mismatch. Neighbouring fields mostly have different numbers too, such as 301, 101, 1001 and
// 102 for the forces, which reveals keys that were swapped. The last line belongs to a second
// group, "Empty", and has a key that matches none of the fields, so that group exists without
// setting anything.
constexpr const char FULL_GROUP[] =
    "D.mUseFixModel = 0\n"
    "D.mExplosionForceStrength = 301\n"
    "D.mExplosionForceStrengthRandom = 101\n"
    "D.mBulletForceStrength = 1001\n"
    "D.mBulletForceStrengthRandom = 102\n"
    "D.mUpForceStrength = 11\n"
    "D.mUpForceStrengthRandom = 12\n"
    "D.mTorqueStrength = 13\n"
    "D.mTorqueStrengthRandom = 14\n"
    "D.mForwardForceStrength = 15\n"
    "D.mForwardForceStrengthRandom = 16\n"
    "D.mRandomForceStrength = 17\n"
    "D.mRandomForceStrengthRandom = 18\n"
    "D.mFrictionStrength = 0.5\n"
    "D.mFinalCollapseTimeStep = 0.25\n"
    "D.mRemainingTime = 4\n"
    "D.mPartsMass = 2\n"
    "D.mCollapseCrackStrength = 0.75\n"
    "D.mHitPartLifeTime = 0.5\n"
    "D.mPartTrailMinChance = 30\n"
    "D.mPartTrailMaxChance = 60\n"
    "D.mBoxSizeOverride = 1/2/3\n"
    "D.mTimeBeforeCollapse = 6\n"
    "D.mCollapseMode = CollapseFromTop\n"
    "D.mDieEffect0_0 = 1/2/3,fire.xml,0.5\n"
    "D.mDieEffect0_1 = 0/0/1,smoke.xml,1.5\n"
    "D.mDieEffect1_0 = 4/5/6,dust.xml,2\n"
    "D.mPartHitDamage = 25\n"
    "D.mTowerFallAngle = 45\n"
    "D.mEnableObjectCollisions = 1\n"
    "D.mMinPartCount = 80\n"
    "D.mMaxPartCount = 90\n"
    "D.mPartTrailEffectName = trail.xml\n"
    "D.mStaticSmokeEffectName = static_smoke.xml\n"
    "D.mCrackEffectName = crack.xml\n"
    "D.mPartHitGroundEffectName = ground.xml\n"
    "D.mPartHitWaterEffectName = water.xml\n"
    "D.mPartDisappearEffectName = vanish.xml\n"
    "D.mEffect_PersistentSmoke = persist.xml\n"
    "D.mFakePart_MinCount = 2\n"
    "D.mFakePart_MaxCount = 4\n"
    "D.mFakePart_MinScale = 0.5\n"
    "D.mFakePart_MaxScale = 0.75\n"
    "D.mPersistentParts_FileNames = rubble1,rubble2\n"
    "D.mPersistentParts_Scale = 2\n"
    "D.mPersistentParts_MinCount = 3\n"
    "D.mPersistentParts_MaxCount = 5\n"
    "D.mPersistentParts_RelativeGroundLevel = 0.25\n"
    "D.mPersistentParts_MaxCountPerEntity = 20\n"
    "D.mActorRemoveTimeAfterCollision = 0.5\n"
    "D.mSoundTime = 1.5\n"
    "D.mSoundEvent = destruction/collapse\n"
    "D.mDieEffectColor_Alpha = 255/128/1\n"
    "D.mDieEffectColor_Additive = 16/32/64\n"
    "Empty.Unused = 1\n";

// Values typed from the destruction table; an empty group gives the effect folder alone
// and collapse mode 0.
const std::vector<cRow> DESTRUCTION_ROWS = {
    {"use fix model", [](const cDestructionSettings& d) { return AsText(d.mUseFixModel); }, "true", "false"},
    {"explosion force", [](const cDestructionSettings& d) { return AsText(d.mExplosionForceStrength); }, "300", "301"},
    {"explosion force random", [](const cDestructionSettings& d) { return AsText(d.mExplosionForceStrengthRandom); }, "100", "101"},
    {"bullet force", [](const cDestructionSettings& d) { return AsText(d.mBulletForceStrength); }, "1000", "1001"},
    {"bullet force random", [](const cDestructionSettings& d) { return AsText(d.mBulletForceStrengthRandom); }, "100", "102"},
    {"up force", [](const cDestructionSettings& d) { return AsText(d.mUpForceStrength); }, "10", "11"},
    {"up force random", [](const cDestructionSettings& d) { return AsText(d.mUpForceStrengthRandom); }, "10", "12"},
    {"torque", [](const cDestructionSettings& d) { return AsText(d.mTorqueStrength); }, "10", "13"},
    {"torque random", [](const cDestructionSettings& d) { return AsText(d.mTorqueStrengthRandom); }, "0", "14"},
    {"forward force", [](const cDestructionSettings& d) { return AsText(d.mForwardForceStrength); }, "0", "15"},
    {"forward force random", [](const cDestructionSettings& d) { return AsText(d.mForwardForceStrengthRandom); }, "0", "16"},
    {"random force", [](const cDestructionSettings& d) { return AsText(d.mRandomForceStrength); }, "0", "17"},
    {"random force random", [](const cDestructionSettings& d) { return AsText(d.mRandomForceStrengthRandom); }, "0", "18"},
    {"friction", [](const cDestructionSettings& d) { return AsText(d.mFrictionStrength); }, "0.1", "0.5"},
    {"final collapse time step", [](const cDestructionSettings& d) { return AsText(d.mFinalCollapseTimeStep); }, "0.1", "0.25"},
    {"remaining time", [](const cDestructionSettings& d) { return AsText(d.mRemainingTime); }, "2", "4"},
    {"parts mass", [](const cDestructionSettings& d) { return AsText(d.mPartsMass); }, "1", "2"},
    {"collapse crack strength", [](const cDestructionSettings& d) { return AsText(d.mCollapseCrackStrength); }, "0", "0.75"},
    {"hit part lifetime", [](const cDestructionSettings& d) { return AsText(d.mHitPartLifeTime); }, "0.1", "0.5"},
    {"part trail min chance", [](const cDestructionSettings& d) { return AsText(d.mPartTrailMinChance); }, "20", "30"},
    {"part trail max chance", [](const cDestructionSettings& d) { return AsText(d.mPartTrailMaxChance); }, "50", "60"},
    {"box size override", [](const cDestructionSettings& d) { return AsText(d.mBoxSizeOverride); }, "0/0/0/1", "1/2/3/1"},
    {"time before collapse", [](const cDestructionSettings& d) { return AsText(d.mTimeBeforeCollapse); }, "3", "6"},
    {"collapse mode", [](const cDestructionSettings& d) { return AsText(d.mCollapseMode); }, "1", "4", "0"},
    {"die-effect sets", DieEffects, "n0",
     "n2 {[1/2/3/1 fire.xml 0.5][0/0/1/1 smoke.xml 1.5]} {[4/5/6/1 dust.xml 2]}"},
    {"part hit damage", [](const cDestructionSettings& d) { return AsText(d.mPartHitDamage); }, "0", "25"},
    {"tower fall angle", [](const cDestructionSettings& d) { return AsText(d.mTowerFallAngle); }, "-1", "45"},
    {"enable object collisions", [](const cDestructionSettings& d) { return AsText(d.mEnableObjectCollisions); }, "false", "true"},
    {"minimum part count", [](const cDestructionSettings& d) { return AsText(d.mMinPartCount); }, "50", "80"},
    {"maximum part count", [](const cDestructionSettings& d) { return AsText(d.mMaxPartCount); }, "50", "90"},
    {"part trail effect", [](const cDestructionSettings& d) { return AsText(d.mPartTrailEffectName.AsChar()); }, "", "data\\effect\\trail.xml", "data\\effect\\"},
    {"static smoke effect", [](const cDestructionSettings& d) { return AsText(d.mStaticSmokeEffectName.AsChar()); }, "", "data\\effect\\static_smoke.xml", "data\\effect\\"},
    {"crack effect", [](const cDestructionSettings& d) { return AsText(d.mCrackEffectName.AsChar()); }, "", "data\\effect\\crack.xml", "data\\effect\\"},
    {"part hits ground effect", [](const cDestructionSettings& d) { return AsText(d.mPartHitGroundEffectName.AsChar()); }, "", "data\\effect\\ground.xml", "data\\effect\\"},
    {"part hits water effect", [](const cDestructionSettings& d) { return AsText(d.mPartHitWaterEffectName.AsChar()); }, "", "data\\effect\\water.xml", "data\\effect\\"},
    {"part disappears effect", [](const cDestructionSettings& d) { return AsText(d.mPartDisappearEffectName.AsChar()); }, "", "data\\effect\\vanish.xml", "data\\effect\\"},
    {"persistent smoke effect", [](const cDestructionSettings& d) { return AsText(d.mPersistentSmokeEffectName.AsChar()); }, "", "data\\effect\\persist.xml", "data\\effect\\"},
    {"fake part min count", [](const cDestructionSettings& d) { return AsText(d.mFakePart_MinCount); }, "0", "2"},
    {"fake part max count", [](const cDestructionSettings& d) { return AsText(d.mFakePart_MaxCount); }, "0", "4"},
    {"fake part min scale", [](const cDestructionSettings& d) { return AsText(d.mFakePart_MinScale); }, "0.01", "0.5"},
    {"fake part max scale", [](const cDestructionSettings& d) { return AsText(d.mFakePart_MaxScale); }, "0.02", "0.75"},
    {"persistent parts files", [](const cDestructionSettings& d) { return AsText(d.mPersistentPartsFileNames.AsChar()); }, "", "rubble1,rubble2"},
    {"persistent parts scale", [](const cDestructionSettings& d) { return AsText(d.mPersistentParts_Scale); }, "1", "2"},
    {"persistent parts min count", [](const cDestructionSettings& d) { return AsText(d.mPersistentParts_MinCount); }, "0", "3"},
    {"persistent parts max count", [](const cDestructionSettings& d) { return AsText(d.mPersistentParts_MaxCount); }, "0", "5"},
    {"persistent parts ground level", [](const cDestructionSettings& d) { return AsText(d.mPersistentParts_RelativeGroundLevel); }, "0.6", "0.25"},
    {"persistent parts per entity", [](const cDestructionSettings& d) { return AsText(d.mPersistentParts_MaxCountPerEntity); }, "15", "20"},
    {"actor remove time", [](const cDestructionSettings& d) { return AsText(d.mActorRemoveTimeAfterCollision); }, "0.25", "0.5"},
    {"sound time", [](const cDestructionSettings& d) { return AsText(d.mSoundTime); }, "0", "1.5"},
    {"sound event", [](const cDestructionSettings& d) { return AsText(d.mSoundEvent.AsChar()); }, "", "destruction/collapse"},
    {"die effect colour", [](const cDestructionSettings& d) { return Hex(d.mDieEffectColor); }, "01000000", "01FF8001"},
    {"die effect additive colour", [](const cDestructionSettings& d) { return Hex(d.mDieEffectAdditiveColor); }, "01000000", "01102040"},
};

// Loads a single group from a text of its own, for tests that need just a few keys. The database
// is local and gone on return, so the block handed back can't depend on it.
cDestructionSettings LoadGroup(const char* text, const char* group = "D")
{
    cSettingsDatabase settings(cSettingsDatabase::eFileSet::MAIN);
    LoadSettingsText(settings, text);
    cDestructionSettings block;
    block.Load(settings, group);
    return block;
}
}

TEST(cDestructionSettings, EveryFieldHasItsDefaultAndReadsItsKey)
{
    cSettingsDatabase settings(cSettingsDatabase::eFileSet::MAIN);
    LoadSettingsText(settings, FULL_GROUP);
    // This block is never loaded and shows what the constructor alone sets. It can differ from a
    // load without keys: collapse mode is 1 here but 0 after loading the empty group.
    const cDestructionSettings constructed;
    cDestructionSettings fixture;
    cDestructionSettings empty;
    // Both loads use the same database, so the empty block also shows that the keys of group "D"
    // don't leak into another group.
    fixture.Load(settings, "D");
    empty.Load(settings, "Empty");
    // Each row is checked against the three blocks in turn. A row has a further text where the
    // empty group gives something other than the default, as with the effect names: "" when
    // constructed, but the folder "data\\effect\\" after a load without the key. Three-part values
    // read with a fourth component of 1, so "1/2/3" appears as "1/2/3/1".
    ExpectFieldTable(DESTRUCTION_ROWS, constructed, fixture, empty);
    // Load also remembers which group it was given, which the table does not cover.
    EXPECT_STREQ(fixture.mGroupName.AsChar(), "D");
}

TEST(cDestructionSettings, CollapseModeNamesMatchExactly)
{
    struct Case { const char* value; int mode; };
    // The known names map to 0 through 7. A name that matches nothing gives 1, the same as
    // SmallExplosion, and so does "towerfall", because upper and lower case must match. That is
    // different from a missing key, which gives 0.
    const Case cases[] = {{"Collapse", 0}, {"SmallExplosion", 1}, {"BigExplosion", 2}, {"TreeFall", 3},
                          {"CollapseFromTop", 4}, {"TowerFall", 5}, {"TowerCollapse", 6}, {"Animated", 7},
                          {"Unknown", 1}, {"towerfall", 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        const std::string text = std::string("D.mCollapseMode = ") + c.value + "\n";
        EXPECT_EQ(LoadGroup(text.c_str()).mCollapseMode, c.mode);
    }
}

TEST(cDestructionSettings, AnimatedCollapseTurnsCollisionsOffUnlessAsked)
{
    cSettingsDatabase settings(cSettingsDatabase::eFileSet::MAIN);
    LoadSettingsText(settings, "A.mCollapseMode = Animated\nB.mCollapseMode = Animated\nB.mEnableObjectCollisions = 1\n");
    cDestructionSettings animated;
    // The flag is false by default, so it is raised first; otherwise the check after Load could
    // not tell a flag that was turned off from one that was never touched.
    animated.mEnableObjectCollisions = true;
    animated.Load(settings, "A");
    EXPECT_FALSE(animated.mEnableObjectCollisions);
    cDestructionSettings asked;
    // Group B has the same animated mode but sets the flag in its own key, and that explicit value
    // wins over the mode.
    asked.Load(settings, "B");
    EXPECT_TRUE(asked.mEnableObjectCollisions);
}

TEST(cDestructionSettings, MaximumPartCountIsRaisedToTheMinimum)
{
    // The two limits contradict each other on purpose here: the minimum of 120 is kept and the
    // maximum of 30 is raised to it, so that the range never ends up reversed.
    const cDestructionSettings block = LoadGroup("D.mMinPartCount = 120\nD.mMaxPartCount = 30\n");
    EXPECT_EQ(block.mMinPartCount, 120u);
    EXPECT_EQ(block.mMaxPartCount, 120u);
}

TEST(cDestructionSettings, DieEffectSetsEndAtGapsAndSkipShortValues)
{
    // A value without a delay and a missing key are treated differently. Entry 0_1 is there but
    // too short, so it is left out and reading goes on to 0_2. Entry 0_3 is missing, which ends
    // set 0 before 0_4 is reached. Sets follow the same rule: no entry 2_0 means that set 3 is not
    // read, although it has a valid entry.
    const cDestructionSettings block = LoadGroup("D.mDieEffect0_0 = 0/0/0,a.xml,1\n"
                                                 "D.mDieEffect0_1 = 0/0/0,b.xml\n"       // no delay: skipped
                                                 "D.mDieEffect0_2 = 0/0/0,c.xml,3\n"
                                                 "D.mDieEffect0_4 = 0/0/0,d.xml,4\n"     // after a gap
                                                 "D.mDieEffect1_0 = 1/1/1,e.xml,5\n"
                                                 "D.mDieEffect3_0 = 1/1/1,f.xml,6\n");   // set 2 is missing
    // The skipped entry leaves no hole: c.xml moves up to second place in its set, directly after
    // a.xml.
    EXPECT_EQ(DieEffects(block), "n2 {[0/0/0/1 a.xml 1][0/0/0/1 c.xml 3]} {[1/1/1/1 e.xml 5]}");
}

TEST(cDestructionSettings, ColourComponentsKeepTheirLowByte)
{
    // Each component is cut to a whole number and then to its low byte: 256.9 becomes 256 and so
    // 00, -1 becomes FF, and 300 is 0x12C and so 2C. The top byte is 01, as in the defaults, and
    // does not come from the text.
    const cDestructionSettings block = LoadGroup("D.mDieEffectColor_Alpha = 256.9/-1/300\n");
    EXPECT_EQ(Hex(block.mDieEffectColor), "0100FF2C");
    EXPECT_EQ(Hex(block.mDieEffectAdditiveColor), "0100FF2C");   // additive absent: the alpha colour again
    const cDestructionSettings huge = LoadGroup("D.mDieEffectColor_Alpha = 1e30/-1e30/7.9\n");
    // Just the last component is compared, where 7.9 is cut to 7. The two huge numbers before it
    // have no expected value; the check is that they don't disturb the component after them.
    EXPECT_EQ(huge.mDieEffectColor & 0xFFu, 7u);
}
