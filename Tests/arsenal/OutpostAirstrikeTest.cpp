// The airstrike in the outpost: its path points from the settings, a pass that calls in the
// plane and fires its rockets as it comes in range, and the locked turret group's fate.
#include "core/OutpostPlayFixture.h"

#include "ai/units/cAiUnit.h"
#include "MyGameManager.h"
#include "ai/heli/cAirPlaneOnPath.h"
#include "core/cSettingsDatabase.h"
#include "entities/cVornHelper.h"
#include "mission/cMission.h"
#include "mission/cScriptEventQueue.h"
#include "weapons/cBullet.h"
#include "weapons/cBulletPoolManager.h"
#include "weapons/cWeaponAirstrike.h"

#include "Vision/VisDrawList_cl.h"
#include "Vision/VisPath_cl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// NoFirst has a point 2 but no point 1, NoFourth leaves out point 4, and Strike names no points,
// so each section drives a different case of the path loading. Strike's fire range of 100000 is
// far longer than the default path, so the plane is in range from the first step of a pass.
constexpr const char* SETTINGS = R"(
NoFirst.AirplaneFlyPos_2 = 1/2/3
NoFirst.AirplaneFlyTime = 0
NoFourth.AirplaneFlyPos_1 = -2000/100/200
NoFourth.AirplaneFlyPos_2 = -1000/50/100
NoFourth.AirplaneFlyPos_3 = -400/20/10
NoFourth.AirplaneFlyPos_5 = 500/-20/100
NoFourth.AirplaneFlyPos_6 = 1000/-50/400
NoFourth.AirplaneFlyPos_7 = 1500/-100/900
NoFourth.AirplaneFlyTime = 4
Strike.BulletType = Rocket
Strike.StartSpeed = 1500
Strike.Speed = 1500
Strike.AirplaneRocketCount = 2
Strike.FireRateDelay = 0.1
Strike.AirplaneBulletFireRange = 100000
Strike.AirplaneFlyTime = 6
)";

// Makes Fire and UpdateKind callable from the tests, so that a pass can be started at once and
// stepped by hand, with the state checked between two steps.
class cProbeStrike : public cWeaponAirstrike
{
public:
    explicit cProbeStrike(cAiUnit* owner) : cWeaponAirstrike(owner) {}
    using cWeaponAirstrike::Fire;
    using cWeaponAirstrike::UpdateKind;
};

class OutpostAirstrike : public OutpostPlayFixture
{
protected:
    void RegisterHandlers() override { Bullet_RegisterMessageHandlers(); }

    void SetUp() override
    {
        OutpostPlayFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the lines below would run on a world that failed to load.
        if (HasFatalFailure())
            return;
        // The settings must be in the database before a test calls Load, which looks its section
        // up by name.
        MyGameManager::GlobalManager().GetSettings()->LoadText(SETTINGS, std::strlen(SETTINGS), "airstrike test");
        mOwner = dynamic_cast<cAiUnit*>(ByKey("PlayerEntity"));
        ASSERT_NE(mOwner, nullptr);
    }

    // Counts the lock events now in the script queue. The queue is shared and may hold other
    // events, so the names are compared and the tests look at differences between two counts.
    static int LockEvents()
    {
        const cScriptEventQueue& queue = cScriptEventQueue::Instance();
        int events = 0;
        for (int i = 0; i < queue.GetCount(); ++i)
            events += std::strcmp(queue.Get(i)->mEventName, cWeaponAirstrike::LOCK_EVENT) == 0 ? 1 : 0;
        return events;
    }

    cAiUnit* mOwner = nullptr;
};

// Compares by distance, since points worked out in floats need not match to the last bit.
bool Same(const VisVector_cl& a, const VisVector_cl& b)
{
    return a.GetDistanceTo(b) < 0.01f;
}
}

