#include "ai/nav/cBirthPathComponent.h"

#include "ai/nav/cAiPathAreaNode.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cDriver.h"
#include "ai/nav/cRoutePointList.h"
#include "ai/nav/cSplinePathArea.h"
#include "ai/units/cUnitRegistry.h"
#include "core/DebugLog.h"

#include <cstring>

template class tComponentManager2<cBirthPathComponent>;

namespace
{
// The first spline path of the key, else its first path node (the key's exact spelling,
// as areas are named everywhere else).
cAiArea* FindBirthPath(const char* key)
{
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    if (!registry || !key || key[0] == '\0')
        return nullptr;
    cAiPathAreaNode* node = nullptr;
    for (int row = 0; row < registry->GetAreaCount(); ++row)
    {
        cRefTargetEntity* area = registry->GetArea(row);
        if (!area || std::strcmp(area->GetObjectKey(), key) != 0)
            continue;
        if (auto* spline = dynamic_cast<cSplinePathArea*>(area))
            return spline;
        if (!node)
            node = dynamic_cast<cAiPathAreaNode*>(area);
    }
    return node;
}

// The route from where the unit stands to the path's far end.
bool PlanBirthRoute(cAiArea& path, cAiUnit& unit, cRoutePointList& route)
{
    if (auto* spline = dynamic_cast<cSplinePathArea*>(&path))
        return spline->PlanRouteFollowPath(unit, true, route, false);
    if (auto* node = dynamic_cast<cAiPathAreaNode*>(&path))
        return node->PlanRouteFollowPath(unit, true, route, false);
    return false;
}
}

void cBirthPathComponent::OnCreate()
{
    mPath.Clear();
    mForce = 0;
    mState = STATE_WAITING;
    if (!mOwner || mOwner->GetBirthPathKey().IsEmpty())
    {
        mState = STATE_DONE;
        return;
    }
    (void)ResolvePath();
}

cAiArea* cBirthPathComponent::GetPath() const { return dynamic_cast<cAiArea*>(mPath.Get()); }

bool cBirthPathComponent::ResolvePath()
{
    if (GetPath())
        return true;
    cAiArea* path = mOwner ? FindBirthPath(mOwner->GetBirthPathKey().AsChar()) : nullptr;
    mPath.Set(path);
    return path != nullptr;
}

void cBirthPathComponent::Update(float dtSeconds)
{
    cAiUnit* unit = mOwner;
    if (!unit || !unit->IsAlive())
        return;
    if (mState == STATE_WAITING && !ResolvePath() && !IsForced())
        return;
    if (mState != STATE_DONE && !unit->BirthPathStep(*this))
        return;
    cDriver* driver = unit->GetDriver();
    if (mState == STATE_WAITING)
    {
        cAiArea* path = GetPath();
        cRoutePointList route;
        if (!path || !driver || !PlanBirthRoute(*path, *unit, route))
        {
            // Forced without a path, or a path that gives no route: born where it stands.
            if (path)
                DebugLog("Birth path %s of unit %s gives no route: the unit is born where it stands",
                         unit->GetBirthPathKey().AsChar(), unit->GetObjectKey());
            mState = STATE_DONE;
        }
        else
        {
            driver->GetRoute() = route;
            driver->StartRoute(false);
            (void)driver->Activate();
            mState = STATE_WALKING;
        }
    }
    else if (mState == STATE_WALKING && (!driver || !driver->IsMoving()))
        mState = STATE_DONE;
    if (mState != STATE_DONE)
    {
        unit->UpdateBirthPathDriver(dtSeconds);
        return;
    }
    // The record goes: nothing of it may be touched afterwards.
    unit->FinishBirthPath();
}

void cAiUnit::AddBirthPathComponent()
{
    if (mBirthPath.Get())
        return;
    cBirthPathComponent* record = mBirthPath.Create();
    if (!record)
        return;    // the manager reported it is full; the unit is simply there
    if (record->IsDone())
    {
        FinishBirthPath();
        return;
    }
    if (!IsActive())
        PauseBirthPath(true);
}

bool cAiUnit::BirthPathStep(const cBirthPathComponent& record)
{
    if (record.mState != cBirthPathComponent::STATE_WAITING || record.IsForced())
        return true;
    return GetTarget() != nullptr;
}

void cAiUnit::UpdateBirthPathDriver(float dtSeconds)
{
    // The driver record updates the driver of an active unit already: twice would walk it
    // at double speed.
    if (mDriver && !mDriverRecord.Get() && !GetAttachParent())
        mDriver->Update(dtSeconds);
}

void cAiUnit::FinishBirthPath()
{
    if (IsActive() && !mThinkAlive.Get())
        (void)mThinkAlive.Create();
    mBirthPath.Remove();
}

void cAiUnit::PauseBirthPath(bool paused)
{
    if (const cBirthPathComponent* record = mBirthPath.Get())
        tComponentManager2<cBirthPathComponent>::Instance().SetPaused(record->mIndex, record->mSerial, paused);
}
