/*
 * Runs a scripted camera along paths or attached to entities. The setters only store what to
 * follow; StepUpdate advances the path parameter by fixed steps, works out position, target, roll,
 * field of view and shake, and shifts them into previous/current pairs, which FrameUpdate blends
 * and hands to the Vision main camera. Begin runs one step and then levels the pairs, so the first
 * frame does not glide in from an old pose. A start requested while the level loads waits in a
 * shared list until StartPendingCameras.
 */
#include "player/cCutsceneCamera.h"

#include "MyGameManager.h"
#include "SkerrowModule.h"
#include "states/cGameState.h"
#include "ai/units/cAiUnit.h"
#include "core/cMersenneTwister.h"
#include "entities/cBaseEntity.h"
#include "entities/cPhysXEntity.h"
#include "mission/ScriptNameLookup.h"
#include "mission/cMission.h"
#include "mission/cMissionScript.h"
#include "player/cCameraView.h"
#include "player/cPadVibration.h"
#include "player/cPlayer.h"

#include "Physics/vPhysXActor.h"

#include "Vision/IVTimer.h"
#include "Vision/VPostProcessToneMapping.h"
#include "Vision/VisAnimConfig_cl.h"
#include "Vision/VisMatrix4x4_cl.h"
#include "Vision/VisPath_cl.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/VisSkeletalAnimResult_cl.h"
#include "Vision/VisSkeleton_cl.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cmath>

V_IMPLEMENT_DYNCREATE(cCutsceneCamera, VisTypedEngineObject_cl, &gSkerrowModule)