TEST_F(OutpostAirstrike, PathPointsComeFromTheFirstPointOnAndEachAbsentOneRepeatsTheOneBefore)
{
    std::unique_ptr<cWeapon> built(CreateWeaponByType("Airstrike", mOwner, "NoFirst"));
    ASSERT_NE(dynamic_cast<cWeaponAirstrike*>(built.get()), nullptr);

    cWeaponAirstrike defaults(mOwner);
    defaults.Load("NoFirst");
    // The outer points continue the line of their neighbours: point 0 is 2 P1 - P2, so x is 2 *
    // -3000 + 1500 = -4500, and point 8 is 2 P7 - P6, so x is 2 * 2000 - 1300 = 2700. Point 2
    // stays at its default although the section sets it to 1/2/3, because without a point 1 the
    // section's points are not taken.
    const VisVector_cl expected[] = {{-4500.0f, 850.0f, 500.0f}, {-3000.0f, 550.0f, 300.0f}, {-1500.0f, 250.0f, 100.0f},
                                     {-500.0f, 100.0f, 0.0f},    {100.0f, 0.0f, -50.0f},     {600.0f, -100.0f, 150.0f},
                                     {1300.0f, -300.0f, 550.0f}, {2000.0f, -800.0f, 1200.0f}, {2700.0f, -1300.0f, 1850.0f}};
    for (int i = 0; i < cWeaponAirstrike::PATH_POINTS; ++i)
        EXPECT_TRUE(Same(defaults.GetPathPoint(i), expected[i])) << "point " << i << " keeps its default";
    // The path speed is the share of the path flown in a second, 1 / 5 = 0.2; a fly time of 0 must
    // not reach that division.
    EXPECT_FLOAT_EQ(defaults.GetPathSpeed(), 0.2f) << "a fly time of 0 keeps 5 s";
    EXPECT_FLOAT_EQ(defaults.GetFireRateDelay(), -1.0f);

    cWeaponAirstrike gap(mOwner);
    gap.Load("NoFourth");
    EXPECT_TRUE(Same(gap.GetPathPoint(4), gap.GetPathPoint(3))) << "point 4 repeats point 3";
    EXPECT_TRUE(Same(gap.GetPathPoint(1), VisVector_cl(-2000.0f, 100.0f, 200.0f)));
    // For x this is 2 * -2000 + 1000 = -3000. The ends are worked out from the section's own
    // points, not left at the defaults.
    EXPECT_TRUE(Same(gap.GetPathPoint(0), VisVector_cl(-3000.0f, 150.0f, 300.0f))) << "2 P1 - P2";
    EXPECT_TRUE(Same(gap.GetPathPoint(8), VisVector_cl(2000.0f, -150.0f, 1400.0f))) << "2 P7 - P6";
    EXPECT_FLOAT_EQ(gap.GetPathSpeed(), 0.25f);
}

TEST_F(OutpostAirstrike, APassCallsThePlaneFiresTwoRocketsAndTheLockedTurretsFallOnce)
{
    cBaseEntity* turrets = ByKey("Crate");
    ASSERT_NE(turrets, nullptr);
    // The lock is tied to this object key, so the crate plays the turret group; it must carry the
    // key before the strike fires at it.
    turrets->SetObjectKey(cWeaponAirstrike::LOCK_KEY);
    ASSERT_GT(turrets->GetHP(), 0.0f);

    cProbeStrike strike(mOwner);
    strike.Load("Strike");
    ASSERT_TRUE(strike.TakesBullets());
    strike.SetTarget(turrets);
    const int eventsBefore = LockEvents();
    strike.Fire();
    ASSERT_NE(strike.GetPlane(), nullptr) << "the plane is called in";
    EXPECT_TRUE(strike.GetPlane()->IsRunning());
    ASSERT_NE(strike.GetPath(), nullptr);
    // The nine path points give seven nodes: the two outer points, 0 and 8, are not nodes of the
    // path.
    EXPECT_EQ(strike.GetPath()->GetPathNodeCount(), 7);
    EXPECT_FLOAT_EQ(strike.GetHeat(), 1.0f);
    EXPECT_TRUE(strike.IsOverheated()) << "the cool-down spaces the passes";
    EXPECT_FALSE(strike.IsLockEventPending());
    // Firing at the locked group arms the countdown in full; the loop below runs it down by one
    // with each UpdateKind.
    EXPECT_EQ(strike.GetKillCountdown(), cWeaponAirstrike::KILL_STEPS);
    EXPECT_LE(LockEvents() - eventsBefore, 1);

    std::vector<int> rocketSteps;
    for (int step = 1; step <= cWeaponAirstrike::KILL_STEPS; ++step)
    {
        const int before = strike.GetRocketsFired();
        strike.UpdateKind();
        if (strike.GetRocketsFired() > before)
            rocketSteps.push_back(step);
        // The last step is left out because the kill falls due there; up to then the rockets alone
        // must not have destroyed the group.
        if (step < cWeaponAirstrike::KILL_STEPS)
        {
            EXPECT_GT(turrets->GetHP(), 0.0f) << step;
        }
    }
    // A step is 0.05 s, so the first rocket leaves at step 1 and the second 0.1 s later at step 3.
    // The rocket count of 2 then ends the shooting, though many steps remain.
    EXPECT_EQ(rocketSteps, (std::vector<int>{1, 3})) << "0.05 and 0.15 s into the shooting";
    EXPECT_EQ(strike.GetRocketsFired(), 2);
    ASSERT_TRUE(PlayUntil([&] { return turrets->GetHP() <= 0.0f; }, 5)) << "killed 20 steps after the lock";

    cAirPlaneOnPath* plane = strike.GetPlane();
    const int eventsAfterFirst = LockEvents();
    strike.Fire();
    EXPECT_EQ(strike.GetPlane(), plane) << "the same plane flies every pass";
    EXPECT_EQ(LockEvents(), eventsAfterFirst) << "the lock event fires once";
    // The second pass has the same target, yet a countdown still at 0 shows that the lock is not
    // armed again.
    EXPECT_EQ(strike.GetKillCountdown(), 0);
}

