// A weapon's searchlight ("Reflector"): built at load, aimed along the weapon's aim once a
// rendered frame, and the script's watch of whether the beam rests on an entity.
#include "weapons/cWeapon.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "ai/ground/cTankAI.h"
#include "ai/ground/cTankTurret.h"
#include "core/LerpColor.h"
#include "core/cSettingsGroup.h"
#include "entities/cBaseEntity.h"
#include "mission/ScriptNameLookup.h"
#include "mission/cMission.h"
#include "net/cNetworkManager.h"
#include "physics/cRaycastResults.h"
#include "ui/cGuiOverlay.h"

#include "Vision/VisGame_cl.h"
#include "Vision/VisLightSource_cl.h"
#include "Vision/VisMath_cl.h"
#include "Vision/VisMatrix4x4_cl.h"
#include "Vision/Vision.h"
#include "Vision/VolumetricCone_cl.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float PI = 3.14159265358979f;
constexpr int SPOT_LIGHT = 5;
// Size of the array CheckReflector hands to the name lookup, and so the upper limit on entities
// one watch can hold.
constexpr int MAX_WATCHED = 128;
constexpr uint32_t ALL_BITS = 0xFFFFFFFFu;

uint8_t ColorByte(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

// Gives `previous` at f = 0 and `current` at f = 1: from 10 to 20 with f = 0.25 it yields 12.5.
// The result is a point, so w is set to 1 whatever the inputs carried.
VisVector_cl Blend(const VisVector_cl& previous, const VisVector_cl& current, float f)
{
    VisVector_cl v = previous + (current - previous) * f;
    v.w = 1.0f;
    return v;
}

// Turns by degrees about x and about y.
VisMatrix3x3_cl RotationX(float degrees)
{
    // The columns are the images of the axes: a positive angle turns y toward z and leaves x
    // alone.
    const float a = degrees * PI / 180.0f;
    VisMatrix3x3_cl m;
    m.SetColumn(0, VisVector_cl(1.0f, 0.0f, 0.0f, 0.0f));
    m.SetColumn(1, VisVector_cl(0.0f, std::cos(a), std::sin(a), 0.0f));
    m.SetColumn(2, VisVector_cl(0.0f, -std::sin(a), std::cos(a), 0.0f));
    return m;
}

VisMatrix3x3_cl RotationY(float degrees)
{
    // A positive angle tips x toward minus z and leaves y alone.
    const float a = degrees * PI / 180.0f;
    VisMatrix3x3_cl m;
    m.SetColumn(0, VisVector_cl(std::cos(a), 0.0f, -std::sin(a), 0.0f));
    m.SetColumn(1, VisVector_cl(0.0f, 1.0f, 0.0f, 0.0f));
    m.SetColumn(2, VisVector_cl(std::sin(a), 0.0f, std::cos(a), 0.0f));
    return m;
}

VisMatrix3x3_cl LookAlong(const VisVector_cl& direction)
{
    return VisMath_cl::MatrixLookAt(VisVector_cl(0.0f, 0.0f, 0.0f), direction);
}
}

