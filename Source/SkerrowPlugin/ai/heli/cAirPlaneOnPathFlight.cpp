/*
 * Flies an aircraft along a scene path, or shows it riding on a linked entity, and takes it
 * through a dive once it is dying. Start places the plane at the path's beginning and Hide takes
 * it out of view; in between, ThinkFunction runs once a step and picks UpdateFlight or UpdateDive
 * by life state. Both work on mSmoothedPosition and mVelocity and place the plane through MoveTo,
 * so a dive carries on from where the flight stood. Progress is a fraction of the path from 0 to
 * 1, and speed is that fraction per second. A linked plane skips the flight and follows its
 * entity's activity.
 */
#include "ai/heli/cAirPlaneOnPath.h"

#include "MyGameManager.h"
#include "audio/cSoundManager.h"
#include "core/cMersenneTwister.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "mission/cMission.h"
#include "physics/cEffectSystem.h"

#include "Vision/VisError_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VisScene_cl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <strings.h>

namespace
{
constexpr float PI = std::numbers::pi_v<float>;
constexpr float DEG = 180.0f / PI;
// Stands in for the path length when ChangeSpeed is called without a path: 100 units a second then
// becomes 100 / 5000 = 0.02 of a path a second.
constexpr float NO_PATH_LENGTH = 5000.0f;
// Start loads the countdown with this, so the emitters appear in the second flight update, not the
// first.
constexpr int EMITTER_DELAY_UPDATES = 2;
constexpr int DEATH_SMOKE_MATERIAL = 69;
constexpr int PLANE_COLLISION_GROUP = 19;
// Engine effect source per engine type: airplane, movement_jet, movement_c130, movement_ship_small.
constexpr int ENGINE_EFFECT_SOURCES[cAirPlaneOnPath::ENGINE_TYPE_COUNT] = {22, 24, 25, 26};

// Rows of the emitter table: a model name part, the engine type it sets and the emitters.
struct cEmitterRow
{
    const char* mModelPart;
    int mEngineType;
    int mCount;
    // In model space, before the entity's scaling; only the first mCount entries are used.
    VisVector_cl mOffsets[cAirPlaneOnPath::MAX_EMITTERS];
};
// The first row whose part occurs in the model name wins, so the longer names must stand before
// the shorter ones they contain. With "a10" first, an "a10_fly" model would get emitters at height
// 28.8 instead of 10.4.
const cEmitterRow EMITTER_ROWS[] = {
    {"a10_fly", 1, 2, {VisVector_cl(-59.0f, 15.8f, 10.4f), VisVector_cl(-59.0f, -15.8f, 10.4f)}},
    {"a10", 1, 2, {VisVector_cl(-59.0f, 15.8f, 28.8f), VisVector_cl(-59.0f, -15.8f, 28.8f)}},
    {"an12_fly", 2, 4,
     {VisVector_cl(41.0f, -99.0f, 53.0f), VisVector_cl(49.0f, -47.0f, 53.0f), VisVector_cl(49.0f, 47.0f, 53.0f),
      VisVector_cl(41.0f, 99.0f, 53.0f)}},
    {"an12", 2, 4,
     {VisVector_cl(41.0f, -99.0f, 53.0f), VisVector_cl(49.0f, -47.0f, 53.0f), VisVector_cl(49.0f, 47.0f, 53.0f),
      VisVector_cl(41.0f, 99.0f, 53.0f)}},
};
// No row sets this type: it must already be in mEngineType, and it counts only when no model name
// part matched.
constexpr int SHIP_TRAIL = 3;
const VisVector_cl SHIP_TRAIL_OFFSET(-80.0f, 0.0f, 0.0f);

// A zero vector comes back as zero instead of dividing by 0, and the negated test catches a NaN
// length too. LookAlong relies on that zero to choose its fallbacks.
VisVector_cl Normalized(const VisVector_cl& v)
{
    const float length = v.GetLength();
    if (!(length > 0.0f))
        return VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
    return VisVector_cl(v.x / length, v.y / length, v.z / length, 0.0f);
}

// Forward along the direction, left from up x forward, up from forward x left.
VisMatrix3x3_cl LookAlong(const VisVector_cl& direction, const VisVector_cl& up)
{
    VisVector_cl forward = Normalized(direction);
    if (forward.GetLengthSquared() == 0.0f)
        forward = VisVector_cl(1.0f, 0.0f, 0.0f, 0.0f);
    VisVector_cl left = Normalized(up.Cross(forward));
    // An up parallel to forward leaves no left axis. World up is tried next, and the y axis serves
    // when forward is vertical and that fails as well.
    if (left.GetLengthSquared() == 0.0f)
        left = Normalized(VisVector_cl(0.0f, 0.0f, 1.0f, 0.0f).Cross(forward));
    if (left.GetLengthSquared() == 0.0f)
        left = VisVector_cl(0.0f, 1.0f, 0.0f, 0.0f);
    // Forward and left are unit vectors at right angles, so their product already has length 1.
    const VisVector_cl top = forward.Cross(left);
    VisMatrix3x3_cl m;
    m.SetColumn(0, forward);
    m.SetColumn(1, left);
    m.SetColumn(2, top);
    return m;
}

// A value brought into (-period/2, period/2].
float Wrapped(float value, float period)
{
    // With a period of 360, 350 becomes -10 and -190 becomes 170, so a difference of angles always
    // takes the short way round. Exactly -180 becomes 180.
    float d = std::fmod(value, period);
    if (d > period * 0.5f)
        d -= period;
    else if (d <= -period * 0.5f)
        d += period;
    return d;
}

float HorizontalAngleDeg(const VisVector_cl& v) { return std::atan2(v.y, v.x) * DEG; }

float Random01() { return cMersenneTwister::Global().NextFloat(); }

// The comparison stops at the text's terminator, so a part longer than the remaining text cannot
// read past its end.
bool ContainsNoCase(const char* text, const char* part)
{
    const size_t n = std::strlen(part);
    for (const char* p = text; *p; ++p)
        if (strncasecmp(p, part, n) == 0)
            return true;
    return false;
}
}

