// A missile launched at a unit: the unit's behaviour hears of it, a player flying a helicopter
// hears the lock warning, and every step of its flight puts it on that player's HUD list of
// incoming missiles. Shells and other pools warn nobody.
#include "ai/units/AiUnitTestSupport.h"

#include "MyGameManager.h"
#include "ai/behaviours/StateMachineTables.h"
#include "ai/heli/cHeliAI.h"
#include "msggen/msGenCreateBullet.h"
#include "net/cNetEntityTable.h"
#include "player/cPlayer.h"
#include "ui/cPlayerHud.h"
#include "weapons/BulletTypes.h"
#include "weapons/cBullet.h"
#include "weapons/cBulletClass.h"
#include "weapons/cBulletPoolManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// The three bullet classes fly alike and differ in what decides a warning: Missile is a rocket
// that can be detected, Hidden is a rocket with Detectable set to 0, and Shell is not a rocket.
constexpr const char* SETTINGS = R"(
Missile.BulletType = Rocket
Missile.IsHoming = 1
Missile.Speed = 300
Missile.LifeTime = 10
Hidden.BulletType = Rocket
Hidden.Detectable = 0
Hidden.Speed = 300
Hidden.LifeTime = 10
Shell.BulletType = MortarShell
Shell.Speed = 300
Shell.LifeTime = 10
Gunship.EntityClass = Unit_Helicopter
Sound.SamLock = "cockpit/sam_lock"
)";

// A real behaviour whose table entries are borrowed: SetUp replaces its functions with the two
// below, so that the tests see what a unit is told.
constexpr int32_t LISTENING_BEHAVIOUR = ab_Wandering;
cBullet* gHeard = nullptr;
int gNotices = 0;

void IgnoreUpdate(cAiUnit&) {}

// Counts only the events that come with a bullet, so any other event sent to the unit leaves the
// result alone.
int32_t RecordBullet(cAiUnit& unit)
{
    if (unit.GetNoticeBullet())
    {
        gHeard = unit.GetNoticeBullet();
        ++gNotices;
    }
    return 0;
}

class MissileWarning : public AiUnitFixture
{
protected:
    MissileWarning() : AiUnitFixture(SETTINGS) {}

    void SetUp() override
    {
        AiUnitFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the failure has to
        // be checked here before going on.
        if (HasFatalFailure())
            return;
        // The table is shared by the process, so the functions are saved before they are replaced
        // and TearDown puts them back.
        mSavedUpdate = StateMachine_GetUpdateFunction(LISTENING_BEHAVIOUR);
        mSavedEvent = StateMachine_GetEventFunction(LISTENING_BEHAVIOUR);
        ASSERT_TRUE(StateMachine_SetFunctions(LISTENING_BEHAVIOUR, &IgnoreUpdate, &RecordBullet));
        cBulletPoolManager::Create();
        ASSERT_TRUE(cBulletPoolManager::Exists());
        mPlayer = MyGameManager::GlobalManager().GetPlayer(0);
        ASSERT_NE(mPlayer, nullptr);
        ASSERT_NE(mPlayer->GetHud(), nullptr);
        gHeard = nullptr;
        gNotices = 0;
    }

    void TearDown() override
    {
        // Still null when SetUp stopped early. Otherwise the player has to let go of the unit
        // before the base class clears up.
        if (mPlayer)
            mPlayer->SetControlledUnit(nullptr);
        cBulletPoolManager::Destroy();
        (void)StateMachine_SetFunctions(LISTENING_BEHAVIOUR, mSavedUpdate, mSavedEvent);
        AiUnitFixture::TearDown();
    }

