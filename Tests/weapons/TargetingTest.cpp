/*
 * Tests how a weapon decides what it may shoot at and whether it can see it: accepted kinds, aim
 * range, line of sight, lead time, candidate order, scripted choice and firing over cover. One
 * Enemy owner stands at the origin, and UnitAt places Player units around him by bearing and
 * distance, so the expected answers follow from simple angles. A line of sight is first asked for
 * with HasLineOfSight, then answered by CastLineOfSight and expired by AgeLineOfSight. The tests
 * advance the weapon's frame counter themselves, so ages are exact.
 */
#include "weapons/WeaponTestSupport.h"

#include "nav/UnitMovesSupport.h"

#include "ai/heli/cAirPlaneOnPath.h"
#include "ai/nav/cCoverData.h"
#include "ai/nav/cUnitPathFollower.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/cStaticBaseEntity.h"

#include "Physics/vPhysXModule.h"
#include "Physics/vPhysXScene.h"

#include <cmath>
#include <set>

namespace
{
// The third number of an aim range is the distance. Wide writes -30 as 330, so its lower bound is
// the larger number and the range has to be read across zero. Any has no keys of its own and shows
// the defaults.
constexpr const char* SETTINGS = R"(
AntiAir.BulletType = MachineGun
AntiAir.ShootAAOrSTS = 10
Ground.BulletType = MachineGun
Ground.ShootAAOrSTS = 1
Any.BulletType = MachineGun
Far.BulletType = MachineGun
Far.Aim_RangeMin = -30/-30/500
Wide.BulletType = MachineGun
Wide.Aim_RangeMin = 330/-30/100
Wide.Aim_RangeMax = 30/30/10000
Sighted.BulletType = MachineGun
)";

class Targeting : public WeaponFixture
{
protected:
    Targeting() : WeaponFixture(SETTINGS) {}

    void SetUp() override
    {
        WeaponFixture::SetUp();
        mOwner = MakeUnit("Enemy", VisVector_cl(0.0f, 0.0f, 0.0f));
        ASSERT_NE(mOwner, nullptr);
        mOwner->SetUnitRange(2000.0f);   // every unit of the tests is within its reach
    }

    // Zero degrees is +x and 90 is +y, at the owner's height: 180 degrees at 600 gives (-600, 0,
    // 0). The distance counts from the origin, where the owner stands.
    cAiUnit* UnitAt(float degrees, float distance, const char* className = "cAiUnit")
    {
        cUnitDesc desc;
        desc.className = className;
        desc.team = "Player";
        const float radians = degrees * 3.14159265f / 180.0f;
        desc.position = VisVector_cl(std::cos(radians) * distance, std::sin(radians) * distance, 0.0f);
        return MakeUnit(desc);
    }

    cAiUnit* mOwner = nullptr;
};
}

TEST_F(Targeting, TargetModesAcceptTheirKindsOnly)
{
    cAiUnit* tank = UnitAt(0.0f, 600.0f, "cTankAI");
    cAiUnit* heli = UnitAt(10.0f, 600.0f, "cHeliAI");
    // The plane is made as an entity and not through MakeUnit, yet CanTarget has to judge it like
    // the units.
    auto* plane = Create<cAirPlaneOnPath>("cAirPlaneOnPath", VisVector_cl(0.0f, 600.0f, 300.0f));
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(heli, nullptr);
    ASSERT_NE(plane, nullptr);
    struct cCase
    {
        const char* section;
        bool tank, heli, plane;
    };
    // AntiAir takes what flies, Ground only the tank, and a section without the key takes all
    // three.
    for (const cCase& c : {cCase{"AntiAir", false, true, true}, cCase{"Ground", true, false, false},
                           cCase{"Any", true, true, true}})
    {
        SCOPED_TRACE(c.section);
        auto weapon = MakeWeapon(mOwner, c.section);
        EXPECT_EQ(weapon->CanTarget(tank), c.tank);
        EXPECT_EQ(weapon->CanTarget(heli), c.heli);
        EXPECT_EQ(weapon->CanTarget(plane), c.plane);
        EXPECT_FALSE(weapon->CanTarget(nullptr));
    }
    // Far starts at 500, so a unit at 450 is refused although Far sets no target mode.
    auto far = MakeWeapon(mOwner, "Far");
    EXPECT_FALSE(far->CanTarget(UnitAt(0.0f, 450.0f))) << "nearer than the minimum distance";
}

