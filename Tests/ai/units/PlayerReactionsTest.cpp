/*
 * Checks how the local player responds when its helicopter is hit, an enemy is spotted or an enemy
 * dies: radio cues, cool-downs, achievement events and the damage factor. Tests call the player's
 * or a unit's entry points directly, and Deliver then lets the messages this sent take effect.
 * PlayerSteps runs only the player's own step, which counts the cool-downs down and ends old cues.
 * Cues are read from their start counts and achievement events from the recorder's entries.
 */
#include "ai/units/UnitLifeFixture.h"

#include "ai/nav/cDriver.h"
#include "ai/heli/cHeliAI.h"
#include "ai/ground/cTankAI.h"
#include "audio/cSoundInstance.h"
#include "ui/cGuiOverlay.h"

#include "Vision/VRecorder.h"

#include <cstring>
#include <string>

namespace
{
// Units pick their block by the key Heli, Tank or Boat. Timers are in seconds, so 1 lasts 20 steps
// of 0.05 s. The two curves hold eleven points in percent, evenly spread from none to full: half
// speed falls on the sixth point, 50, and a quarter of health halfway between 70 and 80.
constexpr const char* SETTINGS = R"(
Heli.EntityClass = Unit_Helicopter
Tank.EntityClass = Unit_LandVehicle
Boat.EntityClass = Unit_LandVehicle
Boat.mWaterUnit = 1
Sound.EnemyDetectedTimerDefault = 1
Sound.EnemyDetectedDistance = 1000
Sound.HitPlayersUnitTimerDefault = 2
Sound.HitPlayersUnitHPTreshold = 50
Sound.KilledByPlayerTimerDefault = 1
Sound.FlyingEnemyDetected = pilot_flying
Sound.EnemyVehicleDetected = pilot_vehicle
Sound.SAMDetected = pilot_sam
Sound.HitPlayersUnit = pilot_hit
Sound.KilledByOurHelicopter = pilot_kill
PlayerDamageHackCurves.HP = 50/60/70/80/90/100/100/100/100/100/100
PlayerDamageHackCurves.Speed = 100/90/80/70/60/50/40/30/20/10/0
)";

// The local player 0 flying a unit of team Player, with its settings read as a level start
// reads them and an overlay that counts the radio's requests.
class PlayerReactions : public UnitLifeFixture
{
protected:
    PlayerReactions() : UnitLifeFixture(SETTINGS) {}

    void SetUp() override
    {
        UnitLifeFixture::SetUp();
        if (HasFatalFailure())
            return;
        Player().ReadSettings(*MyGameManager::GlobalManager().GetSettings());
        mOwn = Unit("cHeliAI", "Player", VisVector_cl(0.0f, 0.0f, 100.0f), "Heli");
        ASSERT_NE(mOwn, nullptr);
        mOwn->SetOriginalHP(1000.0f);
        Deliver();
        Player().SetControlledUnit(mOwn);
        // The recorder is shared by the whole process, so its state is remembered for TearDown.
        // Clearing it keeps entries made during the set-up out of the counts.
        mWasRecording = VRecorder::IsEnabled();
        VRecorder::SetEnabled(true);
        VRecorder::Clear();
    }

    void TearDown() override
    {
        VRecorder::SetEnabled(mWasRecording);
        UnitLifeFixture::TearDown();
    }

    // Builds a live unit whose key picks one of the settings blocks above. That is how two units
    // of class cTankAI can differ, one being a water unit.
    cAiUnit* Unit(const char* className, const char* team, const VisVector_cl& position, const char* key = "")
    {
        cUnitDesc desc;
        desc.className = className;
        desc.team = team;
        desc.position = position;
        desc.settingsKey = key;
        return Live(desc);
    }

    static cPlayer& Player() { return *MyGameManager::GlobalManager().GetPlayer(0); }

    static int CueCount(int cue) { return Player().GetCue(cue).GetStartCount(); }

    // The player's step: its cue cool-downs run down and the cues of the last step end.
    static void PlayerSteps(int count)
    {
        for (int i = 0; i < count; ++i)
            Player().PostThink();
    }

    // Counts the recorder's entries since its last clear. The whole line must match, so event 1 is
    // not confused with event 10.
    static int AchievementEvents(int event)
    {
        const std::string wanted = "Player0 achievement event " + std::to_string(event);
        int count = 0;
        for (int i = 0; i < VRecorder::GetCount(); ++i)
            count += wanted == VRecorder::GetEntry(i) ? 1 : 0;
        return count;
    }

    cGuiOverlay mOverlay;
    cAiUnit* mOwn = nullptr;
    bool mWasRecording = false;
};
}

