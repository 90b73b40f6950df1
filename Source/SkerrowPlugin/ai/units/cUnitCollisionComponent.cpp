/*
 * Makes a unit damage what it runs into. Update resends waiting reports, runs a box query around
 * the owner when it is due, and counts down the recent hits. RunQuery hands each touched entity
 * once to OnTouch, which filters it, slows the owner's driver, deals the blow and reports to the
 * host. mRecentHits links the steps: it holds back repeated blows and reports, and finishes off
 * victims that outlive their entry.
 */
#include "ai/units/cUnitCollisionComponent.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cDriver.h"
#include "ai/ground/cMachineGunAI.h"
#include "ai/ground/cTrainAI.h"
#include "entities/cEntityClass.h"
#include "msggen/msGenUnitCollisionEvent.h"
#include "net/cNetworkManager.h"
#include "physics/cBuildingParts.h"

#include "Physics/vPhysXModule.h"
#include "Physics/vPhysXScene.h"

#include <algorithm>
#include <cmath>

template class tComponentManager2<cUnitCollisionComponent>;

namespace
{
constexpr int DESTROY_MODE_COLLISION = 2;
// A damage factor of 100 already takes 100000 percent: anything past it is the same death,
// and the clamp keeps the conversion to an integer defined.
constexpr float LARGEST_PERCENT = 100000.0f;

vPhysXScene* SceneOf(const cPhysXEntity& entity)
{
    // The owner's own actor decides the scene; the physics module's scene serves an entity without
    // one, and null means no query can run.
    if (const vPhysXActor* actor = entity.GetActor())
        return actor->GetScene();
    auto* module = dynamic_cast<vPhysXModule*>(MyGameManager::GlobalManager().GetPhysicsModule());
    return module ? &module->GetScene() : nullptr;
}

// The query box takes its size from the half extents, so its axes must have length 1: a column (0,
// 3, 0) becomes (0, 1, 0). A zero or non-finite column falls back to the matching world axis, here
// (0, 0, 1) for column 2.
VisVector_cl UnitColumn(const VisMatrix3x3_cl& m, int column)
{
    VisVector_cl axis(m(0, column), m(1, column), m(2, column));
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    if (!(length > 0.0f) || !std::isfinite(length))
        return VisVector_cl(column == 0 ? 1.0f : 0.0f, column == 1 ? 1.0f : 0.0f, column == 2 ? 1.0f : 0.0f);
    return VisVector_cl(axis.x / length, axis.y / length, axis.z / length);
}

int DamagePercent(float damageFactor)
{
    // A factor of 0.5 gives -500 percent, a loss of hit points; a negative factor turns the sign.
    // NaN fails the comparison below and so counts as the largest loss.
    const float percent = damageFactor * -1000.0f;
    if (!std::isfinite(percent))
        return percent > 0.0f ? static_cast<int>(LARGEST_PERCENT) : -static_cast<int>(LARGEST_PERCENT);
    return static_cast<int>(std::clamp(percent, -LARGEST_PERCENT, LARGEST_PERCENT));
}
}

void cUnitCollisionComponent::OnCreate()
{
    mDamageFactor = 1.0f;
    // Zero makes the first Update run a query at once.
    mQueryTimer = 0.0f;
    mSizeMargin = DEFAULT_SIZE_MARGIN;
    mSpareVehicles = false;
    mPlayerControlled = mOwner && mOwner->IsPlayerControlled();
    OnClear();
}

void cUnitCollisionComponent::OnClear()
{
    mRecentHits.clear();
    mExcluded.clear();
    mIncluded.clear();
    mPendingReports.clear();
}

void cUnitCollisionComponent::Configure(float damageFactor, float sizeMargin, bool spareVehicles)
{
    mDamageFactor = damageFactor;
    mSizeMargin = sizeMargin;
    mSpareVehicles = spareVehicles;
}

void cUnitCollisionComponent::SetIncluded(const std::vector<cEntityHandle>& included)
{
    // The new set replaces the old one. An empty set means no filter, so everything may be
    // touched.
    mIncluded.clear();
    for (const cEntityHandle& handle : included)
        mIncluded[handle] = 1;
}

