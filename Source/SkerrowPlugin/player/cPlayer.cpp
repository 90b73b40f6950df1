/*
 * Runs one local player's part of each game step and turns hits, kills and sightings into sounds,
 * pad rumble, score and achievement events. PreThink goes first and feeds input to the controlled
 * unit; PostThink then runs the timers down, checks the unit's health, steps the player's own
 * camera and finally aims. Everything hangs on the mControlledUnit handle, which is resolved again
 * at each use and can come back empty. The event handlers share three cooldowns that PostThink
 * lowers and ReadSettings gives their lengths, so a cue stays silent until enough steps have
 * passed.
 */
#include "player/cPlayer.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "ai/heli/cHeliAI.h"
#include "ai/ground/cTankAI.h"
#include "states/cGameState.h"
#include "states/cSplitScreenState.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "entities/cBaseEntity.h"
#include "entities/cBaseEntityClass.h"
#include "entities/cDamageInfo.h"
#include "entities/cPhysXEntity.h"
#include "mission/cMission.h"
#include "msggen/msGenSetHP.h"
#include "net/cNetworkManager.h"
#include "net/cPlatformManager.h"
#include "player/cPadVibration.h"
#include "player/cPlayerTPSGameCamera.h"
#include "player/cPlayerFlightInput.h"
#include "ui/cGuiOverlay.h"
#include "ui/cMenuSystem.h"
#include "ui/cPlayerHud.h"