TEST_F(Targeting, AimRangeTakesDistanceAndYawInThePlane)
{
    struct cCase
    {
        const char* section;
        float degrees;
        float distance;
        bool inside;
    };
    // The default yaw range accepts 25 degrees and refuses 40 on either side. Wide must accept 10
    // and -25, which a plain comparison with 330 as lower bound would not.
    const cCase cases[] = {
        {"Far", 0.0f, 450.0f, false},  {"Far", 0.0f, 600.0f, true},   {"Any", 40.0f, 600.0f, false},
        {"Any", -40.0f, 600.0f, false}, {"Any", 25.0f, 600.0f, true},  {"Wide", 10.0f, 600.0f, true},
        {"Wide", -25.0f, 600.0f, true}, {"Wide", 90.0f, 600.0f, false},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.section) + " at " + std::to_string(c.degrees));
        // A new weapon in each case has no target yet, which the first check relies on.
        auto weapon = MakeWeapon(mOwner, c.section);
        EXPECT_FALSE(weapon->IsTargetInAimRange()) << "no target";
        weapon->SetTarget(UnitAt(c.degrees, c.distance));
        EXPECT_EQ(weapon->IsTargetInAimRange(), c.inside);
    }
}

TEST_F(Targeting, LineOfSightAnswersAgeAndOneRayAtATimeRenewsThem)
{
    auto weapon = MakeWeapon(mOwner, "Sighted");
    cAiUnit* target = UnitAt(0.0f, 600.0f);
    // The question itself files the request: it answers false but leaves a record naming the
    // target for the ray to fill in.
    EXPECT_FALSE(weapon->HasLineOfSight(target, 0.6f, 1.25f)) << "no answer yet";
    // True here means that a ray is wanted, not that the target has been seen.
    ASSERT_TRUE(weapon->IsInLineOfSight()) << "a ray is asked for";
    // This is the only target asked about so far, so its record is the first.
    const int record = 0;
    EXPECT_EQ(weapon->GetLineOfSightRecord(record).mTarget.Get(), target);
    weapon->CastLineOfSight(record);
    EXPECT_EQ(weapon->GetLineOfSightRecord(record).mCode, cLineOfSightRecord::CLEAR) << "nothing in between";
    // A frame is 0.05 s, so the answer is 0.25 s old and well within the 0.6 s asked for.
    weapon->mFrame += 5;
    EXPECT_TRUE(weapon->HasLineOfSight(target, 0.6f, 1.25f));

    // Blocked, then hidden past 1.25 s: no answer, and a new ray is needed.
    weapon->SetLineOfSightResult(target, cLineOfSightRecord::BLOCKED, 0.5f);
    EXPECT_TRUE(weapon->IsLineOfSightBlocked(target, 5.0f));
    // A blocked target costs the full penalty passed in.
    EXPECT_FLOAT_EQ(weapon->GetLineOfSightPenalty(target, 6.0f, 10000.0f), 10000.0f);
    // Thirteen frames are 0.65 s, enough for the answer to start ageing but short of 1.25 s. The
    // next thirteen bring it to 1.3 s, and it is dropped.
    weapon->mFrame += 13;
    weapon->AgeLineOfSight();
    EXPECT_EQ(weapon->GetLineOfSightRecord(record).mCode, cLineOfSightRecord::BLOCKED_AGEING);
    weapon->mFrame += 13;
    weapon->AgeLineOfSight();
    EXPECT_EQ(weapon->GetLineOfSightRecord(record).mCode, cLineOfSightRecord::NO_ANSWER);
    EXPECT_FALSE(weapon->HasLineOfSight(target, 0.6f, 1.25f));

    // A shooter and target that hardly moved: within 50 frames no ray, the old answer renewed.
    weapon->mFrame += 60;
    weapon->CastLineOfSight(record);
    ASSERT_EQ(weapon->GetLineOfSightRecord(record).mRayFrame, weapon->mFrame);
    const uint32_t rayFrame = weapon->GetLineOfSightRecord(record).mRayFrame;
    weapon->mFrame += 30;
    weapon->CastLineOfSight(record);
    EXPECT_EQ(weapon->GetLineOfSightRecord(record).mRayFrame, rayFrame) << "no second ray";
    // The renewed answer is dated 12 frames back, and 12 * 0.05 s is 0.6 s. It counts as an old
    // answer and not as a fresh sighting.
    EXPECT_EQ(weapon->GetLineOfSightRecord(record).mResultFrame, weapon->mFrame - 12) << "0.6 s old again";
    // That makes 90 frames since the last real ray.
    weapon->mFrame += 60;
    weapon->CastLineOfSight(record);
    EXPECT_EQ(weapon->GetLineOfSightRecord(record).mRayFrame, weapon->mFrame) << "50 frames on, a new ray";

    // Frame counters that wrapped still age answers.
    weapon->mFrame = 0xffffu;
    weapon->SetLineOfSightResult(target, cLineOfSightRecord::BLOCKED, 0.1f);
    // In 16 bits the counter goes from 0xffff to 3. Only a difference that wraps as well gives the
    // true age of 4 frames, 0.2 s; otherwise the answer would look far too old or lie in the
    // future.
    weapon->mFrame = 0x10003u;
    EXPECT_TRUE(weapon->IsLineOfSightBlocked(target, 5.0f));
}

