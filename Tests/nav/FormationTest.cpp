// Formations: members that run ahead of the group's centre slow down; with distances kept,
// members behind their place catch up. Membership follows the units through the registry.
#include "ai/units/AiUnitTestSupport.h"

#include "ai/nav/FormationCommands.h"
#include "ai/nav/cFormation.h"
#include "ai/nav/cSimpleDriverWithAvoidance.h"
#include "ai/ground/cTankAI.h"
#include "ai/ground/cTankDriver.h"
#include "net/cNetworkManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Unit() sets settingsKey to "Tank", the prefix used here, so these units take their mRange of 500
// from this text.
constexpr const char* SETTINGS = R"(
Tank.mRange = 500
)";

class Formation : public AiUnitFixture
{
protected:
    Formation() : AiUnitFixture(SETTINGS) {}

    void SetUp() override
    {
        AiUnitFixture::SetUp();
        // When the base set-up fails, the network state is never read. GoogleTest still runs
        // TearDown, which then writes back the initial value of mPreviousState, STATE_NO_SESSION.
        if (HasFatalFailure())
            return;
        mPreviousState = Net().GetState();
        Net().SetState(cNetworkManager::STATE_IN_GAME);
    }

    void TearDown() override
    {
        // The network manager is reached through the global manager, so the state and queues must
        // be put back here or they would carry over into the next test.
        Net().SetState(mPreviousState);
        Net().ClearQueues();
        AiUnitFixture::TearDown();
    }

    static cNetworkManager& Net() { return *MyGameManager::GlobalManager().GetNetworkManager(); }
    // The centre is cached per network frame: moves show from the next frame on.
    static void NextFrame() { Net().Update(); }

    // A unit facing +x, named "u<n>" in order of making.
    cAiUnit* Unit(float x, float y = 0.0f)
    {
        // The number is the count before the push, so the first unit of a test is "u0". The string
        // is stored in mNames before its pointer goes into the description, which keeps the
        // pointer valid during the MakeUnit call.
        mNames.push_back("u" + std::to_string(mNames.size()));
        cUnitDesc desc;
        desc.position = VisVector_cl(x, y, 0.0f);
        desc.settingsKey = "Tank";
        desc.scriptId = mNames.back().c_str();
        return MakeUnit(desc);
    }

    // Each move ends with a network frame, because a centre already computed in this frame would
    // hide the new position from the next speed query.
    static void Move(cAiUnit* unit, float x, float y = 0.0f)
    {
        unit->SetPosition(VisVector_cl(x, y, 0.0f));
        NextFrame();
    }

    std::vector<std::string> mNames;
    int mPreviousState = cNetworkManager::STATE_NO_SESSION;
};
}

