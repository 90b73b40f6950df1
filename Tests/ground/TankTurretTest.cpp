// Land vehicle turrets: records found on the model's bones, their steps toward the aim, the
// pitch hold, and the gunner figure that rides the first turret.
#include "ai/units/AiUnitTestSupport.h"

#include "MyGameManager.h"
#include "ai/ground/cTankAI.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"

#include "Vision/VDynamicMesh.h"
#include "Vision/VModelTable.h"
#include "Vision/VisAnimConfig_cl.h"
#include "Vision/VisAnimFinalSkeletalResult_cl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

namespace
{
// Exercises land vehicle turrets on small hand-built skeletons. A test typically loads a class
// from settings text, makes a tank of it, gives it a mesh and calls FindTurretBones to fill the
// turret table. From then on AimTurretsAt only stores a requested yaw and pitch, and UpdateTurrets
// moves the current angles toward them by one step of 0.05 s. Bones and the gunner figure follow
// later, through UpdateTurretBones or a drawn frame. Settings and case tables are mostly in
// degrees, the turret records in radians, hence DEG throughout.
constexpr float PI = 3.14159265358979f;
constexpr float DEG = PI / 180.0f;

// Groups for the tests that name a class by key. SecondOnly has keys for the second turret alone,
// so loading it shows what the first one falls back to; only its group is read, no tank is made
// from it.
constexpr const char* SETTINGS = R"(
Plain.EntityClass = Unit_LandVehicle
OneKey.EntityClass = Unit_LandVehicle
OneKey.mTurretTurnSpd = 30
OneKey.mTurretMaxTurnAngle = 45
SecondOnly.mTurretTurnSpd2 = 20
SecondOnly.mTurretDefaultAngle2 = 180
Gunner.EntityClass = Unit_LandVehicle
Gunner.mGunnerModel = crew
)";

// One bone of a test skeleton. The position defaults to the origin, so tests that care only about
// names can list names alone.
struct cBone
{
    const char* mName;
    VisVector_cl mPosition{0.0f, 0.0f, 0.0f};
};

class TankTurrets : public AiUnitFixture
{
protected:
    TankTurrets() : AiUnitFixture(SETTINGS) {}

    // Counts up within a test so that TankOfClass loads its lines under a fresh key, TurretClass1,
    // then TurretClass2, and a loop's cases do not mix their settings.
    int mClassCount = 0;

    cTankAI* Tank(const char* settingsKey = "")
    {
        cUnitDesc desc;
        desc.className = "cTankAI";
        desc.settingsKey = settingsKey;
        return static_cast<cTankAI*>(MakeUnit(desc));
    }

    // A tank of a class of its own, made of these settings lines ("mKey = value"), read as
    // the game reads its unit settings.
    cTankAI* TankOfClass(std::initializer_list<std::string> lines)
    {
        const std::string key = "TurretClass" + std::to_string(++mClassCount);
        std::string text = key + ".EntityClass = Unit_LandVehicle\n";
        for (const std::string& line : lines)
            text += key + "." + line + "\n";
        cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
        EXPECT_NE(settings, nullptr);
        if (!settings)
            return nullptr;
        // The group has to be in the database before the tank is made, because the unit finds its
        // class by this key.
        settings->LoadText(text.c_str(), text.size(), "turret classes");
        return Tank(key.c_str());
    }

    static std::string Number(float value)
    {
        char text[32];
        // Nine significant digits bring a float back unchanged when the text is read again, and
        // the longest such text fits easily in 32 characters.
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
        return text;
    }

    // A tank whose class gives one turret these limits (degrees; a negative limit is none),
    // and no mesh.
    cTankAI* TankWithTurret(float speedDegrees, float maxDegrees, float defaultDegrees = 0.0f)
    {
        cTankAI* tank = TankOfClass({"mTurretTurnSpd = " + Number(speedDegrees),
                                     "mTurretMaxTurnAngle = " + Number(maxDegrees),
                                     "mTurretDefaultAngle = " + Number(defaultDegrees)});
        // Works without a mesh too: the table then gets one turret with no bones, which aims by
        // bearing alone. That is enough for tests of yaw.
        if (tank)
            tank->FindTurretBones();
        return tank;
    }

    // Call this before FindTurretBones, which looks up the names on the mesh set at that time. A
    // tank left without a skeleton gets the boneless turret instead.
    static void GiveSkeleton(cTankAI* tank, std::initializer_list<cBone> bones)
    {
        VModelInfo model;
        model.mPath = "test_vehicle.model";
        model.mBoxMax = VisVector_cl(10.0f, 5.0f, 5.0f);
        for (const cBone& bone : bones)
        {
            VModelBone modelBone;
            modelBone.mName = bone.mName;
            modelBone.mPosition = bone.mPosition;
            model.mBones.push_back(modelBone);
        }
        VSmartPtr<VDynamicMesh> mesh(new VDynamicMesh(model.mPath.AsChar(), model));
        tank->SetMesh(mesh.GetPtr());
    }

