/*
 * Collects requests in a fixed array and carries them out later in one go. Add stores a handle,
 * not a pointer, and Flush resolves it only when its turn comes, so an entity that has gone by
 * then is passed over. The free functions all work on one shared queue.
 */
#include "entities/cEntityNotifyQueue.h"

#include "Vision/VisError_cl.h"
#include "entities/cRefTargetEntity.h"

#include <cstring>

bool cEntityNotifyQueue::Add(const cRefTargetEntity* entity, int value, const char* label)
{
    if (mCount == CAPACITY)
    {
        if (!mReportedFull)
            VisError_cl::Get().Warning("Entity notify queue full: %d requests this step, '%s' dropped", CAPACITY,
                                       label ? label : "");
        mReportedFull = true;
        return false;
    }
    cEntry& entry = mEntries[mCount];
    entry.mEntity.Set(entity);
    // A value of 257 is stored as 1.
    entry.mValue = static_cast<uint8_t>(value & 0xFF);
    std::memset(entry.mLabel, 0, sizeof(entry.mLabel));
    // At most 31 characters are copied, so the last zero from the memset always ends the label.
    if (label)
        std::strncpy(entry.mLabel, label, LABEL_SIZE - 1);
    ++mCount;
    return true;
}

void cEntityNotifyQueue::Flush()
{
    // The count is read every time round: a switched entity may post further requests.
    for (uint32_t i = 0; i < mCount; ++i)
    {
        const cEntry entry = mEntries[i];
        cRefTargetEntity* entity = entry.mEntity.Get();
        if (entity && mActivitySwitch)
            mActivitySwitch(*entity, entry.mValue);
    }
    // Slots are given back only here: with 250 requests queued, just 6 more fit while the flush
    // runs.
    Clear();
}

void cEntityNotifyQueue::Clear()
{
    // Entries past the count are still in their default state and need no reset.
    for (uint32_t i = 0; i < mCount; ++i)
        mEntries[i] = cEntry();
    mCount = 0;
    mReportedFull = false;
}

cEntityNotifyQueue& EntityNotifyQueue_Get()
{
    static cEntityNotifyQueue queue;
    return queue;
}

bool EntityNotifyQueue_Push(const cRefTargetEntity* entity, int value, const char* label)
{
    return EntityNotifyQueue_Get().Add(entity, value, label);
}

void EntityNotifyQueue_Flush()
{
    EntityNotifyQueue_Get().Flush();
}

void EntityNotifyQueue_SetActivitySwitch(EntityActivitySwitchFn activitySwitch)
{
    EntityNotifyQueue_Get().SetActivitySwitch(activitySwitch);
}