TEST_F(Formation, SpeedFactorsFollowTheMembersPlaceAroundTheCentre)
{
    struct cCase
    {
        const char* name;
        bool keepDistance;
        float captured[2];   // x of the unit and of the other member when distances are captured
        float now[4];        // unit x, y and other x, y when asked
        float speed;
        float factor;
    };
    // Taking 300 as the full range, as the second row does, 150 ahead is 0.5 of it. Slowing starts
    // past 0.3, so the excess of 0.2 out of 0.7 takes that share of 0.9 off the speed and leaves
    // 0.743. At 60 the share is 0.2, below the start, and nothing changes. At 300 the whole 0.9
    // goes and 0.1 remains.
    const cCase cases[] = {
        {"150 ahead of the centre", false, {0, 0}, {150, 0, -150, 0}, 100, 1.0f - 0.2f / 0.7f * 0.9f},
        {"a full range ahead", false, {0, 0}, {300, 0, -300, 0}, 100, 0.1f},
        {"60 ahead", false, {0, 0}, {60, 0, -60, 0}, 100, 1.0f},
        {"100 to the side, level", false, {0, 0}, {0, 100, 0, -100}, 100, 1.0f},
        {"behind is never sped up", false, {0, 0}, {-150, 0, 150, 0}, 100, 1.0f},
        {"a rear member 12 behind its place", true, {-40, 40}, {-64, 0, 40, 0}, 100, 1.0f + 2.0f / 31.0f},
        {"the same, faster", true, {-40, 40}, {-64, 0, 40, 0}, 400, 1.0f + 2.0f / 51.0f},
        {"30 behind its place is capped", true, {-40, 40}, {-100, 0, 40, 0}, 100, 1.2f},
        {"a front member lagging is not sped up", true, {40, -40}, {0, 0, -40, 0}, 100, 1.0f},
        {"25 ahead of its place", true, {40, -40}, {90, 0, -40, 0}, 100, 1.0f - 20.0f / 31.0f},
        {"below a speed of 1 nothing changes", false, {0, 0}, {300, 0, -300, 0}, 0.5f, 1.0f},
    };
    for (const cCase& c : cases)
    {
        // A new formation and two new units per row keep one row's offsets and cached centre out
        // of the next. The other member is added first and takes slot 0, so the unit asked about
        // is a later member.
        cFormation formation;
        cAiUnit* unit = Unit(c.captured[0]);
        cAiUnit* other = Unit(c.captured[1]);
        ASSERT_TRUE(formation.AddUnit(other));
        ASSERT_TRUE(formation.AddUnit(unit));
        // Distances are captured by this call, so it must come after both members have joined and
        // before they move. Captured at -40 and 40, the centre is 0. With the unit at -64 the
        // centre becomes -12, the unit is 52 behind it instead of 40, and so 12 behind its place.
        // The expected 2/31 counts the part beyond 10. For 30 behind, 20/31 would give 1.645,
        // which the cap holds at 1.2.
        formation.SetKeepDistance(c.keepDistance, 1.0f);
        Move(unit, c.now[0], c.now[1]);
        Move(other, c.now[2], c.now[3]);
        // Despite its name, GetSpeedFactor returns the adjusted speed and not a ratio, hence the
        // expected value of speed times factor. The tolerance scales with the speed, so the 0.5
        // row is held as strictly as the 400 row.
        EXPECT_NEAR(formation.GetSpeedFactor(*unit, c.speed), c.speed * c.factor, 1e-3f * c.speed) << c.name;
    }
    // About the values the table computes.
    EXPECT_NEAR(1.0f - 0.2f / 0.7f * 0.9f, 0.743f, 1e-3f);
    EXPECT_NEAR(1.0f - 20.0f / 31.0f, 0.355f, 1e-3f);
}

TEST_F(Formation, LoneMembersOutsidersAndBrokenDistanceFactorsLeaveSpeedsSafe)
{
    cFormation formation;
    cAiUnit* alone = Unit(500);
    ASSERT_TRUE(formation.AddUnit(alone));
    EXPECT_FLOAT_EQ(formation.GetSpeedFactor(*alone, 100.0f), 100.0f) << "one member";

    cAiUnit* rear = Unit(-40);
    // The lone member comes to 40 so that, with the rear unit at -40, the centre is 0 and each
    // stands 40 from it, the same layout as the kept-distance rows of the speed table.
    Move(alone, 40);
    ASSERT_TRUE(formation.AddUnit(rear));
    cAiUnit* outsider = Unit(1000);
    formation.SetKeepDistance(true, 1.0f);
    EXPECT_FLOAT_EQ(formation.GetSpeedFactor(*outsider, 100.0f), 100.0f) << "not a member";

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Negative and non-finite factors must all read back as 0. The table's divisor of 31 at speed
    // 100 and factor 1 fits 1 + 30 * factor, which -1/30 would turn into zero. At factor 0 the
    // divisor would be 1, so 12 behind gives 1 + 2, and the cap brings that to 1.2, or a speed of
    // 120.
    for (const float factor : {-1.0f / 30.0f, -5.0f, nan, std::numeric_limits<float>::infinity()})
    {
        formation.SetKeepDistance(true, factor);
        EXPECT_EQ(formation.GetDistanceFactor(), 0.0f) << factor;
        Move(rear, -64);
        const float speed = formation.GetSpeedFactor(*rear, 100.0f);
        EXPECT_TRUE(std::isfinite(speed)) << factor;
        EXPECT_FLOAT_EQ(speed, 120.0f) << "counted as 0 the correction is at its strongest";
        // Putting the rear unit back on its place gives the next factor the same starting
        // distances of 40 on either side of the centre.
        Move(rear, -40);
    }
}