    cAiUnit* Target(bool helicopter)
    {
        cUnitDesc desc;
        desc.className = helicopter ? "cHeliAI" : "cAiUnit";
        desc.team = "Player";
        desc.settingsKey = helicopter ? "Gunship" : "";
        desc.position = VisVector_cl(2000.0f, 0.0f, 300.0f);
        cAiUnit* unit = MakeUnit(desc);
        if (!unit)
            return nullptr;
        EXPECT_TRUE(unit->SetStateMachine(LISTENING_BEHAVIOUR));
        // Launch names its target by net ID, so a unit without one could not be found. One that
        // already has an ID is not registered again.
        if (unit->GetNetId() == 0)
            (void)cNetEntityTable::Instance()->Register(unit);
        return unit;
    }

    // A bullet of the class launched from the origin toward the target, which it has as its target.
    static cBullet* Launch(const char* key, int pool, const cAiUnit& target)
    {
        cNetEntityTable& table = *cNetEntityTable::Instance();
        cMsgCreateBullet msg;
        // The message is filled in as for a launch on this machine: a fresh ID, the local flag and
        // the local peer as sender. The bullet starts at the target's height and flies at 300
        // along x, straight toward the unit at x = 2000.
        msg.mBulletID = table.AllocateId();
        msg.mIsLocal = true;
        msg.mSenderPeer = table.GetLocalPeerIndex();
        msg.mBulletType = static_cast<uint8_t>(pool);
        msg.mCreatePhysics = true;
        msg.mPos = VisVector_cl(0.0f, 0.0f, 300.0f, 1.0f);
        msg.mVel = VisVector_cl(300.0f, 0.0f, 0.0f, 1.0f);
        msg.mTargetType = cMsgCreateBullet::TARGET_ENTITY;
        msg.mTargetID = target.GetNetId();
        cBulletClass* bulletClass = CreateBulletClass(key);
        EXPECT_NE(bulletClass, nullptr) << key;
        return cBullet::LaunchFromMessage(msg, bulletClass, nullptr, nullptr);
    }

    tFsmUpdateFunction mSavedUpdate = nullptr;
    tFsmEventFunction mSavedEvent = nullptr;
    cPlayer* mPlayer = nullptr;
};
}

// The rows separate three effects. The unit hears of a detectable rocket whoever controls it; the
// lock sounds only if that unit is also a helicopter flown by the player; and the HUD records
// whatever is aimed at the player's unit, even the undetectable rocket and the shell.
TEST_F(MissileWarning, OnlyADetectableRocketAtAPlayersHelicopterSoundsTheLockAndEveryTargetHearsIt)
{
    struct cCase
    {
        const char* what;
        const char* bulletClass;
        int pool;
        bool helicopter;
        bool playerFlies;
        bool heard;
        bool cue;
        bool incoming;
    };
    const cCase cases[] = {
        {"a missile at a player's helicopter", "Missile", BULLET_POOL_ROCKET, true, true, true, true, true},
        {"a missile at a computer's helicopter", "Missile", BULLET_POOL_ROCKET, true, false, true, false, false},
        {"a missile at a player's ground unit", "Missile", BULLET_POOL_ROCKET, false, true, true, false, true},
        {"an undetectable rocket", "Hidden", BULLET_POOL_ROCKET, true, true, false, false, true},
        {"a shell", "Shell", BULLET_POOL_MORTAR, true, true, false, false, true},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        cAiUnit* target = Target(c.helicopter);
        ASSERT_NE(target, nullptr);
        ASSERT_NE(target->GetNetId(), 0u);
        mPlayer->SetControlledUnit(c.playerFlies ? target : nullptr);
        // A sounding warning would hide a second one.
        for (int i = 0; i < 200; ++i)
            mPlayer->StepSamLockCue();
        cPlayerHud& hud = *mPlayer->GetHud();
        // Frees the records left from the previous row, so that the counts below belong to this
        // bullet.
        hud.Update(0.02f);
        gHeard = nullptr;
        gNotices = 0;
        // The count of starts runs on from row to row, so the check uses the difference.
        const int cues = mPlayer->GetSamLockSound().GetStartCount();

        cBullet* bullet = Launch(c.bulletClass, c.pool, *target);
        ASSERT_NE(bullet, nullptr);
        EXPECT_EQ(bullet->GetTarget(), target);
        // Checked before the first step of flight: the notice and the lock sound belong to the
        // launch itself.
        EXPECT_EQ(gNotices, c.heard ? 1 : 0);
        EXPECT_EQ(gHeard, c.heard ? bullet : nullptr);
        EXPECT_EQ(mPlayer->GetSamLockSound().GetStartCount() - cues, c.cue ? 1 : 0);

        // Each step of flight: one record, at the missile, freed by the HUD's frame.
        const int records = hud.GetIncomingMissileCount();
        for (int step = 0; step < 3; ++step)
        {
            bullet->ThinkFunction();
            EXPECT_EQ(hud.CountActiveIncomingMissiles(), c.incoming ? 1 : 0) << step;
            if (c.incoming)
            {
                // On an empty list the first step adds record 0, and max(0, 1) - 1 picks it. With
                // one freed record in the list, that record is reused and the index is 0 again.
                const cPlayerHud::cIncomingMissile& record = hud.GetIncomingMissile(std::max(records, 1) - 1);
                EXPECT_TRUE(record.mActive);
                EXPECT_NEAR(record.mPosition[0], bullet->GetPosition().x, 1.0f);
            }
            // Frees the record of this step; without it the next step would add a second one and
            // the count would be 2.
            hud.Update(0.02f);
        }
        EXPECT_LE(hud.GetIncomingMissileCount(), std::max(records, 1)) << "freed records are reused";
        // Ends the flight before the next row, so that this missile adds nothing to the HUD there.
        bullet->ReturnToPool();
        mPlayer->SetControlledUnit(nullptr);
    }
}