    // A point at that bearing (degrees, toward the body's left) and distance, level.
    static VisVector_cl AtBearing(const cTankAI* tank, float degrees, float distance = 500.0f)
    {
        const VisVector_cl& at = tank->GetPosition();
        // The offset lies on the world axes, so it equals a bearing from the body only while the
        // tank faces along x. For example, 90 degrees is a point along +y, on the left of such a
        // tank. A rotated tank needs its points worked out by hand.
        return VisVector_cl(at.x + std::cos(degrees * DEG) * distance, at.y + std::sin(degrees * DEG) * distance,
                            at.z);
    }

    // The angle reached so far, in radians, not the requested one. The record is used without a
    // null check, so the index must lie within the table.
    static float Yaw(const cTankAI* tank, int turret = 0) { return tank->GetTurret(turret)->mCurrentYaw; }
};
} // namespace

// A bearing inside the arc is reached, one a little outside stops the turret at the edge, and one
// more than half a radian outside sends it to its default angle. With 45 degrees of arc, 30 ends
// at 30, 60 ends at 45, and 80, being past 73.6, ends at 0.
TEST_F(TankTurrets, ALimitedTurretStopsAtItsArcAndGoesHomeFarOutsideIt)
{
    struct cCase
    {
        float mBearing;      // degrees
        float mEndYaw;       // degrees after long enough
        bool mAimed;
    };
    // The arc is 45 degrees; M + 0.5 rad is about 73.6 degrees.
    const cCase cases[] = {
        {60.0f, 45.0f, false}, {-60.0f, -45.0f, false}, {30.0f, 30.0f, true}, {80.0f, 0.0f, false},
        {-100.0f, 0.0f, false}, {170.0f, 0.0f, false},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.mBearing);
        cTankAI* tank = TankWithTurret(90.0f, 45.0f);
        // Start off centre so a return home shows.
        tank->AimTurretsAt(AtBearing(tank, 20.0f), 0);
        // At 90 degrees a second a step turns 4.5 degrees, so 20 degrees take five steps and 40
        // are ample.
        for (int step = 0; step < 40; ++step)
            tank->UpdateTurrets();
        ASSERT_NEAR(Yaw(tank), 20.0f * DEG, 1e-4f);
        for (int step = 0; step < 100; ++step)
        {
            tank->AimTurretsAt(AtBearing(tank, c.mBearing), 0);
            tank->UpdateTurrets();
            // Checked after each step, because a swing past the arc that came back later would not
            // show in the end position.
            ASSERT_LE(std::fabs(Yaw(tank)), 45.0f * DEG + 1e-5f);
        }
        EXPECT_NEAR(Yaw(tank), c.mEndYaw * DEG, 1e-4f);
        // Resting at the edge does not count as aimed. For a bearing of 60 the turret stands at
        // 45, still 15 degrees off its target, so a weapon on it must hold fire.
        EXPECT_EQ(tank->IsAimedToFire(0), c.mAimed);
        EXPECT_NEAR(tank->GetTurret(0)->mRequestedYaw, c.mBearing * DEG, 1e-4f) << "the request keeps the bearing";
    }
}

TEST_F(TankTurrets, AnUnlimitedTurretTurnsThroughTheBackAtItsSpeed)
{
    const float speed = 40.0f;
    // A negative maximum angle means no arc at all, so the turret may turn all the way round.
    cTankAI* tank = TankWithTurret(speed, -1.0f);
    tank->AimTurretsAt(AtBearing(tank, 170.0f), 0);
    for (int step = 0; step < 200 && !tank->IsAimedToFire(0); ++step)
        tank->UpdateTurrets();
    // A few further steps close any remainder, so the count below starts from 170 degrees exactly.
    for (int step = 0; step < 5; ++step)
        tank->UpdateTurrets();
    ASSERT_NEAR(Yaw(tank), 170.0f * DEG, 1e-4f);

    tank->AimTurretsAt(AtBearing(tank, -170.0f), 0);
    // The most one step may turn: 40 degrees a second for 0.05 s is 2 degrees.
    const float most = speed * DEG * 0.05f;
    int steps = 0;
    // The difference is wrapped because 170 and -170 are 20 degrees apart through the back, not
    // 340. The bound of 100 steps ends the loop if the turret never arrives.
    while (std::fabs(WrapTurretAngle(Yaw(tank) + 170.0f * DEG)) > 1e-5f && steps < 100)
    {
        const float before = Yaw(tank);
        tank->UpdateTurrets();
        ++steps;
        // Wrapped as well: a step from 179 to -179 degrees is a turn of +2, where the plain
        // difference would say -358.
        const float turned = WrapTurretAngle(Yaw(tank) - before);
        EXPECT_GT(turned, 0.0f) << "it turns on through the back, never back across the front";
        EXPECT_LE(turned, most + 1e-5f);
        EXPECT_GE(std::fabs(Yaw(tank)), 170.0f * DEG - 1e-4f) << "step " << steps;
    }
    // 20 degrees at 2 a step make 10 steps. The small amount taken off before rounding up keeps a
    // quotient such as 10.000001 from becoming 11.
    EXPECT_EQ(steps, static_cast<int>(std::ceil(20.0f / (speed * 0.05f) - 1e-3f)));
    EXPECT_TRUE(tank->IsAimedToFire(0));
}

