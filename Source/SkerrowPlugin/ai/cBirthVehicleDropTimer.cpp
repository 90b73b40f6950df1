/*
 * Counts down one timer per entity and removes the record at the end, so a running wait shows in
 * the record's presence. Setting, reading and removing a timer all search by owner, so callers
 * keep no slot number.
 */
#include "ai/cBirthVehicleDropTimer.h"

#include "entities/cBaseEntity.h"

namespace
{
// Steps of 0.05 leave a rest of a few ulps: 1 s lasts 20 steps, not 21.
constexpr float STEP_REST = 1e-4f;
}

void cBirthVehicleDropTimer::Update(float dtSeconds)
{
    mTimeLeft -= dtSeconds;
    if (mTimeLeft > STEP_REST)
        return;
    // The call gets a copy, so it holds no pointer into the record it removes.
    int32_t slot = mIndex;
    cBirthVehicleDropTimerManager::Instance().Remove(mOwner, &slot, false);
}

cBirthVehicleDropTimerManager& cBirthVehicleDropTimerManager::Instance()
{
    static cBirthVehicleDropTimerManager manager;
    return manager;
}

namespace
{
cBirthVehicleDropTimer* FindTimer(const tComponentArray<cBirthVehicleDropTimer>& records, const cBaseEntity& entity)
{
    for (uint32_t pos = 0; pos < records.GetCount(); ++pos)
    {
        const cBirthVehicleDropTimer& record = records.At(pos);
        // A slot with a negative index is passed over even if its owner pointer still matches.
        if (record.mIndex >= 0 && record.mOwner == &entity)
            return const_cast<cBirthVehicleDropTimer*>(&record);
    }
    return nullptr;
}
}

bool cBirthVehicleDropTimerManager::SetDropTimer(cBaseEntity& entity, float seconds)
{
    // An existing timer is restarted, not extended: with 0.4 s left, a call with 2 leaves 2 s.
    cBirthVehicleDropTimer* record = FindTimer(mRecords, entity);
    if (!record)
    {
        const int32_t slot = Add(&entity);
        // An Add that found no room shows up here as a null record.
        record = Find(slot, &entity);
        if (!record)
            return false;
    }
    record->mTimeLeft = seconds;
    return true;
}

float cBirthVehicleDropTimerManager::GetDropTimerLeft(const cBaseEntity& entity)
{
    const cBirthVehicleDropTimer* record = FindTimer(mRecords, entity);
    return record ? record->mTimeLeft : 0.0f;
}

void cBirthVehicleDropTimerManager::RemoveDropTimer(const cBaseEntity& entity)
{
    if (cBirthVehicleDropTimer* record = FindTimer(mRecords, entity))
    {
        int32_t slot = record->mIndex;
        Remove(&entity, &slot, true);
    }
}

cComponentManagerBase* BirthVehicleDropTimer_GetManager() { return &cBirthVehicleDropTimerManager::Instance(); }