// Reads the beam's settings, then builds the light and, from it, the cone. A light or cone that
// already exists is kept, so a second call changes the stored settings without building either
// anew.
void cWeapon::LoadSearchlight(const cSettingsGroup& group)
{
    // A missing key or a value that is not finite leaves the field as it was, so the defaults
    // survive a bad setting.
    auto readFloat = [&](const char* key, float& value)
    {
        float read = 0.0f;
        if (group.GetFloat(key, &read) && std::isfinite(read))
            value = read;
    };
    readFloat("ReflectorAngle", mReflectorAngle);
    readFloat("ReflectorDensity", mReflectorDensity);
    readFloat("ReflectorMaxLength", mReflectorMaxLength);
    // Each channel is clamped to a byte before packing: a larger value would spill into the next.
    int channels[4] = {255, 255, 255, 255};   // red, green, blue, alpha
    const char* keys[4] = {"ReflectorColor_R", "ReflectorColor_G", "ReflectorColor_B", "ReflectorColor_A"};
    for (int i = 0; i < 4; ++i)
        (void)group.GetInt(keys[i], &channels[i]);
    mReflectorColor = VColorRef(ColorByte(channels[0]), ColorByte(channels[1]), ColorByte(channels[2]),
                                ColorByte(channels[3])).GetARGB();
    // The settings are stored even without an owner, but the light needs his position and
    // rotation.
    if (!mOwner)
        return;
    const VisVector_cl position = mOwner->GetPosition();
    const VisMatrix3x3_cl rotation = mOwner->GetRotationMatrix();
    const VColorRef color = VColorRef::FromARGB(mReflectorColor);
    if (!mSearchlightLight)
    {
        mSearchlightLight = cMission::CreateLevelLight(position, SPOT_LIGHT, 10.0f);
        if (mSearchlightLight)
        {
            // This reference is the one ReleaseSearchlight gives back; the cone's AddRef below
            // pairs with it in the same way.
            mSearchlightLight->AddRef();
            mSearchlightLight->SetRotationMatrix(rotation);
            mSearchlightLight->SetProjectionAngle(mReflectorAngle);
            mSearchlightLight->SetIntensity(2.0f);
            mSearchlightLight->SetCoronaScaleMode(1);
            mSearchlightLight->SetColor(color);
        }
    }
    // The cone is derived from the spotlight, so without a light there is no cone either.
    if (!mSearchlightCone && mSearchlightLight)
    {
        mSearchlightCone = VolumetricCone_cl::CreateFromSpotlight(mSearchlightLight, 0.0f, 200.0f);
        if (mSearchlightCone)
        {
            mSearchlightCone->AddRef();
            mSearchlightCone->SetConeAngles(mReflectorAngle, mReflectorAngle);
            // The factor is the width of the cone per unit of length. PI / 360 halves the full
            // angle while turning it into radians: 90 degrees gives 2 * tan(45 degrees) = 2, a
            // beam twice as wide as it is long.
            mSearchlightCone->SetWidthFactor(2.0f * std::tan(mReflectorAngle * PI / 360.0f));
            // The cone takes the configured red, green and blue but a fixed alpha of 255; the
            // configured alpha reaches the light alone.
            mSearchlightCone->SetColor(VColorRef(color.GetRed(), color.GetGreen(), color.GetBlue(), 255));
        }
    }
    if (HasSearchlight())
        mOwner->EnsureReflectorComponent();
}

// Darkens and hides both objects before giving up the references, since another holder may keep
// them alive after that. The pointers are nulled, so a repeated call does nothing to them and
// LoadSearchlight can build them again.
void cWeapon::ReleaseSearchlight()
{
    if (mSearchlightCone)
    {
        mSearchlightCone->SetVisibleBitmask(0);
        (void)mSearchlightCone->Release();
        mSearchlightCone = nullptr;
    }
    if (mSearchlightLight)
    {
        mSearchlightLight->SetIntensity(0.0f);
        mSearchlightLight->SetVisibleBitmask(0);
        (void)mSearchlightLight->Release();
        mSearchlightLight = nullptr;
    }
    mWatchList.clear();
}

