// Kills that come later or on a condition: the delayed kill's message sent half a second
// ahead, the self-kill on a player's approach, the chain explosion's wave.
#include "Support/cGameInPlayFixture.h"

#include "ai/units/cAiUnit.h"
#include "entities/cChainExplosionMonitorComponent.h"
#include "entities/cDelayKillComponent.h"
#include "entities/cSelfKill.h"
#include "net/cNetEntityTable.h"
#include "player/cPlayer.h"

#include <gtest/gtest.h>

namespace
{
// Opens what a test sets directly: hit points and the radius.
class cTimedEntity : public cBaseEntity
{
public:
    void SetRadiusForTest(float radius) { mRadius = radius; }
    void ForceHP(float hp) { mHP = hp; }
    void ForceLifeState(int state) { mLifeState = state; }
    const cComponentHandleSlot& GetDelayKillSlot() const { return mDelayKill; }
};

// Drives the timed components by hand on top of the in-play fixture. The three component managers
// are singletons, so records left by one test would still be there in the next if TearDown did not
// reset them.
class TimedKills : public cGameInPlayFixture
{
protected:
    void SetUp() override
    {
        cGameInPlayFixture::SetUp();
        AddClass("Target", 100.0f);
    }

    void TearDown() override
    {
        // The locals of the test body are gone by now, so a player still pointing at a unit built
        // there would hold a dangling pointer.
        MyGameManager::GlobalManager().GetPlayer(0)->SetControlledUnit(nullptr);
        tComponentManager2<cDelayKillComponent>::Instance().Reset();
        tComponentManager2<cSelfKill>::Instance().Reset();
        tComponentManager2<cChainExplosionMonitorComponent>::Instance().Reset();
        cGameInPlayFixture::TearDown();
    }

    // The settings key goes in before ApplyEntityClass, which takes no argument and so depends on
    // what the entity already holds. An id of 0 from Register counts as failure.
    static void Prepare(cBaseEntity& entity, const VisVector_cl& position)
    {
        entity.SetPosition(position);
        entity.SetSettingsKey("Target");
        entity.ApplyEntityClass();
        EXPECT_NE(Net().GetEntityTable()->Register(&entity), 0u);
    }

    // Looks the record up by index and serial together. Null means there is no record now, either
    // because none was made or because it has gone.
    static cDelayKillComponent* DelayKillOf(const cTimedEntity& entity)
    {
        return tComponentManager2<cDelayKillComponent>::Instance().Find(entity.GetDelayKillSlot().mIndex,
                                                                        entity.GetDelayKillSlot().mSerial);
    }

    // One fixed step of the components, with the network's step around it.
    static void GameStep()
    {
        Step([] {
            tComponentManager2<cDelayKillComponent>::Instance().UpdateAll(0.05f);
            tComponentManager2<cSelfKill>::Instance().UpdateAll(0.05f);
            tComponentManager2<cChainExplosionMonitorComponent>::Instance().UpdateAll(0.05f);
        });
    }
};
}

TEST_F(TimedKills, ADelayedKillIsSentHalfASecondAheadAndLandsWhenTheTimeRunsOut)
{
    cTimedEntity target;
    Prepare(target, VisVector_cl(0.0f, 0.0f, 0.0f));
    target.RequestDelayedKill(2.0f);
    int sentAt = -1;
    int deadAt = -1;
    for (int step = 1; step <= 60 && deadAt < 0; ++step)
    {
        GameStep();
        const cDelayKillComponent* kill = DelayKillOf(target);
        // The check follows the step, so sentAt holds the number of steps already run. A record
        // that has vanished counts as sent too.
        if (sentAt < 0 && (!kill || kill->HasKilled()))
            sentAt = step;
        if (target.GetHP() <= 0.0f)
            deadAt = step;
    }
    // 1.5 s is 30 steps; the kill lands 0.5 s (10 network steps) later.
    EXPECT_GE(sentAt, 29);
    // One step either way allows for rounding, as 0.05f is not exact in binary; the death,
    // expected at step 40, is given two.
    EXPECT_LE(sentAt, 31);
    EXPECT_GE(deadAt, 38);
    EXPECT_LE(deadAt, 42);
    EXPECT_EQ(DelayKillOf(target), nullptr) << "the record goes once the time has run out";
}