#include "Vision/VRecorder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace
{
// Seconds one step stands for, so 20 steps make a second. The cooldowns and the dead time count in
// it and are right only while PostThink runs once a step.
constexpr float STEP = 0.05f;
constexpr float HIT_VIBRATION_SECONDS = 0.2f;
constexpr const char* SOUND_GROUP = "Sound";

float Distance3D(const VisVector_cl& a, const VisVector_cl& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float Length(const VisVector_cl& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// A hit shakes the pad by the share of the unit's health it took: a light rumble for every
// hit, the strong motor only for heavy ones.
void HitVibrationStrengths(float damage, float maxHP, float& low, float& high)
{
    // A zero maximum or a non-finite damage gives share 0, which still rumbles at low 0.3 and high
    // 0. A hit of 10 on a unit of 100 gives share 0.1, so low 0.7 and high 0.4. Low is full from a
    // share of 0.175, high from 0.25.
    const float share = maxHP > 0.0f && std::isfinite(damage) ? std::clamp(damage / maxHP, 0.0f, 1.0f) : 0.0f;
    low = std::min(1.0f, 0.3f + 4.0f * share);
    high = std::min(1.0f, 4.0f * share);
}

// Changes the field only when the key is found and its value is finite, so the caller's present
// value serves as the default.
void ReadFloat(const cSettingsGroup& group, const char* key, float& field)
{
    float value = field;
    if (group.GetFloat(key, &value) && std::isfinite(value))
        field = value;
}

// Takes all three components or none: a single non-finite one leaves the old vector whole. The
// fourth component is set to 1 whatever was read.
void ReadVector(const cSettingsGroup& group, const char* key, VisVector_cl& field)
{
    VisVector_cl value = field;
    if (group.GetVector3(key, &value) && std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z))
        field = VisVector_cl(value.x, value.y, value.z, 1.0f);
}

void ReadCurve(const cSettingsGroup& group, const char* key, cControlCurve& curve)
{
    float points[cControlCurve::POINT_COUNT];
    // The buffer starts from the curve's present points, so it never holds uninitialised values
    // when it is handed to the getter.
    for (int i = 0; i < cControlCurve::POINT_COUNT; ++i)
        points[i] = curve.GetPointPercent(i);
    if (!group.GetFloatArray11(key, points))
        return;
    // A non-finite point becomes 100 percent, the neutral value the damage curves start with,
    // while the finite points beside it are kept.
    for (float& point : points)
        if (!std::isfinite(point))
            point = 100.0f;
    curve = cControlCurve(points);
}
}

namespace
{
constexpr int VISION_LOW_HEALTH = 4;

// The low-health look follows the unit's health share against the HUD's near-death limit; a
// hidden overlay leaves it (hiding it cleared both).
void CheckLowHealth(cPlayer& player, const cAiUnit& unit)
{
    cPlayerHud* hud = player.GetHud();
    const cGuiOverlay* overlay = cGuiOverlay::Instance();
    if (!hud || (overlay && overlay->IsHidden()))
        return;
    const float full = unit.GetMaxHP();
    // Health in percent, for example 20 of 80 gives 25. A unit without a maximum counts as 100, so
    // it never turns the effect on.
    const float share = full > 0.0f ? unit.GetHP() / full * 100.0f : 100.0f;
    // A dead unit is not low, so dying switches the effect off again.
    const bool low = unit.IsAlive() && std::isfinite(share) && share < hud->GetNearDeathHealth();
    // The HUD's own flag is the memory of the last state. Going on only when it differs requests
    // or clears the vision mode once per crossing instead of on every step.
    if (low == hud->IsLowHealthEffectOn())
        return;
    hud->SetLowHealthEffect(low);
    if (low)
        player.ApplyVisionMode(VISION_LOW_HEALTH);
    else
        player.ClearVisionMode(VISION_LOW_HEALTH);
}
}

void cPlayer::PreThink()
{
    VRecorder::Record("Player%d::PreThink", mIndex);
    // Only the player in slot 0 hands its mode over; otherwise the second player's mode would
    // overwrite it in the same step.
    if (cSplitScreenState* play = cSplitScreenState::Instance();
        play && MyGameManager::GlobalManager().GetPlayer(0) == this)
        play->SetPhysicsDebugRender(mPhysicsDebugMode == 1, mPhysicsDebugMode == 2);
    if (!mControlledUnit.Get())
        return;
    // A sleeping body would not feel the steering of this step.
    if (auto* body = dynamic_cast<cPhysXEntity*>(mControlledUnit.Get()))
        body->WakeUp();
    if (cGameState::IsPlayState())
        StepInput();
}

// The first part also runs without a unit, so cooldowns, tone and focus keep moving while the
// player has none. What follows the early return needs a living handle.
void cPlayer::PostThink()
{
    VRecorder::Record("Player%d::PostThink", mIndex);
    UpdateActionArea();
    // Only the unit's pilot regenerates it, and only on the peer that runs the unit.
    if (auto* unit = dynamic_cast<cAiUnit*>(mControlledUnit.Get());
        unit && mIdleTime < IDLE_REGENERATION_LIMIT && unit->mLocalControllers[0] == this && OwnsUnitHere(*unit))
        unit->RegenerateHitPoints();
    // Called with null when the player has no such unit. The HUD is touched afterwards only if its
    // warning differs from the malfunction's.
    mRocketMalfunction.Update(dynamic_cast<cAiUnit*>(mControlledUnit.Get()));
    if (mHud && mHud->IsCriticalWarningOn() != mRocketMalfunction.IsWarningShown())
        mHud->SetCriticalWarning(mRocketMalfunction.IsWarningShown());
    // The cooldowns are not stopped at zero and go on below it, so their users test for zero or
    // less, not for equality.
    mDetectionCooldown -= STEP;
    mHitCueCooldown -= STEP;
    mKillCueCooldown -= STEP;
    UpdateToneMapping();
    UpdateDepthOfField();

    auto* unit = dynamic_cast<cAiUnit*>(mControlledUnit.Get());
    if (!unit)
        return;
    StepSamLockCue();
    UpdateCriticalHit();
    UpdateScriptedFlightFilter();
    StepDeadTime(*unit);
    CheckLowHealth(*this, *unit);
    // This player's camera steps while the mission shows it, once a step even where both views
    // show it: a second step would move it on twice as fast.
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    cGameCamera* own = mOwnedTPSCamera.get();
    if (mission && own && (mission->mActiveCamera == own || mission->mSecondCamera == own))
        own->StepUpdate();
    // The handle is resolved anew after the calls above. The order inside matters: the cameras
    // have stepped by now, so the aim can first be corrected by the angle the view turned and then
    // be used to find the aim points.
    if (mControlledUnit.Get() && cGameState::IsPlayState())
    {
        StepBulletCamera();
        FollowViewTurnWithAim();
        UpdateAimingStep();
        PlaySmartLockCue();
    }
}

// Can be run again: each value starts from what the player holds now, so a key that is absent
// leaves the earlier setting in place.
void cPlayer::ReadSettings(cSettingsDatabase& settings)
{
    const cSettingsGroup& sound = settings.GetGroup(SOUND_GROUP);
    ReadFloat(sound, "EnemyDetectedTimerDefault", mDetectionInterval);
    ReadFloat(sound, "EnemyDetectedDistance", mDetectionDistance);
    ReadFloat(sound, "HitPlayersUnitTimerDefault", mHitCueInterval);
    ReadFloat(sound, "HitPlayersUnitHPTreshold", mHitCueHealthThreshold);
    ReadFloat(sound, "KilledByPlayerTimerDefault", mKillCueInterval);
    ReadFloat(sound, "SamLockTimerDefault", mSamLockTimerDefault);
    const cSettingsGroup& curves = settings.GetGroup("PlayerDamageHackCurves");
    ReadCurve(curves, "HP", mDamageHackHP);
    ReadCurve(curves, "Speed", mDamageHackSpeed);
    mRocketMalfunction.LoadRocketMalfunctionSettings(settings);
    ReadCriticalHitSettings(settings);
    const cSettingsGroup& hack = settings.GetGroup("PlayerHack");
    // The switch is stored as a number, so it goes through a float: 1 or more is on, 0.5 is off,
    // and an absent key returns the present state.
    float assist = mUseTerrainAvoidance ? 1.0f : 0.0f;
    ReadFloat(hack, "UseTerrainAvoidance", assist);
    mUseTerrainAvoidance = assist >= 1.0f;
    ReadVector(hack, "HeliWinchBreak", mHeliWinchBreak);
    ReadVector(hack, "HeliZoomBreak", mHeliZoomBreak);
    ReadFloat(hack, "HeliWinchAccelMul", mHeliWinchAccelMul);
    ReadFloat(hack, "HeliWinchSpeedMul", mHeliWinchSpeedMul);
}

// Counts how long the unit has been dead. A living unit sets the time back to 0, so a new unit
// starts from the beginning.
void cPlayer::StepDeadTime(const cAiUnit& unit)
{
    if (unit.IsAlive())
    {
        mDeadTime = 0.0f;
        return;
    }
    // The time stands still while the pause menu is open.
    const cMenuSystem* menus = cMenuSystem::MainMenu();
    if (menus && menus->IsPauseMenuOpen())
        return;
    mDeadTime += STEP;
    // A dead pilot's wreck is watched from the helicopter's view, not a bullet's.
    MyGameManager& game = MyGameManager::GlobalManager();
    // Reaches every player, not just this one, and repeats on each counted step of death, so a
    // bullet view begun meanwhile is ended too.
    for (int index = 0; index < MyGameManager::PLAYER_COUNT; ++index)
        if (cPlayer* player = game.GetPlayer(index))
            player->StopBulletCamera(true);
}

// Clears only the step's stick values; the filtered ones in mSteerFiltered stay as they are.
void cPlayer::ClearSteering()
{
    for (float& value : mSteer)
        value = 0.0f;
}

// The old unit is let go completely before the handle changes, so the leaving hooks still find it
// as the controlled unit. Passing null only lets go. Passing the same unit detaches and seats the
// player again.
void cPlayer::SetControlledUnit(const cRefTargetEntity* unit)
{
    if (auto* previous = dynamic_cast<cAiUnit*>(mControlledUnit.Get()))
    {
        previous->DetachPlayer(this);
        cPlayerFlightInput::OnUnitLeft(*this, *previous);
        // A unit the other local player still flies keeps its weapons in a player's hand.
        previous->OnControllerChanged();
    }
    mControlledUnit.Set(unit);
    if (auto* next = dynamic_cast<cAiUnit*>(mControlledUnit.Get()))
    {
        // The role is a set of bits, so 3 takes both seats. With role 0 the index decides: player
        // 1 gets the second seat, other indices the first.
        if (mRole != 0)
        {
            if (mRole & ROLE_DRIVER)
                next->SetControllingPlayer1(this);
            if (mRole & ROLE_GUNNER)
                next->SetControllingPlayer2(this);
        }
        else if (mIndex == 1)
            next->SetControllingPlayer2(this);
        else
            next->SetControllingPlayer1(this);
        // Comes after the handle and the seats are set, so the hook sees the player already in
        // control of the new unit.
        cPlayerFlightInput::OnUnitTaken(*this, *next);
        next->OnControllerChanged();
    }
}

void cPlayer::AddScorePoints(int points)
{
    // The sum is formed in 64 bits, where two ints cannot overflow, and then cut to the int range:
    // INT_MAX - 10 plus 50 stays at INT_MAX.
    const int64_t sum = static_cast<int64_t>(mScoreCounter) + points;
    mScoreCounter = sum > INT_MAX ? INT_MAX : (sum < INT_MIN ? INT_MIN : static_cast<int>(sum));
}

// A null entity, one that is no cBaseEntity or one without a class adds nothing.
void cPlayer::AddEntityClassScore(VisBaseEntity_cl* entity)
{
    const auto* baseEntity = dynamic_cast<const cBaseEntity*>(entity);
    const cBaseEntityClass* configuration = baseEntity ? baseEntity->GetBaseEntityClass() : nullptr;
    if (configuration)
        AddScorePoints(configuration->mScore);
}

// With 50, 80 and a blend of 0.5 the result is 65. While minimum and maximum are equal the blend
// has no effect.
float cPlayer::GetMouseSensitivity() const
{
    return mMouseSensitivityMin + (mMouseSensitivityMax - mMouseSensitivityMin) * mMouseSensitivityBlend;
}

void cPlayer::SetMouseSensitivity(float minimum, float maximum, float blend)
{
    // Settings and menus feed these; a non-finite one would poison every later step's input.
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || !std::isfinite(blend))
        return;
    mMouseSensitivityMin = minimum;
    mMouseSensitivityMax = maximum;
    mMouseSensitivityBlend = blend;
}