// The loop adds 35 positions with x from 0 to 34. The first 32 fill the list; 32, 33 and 34 then
// replace records 0, 1 and 2, which leaves x = 3 in record 3 as the oldest.
TEST(IncomingMissileList, AFullListOf32ReusesTheOldestRecord)
{
    cPlayerHud hud;
    for (int i = 0; i < cPlayerHud::MAX_INCOMING_MISSILES + 3; ++i)
        hud.AddIncomingMissile(VisVector_cl(static_cast<float>(i), 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(hud.GetIncomingMissileCount(), cPlayerHud::MAX_INCOMING_MISSILES);
    EXPECT_EQ(hud.CountActiveIncomingMissiles(), cPlayerHud::MAX_INCOMING_MISSILES);
    // The three newest took the places of the three oldest.
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_FLOAT_EQ(hud.GetIncomingMissile(slot).mPosition[0], static_cast<float>(32 + slot)) << slot;
    EXPECT_FLOAT_EQ(hud.GetIncomingMissile(3).mPosition[0], 3.0f);
    // Record 3 is the next to be replaced, so it would show the NAN if the position had been
    // accepted.
    hud.AddIncomingMissile(VisVector_cl(NAN, 0.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(hud.GetIncomingMissile(3).mPosition[0], 3.0f) << "a broken position is refused";
    // An index just outside either end gives a record that is not active.
    EXPECT_FALSE(hud.GetIncomingMissile(-1).mActive);
    EXPECT_FALSE(hud.GetIncomingMissile(cPlayerHud::MAX_INCOMING_MISSILES).mActive);

    hud.Update(0.02f);
    EXPECT_EQ(hud.CountActiveIncomingMissiles(), 0);
    hud.AddIncomingMissile(VisVector_cl(7.0f, 8.0f, 9.0f, 1.0f));
    // Update frees the records but does not shorten the list, so the count stays at 32 and the new
    // missile goes into record 0 instead of carrying on at record 3.
    EXPECT_EQ(hud.GetIncomingMissileCount(), cPlayerHud::MAX_INCOMING_MISSILES);
    EXPECT_EQ(hud.CountActiveIncomingMissiles(), 1);
    EXPECT_FLOAT_EQ(hud.GetIncomingMissile(0).mPosition[2], 9.0f) << "the first free record";
}
