// Decals: the projected light over the ground point and what rebuilds it.
#include "postfx/PostFxFixture.h"

#include "render/cDecal.h"

#include "Vision/VArchive.h"
#include "Vision/VisGame_cl.h"

#include <cmath>

namespace
{
class Decal : public PostFxFixture
{
protected:
    // The texture, angle and scale are set before BuildLight because the light is made from them.
    // An unusable angle still returns a decal, but one without a light; null means that the entity
    // itself could not be made.
    cDecal* Make(float angle, float scale)
    {
        cDecal* decal = Create<cDecal>("cDecal", VisVector_cl(300.0f, 200.0f, 50.0f));
        if (!decal)
            return nullptr;
        decal->mProjectionTexture = "data\\level\\asset\\decals\\scorch.dds";
        decal->mProjectionAngle = angle;
        decal->SetScaling(VisVector_cl(scale, scale, scale));
        decal->BuildLight();
        return decal;
    }
};
}  // namespace

TEST_F(Decal, TheLightHangsWhereItsConeCoversOneHundredPerUnitOfScale)
{
    struct Case
    {
        float angle, scale;
        float height, radius;
    };
    // The height is 100 times the scale over the tangent of half the angle, and the radius is
    // twice the height. For 60 degrees, half is 0.5236 radians, giving about 173.2 and 346.4.
    // Angle 0 would divide by zero, so both are expected to be 0.
    const Case cases[] = {{90, 1, 100, 200}, {90, 2, 200, 400}, {0, 1, 0, 0}, {60, 1, 100 / std::tan(0.5236f), 200 / std::tan(0.5236f)}};
    for (const Case& c : cases)
    {
        // Joins angle and scale in one number: 902 is 90 degrees at scale 2.
        SCOPED_TRACE(c.angle * 10 + c.scale);
        cDecal* decal = Make(c.angle, c.scale);
        ASSERT_NE(decal, nullptr);
        const VisLightSource_cl* light = decal->GetLight();
        ASSERT_NE(light, nullptr);
        // The height counts from the ground under the decal, not from the decal's own z of 50.
        VisVector_cl ground = decal->GetPosition();
        MyGameManager::GlobalManager().SnapToGround(ground);
        EXPECT_NEAR(light->GetPosition().z - ground.z, c.height, 1e-2f);
        EXPECT_NEAR(light->GetRadius(), c.radius, 1e-2f);
        EXPECT_FLOAT_EQ(light->GetProjectionAngle(), c.angle);
        EXPECT_STREQ(light->GetProjectionTexture(), "data\\level\\asset\\decals\\scorch.dds");
    }
    EXPECT_TRUE(mWarnings.empty());
}

TEST_F(Decal, AnAngleOutsideTheHalfTurnGivesNoLightAndAWarning)
{
    // NaN fails every ordered comparison, so a test for below 0 or above 180 would let it through.
    for (float angle : {200.0f, -1.0f, std::nanf("")})
    {
        const size_t before = mWarnings.size();
        cDecal* decal = Make(angle, 1.0f);
        ASSERT_NE(decal, nullptr);
        EXPECT_EQ(decal->GetLight(), nullptr);
        EXPECT_EQ(mWarnings.size(), before + 1);
    }
}

TEST_F(Decal, APropertyChangeRebuildsAndASavedDecalLoadsTheSameLight)
{
    cDecal* decal = Make(90.0f, 1.0f);
    ASSERT_NE(decal, nullptr);
    // This reference keeps the old light alive through the rebuild. Otherwise its address could be
    // reused and the comparison of pointers would mean nothing.
    VSmartPtr<VisLightSource_cl> old = decal->GetLight();
    decal->SetScaling(VisVector_cl(3.0f, 3.0f, 3.0f));
    Vision::Game().SendMsg(decal, cDecal::MSG_EDITOR_PROPERTY_CHANGED, 0, 0);
    ASSERT_NE(decal->GetLight(), nullptr);
    EXPECT_NE(decal->GetLight(), old.GetPtr());
    EXPECT_EQ(old->GetRefCount(), 1) << "the decal let go of the old light";
    EXPECT_NEAR(decal->GetLight()->GetRadius(), 600.0f, 1e-2f);

    // The alpha of 128 is what the copy's intensity of 128/255 is checked against.
    decal->mColor = VColorRef(10, 20, 30, 128);
    decal->mTerrain = 0;
    decal->BuildLight();
    VArchive saving;
    decal->Serialize(saving);
    // The engine part of the saved data keeps no scale: the copy stands where the decal does.
    cDecal* copy = Create<cDecal>("cDecal", decal->GetPosition());
    ASSERT_NE(copy, nullptr);
    // The scale must be in place before loading, because loading builds the light and its radius
    // depends on the scale.
    copy->SetScaling(decal->GetScaling());
    VArchive loading(saving.GetData(), saving.GetSize());
    copy->Serialize(loading);
    ASSERT_FALSE(loading.HasError());
    EXPECT_STREQ(copy->mProjectionTexture.AsChar(), decal->mProjectionTexture.AsChar());
    EXPECT_EQ(copy->mProjectionAngle, 90.0f);
    EXPECT_EQ(copy->mColor, decal->mColor);
    EXPECT_EQ(copy->mTerrain, 0);
    ASSERT_NE(copy->GetLight(), nullptr);
    EXPECT_FLOAT_EQ(copy->GetLight()->GetRadius(), decal->GetLight()->GetRadius());
    EXPECT_EQ(copy->GetLight()->GetInfluenceFlags(), decal->GetLight()->GetInfluenceFlags());
    EXPECT_FLOAT_EQ(copy->GetLight()->GetIntensity(), 128.0f / 255.0f);
}