TEST_F(OutpostAirstrike, TheCalledPlaneVanishesAtTheLevelsFarClip)
{
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    ASSERT_NE(mission, nullptr);
    mission->SetFarClip(4321.0f);
    const auto* gun = dynamic_cast<const cPhysXEntity*>(ByKey("Gun1"));
    ASSERT_NE(gun, nullptr);
    // The expected distance is read from an entity of the level after the mission's clip is set,
    // so the test asks that plane and gun agree and does not rely on 4321 itself.
    const float levelClip = gun->GetFarClipDistance();
    ASSERT_GT(levelClip, 0.0f);

    cProbeStrike strike(mOwner);
    strike.Load("Strike");
    strike.SetTarget(ByKey("Warehouse"));
    strike.Fire();
    ASSERT_NE(strike.GetPlane(), nullptr);
    EXPECT_FLOAT_EQ(strike.GetPlane()->GetFarClipDistance(), levelClip);
}

TEST_F(OutpostAirstrike, TheEditorShowsThePassAsACurveItsLegsAndAMarkAtEachNode)
{
    cProbeStrike strike(mOwner);
    strike.Load("Strike");
    strike.SetTarget(ByKey("Warehouse"));
    Vision::SetEditorState(true, 1);
    // The outpost's editor helper gates debug drawing; the level designer switches it on.
    cVornHelper* helper = cVornHelper::GetCurrent();
    ASSERT_NE(helper, nullptr);
    // The helper can only toggle, so it is switched just when drawing is off, and the flag lets
    // the end of the test put the old state back.
    const bool toggled = !cVornHelper::AllowsDebugDraw();
    if (toggled)
        helper->ToggleDebugDraw();
    // The frame's line list is shared and grows with each draw, so it is emptied before each
    // DebugDraw to count that call's lines alone.
    VisDrawList_cl::Frame().Clear();
    strike.DebugDraw();
    EXPECT_EQ(VisDrawList_cl::Frame().GetLineCount(), 3 + 1) << "before a pass: the common lines alone";

    strike.Fire();
    const VisPath_cl* path = strike.GetPath();
    ASSERT_NE(path, nullptr);
    VisDrawList_cl::Frame().Clear();
    strike.DebugDraw();
    const VisDrawList_cl& lines = VisDrawList_cl::Frame();
    ASSERT_EQ(lines.GetLineCount(), 4 + 50 + 6 + 7);
    // The curve runs from the first node to the last.
    EXPECT_TRUE(Same(lines.GetLine(4)->mStart, path->GetNodeWorldPosition(0)));
    EXPECT_TRUE(Same(lines.GetLine(53)->mEnd, path->GetNodeWorldPosition(6)));
    // Each node's mark stands 100 below to 100 above it.
    const VisDebugLine* mark = lines.GetLine(lines.GetLineCount() - 1);
    const VisVector_cl last = path->GetNodeWorldPosition(6);
    EXPECT_TRUE(Same(mark->mStart, last - VisVector_cl(0.0f, 0.0f, 100.0f, 0.0f)));
    EXPECT_TRUE(Same(mark->mEnd, last + VisVector_cl(0.0f, 0.0f, 100.0f, 0.0f)));
    if (toggled)
        helper->ToggleDebugDraw();
    Vision::SetEditorState(false, 0);
    VisDrawList_cl::Frame().Clear();
}