TEST_F(Formation, MembersJoinOnceMoveBetweenFormationsAndSpreadTheirPlaceWhenLeaving)
{
    cFormation first;
    cFormation second;
    cAiUnit* a = Unit(0);
    cAiUnit* b = Unit(-30);
    cAiUnit* c = Unit(-60);
    ASSERT_TRUE(first.AddUnit(a));
    ASSERT_TRUE(first.AddUnit(a));
    EXPECT_EQ(first.GetMemberCount(), 1u) << "twice is once";
    ASSERT_TRUE(first.AddUnit(b));
    ASSERT_TRUE(first.AddUnit(c));
    EXPECT_EQ(a->GetFormation(), &first);
    EXPECT_EQ(a->GetBehaviourPhase(), uint32_t(cAiUnit::BEHAVIOUR_PERIOD_STEPS)) << "its behaviour runs next step";

    // An offset is the centre minus the member's place along its heading, so it is negative for
    // members in front and positive for those behind. Members keep the order in which they were
    // added, which makes index 0 the unit a and index 2 the unit c.
    first.SetKeepDistance(true, 1.0f);   // centre -30: offsets -30, 0, 30
    EXPECT_NEAR(first.GetMember(0).mOffset, -30.0f, 1e-3f);
    EXPECT_NEAR(first.GetMember(2).mOffset, 30.0f, 1e-3f);
    // Joining a second formation takes the unit out of the first. Its offset of 30 is shared as 15
    // each, turning -30 and 0 into -15 and 15. The sum stays 0, and the values match the offsets
    // from the new centre at -15.
    ASSERT_TRUE(second.AddUnit(c));
    EXPECT_EQ(c->GetFormation(), &second);
    ASSERT_EQ(first.GetMemberCount(), 2u);
    EXPECT_NEAR(first.GetMember(0).mOffset, -15.0f, 1e-3f) << "the leaver's 30 spread over two";
    EXPECT_NEAR(first.GetMember(1).mOffset, 15.0f, 1e-3f);

    // The unit c now belongs to the second formation, so removal through the first must leave its
    // formation pointer alone. Clearing it regardless would leave the second formation listing a
    // unit that no longer names it.
    first.RemoveUnit(c);   // no longer a member: nothing changes
    EXPECT_EQ(c->GetFormation(), &second);
    EXPECT_EQ(first.GetMemberCount(), 2u);
    c->LeaveFormation();
    EXPECT_EQ(c->GetFormation(), nullptr);
    EXPECT_EQ(second.GetMemberCount(), 0u);
}

TEST_F(Formation, AThirtyThirdMemberIsRefusedAndStaysWhereItWas)
{
    cFormation full;
    cFormation home;
    for (uint32_t i = 0; i < cFormation::MAX_MEMBERS; ++i)
        ASSERT_TRUE(full.AddUnit(Unit(float(i) * 10.0f))) << i;
    cAiUnit* extra = Unit(-100);
    ASSERT_TRUE(home.AddUnit(extra));
    // The refusal has to come before the unit is taken out of its old formation. Otherwise a full
    // target would leave it a member of neither, and the checks on home below would fail.
    EXPECT_FALSE(full.AddUnit(extra));
    EXPECT_FALSE(full.AddUnit(Unit(-200)));
    EXPECT_EQ(full.GetMemberCount(), cFormation::MAX_MEMBERS);
    EXPECT_EQ(extra->GetFormation(), &home);
    EXPECT_EQ(home.GetMemberCount(), 1u);
    EXPECT_EQ(full.FindSlot(*extra), -1);
}