// The hold is counted in calls of AimTurretsAt, not in time: no UpdateTurrets runs between the
// aims here. During the hold the aims leave the requested pitch alone, and the sixth replaces it.
TEST_F(TankTurrets, ASetPitchHoldsForFiveAimsThenAimingTakesItBack)
{
    for (const bool inverted : {false, true})
    {
        SCOPED_TRACE(inverted);
        cTankAI* tank = TankOfClass({inverted ? "mInvertGunAngle = 1" : "mInvertGunAngle = 0"});
        ASSERT_NE(tank, nullptr);
        // The pitch is aimed only for a turret with a bone; without this skeleton the last aim
        // would leave the requested pitch as it was.
        GiveSkeleton(tank, {{"base"}, {"turret"}, {"barrel"}});
        tank->FindTurretBones();
        ASSERT_EQ(tank->GetTurretCount(), 1);
        const VisVector_cl& at = tank->GetPosition();
        // 45 degrees up, ahead.
        const VisVector_cl above(at.x + 100.0f, at.y, at.z + 100.0f);
        tank->SetTurretPitch(0.3f, 0);
        // The inversion is applied when the pitch is set, so the stored request already has the
        // other sign.
        const float held = inverted ? -0.3f : 0.3f;
        for (int aim = 0; aim < 5; ++aim)
        {
            tank->AimTurretsAt(above, 0);
            EXPECT_FLOAT_EQ(tank->GetTurret(0)->mRequestedPitch, held) << "aim " << aim;
        }
        tank->AimTurretsAt(above, 0);
        // Up is a negative pitch (the nose tips up), the other way round when inverted.
        EXPECT_NEAR(tank->GetTurret(0)->mRequestedPitch, (inverted ? 1.0f : -1.0f) * 45.0f * DEG, 1e-4f);
        // The barrel follows at 0.05 rad a step.
        tank->UpdateTurrets();
        // One step from level, far short of the 45 degrees requested. The absolute value serves
        // both signs of the inverted and the plain class.
        EXPECT_NEAR(std::fabs(tank->GetTurret(0)->mCurrentPitch), 0.05f, 1e-6f);
    }
}

