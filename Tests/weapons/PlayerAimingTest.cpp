// The operations a local player's aiming uses: the aim block the weapon shoots along, the
// lock-on search, the screen ray through the crosshair, the camera's aiming transform and the
// bullet camera's start and return.
#include "weapons/WeaponTestSupport.h"

#include "ai/units/cUnitWeapons.h"
#include "player/ScreenToWorldRay.h"
#include "player/cBulletTPSGameCamera.h"
#include "player/cPadVibration.h"
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"

#include "Vision/VisMath_cl.h"
#include "Vision/VisMatrix4x4_cl.h"
#include "Vision/VisRenderContext_cl.h"

#include <cmath>
#include <limits>
#include <memory>

namespace
{
// Gun is loaded by name on a bare weapon. Striker and Gunship are units that get theirs through a
// chain: the unit's section names a weapon setting, and that names the primary weapon's section.
constexpr const char* SETTINGS = R"(
Gun.BulletType = MachineGun
Gun.IgnoreLineOfSight = 1
Striker.mWeaponSetting = StrikerWeapons
StrikerWeapons.mWeaponNamePrimary = Caller
Caller.WeaponCategory = RocketLauncher
Caller.BulletType = Rocket
Caller.WeaponGUI = Airstrike
Caller.LockTimeBeforeShoot = 1
Caller.Aim_Speed = 900
Caller.Aim_Position = 10/20/30
Caller.Aim_RangeMin = -40/-20/200
Caller.Aim_RangeMax = 40/60/3000
Gunship.mWeaponSetting = GunshipWeapons
GunshipWeapons.mWeaponNamePrimary = Pod
Pod.WeaponCategory = RocketLauncher
Pod.BulletType = Rocket
)";

class PlayerAiming : public WeaponFixture
{
protected:
    PlayerAiming() : WeaponFixture(SETTINGS) {}

    void SetUp() override
    {
        WeaponFixture::SetUp();
        mOwner = MakeUnit("Player", VisVector_cl(0.0f, 0.0f, 0.0f));
        mTarget = MakeUnit("Enemy", VisVector_cl(800.0f, 0.0f, 0.0f));
        ASSERT_NE(mOwner, nullptr);
        ASSERT_NE(mTarget, nullptr);
    }

    // Compares x, y and z only, so points and directions with a different w can still match.
    void ExpectNear(const VisVector_cl& a, const VisVector_cl& b, float tolerance = 1e-3f)
    {
        EXPECT_NEAR(a.x, b.x, tolerance);
        EXPECT_NEAR(a.y, b.y, tolerance);
        EXPECT_NEAR(a.z, b.z, tolerance);
    }

    cAiUnit* mOwner = nullptr;
    cAiUnit* mTarget = nullptr;
};
}