TEST_F(Formation, ADeadLeaderGivesSlotZeroToTheLastMember)
{
    cFormation formation;
    cAiUnit* leader = Unit(0);
    cAiUnit* middle = Unit(-30);
    cAiUnit* last = Unit(-60);
    for (cAiUnit* unit : {leader, middle, last})
        ASSERT_TRUE(formation.AddUnit(unit));
    (void)leader->SetLifeState(cBaseEntity::LIFE_DEAD);
    ASSERT_EQ(leader->GetLifeState(), cBaseEntity::LIFE_DEAD);
    // The centre update is what drops dead members. The last member fills the freed slot instead
    // of the others moving up, so slots 0, 1, 2 become last, middle. A slot number therefore does
    // not stay with a unit once a member has been dropped.
    formation.UpdateCentre();
    ASSERT_EQ(formation.GetMemberCount(), 2u);
    EXPECT_EQ(formation.FindSlot(*last), 0);
    EXPECT_EQ(formation.FindSlot(*middle), 1);
    // Holding slot 0 does not by itself mean a null formation pointer: the first unit added in the
    // membership test still names its formation. The pointer is null here for a member that was
    // promoted to the slot.
    EXPECT_EQ(last->GetFormation(), nullptr) << "it leads and no longer follows";
    EXPECT_EQ(middle->GetFormation(), &formation);
    EXPECT_EQ(leader->GetFormation(), nullptr) << "the dropped leader names no formation";
    EXPECT_NEAR(formation.GetCentre().x, -45.0f, 1e-3f) << "the centre of those left";
}

TEST_F(Formation, NamedCommandsFillAndEmptyTheRegistrysFormations)
{
    cAiUnit* a = Unit(0);
    cAiUnit* b = Unit(10);
    ASSERT_TRUE(a && b);
    // The count of units found decides whether a formation is made, so a name that matches nothing
    // leaves no empty formation in the registry.
    EXPECT_EQ(Formation_AddUnitsByName("nobody", "squad", 100.0f), 0);
    EXPECT_EQ(Registry()->FindFormation("squad"), nullptr) << "nothing named, nothing made";

    // Names are separated by semicolons. They are the ones Unit() generates, so the order of the
    // two Unit calls above decides which pointer is "u0" and which is "u1".
    EXPECT_EQ(Formation_AddUnitsByName("u0;u1", "squad", 0.0f), 2);
    cFormation* squad = Registry()->FindFormation("squad");
    ASSERT_NE(squad, nullptr);
    EXPECT_EQ(squad->GetMemberCount(), 2u);
    EXPECT_FLOAT_EQ(squad->GetRange(), cFormation::DEFAULT_RANGE) << "a range of 0 keeps the range";
    EXPECT_EQ(Formation_AddUnitsByName("u1", "Squad", 150.0f), 1);
    cFormation* other = Registry()->FindFormation("Squad");
    ASSERT_NE(other, squad) << "letter case names another formation";
    EXPECT_FLOAT_EQ(other->GetRange(), 150.0f);
    EXPECT_EQ(b->GetFormation(), other);
    EXPECT_EQ(squad->GetMemberCount(), 1u);

    // The result counts the units named, not the members removed: "u1" has already moved to the
    // other formation, yet the answer is 2. The emptied formation stays in the registry.
    EXPECT_EQ(Formation_RemoveUnitsByName("u0;u1", "squad"), 2);
    EXPECT_EQ(squad->GetMemberCount(), 0u);
    EXPECT_EQ(b->GetFormation(), other) << "not a member of squad: left alone";

    // After this call squad and other point to freed formations and must not be used. The units
    // live on, so their formation pointers have to be reset.
    Registry()->Clear();
    EXPECT_EQ(Registry()->GetFormationCount(), 0u);
    EXPECT_EQ(b->GetFormation(), nullptr) << "freed formations release their members";
}

