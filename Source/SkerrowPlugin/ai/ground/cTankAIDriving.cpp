/*
 * Sets a land vehicle up and runs its alive step: body measures, running gear, engine sound,
 * animation states, winch handling and settings keys. OnDeserializationCallback prepares what
 * depends on the model; after that ThinkAlive first settles a dropped vehicle, then updates engine
 * rpm, detection, animation, turrets, dust and engine sound, in that order. mWinchState ties
 * pickup, drop, the alive step, saving and physics loading together, holding both the phase and
 * the behaviour to return to. mAnimState is the wanted animation and mAnimStarted the one last
 * started; a difference between them makes UpdateAnimation start the next sequence.
 */
#include "ai/ground/cTankAI.h"

#include "MyGameManager.h"
#include "ai/ground/GroundClassSettings.h"
#include "ai/ground/cTankClass.h"
#include "ai/ground/cTankDriver.h"
#include "audio/cSoundManager.h"
#include "core/DebugLog.h"
#include "mission/cMission.h"
#include "player/cPlayer.h"
#include "weapons/cWeapon.h"

#include "Physics/vPhysXActor.h"
#include "Vision/VArchive.h"
#include "Vision/VRecorder.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float PI = 3.14159265358979f;
// Compared with a squared speed, so a dropped vehicle counts as at rest below a speed of 5.
constexpr float DROP_SETTLE_SPEED_SQ = 25.0f;
// Added to the winch state by a drop. Behaviour 2 is held as 3 while carried and as 103 once
// dropped; 0 means free.
constexpr uint32_t WINCH_DROPPED = 100;
constexpr int DETECTED_WATER_UNIT = 5;   // no cue of its own
// Indexed by mAnimState, so the order must follow ANIM_IDLE, ANIM_ATTACK and ANIM_ATTACK2.
// ANIM_DIE has no entry, as ThinkDead starts that sequence itself.
const char* const ANIMATION_NAMES[] = {"idle", "attack", "attack2"};

// Compared case-sensitively, first row first.
constexpr cLegacyKey LEGACY_KEYS[] = {
    {"bmp3Normal", "", nullptr, nullptr},
    {"baseTank", "", nullptr, nullptr},
    {"fastTank", "", nullptr, nullptr},
    {"baseCar", "CarBase", nullptr, nullptr},
    {"BM211", "BM21", nullptr, nullptr},
    {"Bmp3Rookie", "Bmp3Normal", "mCombatSkill", "Rookie"},
    {"bmp3Rookie", "Bmp3Normal", "mCombatSkill", "Rookie"},
    {"Bmp3Veteran", "Bmp3Normal", "mCombatSkill", "Veteran"},
    {"bmp3Veteran", "Bmp3Normal", "mCombatSkill", "Veteran"},
    {"Bmp3Armor", "Bmp3Normal", "mDefenseSkill", "Strong"},
    {"PickupRookie", "Pickup", "mCombatSkill", "Rookie"},
    {"PickupVeteran", "Pickup", "mCombatSkill", "Veteran"},
    {"PickupArmor", "Pickup", "mDefenseSkill", "Strong"},
    {"PickupQuick", "Pickup", "mMovementSkill", "Quick"},
    {"BM21WEAK", "BM21", "mDefenseSkill", "Weak"},
};
}  // namespace

cEntityClass* cTankAI::CreateEntityClass(const char* settingsKey)
{
    return cEntityClass::LoadFromSettings(std::make_unique<cTankClass>(settingsKey));
}

// Null without a class or with one of another type, so callers test the result.
const cTankClass* cTankAI::GetTankClass() const { return dynamic_cast<const cTankClass*>(GetEntityClass()); }

cTankDriver* cTankAI::GetTankDriver() const { return dynamic_cast<cTankDriver*>(GetDriver()); }

void cTankAI::OnDeserializationCallback()
{
    cAiUnit::OnDeserializationCallback();
    MeasureBody();
    // The gunner sits on the first turret, so the turret records must exist before CreateGunner
    // runs.
    FindTurretBones();
    PrepareTrackSurfaces();
    CreateGunner();
    cTankDriver* driver = GetTankDriver();
    if (driver && mForcedReachThreshold > 0.0f)
    {
        driver->SetReachDistance(mForcedReachThreshold);
        driver->SetReachDistanceOverride(mForcedReachThreshold);
    }
    // Comes after the forced reach, so the driver already holds that value when it takes its
    // settings.
    if (driver)
        driver->TakeSettings();
}