// On a vehicle, "gun" has two roles: the barrel where a "turret" bone exists, the turret itself
// where none does. An artillery skeleton shifts the names by one: "base", or else "root", turns
// and "turret" is the barrel, while a bone called "barrel" is not used.
TEST_F(TankTurrets, BonesAreFoundByTheirNamesWithFallbacks)
{
    struct cCase
    {
        const char* mWhat;
        std::initializer_list<cBone> mBones;
        bool mArtillery;
        int mCount;
        const char* mTurrets[2];   // turret bone names, "" for none
        const char* mBarrels[2];
    };
    const cCase cases[] = {
        {"turret and barrel", {{"root"}, {"turret"}, {"barrel"}}, false, 1, {"turret", ""}, {"barrel", ""}},
        {"gun stands in for the barrel", {{"base"}, {"turret"}, {"gun"}}, false, 1, {"turret", ""}, {"gun", ""}},
        {"gun is the turret, no barrel", {{"base"}, {"gun"}, {"gun1"}}, false, 1, {"gun", ""}, {"", ""}},
        {"neither turret nor gun", {{"base"}, {"hull"}}, false, 0, {"", ""}, {"", ""}},
        {"second turret with gun2", {{"turret"}, {"barrel"}, {"turret2"}, {"gun2"}}, false, 2, {"turret", "turret2"},
         {"barrel", "gun2"}},
        {"artillery names", {{"base"}, {"turret"}}, true, 1, {"base", ""}, {"turret", ""}},
        {"artillery root", {{"root"}, {"barrel"}}, true, 1, {"root", ""}, {"", ""}},
        {"artillery without base or root", {{"turret"}}, true, 0, {"", ""}, {"", ""}},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        // Two turrets, the second's default angle 30 degrees.
        cTankAI* tank = TankOfClass({c.mArtillery ? "mArtillerySkeleton = 1" : "mArtillerySkeleton = 0",
                                     "mTurretTurnSpd2 = 60", "mTurretDefaultAngle2 = 30"});
        ASSERT_NE(tank, nullptr);
        GiveSkeleton(tank, c.mBones);
        tank->FindTurretBones();
        // The class asks for two turrets in all these cases, so the count shows how many of them
        // found a bone. A class setting alone makes no turret on a model that has a skeleton.
        ASSERT_EQ(tank->GetTurretCount(), c.mCount);
        // Present even where no turret was found, as with the lone hull, so the names below can be
        // looked up in any case.
        ASSERT_NE(tank->GetAnimConfig(), nullptr);
        const VisSkeleton_cl* skeleton = tank->GetAnimConfig()->GetSkeleton();
        for (int turret = 0; turret < c.mCount; ++turret)
        {
            EXPECT_STREQ(skeleton->GetBoneName(tank->GetTurret(turret)->mTurretBone), c.mTurrets[turret]);
            // A turret without a barrel keeps an index for which the skeleton gives an empty name,
            // which is what "" in the table stands for.
            EXPECT_STREQ(skeleton->GetBoneName(tank->GetTurret(turret)->mBarrelBone), c.mBarrels[turret]);
            EXPECT_NEAR(tank->GetTurret(turret)->mDefaultAngle, c.mArtillery ? 0.0f : turret * 30.0f * DEG, 1e-6f);
        }
        // Past the table every turret operation is harmless and counts as aimed.
        EXPECT_TRUE(tank->IsAimedToFire(c.mCount));
        EXPECT_TRUE(tank->IsAimedToFire(-1));
        tank->AimTurretsAt(AtBearing(tank, 90.0f), -1);
        tank->SetTurretPitch(1.0f, c.mCount);
        tank->ResetTurretAim(c.mCount);
        // For the cases with a count of 0 this steps an empty table.
        tank->UpdateTurrets();
    }
}

// There are two ways to end up with the single boneless turret: a tank with no mesh, and an
// airplane class, whose skeleton is not used even though it has bones named "turret" and "barrel".
TEST_F(TankTurrets, WithoutBonesOneTurretAimsWithTheBody)
{
    for (const bool airplane : {false, true})
    {
        SCOPED_TRACE(airplane);
        cTankAI* tank = TankOfClass({airplane ? "mAirplaneUnit = 1" : "mAirplaneUnit = 0"});
        ASSERT_NE(tank, nullptr);
        if (airplane)
            GiveSkeleton(tank, {{"turret"}, {"barrel"}});
        tank->FindTurretBones();
        ASSERT_EQ(tank->GetTurretCount(), 1);
        EXPECT_EQ(tank->GetTurret(0)->mTurretBone, -1);
        // No bones are to be posed, so no animation config is made, unlike for a ground vehicle
        // with a skeleton.
        EXPECT_EQ(tank->GetAnimConfig(), nullptr);
        tank->AimTurretsAt(AtBearing(tank, 30.0f), 0);
        // An airplane does not aim at all; a bone-less turret aims by bearing, pitch untouched.
        EXPECT_NEAR(tank->GetTurret(0)->mRequestedYaw, airplane ? 0.0f : 30.0f * DEG, 1e-4f);
        EXPECT_EQ(tank->GetTurret(0)->mRequestedPitch, 0.0f);
        // Its barrel matrix is the unit's own.
        EXPECT_TRUE(tank->GetCachedWorldMatrix(0).IsEqual(tank->GetWorldMatrix(), 1e-5f));
    }
}

