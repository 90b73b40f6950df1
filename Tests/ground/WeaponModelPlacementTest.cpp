// A weapon's own model: held at the grip in a soldier's right hand, riding on a vehicle's or a
// gun's turret bone, and leaving the scene with its weapon.
#include "ai/units/AiUnitTestSupport.h"

#include "ai/ground/cArtilleryAI.h"
#include "ai/ground/cMachineGunAI.h"
#include "ai/ground/cTankAI.h"
#include "entities/cRefTargetEntity.h"
#include "weapons/cWeapon.h"

#include "Vision/VDynamicMesh.h"
#include "Vision/VModelTable.h"
#include "Vision/VisAnimConfig_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisMath_cl.h"
#include "Vision/Vision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>

namespace
{
// Checks where a weapon's model object ends up after a unit's own update has run. The fixture
// spawns a unit from the settings text, gives it a small mesh with one posed bone, and arms its
// weapon with a model created at a known idle spot. Each placement test then turns or aims the
// unit by a quarter and compares the model with hand-computed coordinates, or with the idle spot
// when nothing should have moved it. The mesh must be set before the unit looks up its bones, and
// the model armed before the update that places it. The last two tests call the weapon directly,
// for model lifetime and for rejected transforms.
constexpr float MODEL_TEST_DEG = 3.14159265358979f / 180.0f;

// Three unit records share one Ballistic weapon record as their primary, so every unit spawned
// from them starts with a weapon to arm. The tests select a record through settingsKey.
constexpr const char* MODEL_SETTINGS = R"(
Rifle.WeaponCategory = Ballistic
Rifleman.EntityClass = Unit_Infantry
Rifleman.mWeaponNamePrimary = Rifle
Gunned.EntityClass = Unit_LandVehicle
Gunned.mTurretTurnSpd = 180
Gunned.mWeaponNamePrimary = Rifle
Emplacement.EntityClass = Unit_Artillery
Emplacement.mTurretTurnSpd = 180
Emplacement.mWeaponNamePrimary = Rifle
)";

// Where a model that nobody placed stands.
const VisVector_cl UNPLACED(1.0f, 2.0f, 3.0f);

class WeaponModels : public AiUnitFixture
{
protected:
    WeaponModels() : AiUnitFixture(MODEL_SETTINGS) {}

    // Gives null when the spawned unit is not a tUnit, so callers assert on the result first. The
    // position is away from the origin, so a model placed without adding the unit's position would
    // miss its expected spot.
    template <class tUnit>
    tUnit* Unit(const char* className, const char* settingsKey)
    {
        cUnitDesc desc;
        desc.className = className;
        desc.settingsKey = settingsKey;
        desc.position = VisVector_cl(100.0f, 200.0f, 10.0f);
        return dynamic_cast<tUnit*>(MakeUnit(desc));
    }

    // Owned by the weapon it is given to, so not by the fixture's list.
    static cRefTargetEntity* Model()
    {
        return dynamic_cast<cRefTargetEntity*>(Vision::Game().CreateEntity("cRefTargetEntity", UNPLACED));
    }

    // posedBone is an index into bones and must lie within the list; a negative value leaves each
    // bone at its default position. Only the position is set, so the bone adds no rotation of its
    // own to the expected results.
    static void GiveMesh(cPhysXEntity* unit, const char* path, std::initializer_list<const char*> bones,
                         int posedBone, const VisVector_cl& bonePosition)
    {
        VModelInfo model;
        model.mPath = path;
        for (const char* name : bones)
        {
            VModelBone bone;
            bone.mName = name;
            model.mBones.push_back(bone);
        }
        if (posedBone >= 0)
            model.mBones[static_cast<size_t>(posedBone)].mPosition = bonePosition;
        VSmartPtr<VDynamicMesh> mesh(new VDynamicMesh(model.mPath.AsChar(), model));
        unit->SetMesh(mesh.GetPtr());
    }

    // A weapon that shows a model held at the grip offset; in use (ordered to attack) unless told.
    static cRefTargetEntity* Arm(cWeapon* weapon, const VisVector_cl& grip, bool inUse = true)
    {
        // The model flag is set here unconditionally; a test that wants it clear has to reset it
        // after this call.
        cRefTargetEntity* model = Model();
        weapon->SetModelObject(model);
        weapon->SetGripOffset(grip);
        weapon->SetModelShown(true);
        if (inUse)
            weapon->AttackTarget(nullptr, false);
        return model;
    }

