/*
 * Drives a traffic vehicle from node to node and turns it into a runaway once it is hit. While
 * calm, Update extends the driver's route by one linked node whenever the route is nearly used up.
 * The first OnDamaged call lays out the flight and sets mFleeing, after which Update only counts
 * the time down. Nodes are remembered by serial and looked up at each use, so a deleted node reads
 * as null instead of leaving a stale pointer.
 */
#include "ai/nav/cTrafficComponent.h"

#include "ai/units/cAiUnit.h"
#include "ai/nav/cDriver.h"
#include "ai/nav/cTrafficNode.h"
#include "core/MathUtils.h"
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
    if (!mFleeing)
    {
        // The first hit takes no health here; it only starts the flight.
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
        driver->HoldPosition();
    const VisMatrix4x4_cl world = unit.GetWorldMatrix();
    float swerve = 0.0f;
    for (int i = 0; i < RUN_POINTS; ++i)
    {
        const float r = cMersenneTwister::Global().NextFloat();
        // Blending in 0.3 of the last value keeps neighbouring points from jumping at random. With
        // r between 0 and 1 the result stays within -1 and 1: r = 0.75 gives 0.35 at first, then r
        // = 0.5 gives 0.105.
        swerve = (2.0f * r - 1.0f) * SWERVE_NEW + swerve * SWERVE_KEPT;
        // The points lie 150, 250 and so on up to 1050 ahead in the unit's own frame. The sideways
        // reach widens by 150 per point, so a swerve of 0.35 shifts the first by 52.5.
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
    mFleeing = true;
}

void cTrafficComponent::OnCreate()
{
    mFleeing = false;
    mFleeTime = 0.0f;
    mCurrentNode = 0;
    mPreviousNode = 0;
}

void cTrafficComponent::Update(float dtSeconds)
{
    if (!mOwner || !mOwner->IsAlive())
        return;
    if (mFleeing)
    {
        // The timer runs only while fleeing, and the speed multiplier is set again on each step
        // until it passes the limit.
        mFleeTime += dtSeconds;
        if (mFleeTime > FLEE_SECONDS)
            mOwner->SetHPPercent(0);
        else if (cDriver* driver = mOwner->GetDriver())
            driver->SetSpeedMultiplier(FLEE_SPEED_MULTIPLIER);
        return;
    }
    DriveToNextNode();
}

void cTrafficComponent::DriveToNextNode()
{
    cTrafficNode* current = GetCurrentNode();
    cDriver* driver = mOwner ? mOwner->GetDriver() : nullptr;
    if (!current || !driver)
        return;
    cRoute& route = driver->GetRoute();
    // Two or more points mean a leg is still to be driven; waiting keeps the route from growing on
    // every step.
    if (route.GetCount() > 1)
        return;
    cTrafficNode* next = current->PickNextLink(GetPreviousNode());
    if (!next)
        return;
    VisVector_cl target = next->GetPosition();
    if (!route.IsEmpty())
    {
        // The travel direction runs from the last route point to the node, so an empty route has
        // none and the target stays on the node itself.
        const VisVector_cl& from = route.GetPoint(route.GetCount() - 1)->mPosition;
        VisVector_cl d(target.x - from.x, target.y - from.y, target.z - from.z, 0.0f);
        NormalizeVector(d);
        // Keep to the right-hand lane.
        target.x += LANE_OFFSET * d.y;
        // Travelling along +x, d is (1, 0) and the target moves 20 toward -y; along +y it moves 20
        // toward +x.
        target.y -= LANE_OFFSET * d.x;
        target.z += LANE_OFFSET * d.z;
    }
    cRoutePoint point;
    point.mPosition = VisVector_cl(target.x, target.y, target.z, 1.0f);
    // When the point is refused the node serials stay as they are, so the next step picks again
    // from the same node.
    if (!route.AddPoint(point))
        return;
    driver->StartRoute(true);
    driver->Activate();
    // The old current node must be saved before it is overwritten; PickNextLink uses it to avoid
    // turning straight back.
    mPreviousNode = mCurrentNode;
    mCurrentNode = next->GetSerial();
}

void cTrafficComponent::SetCurrentNode(const cTrafficNode* node) { mCurrentNode = node ? node->GetSerial() : 0; }

cTrafficNode* cTrafficComponent::GetCurrentNode() const { return cTrafficNode::FindBySerial(mCurrentNode); }

cTrafficNode* cTrafficComponent::GetPreviousNode() const { return cTrafficNode::FindBySerial(mPreviousNode); }

void TrafficComponent_AttachAtLoad(cAiUnit& unit)
{
    const auto* node = dynamic_cast<const cTrafficNode*>(unit.GetParent());
    if (!node)
        return;
    // OnCreate zeroes the serials, so the starting node has to be set on a record that is already
    // created.
    if (cTrafficComponent* record = unit.AddTrafficComponent())
        record->SetCurrentNode(node);
}
