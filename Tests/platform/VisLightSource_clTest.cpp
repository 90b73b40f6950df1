/*
 * Checks a light made by the game: the values it keeps, the calls it records, the amounts it
 * refuses, and how it moves with a parent object. Setters take effect at once and each leaves a
 * line in the recorder's log. A radius, intensity or attachment that cannot be used leaves the
 * earlier state in place.
 */
#include "Vision/VisLightSource_cl.h"

#include "platform/cRecordingScope.h"

#include "Vision/VRecorder.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VisGame_cl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
class VisLightSource_clTest : public ::testing::Test
{
protected:
    // Declared ahead of the game, so it is built first and destroyed last and covers the game's
    // whole life.
    cRecordingScope mRecording;
    VisGame_cl mGame;
};
}

TEST_F(VisLightSource_clTest, KeepsWhatTheGameSetsAndRecordsIt)
{
    VSmartPtr<VisLightSource_cl> light = mGame.CreateLight(VisVector_cl(1, 2, 3), 5, 800.0f);
    ASSERT_TRUE(light);
    EXPECT_TRUE(light->IsOfType(VisLightSource_cl::GetClassTypeId()));
    EXPECT_EQ(light->GetType(), 5);
    EXPECT_EQ(light->GetPosition(), VisVector_cl(1, 2, 3));
    EXPECT_FLOAT_EQ(light->GetRadius(), 800.0f);
    EXPECT_TRUE(light->IsVisible());

    // Colour bytes blue 10, green 20, red 30 given as red, green, blue.
    light->SetColor(VColorRef(30, 20, 10, 255));
    light->SetIntensity(0.0f);
    light->SetRadius(120.0f);
    // With no bit set the light counts as not visible.
    light->SetVisibleBitmask(0);
    // Alpha 255 is FF, red 30 is 1E, green 20 is 14 and blue 10 is 0A, from the highest byte down.
    EXPECT_EQ(light->GetColor().GetARGB(), 0xFF1E140Au);
    EXPECT_FLOAT_EQ(light->GetIntensity(), 0.0f);
    EXPECT_FLOAT_EQ(light->GetRadius(), 120.0f);
    EXPECT_FALSE(light->IsVisible());

    const int n = light->GetNumber();
    const std::string expected = "Light " + std::to_string(n) + " Create type 5 at (1.00 2.00 3.00) radius 800.00\n" +
                                 "Light " + std::to_string(n) + " SetColor 30 20 10 255\n" +
                                 "Light " + std::to_string(n) + " SetIntensity 0.00\n" +
                                 "Light " + std::to_string(n) + " SetRadius 120.00\n" +
                                 "Light " + std::to_string(n) + " SetVisibleBitmask 0x00000000\n";
    // The whole log is compared, so a missing, extra or reordered call fails as well as a wrong
    // value.
    EXPECT_EQ(cRecordingScope::Log(), expected);
    // Gives up the last reference, which destroys the light; its number had to be read before
    // this.
    light.Reset();
    EXPECT_EQ(std::string(VRecorder::GetEntry(VRecorder::GetCount() - 1)), "Light " + std::to_string(n) + " Destroy");
}

TEST_F(VisLightSource_clTest, IgnoresAmountsNoLightCanHave)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    VSmartPtr<VisLightSource_cl> light = mGame.CreateLight(VisVector_cl(), 1, nan);
    // A new light has no earlier radius to fall back on, so a broken one becomes 0.
    EXPECT_FLOAT_EQ(light->GetRadius(), 0.0f);
    light->SetRadius(300.0f);
    light->SetIntensity(2.0f);
    // Zero is not among these: the test above sets an intensity of 0 and gets it back.
    for (float bad : {nan, inf, -1.0f})
    {
        SCOPED_TRACE(bad);
        light->SetRadius(bad);
        light->SetIntensity(bad);
        EXPECT_FLOAT_EQ(light->GetRadius(), 300.0f);
        EXPECT_FLOAT_EQ(light->GetIntensity(), 2.0f);
    }
}

TEST_F(VisLightSource_clTest, FollowsTheObjectItIsAttachedTo)
{
    // Declared before the light, so that the light is released first and does not outlive its
    // parent.
    VisObject3D_cl vehicle;
    vehicle.SetPosition(VisVector_cl(100, 0, 0));
    VSmartPtr<VisLightSource_cl> light = mGame.CreateLight(VisVector_cl(), 0, 500.0f);
    VisMatrix3x3_cl identity;
    identity.SetIdentity();
    ASSERT_TRUE(light->AttachToObject(&vehicle, VisVector_cl(0, 10, 2), identity));
    EXPECT_EQ(light->GetParent(), &vehicle);
    // Parent plus offset: 100 + 0, 0 + 10, 0 + 2.
    EXPECT_EQ(light->GetPosition(), VisVector_cl(100, 10, 2));

    vehicle.SetPosition(VisVector_cl(100, 50, 0));
    // The light was not touched; its y follows the parent to 50 + 10 = 60.
    EXPECT_EQ(light->GetPosition(), VisVector_cl(100, 60, 2));

    VisMatrix3x3_cl broken = identity;
    // The middle element of the nine. One broken value is enough to refuse the whole rotation.
    broken.m[4] = std::numeric_limits<float>::quiet_NaN();
    VisObject3D_cl other;
    EXPECT_FALSE(light->AttachToObject(nullptr, VisVector_cl(), identity));
    EXPECT_FALSE(light->AttachToObject(&other, VisVector_cl(std::numeric_limits<float>::infinity(), 0, 0), identity));
    EXPECT_FALSE(light->AttachToObject(&other, VisVector_cl(), broken));
    // The refused calls neither detached the light nor moved it, so a failed attachment keeps the
    // old parent.
    EXPECT_EQ(light->GetParent(), &vehicle);
    EXPECT_EQ(light->GetPosition(), VisVector_cl(100, 60, 2));
}