void cAirplaneClass::Load(cSettingsDatabase& settings)
{
    cBaseEntityClass::Load(settings);
    const cSettingsGroup& section = settings.GetGroup(mSettingsKey);
    section.GetFloat("mDiveTime", &mDiveTime);
    float angle = 70.0f;
    section.GetFloat("mDiveAngleMax", &angle);
    // The dive needs only the slope, so the tangent is kept: 45 degrees gives 1, a fall no faster
    // than the horizontal speed, and 70 degrees gives about 2.75.
    mDiveAngleTangent = std::tan(angle / DEG);
    section.GetFloat("mDiveTurnMin", &mDiveTurnMin);
    section.GetFloat("mDiveTurnMax", &mDiveTurnMax);
    section.GetFloat("mDiveRollMin", &mDiveRollMin);
    section.GetFloat("mDiveRollMax", &mDiveRollMax);
    section.GetFloat("mExplodeTimeMin", &mExplodeTimeMin);
    section.GetFloat("mExplodeTimeMax", &mExplodeTimeMax);
    section.GetFloat("mGravity", &mGravity);
    section.GetBool("mFriendly", &mFriendly);
    section.GetVString("Engine1P", &mEngine1P);
    section.GetVString("Engine3P", &mEngine3P);
    section.GetFloat("EngineRPMMin", &mEngineRPMMin);
    section.GetFloat("EngineRPMMax", &mEngineRPMMax);
    section.GetFloat("mEngineRPM_ExtraFrequency", &mEngineRPMExtraFrequency);
    section.GetFloat("mEngineRPM_ExtraAmplitude", &mEngineRPMExtraAmplitude);
    section.GetBool("EngineSoundEnabled", &mEngineSoundEnabled);
    // Values that are no numbers would carry into every flight: the defaults stand instead.
    for (float* value : {&mDiveTime, &mDiveAngleTangent, &mDiveTurnMin, &mDiveTurnMax, &mDiveRollMin, &mDiveRollMax,
                         &mExplodeTimeMin, &mExplodeTimeMax, &mGravity, &mEngineRPMMin, &mEngineRPMMax,
                         &mEngineRPMExtraFrequency, &mEngineRPMExtraAmplitude})
        if (!std::isfinite(*value))
            *value = 0.0f;
}

// Without settings, a key or its group the current tuning stays, so ChangeSway with an unknown
// name changes nothing.
void cAirplaneSway::LoadConfig(const char* settingsKey)
{
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    if (!settings || !settingsKey || !settings->HasGroup(settingsKey))
        return;
    const cSettingsGroup& section = settings->GetGroup(settingsKey);
    // Scaled only when the group supplied a value; otherwise each further load would shrink the
    // current factor tenfold.
    if (section.GetFloat("mSwayTargetPosMul", &mPositionMul))
        mPositionMul *= 0.1f;
    section.GetFloat("mSwayBallBreak", &mBallBreak);
    section.GetFloat("mSwayBallArea", &mBallArea);
    section.GetFloat("mSwayTargetChangeTimeMin", &mChangeTimeMin);
    section.GetFloat("mSwayTargetChangeTimeMax", &mChangeTimeMax);
    section.GetFloat("mSwayPosWeight", &mPositionWeight);
    section.GetVector3("mSwayRotationMul", &mRotationMul);
}

// A ball chases a random target like a weight on a damped spring. Its position shifts the plane's
// path and its smoothed velocity tilts the plane in UpdateFlight.
void cAirplaneSway::Update()
{
    mChangeTimer -= cAirPlaneOnPath::STEP;
    if (mChangeTimer < 0.0f)
    {
        mChangeTimer = mChangeTimeMin + Random01() * (mChangeTimeMax - mChangeTimeMin);
        // Each coordinate lies between minus and plus mBallArea: a draw of 0.25 with an area of 4
        // gives (0.5 - 1) * 4 = -2.
        mBallTarget = VisVector_cl((Random01() * 2.0f - 1.0f) * mBallArea, (Random01() * 2.0f - 1.0f) * mBallArea,
                                   (Random01() * 2.0f - 1.0f) * mBallArea, 0.0f);
    }
    // mBallBreak is the share of velocity kept per step, so a smaller value damps harder. Neither
    // factor is scaled by STEP, which ties the sway tuning to the step length.
    mBallVelocity = mBallVelocity * mBallBreak + (mBallTarget - mBallPosition) * mPositionMul;
    mBallPosition += mBallVelocity * cAirPlaneOnPath::STEP;
    mOffset = mBallPosition;
    mSmoothedBallVelocity = mSmoothedBallVelocity * 0.9f + mBallVelocity * 0.1f;
}