TEST_F(PlayerReactions, ADetectionCueRepeatsForItsKindOnlyEveryHundredthTime)
{
    cAiUnit* heli = Unit("cHeliAI", "Enemy", VisVector_cl(500.0f, 0.0f, 100.0f), "Heli");
    cAiUnit* tank = Unit("cTankAI", "Enemy", VisVector_cl(0.0f, 500.0f, 0.0f), "Tank");
    ASSERT_TRUE(heli && tank);
    Player().OnEnemyDetected(heli, cPlayer::DETECTED_FLYING_ENEMY);
    Player().OnEnemyDetected(heli, cPlayer::DETECTED_FLYING_ENEMY);
    EXPECT_EQ(CueCount(cPlayer::CUE_FLYING_ENEMY), 1) << "the second falls into the cool-down";
    EXPECT_STREQ(Player().GetCue(cPlayer::CUE_FLYING_ENEMY).GetEventName(), "pilot_flying");
    // The cool-down of 1 s takes 20 steps; one more makes sure that it has run out.
    PlayerSteps(21);

    // Starting at 1 gives 99 calls, one short of a repeat. Had the call made during the cool-down
    // counted too, the last of these would be the hundredth and would play.
    for (int i = 1; i < cPlayer::DETECTION_REPEATS; ++i)
        Player().OnEnemyDetected(heli, cPlayer::DETECTED_FLYING_ENEMY);
    EXPECT_EQ(CueCount(cPlayer::CUE_FLYING_ENEMY), 1) << "99 repeats play nothing";
    EXPECT_LE(Player().GetDetectionCooldown(), 0.0f) << "and leave the cool-down alone";
    Player().OnEnemyDetected(heli, cPlayer::DETECTED_FLYING_ENEMY);
    EXPECT_EQ(CueCount(cPlayer::CUE_FLYING_ENEMY), 2) << "the 100th plays again";
    PlayerSteps(21);
    Player().OnEnemyDetected(tank, cPlayer::DETECTED_VEHICLE);
    EXPECT_EQ(CueCount(cPlayer::CUE_VEHICLE), 1) << "another kind plays at once";
}

TEST_F(PlayerReactions, AnEnemyVehicleReportsItselfEachStepAndABoatWithoutACue)
{
    cAiUnit* boat = Unit("cTankAI", "Enemy", VisVector_cl(0.0f, 400.0f, 0.0f), "Boat");
    cAiUnit* tank = Unit("cTankAI", "Enemy", VisVector_cl(0.0f, 500.0f, 0.0f), "Tank");
    ASSERT_TRUE(boat && tank);
    // No water in this level: the boat is held where it floats.
    boat->SetPosition(VisVector_cl(0.0f, 400.0f, 0.0f));
    // One living step called by hand, in which the unit reports itself to the player. No other
    // unit thinks, so the cool-down can come only from the boat.
    boat->ThinkAlive();
    EXPECT_GT(Player().GetDetectionCooldown(), 0.0f) << "the boat's report was taken";
    EXPECT_EQ(CueCount(cPlayer::CUE_VEHICLE), 0) << "a water unit has no cue of its own";
    // The boat's silent report started the cool-down, and the tank's report would be swallowed if
    // it came before the end.
    PlayerSteps(21);
    tank->ThinkAlive();
    EXPECT_EQ(CueCount(cPlayer::CUE_VEHICLE), 1);
    EXPECT_STREQ(Player().GetCue(cPlayer::CUE_VEHICLE).GetEventName(), "pilot_vehicle");
}

TEST_F(PlayerReactions, ASilentDetectionStillHoldsTheNextCueBack)
{
    cAiUnit* heli = Unit("cHeliAI", "Enemy", VisVector_cl(500.0f, 0.0f, 100.0f), "Heli");
    // At 5000 this one is beyond the detection distance of 1000, while the friendly one at 100 is
    // well inside it, so each is turned down for a single reason.
    cAiUnit* far = Unit("cHeliAI", "Enemy", VisVector_cl(5000.0f, 0.0f, 100.0f), "Heli");
    cAiUnit* friendly = Unit("cHeliAI", "Player", VisVector_cl(100.0f, 0.0f, 100.0f), "Heli");
    ASSERT_TRUE(heli && far && friendly);
    Player().OnEnemyDetected(far, cPlayer::DETECTED_FLYING_ENEMY);
    Player().OnEnemyDetected(friendly, cPlayer::DETECTED_FLYING_ENEMY);
    EXPECT_LE(Player().GetDetectionCooldown(), 0.0f) << "too far or not an enemy: nothing happens";

    // While a voice-over plays, the report is dropped without starting the cool-down, unlike the
    // silent report further down, which does start it.
    mOverlay.SetVoiceOverPlaying(true);
    Player().OnEnemyDetected(heli, cPlayer::DETECTED_FLYING_ENEMY);
    EXPECT_LE(Player().GetDetectionCooldown(), 0.0f) << "the radio is talking";
    mOverlay.SetVoiceOverPlaying(false);

    Player().OnEnemyDetected(heli, 1);   // a soldier with a rifle: no cue of its own
    EXPECT_GT(Player().GetDetectionCooldown(), 0.0f);
    // Falls into the cool-down left by the silent report, so it plays nothing. The same call
    // succeeds once 21 steps have passed.
    Player().OnEnemyDetected(heli, cPlayer::DETECTED_FLYING_ENEMY);
    EXPECT_EQ(CueCount(cPlayer::CUE_FLYING_ENEMY), 0);
    PlayerSteps(21);
    Player().OnEnemyDetected(heli, cPlayer::DETECTED_FLYING_ENEMY);
    EXPECT_EQ(CueCount(cPlayer::CUE_FLYING_ENEMY), 1);
}

