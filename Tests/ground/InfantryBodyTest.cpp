// A soldier's body and gear: the capsule it collides with, the weapon kind its model names,
// the fire gate, the side-target test and the transport queries.
#include "ai/units/AiUnitTestSupport.h"

#include "ai/nav/cDriver.h"
#include "ai/ground/cMachineGunAI.h"
#include "ai/ground/cMachineGunAIClass.h"
#include "ai/ground/cSoldierTransportComponent.h"
#include "entities/cPhysXEntity.h"
#include "weapons/cWeapon.h"

#include "Physics/vPhysXActor.h"
#include "Vision/VDynamicMesh.h"
#include "Vision/VModelTable.h"
#include "Vision/VisAnimConfig_cl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr float DEG = 3.14159265358979f / 180.0f;

// The sizes read x/y/length. The Player entry has a negative length and no offset entry on
// purpose, to reach the lower limit and the default height. Rifleman names a weapon, while Thrower
// has just the Molotov setting.
constexpr const char* SETTINGS = R"(
Rifle.WeaponCategory = Ballistic
Rifleman.EntityClass = Unit_Infantry
Rifleman.mWeaponNamePrimary = Rifle
Wide.EntityClass = Unit_Infantry
Wide.mCollisionScale = 2/1/1
Wide.mCollisionOffset = 0/0/10
Thrower.EntityClass = Unit_Infantry
Thrower.mWeaponSetting = Molotov
InfantryBBoxSize.Enemy = 20/30/90
InfantryBBoxSize.Player = 10/15/-5
InfantryBBoxOffset.Enemy = 0/0/50
)";

class InfantryBody : public AiUnitFixture
{
protected:
    InfantryBody() : AiUnitFixture(SETTINGS) {}

    // Places the soldier at (100, 200, 0), off the origin, so a result that forgets the unit's
    // position differs from a right one. With an empty settings key no class scale or offset
    // applies, which leaves the side's own capsule.
    cMachineGunAI* Infantry(const char* settingsKey, const char* team = "Enemy")
    {
        cUnitDesc desc;
        desc.className = "cMachineGunAI";
        desc.settingsKey = settingsKey;
        desc.team = team;
        desc.position = VisVector_cl(100.0f, 200.0f, 0.0f);
        return dynamic_cast<cMachineGunAI*>(MakeUnit(desc));
    }
};
} // namespace

TEST_F(InfantryBody, TheModelNameOrTheMolotovSettingGivesTheWeaponKind)
{
    // The model name is tried first and the setting second. The ending "_gun" gives 1 and "_baz"
    // gives 2, in upper or lower case; "gun.model" lacks the underscore and "soldier_gun_a.model"
    // has more after it, so both give 0. The setting must match "Molotov" exactly: "molotov" gives
    // 0.
    struct cCase
    {
        const char* model;
        const char* weaponSetting;
        int kind;
    };
    const cCase cases[] = {
        {"data\\units\\soldier_gun.model", "", 1},       {"data\\units\\Soldier_GUN.Model", "Rifle", 1},
        {"data\\units\\rebel_Baz.model", "Molotov", 2},  {"data\\units\\villager.model", "Molotov", 3},
        {"data\\units\\villager.model", "molotov", 0},   {"data\\units\\gun.model", "", 0},
        {"data\\units\\soldier_gun_a.model", "", 0},     {"", "", 0},
    };
    for (const cCase& c : cases)
        EXPECT_EQ(cMachineGunAI::WeaponKindFromModel(c.model, c.weaponSetting), c.kind) << c.model << " " << c.weaponSetting;

    // The unit reads its own model and class.
    cMachineGunAI* thrower = Infantry("Thrower");
    ASSERT_NE(thrower, nullptr);
    EXPECT_EQ(thrower->GetWeaponKind(), 3) << "the Molotov class, its model naming nothing";
    thrower->SetModelFileName("data\\level\\asset\\units\\rebel_BAZ.Model");
    // Reads the kind again from the new model name. The soldier had 3 from its class, and the name
    // ending in _BAZ now comes first and gives 2.
    thrower->UpdateWeaponKind();
    EXPECT_EQ(thrower->GetWeaponKind(), 2) << "the model's bazooka wins over the class";
    // A model naming nothing leaves an armed class's soldier armed.
    cMachineGunAI* rifleman = Infantry("Rifleman");
    ASSERT_NE(rifleman, nullptr);
    // No model name helps here: kind 1 comes from the class having a primary weapon, and with it
    // the soldier gets the armed behaviour record.
    EXPECT_EQ(rifleman->GetWeaponKind(), 1);
    EXPECT_TRUE(rifleman->HasSoldierRecord());
}