void cTankAI::LoadPhysics()
{
    cAiUnit::LoadPhysics();
    // Only a living vehicle free of the winch is frozen. A wreck and a carried or dropped vehicle
    // have to move by physics, so a reload must not pin them.
    if (GetActor() && IsAlive() && mWinchState == 0)
        SetPhysicsFrozen(true);
    MeasureBody();
}

cTankAI::~cTankAI()
{
    // The ragdoll is a separate entity held only by handle; without this it would stay in the
    // scene after its vehicle is gone.
    if (cPhysXEntity* ragdoll = GetGunnerRagdoll())
        ragdoll->Free();
    mAnimControl = nullptr;
    ReleaseDustEffect();
}

void cTankAI::MeasureBody()
{
    const VisVector_cl& lo = GetModelBoxMin();
    const VisVector_cl& hi = GetModelBoxMax();
    const VisVector_cl& scaling = GetScaling();
    // A scaling of 0 or less counts as 1. A box from x -30 to 50 with scaling 1.5 gives a length
    // of 120.
    const float length = (hi.x - lo.x) * (scaling.x > 0.0f ? scaling.x : 1.0f);
    const float width = (hi.y - lo.y) * (scaling.y > 0.0f ? scaling.y : 1.0f);
    // The comparisons are negated so that NaN is refused too. One bad measure resets both, so
    // length and width stay a matching pair.
    if (!(length > 0.0f) || !(width > 0.0f) || !std::isfinite(length) || !std::isfinite(width))
    {
        mBodyLength = DEFAULT_BODY_LENGTH;
        mBodyWidth = DEFAULT_BODY_WIDTH;
        return;
    }
    mBodyLength = std::max(length, 10.0f);
    mBodyWidth = std::max(width, 5.0f);
}

void cTankAI::RecordSwing(float x, float y)
{
    // The old value must move over before the new one is stored, or both steps would be equal and
    // the blend would show no swing.
    mPreviousSwing = mSwing;
    // A non-finite offset becomes 0 and so cannot reach the bone pose.
    mSwing = VisVector_cl(std::isfinite(x) ? x : 0.0f, std::isfinite(y) ? y : 0.0f, 0.0f, 1.0f);
}

void cTankAI::SetTrackSurfaces(int left, int right)
{
    // -1 marks a side without a surface. With both at -1, AnimateRunningGear turns wheels instead
    // of scrolling tracks.
    mTrackSurfaces[0] = left;
    mTrackSurfaces[1] = right;
}

void cTankAI::AnimateRunningGear(float turn, float speed, float climbFactor)
{
    const cTankClass* tankClass = GetTankClass();
    if (!tankClass || tankClass->mAirplaneUnit)
        return;
    // The offsets and rolls accumulate, so a single NaN would stay in them for good; such a step
    // is dropped whole.
    if (!std::isfinite(turn) || !std::isfinite(speed) || !std::isfinite(climbFactor))
        return;
    const float dt = cDriver::STEP_SECONDS;
    const float scale = GetScaling().x > 0.0f ? GetScaling().x : 1.0f;
    // One track surface is enough to take this branch, which returns before the wheel values are
    // touched.
    if (mTrackSurfaces[0] != -1 || mTrackSurfaces[1] != -1)
    {
        const float g = tankClass->mCaterpillarSpeed * scale;
        // It is the divisor below; at zero the tracks stand still.
        if (g == 0.0f)
            return;
        // Speed difference of each track in a turn. Radius 10, scale 1 and turn 0.5 give 10, so at
        // speed 100 the left track runs at 90 and the right at 110.
        const float e = tankClass->mCaterpillarRadius * scale * turn * 2.0f;
        // fmod keeps the sign of its dividend, so offsets stay between -1 and 1 and are negative
        // after reversing. The wrap also stops them from losing precision on a long drive.
        mTrackOffsets[0] = std::fmod(mTrackOffsets[0] + (speed - e) * dt / g, 1.0f);
        mTrackOffsets[1] = std::fmod(mTrackOffsets[1] + (speed + e) * dt / g, 1.0f);
        SetScrollingOffset(mTrackSurfaces[0], mTrackOffsets[0], 0.0f);
        SetScrollingOffset(mTrackSurfaces[1], mTrackOffsets[1], 0.0f);
        return;
    }
    const float twoPi = 2.0f * PI;
    mWheelRolls[0] = std::fmod(mWheelRolls[0] - dt * speed * climbFactor * tankClass->mFrontWheelTurnSpeed, twoPi);
    // The climb factor only ever speeds the rear wheels up. At speed 100 a factor of 1.2 rolls
    // them at 120, while 0.8 leaves them at 100 and slows just the front pair to 80.
    const float rear = climbFactor > 1.0f ? speed * climbFactor : speed;
    mWheelRolls[1] = std::fmod(mWheelRolls[1] - dt * rear * tankClass->mRearWheelTurnSpeed, twoPi);
    // The wheel on the outside of the turn steers less: the left one turning right.
    const float degrees = turn * 360.0f / twoPi;
    // A turn of 0.5 is about 28.6 degrees: the first wheel takes all of it and the second 85
    // percent, about 24.4. At exactly 0 both stay straight.
    mWheelSteer[0] = turn < 0.0f ? degrees * 0.85f : degrees;
    mWheelSteer[1] = turn > 0.0f ? degrees * 0.85f : degrees;
}

