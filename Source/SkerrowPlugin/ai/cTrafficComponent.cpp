/*
 * Turns hits on a traffic vehicle into a reaction: the first replaces its driving with a random
 * swerving route, and later ones take health unless the owner is invulnerable.
 */
#include "ai/cTrafficComponent.h"

#include "ai/cAiUnit.h"
#include "ai/cDriver.h"
#include "core/cMersenneTwister.h"

#include "Vision/VisMatrix4x4_cl.h"

template class tComponentManager2<cTrafficComponent>;

namespace
{
constexpr float FIRST_POINT_AHEAD = 150.0f;
constexpr float POINT_SPACING = 100.0f;
constexpr float SIDE_STEP = 150.0f;
constexpr float SWERVE_NEW = 0.7f;
constexpr float SWERVE_KEPT = 0.3f;
constexpr int LATER_HIT_PERCENT = -25;
constexpr float RUN_DAMAGE_FACTOR = 1.0f;
constexpr float RUN_SIZE_MARGIN = 2.0f;
}

void cTrafficComponent::OnDamaged()
{
    if (!mOwner)
        return;
    if (!mRunPlanned)
    {
        PlanDriveOff();
        return;
    }
    if (!mOwner->IsInvulnerable())
        mOwner->AddHPPercent(LATER_HIT_PERCENT);
}

void cTrafficComponent::PlanDriveOff()
{
    cAiUnit& unit = *mOwner;
    cDriver* driver = unit.GetDriver();
    if (driver)
        driver->Stop();
    const VisMatrix4x4_cl world = unit.GetWorldMatrix();
    float swerve = 0.0f;
    for (int i = 0; i < RUN_POINTS; ++i)
    {
        const float r = cMersenneTwister::Global().NextFloat();
        // Blending in 0.3 of the last value smooths the swerve and, for r from 0 to 1, keeps it
        // within -1 to 1. With r = 1 the first two values are 0.7 and 0.91.
        swerve = (2.0f * r - 1.0f) * SWERVE_NEW + swerve * SWERVE_KEPT;
        // The sideways reach grows with the index: with those values, point 0 lies 150 ahead and
        // 105 aside, point 1 lies 250 ahead and 273 aside.
        const VisVector_cl local(static_cast<float>(i) * POINT_SPACING + FIRST_POINT_AHEAD,
                                 swerve * SIDE_STEP * static_cast<float>(i + 1), 0.0f, 1.0f);
        cRoutePoint point;
        point.mPosition = world.TransformPoint(local);
        if (driver)
            (void)driver->GetRoute().AddPoint(point);
    }
    if (driver)
        driver->StartRoute(false);
    unit.SetCollisionDamage(true, RUN_DAMAGE_FACTOR, RUN_SIZE_MARGIN, true);
    // Set even without a driver, so the next hit costs health either way.
    mRunPlanned = true;
}