// Chooses a point for the beam that follows the posed bone rather than jumping straight to the
// target. A fixed point in the bone's space gives the bone's heading from the muzzle. If the
// target's heading is close to it, the result lies on the bone's heading at the target's distance
// and height; if it is far off, the result is the bone's own point; between the two the points are
// mixed.
VisVector_cl Weapon_BendToBoneAim(const VisMatrix4x4_cl& boneWorld, const VisVector_cl& muzzle,
                                 const VisVector_cl& target)
{
    VisVector_cl bonePoint = boneWorld.TransformPoint(VisVector_cl(500.0f, -3500.0f, 0.0f, 1.0f));
    bonePoint.w = 1.0f;
    const float boneYaw = std::atan2(bonePoint.y - muzzle.y, bonePoint.x - muzzle.x);
    const float targetYaw = std::atan2(target.y - muzzle.y, target.x - muzzle.x);
    float difference = targetYaw - boneYaw;
    // Brings the difference into -PI..PI, so headings on both sides of the wrap count as close. A
    // bone at 3.0 and a target at -3.0 differ by -6.0 at first, then by about 0.283 after one turn
    // is added.
    while (difference > PI)
        difference -= 2.0f * PI;
    while (difference < -PI)
        difference += 2.0f * PI;
    difference = std::fabs(difference);
    // Written as a negated test so that a difference that is not a number also ends here, with the
    // bone's point.
    if (!(difference < 0.3f))
        return bonePoint;
    // The weight is 1 up to 0.15 radians and falls in a straight line to 0 at 0.3, the factor
    // being 1 / 0.15. A difference of 0.225 gives 1 - 0.075 * 6.67 = 0.5, so there is no jump at
    // either limit.
    const float weight = difference <= 0.15f ? 1.0f : 1.0f - (difference - 0.15f) * 6.6666665f;
    // The point at the target's distance and height straight along the bone's line.
    const float reach = std::hypot(target.x - muzzle.x, target.y - muzzle.y);
    const float c = std::cos(boneYaw);
    const float s = std::sin(boneYaw);
    const VisVector_cl along(muzzle.x + c * reach, muzzle.y + s * reach, target.z, 1.0f);
    return VisVector_cl(along.x * weight + bonePoint.x * (1.0f - weight),
                        along.y * weight + bonePoint.y * (1.0f - weight),
                        along.z * weight + bonePoint.z * (1.0f - weight), 1.0f);
}

namespace
{
// Units supply a position already interpolated for the rendered frame; other entities supply their
// current one.
VisVector_cl BlendedPosition(const cRefTargetEntity& entity)
{
    if (const auto* unit = dynamic_cast<const cAiUnit*>(&entity))
        return unit->GetInterpolatedPosition();
    VisVector_cl position = entity.GetPosition();
    position.w = 1.0f;
    return position;
}

// The attach point's bone when the unit is posed and has one there.
bool AttachBoneWorld(cAiUnit& unit, int attachPoint, VisMatrix4x4_cl& world)
{
    const auto* tank = dynamic_cast<const cTankAI*>(&unit);
    const cTankTurret* turret = tank ? tank->GetTurret(attachPoint) : nullptr;
    // A unit that is not a tank has no turret here and fails this test. A negative index means no
    // bone, and one of the two is enough.
    if (!unit.GetAnimConfig() || !turret || (turret->mBarrelBone < 0 && turret->mTurretBone < 0))
        return false;
    world = unit.GetCachedWorldMatrix(attachPoint);
    return true;
}
}

// The weapon's physics target comes first, then the unit's own target, and last the weapon's aim
// point blended for this frame. Without a usable bone the chosen point is returned unbent.
VisVector_cl GetBoneAimPoint(cAiUnit& unit, const cWeapon& weapon)
{
    const float f = MyGameManager::GlobalManager().GetInterpolationFactor();
    const cWeaponAim& aim = weapon.GetAim();
    VisVector_cl target;
    if (const cRefTargetEntity* entity = weapon.GetPhysicsTarget())
        target = BlendedPosition(*entity);
    else if (const cRefTargetEntity* own = unit.GetTargetEntity())
        target = BlendedPosition(*own);
    else
        target = Blend(aim.mPrevTarget, aim.mTarget, f);
    VisMatrix4x4_cl bone;
    if (!AttachBoneWorld(unit, weapon.GetTurretIndex(), bone))
        return target;
    return Weapon_BendToBoneAim(bone, Blend(aim.mPrevMuzzle, aim.mMuzzle, f), target);
}