namespace
{
// The cameras a level's script started while the level loaded, in the order it started them.
std::vector<cCutsceneCamera*>& PendingCameras()
{
    // The list holds plain pointers, so a camera has to leave it before it dies; the destructor
    // sees to that through ForgetPending.
    static std::vector<cCutsceneCamera*> cameras;
    return cameras;
}

// Sums of per-step shares fall a rounding short of 1: that close counts as the end.
constexpr float END_SNAP = 1e-5f;
constexpr float PI = 3.14159265358979f;

bool IsFinite3(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
float Finite(float value, float fallback) { return std::isfinite(value) ? value : fallback; }
float Snapped(float value) { return value > 1.0f - END_SNAP ? 1.0f : value; }

VisVector_cl Lerp(const VisVector_cl& a, const VisVector_cl& b, float t)
{
    return VisVector_cl(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, 1.0f);
}

VisVector_cl Cross(const VisVector_cl& a, const VisVector_cl& b)
{
    return VisVector_cl(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}

float Length(const VisVector_cl& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// False for a vector too short to give a direction.
bool Normalised(VisVector_cl& v)
{
    // Written as a negated comparison so that a NaN length is refused as well. On failure v keeps
    // its value.
    const float length = Length(v);
    if (!(length > 1e-6f) || !std::isfinite(length))
        return false;
    v = VisVector_cl(v.x / length, v.y / length, v.z / length, 0.0f);
    return true;
}

// Rodrigues' turn of v about a unit axis.
VisVector_cl Rotated(const VisVector_cl& v, const VisVector_cl& axis, float degrees)
{
    const float angle = degrees * PI / 180.0f;
    const float c = std::cos(angle), s = std::sin(angle);
    const VisVector_cl cross = Cross(axis, v);
    const float dot = axis.x * v.x + axis.y * v.y + axis.z * v.z;
    return VisVector_cl(v.x * c + cross.x * s + axis.x * dot * (1.0f - c), v.y * c + cross.y * s + axis.y * dot * (1.0f - c),
                        v.z * c + cross.z * s + axis.z * dot * (1.0f - c), 0.0f);
}

// Looking from one point to another with this up axis: x forward, y left, z up.
bool LookAtWithUp(const VisVector_cl& from, const VisVector_cl& to, const VisVector_cl& upAxis, VisMatrix3x3_cl& rotation)
{
    // Fails without touching the rotation when both points coincide or the view runs along the up
    // axis, since no sideways direction exists then.
    VisVector_cl forward(to.x - from.x, to.y - from.y, to.z - from.z, 0.0f);
    VisVector_cl up = upAxis;
    if (!Normalised(forward) || !Normalised(up))
        return false;
    VisVector_cl left = Cross(up, forward);
    if (!Normalised(left))
        return false;
    // The given up axis need not be square to the view: this second cross product gives the one
    // that is, already of unit length.
    VisVector_cl trueUp = Cross(forward, left);
    rotation.SetColumn(0, forward);
    rotation.SetColumn(1, left);
    rotation.SetColumn(2, trueUp);
    return true;
}

// A cubic Bezier in Bernstein form: s = 0 gives p0, s = 1 gives p3, and p1 and p2 shape the way
// between.
float Cubic(float p0, float p1, float p2, float p3, float s)
{
    const float r = 1.0f - s;
    return r * r * r * p0 + 3.0f * r * r * s * p1 + 3.0f * r * s * s * p2 + s * s * s * p3;
}

cMission* Mission() { return MyGameManager::GlobalManager().GetMission(); }

cPlayer* DrivingPlayer()
{
    // Without a mission, player 0 stands in.
    const cMission* mission = Mission();
    return mission ? mission->GetDrivingPlayer() : MyGameManager::GlobalManager().GetPlayer(0);
}

bool SplitScreenShown()
{
    const int mode = MyGameManager::GlobalManager().GetGameMode();
    return mode == 1 || mode == 2;
}

VisPath_cl* FindPath(const char* name)
{
    return name && name[0] ? VisScene_cl::Get().SearchPath(name) : nullptr;
}

// A bone's transform in its object's space: the local results chained up to the root.
bool BoneObjectSpace(VisAnimConfig_cl& config, int bone, VisMatrix4x4_cl& transform)
{
    const VisSkeleton_cl* skeleton = config.GetSkeleton();
    VisSkeletalAnimResult_cl* local = config.GetCurrentLocalSpaceResult();
    if (!skeleton || !local || bone < 0 || bone >= skeleton->GetBoneCount())
        return false;
    transform.SetIdentity();
    // The guard allows as many steps as there are bones, so a parent chain that closed on itself
    // could not loop for ever.
    for (int current = bone, guard = 0; current >= 0 && guard < skeleton->GetBoneCount(); ++guard)
    {
        VisMatrix4x4_cl step;
        if (!local->GetBoneTransformationMatrix(current, step))
            return false;
        // The parent goes on the left: each pass lifts the result from the bone's space into its
        // parent's, and after the root it is in object space.
        transform = step * transform;
        current = skeleton->GetBoneParent(current);
    }
    return true;
}
}

// ---- Speed profile

void cPathSpeedProfile::Build(float duration)
{
    mDuration = duration;
    const float T = duration, S = mStartSpan, E = mStopSpan;
    mCruise = 1.0f;
    mConstant = true;
    // With ramps the cruise makes the area under the speed (ramps as straight lines) the whole
    // duration; no ramps, or a zero denominator, runs at the constant speed.
    const float denominator = 2.0f * T - E - S;
    // For a duration of 10 with two ramps of 2 seconds from and to speed 0, the cruise is 20 / 16
    // = 1.25: 6 seconds at 1.25 give 7.5, the ramps 1.25 each, together 10. The path therefore
    // still ends on time. The cubic ramps cover the same area as straight lines because each
    // averages its four speeds, two at either end's value.
    if (HasRamps() && std::isfinite(denominator) && denominator != 0.0f)
    {
        const float cruise = (2.0f * T - mStartSpeed * S - mStopSpeed * E) / denominator;
        if (std::isfinite(cruise))
        {
            mCruise = cruise;
            mConstant = false;
        }
    }
    const float c = mCruise;
    const float times[8] = {0.0f, mStartHandleA, S - mStartHandleB, S, T - E, mStopHandleA + T - E, T - mStopHandleB, T};
    const float speeds[8] = {mStartSpeed, mStartSpeed, c, c, c, c, mStopSpeed, mStopSpeed};
    for (int i = 0; i < 8; ++i)
    {
        mTime[i] = times[i];
        mSpeed[i] = speeds[i];
    }
    mBuilt = true;
}

// Gives a factor on the even pace, not a speed in units: StepUpdate multiplies it by mPathSpeed.
// The start ramp is tested first, so it wins where both ramps overlap.
float cPathSpeedProfile::SpeedAt(float seconds) const
{
    if (mConstant || !mBuilt)
        return 1.0f;
    const float S = mStartSpan, E = mStopSpan, T = mDuration;
    if (S > 0.0f && seconds < S)
        return Cubic(mSpeed[0], mSpeed[1], mSpeed[2], mSpeed[3], std::clamp(seconds / S, 0.0f, 1.0f));
    if (E > 0.0f && seconds > T - E)
        return Cubic(mSpeed[4], mSpeed[5], mSpeed[6], mSpeed[7], std::clamp((seconds - (T - E)) / E, 0.0f, 1.0f));
    return mCruise;
}

// ---- The camera

cCutsceneCamera::cCutsceneCamera() : cGameCamera("cCutsceneCamera", nullptr)
{
    mFade.mColor = VColorRef(0, 0, 0, 255);
    mFade.mAlpha = mFade.mPrevAlpha = 0.0f;
    mPosition[0] = mPosition[1] = mComputedPosition;
    mTarget[0] = mTarget[1] = mComputedTarget;
}

cCutsceneCamera::~cCutsceneCamera()
{
    // Pending starts and the mission both refer to this camera by pointer, so both are told before
    // it goes. The mission may already be gone at that time.
    ForgetPending();
    ClearDelayedCalls(mDelayedCalls);
    mCutsceneId.Reset();
    mShakeCount = 0;
    if (cMission* mission = Mission())
        mission->ForgetCamera(this);
}

cCutsceneCamera* cCutsceneCamera::Cast(VTypedObject* object) { return dynamic_cast<cCutsceneCamera*>(object); }

// Can be asked of whichever camera is active: one of another class, or none, gives null.
const cScreenFade* cCutsceneCamera::GetOwnFade(const cGameCamera* camera)
{
    const auto* cutscene = dynamic_cast<const cCutsceneCamera*>(camera);
    return cutscene ? &cutscene->mFade : nullptr;
}

// Scripts may name several entities; the lookup returns up to four and the first one is taken. A
// null name is looked up as an empty one.
cBaseEntity* cCutsceneCamera::FindFirst(const char* names)
{
    cBaseEntity* found[4] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames4(names ? names : "", found, count, "cCutsceneCamera");
    return count > 0 ? found[0] : nullptr;
}

// The bone is looked up by name once, when the script sets it, and kept as an index. The result is
// -1 without an entity, a skeleton or a bone name, and EntityFrame then uses the entity's own
// frame.
int cCutsceneCamera::FindBone(const cEntityHandle& handle, const char* bone)
{
    const cRefTargetEntity* entity = handle.Get();
    const VisAnimConfig_cl* config = entity ? entity->GetAnimConfig() : nullptr;
    const VisSkeleton_cl* skeleton = config ? config->GetSkeleton() : nullptr;
    return skeleton && bone ? skeleton->GetBoneIndexByName(bone) : -1;
}

void cCutsceneCamera::SetPaths(const char* moveName, const char* targetName)
{
    // A name that finds nothing clears the path. EvalPath then fails and the last computed point
    // stays in use.
    mMovePath = FindPath(moveName);
    mTargetPath = FindPath(targetName);
}

void cCutsceneCamera::SetPathStartTime(float seconds)
{
    // Converts with the speed in force now, so SetMoveSpeed has to come first: with a move time of
    // 10 seconds, a start time of 2.5 gives the parameter 0.25. The ramps run on mElapsed, which
    // is not moved here.
    if (std::isfinite(seconds))
        mPathParam = std::clamp(mPathSpeed * seconds, 0.0f, 1.0f);
}

bool cCutsceneCamera::SetMoveSpeed(float seconds)
{
    // A zero or negative move time has no speed (it was a division by zero).
    if (!std::isfinite(seconds) || !(seconds > 0.0f))
        return false;
    mPathSpeed = 1.0f / seconds;
    mProfile.mDuration = seconds;
    // The cruise speed depends on the duration, so the next step has to build the profile again.
    // The parameter reached so far is kept.
    mProfile.mBuilt = false;
    return true;
}

void cCutsceneCamera::SetMoveDirection(float direction)
{
    // Any value but exactly 1 or -1 leaves the direction alone. Reversing only mirrors the
    // parameter when the paths are evaluated; mPathParam itself still runs from 0 to 1, so the end
    // is reported both ways.
    if (direction == 1.0f || direction == -1.0f)
        mReverse = direction == -1.0f;
}

void cCutsceneCamera::SetMoveEntity(const char* names, const VisVector_cl& offset)
{
    cBaseEntity* entity = FindFirst(names);
    mMoveEntity = cEntityHandle(entity);
    // The offset is in the entity's own frame and turns with it. A non-finite one keeps the
    // previous offset.
    if (IsFinite3(offset))
        mMoveOffset = VisVector_cl(offset.x, offset.y, offset.z, 1.0f);
}

void cCutsceneCamera::SetMoveEntityAndBone(const char* names, const VisVector_cl& offset, const char* bone)
{
    // The entity has to be set first, because the bone is looked up in the skeleton behind the new
    // handle.
    SetMoveEntity(names, offset);
    mMoveBone = FindBone(mMoveEntity, bone);
}

void cCutsceneCamera::SetTargetEntity(const char* names, const VisVector_cl& offset)
{
    cBaseEntity* entity = FindFirst(names);
    mTargetEntity = cEntityHandle(entity);
    if (IsFinite3(offset))
        mTargetOffset = VisVector_cl(offset.x, offset.y, offset.z, 1.0f);
}

void cCutsceneCamera::SetTargetEntityAndBone(const char* names, const VisVector_cl& offset, const char* bone)
{
    SetTargetEntity(names, offset);
    mTargetBone = FindBone(mTargetEntity, bone);
}

void cCutsceneCamera::SetPathStartParameters(float speed, float span, float x, float y)
{
    // An invalid speed or span leaves the whole ramp as it was. With a span of 0 SpeedAt skips
    // this ramp and begins at the cruise speed.
    if (!std::isfinite(speed) || !std::isfinite(span) || span < 0.0f)
        return;
    mProfile.mStartSpeed = speed;
    mProfile.mStartSpan = span;
    mProfile.mStartHandleA = span > 0.0f ? Finite(x, 0.0f) / span : 0.0f;
    mProfile.mStartHandleB = span > 0.0f ? Finite(y, 0.0f) / span : 0.0f;
    mProfile.mBuilt = false;
}

void cCutsceneCamera::SetPathStopParameters(float speed, float span, float x, float y)
{
    if (!std::isfinite(speed) || !std::isfinite(span) || span < 0.0f)
        return;
    mProfile.mStopSpeed = speed;
    mProfile.mStopSpan = span;
    mProfile.mStopHandleA = span > 0.0f ? Finite(x, 0.0f) / span : 0.0f;
    mProfile.mStopHandleB = span > 0.0f ? Finite(y, 0.0f) / span : 0.0f;
    mProfile.mBuilt = false;
}

void cCutsceneCamera::SetCurrentFoV(float fov)
{
    if (std::isfinite(fov))
        mFovStart = mFovTarget = fov;
}

void cCutsceneCamera::SetTargetFoV(float fov, float seconds)
{
    if (!std::isfinite(fov))
        return;
    // Starting from the value reached so far lets a new zoom interrupt a running one without a
    // jump.
    mFovStart = mFov;
    mFovTarget = fov;
    // StepUpdate leaves the field of view alone once the progress is 1, so it must go back to 0
    // for the new target to be approached.
    mFovProgress = 0.0f;
    // No time: the new field of view at the next step.
    mFovRate = std::isfinite(seconds) && seconds > 0.0f ? 1.0f / seconds : 1.0f / STEP_SECONDS;
}

void cCutsceneCamera::SetRollPath(const char* pathName, float scale)
{
    mRollScale = Finite(scale, 1.0f);
    mRollPath = FindPath(pathName);
}

void cCutsceneCamera::SetCutsceneIdentifier(const char* text)
{
    mCutsceneId = text ? text : "";
    // A new identifier can be reported again even if the previous one already was.
    mEndReported = false;
}

void cCutsceneCamera::SetFlirType(int type)
{
    // Only the cutscene modes 8 to 11 exist.
    if (type >= 0 && type <= 3)
        mFlirType = type;
}

void cCutsceneCamera::SetDepthOfField(const char* focusNames, float first, float second)
{
    // The effect is created switched off; ApplyDepthOfField turns it on once there is a focus
    // entity to measure the distance to.
    if (!VPostProcessDepthOfField::FindOnRendererNode())
        if (VPostProcessDepthOfField* created = VPostProcessDepthOfField::CreateOnRendererNode())
            created->SetActive(false);
    mDofParam1 = Finite(first, 0.0f);
    mDofParam2 = Finite(second, 0.0f);
    mFocusEntity = cEntityHandle(FindFirst(focusNames));
    if (!mFocusEntity.Get())
    {
        mFocusEntity.Clear();
        if (VPostProcessDepthOfField* dof = VPostProcessDepthOfField::FindOnRendererNode())
            dof->SetActive(false);
    }
}

void cCutsceneCamera::Focus(const char* names, float seconds)
{
    mNextFocusEntity = cEntityHandle(FindFirst(names));
    if (std::isfinite(seconds) && seconds > 0.0f)
    {
        // The old entity stays in focus while StepUpdate raises the blend: 2 seconds give a rate
        // of 0.5, so after one second the focus point lies halfway between the two.
        mFocusRate = 1.0f / seconds;
        mFocusBlend = 0.0f;
        return;
    }
    // Without a usable time the focus changes at once. Both handles are then equal, which keeps
    // StepUpdate from blending.
    mFocusEntity = mNextFocusEntity;
    mFocusRate = 0.0f;
    mFocusBlend = 1.0f;
}

void cCutsceneCamera::AppendShake(float amplitude, float seconds, float rate, int lowMotor, int highMotor)
{
    // Sixteen shakes run at most; a further one is ignored.
    if (mShakeCount >= MAX_SHAKES)
        return;
    // A shake dropped by the limit above also starts no pad vibration.
    mShakes[mShakeCount++] = {amplitude, seconds, rate};
    if (lowMotor != 0 || highMotor != 0)
        if (cPadVibration* vibration = GetPadVibration())
            vibration->Start(lowMotor, highMotor, seconds);
}

void cCutsceneCamera::AddCameraShake(float amplitude, float duration, int lowMotor, int highMotor)
{
    if (!std::isfinite(amplitude) || !std::isfinite(duration) || !(amplitude > 0.0f) || !(duration > 0.0f))
        return;
    // This rate moves the phase on by a whole 1 in each step, so the view heads for a new random
    // angle at every step.
    AppendShake(amplitude, duration, 1.0f / STEP_SECONDS, lowMotor, highMotor);
}

void cCutsceneCamera::AddCameraShakeFreq(float amplitude, float seconds, float frequency, int lowMotor, int highMotor)
{
    if (!std::isfinite(amplitude) || !std::isfinite(seconds) || !std::isfinite(frequency) || !(amplitude > 0.0f) ||
        !(seconds > 0.0f) || !(frequency > 0.0f))
        return;
    // The frequency counts new angles per step: 0.25 moves the phase by a quarter each step and
    // draws a new angle every fourth one.
    AppendShake(amplitude, seconds, frequency / STEP_SECONDS, lowMotor, highMotor);
}

void cCutsceneCamera::Fade(int type, float fadeTime, float holdTime)
{
    if (type < FadeIn || type >= Fade_MAX)
        return;
    mFade.Start(static_cast<eFade>(type), fadeTime, holdTime, mPathSpeed, true);
}

void cCutsceneCamera::FadeColor(int type, float fadeTime, float holdTime, VColorRef colour)
{
    if (type < FadeIn || type >= Fade_MAX)
        return;
    // The type is tested before this call as well, so that an invalid one leaves the fade's colour
    // unchanged too.
    Fade(type, fadeTime, holdTime);
    mFade.mColor = VColorRef(colour.GetRed(), colour.GetGreen(), colour.GetBlue(), 255);
}

void cCutsceneCamera::DelayedCall(float delay, const char* code)
{
    cDelayedCall& call = mDelayedCalls.emplace_back();
    // A delay that is not finite counts as 0.
    call.mDelay = Finite(delay, 0.0f);
    call.mCommand = code ? code : "";
    // The flag is static and may have changed by the time the call runs, so its value at queueing
    // is stored with the command.
    call.mLocalOnly = cMissionScript::sLocalOnly;
    call.mWhere = "cCutsceneCamera:DelayedCall";
}

void cCutsceneCamera::Start()
{
    if (cGameState::GetCurrentGameState() != cGameState::LEVEL_LOADING)
    {
        Begin();
        return;
    }
    // Starting twice while loading queues the camera once; a second entry would make it begin
    // twice.
    if (!mStartPending)
        PendingCameras().push_back(this);
    mStartPending = true;
}

void cCutsceneCamera::Stop()
{
    // Also withdraws a start that is still queued. The delayed calls stay in the list, unlike in
    // Deactivate, and wait because StepUpdate does nothing while the camera is inactive.
    mActive = false;
    ForgetPending();
}

void cCutsceneCamera::ForgetPending()
{
    if (!mStartPending)
        return;
    mStartPending = false;
    std::vector<cCutsceneCamera*>& pending = PendingCameras();
    pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
}

void cCutsceneCamera::StartPendingCameras()
{
    std::vector<cCutsceneCamera*> starting;
    // The shared list is emptied before the first Begin. Begin runs a step, whose script calls can
    // start or stop cameras, and changing the list being walked would break the loop.
    starting.swap(PendingCameras());
    for (cCutsceneCamera* camera : starting)
    {
        camera->mStartPending = false;
        camera->Begin();
    }
}

void cCutsceneCamera::Begin()
{
    mActive = true;
    // The step computes the first pose and has to come before the copies below, which make
    // previous equal current. It does nothing while the game is paused.
    StepUpdate();
    mPosition[0] = mPosition[1];
    mTarget[0] = mTarget[1];
    mViewFov[0] = mViewFov[1];
    mFade.mPrevAlpha = mFade.mAlpha;
    mRoll[0] = mRoll[1];
}

void cCutsceneCamera::Reset()
{
    // Both halves of each pair get the same value, so the next frame shows the last computed pose
    // unblended. The clock of the speed ramps restarts, while the path parameter and the delayed
    // calls stay as they are.
    mPosition[0] = mPosition[1] = mComputedPosition;
    mTarget[0] = mTarget[1] = mComputedTarget;
    mViewFov[0] = mViewFov[1] = mFov;
    mFade.mPrevAlpha = mFade.mAlpha = 0.0f;
    mRoll[0] = mRoll[1] = 0.0f;
    mElapsed = 0.0f;
}

void cCutsceneCamera::Deactivate()
{
    mActive = false;
    ClearDelayedCalls(mDelayedCalls);
    // The effect belongs to the renderer, not to this camera, so left on it would go on blurring
    // the next view.
    if (VPostProcessDepthOfField* dof = VPostProcessDepthOfField::FindOnRendererNode())
        dof->SetActive(false);
    ReleaseScreenFadeMask(false);
}

bool cCutsceneCamera::EvalPath(const VisPath_cl* path, float u, VisVector_cl& point) const
{
    // On failure the point is not written, which lets callers pass their last good point and keep
    // it.
    if (!path)
        return false;
    VisVector_cl evaluated;
    const bool ok = mSmoothPath ? path->EvalPointSmooth(u, evaluated) : path->EvalPoint(u, evaluated);
    if (!ok || !IsFinite3(evaluated))
        return false;
    point = VisVector_cl(evaluated.x, evaluated.y, evaluated.z, 1.0f);
    return true;
}

bool cCutsceneCamera::EntityFrame(const cEntityHandle& handle, int bone, bool orientation, VisVector_cl& position,
                                  VisMatrix3x3_cl& rotation)
{
    // With the orientation flag a cAiUnit gives its orientation matrix in place of the entity's
    // rotation. Position and rotation may already be written when the result is false, so callers
    // use them only on success.
    cRefTargetEntity* entity = handle.Get();
    if (!entity)
        return false;
    position = entity->GetPosition();
    rotation = entity->GetRotationMatrix();
    if (orientation)
        if (const auto* unit = dynamic_cast<const cAiUnit*>(entity))
            rotation = unit->GetOrientationMatrix();
    if (bone >= 0)
        if (VisAnimConfig_cl* config = entity->GetAnimConfig())
        {
            VisMatrix4x4_cl boneSpace;
            // If the bone cannot be resolved, the entity's own position and rotation stay as the
            // result.
            if (BoneObjectSpace(*config, bone, boneSpace))
            {
                const VisVector_cl local = boneSpace.GetTranslation();
                const VisVector_cl turned = rotation * VisVector_cl(local.x, local.y, local.z, 0.0f);
                position = VisVector_cl(position.x + turned.x, position.y + turned.y, position.z + turned.z, 1.0f);
                rotation = rotation * boneSpace.GetRotation();
            }
        }
    return IsFinite3(position);
}

void cCutsceneCamera::StepUpdate()
{
    if (!mActive || cMission::IsGamePaused())
        return;
    cMission* mission = Mission();
    // Runs before anything is computed, so what the script changes here already counts in this
    // step.
    if (mission && mission->GetScript())
        ProcessDelayedCalls(mDelayedCalls, *mission->GetScript(), STEP_SECONDS);
    // The delayed calls may have stopped the camera or the level.
    if (!mActive)
        return;
    float dt = STEP_SECONDS;
    // In the editor the path follows the timer's frame time; focus, field of view and shakes below
    // keep the fixed step.
    if (Vision::IsInEditor())
        if (const IVTimer* timer = Vision::GetTimer())
            dt = timer->GetTimeDifference();
    mElapsed += dt;

    // The inverse of the speed is the move time in seconds. Building here, not in the setters,
    // lets them be called in any order.
    if (!mProfile.mBuilt)
        mProfile.Build(1.0f / mPathSpeed);
    // With a move time of 10 seconds and a cruise factor of 1.25, one second moves the parameter
    // by 0.125.
    mPathParam += mProfile.SpeedAt(mElapsed) * mPathSpeed * dt;
    if (mPathParam > 1.0f - END_SNAP)
    {
        mPathParam = 1.0f;
        if (!mEndReported && !mCutsceneId.IsEmpty())
        {
            // Set before the mission is told, so that a new identifier set in response can clear
            // it again. It also keeps the following steps, which still find the parameter at 1,
            // from reporting again.
            mEndReported = true;
            if (mission)
                mission->RaiseCutsceneFinished(mCutsceneId.AsChar());
        }
    }
    else if (mPathParam < 0.0f)
        mPathParam = 0.0f;
    const float u = mReverse ? 1.0f - mPathParam : mPathParam;

    // Position; a name or path that found nothing is never evaluated.
    VisVector_cl framePosition;
    VisMatrix3x3_cl frameRotation;
    // A move entity takes precedence over the move path. The offset turns with the entity's plain
    // rotation, not with a unit's orientation.
    const bool riding = EntityFrame(mMoveEntity, mMoveBone, false, framePosition, frameRotation);
    if (riding)
    {
        const VisVector_cl turned = frameRotation * VisVector_cl(mMoveOffset.x, mMoveOffset.y, mMoveOffset.z, 0.0f);
        mComputedPosition = VisVector_cl(framePosition.x + turned.x, framePosition.y + turned.y, framePosition.z + turned.z, 1.0f);
    }
    else
        (void)EvalPath(mMovePath.GetPtr(), u, mComputedPosition);

    // Target.
    VisVector_cl targetPosition;
    VisMatrix3x3_cl targetRotation;
    if (EntityFrame(mTargetEntity, mTargetBone, true, targetPosition, targetRotation))
    {
        const VisVector_cl turned = targetRotation * VisVector_cl(mTargetOffset.x, mTargetOffset.y, mTargetOffset.z, 0.0f);
        mComputedTarget = VisVector_cl(targetPosition.x + turned.x, targetPosition.y + turned.y, targetPosition.z + turned.z, 1.0f);
    }
    else if (!EvalPath(mTargetPath.GetPtr(), u, mComputedTarget) && riding)
    {
        // Reached without a target entity or a usable target path while the camera rides an
        // entity: it then looks along the first axis of mMoveFrame, turned by that entity's
        // orientation. EvalPath in the condition above has already filled the target when it
        // succeeds.
        VisVector_cl orientPosition;
        VisMatrix3x3_cl orientation;
        if (EntityFrame(mMoveEntity, -1, true, orientPosition, orientation))
        {
            const VisVector_cl look = orientation * mMoveFrame.GetColumn(0);
            mComputedTarget = VisVector_cl(mComputedPosition.x + look.x, mComputedPosition.y + look.y,
                                           mComputedPosition.z + look.z, 1.0f);
        }
    }

    // Roll from the roll path's height over the camera.
    if (mRollPath)
    {
        VisVector_cl rollPoint;
        // The shift comes before the evaluation, so a failed one holds the last roll. A path point
        // 20 units above the camera with a scale of 0.5 rolls the view by 10 degrees.
        mRoll[0] = mRoll[1];
        if (EvalPath(mRollPath.GetPtr(), u, rollPoint))
            mRoll[1] = Finite((rollPoint.z - mComputedPosition.z) * mRollScale, 0.0f);
    }

    // Focus moving from one entity to the next.
    if (mFocusEntity.Get() && mNextFocusEntity.Get() && !(mFocusEntity == mNextFocusEntity))
    {
        mFocusBlend += mFocusRate * STEP_SECONDS;
        if (mFocusBlend > 1.0f - END_SNAP)
        {
            mFocusBlend = 1.0f;
            // Once both handles are equal, the condition above ends the blend.
            mFocusEntity = mNextFocusEntity;
        }
    }

    // Field of view.
    if (mFovTarget != mFov && mFovProgress != 1.0f)
    {
        // The condition above compares with exactly 1, so a rounded sum has to be snapped there.
        // From 90 to 45 degrees in 2 seconds, the progress after one second is 0.5 and the view
        // 67.5.
        mFovProgress = std::min(Snapped(mFovProgress + mFovRate * STEP_SECONDS), 1.0f);
        mFov = mFovStart + (mFovTarget - mFovStart) * mFovProgress;
    }

    // Has to stand between the computed target, which it turns, and the shift into the pairs
    // below, which would otherwise miss the shake.
    StepShakes();

    AcquireScreenFadeMask();
    (void)mFade.Step();

    if (cPlayer* driving = DrivingPlayer())
    {
        const int mode = 8 + mFlirType;
        // Asked in each step, so a different mode requested elsewhere in the meantime is replaced
        // again.
        if (!driving->IsVisionModeRequested(mode))
            driving->ApplyVisionMode(mode);
    }

    // FrameUpdate blends from index 0 to index 1, so the old value must move down before the new
    // one comes in.
    mTarget[0] = mTarget[1];
    mTarget[1] = mComputedTarget;
    mPosition[0] = mPosition[1];
    mPosition[1] = mComputedPosition;
    mViewFov[0] = mViewFov[1];
    mViewFov[1] = mFov;
}

void cCutsceneCamera::DrawShakeTarget(float amplitude)
{
    cMersenneTwister& random = cMersenneTwister::Global();
    // Maps a draw between 0 and 1 onto both sides of zero: 0.75 with an amplitude of 2 gives 1
    // degree.
    mShakeTargetYaw = (2.0f * random.NextFloat() - 1.0f) * amplitude;
    mShakeTargetPitch = (2.0f * random.NextFloat() - 1.0f) * amplitude;
}

void cCutsceneCamera::StepShakes()
{
    // The shakes share one phase and one pair of start and target angles. Each running shake adds
    // its own rate to the phase, and the one that carries it to 1 draws the next angles with its
    // amplitude.
    for (int i = 0; i < mShakeCount;)
    {
        cShake& shake = mShakes[i];
        shake.mTimeLeft -= STEP_SECONDS;
        if (shake.mTimeLeft <= 1e-6f)
        {
            // Closing the gap keeps the order in which the shakes were added. The index is not
            // raised afterwards, because the next shake now sits in this slot.
            for (int j = i; j + 1 < mShakeCount; ++j)
                mShakes[j] = mShakes[j + 1];
            --mShakeCount;
            mShakePhase = 0.0f;
            mShakeStartYaw = mShakeTargetYaw;
            mShakeStartPitch = mShakeTargetPitch;
            if (i > 0)
                DrawShakeTarget(mShakes[i - 1].mAmplitude);
            continue;
        }
        mShakePhase += shake.mRate * STEP_SECONDS;
        if (mShakePhase >= 1.0f - END_SNAP)
        {
            mShakeStartYaw = mShakeTargetYaw;
            mShakeStartPitch = mShakeTargetPitch;
            DrawShakeTarget(shake.mAmplitude);
            // The excess carries over into the next swing: 1.25 goes on at 0.25.
            mShakePhase = std::max(0.0f, mShakePhase - 1.0f);
        }
        ++i;
    }
    if (mShakeCount == 0)
    {
        // The last shake has run out: the view settles back.
        mShakeStartYaw = mShakeStartPitch = mShakeTargetYaw = mShakeTargetPitch = 0.0f;
        mShakeYaw = mShakePitch = 0.0f;
        return;
    }
    const float l = std::clamp(mShakePhase, 0.0f, 1.0f);
    mShakeYaw = mShakeStartYaw + (mShakeTargetYaw - mShakeStartYaw) * l;
    mShakePitch = mShakeStartPitch + (mShakeTargetPitch - mShakeStartPitch) * l;
    VisVector_cl d(mComputedTarget.x - mComputedPosition.x, mComputedTarget.y - mComputedPosition.y,
                   mComputedTarget.z - mComputedPosition.z, 0.0f);
    // Taken before the turns, so that the shaken target ends up at the same distance from the
    // camera.
    const float length = Length(d);
    VisVector_cl side = Cross(VisVector_cl(0.0f, 0.0f, 1.0f, 0.0f), d);
    // Looking straight up or down leaves no sideways axis, and the target stays unshaken for this
    // step.
    if (!Normalised(side))
        return;
    VisVector_cl up = Cross(side, d);
    if (!Normalised(up))
        return;
    d = Rotated(d, up, mShakeYaw);
    d = Rotated(d, side, mShakePitch);
    VisVector_cl direction = d;
    if (!Normalised(direction))
        return;
    mComputedTarget = VisVector_cl(mComputedPosition.x + direction.x * length, mComputedPosition.y + direction.y * length,
                                   mComputedPosition.z + direction.z * length, 1.0f);
}

void cCutsceneCamera::ApplyDepthOfField(const VisVector_cl& eye) const
{
    VPostProcessDepthOfField* dof = VPostProcessDepthOfField::FindOnRendererNode();
    if (!dof)
        return;
    // Only a cPhysXEntity has the physics position used here; with any other entity, or none, the
    // effect is switched off.
    const auto* focus = dynamic_cast<const cPhysXEntity*>(mFocusEntity.Get());
    if (!focus)
    {
        dof->SetActive(false);
        return;
    }
    VisVector_cl point = focus->GetPhysicsPosition();
    const auto* next = dynamic_cast<const cPhysXEntity*>(mNextFocusEntity.Get());
    // A blend of 0.25 focuses on a point a quarter of the way towards the next entity.
    if (next && next != focus)
        point = Lerp(point, next->GetPhysicsPosition(), std::clamp(mFocusBlend, 0.0f, 1.0f));
    dof->SetActive(true);
    dof->SetParams(eye.GetDistanceTo(point), mDofParam1, mDofParam2);
}

void cCutsceneCamera::FrameUpdate()
{
    const float t = std::clamp(MyGameManager::GlobalManager().GetInterpolationFactor(), 0.0f, 1.0f);
    const VisVector_cl position = Lerp(mPosition[0], mPosition[1], t);
    const VisVector_cl target = Lerp(mTarget[0], mTarget[1], t);
    VisVector_cl upAxis(0.0f, 0.0f, 1.0f, 0.0f);
    VisVector_cl riderPosition;
    VisMatrix3x3_cl riderOrientation;
    // While riding, the view banks with the entity's own up axis and the roll path has no effect.
    // Otherwise the world's up axis is turned about the line of sight by the blended roll.
    if (EntityFrame(mMoveEntity, -1, true, riderPosition, riderOrientation))
        upAxis = riderOrientation.GetColumn(2);
    else
    {
        VisVector_cl view(target.x - position.x, target.y - position.y, target.z - position.z, 0.0f);
        const float roll = mRoll[0] + (mRoll[1] - mRoll[0]) * t;
        if (Normalised(view) && roll != 0.0f)
            upAxis = Rotated(upAxis, view, roll);
    }
    VisMatrix3x3_cl rotation;
    // If no valid rotation can be made, the main camera keeps its previous pose instead of taking
    // a broken one.
    if (IsFinite3(position) && IsFinite3(target) && LookAtWithUp(position, target, upAxis, rotation))
    {
        Vision::SetMainCameraRotation(rotation);
        Vision::SetMainCameraPosition(position);
    }
    float fov = mViewFov[0] + (mViewFov[1] - mViewFov[0]) * t;
    // Applied before the widening: 90 degrees become 54, which are then fitted to the screen.
    if (SplitScreenShown())
        fov *= 0.6f;
    if (!Vision::IsInEditor())
        CameraView_SetFov(0, CameraView_WidenFov(fov));
    // Must follow the new camera position, since the focus distance is measured from there.
    ApplyDepthOfField(Vision::GetMainCameraPosition());
    // The view being drawn takes the new field of view into its projection now, not a frame late.
    VisRenderContext_cl* context = VisRenderContext_cl::GetCurrentContext();
    if (!context)
        context = VisRenderContext_cl::GetMainRenderContext();
    context->UpdateProjection();
    // A latched fade-in waits for the first rendered frame of its camera.
    if (mFade.mLatch)
        mFade.mDelay = 0.0f;
}

VisVector_cl cCutsceneCamera::GetPosition() const
{
    // Reads the pose the renderer has, not the stepped one, so the answer is the position last set
    // on the main camera.
    const VisVector_cl& position = Vision::GetMainCameraPosition();
    return VisVector_cl(position.x, position.y, position.z, 1.0f);
}

VisMatrix3x3_cl cCutsceneCamera::GetRotationMatrix() const { return Vision::GetMainCameraRotation(); }

VisVector_cl cCutsceneCamera::GetDirection() const { return Vision::GetMainCameraRotation().GetColumn(0); }

VisVector_cl cCutsceneCamera::ConvertToMovePathFrame(const VisVector_cl& point, bool direction) const
{
    // A path without a physics entity as its parent needs no conversion, and the point comes back
    // as it is.
    const auto* parent = mMovePath ? dynamic_cast<const cPhysXEntity*>(mMovePath->GetParent()) : nullptr;
    if (!parent)
        return point;
    // The body's pose now, against the pose the model shows.
    const vPhysXActor* actor = parent->GetActor();
    // Without an actor both poses are the same, and the conversion cancels out.
    const VisVector_cl bodyPosition = actor ? actor->GetPosition() : parent->GetPosition();
    const VisMatrix3x3_cl bodyRotation = actor ? actor->GetRotation() : parent->GetRotationMatrix();
    VisVector_cl local(point.x, point.y, point.z, 0.0f);
    // A direction has no place, so it is only turned, here and on the way out.
    if (!direction)
        local = VisVector_cl(point.x - bodyPosition.x, point.y - bodyPosition.y, point.z - bodyPosition.z, 0.0f);
    // The transposed rotation undoes the body's turn. With the body at x = 100, the model shown at
    // 98 and neither turned, a point at 105 is 5 in the body's frame and comes out at 103.
    local = bodyRotation.TransformTransposed(local);
    VisVector_cl out = parent->GetRotationMatrix() * VisVector_cl(local.x, local.y, local.z, 0.0f);
    if (direction)
        return VisVector_cl(out.x, out.y, out.z, 0.0f);
    const VisVector_cl& shown = parent->GetPosition();
    return VisVector_cl(out.x + shown.x, out.y + shown.y, out.z + shown.z, 1.0f);
}