TEST_F(PlayerReactions, OneRocketThatKillsAHelicopterAndATankReportsOneMultiKill)
{
    // Each case uses shot numbers of its own, so a kill cannot pair up with one from the case
    // before.
    struct cCase
    {
        int32_t firstShot;
        int32_t secondShot;
        int stepsBetween;
        int multiKills;
    };
    const cCase cases[] = {
        {7, 7, 2, 1},     // one rocket, a few frames apart
        {17, 18, 2, 0},   // two rockets
        {27, 27, 14, 0},  // too long apart
    };
    for (const cCase& c : cases)
    {
        // Starts the achievement counts afresh for each case. The cue counts are not reset by
        // this.
        VRecorder::Clear();
        // Beyond the detection distance: an enemy helicopter or vehicle in it announces itself,
        // and the kill cue waits while that cue plays.
        cAiUnit* heli = Unit("cHeliAI", "Enemy", VisVector_cl(6000.0f, 0.0f, 100.0f), "Heli");
        cAiUnit* tank = Unit("cTankAI", "Enemy", VisVector_cl(0.0f, 6000.0f, 0.0f), "Tank");
        ASSERT_TRUE(heli && tank);
        cDamageInfo rocket;
        rocket.mAttacker.Set(mOwn);
        rocket.mDamage = 100000.0f;
        rocket.mShotId = c.firstShot;
        heli->OnHit(rocket, 0.0f);
        ASSERT_GE(StepsUntil([&] { return heli->GetLifeState() == cBaseEntity::LIFE_DEAD; }, 5), 0);
        // Taken when the helicopter is dead, so the gap shown in a failure message runs from one
        // death to the other and includes the steps the second kill needs.
        const uint32_t firstFrame = Net().GetFrameNumber();
        Steps(c.stepsBetween);
        rocket.mShotId = c.secondShot;
        tank->OnHit(rocket, 0.0f);
        ASSERT_GE(StepsUntil([&] { return tank->GetLifeState() == cBaseEntity::LIFE_DEAD; }, 5), 0);
        const uint32_t apart = Net().GetFrameNumber() - firstFrame;
        EXPECT_EQ(AchievementEvents(cPlayer::ACHIEVEMENT_EVENT_MULTI_KILL), c.multiKills)
            << c.firstShot << " " << c.secondShot << ", " << apart << " frames apart";
        EXPECT_EQ(AchievementEvents(cPlayer::ACHIEVEMENT_EVENT_HELICOPTER_KILLED), 1);
    }
    // Only a lower limit, since the cue has a cool-down of its own and need not play for each
    // kill.
    EXPECT_GE(CueCount(cPlayer::CUE_KILL), 1);
}

TEST_F(PlayerReactions, DamageThePlayersUnitDoesToItselfDestroysIt)
{
    cAiUnit* enemy = Unit("cTankAI", "Enemy", VisVector_cl(0.0f, 500.0f, 0.0f), "Tank");
    ASSERT_NE(enemy, nullptr);
    cDamageInfo hit;
    hit.mAttacker.Set(enemy);
    hit.mDamage = 1.0f;
    mOwn->OnHit(hit, 0.0f);
    Deliver();
    EXPECT_GT(mOwn->GetHP(), 0.0f);
    // The same hit of 1 point is used again with only the attacker changed, so the loss of the
    // unit comes from who dealt the damage and not from its size.
    hit.mAttacker.Set(mOwn);
    mOwn->OnHit(hit, 0.0f);
    Deliver();
    // A second delivery lets a message caused by the first one arrive before the unit's state is
    // checked.
    Deliver();
    EXPECT_LE(mOwn->GetHP(), 0.0f);
    EXPECT_NE(mOwn->GetLifeState(), cBaseEntity::LIFE_ALIVE);
    EXPECT_EQ(AchievementEvents(cPlayer::ACHIEVEMENT_EVENT_OWN_UNIT_LOST), 1);
}