float cTankAI::ComputeEngineRpm(float speed, float gameSeconds) const
{
    const cTankClass* tankClass = GetTankClass();
    if (!tankClass)
        return 0.0f;
    // Without a top speed the ratio is 0 and the engine idles at the minimum. Speed 15 of 60 gives
    // 0.25, which between 800 and 2400 rpm makes 1200.
    float r = tankClass->mSpeedMax > 0.0f ? speed / tankClass->mSpeedMax : 0.0f;
    r = std::isfinite(r) ? std::clamp(r, 0.0f, 1.0f) : 0.0f;
    float rpm = (1.0f - r) * tankClass->mEngineRPMMin + r * tankClass->mEngineRPMMax;
    const float period = tankClass->mEngineRPM_ExtraFrequency;
    // The value named a frequency is used as a period: 4 means one swing every 4 seconds. An
    // amplitude of 0.1 then moves 1200 rpm between 1080 and 1320. A zero period turns the wobble
    // off instead of dividing by it.
    if (period != 0.0f && std::isfinite(period))
        rpm *= 1.0f + tankClass->mEngineRPM_ExtraAmplitude * std::sin(2.0f * PI * gameSeconds / period);
    return rpm;
}

void cTankAI::StartEngineSound()
{
    if (mEngineSoundPlaying)
        return;
    const cTankClass* tankClass = GetTankClass();
    if (!tankClass)
        return;
    // Set before Play, so a sound that does not start is not tried again on every step;
    // StopEngineSound clears it.
    mEngineSoundPlaying = true;
    // Decided when the sound starts, and not looked at again until it has been stopped.
    const bool player = mLocalControllers[0] || mLocalControllers[1];
    if ((player ? tankClass->mEngineSound1P : tankClass->mEngineSound3P).Play(mEngineSound))
        (void)GetSoundManager()->AttachSound(this, nullptr, nullptr, &mEngineSound);
}

void cTankAI::StopEngineSound()
{
    if (!mEngineSoundPlaying)
        return;
    mEngineSound.Stop();
    mEngineSoundPlaying = false;
}