    // Compares each component within 0.01, which suits both positions and unit direction vectors.
    // A miss is reported without ending the test.
    static void ExpectAt(const VisVector_cl& actual, const VisVector_cl& expected, const char* what)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-2f) << what;
        EXPECT_NEAR(actual.y, expected.y, 1e-2f) << what;
        EXPECT_NEAR(actual.z, expected.z, 1e-2f) << what;
    }
};
} // namespace

TEST_F(WeaponModels, TheSoldiersGunSitsAtTheGripOfHisRightHandPointingAlongIt)
{
    struct cCase
    {
        const char* mName;
        bool mHandBone;
        bool mInUse;
        bool mShown;
        bool mPlaced;
    };
    // The first row meets all three conditions, and each later row drops exactly one of them, so a
    // failure points at the condition that was ignored.
    const cCase cases[] = {
        {"held", true, true, true, true},
        {"model flag clear", true, true, false, false},
        {"weapon not in use", true, false, true, false},
        {"no right hand bone: the model stays", false, true, true, false},
    };
    for (const cCase& c : cases)
    {
        auto* soldier = Unit<cMachineGunAI>("cMachineGunAI", "Rifleman");
        ASSERT_NE(soldier, nullptr);
        // The quarter turn exposes an offset that was not rotated: hand plus grip would then give
        // (40, -20, 125) instead of (20, 40, 125).
        soldier->SetRotationMatrix(VisMath_cl::EulerToMatrix(90.0f, 0.0f, 0.0f));
        // Without the finger bone the mesh still has a similarly named hand bone in the same pose,
        // so attaching to that one instead would move the model and fail the row.
        GiveMesh(soldier, "test_rifleman.model",
                 {"root", c.mHandBone ? "Bip01 R Finger01_R" : "Bip01 R Hand", "head"}, 1,
                 VisVector_cl(10.0f, -20.0f, 120.0f));
        soldier->SetupSkeleton();
        cWeapon* rifle = soldier->GetWeapons().GetCurrentPrimaryWeapon();
        ASSERT_NE(rifle, nullptr);
        cRefTargetEntity* model = Arm(rifle, VisVector_cl(30.0f, 0.0f, 5.0f), c.mInUse);
        rifle->SetModelShown(c.mShown);
        // Confirms the setup: a non-zero fire mode is what counts as being in use here.
        ASSERT_EQ(rifle->GetFireMode() != 0, c.mInUse) << c.mName;

        // The rendered frame's pass over the soldiers in view.
        soldier->VisibleFrameTick();

        if (!c.mPlaced)
        {
            ExpectAt(model->GetPosition(), UNPLACED, c.mName);
            continue;
        }
        // Turned a quarter to the left: the hand's (10, -20, 120) and the grip's (30, 0, 5)
        // beyond it come out as (20, 40, 125) from the soldier's rendered position.
        const VisVector_cl at = soldier->GetInterpolatedPosition();
        ExpectAt(model->GetPosition(), VisVector_cl(at.x + 20.0f, at.y + 40.0f, at.z + 125.0f), c.mName);
        const VisVector_cl along = model->GetRotationMatrix().GetColumn(0);
        // The length is about 30.41, so the expected direction is roughly (0, 0.986, 0.164):
        // mostly sideways, tilted slightly up.
        const float length = std::sqrt(30.0f * 30.0f + 5.0f * 5.0f);
        ExpectAt(along, VisVector_cl(0.0f, 30.0f / length, 5.0f / length), "pointing from the hand to the grip");
        EXPECT_GT(model->GetRotationMatrix().GetColumn(2).z, 0.9f) << "held upright";
    }
}

