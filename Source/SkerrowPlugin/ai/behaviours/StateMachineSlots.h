#pragma once
#include "ai/behaviours/StateMachineTables.h"

#include <cstdint>
#include <span>

// A behaviour's id with its update and event functions, as a group of behaviours plugs them in.
struct cFsmSlot
{
    int32_t mId;
    tFsmUpdateFunction mUpdate;
    tFsmEventFunction mEvent;
};

// Plugs in every slot; a slot refused is logged under the group's name and the rest go on.
void StateMachine_SetSlots(const char* groupName, std::span<const cFsmSlot> slots);
