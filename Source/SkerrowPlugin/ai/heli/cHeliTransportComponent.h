#pragma once
#include "entities/cEntityHandle.h"
#include "entities/tComponentManager.h"
#include "entities/tComponentRecord.h"

#include <cstdint>

class cAiArea;
class cHeliAI;
struct cModelPointRow;

// A helicopter's side of a transport: waits until the helicopter is in position, spins the
// rotor down and up for the landed modes, lets its soldiers board nearest first, waits for
// dropped soldiers to get out, and tells the host's script. Every peer runs the same states:
// a change travels to all of them and takes effect when it executes.
struct cHeliTransportComponent : tComponentRecord<cHeliAI>
{
    static constexpr int32_t MAX_SOLDIERS = 12;
    static constexpr int32_t STATE_COUNT = 8;
    static constexpr int32_t NO_PENDING = -1;

    int32_t mMode = 2;
    int32_t mState = 0;
    cEntityHandle mSoldiers[MAX_SOLDIERS];
    int32_t mSoldierCount = 0;
    cEntityHandle mArea;
    int32_t mSavedCollisionGroup = 0;
    float mHeight = 0.0f;
    const cModelPointRow* mModelPoints = nullptr;
    // The state this peer has asked for and not yet seen execute: asked once, not each step.
    int32_t mPendingState = NO_PENDING;

    void ClearSoldiers();
    void OnClear();
    void Update(float dtSeconds);
    void SetState(int32_t state);
    // While soldiers board or get out: the helicopter's door stands open.
    bool IsDoorOpen() const;

private:
    void GoTo(int32_t state);
    void UpdateBoarding(cHeliAI& heli);
    void RestoreCollisionGroup(cHeliAI& heli) const;
};

class cHeliTransportComponentManager final : public tComponentManager<cHeliTransportComponent, cHeliAI, 128>
{
public:
    cHeliTransportComponentManager() : tComponentManager("cHeliTransportComponent") {}
    // The program's end drops the records without telling anyone: the game is gone by then.
    ~cHeliTransportComponentManager() override;
    void Update(float dtSeconds) override { UpdateAll(dtSeconds); }
    static cHeliTransportComponentManager& Instance();
};

cComponentManagerBase* HeliTransport_GetManager();

// From the first transport manager's destruction on, transports end silently.
void HeliTransport_SetProgramEnding();

class VisBaseEntity_cl;
// A transport's event for the level script, called as "*ss" (object key, script id) or, with
// a third text, "*sss". Only the host's script hears it; a level without a script keeps it in
// the event queue (parameter: the third text, else the script id) for whoever reads it.
void HeliTransport_RaiseScriptEvent(VisBaseEntity_cl* entity, const char* function, const char* objectKey,
                                    const char* scriptId, const char* third = nullptr);