void cTankAI::ThinkAlive()
{
    cDriver* driver = GetDriver();
    // Repeated each step, so a driver switched on while the vehicle hangs on a parent is switched
    // off again at the next one.
    if (GetAttachParent() && driver)
        driver->Deactivate();

    // After a winch drop the vehicle waits to come to rest before it drives again.
    if (mWinchState > WINCH_DROPPED)
    {
        const VisVector_cl v = GetVelocity();
        if (v.x * v.x + v.y * v.y + v.z * v.z < DROP_SETTLE_SPEED_SQ)
        {
            // The driver is about to place the body again, so physics must let go of it first.
            SetPhysicsFrozen(true);
            // A behaviour given since the pickup wins over the remembered one. Otherwise state 103
            // brings back 103 - 100 - 1 = 2.
            if (GetStateMachine() == BEHAVIOUR_NONE)
            {
                (void)SetStateMachine(static_cast<int>(mWinchState - WINCH_DROPPED - 1));
                ResetStateMachine();
            }
            // Until this is 0, LoadPhysics leaves the body unfrozen and UpdateDust shows no dust.
            mWinchState = 0;
            if (driver)
            {
                driver->Activate();
                driver->Stop(true);
            }
            // Its guns come back with it.
            GetWeapons().UpdateSelectedWeapons(true);
            GetWeapons().UpdateSelectedWeapons(false);
            // Posted after the behaviour, driver and weapons are restored, so a script that reacts
            // finds a vehicle able to drive.
            if (cMission* mission = MyGameManager::GlobalManager().GetMission())
                mission->PostScriptEvent(this, "LandVehicleDropped", "");
        }
    }

    const MyGameManager& game = MyGameManager::GlobalManager();
    const cTankClass* tankClass = GetTankClass();
    if (IsAlive())
    {
        const VisVector_cl v = GetVelocity();
        mEngineRpm.SetValue(ComputeEngineRpm(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), game.GetGameTime()));
    }

    // The pilot hears of an enemy vehicle in range; the player checks side and distance.
    if (cPlayer* local = MyGameManager::GlobalManager().GetPlayer(0))
        local->OnEnemyDetected(this, tankClass && tankClass->mWaterUnit ? DETECTED_WATER_UNIT
                                                                        : cPlayer::DETECTED_VEHICLE);
    // Then the vehicle itself notices that player's unit close by.
    if (IsAlive())
        (void)CheckAlarm();

    // The order matters: the request sets the wanted state and UpdateAnimation starts it within
    // the same step.
    RequestAttackWhileFiring();
    UpdateAnimation();
    UpdateTurrets();

    // Runs before UpdateDust so that a newly spawned effect gets its alpha and pause in the same
    // step.
    EnsureDustEffect();
    const VisVector_cl view = game.GetViewPosition();
    const VisVector_cl at = GetPosition();
    UpdateDust((view.x - at.x) * (view.x - at.x) + (view.y - at.y) * (view.y - at.y) + (view.z - at.z) * (view.z - at.z));

    const bool player = mLocalControllers[0] || mLocalControllers[1];
    // A player's vehicle has its engine sound whatever the class says; others need the class's
    // switch. Start and stop both ignore repeats, so this can run every step.
    if (player || (tankClass && tankClass->mEngineSoundEnabled))
        StartEngineSound();
    else
        StopEngineSound();
}

void cTankAI::OnWinchPickUp()
{
    cAiUnit::OnWinchPickUp();
    // Must be read before mStateMachine is cleared below. The added 1 keeps behaviour 0 apart from
    // the free state 0.
    mWinchState = static_cast<uint32_t>(GetStateMachine() + 1);
    cDriver* driver = GetDriver();
    if (driver)
        driver->Deactivate();
    SetPhysicsFrozen(false);
    mParkedBehaviour = 0;
    mStateMachine = BEHAVIOUR_NONE;
    GetWeapons().SetPrimaryFireEnabled(false);
    GetWeapons().SetSecondaryFireEnabled(false);
    if (driver)
    {
        // The freed body takes over the driver's motion at double speed: (10, 0, 0) becomes (20,
        // 0, 0).
        const VisVector_cl v = driver->GetMotionVelocity();
        SetVelocity(VisVector_cl(2.0f * v.x, 2.0f * v.y, 2.0f * v.z, 0.0f));
    }
    GetWeapons().StopSetFiring(true);
    GetWeapons().StopSetFiring(false);
    if (vPhysXActor* actor = GetActor())
    {
        // Damping bleeds off speed and spin, so the hanging load calms down.
        actor->SetLinearDamping(1.2f);
        actor->SetAngularDamping(1.2f);
    }
}

void cTankAI::OnWinchDrop()
{
    cBaseEntity::OnWinchDrop();
    // A drop without a pickup leaves the state at 0, so a vehicle that was never carried does not
    // wait to come to rest.
    if (mWinchState != 0)
        mWinchState += WINCH_DROPPED;
}

