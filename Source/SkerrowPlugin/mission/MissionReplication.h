#pragma once
// How a script command of the mission reaches the peers: applied here through its
// message's handler, sent to the others, or both, by its replication class and the
// script's local-only flag.

#include "Vision/VString.h"
#include "Vision/VisBaseEntity_cl.h"
#include "entities/cBaseEntity.h"
#include "mission/ScriptNameLookup.h"

class cMsgBase;
class cNetIdentity;

enum class eMissionReplication
{
    Always,        // sent and applied whatever the flag
    UnlessLocal,   // with the local-only flag set: applied here only
    HostIfLocal,   // with the flag set: only the host acts
    Host,          // only the host acts
};

struct cMissionReplicationPlan
{
    bool mApply = false;
    bool mSend = false;
};

// What this peer does for a command of the class. A type the others take only from the
// host is never sent by another peer: it would be dropped there.
cMissionReplicationPlan MissionReplication_Plan(eMissionReplication kind, bool hostOnlyOnTheWire, bool isHost);

// The host commands every entity; another peer only those it runs (its own network ids).
bool MissionReplication_SenderRuns(const cMsgBase& msg, const cNetIdentity& entity);

// Sends a filled pool message (the sender owns it from then on) and applies a filled copy
// here. An empty pool applies here only, with a warning naming the command.
void MissionReplication_WarnNoMessage(const char* name);

// The network trace's line for a command applied here at once, outside the message queue.
void MissionReplication_TraceApplied(const cMsgBase& msg);

template <class tMsg, class tFill, class tApply, class tSend>
void MissionReplication_Run(const cMissionReplicationPlan& plan, const char* name, tMsg* (*create)(), tFill fill,
                            tApply apply, tSend send)
{
    if (plan.mSend)
    {
        if (tMsg* msg = create())
        {
            fill(*msg);
            send(msg);
        }
        else
            MissionReplication_WarnNoMessage(name);
    }
    if (plan.mApply)
    {
        tMsg local;
        local.mIsLocal = true;
        fill(local);
        apply(local);
        MissionReplication_TraceApplied(local);
    }
}

// The entities the names resolve to, at most N.
template <int N, class tVisit>
void MissionReplication_ForEachNamed(const char* names, const char* label, tVisit visit)
{
    cBaseEntity* found[N] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames(names ? names : "", found, count, N, label);
    for (int i = 0; i < count; ++i)
        if (found[i])
            visit(*found[i]);
}

// The same, keeping only the entities the message's sender may command.
template <int N, class tVisit>
void MissionReplication_ForEachNamedFrom(const cMsgBase& msg, const VString& names, const char* label, tVisit visit)
{
    MissionReplication_ForEachNamed<N>(names.AsChar(), label, [&](cBaseEntity& entity) {
        if (MissionReplication_SenderRuns(msg, entity))
            visit(entity);
    });
}

// Every engine entity of the class whose object key is the whole text; "" matches nothing.
bool MissionReplication_HasWholeKey(const VisBaseEntity_cl* entity, const char* key);
int MissionReplication_EntityCount();
VisBaseEntity_cl* MissionReplication_EntityAt(int index);

template <class tEntity, class tVisit>
void MissionReplication_ForEachOfKey(const char* key, tVisit visit)
{
    if (!key || key[0] == '\0')
        return;
    for (int i = 0; i < MissionReplication_EntityCount(); ++i)
    {
        VisBaseEntity_cl* entity = MissionReplication_EntityAt(i);
        if (!MissionReplication_HasWholeKey(entity, key))
            continue;
        if (auto* typed = dynamic_cast<tEntity*>(entity))
            visit(*typed);
    }
}
