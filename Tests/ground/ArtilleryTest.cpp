// Gun emplacements: the turret turns within its arc around its rest angle, the barrel rises
// toward the aim point, and no driver ever moves the gun.
#include "ai/units/AiUnitTestSupport.h"

#include "ai/ground/cArtilleryAI.h"
#include "ai/ground/cArtilleryClass.h"
#include "entities/cPhysXEntity.h"
#include "Physics/vPhysXActor.h"
#include "weapons/cWeapon.h"

#include "Vision/VDynamicMesh.h"
#include "Vision/VModelTable.h"
#include "Vision/VisAnimConfig_cl.h"
#include "Vision/VisMath_cl.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float PI = 3.14159265358979f;
constexpr float DEG = PI / 180.0f;

// Four gun classes, one per key prefix. The keys a class leaves out matter too: Still sets no arc
// and no turn speed, so it shows that the first then reads as a negative angle and the second as
// zero.
constexpr const char* SETTINGS = R"(
Rifle.WeaponCategory = Ballistic
Arc.EntityClass = Unit_Artillery
Arc.mTurretTurnSpd = 90
Arc.mTurretMaxTurnAngle = 45
Arc.mTurretDefaultAngle = 90
Arc.mWeaponNamePrimary = Rifle
Round.EntityClass = Unit_Artillery
Round.mTurretTurnSpd = 90
Round.mTurretMaxVerticalAngle = 60
Round.mWeaponNamePrimary = Rifle
Still.EntityClass = Unit_Artillery
Still.mWeaponNamePrimary = Rifle
Crewed.EntityClass = Unit_Artillery
Crewed.mTurretTurnSpd = 90
Crewed.mNeedInfantryToOperate = 1
Crewed.mWeaponNamePrimary = Rifle
)";

class Artillery : public AiUnitFixture
{
protected:
    Artillery() : AiUnitFixture(SETTINGS) {}

    // The gun stands away from the origin, so an aim worked out from the raw target point instead
    // of its offset from the gun gives a wrong angle. The unchecked cast relies on the fixed class
    // name.
    cArtilleryAI* Gun(const char* settingsKey)
    {
        cUnitDesc desc;
        desc.className = "cArtilleryAI";
        desc.settingsKey = settingsKey;
        desc.position = VisVector_cl(100.0f, 200.0f, 10.0f);
        return static_cast<cArtilleryAI*>(MakeUnit(desc));
    }

    // Gives a point at the gun's own height, with the bearing counted from the world x axis toward
    // y. Bearing 90 at 800 units from (100, 200, 10) is (100, 1000, 10). The tests compare
    // bearings with turret yaws directly, which works because Gun sets no rotation.
    static VisVector_cl AtBearing(const cArtilleryAI* gun, float degrees, float distance = 800.0f)
    {
        const VisVector_cl& at = gun->GetPosition();
        return VisVector_cl(at.x + std::cos(degrees * DEG) * distance, at.y + std::sin(degrees * DEG) * distance,
                            at.z);
    }
};
} // namespace

TEST_F(Artillery, TheClassKeysAreReadInDegreesAndKeptInRadians)
{
    cArtilleryAI* gun = Gun("Arc");
    const cArtilleryClass* gunClass = gun->GetArtilleryClass();
    ASSERT_NE(gunClass, nullptr);
    EXPECT_TRUE(gunClass->HasKind(ENTITY_CLASS_KIND_ARTILLERY));
    EXPECT_NEAR(gunClass->mTurretTurnSpd, 90.0f * DEG, 1e-6f);
    EXPECT_NEAR(gunClass->mTurretMaxTurnAngle, 45.0f * DEG, 1e-6f);
    EXPECT_NEAR(gunClass->mTurretDefaultAngle, 90.0f * DEG, 1e-6f);
    // The vertical limit is the exception: it stays in degrees. Arc has no key for it, so 60 is
    // the default.
    EXPECT_FLOAT_EQ(gunClass->mTurretMaxVerticalAngle, 60.0f);
    EXPECT_FALSE(gunClass->mNeedInfantryToOperate);
    // The turret starts at its rest angle and the gun runs no behaviour.
    EXPECT_NEAR(gun->GetCurrentYaw(), 90.0f * DEG, 1e-6f);
    EXPECT_EQ(gun->GetStateMachine(), cAiUnit::BEHAVIOUR_NONE);
    const cArtilleryClass* unlimited = Gun("Still")->GetArtilleryClass();
    // Still sets no arc, and the negative default marks a turret without a limit.
    EXPECT_LT(unlimited->mTurretMaxTurnAngle, 0.0f);
    EXPECT_EQ(unlimited->mTurretTurnSpd, 0.0f);
}