TEST_F(InfantryBody, TheBodyIsACapsuleSizedByItsSideAndClass)
{
    cMachineGunAI* wide = Infantry("Wide");
    ASSERT_NE(wide, nullptr);
    const cPhysXRigidBody* body = wide->GetRigidBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->mGeometry, cPhysXRigidBody::GEOM_KEEP_OFFSET);
    // Enemy side 20/30/90 with the class's x doubled: radius the larger of 40 and 30.
    EXPECT_FLOAT_EQ(wide->GetCapsuleSize().x, 40.0f);
    EXPECT_FLOAT_EQ(body->mCapsuleRadius, 40.0f);
    EXPECT_FLOAT_EQ(body->mCapsuleHeight, 90.0f);
    // 50 from the Enemy offset and 10 from the class make 60. The x scale of 2 leaves this height
    // alone.
    EXPECT_FLOAT_EQ(body->mLocalOffset.z, 60.0f) << "the side's offset plus the class's";
    // The actor is that capsule: from above a ray meets its top at 60 + 45 + 40, from the side
    // its flank 40 out.
    const vPhysXActor* actor = wide->GetActor();
    ASSERT_NE(actor, nullptr);
    const VisVector_cl at = actor->GetPosition();
    // Both rays end at the capsule's centre, 60 above the unit, so they must cross its surface on
    // the way. The side ray runs level with the centre and meets the straight part, not a rounded
    // cap.
    std::vector<VisPhysicsHit_cl> hits;
    ASSERT_GT(actor->RaycastShapes(VisVector_cl(at.x, at.y, at.z + 400.0f), VisVector_cl(at.x, at.y, at.z + 60.0f), hits),
              0);
    EXPECT_NEAR(hits[0].vImpactPoint.z, at.z + 145.0f, 1.0f) << "within the shape margin";
    // Emptied so that hits[0] below belongs to the side ray.
    hits.clear();
    ASSERT_GT(actor->RaycastShapes(VisVector_cl(at.x + 200.0f, at.y, at.z + 60.0f), VisVector_cl(at.x, at.y, at.z + 60.0f),
                                   hits),
              0);
    EXPECT_NEAR(hits[0].vImpactPoint.x, at.x + 40.0f, 1.0f) << "within the shape margin";

    // The player's side has a negative length: the capsule keeps a sliver of one. Without an
    // offset of its own the side's capsule sits at 24.
    cMachineGunAI* friendly = Infantry("", "Friendly");
    ASSERT_NE(friendly, nullptr);
    const cPhysXRigidBody* friendlyBody = friendly->GetRigidBody();
    ASSERT_NE(friendlyBody, nullptr);
    // The larger of 10 and 15 gives the radius. The length of -5 is replaced by 0.01, as a capsule
    // needs a positive one.
    EXPECT_FLOAT_EQ(friendlyBody->mCapsuleRadius, 15.0f);
    EXPECT_FLOAT_EQ(friendlyBody->mCapsuleHeight, 0.01f);
    EXPECT_FLOAT_EQ(friendlyBody->mLocalOffset.z, 24.0f);

    // A change of controller takes the side anew: now an enemy, it gets the enemy's capsule.
    ASSERT_TRUE(friendly->SetTeam(cAiUnit::TEAM_ENEMY));
    // The soldier has no class scale, so the enemy values come through plain: radius 30 as the
    // larger of 20 and 30, length 90 and offset 50. The actor has to be rebuilt in the same call,
    // since no step runs before it is checked.
    friendly->OnControllerChanged();
    EXPECT_FLOAT_EQ(friendly->GetRigidBody()->mCapsuleRadius, 30.0f);
    EXPECT_FLOAT_EQ(friendly->GetRigidBody()->mCapsuleHeight, 90.0f);
    EXPECT_FLOAT_EQ(friendly->GetRigidBody()->mLocalOffset.z, 50.0f);
    ASSERT_TRUE(friendly->IsActive());
    EXPECT_NE(friendly->GetActor(), nullptr) << "an active soldier gets its body back at once";
}

