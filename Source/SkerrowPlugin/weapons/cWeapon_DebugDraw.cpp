#include "weapons/cWeapon.h"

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
    const VColorRef setColour = mPrimary ? VColorRef(0, 255, 0) : VColorRef(0, 128, 255);
    for (int axis = 0; axis < 3; ++axis)
    {
        VisVector_cl arm(0.0f, 0.0f, 0.0f, 0.0f);
        (axis == 0 ? arm.x : axis == 1 ? arm.y : arm.z) = CROSS_ARM;
        DebugDrawLine(lines, muzzle - arm, muzzle + arm, setColour, LINE_WIDTH);
    }
    const cRefTargetEntity* target = GetBaseEntityTarget();
    if (!target)
        return;
    const VisVector_cl to = target->GetPosition();
    DebugDrawLine(lines, muzzle, to, VColorRef(255, 255, 0), LINE_WIDTH);
    if (!(mLockTimeBeforeShoot > 0.0f))
        return;
    // The bar's full length is the lock time; its lit part the lock held so far.
    const float held = std::clamp(mLockTimer / mLockTimeBeforeShoot, 0.0f, 1.0f);
    const VisVector_cl start(to.x - BAR_LENGTH * 0.5f, to.y, to.z + BAR_LIFT);
    const VisVector_cl end(start.x + BAR_LENGTH, start.y, start.z);
    const VisVector_cl lit(start.x + BAR_LENGTH * held, start.y, start.z);
    DebugDrawLine(lines, start, end, VColorRef(96, 96, 96), LINE_WIDTH);
    if (held > 0.0f)
        DebugDrawLine(lines, start, lit, VColorRef(255, 0, 0), LINE_WIDTH);
}