// The speed serves as the blend between the two stored sensitivities. It is checked here as well
// because mMouseSpeed is written before SetMouseSensitivity makes its own check.
void cPlayer::SetMouseSpeed(float speed)
{
    if (!std::isfinite(speed))
        return;
    mMouseSteering.mMouseSpeed = speed;
    SetMouseSensitivity(mMouseSteering.mSensitivityMin, mMouseSteering.mSensitivityMax, speed);
}

bool cPlayer::IsVoiceCueBusy() const
{
    if (const cGuiOverlay* overlay = cGuiOverlay::Instance(); overlay && overlay->IsVoiceOverPlaying())
        return true;
    // Looks only at the entries in use; null ones count as silent.
    return std::any_of(mVoiceCues, mVoiceCues + mVoiceCueCount,
                       [](const cSoundInstance* cue) { return cue && cue->IsPlaying(); });
}

// Reports are dropped during the cooldown, beyond the detection distance or while another voice
// plays, and a dropped report does not touch the repeat counter.
void cPlayer::OnEnemyDetected(const cRefTargetEntity* entity, int kind)
{
    const auto* own = dynamic_cast<const cAiUnit*>(mControlledUnit.Get());
    const auto* enemy = dynamic_cast<const cAiUnit*>(entity);
    if (mDetectionCooldown > 0.0f || !own || !enemy || !own->IsEnemyOf(*enemy))
        return;
    if (Distance3D(enemy->GetPosition(), own->GetPosition()) > mDetectionDistance || IsVoiceCueBusy())
        return;
    // The same kind as last time must be reported 100 times before it is named again: 99 reports
    // that got this far are swallowed and the next one passes. A different kind passes at once and
    // restarts the count.
    if (kind == mLastDetectionKind)
    {
        if (--mRepeatCounter > 0)
            return;
        mLastDetectionKind = 0;
    }
    mLastDetectionKind = kind;
    mDetectionCooldown = mDetectionInterval;
    mRepeatCounter = DETECTION_REPEATS;
    // Kinds without a case play nothing, yet they have already started the cooldown and become the
    // last kind.
    switch (kind)
    {
    case DETECTED_FLYING_ENEMY: (void)PlaySettingsSound(SOUND_GROUP, "FlyingEnemyDetected", mCues[CUE_FLYING_ENEMY]); break;
    case DETECTED_SAM: (void)PlaySettingsSound(SOUND_GROUP, "SAMDetected", mCues[CUE_SAM]); break;
    case DETECTED_VEHICLE: (void)PlaySettingsSound(SOUND_GROUP, "EnemyVehicleDetected", mCues[CUE_VEHICLE]); break;
    default: break;
    }
}