void cUnitCollisionComponent::Update(float)
{
    if (!mOwner)
        return;
    // Older reports go first, before this step's query can add new ones.
    RetryReports();
    mQueryTimer -= STEP_SECONDS;
    if (mQueryTimer <= 0.0f || mPlayerControlled)
    {
        // Added rather than assigned, so the overshoot of one interval shortens the next and the
        // average rate holds. A player's unit queries every step.
        mQueryTimer += mPlayerControlled ? STEP_SECONDS : QUERY_SECONDS;
        RunQuery();
    }
    CountDownRecentHits();
}

void cUnitCollisionComponent::RunQuery()
{
    vPhysXScene* scene = SceneOf(*mOwner);
    if (!scene)
        return;
    const VisVector_cl size = mOwner->GetModelBoxMax() - mOwner->GetModelBoxMin();
    const VisVector_cl& scaling = mOwner->GetScaling();
    // A model box 4 long with a scaling of 2 gives a half extent of 4.
    const VisVector_cl half(size.x * scaling.x * 0.5f, size.y * scaling.y * 0.5f, size.z * scaling.z * 0.5f);
    const VisMatrix3x3_cl& rotation = mOwner->GetRotationMatrix();
    VisMatrix3x3_cl axes;
    for (int column = 0; column < 3; ++column)
    {
        const VisVector_cl axis = UnitColumn(rotation, column);
        axes(0, column) = axis.x;
        axes(1, column) = axis.y;
        axes(2, column) = axis.z;
    }
    // One array for every record: the query and its walk finish before the next record runs.
    static vPhysXShapeOverlap shapes[vPhysXScene::MAX_OVERLAP_SHAPES];
    const int count = scene->OverlapOrientedBox(mOwner->GetCenterOfMassPosition(), half, axes, 0xFFFFFFFFu, shapes);
    // An actor of several shapes is one contact: each entity is met once a query.
    const VisBaseEntity_cl* met[vPhysXScene::MAX_OVERLAP_SHAPES] = {};
    int metCount = 0;
    // The owner is tested again on each pass because handling a touch can have side effects that
    // clear it.
    for (int i = 0; i < count && mOwner; ++i)
    {
        VisBaseEntity_cl* owner = shapes[i].GetOwner();
        auto* entity = dynamic_cast<cPhysXEntity*>(owner);
        if (!entity || entity == mOwner || std::find(met, met + metCount, owner) != met + metCount)
            continue;
        met[metCount++] = owner;
        OnTouch(*entity);
    }
}

void cUnitCollisionComponent::OnTouch(cPhysXEntity& entity)
{
    cAiUnit& owner = *mOwner;
    auto* victimUnit = dynamic_cast<cAiUnit*>(&entity);
    auto* victim = dynamic_cast<cBaseEntity*>(&entity);
    const cEntityHandle handle(&entity);
    if (!mIncluded.empty() && !mIncluded.contains(handle))
        return;
    if (dynamic_cast<cBuildingParts*>(&entity))
        return;
    bool effectDone = false;
    // With an owner of size 5 and a margin of 2, an entity of size 8 exceeds 7 and the owner loses
    // all its hit points. The victim is then spared the percentage blow, but the checks below
    // still run and it can still be reported.
    if (mSizeMargin < SIZE_TEST_OFF && entity.GetCollisionSize() > owner.GetCollisionSize() + mSizeMargin)
    {
        owner.SetHPPercent(0);
        effectDone = true;
    }
    // Parent and child, and wagons coupled to each other, overlap in normal use and must not hurt
    // one another.
    if (victim && (victim->GetParent() == &owner || owner.GetParent() == victim))
        return;
    if (const auto* train = dynamic_cast<const cTrainAI*>(&entity))
        if (train->GetNextWagon() == &owner || train->GetRearWagon() == &owner)
            return;
    // An excluded entity causes no slowdown, blow or report.
    if (std::find(mExcluded.begin(), mExcluded.end(), handle) != mExcluded.end())
        return;
    // How much speed the touch costs the owner, handed to its driver.
    const cEntityClass* entityClass = entity.GetEntityClass();
    const float speedChange = entityClass ? entityClass->GetCollisionSpeedFactor(&entity, &owner) : 0.0f;
    // Unless IsContinuous() holds, only factors strictly between 0 and 1 reach the driver.
    if (cDriver* driver = owner.GetDriver(); driver && speedChange > 0.0f && (IsContinuous() || speedChange < 1.0f))
        driver->OnCollisionSlowdown(speedChange);
    if (!victim || !victim->IsAlive() || victim->IsInvulnerable())
        return;
    const bool repeat = IsRecentHit(handle);
    // For other units a recent hit ends here. A player's unit goes on and deals damage again, but
    // neither restarts the victim's timer nor reports it twice.
    if (repeat && !mPlayerControlled)
        return;
    bool reportOnly = false;
    if (victimUnit)
    {
        if (!mSpareVehicles && victimUnit->GetActor())
            victimUnit->SetPhysicsFrozen(false);
        // Tested before mSpareVehicles, so these units die even when vehicles are spared.
        if (victimUnit->IsOfType(cMachineGunAI::GetClassTypeId()))
        {
            victimUnit->SendSetHPMessage(0.0f);
            effectDone = true;
        }
        else if (mSpareVehicles)
            reportOnly = true;
    }
    // A speed factor of exactly 1 means no blow, yet the touch is still reported below.
    if (!reportOnly && speedChange != 1.0f && !effectDone)
    {
        // Entered once per victim: a repeated blow must not add a second timer.
        if (!repeat)
            mRecentHits.push_back({RECENT_HIT_SECONDS, handle});
        victim->AddHPPercentAt(DamagePercent(mDamageFactor), owner.GetPosition());
        victim->SetDestroyMode(DESTROY_MODE_COLLISION);
    }
    if (!repeat)
        Report(handle);
}

