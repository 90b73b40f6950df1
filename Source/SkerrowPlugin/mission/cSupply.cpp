/*
 * Runs the timed supply drops, one small state machine per group. AddObjects stores handles to the
 * matching entities and switches them off; Update counts each group's timer, calls Drop once the
 * group is due and Fall while it is falling. An object joins a later drop once it has been
 * deactivated again. The single controller lives in Slot, where Existing can look without creating
 * it.
 */
#include "mission/cSupply.h"

#include "MyGameManager.h"
#include "SkerrowModule.h"
#include "entities/cPhysXEntity.h"
#include "mission/MissionUtilities.h"
#include "mission/cMission.h"
#include "mission/cRandomPosition.h"

#include "Physics/vPhysXModule.h"
#include "Physics/vPhysXScene.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

#include <cmath>
#include <cstring>
#include <memory>

V_IMPLEMENT_SERIAL(cSupply, VisTypedEngineObject_cl, 0, &gSkerrowModule)
V_START_VAR_TABLE(cSupply, VisTypedEngineObject_cl, "cSupply", 0, nullptr)
V_END_VAR_TABLE

namespace
{
std::unique_ptr<cSupply>& Slot()
{
    static std::unique_ptr<cSupply> controller;
    return controller;
}

constexpr float DEFAULT_GRAVITY_Z = -981.0f;

float GravityZ()
{
    vPhysXModule* module = vPhysXModule::GetInstance();
    return module ? module->GetScene().GetGravity().z : DEFAULT_GRAVITY_Z;
}

float StartHeight()
{
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    return mission ? mission->mSupplyStartHeight : 2000.0f;
}
}

cSupply& cSupply::Instance()
{
    std::unique_ptr<cSupply>& controller = Slot();
    if (!controller)
        controller = std::make_unique<cSupply>();
    return *controller;
}

cSupply* cSupply::Existing() { return Slot().get(); }

// The next Instance call builds a new controller with the default block radius, whereas Clear
// keeps the controller and its mBlockRadius.
void cSupply::Destroy() { Slot().reset(); }

cSupply* cSupply::Cast(VTypedObject* object) { return dynamic_cast<cSupply*>(object); }

void cSupply::AddObjects(const char* objectKey, const char* positionNames, float intervalSeconds)
{
    if (mGroups.size() >= static_cast<size_t>(MAX_GROUPS))
    {
        static int refusals = 0;
        MissionUtilities_RefuseFull(refusals, "cSupply:AddObjects: the controller", MAX_GROUPS);
        return;
    }
    // The group is added before the search, so a key that matches nothing still takes one of the
    // MAX_GROUPS places.
    cGroup& group = mGroups.emplace_back();
    const char* key = objectKey ? objectKey : "";
    VisGame_cl& game = Vision::Game();
    for (int i = 0; i < game.GetEntityCount(); ++i)
    {
        auto* object = dynamic_cast<cPhysXEntity*>(game.GetEntity(i));
        if (!object || object->IsRemoved() || std::strcmp(object->GetObjectKey(), key) != 0)
            continue;
        group.mObjects.push_back(object->GetHandle());
        object->SetActive(false);
    }
    group.mPositionNames = positionNames ? positionNames : "";
    // An interval that is no number would never fall due; below a step it drops every step.
    group.mInterval = std::isfinite(intervalSeconds) ? intervalSeconds : 0.0f;
}

void cSupply::Clear() { mGroups.clear(); }

bool cSupply::IsPositionOccupied(const VisVector_cl& position) const
{
    // Compared in squares: radius 200 gives 40000, and an object 120 and 160 away gives 14400 +
    // 25600 = 40000, which just counts as free.
    const float limit = mBlockRadius * mBlockRadius;
    for (const cGroup& group : mGroups)
        for (const cEntityHandle& handle : group.mObjects)
        {
            const auto* object = dynamic_cast<const cPhysXEntity*>(handle.Get());
            if (!object || !object->IsActive())
                continue;
            const VisVector_cl& at = object->GetPosition();
            const float dx = at.x - position.x;
            const float dy = at.y - position.y;
            if (dx * dx + dy * dy < limit)
                return true;
        }
    return false;
}

// Places every inactive object it can. mDue is cleared first and set again by an object that finds
// no place; those already placed stay active, so the retry handles just the rest.
void cSupply::Drop(cGroup& group)
{
    group.mDue = false;
    for (const cEntityHandle& handle : group.mObjects)
    {
        auto* object = dynamic_cast<cPhysXEntity*>(handle.Get());
        if (!object || object->IsActive())
            continue;
        VisVector_cl position;
        // No point under the names, or a taken one: the whole group tries again next step.
        if (!PickRandomPosition(group.mPositionNames.AsChar(), position) || IsPositionOccupied(position))
        {
            group.mDue = true;
            continue;
        }
        const float ground = MyGameManager::GlobalManager().GetTerrainHeight(position);
        position.z = StartHeight();
        // Activation happens inside the loop, so objects later in the group are tested against
        // this one too.
        object->SetActive(true);
        object->Teleport(position);
        group.mFalling = true;
        group.mFallSpeed = 0.0f;
        group.mGroundHeight = ground;
    }
    // Subtracting one interval instead of zeroing the timer carries the overshoot into the next
    // count.
    if (!group.mDue)
        group.mTimer -= group.mInterval;
}

void cSupply::Fall(cGroup& group)
{
    const float gravity = GravityZ();
    for (const cEntityHandle& handle : group.mObjects)
    {
        auto* object = dynamic_cast<cPhysXEntity*>(handle.Get());
        if (!object || !object->IsActive())
            continue;
        VisVector_cl position = object->GetPosition();
        // Uses the speed from before this step: a single object dropped from 2000 stays there for
        // one step while gravity of -981 makes the speed -49.05, and the next step lowers it by
        // about 2.45.
        float height = position.z + group.mFallSpeed * STEP_SECONDS;
        group.mFallSpeed += gravity * STEP_SECONDS;
        if (group.mGroundHeight > height)
        {
            height = group.mGroundHeight;
            group.mFalling = false;
        }
        position.z = height;
        object->SetPosition(position);
    }
}

void cSupply::Update()
{
    for (size_t i = 0; i < mGroups.size(); ++i)
    {
        cGroup& group = mGroups[i];
        // Counting and dropping take separate steps: an interval of 10 s needs about 200 counting
        // steps, then the following step calls Drop while the timer stands still.
        if (!group.mDue)
        {
            group.mTimer += STEP_SECONDS;
            if (group.mTimer >= group.mInterval)
                group.mDue = true;
        }
        else
            Drop(group);
        if (group.mFalling)
            Fall(group);
    }
}
