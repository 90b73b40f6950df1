// Items the mission wants brought into areas: the script's commands, their messages and
// the handlers that start and stop the drop watches.
#include "mission/cMission.h"
#include "mission/MissionReplication.h"

#include "MyGameManager.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/cBaseEntity.h"
#include "entities/cPhysXEntity.h"
#include "mission/ScriptNameLookup.h"
#include "mission/cDropItemToArea.h"
#include "mission/cMissionScript.h"
#include "msggen/msGenCancelDropItemToArea.h"
#include "msggen/msGenDropItemToArea.h"
#include "net/cNetEntityTable.h"

#include "Vision/VisError_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VPrintableText.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr int MAX_NAMED_ITEMS = 16;
// Replaces the caller's forces for items found by object key; items found by name get the forces
// that were passed in.
const VisVector_cl FALLBACK_FORCE(1.0f, 100.0f, 500.0f, 1.0f);

const char* Text(const char* text) { return text ? text : ""; }

// The host commands every item; another peer only those it runs.
bool MayCommand(const cMsgBase* sender, const cPhysXEntity& item)
{
    // A null sender marks a call made on this peer, which needs no permission. The message
    // handlers pass the message itself, so each item is checked against its sender.
    return !sender || MissionReplication_SenderRuns(*sender, item);
}

// The items the names find (at most 16), or, when none, every physics entity carrying the
// text as its object key. `named` tells which of the two it was.
std::vector<cPhysXEntity*> Items(const char* names, bool& named)
{
    std::vector<cPhysXEntity*> items;
    cBaseEntity* found[MAX_NAMED_ITEMS] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames(names, found, count, MAX_NAMED_ITEMS, "DropItemToArea");
    // Counts what the lookup reported, null entries included, so the key search below is skipped
    // even if no usable item comes out of the names.
    named = count > 0;
    for (int i = 0; i < count; ++i)
        if (found[i])
            items.push_back(found[i]);
    if (named)
        return items;
    const char* key = Text(names);
    // An empty text would otherwise match every physics entity whose object key is empty.
    if (key[0] == '\0')
        return items;
    VisGame_cl& game = Vision::Game();
    for (int i = 0; i < game.GetEntityCount(); ++i)
        if (auto* item = dynamic_cast<cPhysXEntity*>(game.GetEntity(i));
            item && !item->IsRemoved() && std::strcmp(item->GetObjectKey(), key) == 0)
            items.push_back(item);
    return items;
}

// Shared by the local call and the message handler. The result counts the items found by name,
// including those the sender may not command: three named items of which it runs one still give 3,
// while three found by object key give 0.
int StartDrops(const cMsgBase* sender, const char* names, const char* areaKey, float maxLocalVelocity,
               float maxHeight, float holdTime, const VisVector_cl& forceParameters)
{
    // Numbers from a script or a peer that are no numbers would reach the physics as forces.
    const float values[] = {maxLocalVelocity, maxHeight, holdTime, forceParameters.x, forceParameters.y,
                            forceParameters.z};
    // One bad value refuses the whole command, before any item is looked up or started.
    for (float value : values)
        if (!std::isfinite(value))
        {
            VisError_cl::Get().Warning("DropItemToArea %s: a limit or force is not a number; nothing starts",
                                       VPrintableText(names).c_str());
            return 0;
        }
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    const cRefTargetEntity* area = nullptr;
    if (registry && Text(areaKey)[0] != '\0')
    {
        // An area with this key wins; only without one is another entity with the same key taken
        // as the target. If neither exists, or the key is empty, the drops start with a null area.
        area = registry->FindAreaByObjectKey(areaKey);
        cBaseEntity* unit = nullptr;
        if (!area && registry->FindByObjectKey(areaKey, &unit, 1) > 0)
            area = unit;
    }
    bool named = false;
    const std::vector<cPhysXEntity*> items = Items(names, named);
    for (cPhysXEntity* item : items)
        if (MayCommand(sender, *item))
            (void)cDropItemToArea::Start(*item, area, maxLocalVelocity, maxHeight, holdTime,
                                         named ? forceParameters : FALLBACK_FORCE);
    return named ? static_cast<int>(items.size()) : 0;
}

// Resolves the text again instead of remembering what was started, so it acts on the items that
// match now. Pass the same text as at the start to reach the same items.
void StopDrops(const cMsgBase* sender, const char* names)
{
    bool named = false;
    for (cPhysXEntity* item : Items(names, named))
        if (MayCommand(sender, *item))
            cDropItemToArea::Stop(*item);
}
}

// Starts the drops on this peer only: nothing is sent, and the null sender skips the permission
// test.
int cMission::StartDropItemToArea(const char* items, const char* area, float maxLocalVelocity, float maxHeight,
                                  float holdTime, const VisVector_cl& forceParameters)
{
    return StartDrops(nullptr, items, area, maxLocalVelocity, maxHeight, holdTime, forceParameters);
}

void cMission::StopDropItemToArea(const char* items) { StopDrops(nullptr, items); }

void cMission::DropItemToArea(const char* items, const char* area, float maxLocalVelocity, float maxHeight,
                              float holdTime, const VisVector_cl& forceParameters)
{
    // While the script runs on every peer, the host's run stands for all.
    if (cMissionScript::sLocalOnly == 1 && !IsHost())
        return;
    // The other peers get the text, not the resolved items, so each of them looks the names up
    // among its own entities. Running out of messages does not stop the local start below.
    if (cMsgDropItemToArea* msg = CreateMsgDropItemToArea())
    {
        msg->mEntity = Text(items);
        msg->mArea = Text(area);
        msg->mMaxLocalVelocity = maxLocalVelocity;
        msg->mMaxHeight = maxHeight;
        msg->mHoldTime = holdTime;
        msg->mForceParameters = forceParameters;
        SendToOthers(msg);
    }
    else
        VisError_cl::Get().Warning("DropItemToArea: no message left to send; applied on this peer only");
    (void)StartDropItemToArea(items, area, maxLocalVelocity, maxHeight, holdTime, forceParameters);
}

// Tells the other peers first, then stops the matching watches here, also when no message could be
// created.
void cMission::CancelDropItemToArea(const char* items)
{
    if (cMsgCancelDropItemToArea* msg = CreateMsgCancelDropItemToArea())
    {
        msg->mEntityScriptId = Text(items);
        SendToOthers(msg);
    }
    else
        VisError_cl::Get().Warning("CancelDropItemToArea: no message left to send; applied on this peer only");
    StopDropItemToArea(items);
}

// Passing the message as sender makes StartDrops skip the items that peer does not run. The
// received numbers go through the same finite check as those of a local call.
void cMission::OnMsgDropItemToArea(const cMsgDropItemToArea& msg)
{
    (void)StartDrops(&msg, msg.mEntity.AsChar(), msg.mArea.AsChar(), msg.mMaxLocalVelocity, msg.mMaxHeight,
                     msg.mHoldTime, msg.mForceParameters);
}

// Stops only the matching items that the sending peer may command; the others keep their watches.
void cMission::OnMsgCancelDropItemToArea(const cMsgCancelDropItemToArea& msg)
{
    StopDrops(&msg, msg.mEntityScriptId.AsChar());
}