cAirPlaneOnPath::~cAirPlaneOnPath()
{
    ReleaseEmitters();
    if (VisParticleEffect_cl* smoke = mDeathSmoke.GetPtr())
        smoke->SetFinished();
}

cEntityClass* cAirPlaneOnPath::CreateEntityClass(const char* settingsKey)
{
    return cEntityClass::LoadFromSettings(std::make_unique<cAirplaneClass>(settingsKey));
}

const cAirplaneClass* cAirPlaneOnPath::GetAirplaneClass() const
{
    return dynamic_cast<const cAirplaneClass*>(GetEntityClass());
}

// Settles what the loaded record leaves open: the carrier, the path pointer, the sway tuning and
// the sound event. A link takes precedence over a path key, and a key that finds no path leaves
// the plane inactive.
void cAirPlaneOnPath::OnDeserializationCallback()
{
    cBaseEntity::OnDeserializationCallback();
    // The plane flies its own way: its body is carried along, never pushed, in its own group.
    if (GetActor())
    {
        SetCollisionGroup(PLANE_COLLISION_GROUP, true);
        SetPhysicsFrozen(true);
    }
    mPath = nullptr;
    // Set on an entity in the scene, the plane rides with it (the load made it its carrier).
    if (!GetLinkedEntity())
        if (const auto* carrier = dynamic_cast<const cBaseEntity*>(GetAttachParent()))
            SetLinkedEntity(carrier);
    if (const int linkedActivity = LinkedActivity(); linkedActivity >= 0)
        mActive = linkedActivity;
    else if (!mPathKey.IsEmpty())
    {
        mPath = VisScene_cl::Get().SearchPath(mPathKey.AsChar());
        if (!mPath)
            mActive = 0;
    }
    if (!mSwayConfigName.IsEmpty())
        mSway.LoadConfig(mSwayConfigName.AsChar());
    if (const cAirplaneClass* configuration = GetAirplaneClass())
        mEngineSoundEvent = configuration->mEngine3P;
    if (mActive)
        Start();
    else
        Hide();
}

// False without a path or when the evaluation fails, and then the tangent is not written. Start
// and the flight update drop the result because HasFlyablePath was checked before.
bool cAirPlaneOnPath::PathPoint(float t, VisVector_cl& point, VisVector_cl* tangent) const
{
    VisVector_cl slope;
    if (!mPath || !mPath->EvalPointSmooth(t, point, &slope))
        return false;
    if (tangent)
        *tangent = Normalized(slope);
    return true;
}

// Begins the flight from the path's start, also for a plane already under way, as StartOnPath may
// call it at any time. Only a living plane starts, and one with neither a link nor a flyable path
// ends in Hide.
void cAirPlaneOnPath::Start()
{
    if (GetLifeState() != LIFE_ALIVE)
        return;
    (void)GetOrCreateCopyTransformToVision();
    if (GetActor())
        EnsureCopyPhysicsToRender();
    SetChildObjectsVisible(true, true, false);
    mDiveElapsed = 0.0f;
    // A linked plane gets no path position, collision or emitter countdown here, only its
    // visibility, its thinking and its sequence.
    if (GetLinkedEntity())
    {
        mActive = 1;
        SetThinkFunctionStatus(true);
        SetVisibleBitmask(0xFFFFFFFFu);
        StartSequence();
        return;
    }
    if (!HasFlyablePath())
    {
        Hide();
        return;
    }
    mActive = 1;
    SetThinkFunctionStatus(true);
    SetVisibleBitmask(0xFFFFFFFFu);
    EnableCollision();
    mProgress = 0.0f;
    VisVector_cl p, t;
    (void)PathPoint(0.0f, p, &t);
    mSmoothedPosition = p;
    mDirection = t;
    Teleport(p);
    VisMatrix3x3_cl rotation;
    rotation.SetColumn(0, t);
    // Left is the tangent turned a quarter in the horizontal plane, so the plane starts without
    // bank.
    rotation.SetColumn(1, Normalized(VisVector_cl(-t.y, t.x, 0.0f, 0.0f)));
    rotation.SetColumn(2, VisVector_cl(0.0f, 0.0f, 1.0f, 0.0f));
    TeleportRotation(rotation);
    mEmitterCountdown = EMITTER_DELAY_UPDATES;
    StartSequence();
    mYaw = HorizontalAngleDeg(t);
    mYawRate = 0.0f;
    VisVector_cl ahead;
    // The point half a second ahead, with the distance doubled, gives units per second: 40 units
    // away means a speed of 80. This seeds the velocity before any movement has been measured.
    if (PathPoint(0.5f * mSpeed, ahead, nullptr))
        mVelocity = (ahead - GetPreviousTrackedPosition()) * 2.0f;
    mVelocity.w = 0.0f;
}

