/*
 * Draws a weapon's state as coloured lines through the debug render interface. One method shows
 * the muzzle, the current target and the progress of the lock, another the line-of-sight rays with
 * bars for heat and rest, the third a mark on each listed target. They do not depend on one
 * another or on any order, and they change none of the weapon's fields themselves.
 */
#include "weapons/cWeapon.h"

#include "ai/units/cAiUnit.h"

#include "core/DebugDrawLine.h"
#include "entities/cRefTargetEntity.h"

#include "Vision/VColorRef.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float CROSS_ARM = 20.0f;
constexpr float LINE_WIDTH = 100.0f;
constexpr float BAR_LIFT = 100.0f;
constexpr float BAR_LENGTH = 200.0f;
}

void cWeapon::DebugDraw()
{
    VisDrawList_cl& lines = GetDebugRenderInterface();
    const VisVector_cl& muzzle = mMuzzlePosition;
    // Green marks a primary weapon, blue any other.
    const VColorRef setColour = mIsPrimary ? VColorRef(0, 255, 0) : VColorRef(0, 128, 255);
    for (int axis = 0; axis < 3; ++axis)
    {
        // One axis per pass, drawn to both sides of the muzzle, so each stroke of the cross is 40
        // long.
        VisVector_cl arm(0.0f, 0.0f, 0.0f, 0.0f);
        (axis == 0 ? arm.x : axis == 1 ? arm.y : arm.z) = CROSS_ARM;
        DebugDrawLine(lines, muzzle - arm, muzzle + arm, setColour, LINE_WIDTH);
    }
    const cRefTargetEntity* target = GetBaseEntityTarget();
    if (!target)
        return;
    const VisVector_cl to = target->GetPosition();
    DebugDrawLine(lines, muzzle, to, VColorRef(255, 255, 0), LINE_WIDTH);
    // A weapon without a lock time has no bar, which also keeps a zero out of the division below.
    if (!(mLockTimeBeforeShoot > 0.0f))
        return;
    // The bar's full length is the lock time; its lit part the lock held so far.
    const float held = std::clamp(mLockTimer / mLockTimeBeforeShoot, 0.0f, 1.0f);
    // The bar is centred over the target along the world's x axis. A lock of 0.5 out of 2 gives
    // held = 0.25 and lights 50 of its 200 units.
    const VisVector_cl start(to.x - BAR_LENGTH * 0.5f, to.y, to.z + BAR_LIFT);
    const VisVector_cl end(start.x + BAR_LENGTH, start.y, start.z);
    const VisVector_cl lit(start.x + BAR_LENGTH * held, start.y, start.z);
    DebugDrawLine(lines, start, end, VColorRef(96, 96, 96), LINE_WIDTH);
    if (held > 0.0f)
        DebugDrawLine(lines, start, lit, VColorRef(255, 0, 0), LINE_WIDTH);
}

namespace
{
// Blocked red, ageing blocked orange, clear green, ageing clear yellow, no answer grey.
VColorRef LineOfSightColour(int32_t code)
{
    switch (code)
    {
        case cLineOfSightRecord::BLOCKED: return VColorRef(255, 0, 0);
        case cLineOfSightRecord::BLOCKED_AGEING: return VColorRef(255, 128, 0);
        case cLineOfSightRecord::CLEAR: return VColorRef(0, 255, 0);
        case cLineOfSightRecord::CLEAR_AGEING: return VColorRef(255, 255, 0);
        default: return VColorRef(128, 128, 128);
    }
}

// A bar of BAR_LENGTH at the height above the point, lit over the fraction.
void DrawBar(VisDrawList_cl& lines, const VisVector_cl& over, float lift, float fraction, VColorRef lit)
{
    const VisVector_cl start(over.x - BAR_LENGTH * 0.5f, over.y, over.z + lift);
    const VisVector_cl end(start.x + BAR_LENGTH, start.y, start.z);
    DebugDrawLine(lines, start, end, VColorRef(96, 96, 96), LINE_WIDTH);
    const float part = std::clamp(fraction, 0.0f, 1.0f);
    if (part > 0.0f)
        DebugDrawLine(lines, start, VisVector_cl(start.x + BAR_LENGTH * part, start.y, start.z), lit, LINE_WIDTH);
}
}

// Draws nothing below level 1. The weapon keeps rays for several targets, and those of the current
// one are picked out.
void cWeapon::DebugDrawTargeting(int level)
{
    if (level < 1 || !mOwner)
        return;
    VisDrawList_cl& lines = GetDebugRenderInterface();
    if (const cRefTargetEntity* target = GetBaseEntityTarget())
        for (const cLineOfSightRecord& record : mLineOfSight)
            if (record.mTarget.Get() == target)
                DebugDrawLine(lines, record.mRayStart, record.mRayEnd, LineOfSightColour(record.mCode), LINE_WIDTH);
    const VisVector_cl over = mOwner->GetPosition();
    DrawBar(lines, over, BAR_LIFT, mHeat, VColorRef(255, 64, 0));
    // A negative timer or a weapon without a fire delay shows an empty bar; 0.3 of a 1.2 delay
    // lights a quarter. It sits 20 above the heat bar so that both can be read.
    const float rest = mRestTimer >= 0.0f && mFireRateDelay > 0.0f ? mRestTimer / mFireRateDelay : 0.0f;
    DrawBar(lines, over, BAR_LIFT + 20.0f, rest, VColorRef(0, 160, 255));
}

// Each listed entity that still exists gets an upright stroke 80 high; handles that no longer lead
// to one are passed over.
void cWeapon::DebugDrawTargetList()
{
    VisDrawList_cl& lines = GetDebugRenderInterface();
    const VisVector_cl rise(0.0f, 0.0f, CROSS_ARM * 4.0f, 0.0f);
    for (const cEntityHandle& handle : mTargetList)
        if (const cRefTargetEntity* entity = handle.Get())
        {
            const VisVector_cl at = entity->GetPosition();
            DebugDrawLine(lines, at, at + rise, VColorRef(255, 0, 255), LINE_WIDTH);
        }
}