void cTankAI::SerializeGameState(VArchive& archive)
{
    cAiUnit::SerializeGameState(archive);
    if (archive.IsSaving())
    {
        archive << mWinchState;
        return;
    }
    // Read into a local, so a short archive or a refused value leaves mWinchState as it was.
    uint32_t winch = 0;
    if (!archive.ReadU32(winch))
        return;
    // Free, carried (behaviour + 1) or dropped (behaviour + 101): anything else is no state.
    const auto behaviours = static_cast<uint32_t>(BEHAVIOUR_COUNT);
    const bool carried = winch >= 1 && winch <= behaviours;
    // Exactly 100 is excluded, since ThinkAlive subtracts 101 from a dropped state to get the
    // behaviour. With 10 behaviours, 1 to 10 and 101 to 110 would pass and 57 would not.
    const bool dropped = winch > WINCH_DROPPED && winch <= WINCH_DROPPED + behaviours;
    if (winch != 0 && !carried && !dropped)
    {
        DebugLog("Land vehicle %s: winch state %u refused", GetObjectKey(), winch);
        return;
    }
    mWinchState = winch;
    if (cDriver* driver = GetDriver())
        driver->Stop(true);
}

void cTankAI::UpdateAnimation()
{
    const cTankClass* tankClass = GetTankClass();
    if (tankClass && tankClass->mAirplaneUnit)
        return;
    // Advanced before the test below, so a sequence that ends in this step is noticed in this
    // step.
    AdvanceAnimation();
    if (mAnimControl && mAnimControl->IsFinished())
    {
        if (mAnimState == ANIM_ATTACK)
        {
            mAnimState = ANIM_ATTACK2;
            mAnimLoops = false;
            // The end of "attack" earns one shot, which IsReadyToFire hands out; "attack2" plays
            // on and leads back to "idle".
            mFireReady = true;
        }
        else if (mAnimState == ANIM_ATTACK2)
        {
            mAnimState = ANIM_IDLE;
            mAnimLoops = true;
        }
    }
    // This is also why repeated attack requests do not restart an "attack" that is already
    // running.
    if (mAnimState == mAnimStarted)
        return;
    mAnimStarted = mAnimState;
    // ResetAnimation leaves mAnimLoops alone, so idle is made to loop here whichever way it was
    // reached.
    if (mAnimState == ANIM_IDLE)
        mAnimLoops = true;
    mPlayedAnimation = ANIMATION_NAMES[mAnimState];
    mPlayedAnimationSpeed = 1.0f;
    StartSkeletalAnimation(ANIMATION_NAMES[mAnimState], mAnimLoops, 1.0f);
    VRecorder::Record("TankAnimation %s %s %d", GetObjectKey(), ANIMATION_NAMES[mAnimState], mAnimLoops ? 1 : 0);
}

void cTankAI::PlayAnimation(const char* name, float speed)
{
    if (!name || !std::isfinite(speed))
        return;
    mPlayedAnimation = name;
    mPlayedAnimationSpeed = speed;
    // The state fields stay untouched, so the next change of state, such as an attack, replaces
    // the script's animation.
    StartSkeletalAnimation(name, true, speed);
    VRecorder::Record("TankAnimation %s %s 1 %g", GetObjectKey(), name, static_cast<double>(speed));
}

bool cTankAI::IsReadyToFire()
{
    // Without a control no attack can ever finish, so the weapon is not held back.
    if (!mAnimControl)
        return true;
    const bool ready = mFireReady;
    // Asking takes the shot: a second call before the next finished "attack" returns false.
    mFireReady = false;
    return ready;
}

bool cTankAI::MapLegacySettingsKey(const char* key, const char*& newKey, const char*& skillName, const char*& skill)
{
    const cLegacyKey* row = GroundClassSettings_FindLegacyKey(LEGACY_KEYS, key);
    if (!row)
        return false;
    // The outputs are written only on a match. "Bmp3Veteran" gives "Bmp3Normal", "mCombatSkill"
    // and "Veteran"; a row that only renames gives null for both skill values.
    newKey = row->mNew;
    skillName = row->mSkillName;
    skill = row->mSkill;
    return true;
}

void cTankAI::UpdateLegacySettingsKey()
{
    if (!Vision::IsInEditor())
        return;
    const char* newKey = nullptr;
    const char* skillName = nullptr;
    const char* skill = nullptr;
    const VString key = GetSettingsKey();
    if (!MapLegacySettingsKey(key.AsChar(), newKey, skillName, skill))
        return;
    (void)SetVariable("mSettingsKey", newKey);
    if (skillName)
        (void)SetVariable(skillName, skill);
}