void cAirPlaneOnPath::Hide()
{
    if (VisParticleEffect_cl* smoke = mDeathSmoke.GetPtr())
        smoke->SetFinished();
    mDeathSmoke = nullptr;
    mSequence = nullptr;
    // While linked, ThinkFunction returns before emitters or the engine sound are made, so this
    // branch leaves before their clean-up.
    if (GetLinkedEntity())
    {
        mActive = 0;
        SetThinkFunctionStatus(false);
        SetVisibleBitmask(0);
        return;
    }
    mActive = 0;
    // An unfinished speed ramp is dropped; mSpeed keeps the value it had reached.
    mSpeedRampTime = 0.0f;
    mEngineSound.Stop();
    SetThinkFunctionStatus(false);
    SetVisibleBitmask(0);
    // Hidden, it is no obstacle: nothing may hit an aircraft nobody sees.
    DisableCollision(false);
    // This also brings the emitter count to 0, without which CreateEngineEmitters would refuse to
    // make new ones on the next flight.
    ReleaseEmitters();
    SetChildObjectsVisible(false, true, false);
    RemoveCopyTransformToVision();
    CopyPhysicsToRenderLink().Remove();
}

// Arguments are checked before any field changes, so a refused order leaves a running flight
// alone. The seconds are for the whole path at multiplier 1: 20 gives a speed of 0.05. True means
// the order was taken, since Start still does nothing for a plane that is not alive.
bool cAirPlaneOnPath::StartOnPath(VisPath_cl* path, float seconds, float positionSmoothing, float rollSmoothing,
                                  float lookAhead, float heightAddon, bool loop)
{
    if (!path || !std::isfinite(seconds) || seconds <= 0.0f || !std::isfinite(positionSmoothing) ||
        !std::isfinite(rollSmoothing) || !std::isfinite(lookAhead) || !std::isfinite(heightAddon))
        return false;
    mSpeed = 1.0f / seconds;
    mPositionSmoothing = positionSmoothing;
    mRollSmoothing = rollSmoothing;
    mLookAhead = lookAhead;
    mPath = path;
    mZAddon = heightAddon;
    mLoopEnabled = loop ? 1 : 0;
    Start();
    return true;
}

void cAirPlaneOnPath::ChangeSpeed(float unitsPerSecond, float rampSeconds)
{
    if (!std::isfinite(unitsPerSecond) || !std::isfinite(rampSeconds))
        return;
    float length = NO_PATH_LENGTH;
    // A negative length means it has not been calculated yet. The floor of 1 keeps the division
    // below from blowing up on a tiny path.
    if (mPath)
        length = std::max(1.0f, mPath->GetLen() < 0.0f ? mPath->CalcLen() : mPath->GetLen());
    mTargetSpeed = unitsPerSecond / length;
    // A ramp time of 0 stands for no ramp, so even an immediate change needs a small positive time
    // to be carried out by UpdateFlight.
    mSpeedRampTime = std::max(rampSeconds, 0.01f);
}

// Nodes count from 1 here and from 0 in the array, so node 1 fills slot 0. The first accepted
// value switches the multipliers on.
bool cAirPlaneOnPath::SetPathSpeedMul(int node, float value)
{
    if (node < 1 || node > SPEED_MUL_NODES || !std::isfinite(value))
        return false;
    mSpeedMuls[node - 1] = value;
    mSpeedMulsOn = 1;
    return true;
}

void cAirPlaneOnPath::ResetPathSpeedMuls()
{
    std::fill(std::begin(mSpeedMuls), std::end(mSpeedMuls), 1.0f);
    mSpeedMulsOn = 0;
}

void cAirPlaneOnPath::ChangeSway(const char* settingsKey) { mSway.LoadConfig(settingsKey); }

// The pose relative to the plane is taken at this moment and kept, and UpdatePassengers rebuilds
// the world pose from it. The entity is frozen only once the list has accepted it, so a refused
// one keeps its own motion.
bool cAirPlaneOnPath::AddPassenger(cBaseEntity* entity)
{
    if (!entity)
        return false;
    VisVector_cl localPosition;
    VisMatrix3x3_cl localRotation;
    cPassengerList::LocalPose(*this, *entity, localPosition, localRotation);
    if (!mPassengers.Add(*this, entity, localPosition, localRotation))
        return false;
    entity->FreezeAsDependent();
    return true;
}

void cAirPlaneOnPath::OnObjectAttached(cPhysXEntity* object)
{
    cBaseEntity::OnObjectAttached(object);
    (void)AddPassenger(dynamic_cast<cBaseEntity*>(object));
}

void cAirPlaneOnPath::RemovePassenger(const cBaseEntity* entity) { mPassengers.Remove(entity); }

void cAirPlaneOnPath::ReleaseEmitters()
{
    for (auto& emitter : mEmitters)
    {
        if (VisParticleEffect_cl* effect = emitter.GetPtr())
            effect->SetFinished();
        emitter = nullptr;
    }
    mEmitterCount = 0;
}