bool cUnitCollisionComponent::IsRecentHit(const cEntityHandle& handle) const
{
    return std::any_of(mRecentHits.begin(), mRecentHits.end(),
                       [&handle](const cRecentHit& hit) { return hit.mEntity == handle; });
}

void cUnitCollisionComponent::CountDownRecentHits()
{
    for (auto hit = mRecentHits.begin(); hit != mRecentHits.end(); ++hit)
    {
        hit->mTimer -= STEP_SECONDS;
        if (hit->mTimer >= 0.0f)
            continue;
        // Whatever survived the blow dies of it now.
        if (auto* entity = dynamic_cast<cBaseEntity*>(hit->mEntity.Get()); entity && entity->IsAlive())
        {
            entity->SendSetHPMessage(0.0f);
            entity->SetDestroyMode(DESTROY_MODE_COLLISION);
        }
        // The erase invalidates the iterator, so the walk ends here; entries behind this one are
        // counted down again from the next step.
        mRecentHits.erase(hit);
        return;
    }
}

void cUnitCollisionComponent::Report(const cEntityHandle& victim)
{
    if (SendReport(victim))
        return;
    // A report that found no message waits for RetryReports; when the queue is full it is dropped,
    // which bounds the memory used.
    if (mPendingReports.size() < MAX_PENDING_REPORTS)
        mPendingReports.push_back(victim);
}

// True means nothing is left to do, so a missing network counts as sent and fills no queue. It is
// tested before a message is created, so none has to be given back.
bool cUnitCollisionComponent::SendReport(const cEntityHandle& victim) const
{
    cNetworkManager* network = cNetworkManager::Instance();
    if (!network)
        return true;   // nobody to tell
    cMsgUnitCollisionEvent* msg = CreateMsgUnitCollisionEvent();
    if (!msg)
        return false;
    msg->mUnit = cEntityHandle(mOwner);
    msg->mVictim = victim;
    network->Send(mOwner, msg, cNetworkManager::TARGET_HOST);
    return true;
}

void cUnitCollisionComponent::RetryReports()
{
    size_t sent = 0;
    // Stops at the first failure to keep the order: if the third of five fails, two are erased and
    // three wait for the next step.
    while (sent < mPendingReports.size() && SendReport(mPendingReports[sent]))
        ++sent;
    mPendingReports.erase(mPendingReports.begin(), mPendingReports.begin() + static_cast<std::ptrdiff_t>(sent));
}

tComponentManager2<cUnitCollisionComponent>& UnitCollision_GetManager()
{
    return tComponentManager2<cUnitCollisionComponent>::Instance(tComponentManager2<cUnitCollisionComponent>::DEFAULT_NAME,
                                                                 256);
}