TEST_F(Artillery, ALimitedTurretStopsAtItsArcAndNeverSwingsThroughTheFarSide)
{
    // One aim and its outcome. Bearings 0 and 180 lie 90 degrees off the rest angle, so the turret
    // stops at the edges, 45 and 135. Bearing -90 is exactly opposite the rest angle and equally
    // far from both edges; the upper edge wins.
    struct cCase
    {
        float mBearing;
        float mEndYaw;
        bool mAimed;
    };
    // Rest angle 90 degrees, arc 45 either side.
    const cCase cases[] = {
        {0.0f, 45.0f, false}, {100.0f, 100.0f, true}, {180.0f, 135.0f, false}, {-90.0f, 135.0f, false},
        {50.0f, 50.0f, true},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.mBearing);
        cArtilleryAI* gun = Gun("Arc");
        // At 90 degrees a second and 0.05 seconds a think, the turret moves 4.5 degrees per step.
        // The edges are 45 degrees away, ten steps, so the remaining steps check that it stays
        // there.
        for (int step = 0; step < 60; ++step)
        {
            gun->AimTurretsAt(AtBearing(gun, c.mBearing));
            gun->ThinkAlive();
            const float yaw = gun->GetCurrentYaw();
            // Checked after every think, since a turret that swung through the back could still
            // end at the right yaw.
            ASSERT_GE(yaw, 45.0f * DEG - 1e-5f);
            ASSERT_LE(yaw, 135.0f * DEG + 1e-5f);
            if (!c.mAimed)
            {
                // Resting against the edge is not being on target: the gun must not report ready
                // while the aim point is outside its arc.
                ASSERT_FALSE(gun->IsAimedToFire()) << "step " << step;
            }
        }
        EXPECT_NEAR(gun->GetCurrentYaw(), c.mEndYaw * DEG, 1e-4f);
        EXPECT_EQ(gun->IsAimedToFire(), c.mAimed);
    }
}

TEST_F(Artillery, FromOneEdgeToTheOtherTheTurretPassesItsRestAngle)
{
    cArtilleryAI* gun = Gun("Arc");
    for (int step = 0; step < 40; ++step)
    {
        gun->AimTurretsAt(AtBearing(gun, 10.0f));
        gun->ThinkAlive();
    }
    ASSERT_NEAR(gun->GetCurrentYaw(), 45.0f * DEG, 1e-4f);
    // The short way from 45 to 170 runs through the back (-170); the gun must go round by 90.
    float previous = gun->GetCurrentYaw();
    for (int step = 0; step < 40; ++step)
    {
        gun->AimTurretsAt(AtBearing(gun, 170.0f));
        gun->ThinkAlive();
        EXPECT_GE(gun->GetCurrentYaw(), previous - 1e-6f);
        // One think may add at most 90 * 0.05 = 4.5 degrees, so a jump between the edges fails
        // here. The full 90 degrees take 20 of the 40 steps.
        EXPECT_LE(gun->GetCurrentYaw() - previous, 90.0f * DEG * 0.05f + 1e-5f);
        previous = gun->GetCurrentYaw();
    }
    EXPECT_NEAR(gun->GetCurrentYaw(), 135.0f * DEG, 1e-4f);
}