void cPlayer::OnControlledUnitHit(cAiUnit& unit, const cDamageInfo& damage)
{
    const float maxHP = unit.GetMaxHP();
    // Health left in percent, compared below with a threshold in percent. A unit without a maximum
    // gives 0.
    const float percent = maxHP > 0.0f ? unit.GetHP() * 100.0f / maxHP : 0.0f;
    if (damage.mWeaponType >= 1 && damage.mWeaponType <= 3)
        if (cPadVibration* vibration = cPadVibration::Instance())
        {
            float low = 0.0f;
            float high = 0.0f;
            HitVibrationStrengths(damage.mDamage, maxHP, low, high);
            vibration->Start(cPadVibration::MotorValue(low), cPadVibration::MotorValue(high), HIT_VIBRATION_SECONDS);
        }
    if (cGuiOverlay* overlay = cGuiOverlay::Instance())
        overlay->PlayVoiceEvent(VOICE_ON_HIT);

    // Damage a player's unit does to itself destroys it, on every peer.
    if (mControlledUnit.RefersTo(&unit) && damage.mAttacker.RefersTo(&unit))
    {
        // The kill goes out as a message setting health to 0 for all peers, with no delay. If the
        // message exists but there is no network to send it, it is released here so that it does
        // not leak.
        cNetworkManager* network = cNetworkManager::Instance();
        cMsgSetHP* msg = CreateMsgSetHP();
        if (msg && network)
        {
            msg->mHP = 0.0f;
            network->SendDelayed(&unit, msg, cNetworkManager::TARGET_ALL, 0.0f);
        }
        else if (msg)
            msg->Release();
    }

    // The cooldown starts only when the cue is really played, so a hit during other speech leaves
    // the next hit free to sound it.
    if (mHitCueCooldown <= 0.0f && unit.IsControlledByLocalPlayer() && percent <= mHitCueHealthThreshold &&
        !IsVoiceCueBusy())
    {
        (void)PlaySettingsSound(SOUND_GROUP, "HitPlayersUnit", mCues[CUE_HIT]);
        mHitCueCooldown = mHitCueInterval;
    }
}

