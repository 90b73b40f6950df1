#include "player/cPlayer.h"
#include "player/ScreenToWorldRay.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "ai/heli/cHeliAI.h"
#include "ai/ground/cMachineGunAI.h"
#include "ai/ground/cTankAI.h"
#include "ai/units/cUnitRegistry.h"
#include "states/cGameState.h"
#include "states/cSplitScreenState.h"
#include "entities/cBaseEntity.h"
#include "mission/cMission.h"
#include "msggen/msGenSetWeaponAim.h"
#include "net/cNetEntityTable.h"
#include "net/cNetworkManager.h"
#include "physics/cRaycastResults.h"
#include "player/PlayerCameras.h"
#include "player/cPlayerTPSGameCamera.h"
#include "ui/cPlayerHud.h"
#include "weapons/cWeapon.h"
#include "weapons/cWeaponAim.h"

#include "Vision/VisMath_cl.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr float STEP = 0.05f;

bool IsFinite3(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

VisVector_cl Point(const VisVector_cl& v) { return VisVector_cl(v.x, v.y, v.z, 1.0f); }

// Whether nothing solid stands between the eye and the middle of the unit, whose marker
// point stands above it.
bool SeenFrom(const VisVector_cl& eye, const cAiUnit& own, const cBaseEntity& unit, const VisVector_cl& marker)
{
    cLineOfSightReport report(&own, &unit);
    report.Reset();
    report.mShooterIsPlayer = true;
    report.vRayStart = Point(eye);
    const VisVector_cl base = Point(unit.GetPosition());
    report.vRayEnd = Point(base + (marker - base) * 0.5f);
    PerformRaycast(nullptr, report);
    return report.IsTargetVisible();
}

// The entity as that kind, or null. The engine's type records answer in a few steps; a dynamic
// cast across the plug-in's boundary compares type names, the most of an aim's cost over a field
// of units, for which it runs several times a unit.
template <class tKind> const tKind* AsKind(const cRefTargetEntity* entity)
{
    return entity && entity->IsOfType(tKind::GetClassTypeId()) ? static_cast<const tKind*>(entity) : nullptr;
}

template <class tKind> tKind* AsKind(cRefTargetEntity* entity)
{
    return entity && entity->IsOfType(tKind::GetClassTypeId()) ? static_cast<tKind*>(entity) : nullptr;
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

float Wrap180(float degrees)
{
    if (!std::isfinite(degrees))
        return 0.0f;
    degrees = std::fmod(degrees, 360.0f);
    if (degrees > 180.0f)
        degrees -= 360.0f;
    else if (degrees < -180.0f)
        degrees += 360.0f;
    return degrees;
}

float Dot3(const VisVector_cl& a, const VisVector_cl& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

float Distance3(const VisVector_cl& a, const VisVector_cl& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool DefaultRaycast(const VisVector_cl& start, const VisVector_cl& end, uint32_t mask, VisVector_cl& hit,
                    cRefTargetEntity*& entity)
{
    cRaycastClosestResult query(mask);
    query.vRayStart = start;
    query.vRayEnd = end;
    PerformRaycast(nullptr, query);
    entity = nullptr;
    if (!query.mHit)
        return false;
    hit = Point(query.mClosest.vImpactPoint);
    entity = dynamic_cast<cBaseEntity*>(query.mClosest.pHitObject);
    return true;
}

tAimRaycast gRaycast = &DefaultRaycast;

// The unit's orientation as yaw, pitch, roll in degrees.
VisVector_cl UnitAngles(const cAiUnit& unit) { return VisMath_cl::MatrixToEuler(unit.GetRotationMatrix()); }

// The weapon's aim ranges come from the weapon; the mount offset and lock box from the block.
const cWeaponAimRange& RangeOf(const cWeaponAim& aim)
{
    static const cWeaponAimRange fallback;
    return aim.mWeapon ? aim.mWeapon->GetAimRange() : fallback;
}

// The screen pixel of a world point, half the width (halved again in split screen) and half
// the height as scale, for the HUD's drawing of the aim end.
VisVector_cl ScreenPixel(const cAimView& view, const VisVector_cl& world)
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    if (!view.Project(world, x, y, z))
        return VisVector_cl(0.0f, 0.0f, -1.0f, 1.0f);
    const float halfWidth = 0.5f * view.mWidth;
    const float halfHeight = 0.5f * view.mHeight;
    return VisVector_cl(halfWidth + x * halfWidth, halfHeight + y * halfHeight, z, 1.0f);
}

float NextJitter()
{
    static std::mt19937 engine(0x5eedu);
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(engine);
}
}

bool cAimView::ToPixels(const VisVector_cl& world, float& x, float& y) const
{
    float nx = 0.0f, ny = 0.0f, nz = 0.0f;
    if (!Project(world, nx, ny, nz))
        return false;
    const VisVector_cl pixel = ScreenPixel(*this, world);
    x = pixel.x;
    y = pixel.y;
    return true;
}

bool cAimView::Project(const VisVector_cl& world, float& x, float& y, float& z) const
{
    const VisVector_cl local = mRotation.TransformTransposed(world - mPosition);
    if (!IsFinite3(local) || !(local.x > 0.0f))
        return false;
    const float tanX = std::tan(0.5f * VisMath_cl::DegToRad(mFovX));
    const float aspect = mWidth > 0.0f && mHeight > 0.0f ? mHeight / mWidth : 0.5625f;
    const float tanY = tanX * aspect;
    if (!(tanX > 0.0f) || !(tanY > 0.0f))
        return false;
    // Left of the camera is the screen's smaller x, up its smaller y.
    x = -local.y / (local.x * tanX);
    y = -local.z / (local.x * tanY);
    z = (FAR_PLANE / (FAR_PLANE - NEAR_PLANE)) * (1.0f - NEAR_PLANE / local.x);
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

bool cAimView::DirectionThrough(float x, float y, VisVector_cl& direction) const
{
    const float tanX = std::tan(0.5f * VisMath_cl::DegToRad(mFovX));
    const float aspect = mWidth > 0.0f && mHeight > 0.0f ? mHeight / mWidth : 0.5625f;
    const VisVector_cl local(1.0f, -x * tanX, -y * tanX * aspect, 0.0f);
    direction = mRotation * local;
    direction.w = 0.0f;
    return IsFinite3(direction) && direction.Normalize() > 0.0f;
}

bool cAimView::IsInFront(const VisVector_cl& world) const
{
    return mRotation.TransformTransposed(world - mPosition).x > 0.0f;
}

void cPlayer::SetAimRaycast(tAimRaycast raycast) { gRaycast = raycast ? raycast : &DefaultRaycast; }

cPlayerTPSGameCamera* cPlayer::GetDriverCamera() const
{
    // In a shared helicopter the pilot's camera frames the gunner's aim; a player flying his
    // own has his own.
    return (GetControlRole() & ROLE_DRIVER) && GetTPSCamera() ? GetTPSCamera() : GetLocalPlayerTPSCamera();
}

void cPlayer::GetAimSetting(cAimSetting& setting) const
{
    setting = cAimSetting();
    const cPlayerTPSGameCamera* camera = GetDriverCamera();
    const cCameraSettings* current = camera ? camera->GetSetting(camera->GetCurrentSetting()) : nullptr;
    if (!current)
        return;
    // A player who also flies aims within the driver's limits, a gunner alone within the gunner's.
    const bool gunnerOnly = (GetControlRole() & ROLE_DRIVER) == 0;
    const VisVector_cl negative = camera->GetAimLimitsNegative(gunnerOnly);
    const VisVector_cl positive = camera->GetAimLimitsPositive(gunnerOnly);
    setting.mYawLimitNeg = negative.y;
    setting.mYawLimitPos = positive.y;
    setting.mPitchLimitNeg = negative.z;
    setting.mPitchLimitPos = positive.z;
    setting.mAimSpeed = current->mManualAimSpeed[std::clamp(mWeaponSet, 0, 1)];
    setting.mCameraCenter = current->mAimCameraCenter;
    setting.mWeaponCenter = current->mAimWeaponCenter;
    setting.mSpaceWeight = current->mAimSpaceWeight;
    setting.mZoomFovRatio = camera->GetZoomFovRatio();
}

bool cPlayer::GetAimView(cAimView& view) const
{
    view = cAimView();
    // The active camera places the engine's main camera; without one there is no view to aim in.
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    if (!mission || !mission->mActiveCamera)
        return false;
    view.mPosition = Point(Vision::GetMainCameraPosition());
    view.mRotation = Vision::GetMainCameraRotation();
    // On a split screen each player aims in his own half, with the camera it shows.
    const VisRenderContext_cl* context = cSplitScreenState::GetPlayerView(mIndex);
    // On a whole screen the view being drawn is the one the crosshair shows in.
    const cSplitScreenState* play = cSplitScreenState::Instance();
    if (!(play && play->IsSplitView()))
        if (const VisRenderContext_cl* current = VisRenderContext_cl::GetCurrentContext())
            context = current;
    if (!context)
        context = VisRenderContext_cl::GetMainRenderContext();
    if (context)
    {
        if (context->HasCamera() && IsFinite3(context->GetCameraPosition()))
        {
            view.mPosition = Point(context->GetCameraPosition());
            view.mRotation = context->GetCameraRotation();
        }
        view.mFovX = context->GetFovX();
        view.mWidth = static_cast<float>(std::max(1, context->GetViewportWidth()));
        view.mHeight = static_cast<float>(std::max(1, context->GetViewportHeight()));
    }
    return true;
}

bool cPlayer::GetCrosshairFraction(float& x, float& y) const
{
    // What the HUD drew; before it drew one, where the aim last put it.
    if (mHud && mHud->GetCrosshairFraction(x, y))
        return true;
    const cWeaponAim* aim = GetPrimaryWeaponAim();
    cAimView view;
    if (!aim || !GetAimView(view) || !(aim->mScreenPoints[1].z >= 0.0f))
        return false;
    x = aim->mScreenPoints[1].x / view.mWidth;
    y = aim->mScreenPoints[1].y / view.mHeight;
    return std::isfinite(x) && std::isfinite(y);
}

bool cPlayer::GetCrosshairRay(VisVector_cl& start, VisVector_cl& direction) const
{
    float x = 0.0f, y = 0.0f;
    cAimView view;
    if (!GetCrosshairFraction(x, y) || !GetAimView(view) || !view.DirectionThrough(2.0f * x - 1.0f, 2.0f * y - 1.0f, direction))
        return false;
    start = view.mPosition;
    return IsFinite3(start);
}

void cPlayer::UpdateGunnerAimOffsets(cWeaponAim& aim)
{
    (void)aim;
    cAimSetting setting;
    GetAimSetting(setting);
    const float yawNeg = setting.mYawLimitNeg, yawPos = setting.mYawLimitPos;
    const float pitchNeg = setting.mPitchLimitNeg, pitchPos = setting.mPitchLimitPos;
    // The turn moves the crosshair only where it does not also turn the helicopter at full rate:
    // for a gunner who does not fly, or where the camera holds the turn back until the aim
    // reaches its edge. Otherwise the turn already swings the aim with the airframe, and adding
    // it here would leave the crosshair parked at its limit after every turn.
    const cPlayerTPSGameCamera* camera = GetDriverCamera();
    const bool turnAims = (GetControlRole() & ROLE_DRIVER) == 0 || (camera && camera->HasTurnLimit());
    // Each seat's crosshair starts in the middle of its own sight: offsets from the other
    // seat's limits would put it off its target, or off the sight.
    const int seat = camera ? camera->GetCurrentSetting() : -1;
    if (seat != mAimSeat)
    {
        mAimSeat = seat;
        mGunnerAimYaw = mGunnerAimPitch = 0.0f;
    }
    float yawInput = turnAims ? -mSteer[4] : 0.0f;
    const float pitchInput = mSteer[5];
    // The turn fades out over the last fifth of each side's range.
    if (yawPos > 0.0f && yawInput > 0.0f && mGunnerAimYaw / yawPos > 0.8f)
        yawInput *= std::max(0.0f, 5.0f - 5.0f * mGunnerAimYaw / yawPos);
    if (yawNeg < 0.0f && yawInput < 0.0f && mGunnerAimYaw / yawNeg > 0.8f)
        yawInput *= std::max(0.0f, 5.0f - 5.0f * mGunnerAimYaw / yawNeg);
    const float speed = std::clamp(setting.mAimSpeed, 0.0f, 1.0f) * setting.mZoomFovRatio;
    cAimView view;
    (void)GetAimView(view);
    const float aspect = view.mHeight > 0.0f ? view.mWidth / view.mHeight : 1.0f;
    mGunnerAimYaw += speed * yawInput;
    mGunnerAimPitch += aspect * pitchInput * speed;
    mGunnerAimYaw = yawNeg >= yawPos ? 0.0f : std::clamp(mGunnerAimYaw, yawNeg, yawPos);
    mGunnerAimPitch = pitchNeg >= pitchPos ? 0.0f : std::clamp(mGunnerAimPitch, pitchNeg, pitchPos);
    if (!setting.mFreePitch && (GetControlRole() & ROLE_DRIVER))
        mGunnerAimPitch = pitchPos + setting.mPitchFraction * (pitchNeg - pitchPos);
    if (!std::isfinite(mGunnerAimYaw) || !std::isfinite(mGunnerAimPitch))
        mGunnerAimYaw = mGunnerAimPitch = 0.0f;
}

bool cPlayer::IsLockCandidate(const cRefTargetEntity& entity, const cAiUnit* own, const cWeapon* weapon,
                              bool secondary, const cAimView& view, float lockRange, bool isUnit) const
{
    const auto* base = AsKind<cBaseEntity>(&entity);
    if (!base || &entity == mControlledUnit.Get() || !base->IsAlive() || !base->IsActive())
        return false;
    // Behind the camera or beyond the lock range: dropped before anything dearer.
    const VisVector_cl position = base->GetPosition();
    if (!view.IsInFront(position) || Distance3(position, view.mPosition) > lockRange)
        return false;
    if (!isUnit)
        return true;
    const auto* unit = AsKind<cAiUnit>(&entity);
    if (!unit || !own)
        return false;
    const float reach = weapon ? RangeOf(weapon->GetAim()).mMax.z : 0.0f;
    if (!unit->IsAttackableBy(own, reach))
        return false;
    return !(secondary && AsKind<cMachineGunAI>(unit));
}

void cPlayer::UpdateAiming(cWeaponAim& aim, float dt)
{
    mAimPointEntity.Clear();
    cUnitRegistry* registry = cUnitRegistry::Instance();
    auto* unit = dynamic_cast<cAiUnit*>(mControlledUnit.Get());
    if (!registry || !unit)
        return;
    const cWeaponAim* primaryAim = GetPrimaryWeaponAim();
    const bool isPrimary = &aim == primaryAim;
    const bool isSecondary = !isPrimary && &aim == GetSecondaryWeaponAim();
    bool changed = false;
    if (isPrimary)
    {
        changed = mLastPrimaryAim != &aim;
        mLastPrimaryAim = &aim;
    }
    else if (isSecondary)
    {
        changed = mLastSecondaryAim != &aim;
        mLastSecondaryAim = &aim;
    }
    cWeapon* weapon = aim.mWeapon;

    // A zoom lock lasts while zooming does and the target may still be locked.
    cRefTargetEntity* zoomTarget = mZoomLock.Get();
    if (zoomTarget)
    {
        const auto* base = dynamic_cast<const cBaseEntity*>(zoomTarget);
        const auto* zoomUnit = dynamic_cast<const cAiUnit*>(zoomTarget);
        if (mZoomState == 0 || (base && !base->IsAlive()) || (zoomUnit && !zoomUnit->mPlayerLockable))
        {
            mZoomLock.Clear();
            aim.mForcedPick.Clear();
            zoomTarget = nullptr;
        }
    }
    else
        aim.mForcedPick.Clear();

    cAimSetting setting;
    GetAimSetting(setting);
    cAimView view;
    if (!GetAimView(view))
        return;

    // The crosshair and the weapon's fraction point move with the gunner's aim offsets.
    float cx = 0.0f, cy = 0.0f;
    CrosshairFraction(setting, mGunnerAimYaw, mGunnerAimPitch, cx, cy);
    float fx = setting.mWeaponCenter.x, fy = setting.mWeaponCenter.y;
    const float fd = setting.mWeaponCenter.z;
    const float blend = setting.mSpaceWeight;
    const float yawOffset = mGunnerAimYaw, pitchOffset = mGunnerAimPitch;
    if (yawOffset < 0.0f)
        fx = fx - (1.0f - fx) * yawOffset;
    else if (yawOffset > 0.0f)
        fx = fx - yawOffset * fx;
    if (pitchOffset > 0.0f)
        fy = fy - pitchOffset * fy;
    else if (pitchOffset < 0.0f)
        fy = fy - (1.0f - fy) * pitchOffset;

    const VisVector_cl cameraPosition = view.mPosition;
    VisVector_cl cameraDirection;
    if (!view.DirectionThrough(2.0f * cx - 1.0f, 2.0f * cy - 1.0f, cameraDirection))
        cameraDirection = view.mRotation.GetColumn(0);

    // The weapon's own ray.
    const cWeaponAimRange& range = RangeOf(aim);
    const float targetYaw = Lerp(range.mMin.x, range.mMax.x, fx);
    const float targetPitch = Lerp(range.mMin.y, range.mMax.y, fy);
    const float targetDistance = Lerp(range.mMin.z, range.mMax.z, fd);
    const VisVector_cl angles = UnitAngles(*unit);
    const VisMatrix3x3_cl unitRotation = unit->GetRotationMatrix();
    const VisVector_cl unitPosition = Point(unit->GetPosition());
    const VisVector_cl mount(aim.mPosition.x, aim.mPosition.y, aim.mPosition.z, 0.0f);
    VisVector_cl origin = Point(unitPosition + unitRotation * mount);
    const VisVector_cl gunPoint = origin;
    const VisVector_cl weaponDirection = VisMath_cl::EulerToMatrix(angles.x + targetYaw, targetPitch, 0.0f).GetColumn(0);
    const VisVector_cl weaponEnd = Point(origin + weaponDirection * targetDistance);
    const float zoomRatio = setting.mZoomFovRatio > 0.0f ? setting.mZoomFovRatio : 1.0f;
    const float boxHalfWidth = aim.mAutoAim.x / zoomRatio;
    const float boxHalfHeight = aim.mAutoAim.y / zoomRatio;

    // The ray that is cast: between the camera's and the weapon's, never starting behind the
    // weapon's origin.
    const float minDistance = range.mMin.z, maxDistance = range.mMax.z;
    const VisVector_cl cameraEnd = Point(cameraPosition + cameraDirection * maxDistance);
    const VisVector_cl aimEnd = Point(cameraEnd * (1.0f - blend) + weaponEnd * blend);
    float length = (1.0f - blend) * maxDistance + blend * targetDistance;
    if (zoomTarget)
        length = std::min(length, 1.05f * Distance3(zoomTarget->GetPosition(), cameraPosition));
    VisVector_cl d = aimEnd - cameraPosition;
    d.w = 0.0f;
    if (!(d.Normalize() > 0.0f))
        d = cameraDirection;
    VisVector_cl rayStart = Point(cameraPosition + d * minDistance);
    const VisVector_cl rayEnd = Point(rayStart + d * std::min(maxDistance - minDistance, length));
    const float denominator = Dot3(rayEnd - rayStart, cameraDirection);
    if (denominator != 0.0f)
    {
        const float t = Dot3(origin - rayStart, cameraDirection) / denominator;
        if (t > 0.0f && t < 1.0f)
            rayStart = Point(rayStart + (rayEnd - rayStart) * t);
    }
    VisVector_cl hitPoint = rayEnd;
    cRefTargetEntity* hitEntity = nullptr;
    if (!gRaycast(rayStart, rayEnd, AIM_RAY_MASK, hitPoint, hitEntity))
    {
        hitPoint = rayEnd;
        hitEntity = nullptr;
    }
    hitPoint.w = 1.0f;

    // An aim into the sea stops at its surface.
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    if (mission)
    {
        const float water = mission->GetWaterHeight();
        if (water > hitPoint.z && water < rayStart.z && rayStart.z - hitPoint.z > 0.1f)
        {
            const float t = (rayStart.z - water) / (rayStart.z - hitPoint.z);
            hitPoint = Point(rayStart + (hitPoint - rayStart) * t);
            hitEntity = nullptr;
        }
        if (mission->mActiveCamera && mission->mActiveCamera == mission->mFreeCamera && mission->mMovieCamera)
        {
            VisVector_cl forward = unitRotation.GetColumn(0);
            forward.z -= 0.1f;
            hitPoint = Point(origin + forward * 1000.0f);
            hitEntity = nullptr;
        }
    }

    if (changed)
    {
        aim.mGunPointHistory[0] = aim.mGunPointHistory[1] = gunPoint;
        aim.mAimPointHistory[0] = aim.mAimPointHistory[1] = hitPoint;
    }
    else
    {
        aim.mGunPointHistory[0] = aim.mGunPointHistory[1];
        aim.mGunPointHistory[1] = gunPoint;
        aim.mAimPointHistory[0] = aim.mAimPointHistory[1];
        aim.mAimPointHistory[1] = hitPoint;
    }
    mAimPointValue = hitPoint;
    mAimPointEntity.Set(hitEntity);
    aim.mPlayerDriven = isPrimary;
    if (aim.mPlayerDriven)
    {
        mAimVectors[0] = changed ? hitPoint : mAimVectors[1];
        mAimVectors[1] = hitPoint;
    }

    // The lock box around the aim point, kept on the screen.
    float ax = 0.0f, ay = 0.0f, az = 0.0f;
    const bool aimOnScreen = view.Project(hitPoint, ax, ay, az);
    const float boxLeft = std::max(-1.0f, ax - boxHalfWidth), boxRight = std::min(1.0f, ax + boxHalfWidth);
    const float boxTop = std::max(-1.0f, ay - boxHalfHeight), boxBottom = std::min(1.0f, ay + boxHalfHeight);

    // The lock target.
    VisVector_cl aimTarget = hitPoint;
    cRefTargetEntity* previousLock = aim.mPlayerTarget.Get();
    if (previousLock)
        aim.mPickTimer += STEP;
    if (cRefTargetEntity* forced = aim.mForcedPick.Get())
    {
        if (!aim.mKeepPickTimer && forced != previousLock)
            aim.mPickTimer = 0.0f;
        aim.mPlayerTarget.Set(forced);
        aimTarget = Point(forced->GetPosition());
        if (const auto* base = dynamic_cast<const cBaseEntity*>(forced))
            aimTarget.z += base->GetUnitMarkerHeight();
    }
    else
    {
        const bool weaponRange = !weapon || weapon->GetAimingType() == 0;
        // Every candidate in the box, nearest the aim point first; a unit behind a wall is not
        // locked (the crosshair would stand on it while the burst struck the wall), so the first
        // one seen is the pick, and most aims cast one ray.
        struct cCandidate
        {
            cRefTargetEntity* mEntity;
            const cBaseEntity* mSightChecked;   // a unit whose line of sight decides; null for none
            VisVector_cl mPoint;
            float mScore;
            size_t mOrder;
        };
        static std::vector<cCandidate> candidates;
        candidates.clear();
        auto consider = [&](cRefTargetEntity& candidate, bool isUnit) {
            if (!IsLockCandidate(candidate, unit, weapon, isSecondary, view, setting.mLockRange, isUnit))
                return;
            const auto* base = AsKind<cBaseEntity>(&candidate);
            VisVector_cl point = Point(candidate.GetPosition());
            point.z += base ? base->GetUnitMarkerHeight() : 0.0f;
            float px = 0.0f, py = 0.0f, pz = 0.0f;
            if (!aimOnScreen || !view.Project(point, px, py, pz))
                return;
            // A unit's line of sight decides only within the weapon's range box.
            const cAiUnit* candidateUnit = nullptr;
            if (weaponRange)
            {
                if (px < boxLeft || px > boxRight || py < boxTop || py > boxBottom)
                    return;
                candidateUnit = AsKind<cAiUnit>(&candidate);
                if (candidateUnit && !candidateUnit->mPlayerLockable)
                    return;
            }
            else if (&candidate != hitEntity)
                return;
            const float dx = px - ax, dy = py - ay, dz = pz - az;
            const float score = std::sqrt(dx * dx + dy * dy + dz * dz);
            candidates.push_back({&candidate, candidateUnit ? base : nullptr, point, score, candidates.size()});
        };
        for (const cEntityHandle& handle : registry->GetUnits())
            if (cRefTargetEntity* candidate = handle.Get())
                consider(*candidate, true);
        for (uint32_t slot = 0; slot < registry->GetPlayerLockCount(); ++slot)
            if (cRefTargetEntity* candidate = registry->GetPlayerLockObject(slot))
                consider(*candidate, false);
        // A heap: the first one seen is mostly the first one taken. Of equal scores the one
        // considered last is the pick, as it always was.
        const auto later = [](const cCandidate& a, const cCandidate& b) {
            return a.mScore > b.mScore || (a.mScore == b.mScore && a.mOrder < b.mOrder);
        };
        std::make_heap(candidates.begin(), candidates.end(), later);
        cRefTargetEntity* best = nullptr;
        VisVector_cl bestPoint = hitPoint;
        for (auto end = candidates.end(); end != candidates.begin(); --end)
        {
            std::pop_heap(candidates.begin(), end, later);
            const cCandidate& candidate = *(end - 1);
            if (!candidate.mSightChecked || SeenFrom(view.mPosition, *unit, *candidate.mSightChecked, candidate.mPoint))
            {
                best = candidate.mEntity;
                bestPoint = candidate.mPoint;
                break;
            }
        }
        candidates.clear();
        if (best)
        {
            if (!aim.mKeepPickTimer && best != previousLock)
                aim.mPickTimer = 0.0f;
            aim.mPlayerTarget.Set(best);
            aimTarget = bestPoint;
        }
        else
            aim.mPlayerTarget.Clear();
    }
    cRefTargetEntity* lockTarget = aim.mPlayerTarget.Get();
    if (!lockTarget)
    {
        aim.mKeepPickTimer = false;
        aim.mPickTimer = 0.0f;
    }

    // Zooming in takes the primary weapon's lock along for as long as it lasts.
    if (isPrimary && mZoomState == 2)
    {
        aim.mForcedPick.Set(lockTarget);
        mZoomLock.Set(lockTarget);
        mZoomState = 1;
    }

    // The weapon turns toward its aim target: at its aim speed toward a lock, at once otherwise.
    VisVector_cl toTarget = aimTarget - origin;
    toTarget.w = 0.0f;
    const float goalDistance = toTarget.GetLength();
    float goalYaw = aim.mYaw, goalPitch = aim.mPitch;
    if (goalDistance > 0.0f)
    {
        const VisVector_cl local = VisMath_cl::EulerToMatrix(angles.x, 0.0f, 0.0f).TransformTransposed(toTarget);
        goalYaw = Wrap180(VisMath_cl::RadToDeg(std::atan2(local.y, local.x)));
        goalPitch = Wrap180(VisMath_cl::RadToDeg(std::atan2(-local.z, std::sqrt(local.x * local.x + local.y * local.y))) -
                            angles.y);
    }
    const float dYaw = Wrap180(goalYaw - aim.mYaw), dPitch = goalPitch - aim.mPitch, dDistance = goalDistance - aim.mDistance;
    const float difference = std::sqrt(dYaw * dYaw + dPitch * dPitch + dDistance * dDistance);
    const float maxMove = aim.mSpeed * dt;
    if (lockTarget && difference > 0.1f && difference > maxMove && std::isfinite(difference))
    {
        const float k = maxMove / difference;
        aim.mYaw = Wrap180(aim.mYaw + dYaw * k);
        aim.mPitch += dPitch * k;
        aim.mDistance += dDistance * k;
    }
    else
    {
        aim.mYaw = goalYaw;
        aim.mPitch = goalPitch;
        aim.mDistance = goalDistance;
    }
    aim.mOrientation = VisMath_cl::EulerToMatrix(angles.x + aim.mYaw, angles.y + aim.mPitch, angles.z);
    const float cameraLimit = mission ? mission->mFarClipDistance : aim.mDistance;
    aim.mAimEnd = Point(origin + aim.mOrientation.GetColumn(0) * std::min(aim.mDistance, cameraLimit));

    // Screen points of the origin and the aim end for the HUD. The end a far clip pulled back
    // toward the weapon's origin would draw off the crosshair's ray, below it for a pod under the
    // view; the unclipped end lies on it.
    const VisVector_cl screenPoint = ScreenPixel(view, Point(origin + aim.mOrientation.GetColumn(0) * aim.mDistance));
    aim.mOriginHistory[0] = changed ? origin : aim.mOriginHistory[1];
    aim.mOriginHistory[1] = origin;
    aim.mScreenPoints[0] = changed ? screenPoint : aim.mScreenPoints[1];
    aim.mScreenPoints[1] = screenPoint;

    // The point the weapon shoots at: the crosshair's, or the lock of a secondary weapon.
    VisVector_cl aimPoint = hitPoint;
    if (lockTarget && !aim.mForcedPick.Get() && !isPrimary && !mZoomLock.Get())
        aimPoint = aimTarget;
    // A little unrest at the origin, the same on every axis.
    const float jitter = (NextJitter() - 0.5f) * AIM_JITTER;
    origin.x += jitter;
    origin.y += jitter;
    origin.z += jitter;
    (void)aim.SetPlayerAim(origin, aimPoint, lockTarget);
    aim.mPlayerTarget.Set(lockTarget);

    // Lock markers the HUD draws on every unit.
    const float lockTime = weapon ? weapon->GetLockTime() : 0.0f;
    for (const cEntityHandle& handle : registry->GetUnits())
    {
        auto* candidate = AsKind<cAiUnit>(handle.Get());
        if (!candidate)
            continue;
        const float m = candidate == lockTarget ? 1.0f : -1.0f;
        if (isPrimary)
            candidate->SetLockValue(true, std::clamp(m, 0.0f, 1.0f));
        else if (isSecondary)
        {
            const float change = lockTime > 0.0f ? STEP / lockTime * m : -1.0f;
            candidate->SetLockValue(false, std::clamp(candidate->GetLockValue(false) + change, 0.0f, 1.0f));
        }
    }

    SendWeaponAim(aim, isPrimary);

    // A tank's turret follows its gunner's primary aim.
    if (isPrimary)
        if (auto* tank = dynamic_cast<cTankAI*>(unit); tank && tank->IsAlive())
            tank->AimTurretsAt(aim.mAimEnd, 0);
}

void cPlayer::SendWeaponAim(const cWeaponAim& aim, bool primary) const
{
    cNetworkManager* network = cNetworkManager::Instance();
    cWeapon* weapon = aim.mWeapon;
    if (!network || !weapon || !weapon->ReplicatesAim() || network->GetPlayerCount() <= 1 ||
        network->GetState() != cNetworkManager::STATE_IN_GAME)
        return;
    if (weapon->GetGroupIndex() < 0 || weapon->GetGroupIndex() > 255 || weapon->GetIndexInGroup() < 0 ||
        weapon->GetIndexInGroup() > 255)
        return;
    cMsgSetWeaponAim* msg = CreateMsgSetWeaponAim();
    if (!msg)
        return;
    msg->mPrimaryWeapon = primary;
    msg->mGroupIndex = static_cast<uint8_t>(weapon->GetGroupIndex());
    msg->mWeaponIndex = static_cast<uint8_t>(weapon->GetIndexInGroup());
    const cNetEntityTable* table = cNetEntityTable::Instance();
    msg->mTargetEntityID = table ? table->GetId(dynamic_cast<const VisBaseEntity_cl*>(aim.mPlayerTarget.Get())) : 0;
    msg->mSourcePos = aim.GetOrigin();
    msg->mTargetPos = aim.mAimEnd;
    network->SendDirect(weapon->GetOwner(), msg, cNetworkManager::TARGET_OTHERS);
}

void cPlayer::UpdateAimingStep()
{
    cWeaponAim* primary = GetPrimaryWeaponAim();
    if (!primary || !mControlledUnit.Get())
        return;
    UpdateGunnerAimOffsets(*primary);
    UpdateAiming(*primary, STEP);
    if (cWeaponAim* secondary = GetSecondaryWeaponAim())
        UpdateAiming(*secondary, STEP);
}

void cPlayer::PlaySmartLockCue()
{
    const auto* unit = dynamic_cast<const cAiUnit*>(mControlledUnit.Get());
    bool locking = false;
    if (unit)
        for (const bool primarySet : {true, false})
        {
            const cWeapon* weapon = unit->GetWeapons().GetSet(primarySet).mSelectedWeapons[0];
            if (weapon && weapon->GetLockTime() > 0.0f)
                if (const auto* target = dynamic_cast<const cAiUnit*>(weapon->GetAim().mPlayerTarget.Get()))
                    locking = locking || target->GetLockValue(false) > 0.0f;
        }
    if (locking)
    {
        if (!mSmartLockSound.IsStarted())
            (void)PlaySettingsSound("Sound", "SmartLock", mSmartLockSound);
    }
    else
        mSmartLockSound.Stop();
}

void cPlayer::ResetAimState()
{
    mLastPrimaryAim = nullptr;
    mLastSecondaryAim = nullptr;
    mAimVectors[0] = mAimVectors[1] = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
}