TEST_F(Artillery, APointStraightAboveGivesAPitchJustBelowAQuarterTurn)
{
    cArtilleryAI* gun = Gun("Round");
    const VisVector_cl at = gun->GetPosition();
    for (const float height : {100.0f, 5000.0f})
    {
        SCOPED_TRACE(height);
        gun->AimTurretsAt(VisVector_cl(at.x, at.y, at.z + height));
        // The pitch is the arc sine of the rise over the distance plus one. The extra one keeps
        // the ratio below 1 and the divisor above zero: 100 up gives asin(100 / 101), about 81.9
        // degrees, and 5000 up gives about 88.9. No think runs here, so AimTurretsAt works out the
        // request at once.
        EXPECT_FLOAT_EQ(gun->GetRequestedPitch(), std::asin(height / (height + 1.0f)));
        EXPECT_LT(gun->GetRequestedPitch(), PI / 2.0f);
    }
    // The gun's own position gives a level barrel, not a NaN.
    gun->AimTurretsAt(at);
    EXPECT_EQ(gun->GetRequestedPitch(), 0.0f);
    // A point below: the barrel dips.
    gun->AimTurretsAt(VisVector_cl(at.x + 100.0f, at.y, at.z - 100.0f));
    EXPECT_LT(gun->GetRequestedPitch(), 0.0f);
}

TEST_F(Artillery, ASetPitchEndsTheAutomaticPitchForGood)
{
    cArtilleryAI* gun = Gun("Round");
    const VisVector_cl at = gun->GetPosition();
    gun->AimTurretsAt(VisVector_cl(at.x + 100.0f, at.y, at.z + 100.0f));
    // 100 across and 100 up is a distance of about 141.4, so the pitch is asin(100 / 142.4), about
    // 0.78. This shows the automatic pitch working before it is switched off.
    EXPECT_GT(gun->GetRequestedPitch(), 0.5f);
    gun->SetTurretPitch(0.2f);
    EXPECT_FALSE(gun->IsAutomaticPitch());
    for (int aim = 0; aim < 20; ++aim)
    {
        gun->AimTurretsAt(VisVector_cl(at.x, at.y + 100.0f, at.z + 300.0f));
        gun->ThinkAlive();
    }
    EXPECT_FLOAT_EQ(gun->GetRequestedPitch(), 0.2f);
    EXPECT_NEAR(gun->GetCurrentPitch(), 0.2f, 1e-5f);
    EXPECT_NEAR(gun->GetRequestedYaw(), 90.0f * DEG, 1e-5f) << "the yaw still follows";
}

TEST_F(Artillery, WithoutTurnSpeedOrAnEnabledWeaponTheTurretHolds)
{
    cArtilleryAI* still = Gun("Still");
    for (int step = 0; step < 20; ++step)
    {
        still->AimTurretsAt(AtBearing(still, 90.0f));
        still->ThinkAlive();
    }
    EXPECT_EQ(still->GetCurrentYaw(), 0.0f);
    EXPECT_FALSE(still->IsAimedToFire());

    // A gun that needs its crew starts silent: its weapons are off and the turret holds.
    cArtilleryAI* crewed = Gun("Crewed");
    const cWeapon* weapon = crewed->GetWeapons().GetSet(true).GetWeapon(0, 0);
    ASSERT_NE(weapon, nullptr);
    EXPECT_FALSE(weapon->IsEnabled());
    EXPECT_FALSE(crewed->GetWeapons().IsPrimaryFireEnabled());
    crewed->AimTurretsAt(AtBearing(crewed, 90.0f));
    crewed->ThinkAlive();
    EXPECT_EQ(crewed->GetCurrentYaw(), 0.0f);
    // The request stays at 0 as well as the yaw: with the weapons off, AimTurretsAt stores no new
    // yaw. That is why the aim is given again once they are on.
    EXPECT_EQ(crewed->GetRequestedYaw(), 0.0f);
    // Manned, it turns.
    crewed->GetWeapons().EnableAll(true);
    crewed->AimTurretsAt(AtBearing(crewed, 90.0f));
    crewed->ThinkAlive();
    EXPECT_NEAR(crewed->GetCurrentYaw(), 90.0f * DEG * 0.05f, 1e-5f);
}