// An owner that is not a tank gets the blended aim point with no ray cast. A tank gets the bone's
// aim point, shortened to whatever the ray meets first.
VisVector_cl cWeapon::GetSearchlightTarget() const
{
    const float f = MyGameManager::GlobalManager().GetInterpolationFactor();
    auto* tank = dynamic_cast<cTankAI*>(mOwner);
    if (!tank)
        return Blend(mAim.mPrevTarget, mAim.mTarget, f);
    const VisVector_cl target = GetBoneAimPoint(*tank, *this);
    // A tank gun's beam ends at the first obstacle on its way.
    cRaycastClosestResult query;
    query.vRayStart = Blend(mAim.mPrevMuzzle, mAim.mMuzzle, f);
    query.vRayEnd = target;
    PerformRaycast(nullptr, query);
    // The muzzle sits on the tank, so a hit on the tank itself must not cut the beam off at its
    // start.
    if (query.mHit && query.mClosest.pHitObject != tank)
    {
        VisVector_cl hit = query.mClosest.vImpactPoint;
        hit.w = 1.0f;
        return hit;
    }
    return target;
}

// Run for a rendered frame: hides the beam or places light and cone anew from the blended muzzle
// and the point GetSearchlightTarget picks.
void cWeapon::UpdateSearchlight()
{
    if (!HasSearchlight())
        return;
    const cGuiOverlay* overlay = cGuiOverlay::Instance();
    // With a shoot delay set, the beam goes dark once the delay timer has dropped below this
    // limit, which lies much nearer to zero while the overlay is hidden. Without a shoot delay the
    // timer has no say.
    const float threshold = overlay && overlay->IsHidden() ? -10.0f : -102.0f;
    const bool off = mShootDelay > 0.0f && mShootDelayTimer < threshold;
    if (!mOwner || !mOwner->IsActive() || !mEnabled || mAim.mAimValid == 0 || off)
    {
        mSearchlightCone->SetVisibleBitmask(0);
        mSearchlightLight->SetVisibleBitmask(0);
        return;
    }
    mAim.mAimValid = 2;
    const float f = MyGameManager::GlobalManager().GetInterpolationFactor();
    const VisVector_cl start = Blend(mAim.mPrevMuzzle, mAim.mMuzzle, f);
    VisVector_cl d = GetSearchlightTarget() - start;
    d.w = 0.0f;
    // The length must be taken before Normalize scales d to one. The inner max keeps the upper
    // limit from falling below 2, as std::clamp is undefined with crossed limits: a configured
    // maximum of 0 gives a length of 2.
    const float length = std::clamp(d.GetLength(), 2.0f, std::max(mReflectorMaxLength, 2.0f));
    // A target exactly at the muzzle has no direction, so the beam then follows the owner's
    // forward axis.
    if (d.Normalize() <= 0.0f)
        d = mOwner->GetRotationMatrix().GetColumn(0);
    VColorRef color = VColorRef::FromARGB(mReflectorColor);
    if (mShootDelay > 0.0f)
    {
        // While the delay runs the beam turns green and sweeps around the aim line.
        const float w = std::clamp(mShootDelayTimer / mShootDelay * 1.2f - 0.2f, 0.0f, 1.0f);
        LerpColor(color, color, VColorRef(0, 255, 0, 255), w);
        mSearchlightLight->SetColor(color);
        VisMatrix3x3_cl basis;
        basis.SetColumn(0, d);
        basis.SetColumn(1, VisVector_cl(-d.y, d.x, 0.0f, 0.0f));
        basis.SetColumn(2, VisVector_cl(0.0f, 0.0f, 1.0f, 0.0f));
        // Read from the right: the beam leans away from the aim by up to 30 degrees, then that
        // lean is spun about the aim. At w = 0.4 it leans 12 degrees and is turned by 400, so it
        // spirals inward as w falls.
        const VisMatrix3x3_cl swept = basis * RotationX(1000.0f * w) * RotationY(30.0f * w);
        VisVector_cl leaning = swept.GetColumn(0);
        // The basis has unit, right-angled columns just for a level aim, so the swept direction is
        // brought back to length one; a zero result keeps the plain aim.
        if (leaning.Normalize() > 0.0f)
            d = leaning;
    }
    mSearchlightCone->SetColor(VColorRef(color.GetRed(), color.GetGreen(), color.GetBlue(), 255));
    mSearchlightCone->SetPosition(start);
    mSearchlightCone->SetLength(length);
    mSearchlightCone->ComputeBoundingBox();
    mSearchlightCone->SetRotationMatrix(LookAlong(d));
    mSearchlightCone->SetFadeDistances(length, length);
    // A player's own unit lights the ground but shows no cone in the air.
    mSearchlightCone->SetVisibleBitmask(mOwner->IsPlayerControlled() ? 0u : ALL_BITS);
    mSearchlightLight->SetPosition(start);
    mSearchlightLight->SetRotationMatrix(LookAlong(d));
    // Twice the beam's length puts the surface at its end well inside the light's range.
    mSearchlightLight->SetRadius(2.0f * length);
    mSearchlightLight->SetVisibleBitmask(ALL_BITS);
}