// Does nothing while emitters exist. Otherwise the model name picks the row, which also overwrites
// mEngineType.
void cAirPlaneOnPath::CreateEngineEmitters()
{
    if (GetEmitterCount() > 0)
        return;
    const char* model = GetModelFileName();
    if (!model || model[0] == '\0')
        return;
    const VisVector_cl* offsets = nullptr;
    int count = 0;
    for (const cEmitterRow& row : EMITTER_ROWS)
    {
        if (ContainsNoCase(model, row.mModelPart))
        {
            mEngineType = row.mEngineType;
            offsets = row.mOffsets;
            count = row.mCount;
            break;
        }
    }
    if (!offsets && mEngineType == SHIP_TRAIL)
    {
        offsets = &SHIP_TRAIL_OFFSET;
        count = 1;
    }
    if (!offsets)
        return;
    // Within the table's range: the offsets were found either by a row of type 1 or 2 or by the
    // ship trail's type 3.
    mEffectSource = ENGINE_EFFECT_SOURCES[mEngineType];
    cEffectDesc desc;
    desc.Set(mEffectSource, 1, false, false, "", 0, 0, 0);
    const VisMatrix3x3_cl rotation = GetRotationMatrix();
    const VisVector_cl& scaling = GetScaling();
    const VisVector_cl back = rotation * VisVector_cl(-1.0f, 0.0f, 0.0f, 0.0f);
    const VisVector_cl angles(HorizontalAngleDeg(back), 0.0f, 0.0f);
    mEmitterCount = count;
    for (int i = 0; i < count; ++i)
    {
        mEmitterOffsets[i] = offsets[i];
        // Scaling comes before rotation because the offsets lie along the model's own axes.
        const VisVector_cl local(offsets[i].x * scaling.x, offsets[i].y * scaling.y, offsets[i].z * scaling.z, 0.0f);
        VisVector_cl at = GetPosition() + rotation * local;
        at.w = 1.0f;
        VisParticleEffect_cl* effect = cEffectSystem::Get().SpawnEffect(desc, at, angles, 1.0f);
        if (effect)
            (void)effect->AttachToParent(this);
        mEmitters[i] = effect;
    }
}

// Gives the current point and two points ahead, from which UpdateFlight reads the coming turn. At
// speed 0.1 and a look-ahead of 2 seconds they lie 0.1 and 0.2 of the path ahead. Without looping,
// at progress 0.95 the reach shrinks to 0.05, so the points are 0.975 and 1.
void cAirPlaneOnPath::SamplePath(VisVector_cl& p0, VisVector_cl& p1, VisVector_cl& p2, VisVector_cl& tangent)
{
    (void)PathPoint(mProgress, p0, &tangent);
    float lookAhead = mSpeed * std::max(0.25f, mLookAhead);
    if (!mLoopThisUpdate)
        lookAhead = std::min(lookAhead, 1.0f - mProgress);
    auto at = [this](float t) {
        // A looping path carries on from its start: 1.15 becomes 0.15.
        if (t > 1.0f)
            t = mLoopThisUpdate ? t - std::floor(t) : 1.0f;
        return t;
    };
    (void)PathPoint(at(mProgress + lookAhead * 0.5f), p1, nullptr);
    // Raising the points ahead unevenly, 0.35 against 1, bends even a straight path upwards, which
    // gives the bank a clear upright direction. A larger addon makes the banks shallower.
    p1.z += 0.35f * mZAddon;
    (void)PathPoint(at(mProgress + lookAhead), p2, nullptr);
    p2.z += mZAddon;
}

// Blends the multipliers of the two nodes around the plane. With node distances of 100, 200 and
// 100 and progress 0.5 of a length of 400, 200 units are left; the first segment takes 100, and
// the other 100 is halfway along the second, so nodes two and three count half each.
float cAirPlaneOnPath::SpeedMultiplier()
{
    if (!mSpeedMulsOn || !mPath)
        return 1.0f;
    const int nodes = mPath->GetPathNodeCount();
    int segment = 0;
    float f = mProgress;
    if (nodes >= 3)
    {
        const float length = mPath->GetLen() < 0.0f ? mPath->CalcLen() : mPath->GetLen();
        float left = length * mProgress;
        float segmentLength = 0.0f;
        for (;;)
        {
            segmentLength = mPath->GetNodeWorldPosition(segment).GetDistanceTo(
                mPath->GetNodeWorldPosition((segment + 1) % nodes));
            // The walk stops at the last segment even if distance is left over, since straight
            // node distances can add up to less than the curve's length.
            if (left < segmentLength || segment >= nodes - 2)
                break;
            left -= segmentLength;
            ++segment;
        }
        // Capped at 1 for that leftover distance, and the floor of 1 avoids dividing by zero when
        // two nodes coincide.
        f = std::min(1.0f, left / std::max(1.0f, segmentLength));
    }
    // Past the hundredth node the multiplier is 1.
    const float from = segment < SPEED_MUL_NODES ? mSpeedMuls[segment] : 1.0f;
    const float to = segment + 1 < SPEED_MUL_NODES ? mSpeedMuls[segment + 1] : 1.0f;
    return from == to ? from : from * (1.0f - f) + to * f;
}