TEST_F(Artillery, NoDriverComponentSurvivesLoadingActivationRebuildOrRespawn)
{
    cArtilleryAI* gun = Gun("Arc");
    ASSERT_TRUE(gun->IsActive());
    EXPECT_FALSE(gun->HasDriverRecord()) << "after loading";
    gun->ReloadPhysics();
    EXPECT_FALSE(gun->HasDriverRecord()) << "after a physics rebuild";

    // Off: the body goes. On: turret at rest, body back, still no driver.
    for (int step = 0; step < 20; ++step)
    {
        // Turns the turret off its rest angle first; otherwise the check for 90 degrees after
        // activation would pass without any reset.
        gun->AimTurretsAt(AtBearing(gun, 120.0f));
        gun->ThinkAlive();
    }
    gun->SetActive(false);
    EXPECT_EQ(gun->GetActor(), nullptr);
    gun->SetActive(true);
    EXPECT_NE(gun->GetActor(), nullptr);
    EXPECT_NEAR(gun->GetCurrentYaw(), 90.0f * DEG, 1e-6f);
    EXPECT_FALSE(gun->HasDriverRecord()) << "after activation";

    VisMatrix3x3_cl rotation;
    gun->Respawn(VisVector_cl(0.0f, 0.0f, 0.0f), rotation);
    EXPECT_FALSE(gun->HasDriverRecord()) << "after a respawn";
    EXPECT_TRUE(gun->IsAlive());
}

TEST_F(Artillery, TheBonesShowTheYawAndAPitchStoppedAtTheVerticalLimit)
{
    cArtilleryAI* gun = Gun("Round");
    VModelInfo model;
    model.mPath = "test_gun.model";
    for (const char* name : {"root", "turret", "barrel"})
    {
        VModelBone bone;
        bone.mName = name;
        model.mBones.push_back(bone);
    }
    // The turret bone sits 30 above the root, which puts the muzzle at 10 + 30 = 40 in the world
    // and tells it apart from the gun's own position.
    model.mBones[1].mPosition = VisVector_cl(0.0f, 0.0f, 30.0f);
    VSmartPtr<VDynamicMesh> mesh(new VDynamicMesh(model.mPath.AsChar(), model));
    gun->SetMesh(mesh.GetPtr());
    gun->FindBones();
    EXPECT_EQ(gun->GetBaseBone(), 0) << "root stands in for base";
    EXPECT_EQ(gun->GetTurretBone(), 1);
    EXPECT_EQ(gun->GetBarrelBone(), 2);
    ASSERT_NE(gun->GetAnimConfig(), nullptr);

    const VisVector_cl at = gun->GetPosition();
    // 80 degrees is above the limit of 60. The pitch is set before the aim because setting it ends
    // the automatic pitch; the level aim point would otherwise ask for 0.
    gun->SetTurretPitch(80.0f * DEG);
    gun->AimTurretsAt(VisVector_cl(at.x, at.y + 100.0f, at.z));
    for (int step = 0; step < 40; ++step)
        gun->ThinkAlive();
    EXPECT_NEAR(gun->GetCurrentPitch(), 80.0f * DEG, 1e-4f) << "the stored pitch keeps its value";
    // The limit applies to the pose, not to the stored pitch: the gun holds 80 while the turret
    // bone shows 60. The base bone takes the yaw alone.
    const VisSkeletalAnimResult_cl* pose = gun->GetAnimConfig()->GetFinalResult()->GetCurrentObjectSpaceResult();
    VisMatrix4x4_cl base;
    VisMatrix4x4_cl turret;
    ASSERT_TRUE(pose->GetBoneTransformationMatrix(0, base));
    ASSERT_TRUE(pose->GetBoneTransformationMatrix(1, turret));
    EXPECT_TRUE(base.GetRotation().IsEqual(VisMath_cl::EulerToMatrix(90.0f, 0.0f, 0.0f), 1e-4f));
    EXPECT_TRUE(turret.GetRotation().IsEqual(VisMath_cl::EulerToMatrix(90.0f, 0.0f, 60.0f), 1e-4f));
    // The weapons fire from the turret bone.
    const VisVector_cl muzzle = gun->GetCachedWorldMatrix(0).GetTranslation();
    EXPECT_NEAR(muzzle.x, at.x, 1e-3f);
    EXPECT_NEAR(muzzle.z, at.z + 30.0f, 1e-3f);
}