TEST_F(TankTurrets, TheBodyFrameAndTheTurretsPivotDecideTheBearing)
{
    cTankAI* tank = Tank();
    GiveSkeleton(tank, {{"base"}, {"turret", VisVector_cl(0.0f, 0.0f, 50.0f)}});
    tank->FindTurretBones();
    VisMatrix3x3_cl facingLeft;
    // Turns the nose from +x to +y, so bearings in the world and bearings from the body now differ
    // by 90 degrees.
    facingLeft.SetEuler(90.0f, 0.0f, 0.0f);
    tank->SetRotationMatrix(facingLeft);
    const VisVector_cl& at = tank->GetPosition();
    // North of a tank facing north: straight ahead, level with the turret's pivot.
    tank->AimTurretsAt(VisVector_cl(at.x, at.y + 100.0f, at.z + 50.0f), 0);
    EXPECT_NEAR(tank->GetTurret(0)->mRequestedYaw, 0.0f, 1e-4f);
    // Level only because the pitch is measured from the pivot, 50 above the tank's origin.
    // Measured from the origin, the same point would lie atan(50 / 100), about 26.6 degrees, up.
    EXPECT_NEAR(tank->GetTurret(0)->mRequestedPitch, 0.0f, 1e-4f);
    // East of it: on its right.
    tank->AimTurretsAt(VisVector_cl(at.x + 100.0f, at.y, at.z + 50.0f), 0);
    // The point's world bearing is 0; less the body's 90 degrees that leaves -90, and negative is
    // to the right.
    EXPECT_NEAR(tank->GetTurret(0)->mRequestedYaw, -90.0f * DEG, 1e-4f);
    // The barrel matrix stands on the turret bone.
    const VisVector_cl pivot = tank->GetCachedWorldMatrix(0).GetTranslation();
    EXPECT_NEAR(pivot.z, at.z + 50.0f, 1e-3f);
}

TEST_F(TankTurrets, TheClassTurretKeysFillTheTableWithFallbacks)
{
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    cTankTurretClassValues one;
    one.Load(settings->GetGroup("OneKey"));
    // Keys without a number describe the first turret, and with none for a second the table stays
    // at one entry.
    ASSERT_EQ(one.mTurretCount, 1);
    EXPECT_NEAR(one.mTurrets[0].mTurnSpeed, 30.0f * DEG, 1e-6f);
    EXPECT_NEAR(one.mTurrets[0].mMaxTurnAngle, 45.0f * DEG, 1e-6f);
    EXPECT_FALSE(one.mHasGunnerModel);

    cTankTurretClassValues two;
    two.Load(settings->GetGroup("SecondOnly"));
    // A key for the second turret is enough to make two, though the group says nothing about the
    // first.
    ASSERT_EQ(two.mTurretCount, 2);
    // The turn speed a turret gets when its class gives none: 60 degrees a second.
    EXPECT_NEAR(two.mTurrets[0].mTurnSpeed, 60.0f * DEG, 1e-6f);
    EXPECT_NEAR(two.mTurrets[1].mTurnSpeed, 20.0f * DEG, 1e-6f);
    // The second turret has no arc key of its own, so it copies the first one's value, which is
    // itself the default of no limit.
    EXPECT_LT(two.mTurrets[1].mMaxTurnAngle, 0.0f) << "taken from the turret before";
    EXPECT_NEAR(two.mTurrets[1].mDefaultAngle, PI, 1e-5f);
    // Past the count, the last turret's setting answers.
    EXPECT_EQ(&two.SettingFor(3), &two.mTurrets[1]);

    // A tank reads its own class's group until the class hands the values over.
    cTankAI* tank = Tank("OneKey");
    EXPECT_NEAR(tank->GetTurretClassValues().mTurrets[0].mTurnSpeed, 30.0f * DEG, 1e-6f);
}

// The editor's type names the figure's model, with "_pic.Model" added. A leading "p_" is dropped
// from the path and the figure is made but hidden. "None" leaves the choice to the class: no
// gunner without mGunnerModel, the militia figure with it. Whatever the type, a tank without a
// turret bone gets no gunner.
TEST_F(TankTurrets, TheGunnerRidesTheFirstTurretByType)
{
    struct cCase
    {
        const char* mSettingsKey;
        const char* mType;     // editor value
        bool mHasTurretBone;
        const char* mModel;    // "" for no gunner
        bool mVisible;
    };
    const cCase cases[] = {
        {"", "infantry_afghan_woman1", true, "infantry_afghan_woman1_pic.Model", true},
        {"", "p_infantry_afghan_woman1", true, "infantry_afghan_woman1_pic.Model", false},
        {"", "infantry_us_crew", true, "infantry_us_crew_pic.Model", true},
        {"", "None", true, "", false},
        {"Gunner", "None", true, "infantry_somali_militia2_pic.Model", true},
        {"Gunner", "None", false, "", false},
        {"", "infantry_uk_sas", false, "", false},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.mSettingsKey) + " " + c.mType);
        cTankAI* tank = Tank(c.mSettingsKey);
        ASSERT_TRUE(tank->SetVariable("mGunnerType", c.mType));
        if (c.mHasTurretBone)
            GiveSkeleton(tank, {{"turret"}});
        tank->FindTurretBones();
        tank->CreateGunner();
        if (c.mModel[0] == '\0')
        {
            EXPECT_EQ(tank->GetGunnerEntity(), nullptr);
            continue;
        }
        ASSERT_NE(tank->GetGunnerEntity(), nullptr);
        EXPECT_EQ(std::string(tank->GetGunnerModelPath().AsChar()), std::string("data\\level\\asset\\units\\") + c.mModel);
        // A hidden gunner is still an entity; it merely has an empty visibility mask.
        EXPECT_EQ(tank->GetGunnerEntity()->GetVisibleBitmask() != 0, c.mVisible);
        // A second call makes no second figure.
        VisBaseEntity_cl* first = tank->GetGunnerEntity();
        tank->CreateGunner();
        EXPECT_EQ(tank->GetGunnerEntity(), first);
        tank->ReleaseGunner();
    }
}