void cPlayer::ReportAchievementEvent(int event) const
{
    VRecorder::Record("Player%d achievement event %d", mIndex, event);
    if (cPlatformManager* platform = cPlatformManager::Instance())
        platform->ReportAchievementEvent(event, 1);
}

void cPlayer::OnUnitKilled(const cAiUnit* victim, const cDamageInfo& killRecord)
{
    // Stands before the checks on the killer, so losing the own unit is reported whoever caused
    // it.
    if (victim && mControlledUnit.RefersTo(victim))
        ReportAchievementEvent(ACHIEVEMENT_EVENT_OWN_UNIT_LOST);
    const auto* killer = dynamic_cast<const cAiUnit*>(killRecord.mAttacker.Get());
    if (!victim || !killer || !killer->IsControlledByLocalPlayer())
        return;
    // Sides are judged from the unit of the player in slot 0, whichever player handles the event.
    // Without that unit, or when the victim is no enemy of it, the kill earns nothing.
    const cPlayer* first = MyGameManager::GlobalManager().GetPlayer(0);
    const auto* own = first ? dynamic_cast<const cAiUnit*>(first->GetControlledUnit()) : nullptr;
    if (!own || !own->IsEnemyOf(*victim))
        return;
    const bool helicopter = victim->IsOfType(cHeliAI::GetClassTypeId());
    if (helicopter)
        ReportAchievementEvent(ACHIEVEMENT_EVENT_HELICOPTER_KILLED);
    // A shot id of 0 cannot tie two kills together, so such kills are left out, as are victims
    // that are neither helicopter nor tank.
    if ((helicopter || victim->IsOfType(cTankAI::GetClassTypeId())) && killRecord.mShotId != 0)
        CountMultiKill(*victim, killRecord.mShotId);
    if (mKillCueCooldown <= 0.0f && !IsVoiceCueBusy())
    {
        (void)PlaySettingsSound(SOUND_GROUP, "KilledByOurHelicopter", mCues[CUE_KILL]);
        mKillCueCooldown = mKillCueInterval;
    }
}