TEST_F(Targeting, LeadTimeAndCandidateOrder)
{
    const VisVector_cl still(0.0f, 0.0f, 0.0f, 0.0f);
    // The flight takes 1100 / 1000 = 1.1 s and the lead is 0.15 s less. For a target at 50 that
    // would be 0.05 - 0.15, below zero, so it is held at 0.
    EXPECT_NEAR(cWeapon::ComputeLeadTime(VisVector_cl(0, 0, 0), VisVector_cl(1100, 0, 0), still, 1000.0f), 0.95f, 1e-4f);
    EXPECT_FLOAT_EQ(cWeapon::ComputeLeadTime(VisVector_cl(0, 0, 0), VisVector_cl(50, 0, 0), still, 1000.0f), 0.0f)
        << "never negative";
    const float t = cWeapon::ComputeLeadTime(VisVector_cl(0, 0, 0), VisVector_cl(1100, 0, 0),
                                             VisVector_cl(0, 100, 0, 0), 1000.0f);
    EXPECT_GT(t, 0.95f) << "a crossing target needs more lead";
    // This target flees at the bullet's own speed and is never caught, so solving for the meeting
    // time would divide by zero. The result must stay finite.
    EXPECT_TRUE(std::isfinite(cWeapon::ComputeLeadTime(VisVector_cl(0, 0, 0), VisVector_cl(1100, 0, 0),
                                                       VisVector_cl(1000, 0, 0, 0), 1000.0f)));

    cTargetCandidate a{nullptr, 1, 500.0f};
    cTargetCandidate b{nullptr, 1, 500.0f};
    // A sort needs a strict order: two equal elements must answer false both ways, or its
    // behaviour is undefined.
    EXPECT_FALSE(cUnitRegistry::CompareTargets(a, b)) << "equal candidates keep no order either way";
    EXPECT_FALSE(cUnitRegistry::CompareTargets(b, a));
    b.mPriority = 2;
    EXPECT_TRUE(cUnitRegistry::CompareTargets(b, a)) << "priority first";
}

TEST_F(Targeting, ScriptedChoiceModes)
{
    cAiUnit* first = UnitAt(0.0f, 900.0f);
    cAiUnit* nearest = UnitAt(10.0f, 300.0f);
    cAiUnit* third = UnitAt(20.0f, 600.0f);
    // Mode 0 takes the first entry of the list, 1 the nearest, 2 a random one and 3 none. The
    // nearest is added second, so modes 0 and 1 cannot agree by accident.
    for (const int mode : {0, 1, 2, 3})
    {
        SCOPED_TRACE(mode);
        mOwner->SetWeaponTargetChoiceMode(mode);
        // A new weapon starts with an empty list and no target, so nothing carries over from the
        // mode before.
        auto weapon = MakeWeapon(mOwner, "Any");
        for (cAiUnit* unit : {first, nearest, third})
            weapon->AddTarget(unit);
        weapon->UpdateScriptedTarget();
        cRefTargetEntity* chosen = weapon->GetTargetEntity();
        if (mode == 0)
            EXPECT_EQ(chosen, first);
        else if (mode == 1)
            EXPECT_EQ(chosen, nearest);
        else if (mode == 2)
        {
            ASSERT_NE(chosen, nullptr);
            // Any of the three may be picked, so only its staying is checked. Drawing anew each
            // time would still end on the same one in about a third of the runs.
            for (int again = 0; again < 10; ++again)
                weapon->UpdateScriptedTarget();
            EXPECT_EQ(weapon->GetTargetEntity(), chosen) << "the random pick stays while acceptable";
        }
        else
            EXPECT_EQ(chosen, nullptr) << "mode 3 chooses nothing";
    }
    auto empty = MakeWeapon(mOwner, "Any");
    mOwner->SetWeaponTargetChoiceMode(2);
    // At 50000 the unit is far beyond the owner's range of 2000, so the list has an entry but none
    // that is acceptable.
    empty->AddTarget(UnitAt(0.0f, 50000.0f));
    empty->UpdateScriptedTarget();
    EXPECT_EQ(empty->GetTargetEntity(), nullptr) << "no acceptable entry chooses nothing";
}