// A finished mission hides the plane before anything else, and a link is looked at before the
// path, so a linked plane never flies one.
void cAirPlaneOnPath::ThinkFunction()
{
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    if (mission && mission->IsMissionEndDelayOver())
    {
        Hide();
        return;
    }
    // Copied once, so the sampling and the end-of-path check of one update agree even if
    // mLoopEnabled changes in between.
    mLoopThisUpdate = mLoopEnabled;
    if (const int linkedActivity = LinkedActivity(); linkedActivity >= 0)
    {
        // A linked plane only follows its entity's activity; its sequence plays on.
        if (linkedActivity != mActive)
        {
            if (linkedActivity)
                Start();
            else
                Hide();
        }
        if (mSequence)
            mSequence->Advance(STEP);
        return;
    }
    if (mSequence)
        mSequence->Advance(STEP);
    // This holds for the dive as well: a dying plane without a flyable path is hidden.
    if (!mActive || !HasFlyablePath())
    {
        Hide();
        return;
    }
    if (GetLifeState() == LIFE_ALIVE)
        UpdateFlight();
    else if (GetLifeState() == LIFE_DYING)
        UpdateDive();
    if (!mActive)
        return;   // the path ended
    // After the move, so passengers take this step's pose and do not trail one step behind.
    UpdatePassengers();
    if (GetLifeState() == LIFE_ALIVE && mEngineSoundPending)
    {
        // Cleared before the attempt, so a sound that cannot start is not tried again every step.
        mEngineSoundPending = 0;
        const cAirplaneClass* configuration = GetAirplaneClass();
        if (!mEngineSound.IsStarted() && configuration && configuration->mEngineSoundEnabled &&
            !mEngineSoundEvent.IsEmpty())
        {
            mEngineSound.Start(mEngineSoundEvent.AsChar());
            if (mEngineSound.IsStarted())
                (void)GetSoundManager()->AttachSound(this, nullptr, nullptr, &mEngineSound);
        }
    }
}

// UpdateFlight measures velocity from the tracked positions, so each placement has to enter that
// history once.
void cAirPlaneOnPath::MoveTo(const VisVector_cl& position, const VisMatrix3x3_cl& rotation)
{
    // Without a body the setter keeps the position history itself.
    const bool body = GetActor() != nullptr;
    SetPosition(position);
    if (body)
        TrackPosition(position);
    // The body's pose is copied onto the model each step: both turn together.
    SetRotationNoWake(rotation);
    if (body)
        TrackRotation(rotation);
}

void cAirPlaneOnPath::UpdateFlight()
{
    if (mEmitterCountdown > 0 && --mEmitterCountdown == 0)
        CreateEngineEmitters();
    SetVisibleBitmask(0xFFFFFFFFu);
    mSway.Update();
    VisVector_cl p0, p1, p2, tangent;
    SamplePath(p0, p1, p2, tangent);
    const float k = mPositionSmoothing;
    // The sway offset is added inside the filter and so builds up: with k = 0.9 a steady offset of
    // 1 settles 10 units from the path, as s = 0.9s + 0.1p + 1 gives s = p + 10.
    mSmoothedPosition = mSmoothedPosition * k + p0 * (1.0f - k) + mSway.mOffset;
    mSmoothedPosition.w = 1.0f;
    // Measured from the poses really taken, then blended in by 0.35 so that a single uneven step
    // does not jerk the sound or a later dive.
    const VisVector_cl moved = (GetTrackedPosition() - GetPreviousTrackedPosition()) * (1.0f / STEP);
    mVelocity = mVelocity * 0.65f + moved * 0.35f;
    mVelocity.w = 0.0f;
    mDirection = mDirection * k + tangent * (1.0f - k);

    // Bank into the turn the path makes ahead.
    const float w = mSway.mPositionWeight;
    const VisVector_cl base = mSmoothedPosition * w + p0 * (1.0f - w);
    // Flying along x with points ahead at (1, 0.1, 0.35) and (2, 0.5, 1), n is (0.075, 0.3, -0.3)
    // and r is (0, 0.3, 0.3): left and up weigh the same, a bank of 45 degrees into the left turn.
    // A straight path has no left part and gives 0.
    const VisVector_cl n = (p2 - base).Cross(p1 - base);
    const VisVector_cl r = mDirection.Cross(n);
    VisMatrix3x3_cl m = LookAlong(mDirection, VisVector_cl(0.0f, 0.0f, 1.0f, 0.0f));
    const float qx = m.GetColumn(1).Dot(r), qy = m.GetColumn(2).Dot(r);
    // A very short r has no reliable direction, so the roll stays as it was.
    if (qx * qx + qy * qy > 0.01f)
    {
        const float target = std::atan2(qx, qy);
        if (mProgress == 0.0f)
            mRoll = target;
        else
        {
            // The short way round, in radians. A jump of more than 2.5, about 143 degrees, is
            // taken as the opposite side of the same bank: 3.0 becomes -0.14, so the plane does
            // not roll over. The smoothing then applies only part of it: with 0.9, a tenth.
            float d = Wrapped(target - mRoll, 2.0f * PI);
            if (d > 2.5f)
                d -= PI;
            else if (d < -2.5f)
                d += PI;
            mRoll = (mRoll + d) * (1.0f - mRollSmoothing) + mRoll * mRollSmoothing;
        }
    }
    const VisVector_cl up = m * VisVector_cl(0.0f, std::sin(mRoll), std::cos(mRoll), 0.0f);
    m = LookAlong(mDirection, up);
    const VisVector_cl& v = mSway.mSmoothedBallVelocity;
    const float a = mSway.mRotationMul.y * m.GetColumn(1).Dot(v);
    const float b = mSway.mRotationMul.z * m.GetColumn(2).Dot(v);
    VisMatrix3x3_cl euler;
    euler.SetEuler(0.25f * a, b, a);
    const VisMatrix3x3_cl rotation = euler * m;
    MoveTo(mSmoothedPosition, rotation);

    const float yaw = HorizontalAngleDeg(mDirection);
    mYawRate = 0.7f * mYawRate + 0.3f * Wrapped(yaw - mYaw, 360.0f);
    mYaw = yaw;
    // Rounding can push the component slightly past 1, where acos gives NaN; the clamp prevents
    // that. The tilt has no sign, left and right banks read alike.
    const float tilt = std::acos(std::clamp(Normalized(up).z, -1.0f, 1.0f)) * DEG;
    const float bank = 0.7f * mBank + 0.3f * tilt;
    mBankChange = bank - mBank;
    mBank = bank;

    if (mSpeedRampTime > 0.0f)
    {
        if (mSpeedRampTime <= STEP)
        {
            mSpeed = mTargetSpeed;
            mSpeedRampTime = 0.0f;
        }
        else
        {
            // The remaining gap over the remaining time makes the ramp linear: with ten steps left
            // it closes a tenth of the gap, next a ninth of the nine tenths left, which is the
            // same amount.
            mSpeed += (mTargetSpeed - mSpeed) * STEP / mSpeedRampTime;
            mSpeedRampTime -= STEP;
        }
    }
    mProgress += mSpeed * SpeedMultiplier() * STEP;
    // A loop keeps the overshoot, so 1.02 goes on at 0.02. Otherwise the mission hears of the end
    // and the plane is hidden, which clears mActive and stops the rest of ThinkFunction.
    if (mProgress >= 1.0f)
    {
        if (mLoopThisUpdate)
            mProgress -= 1.0f;
        else
        {
            if (cMission* mission = MyGameManager::GlobalManager().GetMission())
                mission->RaiseAirPlaneOnPathCompleted(GetObjectKey(), GetScriptId().AsChar());
            Hide();
            return;
        }
    }
    // The next step blends from this raw tangent, so the direction's smoothing reaches back one
    // step only.
    mDirection = tangent;
    UpdateEngineSound();
}