// Replaces the list of an earlier watch with the entities the key finds now; later matches are not
// picked up.
void cWeapon::CheckReflector(const char* entityKey, float seconds, float radius)
{
    if (!HasSearchlight() || !entityKey)
        return;
    mWatchList.clear();
    cBaseEntity* found[MAX_WATCHED] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames(entityKey, found, count, MAX_WATCHED, "CheckReflector");
    for (int i = 0; i < count && i < MAX_WATCHED; ++i)
        if (found[i])
            mWatchList.emplace_back(found[i]);
    // A time that is not finite becomes 0, which UpdateSearchlightWatch takes as no watch at all.
    mWatchTime = std::isfinite(seconds) ? seconds : 0.0f;
    mWatchRadius = std::isfinite(radius) ? radius : 0.0f;
}

void cWeapon::UncheckReflector()
{
    if (!HasSearchlight())
        return;
    mWatchList.clear();
    mWatchList.shrink_to_fit();
    mWatchTime = mWatchRadius = mWatchTimer = 0.0f;
}

// Tests each watched entity against the stretch from muzzle to target and times how long the beam
// has rested on one without a break. In a network game the host alone does this.
void cWeapon::UpdateSearchlightWatch(float step)
{
    const cNetworkManager* network = cNetworkManager::Instance();
    if (!HasSearchlight() || mWatchTime <= 0.0f || (network && !network->IsHost()))
        return;
    // The simulation's own points are used, not the blended ones of the rendered frame, so the
    // test does not depend on the frame rate.
    const VisVector_cl start = mAim.mMuzzle;
    const VisVector_cl end = mAim.mTarget;
    VisVector_cl segment = end - start;
    segment.w = 0.0f;
    const float lengthSquared = segment.GetLengthSquared();
    const float radiusSquared = mWatchRadius * mWatchRadius;
    bool inBeam = false;
    for (const cEntityHandle& handle : mWatchList)
    {
        const cRefTargetEntity* entity = handle.Get();
        if (!entity)
            continue;   // gone: skipped
        VisVector_cl p = entity->GetPosition();
        VisVector_cl toEnd = p - end;
        toEnd.w = 0.0f;
        // The ball around the beam's end is tested first. It also covers a beam of zero length,
        // for which the division below would have no meaning.
        if (toEnd.GetLengthSquared() <= radiusSquared)
            inBeam = true;
        else if (lengthSquared > 0.0f)
        {
            VisVector_cl toStart = p - start;
            toStart.w = 0.0f;
            // t is the share of the beam at which the entity stands beside it. For a beam of (10,
            // 0, 0) and an entity at (4, 3, 0) from the muzzle, t = 40 / 100 = 0.4 and the offset
            // is (0, 3, 0), so a radius of 3 just reaches it. A t below 0 lies behind the muzzle.
            const float t = toStart.Dot(segment) / lengthSquared;
            VisVector_cl off = toStart - segment * t;
            off.w = 0.0f;
            inBeam = t >= 0.0f && t <= 1.0f && off.GetLengthSquared() <= radiusSquared;
        }
        if (inBeam)
            break;
    }
    if (!inBeam)
    {
        // One step with nobody in the beam starts the count again.
        mWatchTimer = 0.0f;
        return;
    }
    // The whole list shares one timer: an entity may leave in the step another is lit and the
    // count goes on.
    mWatchTimer += step;
    if (mWatchTimer >= mWatchTime)
        mWatchTimer = 0.0f;
}