// The seat is given relative to the body, yet it has to circle the turret's pivot. At (10, 0, 30)
// with the pivot at (5, 0, 20) it sits 5 ahead of the pivot and 10 above it. A quarter turn left
// makes that 5 to the left, so the seat ends at (5, 5, 30).
TEST_F(TankTurrets, TheGunnerSeatTurnsWithTheTurretAboutItsPivot)
{
    cTankAI* tank = TankOfClass({"mGunnerPos = 10/0/30", "mTurretTurnSpd = 180"});
    ASSERT_NE(tank, nullptr);
    ASSERT_TRUE(tank->SetVariable("mGunnerType", "infantry_us_crew"));
    GiveSkeleton(tank, {{"base"}, {"turret", VisVector_cl(5.0f, 0.0f, 20.0f)}});
    tank->FindTurretBones();
    tank->CreateGunner();
    ASSERT_NE(tank->GetGunnerEntity(), nullptr);
    const VisVector_cl at = tank->GetInterpolatedPosition();
    tank->PlaceGunner(VisVector_cl(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(tank->GetGunnerWorldPosition().x, at.x + 10.0f, 1e-3f);
    EXPECT_NEAR(tank->GetGunnerWorldPosition().z, at.z + 30.0f, 1e-3f);
    // A quarter turn left (due left of the pivot) swings the seat, 5 ahead of it, to its left.
    tank->AimTurretsAt(VisVector_cl(at.x + 5.0f, at.y + 500.0f, at.z + 20.0f), 0);
    // At 180 degrees a second a step turns 9 degrees, so the quarter turn is done after ten.
    for (int step = 0; step < 20; ++step)
        tank->UpdateTurrets();
    ASSERT_NEAR(Yaw(tank), 90.0f * DEG, 1e-4f);
    // UpdateTurrets changes only the angles. This call poses the bones from them and moves the
    // gunner along, so the seat has to be read after it.
    tank->UpdateTurretBones(VisVector_cl(0.0f, 0.0f, 0.0f));
    const VisVector_cl seat = tank->GetGunnerWorldPosition();
    EXPECT_NEAR(seat.x, at.x + 5.0f, 1e-3f);
    EXPECT_NEAR(seat.y, at.y + 5.0f, 1e-3f);
    EXPECT_NEAR(seat.z, at.z + 30.0f, 1e-3f);
    const VisVector_cl placed = tank->GetGunnerEntity()->GetPosition();
    EXPECT_NEAR(placed.y, seat.y, 1e-4f);
}

// A weapon's attach point number is used as the turret's index. The calls go through cAiUnit, so
// they must reach the tank's own turret handling from the base type.
TEST_F(TankTurrets, TheWeaponsAimThroughTheTurretTheyAreMountedOn)
{
    cTankAI* tank = TankWithTurret(90.0f, -1.0f);
    cAiUnit* unit = tank;
    unit->AimWeaponAttachPoint(AtBearing(tank, 90.0f), 0);
    EXPECT_FALSE(unit->IsWeaponAttachPointAimed(0)) << "the turret has yet to turn";
    EXPECT_TRUE(unit->IsWeaponAttachPointAimed(1)) << "no such turret: the body aims";
    // 20 steps of 4.5 degrees are just the 90 needed; a slower class would need more.
    for (int step = 0; step < 20; ++step)
        tank->UpdateTurrets();
    EXPECT_TRUE(unit->IsWeaponAttachPointAimed(0));
    // Released, the turret goes home.
    unit->ReleaseWeaponAttachPoint(0);
    EXPECT_EQ(tank->GetTurret(0)->mRequestedYaw, 0.0f);
    // The request is back at 0 at once, but the turret still stands at 90 degrees until further
    // steps bring it home.
    EXPECT_FALSE(unit->IsWeaponAttachPointAimed(0));
}

TEST_F(TankTurrets, TheRunningGearRollsEveryWheelBoneAndSteersTheFrontPair)
{
    cTankAI* tank = Tank("Plain");
    ASSERT_NE(tank, nullptr);
    float roll = 0.0f;
    float steer = 0.0f;
    EXPECT_FALSE(tank->GetDrawnWheelAngles(roll, steer)) << "no wheel bones";
    GiveSkeleton(tank, {{"root"},
                        {"wheel11", {170.0f, 95.0f, 35.0f}},
                        {"wheel12", {170.0f, -95.0f, 35.0f}},
                        {"wheel2", {-170.0f, 95.0f, 35.0f}},
                        {"wheel3", {-170.0f, -95.0f, 35.0f}}});
    tank->FindTurretBones();
    ASSERT_NE(tank->GetWheelBones(), nullptr);
    EXPECT_EQ(tank->GetWheelBones()->mWheelCount, 2);

    struct cCase
    {
        const char* mWhat;
        float mTurn;     // radians a second, positive to the left
        float mSpeed;
        int mSteps;
        float mRoll;     // degrees as drawn, 0 to 360
        float mSteer;    // of the left front wheel
        float mRightSteer;
    };
    // The rear roll goes back by 0.05 * speed * 5 radians a step; each front wheel steers fully
    // into a turn on its side and 0.85 of one on the other.
    const cCase cases[] = {
        {"left turn", 0.5f, 1.0f, 4, 360.0f - 57.29578f, 28.64789f, 0.85f * 28.64789f},
        {"right turn", -0.5f, 1.0f, 2, 360.0f - 57.29578f - 28.64789f, -0.85f * 28.64789f, -28.64789f},
        {"straight on", 0.0f, 0.5f, 1, 360.0f - 57.29578f - 28.64789f - 7.161973f, 0.0f, 0.0f},
    };
    // The right front wheel's steer as drawn: the roll about the axle leaves the axle (the y
    // axis, (-sin, cos, 0)) where the steer put it.
    const auto rightSteer = [tank]() {
        VisMatrix4x4_cl drawn;
        const int bone = tank->GetWheelBones()->mFrontWheels[1];
        // Not a number fails any EXPECT_NEAR, so a bone without a drawn pose cannot pass as an
        // angle of 0.
        if (!tank->GetAnimConfig()->GetFinalResult()->GetCurrentObjectSpaceResult()->GetBoneTransformationMatrix(bone, drawn))
            return std::nanf("");
        const VisMatrix3x3_cl turn = drawn.GetRotation();
        // Elements 1 and 4 are the x and y of the turned y axis. For a steer of a they are -sin a
        // and cos a, so the arc tangent gives back a, whatever the roll.
        return std::atan2(-turn.m[1], turn.m[4]) / DEG;
    };
    // One tank goes through the cases in order, so their rolls add up: 4 steps of 0.25 radians,
    // then 2 more, then one of 0.125. The steer does not add up; it is the current turn, 0.5
    // radians or 28.65 degrees, and returns to 0 on the straight.
    for (const cCase& c : cases)
    {
        for (int step = 0; step < c.mSteps; ++step)
            tank->AnimateRunningGear(c.mTurn, c.mSpeed, 1.0f);
        tank->UpdateTurretBones(VisVector_cl(0.0f, 0.0f, 0.0f));
        ASSERT_TRUE(tank->GetDrawnWheelAngles(roll, steer)) << c.mWhat;
        EXPECT_NEAR(roll, c.mRoll, 0.05f) << c.mWhat;
        EXPECT_NEAR(steer, c.mSteer, 0.05f) << c.mWhat;
        EXPECT_NEAR(rightSteer(), c.mRightSteer, 0.05f) << c.mWhat;
    }
    // Not a number anywhere leaves the last pose drawn.
    tank->AnimateRunningGear(std::nanf(""), 1.0f, 1.0f);
    tank->UpdateTurretBones(VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(tank->GetDrawnWheelAngles(roll, steer));
    // The roll is a running sum, and a NaN added to it once would make all later sums NaN too.
    EXPECT_TRUE(std::isfinite(roll) && std::isfinite(steer));
}

namespace
{
// The drawn pitch of a bone turned about its y axis only, in radians.
float DrawnPitch(const cTankAI* tank, int bone)
{
    VisMatrix4x4_cl drawn;
    const VisAnimFinalSkeletalResult_cl* final = tank->GetAnimConfig()->GetFinalResult();
    if (!final || !final->GetCurrentObjectSpaceResult()->GetBoneTransformationMatrix(bone, drawn))
        return std::nanf("");
    const VisMatrix3x3_cl turn = drawn.GetRotation();
    // A turn by p about y puts cos p in element 0 and -sin p in element 6. A positive result
    // therefore means the nose points down.
    return std::atan2(-turn.m[6], turn.m[0]);
}

// The drawn yaw of a bone turned about its z axis only, in radians.
float DrawnYaw(const cTankAI* tank, int bone)
{
    VisMatrix4x4_cl drawn;
    const VisAnimFinalSkeletalResult_cl* final = tank->GetAnimConfig()->GetFinalResult();
    if (!final || !final->GetCurrentObjectSpaceResult()->GetBoneTransformationMatrix(bone, drawn))
        return std::nanf("");
    const VisMatrix3x3_cl turn = drawn.GetRotation();
    // A turn by a about z puts cos a in element 0 and sin a in element 3; positive is to the left.
    return std::atan2(turn.m[3], turn.m[0]);
}

// Draws one frame without advancing the turrets. The blend runs from 0 at the angles before the
// last step to 1 at those after it, and has to be set before the tank poses itself.
void DrawFrame(cTankAI* tank, float blend)
{
    MyGameManager::GlobalManager().RenderFrameTick(blend);
    tank->VisibleFrameTick();
}
} // namespace

// The vertical limit acts on the drawn bone only. A pitch of 1 radian, 57.3 degrees, is kept in
// full in the turret's record but drawn at 20, while 0.2 radians, 11.5 degrees, is drawn as it is.
// An artillery skeleton draws the same pitch with the opposite sign.
TEST_F(TankTurrets, TheDrawnBarrelStopsAtItsVerticalLimitEitherWayAndAGunEmplacementsTurnsTheOtherWay)
{
    struct cCase
    {
        const char* mWhat;
        bool mArtillery;
        float mPitch;     // radians, as aimed
        float mDrawn;     // degrees, as drawn
    };
    const cCase cases[] = {
        {"vehicle, far down", false, 1.0f, 20.0f},
        {"vehicle, far up", false, -1.0f, -20.0f},
        {"vehicle, within", false, 0.2f, 0.2f / DEG},
        {"emplacement, far down", true, 1.0f, -20.0f},
        {"emplacement, far up", true, -1.0f, 20.0f},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        cTankAI* tank = TankOfClass({c.mArtillery ? "mArtillerySkeleton = 1" : "mArtillerySkeleton = 0",
                                     "mTurretMaxVerticalAngle = 20"});
        ASSERT_NE(tank, nullptr);
        GiveSkeleton(tank, {{"base"}, {"turret"}, {"barrel"}});
        tank->FindTurretBones();
        ASSERT_EQ(tank->GetTurretCount(), 1);
        // Taken from the record because the bone that pitches differs: "barrel" on a vehicle,
        // "turret" on an artillery skeleton.
        const int barrel = tank->GetTurret(0)->mBarrelBone;
        ASSERT_GE(barrel, 0);
        // No aim follows, so nothing takes this pitch back. At 0.05 radians a step, 1 radian needs
        // 20 of the 30 steps.
        tank->SetTurretPitch(c.mPitch, 0);
        for (int step = 0; step < 30; ++step)
            tank->UpdateTurrets();
        ASSERT_FLOAT_EQ(tank->GetTurret(0)->mCurrentPitch, c.mPitch) << "the barrel has reached its aim";
        DrawFrame(tank, 1.0f);
        EXPECT_NEAR(DrawnPitch(tank, barrel) / DEG, c.mDrawn, 0.01f);
    }
}

// No step runs between the two frames, so any difference in the drawn yaw comes from the blend
// alone. The step turned from 0 to 1.5 degrees, which makes 0.375 at a quarter and 1.125 at three
// quarters.
TEST_F(TankTurrets, TwoFramesDrawnWithinOneStepShowTheTurningTurretAtTwoAngles)
{
    cTankAI* tank = Tank("OneKey");
    ASSERT_NE(tank, nullptr);
    GiveSkeleton(tank, {{"base"}, {"turret", {20.0f, 0.0f, 30.0f}}, {"barrel", {40.0f, 0.0f, 30.0f}}});
    tank->FindTurretBones();
    ASSERT_EQ(tank->GetTurretCount(), 1);
    const int turret = tank->GetTurret(0)->mTurretBone;
    // 30 degrees a second toward the left: 1.5 degrees in the step.
    tank->AimTurretsAt(AtBearing(tank, 40.0f), 0);
    tank->UpdateTurrets();
    ASSERT_NEAR(Yaw(tank) / DEG, 1.5f, 1e-3f);

    DrawFrame(tank, 0.25f);
    const float early = DrawnYaw(tank, turret) / DEG;
    DrawFrame(tank, 0.75f);
    const float late = DrawnYaw(tank, turret) / DEG;
    EXPECT_NEAR(early, 0.375f, 1e-3f) << "a quarter of the step's turn";
    EXPECT_NEAR(late, 1.125f, 1e-3f) << "three quarters of it";
}