void cAirPlaneOnPath::UpdateEngineSound()
{
    const cAirplaneClass* configuration = GetAirplaneClass();
    if (!configuration)
        return;
    // The speed picks the point between the two RPM limits: 50 units a second is halfway, 100 or
    // more the maximum.
    const float s = std::clamp(0.01f * mVelocity.GetLength(), 0.0f, 1.0f);
    const float rpm = (1.0f - s) * configuration->mEngineRPMMin + s * configuration->mEngineRPMMax;
    const float frequency = configuration->mEngineRPMExtraFrequency;
    // The frequency setting divides the game time and so acts as a period: a larger value gives a
    // slower wave. At 0 the phase stays 0 and the RPM steady.
    const float phase = frequency != 0.0f ? MyGameManager::GlobalManager().GetGameTime() / frequency : 0.0f;
    mEngineRPM = (std::sin(2.0f * PI * phase) * configuration->mEngineRPMExtraAmplitude + 1.0f) * rpm;
}

void cAirPlaneOnPath::UpdatePassengers()
{
    const VisMatrix3x3_cl rotation = GetRotationMatrix();
    for (const cPassengerList::cPassenger& passenger : mPassengers.GetAll())
    {
        // An entity that is gone no longer resolves and is skipped; its entry stays in the list.
        auto* entity = dynamic_cast<cBaseEntity*>(passenger.mEntity.Get());
        if (!entity)
            continue;
        VisVector_cl at = GetPosition() + rotation * passenger.mLocalPosition;
        at.w = 1.0f;
        entity->SetPosition(at);
        entity->SetRotation(rotation * passenger.mLocalRotation);
    }
}

void cAirPlaneOnPath::KillPassengers() { mPassengers.KillAll(false); }

// Draws this dive's own values once, so that no two planes fall alike, and UpdateDive then only
// plays them out. Without a configuration the class's member defaults are used.
void cAirPlaneOnPath::StartDying(const cMsgKill& msg)
{
    cBaseEntity::StartDying(msg);
    const cAirplaneClass* c = GetAirplaneClass();
    const cAirplaneClass defaults("");
    if (!c)
        c = &defaults;
    mDiveDuration = (0.76f + 0.49f * Random01()) * c->mDiveTime;
    mExplodeTime = c->mExplodeTimeMin + Random01() * (c->mExplodeTimeMax - c->mExplodeTimeMin);
    mDiveGravity = (0.95f + 0.1f * Random01()) * c->mGravity;
    const float horizontal = std::sqrt(mVelocity.x * mVelocity.x + mVelocity.y * mVelocity.y);
    // The steepest descent for the present horizontal speed: at 100 units a second and 70 degrees,
    // about -275, give or take 5 percent.
    mVerticalSpeedFloor = -(0.95f + 0.1f * Random01()) * c->mDiveAngleTangent * horizontal;
    mDiveTurnRate = c->mDiveTurnMin + Random01() * (c->mDiveTurnMax - c->mDiveTurnMin);
    const float r1 = Random01(), r2 = Random01();
    // The dive tends to go on turning the way the plane already turned. The noise lies within 10
    // either way, so a yaw rate beyond 10 always decides the side, and a small one leaves it to
    // chance.
    if (mDiveTurnRate * (mYawRate * (2.0f * r1 + 1.0f) + 20.0f * r2 - 10.0f) < 0.0f)
        mDiveTurnRate = -mDiveTurnRate;
    mDiveRollRate = c->mDiveRollMin + Random01() * (c->mDiveRollMax - c->mDiveRollMin);
    if (mDiveRollRate * mBank < 0.0f)
        mDiveRollRate = -mDiveRollRate;
    mDiveElapsed = 0.0f;
    mKillSent = false;
    cEffectDesc smoke;
    smoke.Set(0, 1, false, false, "", DEATH_SMOKE_MATERIAL, 0, 0);
    const VisVector_cl angles(HorizontalAngleDeg(-mDirection), 0.0f, 0.0f);
    mDeathSmoke = cEffectSystem::Get().SpawnEffect(smoke, GetPosition(), angles, 1.0f);
    if (VisParticleEffect_cl* effect = mDeathSmoke.GetPtr())
        (void)effect->AttachToParent(this);
    KillPassengers();
}

