/*
 * Works out what this peer does with a script command and holds the non-template helpers behind
 * the header's templates. The plan comes first, from the replication class, the host role and
 * cMissionScript::sLocalOnly; MissionReplication_Run then sends, applies or does both. When a
 * handler looks up entities for a message, MissionReplication_SenderRuns filters out those its
 * sender may not command.
 */
#include "mission/MissionReplication.h"

#include "entities/cBaseEntity.h"
#include "mission/cMissionScript.h"
#include "net/cMsgBase.h"
#include "net/cNetIdentity.h"
#include "net/cNetEntityTable.h"
#include "net/cMsgTypeTable.h"
#include "net/cNetworkManager.h"

#include "Vision/VisError_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VPrintableText.h"

#include <cstring>

cMissionReplicationPlan MissionReplication_Plan(eMissionReplication kind, bool hostOnlyOnTheWire, bool isHost)
{
    // Only the value 1 counts as set; a delayed call's default of 2 does not.
    const bool localOnly = cMissionScript::sLocalOnly == 1;
    cMissionReplicationPlan plan{true, true};
    switch (kind)
    {
    case eMissionReplication::Always: break;
    case eMissionReplication::UnlessLocal: plan.mSend = !localOnly; break;
    case eMissionReplication::HostIfLocal:
        if (localOnly && !isHost)
            plan = cMissionReplicationPlan{};
        break;
    case eMissionReplication::Host:
        if (!isHost)
            plan = cMissionReplicationPlan{};
        break;
    }
    // Comes after the switch so that it overrides every class, and leaves mApply alone: Always
    // with a host-only type on a client ends as apply without send.
    if (hostOnlyOnTheWire && !isHost)
        plan.mSend = false;
    return plan;
}

bool MissionReplication_SenderRuns(const cMsgBase& msg, const cNetIdentity& entity)
{
    if (msg.mIsLocal || msg.mSenderPeer == 0)
        return true;
    // An entity with network id 0 has no owning peer, so only a local message or peer 0 can
    // command it.
    const uint32_t id = entity.GetNetId();
    return id != 0 && NetIdOwnerPeer(id) == msg.mSenderPeer;
}

void MissionReplication_WarnNoMessage(const char* name)
{
    VisError_cl::Get().Warning("%s: no message left to send; applied on this peer only", VPrintableText(name).c_str());
}

void MissionReplication_TraceApplied(const cMsgBase& msg)
{
    cNetworkManager* network = cNetworkManager::Instance();
    if (!network)
        return;
    const char* name = cMsgTypeTable::GetName(msg.mMsgType);
    if (!name)
        return;
    // The trace shows the name without its "mt_" prefix.
    network->Trace("applied frame=%u command=%s", network->GetFrameNumber(),
                   std::strncmp(name, "mt_", 3) == 0 ? name + 3 : name);
}

bool MissionReplication_HasWholeKey(const VisBaseEntity_cl* entity, const char* key)
{
    return entity && key && key[0] != '\0' && !entity->IsRemoved() && entity->GetObjectKey() &&
           std::strcmp(entity->GetObjectKey(), key) == 0;
}

int MissionReplication_EntityCount() { return Vision::Game().GetEntityCount(); }

VisBaseEntity_cl* MissionReplication_EntityAt(int index) { return Vision::Game().GetEntity(index); }
