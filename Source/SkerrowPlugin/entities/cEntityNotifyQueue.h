#pragma once
#include <cstdint>

#include "entities/cEntityHandle.h"

class cRefTargetEntity;

// Carries out one queued request on a live entity: the physics entity's activity switch.
using EntityActivitySwitchFn = void (*)(cRefTargetEntity& entity, uint8_t value);

// Requests to switch physics entities off, posted by components while they update and
// carried out once per step after them, so no entity leaves play in the middle of a pass.
class cEntityNotifyQueue
{
public:
    static constexpr int CAPACITY = 256;
    static constexpr int LABEL_SIZE = 32;       // 31 characters and the terminating zero

    struct cEntry
    {
        cEntityHandle mEntity;                  // empty for none
        uint8_t mValue = 0;                     // argument of the activity switch
        char mLabel[LABEL_SIZE] = {};           // who posted it; kept for debugging only
    };

    // Only the low byte of the value is kept; a null label leaves the entry's empty and a
    // longer one is cut to 31 characters. False, with a warning once per step, when
    // CAPACITY requests are queued already.
    [[nodiscard]] bool Add(const cRefTargetEntity* entity, int value, const char* label);
    // Runs every request in posting order, those posted meanwhile included, then clears.
    void Flush();
    void Clear();

    int GetCount() const { return static_cast<int>(mCount); }
    const cEntry& GetEntry(int index) const { return mEntries[index]; }   // index 0 to CAPACITY - 1

    void SetActivitySwitch(EntityActivitySwitchFn activitySwitch) { mActivitySwitch = activitySwitch; }

private:
    cEntry mEntries[CAPACITY];
    uint32_t mCount = 0;
    EntityActivitySwitchFn mActivitySwitch = nullptr;   // none: requests are dropped
    bool mReportedFull = false;
};

// The game's queue, made on first use.
cEntityNotifyQueue& EntityNotifyQueue_Get();
[[nodiscard]] bool EntityNotifyQueue_Push(const cRefTargetEntity* entity, int value, const char* label);
void EntityNotifyQueue_Flush();
// Installed once by the class that owns the activity switch; until then flushes drop
// their requests.
void EntityNotifyQueue_SetActivitySwitch(EntityActivitySwitchFn activitySwitch);