// The fire gate follows the behaviour's state: 2 shuts it and 7 opens it again.
// UpdateFirePermission carries the state over to the gate, so it is called after each
// SetStateMachine and before the aim queries.
TEST_F(InfantryBody, AimingNeedsTheFireGateOfTheBehaviour)
{
    cMachineGunAI* unit = Infantry("Rifleman");
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(unit->IsFirePermitted()) << "open from the start";
    EXPECT_TRUE(unit->IsAimedToFire());
    ASSERT_TRUE(unit->SetStateMachine(2));
    unit->UpdateFirePermission();
    EXPECT_FALSE(unit->IsAimedToFire()) << "a soldier running to cover holds its fire";
    // The query for a single attach point obeys the same gate as the one for the whole soldier.
    EXPECT_FALSE(unit->IsWeaponAttachPointAimed(0));
    ASSERT_TRUE(unit->SetStateMachine(7));
    unit->UpdateFirePermission();
    EXPECT_TRUE(unit->IsAimedToFire());
}

TEST_F(InfantryBody, ATargetWellToTheSideMakesTheSoldierStrafe)
{
    cMachineGunAI* unit = Infantry("Rifleman");
    cAiUnit* foe = MakeUnit("Friendly", VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(unit && foe);
    cWeapon* rifle = unit->GetWeapons().GetCurrentPrimaryWeapon();
    ASSERT_NE(rifle, nullptr);
    cDriver* driver = unit->GetDriver();
    ASSERT_NE(driver, nullptr);
    const VisVector_cl at = unit->GetPosition();
    // Walking along +x; the target at a bearing from the walking direction.
    cRoutePoint ahead;
    ahead.mPosition = VisVector_cl(at.x + 500.0f, at.y, at.z);
    // Cleared first so that the point ahead is the one the walking direction is taken from.
    driver->GetRoute().Clear();
    ASSERT_TRUE(driver->GetRoute().AddPoint(ahead));
    EXPECT_FALSE(unit->CheckSideTarget()) << "no target";

    rifle->SetTarget(foe);
    // The angles sit half a degree on either side of the limits: 29.5 is still ahead and 30.5 is
    // sideways, 149.5 is sideways and 150.5 is behind. Negative angles test the right-hand side.
    struct cCase
    {
        float bearing;
        bool sideways;
    };
    for (const cCase c : {cCase{0.0f, false}, cCase{29.5f, false}, cCase{30.5f, true}, cCase{90.0f, true},
                          cCase{-90.0f, true}, cCase{149.5f, true}, cCase{150.5f, false}, cCase{175.0f, false},
                          cCase{-150.5f, false}, cCase{-30.5f, true}})
    {
        // Puts the foe 300 units away at the bearing. At 90 degrees that is straight along +y from
        // the soldier, to the left of a walk along +x.
        foe->Teleport(VisVector_cl(at.x + std::cos(c.bearing * DEG) * 300.0f, at.y + std::sin(c.bearing * DEG) * 300.0f,
                                   at.z));
        // The call does more than answer: it also sets the main state, 2 for strafing and 1 for
        // plain running, and stores the signed angle. The two checks below therefore have to come
        // after it.
        EXPECT_EQ(unit->CheckSideTarget(), c.sideways) << c.bearing;
        EXPECT_EQ(unit->GetAiMainState(), c.sideways ? 2 : 1) << c.bearing;
        EXPECT_NEAR(unit->GetTargetAngle(), c.bearing, 1e-3f) << "signed, left positive";
    }
    // A soldier standing on its route point has no walking direction.
    foe->Teleport(VisVector_cl(at.x, at.y + 300.0f, at.z));
    driver->GetRoute().Clear();
    cRoutePoint here;
    // The distance to this point is zero, so there is no direction to measure an angle from. The
    // foe at 90 degrees would otherwise count as sideways.
    here.mPosition = at;
    ASSERT_TRUE(driver->GetRoute().AddPoint(here));
    EXPECT_FALSE(unit->CheckSideTarget());
    EXPECT_EQ(unit->GetAiMainState(), 1);
    // Nor does a soldier whose behaviour holds its fire look sideways.
    ASSERT_TRUE(driver->GetRoute().AddPoint(ahead));
    unit->SetFirePermitted(false);
    EXPECT_FALSE(unit->CheckSideTarget());
}

TEST_F(InfantryBody, TransportQueriesAnswerNoWithoutARecord)
{
    cMachineGunAI* unit = Infantry("Rifleman");
    ASSERT_NE(unit, nullptr);
    // Starts as true so that a query which writes false without a record would be noticed.
    bool progressed = true;
    EXPECT_TRUE(unit->HasNoTransport());
    EXPECT_FALSE(unit->IsTransportState5(&progressed));
    EXPECT_TRUE(progressed) << "left as it was";
    EXPECT_FALSE(unit->IsTransportState6());

    // The unit keeps the slot and the manager keeps the record. Find takes both the slot and the
    // owner, and the transport queries start answering once the slot is filled.
    cSoldierTransportComponentManager& manager = cSoldierTransportComponentManager::Instance();
    *unit->GetSoldierTransportSlot() = manager.Add(unit);
    cSoldierTransportComponent* record = manager.Find(*unit->GetSoldierTransportSlot(), unit);
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(unit->HasNoTransport());
    struct cCase
    {
        int32_t state;
        float timer;
        bool five;
        bool progressed;
        bool six;
    };
    // In state 5 the boarding timer decides about progress: 0.4 is too early and 0.6 is enough.
    // The same 0.6 in states 6 and 1 reports none.
    for (const cCase c : {cCase{5, 0.4f, true, false, false}, cCase{5, 0.6f, true, true, false},
                          cCase{6, 0.6f, false, false, true}, cCase{1, 0.6f, false, false, false}})
    {
        record->mState = c.state;
        record->mBoardingTimer = c.timer;
        // Reset for each row, because the query may leave the flag untouched and an earlier row
        // may have set it.
        progressed = false;
        EXPECT_EQ(unit->IsTransportState5(&progressed), c.five) << c.state;
        EXPECT_EQ(progressed, c.progressed) << c.state << " " << c.timer;
        EXPECT_EQ(unit->IsTransportState6(), c.six) << c.state;
    }
    // Taken out by hand, since the record was added directly to the manager and not by starting a
    // transport.
    unit->RemoveSoldierTransportRecord(true);
}

TEST_F(InfantryBody, TheRightHandBoneHoldsTheWeapon)
{
    cMachineGunAI* unit = Infantry("Rifleman");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetRightHandBone(), -1) << "a model without a skeleton has no hand";
    const VisVector_cl at = unit->GetPosition();
    EXPECT_NEAR(unit->GetCachedWorldMatrix(0).GetTranslation().GetDistanceTo(at), 0.0f, 1e-3f)
        << "without a hand the unit's own matrix";

    // Bone 1 is the left hand and bone 3 also contains the wanted text, so index 2 shows that the
    // search ignores case and stops at the first match. Only bone 2 is given a position, which
    // makes a wrong choice visible in the matrix as well.
    VModelInfo model;
    model.mPath = "test_soldier.model";
    for (const char* name : {"root", "Bip01 L Finger01_L", "Bip01 R FINGER01_R", "finger01_r_tip"})
    {
        VModelBone bone;
        bone.mName = name;
        model.mBones.push_back(bone);
    }
    model.mBones[2].mPosition = VisVector_cl(10.0f, -20.0f, 120.0f);
    VSmartPtr<VDynamicMesh> mesh(new VDynamicMesh(model.mPath.AsChar(), model));
    unit->SetMesh(mesh.GetPtr());
    // The bone is looked up here, so the mesh has to be set first. Before this call the soldier
    // had no hand and the matrix fell back to the unit's own.
    unit->SetupSkeleton();
    EXPECT_EQ(unit->GetRightHandBone(), 2) << "the first name holding finger01_r, in any case";
    ASSERT_NE(unit->GetAnimConfig(), nullptr);
    const VisVector_cl hand = unit->GetCachedWorldMatrix(0).GetTranslation();
    EXPECT_NEAR(hand.x, at.x + 10.0f, 1e-3f);
    EXPECT_NEAR(hand.y, at.y - 20.0f, 1e-3f);
    EXPECT_NEAR(hand.z, at.z + 120.0f, 1e-3f);
}
