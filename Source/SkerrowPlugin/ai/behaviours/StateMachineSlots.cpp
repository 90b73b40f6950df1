/*
 * Hands each slot of a group to StateMachine_SetFunctions, which refuses only ids outside 1..32.
 */
#include "ai/behaviours/StateMachineSlots.h"

#include "core/DebugLog.h"

void StateMachine_SetSlots(const char* groupName, std::span<const cFsmSlot> slots)
{
    for (const cFsmSlot& slot : slots)
        if (!StateMachine_SetFunctions(slot.mId, slot.mUpdate, slot.mEvent))
            DebugLog("%s: slot %d refused its functions", groupName, slot.mId);
}