TEST_F(WeaponModels, AGunOnAVehicleTurretTurnsWithItsBone)
{
    auto* tank = Unit<cTankAI>("cTankAI", "Gunned");
    ASSERT_NE(tank, nullptr);
    GiveMesh(tank, "test_gunned_vehicle.model", {"base", "turret"}, 1, VisVector_cl(50.0f, 0.0f, 100.0f));
    tank->FindTurretBones();
    ASSERT_NE(tank->GetAnimConfig(), nullptr);
    // No animation is played in this test, so the pose is marked as final by hand before the
    // turret bones are updated.
    tank->GetAnimConfig()->SetHasFinalResult(true);
    cWeapon* gun = tank->GetWeapons().GetCurrentPrimaryWeapon();
    ASSERT_NE(gun, nullptr);
    ASSERT_EQ(gun->GetTurretIndex(), 0);
    cRefTargetEntity* model = Arm(gun, VisVector_cl(40.0f, 0.0f, 0.0f));

    // Turned to a point left of the turret, the grip 40 ahead of the turret swings there too.
    const VisVector_cl at = tank->GetPosition();
    // The target's 50 ahead and 100 up equal the turret bone's offset, which leaves (0, 1000, 0)
    // seen from the turret: a yaw of exactly 90 degrees and no pitch.
    tank->AimTurretsAt(VisVector_cl(at.x + 50.0f, at.y + 1000.0f, at.z + 100.0f), 0);
    // The turret turns gradually, so it is stepped until it has arrived; the assertion below
    // verifies that before the model is checked.
    for (int step = 0; step < 40; ++step)
        tank->UpdateTurrets();
    ASSERT_NEAR(tank->GetTurret(0)->mCurrentYaw, 90.0f * MODEL_TEST_DEG, 1e-3f);
    tank->UpdateTurretBones(VisVector_cl(0.0f, 0.0f, 0.0f));
    const VisVector_cl shown = tank->GetInterpolatedPosition();
    ExpectAt(model->GetPosition(), VisVector_cl(shown.x + 50.0f, shown.y + 40.0f, shown.z + 100.0f), "on the turret");
    ExpectAt(model->GetRotationMatrix().GetColumn(0), VisVector_cl(0.0f, 1.0f, 0.0f), "pointing where it aims");

    // A gun mounted on no turret of the vehicle is left where it is.
    gun->SetTurretIndex(3);
    // Moved away first, because the model still stands at its correct place on the turret and an
    // unwanted update would otherwise go unnoticed.
    model->SetPosition(UNPLACED);
    tank->UpdateTurretBones(VisVector_cl(0.0f, 0.0f, 0.0f));
    ExpectAt(model->GetPosition(), UNPLACED, "no such turret");
}

TEST_F(WeaponModels, AGunEmplacementsWeaponRidesOnItsTurretBone)
{
    auto* emplacement = Unit<cArtilleryAI>("cArtilleryAI", "Emplacement");
    ASSERT_NE(emplacement, nullptr);
    GiveMesh(emplacement, "test_emplacement.model", {"root", "turret"}, 1, VisVector_cl(0.0f, 0.0f, 30.0f));
    emplacement->FindBones();
    cWeapon* gun = emplacement->GetWeapons().GetCurrentPrimaryWeapon();
    ASSERT_NE(gun, nullptr);
    cRefTargetEntity* model = Arm(gun, VisVector_cl(40.0f, 0.0f, 0.0f));
    const VisVector_cl at = emplacement->GetPosition();
    emplacement->AimTurretsAt(VisVector_cl(at.x, at.y + 800.0f, at.z));
    // Unlike the tank, which needs a separate bone update, the emplacement both turns and places
    // its model within this call.
    for (int step = 0; step < 40; ++step)
        emplacement->ThinkAlive();
    ASSERT_NEAR(emplacement->GetCurrentYaw(), 90.0f * MODEL_TEST_DEG, 1e-3f);
    const VisVector_cl shown = emplacement->GetInterpolatedPosition();
    ExpectAt(model->GetPosition(), VisVector_cl(shown.x, shown.y + 40.0f, shown.z + 30.0f), "on the turret");
    ExpectAt(model->GetRotationMatrix().GetColumn(0), VisVector_cl(0.0f, 1.0f, 0.0f), "pointing where it aims");
}