TEST_F(Artillery, TheWeaponsAimThroughTheTurret)
{
    cArtilleryAI* gun = Gun("Round");
    cAiUnit* unit = gun;
    unit->AimWeaponAttachPoint(AtBearing(gun, 45.0f), 0);
    // Aiming stores a request and the turret moves in ThinkAlive, so the attach point is not aimed
    // yet. The 45 degrees then take ten steps.
    EXPECT_FALSE(unit->IsWeaponAttachPointAimed(0));
    for (int step = 0; step < 20; ++step)
        gun->ThinkAlive();
    EXPECT_TRUE(unit->IsWeaponAttachPointAimed(0));
    unit->ReleaseWeaponAttachPoint(0);
    EXPECT_EQ(gun->GetRequestedYaw(), 0.0f);

    // A gun resting across its body goes back to its rest angle, never out of its arc.
    cArtilleryAI* across = Gun("Arc");
    for (int step = 0; step < 20; ++step)
    {
        across->AimTurretsAt(AtBearing(across, 60.0f));
        across->ThinkAlive();
    }
    // Yaw 0 would lie 45 degrees outside this arc, so the reset has to go to the class's rest
    // angle of 90.
    across->ResetTurretAim();
    for (int step = 0; step < 40; ++step)
    {
        across->ThinkAlive();
        ASSERT_GE(across->GetCurrentYaw(), 45.0f * DEG - 1e-5f);
    }
    EXPECT_NEAR(across->GetCurrentYaw(), 90.0f * DEG, 1e-4f);
}

TEST_F(Artillery, AWreckStaysPutWithTheShapeOfItsModel)
{
    cArtilleryAI* gun = Gun("Round");
    VModelInfo model;
    model.mPath = "test_wreck.model";
    model.mBoxMin = VisVector_cl(-150.0f, -100.0f, 0.0f);
    model.mBoxMax = VisVector_cl(150.0f, 100.0f, 120.0f);
    VSmartPtr<VDynamicMesh> mesh(new VDynamicMesh(model.mPath.AsChar(), model));
    gun->SetMesh(mesh.GetPtr());
    ASSERT_NE(gun->GetRigidBody(), nullptr);
    EXPECT_EQ(gun->GetRigidBody()->mGeometry, cPhysXRigidBody::GEOM_BOX);
    const VisVector_cl at = gun->GetPosition();
    gun->Die();
    ASSERT_FALSE(gun->IsAlive());
    // Death swaps the box for the model's own shape on the rigid body. Die does this itself; no
    // think runs in between.
    EXPECT_EQ(gun->GetRigidBody()->mGeometry, cPhysXRigidBody::GEOM_RENDER_MODEL);
    ASSERT_NE(gun->GetActor(), nullptr) << "the wreck keeps a body";
    EXPECT_TRUE(gun->GetActor()->IsKinematic()) << "and never yields to a push";
    EXPECT_NEAR(gun->GetPosition().GetDistanceTo(at), 0.0f, 1e-3f);
    // Back alive, the gun has its box again.
    gun->Respawn(at, VisMatrix3x3_cl());
    gun->ReloadPhysics();
    EXPECT_EQ(gun->GetRigidBody()->mGeometry, cPhysXRigidBody::GEOM_BOX);
}