TEST_F(PlayerAiming, TheWeaponShootsWhereThePlayerAimsWhileTheAimIsFresh)
{
    auto gun = MakeWeapon(mOwner, "Gun");
    gun->SetMuzzle(VisVector_cl(0.0f, 0.0f, 10.0f, 1.0f));
    // Lies along y while the target stands along x, so the direction shows whether the weapon
    // follows the player's aim or the computer's target.
    const VisVector_cl point(0.0f, 300.0f, 10.0f, 1.0f);
    ASSERT_TRUE(gun->GetAim().SetPlayerAim(VisVector_cl(0.0f, 0.0f, 10.0f), point, mTarget));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A refused aim must leave the accepted one alone: the checks below still expect the first
    // point, and mTarget although this call passes no entity.
    EXPECT_FALSE(gun->GetAim().SetPlayerAim(VisVector_cl(nan, 0.0f, 0.0f), point, nullptr)) << "refused";
    gun->UpdateAim();
    // From the muzzle at (0, 0, 10) to (0, 300, 10) is 300 along y, which gives the unit direction
    // (0, 1, 0).
    ExpectNear(gun->GetTargetPosition(), point);
    ExpectNear(gun->GetAimDirection(), VisVector_cl(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(gun->GetAutoTarget(), mTarget) << "the entity the player aims at";

    // A follower shoots along its lead's block.
    cTestWeapon follower(mOwner, "Ballistic");
    // Its own aim block is never given a player's aim, so the point it reports can only come from
    // the lead.
    follower.Load("Gun");
    follower.SetLeadWeapon(gun.get());
    follower.SetMuzzle(VisVector_cl(0.0f, 0.0f, 10.0f, 1.0f));
    follower.UpdateAim();
    ExpectNear(follower.GetTargetPosition(), point);

    // Without a fresh aim the weapon aims by itself again.
    for (int step = 0; step < cWeaponAim::PLAYER_AIM_STEPS; ++step)
        Step(*gun);
    // Set after the steps, because a step clears the target of a weapon whose target list is
    // empty.
    gun->SetTarget(mTarget);
    gun->UpdateAim();
    // The target is 800 along x and the muzzle only 10 up, so x is close to 1; the player's old
    // aim would give 0.
    EXPECT_GT(gun->GetAimDirection().x, 0.99f) << "back on the computer's target";
}

TEST_F(PlayerAiming, TheAimBlockReadsItsSettings)
{
    cAiUnit* striker = MakeUnit("Player", VisVector_cl(0.0f, 0.0f, 0.0f), "Striker");
    ASSERT_NE(striker, nullptr);
    cWeapon* caller = striker->GetWeapon(true, 0, 0);
    ASSERT_NE(caller, nullptr);
    const cWeaponAim& aim = caller->GetAim();
    EXPECT_FLOAT_EQ(aim.mSpeed, 900.0f);
    ExpectNear(aim.mPosition, VisVector_cl(10.0f, 20.0f, 30.0f));
    // The settings text has no entry for this one, so these are the values the block starts with.
    ExpectNear(aim.mAutoAim, VisVector_cl(1.0f, 1.0f, 1.0f));
    // The ranges hold yaw, pitch and distance in that order: (-40 + 40) / 2 = 0, (-20 + 60) / 2 =
    // 20 and (200 + 3000) / 2 = 1600.
    EXPECT_FLOAT_EQ(aim.mYaw, 0.0f) << "the middles of the aim ranges";
    EXPECT_FLOAT_EQ(aim.mPitch, 20.0f);
    EXPECT_FLOAT_EQ(aim.mDistance, 1600.0f);
    EXPECT_EQ(aim.mWeapon, caller);
}

TEST_F(PlayerAiming, TheLockSearchHoldsAnAirstrikeLockThroughTheGraceTimeOnly)
{
    cAiUnit* striker = MakeUnit("Player", VisVector_cl(0.0f, 0.0f, 0.0f), "Striker");
    cAiUnit* gunship = MakeUnit("Player", VisVector_cl(0.0f, 100.0f, 0.0f), "Gunship");
    ASSERT_NE(striker, nullptr);
    ASSERT_NE(gunship, nullptr);
    cPlayer player;
    player.SetIndex(0);
    player.SetControlledUnit(striker);
    cWeaponAim* aim = player.GetPrimaryWeaponAim();
    ASSERT_NE(aim, nullptr);
    EXPECT_EQ(aim, &striker->GetWeapon(true, 0, 0)->GetAim()) << "the seat's current weapon";
    EXPECT_EQ(player.GetSecondaryWeaponAim(), nullptr) << "no secondary weapon";

    // No camera, so no hit: a sticky lock lives through the grace time only.
    player.SetLockGraceTime(0.12f);
    aim->mLockTarget.Set(mTarget);
    EXPECT_EQ(player.FindLockTarget(*aim, 5000.0f), mTarget);
    EXPECT_EQ(player.FindLockTarget(*aim, 5000.0f), mTarget);
    EXPECT_EQ(player.FindLockTarget(*aim, 5000.0f), nullptr) << "0.15 s without a hit";
    EXPECT_EQ(aim->mLockTarget.Get(), nullptr);

    // With the lock gone, the entity counts as a lock target only after SetTarget makes it the
    // player's own. Null never counts.
    EXPECT_FALSE(player.IsLockTarget(mTarget, *aim, 5000.0f));
    player.SetTarget(mTarget);
    EXPECT_TRUE(player.IsLockTarget(mTarget, *aim, 5000.0f)) << "the player's own target";
    EXPECT_FALSE(player.IsLockTarget(nullptr, *aim, 5000.0f));

    // An ordinary weapon's search answers only what it hits and keeps no lock.
    player.SetControlledUnit(gunship);
    cWeaponAim* podAim = player.GetPrimaryWeaponAim();
    ASSERT_NE(podAim, nullptr);
    // Planted by hand to show that this weapon's search neither returns a stored lock nor clears
    // it, unlike the airstrike's above.
    podAim->mLockTarget.Set(mTarget);
    EXPECT_EQ(player.FindLockTarget(*podAim, 5000.0f), nullptr);
    EXPECT_EQ(podAim->mLockTarget.Get(), mTarget) << "untouched";
    // Lets go of the unit before the local player object goes out of scope.
    player.SetControlledUnit(nullptr);
}

TEST(ScreenRay, ThroughTheCrosshairFromTheNearPlane)
{
    VisRenderContext_cl context;
    context.SetViewport(1280, 720);
    // The vertical angle of 0 leaves it to follow from the viewport's shape. Half of 90 degrees
    // has the tangent 1, so the vertical one is 720 / 1280 = 0.5625.
    context.SetFieldOfView(90.0f, 0.0f);
    context.SetClipPlanes(5.0f, 10000.0f);
    context.SetCamera(VisVector_cl(100.0f, 0.0f, 50.0f), VisMatrix3x3_cl());
    struct cCase
    {
        float x, y;
        VisVector_cl direction;
    };
    // Unrotated, the camera looks along +x with +y to the left and +z up. An edge ray at 45
    // degrees therefore has equal x and y parts of sqrt(0.5), about 0.707.
    const float h = std::sqrt(0.5f);
    const float tanHalfY = 720.0f / 1280.0f;
    // The ray to the top is (1, 0, 0.5625) before normalizing. Its length is about 1.147, which
    // gives roughly (0.872, 0, 0.490).
    const float lengthY = std::sqrt(1.0f + tanHalfY * tanHalfY);
    const cCase cases[] = {
        {0.5f, 0.5f, VisVector_cl(1.0f, 0.0f, 0.0f)},
        {0.0f, 0.5f, VisVector_cl(h, h, 0.0f)},        // the left edge, 45 degrees
        {1.0f, 0.5f, VisVector_cl(h, -h, 0.0f)},
        {0.5f, 0.0f, VisVector_cl(1.0f / lengthY, 0.0f, tanHalfY / lengthY)},   // the top
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        VisVector_cl direction, start;
        ASSERT_TRUE(ScreenToWorldRay(c.x, c.y, direction, start, &context));
        EXPECT_NEAR(direction.x, c.direction.x, 1e-4f);
        EXPECT_NEAR(direction.y, c.direction.y, 1e-4f);
        EXPECT_NEAR(direction.z, c.direction.z, 1e-4f);
        // The camera stands at x = 100 and the near plane is 5 ahead. Edge rays also start at 105,
        // because the start lies on the plane and not 5 units along the ray.
        EXPECT_NEAR(start.x, 105.0f, 1e-3f) << "on the near plane";
        float px = 0.0f, py = 0.0f;
        // Projecting a point far along the ray checks start and direction together, by the
        // opposite conversion.
        ASSERT_TRUE(context.Project2D(start + direction * 500.0f, px, py));
        EXPECT_NEAR(px, c.x * 1280.0f, 0.05f) << "the ray projects back onto its pixel";
        EXPECT_NEAR(py, c.y * 720.0f, 0.05f);
    }
    VisVector_cl direction, start;
    EXPECT_FALSE(ScreenToWorldRay(std::numeric_limits<float>::quiet_NaN(), 0.5f, direction, start, &context));
}

TEST(PlayerCameraAim, PivotPlusTurnedOffsetRaisedAndTurnedByTheAimAngles)
{
    cPlayerTPSGameCamera camera;
    // The offset (-10, 0, 0) turned by 90 degrees becomes (0, -10, 0); added to the pivot and
    // raised by 5 it gives (100, -10, 5). The extra pitch of 10 turns the view but not the offset,
    // or the height would not come out as exactly 5.
    camera.SetAimPose(VisVector_cl(100.0f, 0.0f, 0.0f), VisVector_cl(-10.0f, 0.0f, 0.0f), VisVector_cl(90.0f, 0.0f, 0.0f),
                      5.0f, VisVector_cl(0.0f, 10.0f, 0.0f));
    VisMatrix4x4_cl matrix;
    camera.GetAimMatrix(matrix);
    const VisVector_cl position = matrix.GetTranslation();
    EXPECT_NEAR(position.x, 100.0f, 1e-3f);
    EXPECT_NEAR(position.y, -10.0f, 1e-3f) << "the offset turned a quarter round";
    EXPECT_NEAR(position.z, 5.0f, 1e-3f);
    const VisVector_cl angles = VisMath_cl::MatrixToEuler(matrix.GetRotation());
    EXPECT_NEAR(angles.x, 90.0f, 1e-2f);
    EXPECT_NEAR(angles.y, 10.0f, 1e-2f) << "the aim's extra pitch";
}

TEST_F(PlayerAiming, TheBulletCameraTakesAModeAndBacksOffFromItsBulletsEnd)
{
    // Made only if no instance exists yet. Declared before the camera, it outlives it, and it is
    // gone again when the test ends.
    std::unique_ptr<cPadVibration> pad;
    if (!cPadVibration::Instance())
        pad = std::make_unique<cPadVibration>();
    cPadVibration* vibration = cPadVibration::Instance();
    ASSERT_NE(vibration, nullptr);
    cBulletTPSGameCamera camera;
    camera.SetMode(3);
    camera.SetMode(-1);
    EXPECT_EQ(camera.GetMode(), cBulletTPSGameCamera::MODE_GUIDED);
    camera.SetMode(cBulletTPSGameCamera::MODE_EXPLODE);
    EXPECT_EQ(camera.GetMode(), cBulletTPSGameCamera::MODE_EXPLODE);

    // The instance may be older than this test, so rumbles are compared with this count and not
    // with zero.
    const int rumbles = vibration->GetStartCount();
    camera.StartHitView();
    EXPECT_EQ(vibration->GetStartCount(), rumbles) << "nothing to back off from";
    EXPECT_FALSE(camera.IsViewing());

    camera.SetBullet(mTarget);
    EXPECT_TRUE(camera.IsViewing());
    // Worked out before StartHitView, which lets go of the bullet: the bullet's position plus the
    // mode's offset, turned into the camera's rotation.
    const VisVector_cl behind = mTarget->GetPosition() + camera.GetRotationMatrix() *
                                                             camera.GetModeRecord(camera.GetMode()).mTranslation;
    camera.StartHitView();
    const VisVector_cl stored = camera.GetModeRecord(camera.GetMode()).mPosition;
    VisVector_cl back = behind - stored;
    back.w = 0.0f;
    // The stored position is the place just worked out, moved back, so the length of the
    // difference is the hit distance itself.
    EXPECT_NEAR(back.GetLength(), camera.GetHitDistance(), 0.5f) << "the hit distance further back";
    EXPECT_FLOAT_EQ(camera.GetHitTimer(), camera.GetHitTime());
    EXPECT_EQ(camera.GetBullet(), nullptr);
    // The view outlasts its bullet: the hit timer was just set to the full hit time, and the
    // bullet is no longer needed.
    EXPECT_TRUE(camera.IsViewing());
    EXPECT_EQ(vibration->GetStartCount(), rumbles + 1);
}