// Moves turn and roll from their values in flight to those drawn in StartDying, with f as the
// share of the dive done: at 0.25 the flight's value still counts three quarters. A duration of 0
// uses the final values at once.
void cAirPlaneOnPath::UpdateDive()
{
    SetVisibleBitmask(0xFFFFFFFFu);
    if (!AreCollisionsOn())
        EnableCollision();
    mDiveElapsed += STEP;
    const float f = mDiveDuration > 0.0f ? mDiveElapsed / mDiveDuration : 1.0f;
    const VisMatrix3x3_cl m = GetRotationMatrix();
    const float late = 0.2f * mDiveTurnRate - std::fabs(mDiveTurnRate) * m(2, 1);
    const float turn = f <= 0.0f ? mYawRate : f >= 1.0f ? late : mYawRate + (late - mYawRate) * f;
    const float angle = turn * STEP / DEG;
    // Turning the horizontal velocity keeps its length, so the plane loses no forward speed in the
    // dive.
    const float vx = mVelocity.x * std::cos(angle) - mVelocity.y * std::sin(angle);
    const float vy = mVelocity.x * std::sin(angle) + mVelocity.y * std::cos(angle);
    mVelocity.x = vx;
    mVelocity.y = vy;
    // Worked out from the elapsed time and not summed up, as mVelocity.z keeps its value from the
    // moment of death. From 0 with a gravity of 10, two seconds give -40, until the floor holds
    // it.
    const float vz = std::max(mVelocity.z - mDiveElapsed * mDiveElapsed * mDiveGravity, mVerticalSpeedFloor);
    const float rollNow = f <= 0.0f ? mBankChange : f >= 1.0f ? mDiveRollRate : mBankChange + (mDiveRollRate - mBankChange) * f;
    const VisVector_cl forward = m.GetColumn(0), left = m.GetColumn(1), up = m.GetColumn(2);
    const float roll = rollNow * STEP / DEG;
    const VisVector_cl turnedUp = up * std::cos(roll) - left * std::sin(roll);
    (void)forward;
    mSmoothedPosition += VisVector_cl(mVelocity.x, mVelocity.y, vz, 0.0f) * STEP;
    mSmoothedPosition.w = 1.0f;
    const VisMatrix3x3_cl rotation = LookAlong(VisVector_cl(mVelocity.x, mVelocity.y, vz, 0.0f), turnedUp);
    MoveTo(mSmoothedPosition, rotation);
    if (mDiveElapsed > mExplodeTime && !mKillSent)
    {
        // The kill is sent once, though the dive may go on for further steps.
        mKillSent = true;
        SendKill();
    }
}

// Hide comes first, while the body whose collision it disables still exists. Passengers are killed
// again for those added during the dive, and the sound is stopped again because Hide leaves early
// for a linked plane.
void cAirPlaneOnPath::OnKilled()
{
    Hide();
    cBaseEntity::OnKilled();
    KillPassengers();
    RemovePhysicsActor();
    mEngineSound.Stop();
}

// A plane linked to itself would take its activity from itself and never fly its path.
void cAirPlaneOnPath::SetLinkedEntity(const cRefTargetEntity* entity)
{
    if (entity == this)
        return;
    mLinkedEntity.Set(entity);
}

// Returns -1 without a link, else 0 or 1, the values ThinkFunction compares with mActive.
int cAirPlaneOnPath::LinkedActivity() const
{
    const cRefTargetEntity* linked = GetLinkedEntity();
    if (!linked)
        return -1;
    // An entity without an activity of its own counts as active.
    const auto* body = dynamic_cast<const cPhysXEntity*>(linked);
    return !body || body->IsActive() ? 1 : 0;
}

// Drops the previous control first, so a restart plays from the beginning. ThinkFunction advances
// it.
void cAirPlaneOnPath::StartSequence()
{
    constexpr unsigned LOOPED = 1;
    mSequence = nullptr;
    if (mSequenceName.IsEmpty())
        return;
    // A sequence the model lacks gives no control: the plane shows without it.
    mSequence = VisAnimConfig_StartSkeletalAnimation(this, mSequenceName.AsChar(), mLoopAnimation ? LOOPED : 0u,
                                                     1.0f);
}