TEST_F(Formation, TheCentreIsComputedOnceANetworkFrame)
{
    cFormation formation;
    cAiUnit* a = Unit(0);
    cAiUnit* b = Unit(100);
    ASSERT_TRUE(formation.AddUnit(a));
    ASSERT_TRUE(formation.AddUnit(b));
    formation.UpdateCentre();
    EXPECT_NEAR(formation.GetCentre().x, 50.0f, 1e-3f);
    // SetPosition is called directly because Move would also advance the network frame. The true
    // centre is now 150, but the update in the same frame must still answer 50.
    b->SetPosition(VisVector_cl(300.0f, 0.0f, 0.0f));
    formation.UpdateCentre();
    EXPECT_NEAR(formation.GetCentre().x, 50.0f, 1e-3f) << "the same frame keeps its centre";
    NextFrame();
    formation.UpdateCentre();
    EXPECT_NEAR(formation.GetCentre().x, 150.0f, 1e-3f);
}

TEST_F(Formation, WalkingMembersKeepTheFormationsPaceAndVehiclesKnowTheyAreMembers)
{
    // Soldiers on foot: the one 150 ahead of the centre walks at 0.743 of the pace of the one
    // behind, who is never slowed.
    cFormation formation;
    cAiUnit* behind = Unit(-150);
    cAiUnit* ahead = Unit(150);
    ASSERT_TRUE(behind && ahead);
    std::vector<cSimpleDriverWithAvoidance*> drivers;
    for (cAiUnit* unit : {behind, ahead})
    {
        auto owned = std::make_unique<cSimpleDriverWithAvoidance>(*unit);
        // Ownership passes to the unit in SetDriver, so a plain pointer is kept for stepping the
        // driver afterwards.
        cSimpleDriverWithAvoidance* driver = owned.get();
        unit->SetDriver(std::move(owned));
        driver->SetCanFollowTerrain(false);
        driver->SetFollowTerrain(false);
        driver->SetBaseMaxSpeed(100.0f);
        driver->Stop(false);
        driver->SetRunning(true);
        cRoutePoint far;
        far.mPosition = VisVector_cl(5000.0f, 0.0f, 0.0f);
        ASSERT_TRUE(driver->GetRoute().AddPoint(far));
        driver->StartRoute(true);
        drivers.push_back(driver);
    }
    ASSERT_TRUE(formation.AddUnit(behind));
    ASSERT_TRUE(formation.AddUnit(ahead));
    NextFrame();
    // Both drivers are stepped before the frame advances, so they work from the same cached centre
    // and the order of the two does not affect their pace.
    for (int frame = 0; frame < 2; ++frame)
    {
        for (cSimpleDriverWithAvoidance* driver : drivers)
            driver->Update(cDriver::STEP_SECONDS);
        NextFrame();
    }
    const float walkedBehind = behind->GetPosition().x + 150.0f;
    const float walkedAhead = ahead->GetPosition().x - 150.0f;
    // Stops the test before the division below if the rear soldier has hardly moved, since a ratio
    // of two tiny distances would say nothing.
    ASSERT_GT(walkedBehind, 1.0f);
    EXPECT_NEAR(walkedAhead / walkedBehind, 1.0f - 0.2f / 0.7f * 0.9f, 0.01f);
    behind->LeaveFormation();

    // A vehicle's driver holds the member flag exactly while the unit is in a formation.
    cUnitDesc desc;
    desc.className = "cTankAI";
    desc.settingsKey = "Tank";
    cAiUnit* tank = MakeUnit(desc);
    ASSERT_NE(tank, nullptr);
    auto* driver = dynamic_cast<cTankDriver*>(tank->GetDriver());
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->GetStateFlags() & cTankDriver::STATE_FORMATION, 0);
    ASSERT_TRUE(formation.AddUnit(tank));
    EXPECT_NE(driver->GetStateFlags() & cTankDriver::STATE_FORMATION, 0);
    cFormation other;
    // The move both leaves one formation and joins another. The flag must end up set, so the
    // clearing that goes with leaving may not come after the setting that goes with joining.
    ASSERT_TRUE(other.AddUnit(tank));
    EXPECT_NE(driver->GetStateFlags() & cTankDriver::STATE_FORMATION, 0) << "moved to another formation";
    tank->LeaveFormation();
    EXPECT_EQ(driver->GetStateFlags() & cTankDriver::STATE_FORMATION, 0);
}
