// Gun1 carries a searchlight on its rocket launcher: dark while it has nothing to aim at, on
// the gunship once the gunship comes into its reach.
#include "core/OutpostPlayFixture.h"

#include "ai/units/cAiUnit.h"
#include "weapons/cBullet.h"
#include "weapons/cWeapon.h"

#include "Vision/VisLightSource_cl.h"
#include "Vision/VolumetricCone_cl.h"

#include <gtest/gtest.h>

namespace
{
class OutpostGunSearchlight : public OutpostPlayFixture
{
protected:
    void RegisterHandlers() override { Bullet_RegisterMessageHandlers(); }
};
}

TEST_F(OutpostGunSearchlight, Gun1sBeamFindsTheGunshipInItsReach)
{
    auto* gun = dynamic_cast<cAiUnit*>(ByKey("Gun1"));
    auto* heli = dynamic_cast<cAiUnit*>(ByKey("PlayerEntity"));
    ASSERT_NE(gun, nullptr);
    ASSERT_NE(heli, nullptr);
    cWeapon* launcher = gun->GetWeapon(true, 0, 0);
    ASSERT_NE(launcher, nullptr);
    ASSERT_TRUE(launcher->HasSearchlight());
    EXPECT_FLOAT_EQ(launcher->GetSearchlightLight()->GetProjectionAngle(), 10.0f);
    // The unit's reflector record moves its beams once a rendered frame; no other record does.
    EXPECT_TRUE(gun->HasReflectorComponent());
    EXPECT_FALSE(heli->HasReflectorComponent());
    gun->GetWeapons().SetFireMode(1);
    heli->Teleport(gun->GetPosition() + VisVector_cl(-600.0f, 100.0f, 250.0f, 0.0f));
    ASSERT_TRUE(PlayUntil([&] { return launcher->GetSearchlightCone()->GetVisibleBitmask() != 0; }, 60));
    VisVector_cl beam = launcher->GetSearchlightCone()->GetRotationMatrix().GetColumn(0);
    VisVector_cl toHeli = heli->GetPosition() - launcher->GetSearchlightCone()->GetPosition();
    toHeli.w = 0.0f;
    ASSERT_GT(toHeli.Normalize(), 0.0f);
    EXPECT_GT(beam.Dot(toHeli), 0.8f) << "the beam points at the gunship";
    EXPECT_LE(launcher->GetSearchlightCone()->GetLength(), 1500.0f);
}