TEST_F(WeaponModels, TheModelLeavesTheSceneWithItsWeaponAndOnlyThen)
{
    auto* soldier = Unit<cMachineGunAI>("cMachineGunAI", "Rifleman");
    ASSERT_NE(soldier, nullptr);
    // Held by the test rather than taken from the soldier's weapons, so the test decides when the
    // weapon is destroyed.
    std::unique_ptr<cWeapon> spare(CreateWeaponByType("Ballistic", soldier, "Rifle"));
    ASSERT_NE(spare, nullptr);
    EXPECT_EQ(spare->GetModelObject(), nullptr) << "a weapon has no model until given one";
    // There is no model to move yet; the call just has to return without touching one.
    spare->SetModelTransform(VisVector_cl(5.0f, 5.0f, 5.0f), VisMatrix3x3_cl::Identity());

    cRefTargetEntity* first = Model();
    cRefTargetEntity* second = Model();
    spare->SetModelObject(first);
    // Replacing a model removes the old one, so giving the same model twice must be recognised or
    // the weapon would remove the model it is keeping.
    spare->SetModelObject(first);
    EXPECT_FALSE(first->IsRemoved()) << "given again, the model stays";
    spare->SetModelObject(second);
    EXPECT_TRUE(first->IsRemoved()) << "a replaced model goes";
    EXPECT_EQ(spare->GetModelObject(), second);
    spare.reset();
    EXPECT_TRUE(second->IsRemoved()) << "the weapon's end takes its model";
    // Comes after the last IsRemoved check, since removed models can be inspected only until they
    // are freed here.
    Vision::Game().FreeRemovedEntities();

    // A model the scene removed first is simply gone for the weapon.
    std::unique_ptr<cWeapon> other(CreateWeaponByType("Ballistic", soldier, "Rifle"));
    ASSERT_NE(other, nullptr);
    cRefTargetEntity* taken = Model();
    other->SetModelObject(taken);
    taken->Free();
    // The model is really gone after this, so the weapon must report null instead of keeping a
    // stale pointer, and the transform below must cope with that.
    Vision::Game().FreeRemovedEntities();
    EXPECT_EQ(other->GetModelObject(), nullptr);
    other->SetModelTransform(VisVector_cl(5.0f, 5.0f, 5.0f), VisMatrix3x3_cl::Identity());
}

// A transform is taken whole or not at all: one non-finite value in either the position or the
// rotation rejects both.
TEST_F(WeaponModels, ABrokenPlacementLeavesTheModelWhereItWas)
{
    auto* soldier = Unit<cMachineGunAI>("cMachineGunAI", "Rifleman");
    ASSERT_NE(soldier, nullptr);
    cWeapon* rifle = soldier->GetWeapons().GetCurrentPrimaryWeapon();
    ASSERT_NE(rifle, nullptr);
    cRefTargetEntity* model = Model();
    rifle->SetModelObject(model);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    VisMatrix3x3_cl broken = VisMatrix3x3_cl::Identity();
    // A single bad element is enough. Its row pairs it with a valid position, (70, 80, 90), to
    // show that a bad rotation also blocks the move.
    broken.m[4] = nan;
    struct cCase
    {
        VisVector_cl mPosition;
        VisMatrix3x3_cl mRotation;
        bool mTaken;
    };
    const cCase cases[] = {
        {VisVector_cl(7.0f, 8.0f, 9.0f), VisMath_cl::EulerToMatrix(90.0f, 0.0f, 0.0f), true},
        {VisVector_cl(nan, 8.0f, 9.0f), VisMatrix3x3_cl::Identity(), false},
        {VisVector_cl(7.0f, 8.0f, std::numeric_limits<float>::infinity()), VisMatrix3x3_cl::Identity(), false},
        {VisVector_cl(70.0f, 80.0f, 90.0f), broken, false},
    };
    for (const cCase& c : cases)
    {
        model->SetPosition(UNPLACED);
        // The 45 degree start differs from the rotation of every row, so a match afterwards can
        // only mean that the new rotation was taken.
        model->SetRotationMatrix(VisMath_cl::EulerToMatrix(45.0f, 0.0f, 0.0f));
        rifle->SetModelTransform(c.mPosition, c.mRotation);
        ExpectAt(model->GetPosition(), c.mTaken ? c.mPosition : UNPLACED, "placement");
        EXPECT_EQ(model->GetRotationMatrix() == c.mRotation, c.mTaken);
    }
}