// The shooter sits at sandbag node 1, which faces west; the sandbag's wall, a solid box of the
// sandbag's own, stands between it and anything west of it.
TEST_F(Targeting, AShooterFiresOverTheSandbagItUsesWhileItShieldsHim)
{
    const VisVector_cl sandbagAt(-12.0f, -15.05f, 0.0f);
    auto* sandbag = Create<cStaticBaseEntity>("cStaticBaseEntity", sandbagAt);
    // The shooter's area lists the sandbag, so its own cover search finds it.
    cRecordingArea area;
    ASSERT_TRUE(ListSandbag(area, sandbag));
    mOwner->SetArea(&area, false);
    // This refers to the sandbag's own cover data, so changing mShootOver in a case changes what
    // the shooter's cover allows.
    cCoverData& cover = *sandbag->GetCoverPoints();
    ASSERT_TRUE(cover.mShootOver);
    vPhysXActorDesc wall;
    wall.mType = vPhysXActorType::Static;
    wall.mPosition = sandbagAt;
    // The owner ties the wall to the sandbag, so a ray that hits it can be matched with the cover
    // the shooter uses.
    wall.mOwner = sandbag;
    wall.mShapes.emplace_back();
    // The box spans x from -17 to -7 and y from about -115 to 85. From the origin, a line at 180
    // degrees passes through it, and one at 250 degrees enters near y = -19, so the wall stands in
    // the way of both targets.
    wall.mShapes.back().mHalfExtents = VisVector_cl(5.0f, 100.0f, 200.0f);
    vPhysXScene& scene = vPhysXModule::GetInstance()->GetScene();
    vPhysXActor* wallActor = scene.CreateActor(wall);
    ASSERT_NE(wallActor, nullptr);

    enum class eSeat { None, InCover, OnTheWay };
    struct cCase
    {
        const char* what;
        eSeat seat;
        bool shootOver;
        float targetDegrees;   // 180: west, shielded; 250: through the wall, off node 1's facing
        uint8_t code;
    };
    const cCase cases[] = {
        {"no cover of his own: the wall blocks", eSeat::None, true, 180.0f, cLineOfSightRecord::BLOCKED},
        {"in the cover, shielded from the target", eSeat::InCover, true, 180.0f, cLineOfSightRecord::CLEAR},
        {"in the cover, the target off its side", eSeat::InCover, true, 250.0f, cLineOfSightRecord::BLOCKED},
        {"on the way to it, whatever the side", eSeat::OnTheWay, true, 250.0f, cLineOfSightRecord::CLEAR},
        {"a cover one cannot shoot over", eSeat::InCover, false, 180.0f, cLineOfSightRecord::BLOCKED},
    };
    cUnitPathFollower& follower = *mOwner->GetPathFollower();
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        cover.mShootOver = c.shootOver;
        if (c.seat == eSeat::InCover)
        {
            // ASSERT macros can expand to more than one statement, so the braces keep this if
            // whole.
            ASSERT_TRUE(follower.EnterCoverAt(sandbag));
        }
        if (c.seat == eSeat::OnTheWay)
        {
            // Running to a node that shields from a foe in the west.
            mOwner->SetTarget(UnitAt(180.0f, 600.0f));
            ASSERT_TRUE(follower.TakeCoverFromTarget());
            ASSERT_EQ(follower.GetFollowState(), cUnitPathFollower::CoverState_MovingToCover);
            ASSERT_EQ(follower.GetCoverEntity(), sandbag);
        }
        // Puts the shooter at the same spot for every case, so the rays differ only by target. It
        // comes after the cover is taken, and the check below makes sure that arriving this way
        // did not turn a run to the cover into being in it.
        mOwner->Teleport(VisVector_cl(0.0f, 0.0f, 0.0f));   // at node 1
        ASSERT_EQ(follower.IsInCover(), c.seat == eSeat::InCover);
        cAiUnit* target = UnitAt(c.targetDegrees, 600.0f);
        ASSERT_NE(target, nullptr);
        // A new weapon per case has no older records, so index 0 belongs to this target.
        auto weapon = MakeWeapon(mOwner, "Sighted");
        weapon->SetMuzzle(VisVector_cl(0.0f, 0.0f, 20.0f, 1.0f));
        EXPECT_FALSE(weapon->HasLineOfSight(target, 0.6f, 1.25f)) << "no answer yet";
        weapon->CastLineOfSight(0);
        EXPECT_EQ(weapon->GetLineOfSightRecord(0).mTarget.Get(), target);
        EXPECT_EQ(weapon->GetLineOfSightRecord(0).mCode, c.code);
        // Gives the cover up, so the next case starts with none.
        follower.ReleaseCover();
    }
    // The area is a local variable the owner was given a pointer to, so it is taken away before it
    // goes out of scope. The scene belongs to the physics module, so the wall is removed by hand.
    mOwner->SetArea(nullptr, false);
    scene.ReleaseActor(wallActor);
}
