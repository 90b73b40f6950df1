/*
 * Limits a projectile weapon to targets inside a cone ahead of its owner and sends each shot as a
 * create-bullet message. Load puts the settings over the constructor's defaults, turning the
 * cone's half-angle into radians, the unit CanTarget and DebugDraw work in. Fire asks TakesBullets
 * first and then passes PrepareShot's message on for sending. The sensor radius shapes the rings
 * of the debug drawing and takes no part in CanTarget's own cone test.
 */
#include "weapons/cWeaponSentryGun.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "ai/ground/cArtilleryAI.h"
#include "core/DebugDrawLine.h"
#include "entities/cVornHelper.h"
#include "core/cSettingsDatabase.h"
#include "msggen/msGenCreateBullet.h"
#include "weapons/cBulletClass.h"

#include <cmath>

namespace
{
constexpr float DEG_TO_RAD = 3.14159265f / 180.0f;
constexpr float LINE_WIDTH = 100.0f;
constexpr int RING_STEP_DEGREES = 20;
constexpr float RING_PLACES[] = {0.2f, 0.4f, 0.6f, 0.8f};

// A horizontal direction turned about the vertical by `angle` radians.
VisVector_cl TurnedAboutVertical(const VisVector_cl& direction, float angle)
{
    // A positive angle turns x toward y: (1, 0, 0) turned by a quarter circle becomes (0, 1, 0).
    // The height is kept.
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return VisVector_cl(direction.x * c - direction.y * s, direction.x * s + direction.y * c, direction.z, 0.0f);
}
}

cWeaponSentryGun::cWeaponSentryGun(cAiUnit* owner)
    : cWeapon(owner, "SentryGunTurret"), mFireAngleMax(DEFAULT_FIRE_ANGLE_DEGREES * DEG_TO_RAD)
{
    // The owner's range becomes the far limit of the aim, which DebugDraw also uses as the length
    // of its lines.
    if (owner)
        mAimRange.mMax.z = owner->GetUnitRange();
    mPoolIndex = 0;
}

void cWeaponSentryGun::Load(const char* settingsName)
{
    cWeapon::Load(settingsName);
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    // The common settings are loaded by now; without a database or a name this class keeps its own
    // two defaults.
    if (!settings || !settingsName || !*settingsName)
        return;
    const cSettingsGroup& group = settings->GetGroup(settingsName);
    float value = 0.0f;
    if (group.GetFloat("SensorCylinderRadius", &value) && std::isfinite(value))
        mSensorCylinderRadius = value;
    // The setting is in degrees: 80 is stored as about 1.396.
    if (group.GetFloat("FireAngleMax", &value) && std::isfinite(value))
        mFireAngleMax = value * DEG_TO_RAD;
}

bool cWeaponSentryGun::CanTarget(const cRefTargetEntity* entity) const
{
    if (!entity || !mOwner || !cWeapon::CanTarget(entity))
        return false;
    const VisVector_cl toTarget = Weapon_NormalizedOr(entity->GetPosition() - mOwner->GetPosition(), VisVector_cl());
    // Owner and target at the same place leave no direction to measure, so the target is refused.
    if (toTarget.IsZero())
        return false;
    const VisVector_cl facing = mOwner->GetRotationMatrix() * VisVector_cl(1.0f, 0.0f, 0.0f, 0.0f);
    // The cosine shrinks as the angle grows, hence the "at least". With 80 degrees the limit is
    // about 0.174: a target 60 degrees off gives 0.5 and passes, one 90 degrees off gives 0 and
    // fails. Height counts, as the directions are not flattened.
    return facing.Dot(toTarget) >= std::cos(mFireAngleMax);
}

cMsgCreateBullet* cWeaponSentryGun::PrepareShot()
{
    cMsgCreateBullet* msg = NewShotMessage(mMuzzlePosition);
    if (!msg)
        return nullptr;
    msg->mCreatePhysics = true;
    AimShotWithError(*msg);
    return msg;
}

void cWeaponSentryGun::Fire()
{
    // Asked before PrepareShot, so a refused shot takes no message.
    if (!TakesBullets())
        return;
    SendCreateBullet(PrepareShot());
}

void cWeaponSentryGun::DebugDraw()
{
    if (!mOwner || !cVornHelper::AllowsDebugDraw())
        return;
    VisDrawList_cl& lines = GetDebugRenderInterface();
    const VisVector_cl origin = mOwner->GetPosition();
    const VisMatrix3x3_cl& rotation = mOwner->GetRotationMatrix();
    const VisVector_cl facing = rotation * VisVector_cl(1.0f, 0.0f, 0.0f, 0.0f);
    const float range = mAimRange.mMax.z;

    // Where the turret points: the artillery keeps its heading apart from its hull.
    const auto* gun = dynamic_cast<const cArtilleryAI*>(mOwner);
    // For any other owner the heading is 0 and the yellow line falls on the facing.
    const float heading = gun ? gun->GetCurrentYaw() : 0.0f;
    DebugDrawLine(lines, origin, origin + TurnedAboutVertical(facing, heading) * range, VColorRef(255, 255, 0),
                  LINE_WIDTH);

    // The sensing cylinder about the facing.
    VisVector_cl side = facing.Cross(VisVector_cl(0.0f, 0.0f, 1.0f, 0.0f));
    // A facing that is nearly vertical leaves almost nothing of the cross product, so a fixed axis
    // stands in before the Normalize.
    if (side.GetLength() < 1e-4f)
        side = VisVector_cl(0.0f, 1.0f, 0.0f, 0.0f);
    side.Normalize();
    VisVector_cl up = side.Cross(facing);
    up.Normalize();
    for (const float place : RING_PLACES)
    {
        // With a range of 1000 the rings stand at 200, 400, 600 and 800, each drawn as 18 chords
        // of 20 degrees.
        const VisVector_cl centre = origin + facing * (range * place);
        auto ringPoint = [&](int degrees)
        {
            const float a = static_cast<float>(degrees) * DEG_TO_RAD;
            return centre + side * (std::cos(a) * mSensorCylinderRadius) + up * (std::sin(a) * mSensorCylinderRadius);
        };
        for (int degrees = 0; degrees < 360; degrees += RING_STEP_DEGREES)
            DebugDrawLine(lines, ringPoint(degrees), ringPoint(degrees + RING_STEP_DEGREES), VColorRef(0, 255, 255),
                          LINE_WIDTH);
    }

    // The cone's two edges, turned in the owner's own frame.
    for (const float sign : {1.0f, -1.0f})
    {
        const VisVector_cl local(std::cos(sign * mFireAngleMax), std::sin(sign * mFireAngleMax), 0.0f, 0.0f);
        DebugDrawLine(lines, origin, origin + (rotation * local) * range, VColorRef(255, 0, 0), LINE_WIDTH);
    }
}
