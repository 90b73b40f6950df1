#include "entities/cStaticCoverClass.h"

#include "entities/EntityClassTestSupport.h"

// A cover reads exactly what a destructible static reads: the same section gives the same values.
TEST(cStaticCoverClass, LoadsTheSameValuesAsAStaticOfTheSameKey)
{
    cSettingsDatabase settings(cSettingsDatabase::eFileSet::MAIN);
    LoadSettingsText(settings, FIXTURE_SETTINGS);
    cStaticCoverClass cover("Fix");
    cover.Load(settings);
    EXPECT_EQ(cover.GetClassKind(), 0x7u);
    EXPECT_FLOAT_EQ(cover.GetHPForDifficulty(2), 200.0f);
    EXPECT_FLOAT_EQ(cover.mCameraShakeFactor, 0.5f);
    EXPECT_FLOAT_EQ(cover.mMass, 12.0f);
    EXPECT_STREQ(cover.mDestructionRocket.mGroupName.AsChar(), "FixDestr_Rocket");
}