// Reports when one shot has killed two different units within 10 frames. The victim's address is
// only compared, so a record may outlive its unit.
void cPlayer::CountMultiKill(const cAiUnit& victim, int32_t shotId)
{
    const cNetworkManager* network = cNetworkManager::Instance();
    const uint32_t now = network ? network->GetFrameNumber() : 0;
    // Picks the slot to overwrite: the lowest frame before the current one, so kills of this frame
    // are kept while an older record exists. With frame 100 now and slots at 100, 90 and 95, slot
    // 1 is taken. If none is older, slot 0 is used.
    int oldest = 0;
    for (int i = 0; i < RECENT_KILL_COUNT; ++i)
        if (mKillRecords[i].mFrame < now && (mKillRecords[oldest].mFrame >= now ||
                                             mKillRecords[i].mFrame < mKillRecords[oldest].mFrame))
            oldest = i;
    // Searched before the new kill is stored. A record 10 frames old still counts, one of 11 does
    // not, and the break limits a kill to one report however many records match.
    for (const cRecentKill& kill : mKillRecords)
    {
        if (kill.mShotId == shotId && kill.mVictim && kill.mVictim != &victim && now - kill.mFrame <= MULTI_KILL_FRAMES)
        {
            ReportAchievementEvent(ACHIEVEMENT_EVENT_MULTI_KILL);
            break;
        }
    }
    mKillRecords[oldest] = {shotId, &victim, now};
}

float cPlayer::GetDamageFactor(const cAiUnit* unit) const
{
    if (!unit)
        return 1.0f;
    // Share of health left, for example 50 of 200 gives 0.25. The divisor is at least 1, so a
    // maximum of 0 cannot divide by zero.
    const float health = unit->GetHP() / std::max(1.0f, unit->GetMaxHP());
    const float factor = mDamageHackHP.Evaluate(health);
    const float speedLimit = unit->GetDriverSpeed();
    // Written as a negation so that NaN is caught too. With a limit of 1 or less, health alone
    // sets the factor.
    if (!(speedLimit > 1.0f))
        return factor;
    // The speed curve is read at the share of the driver's speed, so 30 with a limit of 60 reads
    // it at 0.5, and the two curves multiply.
    return factor * mDamageHackSpeed.Evaluate(Length(unit->GetVelocity()) / speedLimit);
}