TEST_F(TimedKills, TheSoonerDelayStaysAndAShortOneIsSentAtOnce)
{
    cTimedEntity later;
    Prepare(later, VisVector_cl(0.0f, 0.0f, 0.0f));
    later.RequestDelayedKill(1.0f);
    // No step runs between the requests and the check, so the delay still reads 1: the later
    // request for 3 s neither replaces it nor adds to it.
    later.RequestDelayedKill(3.0f);
    ASSERT_NE(DelayKillOf(later), nullptr);
    EXPECT_FLOAT_EQ(DelayKillOf(later)->GetDelaySeconds(), 1.0f);
    EXPECT_FALSE(DelayKillOf(later)->HasKilled());

    cTimedEntity soon;
    Prepare(soon, VisVector_cl(100.0f, 0.0f, 0.0f));
    soon.RequestDelayedKill(0.2f);
    ASSERT_NE(DelayKillOf(soon), nullptr);
    EXPECT_TRUE(DelayKillOf(soon)->HasKilled()) << "0.2 s is within the half second: sent at once";
    Steps(6);
    EXPECT_LE(soon.GetHP(), 0.0f);
}

TEST_F(TimedKills, ASelfKillFiresOnTheGroundPlaneWhateverTheHeight)
{
    struct Case
    {
        float x, z;
        bool dies;
    };
    // The radius is 100. The first unit is 99 away on the plane but about 510 in space, and still
    // kills; the second is level with the target and 1 too far out; the third shows that a unit
    // far below counts too.
    const Case cases[] = {{99.0f, 500.0f, true}, {101.0f, 0.0f, false}, {70.0f, -3000.0f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        cTimedEntity target;
        Prepare(target, VisVector_cl(0.0f, 0.0f, 0.0f));
        target.SetSelfKillRadius(100.0f);
        cAiUnit flown;
        flown.SetPosition(VisVector_cl(c.x, 0.0f, c.z));
        MyGameManager::GlobalManager().GetPlayer(0)->SetControlledUnit(&flown);
        GameStep();
        Steps(2);
        EXPECT_EQ(target.GetHP() <= 0.0f, c.dies);
        // The unit is a local of this loop body, so the player must let go of it before it is
        // destroyed.
        MyGameManager::GlobalManager().GetPlayer(0)->SetControlledUnit(nullptr);
        target.SetSelfKillRadius(0.0f);
    }
}

TEST_F(TimedKills, AChainRunsOutwardAtItsSpeedAndSparesTheDying)
{
    cTimedEntity first;
    cTimedEntity far;
    cTimedEntity dying;
    Prepare(first, VisVector_cl(0.0f, 0.0f, 0.0f));
    Prepare(far, VisVector_cl(260.0f, 0.0f, 0.0f));
    Prepare(dying, VisVector_cl(0.0f, 100.0f, 0.0f));
    far.SetRadiusForTest(10.0f);
    dying.ForceLifeState(cBaseEntity::LIFE_DYING);
    cBaseEntity* group[] = {&first, &far, &dying};
    for (cBaseEntity* member : group)
        member->SetChainExplosion(group, 3, 50.0f, 0.0f);
    first.ForceHP(0.0f);
    GameStep();
    ASSERT_NE(DelayKillOf(far), nullptr);
    // The tolerance is just over one 0.05 s step, so a delay already counted down once still
    // passes.
    EXPECT_NEAR(DelayKillOf(far)->GetDelaySeconds(), 5.0f, 0.06f) << "(260 - 10) / 50";
    // At 100 units this one lies nearer than the far one, so the missing record comes from its
    // life state and not from the distance.
    EXPECT_EQ(DelayKillOf(dying), nullptr);

    cTimedEntity slow;
    Prepare(slow, VisVector_cl(0.0f, 0.0f, 0.0f));
    cBaseEntity* pair[] = {&slow, &far};
    const auto& chains = tComponentManager2<cChainExplosionMonitorComponent>::Instance();
    // Compared with this count and not with 0, as monitors of the first group may still be there.
    // The speeds 1.0 and 0.5 then show that the limit itself is refused as well.
    const uint32_t before = chains.GetCount();
    slow.SetChainExplosion(pair, 2, 1.0f, 0.0f);
    slow.SetChainExplosion(pair, 2, 0.5f, 0.0f);
    EXPECT_EQ(chains.GetCount(), before) << "a speed of 1 or below makes no monitor";
}
