/*
 * Follows a bullet with a springy camera, then holds a shaking view of the hit before handing the
 * player back. StepUpdate moves the current mode's record toward the bullet and shifts the result
 * into pairs of old and new poses; the render methods blend each pair at the frame's interpolation
 * factor. While a bullet is held the positions are offsets in the camera's frame, and once
 * StartHitView lets it go they are world positions. The bullet handle therefore decides how a
 * stored position is read, and pose and handle have to change together.
 */
#include "player/cBulletTPSGameCamera.h"

#include "MyGameManager.h"
#include "core/cMersenneTwister.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "entities/cPhysXEntity.h"
#include "entities/cRefTargetEntity.h"
#include "player/cCameraView.h"
#include "player/cPadVibration.h"
#include "player/cPlayer.h"
#include "weapons/cBullet.h"
#include "core/MathUtils.h"

#include "Vision/VisMath_cl.h"
#include "Vision/VisQuaternion_cl.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cmath>

namespace
{
// Seconds taken off the hit timer by each StepUpdate, and the divisor that turns a step's movement
// into a velocity.
constexpr float STEP = 0.05f;
// Pad motor values run 0..65535.
constexpr int HIT_RUMBLE = 10000;
constexpr float HIT_RUMBLE_SECONDS = 1.0f;
// The look-ahead along the bullet's last step.
constexpr float LOOK_AHEAD = 0.85f;
constexpr const char* MODE_GROUPS[cBulletTPSGameCamera::MODE_COUNT] = {"Bullet.GuidedCamera", "Bullet.TorpedoCamera",
                                                                      "Bullet.ExplodeCamera"};

bool IsFinite3(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A missing key or a value that is not finite leaves the field as it was, so the built-in default
// survives bad settings.
void ReadFloat(const cSettingsGroup& group, const char* key, float& field)
{
    float value = field;
    if (group.GetFloat(key, &value) && std::isfinite(value))
        field = value;
}

void ReadVector(const cSettingsGroup& group, const char* key, VisVector_cl& field)
{
    VisVector_cl value = field;
    if (group.GetVector3(key, &value) && IsFinite3(value))
        field = VisVector_cl(value.x, value.y, value.z, 1.0f);
}

VisVector_cl AnglesOf(const cRefTargetEntity& entity) { return VisMath_cl::MatrixToEuler(entity.GetRotationMatrix()); }

VisVector_cl VelocityOf(const cRefTargetEntity& entity)
{
    if (const auto* physics = dynamic_cast<const cPhysXEntity*>(&entity))
    {
        const VisVector_cl velocity = physics->GetVelocity();
        if (IsFinite3(velocity))
            return VisVector_cl(velocity.x, velocity.y, velocity.z, 0.0f);
    }
    return VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
}

// A bullet lets its view go once it has flown long enough; anything else only when forced.
bool ReleaseView(cRefTargetEntity& followed, float minimumAge)
{
    // A bullet judges its own age against the minimum. Other entities have no age to judge, so
    // they let go only at a minimum of zero, which is what a forced end passes.
    if (auto* bullet = dynamic_cast<cBullet*>(&followed))
        return bullet->ReleasePlayerControl(minimumAge);
    return minimumAge <= 0.0f;
}

float RenderFactor() { return std::clamp(MyGameManager::GlobalManager().GetInterpolationFactor(), 0.0f, 1.0f); }
}

cBulletTPSGameCamera::cBulletTPSGameCamera(cPlayer* owner) : cGameCamera("BulletTPSCamera", owner)
{
    // Settings come before the Reset, which copies the starting pose and field of view from the
    // values just read.
    if (cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings())
        ReadSettings(*settings);
    Reset();
}

cBulletTPSGameCamera::~cBulletTPSGameCamera() = default;

void cBulletTPSGameCamera::ReadSettings(cSettingsDatabase& settings)
{
    for (int mode = 0; mode < MODE_COUNT; ++mode)
    {
        const cSettingsGroup& group = settings.GetGroup(MODE_GROUPS[mode]);
        cModeRecord& record = mModes[mode];
        ReadVector(group, "Translation", record.mTranslation);
        ReadVector(group, "Rotation", record.mRotation);
        ReadFloat(group, "PositionSpring", record.mPositionSpring);
        ReadFloat(group, "RotationSpring", record.mRotationSpring);
        ReadFloat(group, "VelocityWeight", record.mVelocityWeight);
        ReadFloat(group, "OrientationWeight", record.mOrientationWeight);
        ReadVector(group, "LookAngles", record.mLookAngles);
    }
    const cSettingsGroup& camera = settings.GetGroup("Bullet.Camera");
    ReadFloat(camera, "FOV", mFov);
    ReadFloat(camera, "HitDistance", mHitDistance);
    ReadFloat(camera, "HitShake", mHitShake);
    ReadFloat(camera, "HitTime", mHitTime);
    ReadFloat(camera, "SkipTime", mSkipTime);
}

void cBulletTPSGameCamera::SetBullet(const cRefTargetEntity* bullet)
{
    mBullet.Set(bullet);
    if (!bullet)
        return;
    // Reset reads the bullet's heading and then clears the handle, so the bullet is set before it
    // to supply the heading and again after it to be followed.
    Reset();
    mBullet.Set(bullet);
}

void cBulletTPSGameCamera::SetMode(int mode)
{
    if (mode < 0 || mode >= MODE_COUNT)
        return;
    mMode = mode;
    mStepPosition = mModes[mode].mPosition;
    mStepAngles = mModes[mode].mAngles;
    mStepAngles.x = WrapDegrees180(mStepAngles.x);
    // Both ends of each pair get the same pose, so the picture cuts to the new mode instead of
    // sliding there from the old one.
    mPositions[0] = mPositions[1] = mStepPosition;
    mAngles[0] = mAngles[1] = mStepAngles;
    mFovs[0] = mFovs[1] = mFov;
}

void cBulletTPSGameCamera::Reset()
{
    if (const cRefTargetEntity* bullet = mBullet.Get())
    {
        const VisVector_cl angles = AnglesOf(*bullet);
        // All modes are lined up with the bullet, not just the current one, so a later SetMode
        // also starts from this heading. Without a bullet the records keep their last pose.
        for (cModeRecord& record : mModes)
        {
            record.mAngles = VisVector_cl(angles.x, record.mRotation.y * angles.y, record.mRotation.z * angles.z, 1.0f);
            record.mPosition = record.mTranslation;
        }
    }
    mStepPosition = mModes[mMode].mPosition;
    mStepAngles = mModes[mMode].mAngles;
    mStepAngles.x = WrapDegrees180(mStepAngles.x);
    mPositions[0] = mPositions[1] = mStepPosition;
    mAngles[0] = mAngles[1] = mStepAngles;
    mFovs[0] = mFovs[1] = mFov;
    mLookYaw = mLookPitch = 0.0f;
    mBullet.Clear();
    mHitTimer = 0.0f;
}

void cBulletTPSGameCamera::SetLookOffset(float turn, float pitch)
{
    const cModeRecord& record = mModes[mMode];
    const float yaw = record.mLookAngles.x * turn;
    // The larger of the two pitch limits serves both directions: with limits 10 and 30, a pitch of
    // -0.5 gives -15.
    const float up = std::max(record.mLookAngles.y, record.mLookAngles.z) * pitch;
    mLookYaw = std::isfinite(yaw) ? yaw : 0.0f;
    mLookPitch = std::isfinite(up) ? up : 0.0f;
}

// Each spring is the share of the old value kept per step: at 0.9 a tenth of the remaining gap
// closes, at 1 nothing moves.
void cBulletTPSGameCamera::StepFollow(cModeRecord& record, const cRefTargetEntity& bullet) const
{
    const VisVector_cl angles = AnglesOf(bullet);
    const float s = record.mRotationSpring;
    // The short way round to the bullet's heading.
    if (record.mAngles.x - angles.x > 180.0f)
        record.mAngles.x -= 360.0f;
    else if (angles.x - record.mAngles.x > 180.0f)
        record.mAngles.x += 360.0f;
    // With the record at 170 and the bullet at -170, the record was first moved to -190; a spring
    // of 0.9 then gives -188, which is 172 once wrapped. Blending 170 directly would have swung
    // the view through 0.
    record.mAngles.x = s * record.mAngles.x + (1.0f - s) * angles.x;
    record.mAngles.y = s * record.mAngles.y + (1.0f - s) * record.mRotation.y * angles.y;
    record.mAngles.z = s * record.mAngles.z + (1.0f - s) * record.mRotation.z * angles.z;
    // The camera lags behind the bullet's velocity, seen from the bullet's heading.
    const VisVector_cl velocity =
        VisMath_cl::EulerToMatrix(angles.x, 0.0f, 0.0f).TransformTransposed(VelocityOf(bullet)) * record.mVelocityWeight;
    const float p = record.mPositionSpring;
    // The velocity was turned into the frame of the bullet's heading, so subtracting it from the
    // offset sets the camera back along the flight whichever way the bullet points.
    VisVector_cl goal = record.mTranslation - velocity;
    record.mPosition = record.mPosition * p + goal * (1.0f - p);
    record.mPosition.w = 1.0f;
    // A value that is not finite would pass through every later blend, so the record starts afresh
    // from its translation and the bullet's heading.
    if (!IsFinite3(record.mPosition) || !IsFinite3(record.mAngles))
    {
        record.mPosition = record.mTranslation;
        record.mAngles = VisVector_cl(angles.x, 0.0f, 0.0f, 1.0f);
    }
}

void cBulletTPSGameCamera::StepUpdate()
{
    cModeRecord& record = mModes[mMode];
    // Without a bullet the record stands still, which keeps the hit view in place.
    if (const cRefTargetEntity* bullet = mBullet.Get())
        StepFollow(record, *bullet);
    mStepPosition = record.mPosition;
    mStepAngles = record.mAngles;
    // Look offset and shake go onto the step's copy, not the record; otherwise they would add up
    // from step to step and feed the springs.
    mStepAngles.x += mLookYaw;
    mStepAngles.y += mLookPitch;
    bool returnNow = false;
    if (mHitTimer > 0.0f)
    {
        // The shake fades in a straight line with the time left: with a strength of 4 over 2
        // seconds, 1 second left gives an amplitude of 2.
        const float amplitude = mHitTime > 0.0f ? mHitShake * mHitTimer / mHitTime : 0.0f;
        cMersenneTwister& random = cMersenneTwister::Global();
        const float r1 = (2.0f * random.NextFloat() - 1.0f) * amplitude;
        const float r2 = (2.0f * random.NextFloat() - 1.0f) * amplitude;
        const float r3 = (2.0f * random.NextFloat() - 1.0f) * amplitude;
        mStepPosition += VisVector_cl(r1, r2, r3, 0.0f);
        mStepAngles += VisVector_cl(r1, r2, r3, 0.0f);
        mHitTimer -= STEP;
        if (mHitTimer <= 0.0f)
        {
            mHitTimer = 0.0f;
            returnNow = true;
        }
        else if (mOwner && mOwner->HasSeenMaskedActivity())
        {
            // Any fire, weapon, camera or boost control cuts the hit view short.
            mHitTimer = 0.0f;
            returnNow = true;
        }
    }
    mStepAngles.x = WrapDegrees180(mStepAngles.x);
    mPositions[0] = mPositions[1];
    mPositions[1] = mStepPosition;
    mAngles[0] = mAngles[1];
    mAngles[1] = mStepAngles;
    mFovs[0] = mFovs[1];
    mFovs[1] = mFov;
    // The owner is told last, when the pairs already hold this step's pose.
    if (returnNow)
        ReturnOwner(false);
}

void cBulletTPSGameCamera::ReturnOwner(bool atOnce)
{
    if (mOwner)
        mOwner->FollowBullet(nullptr, atOnce);
}

void cBulletTPSGameCamera::StartHitView()
{
    const cRefTargetEntity* bullet = mBullet.Get();
    if (!bullet)
        return;
    cModeRecord& record = mModes[mMode];
    const VisMatrix3x3_cl rotation = VisMath_cl::EulerToMatrix(mAngles[1]);
    // The offset becomes a world position while the bullet is still there to measure from, and is
    // then drawn back along the view direction by the hit distance.
    VisVector_cl world = bullet->GetPosition() + rotation * VisVector_cl(record.mPosition.x, record.mPosition.y,
                                                                          record.mPosition.z, 0.0f);
    world = world - rotation.GetColumn(0) * mHitDistance;
    world.w = 1.0f;
    if (IsFinite3(world))
        record.mPosition = world;
    record.mAngles = mAngles[1];
    // Without a bullet the pose is a world position: the pairs start there.
    mStepPosition = record.mPosition;
    mPositions[0] = mPositions[1] = record.mPosition;
    mHitTimer = mHitTime;
    if (cPadVibration* vibration = cPadVibration::Instance())
        vibration->Start(HIT_RUMBLE, HIT_RUMBLE, HIT_RUMBLE_SECONDS);
    // Clearing comes after the conversion; from here on GetRenderPosition returns the stored
    // position without adding a base.
    mBullet.Clear();
}

bool cBulletTPSGameCamera::EndBulletView(bool force)
{
    cRefTargetEntity* bullet = mBullet.Get();
    if (!bullet)
        return false;
    // A bullet that refuses to let go leaves the view untouched and the caller gets false. During
    // the hit view there is no bullet, so this also returns false and the timer runs on.
    if (!ReleaseView(*bullet, force ? 0.0f : mSkipTime))
        return false;
    mBullet.Clear();
    mHitTimer = 0.0f;
    ReturnOwner(force);
    return true;
}

VisMatrix3x3_cl cBulletTPSGameCamera::GetRotationMatrix() const
{
    return CameraView_BlendRotation(mAngles[0], mAngles[1], RenderFactor());
}

VisVector_cl cBulletTPSGameCamera::GetRenderPosition() const
{
    const float t = RenderFactor();
    VisVector_cl local = mPositions[0] + (mPositions[1] - mPositions[0]) * t;
    local.w = 0.0f;
    const cRefTargetEntity* bullet = mBullet.Get();
    if (!bullet)
        return VisVector_cl(local.x, local.y, local.z, 1.0f);
    VisVector_cl base = bullet->GetPosition();
    if (const auto* physics = dynamic_cast<const cPhysXEntity*>(bullet))
    {
        const VisVector_cl& previous = physics->GetPreviousTrackedPosition();
        const VisVector_cl& current = physics->GetTrackedPosition();
        // The base runs ahead of the blended position by 0.85 of the last step: from 0 to 10 at t
        // = 0.5 it is 5 + 8.5 = 13.5.
        base = previous + (current - previous) * t + (current - previous) * LOOK_AHEAD;
    }
    VisVector_cl position = base + GetRotationMatrix() * local;
    position.w = 1.0f;
    return position;
}

VisVector_cl cBulletTPSGameCamera::GetVelocity() const
{
    const VisMatrix3x3_cl now = VisMath_cl::EulerToMatrix(mAngles[1]);
    VisVector_cl velocity = (mPositions[1] - now * mPositions[0]) / STEP;
    velocity.w = 0.0f;
    return IsFinite3(velocity) ? velocity : VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
}

void cBulletTPSGameCamera::FrameUpdate()
{
    const float t = RenderFactor();
    const VisVector_cl position = GetRenderPosition();
    const VisMatrix3x3_cl rotation = GetRotationMatrix();
    if (!Vision::IsInEditor())
    {
        mViewFov = CameraView_WidenFov(mFovs[0] + (mFovs[1] - mFovs[0]) * t);
        CameraView_SetFov(mOwner ? mOwner->GetIndex() : 0, mViewFov);
    }
    // A position that is not finite leaves the main camera where it was, while the rotation below
    // is still applied.
    if (IsFinite3(position))
    {
        Vision::SetMainCameraPosition(position);
        PlaceCarriedObject(position, rotation);
    }
    Vision::SetMainCameraRotation(rotation);
}

bool IsLocalBulletCameraActive()
{
    MyGameManager& game = MyGameManager::GlobalManager();
    cPlayer* player = nullptr;
    if (game.GetPlayerMode() == 1)
    {
        // In local co-op the manager's own mapping already picks the watching player.
        player = game.GetPlayer(1);
    }
    else
    {
        cPlayer* first = game.GetPlayer(0);
        // The first player is the watcher when bit value 2 is set in its assignment flags;
        // otherwise, or without a first player, the second one is asked.
        player = first && (first->GetControllerAssignmentFlags() & 2) != 0 ? first : game.GetPlayer(1);
    }
    const cBulletTPSGameCamera* camera = player ? player->GetBulletCamera() : nullptr;
    return camera && camera->IsViewing();
}