TEST_F(PlayerReactions, WithoutAHitPointMessageToTakeASelfHitSendsNothing)
{
    std::vector<cMsgSetHP*> taken;
    // Takes hit point messages until none is left and creation returns null, so the self-hit below
    // cannot get one.
    while (cMsgSetHP* msg = CreateMsgSetHP())
        taken.push_back(msg);
    cDamageInfo hit;
    hit.mAttacker.Set(mOwn);
    hit.mDamage = 1.0f;
    mOwn->OnHit(hit, 0.0f);
    Deliver();
    EXPECT_FLOAT_EQ(mOwn->GetHP(), mOwn->GetMaxHP());
    EXPECT_TRUE(mOwn->IsAlive());
    // Gives the messages back. Without this the second self-hit would fail like the first, and
    // later users would find none either.
    for (cMsgSetHP* msg : taken)
        msg->Release();
    mOwn->OnHit(hit, 0.0f);
    Deliver();
    Deliver();
    EXPECT_FALSE(mOwn->IsAlive()) << "with messages back the self-hit destroys the unit";
}

TEST_F(PlayerReactions, TheHitCuePlaysAtLowHealthAndNotTooOften)
{
    const float maximum = mOwn->GetMaxHP();
    cDamageInfo hit;
    hit.mDamage = maximum * 0.3f;
    // The cue weighs the health the hit finds: 100 %, then 70 %, then 40 %.
    for (int i = 0; i < 2; ++i)
    {
        mOwn->OnHit(hit, 0.0f);
        // The new health arrives by message. Without a delivery between the hits, the next one
        // would still find the old value and the percentages above would not hold.
        Deliver();
        PlayerSteps(1);
    }
    EXPECT_EQ(CueCount(cPlayer::CUE_HIT), 0) << "70 % health is above the threshold";
    mOwn->OnHit(hit, 0.0f);
    // Checked before the delivery: the cue starts inside OnHit, on the 40 % found there, which is
    // below the threshold of 50.
    EXPECT_EQ(CueCount(cPlayer::CUE_HIT), 1);
    EXPECT_STREQ(Player().GetCue(cPlayer::CUE_HIT).GetEventName(), "pilot_hit");
    Deliver();
    PlayerSteps(1);
    // Three hits of 30 % leave too little health for a fourth, so the damage drops to 1 to keep
    // the unit alive while the cool-down is tested.
    hit.mDamage = 1.0f;
    mOwn->OnHit(hit, 0.0f);
    EXPECT_EQ(CueCount(cPlayer::CUE_HIT), 1) << "cooling down";
    // The cool-down of 2 s takes 40 steps. With the single step run before the last hit this makes
    // 41.
    PlayerSteps(40);
    mOwn->OnHit(hit, 0.0f);
    EXPECT_EQ(CueCount(cPlayer::CUE_HIT), 2);
    Deliver();
}

TEST_F(PlayerReactions, TheDamageFactorFollowsHealthAndSpeedAndUsesEightyWithoutADriver)
{
    cAiUnit* unit = Unit("cAiUnit", "Player", VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(unit, nullptr);
    unit->SetDriver(nullptr);
    EXPECT_FLOAT_EQ(Player().GetDamageFactor(nullptr), 1.0f);
    // Speed comes from the distance between two tracked positions, so the same place given twice
    // means standing still.
    unit->TrackPosition(VisVector_cl(0.0f, 0.0f, 0.0f));
    unit->TrackPosition(VisVector_cl(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(Player().GetDamageFactor(unit), 1.0f, 1e-5f) << "full health, standing";
    unit->TrackPosition(VisVector_cl(40.0f * 0.05f, 0.0f, 0.0f));   // 40 a second: half of 80
    // A move of 2 units in a step of 0.05 s is 40 a second. Against the assumed 80 that is half
    // speed, 50 % on the speed curve, and full health leaves it unchanged.
    EXPECT_NEAR(Player().GetDamageFactor(unit), 0.5f, 1e-3f);
    unit->SendSetHP(unit->GetMaxHP() * 0.25f);
    Deliver();
    // Repeats the last position, so the next call again measures a move of 2 units, from 2 to 4,
    // and the speed is 40 a second as before. Only the health differs, which gives 0.75 times 0.5,
    // or 0.375.
    unit->TrackPosition(VisVector_cl(40.0f * 0.05f, 0.0f, 0.0f));
    unit->TrackPosition(VisVector_cl(80.0f * 0.05f, 0.0f, 0.0f));
    EXPECT_NEAR(Player().GetDamageFactor(unit), 0.75f * 0.5f, 1e-3f) << "a quarter of health: 75 % on the curve";
}
