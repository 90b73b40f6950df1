#pragma once
#include <cstdint>

#include "entities/cEntityHandle.h"

class cRefTargetEntity;

// Slots from entity handles to game entities. The game has one (EntityTable_Get),
// zero-filled at load and kept for the plug-in's whole life, levels included, so a
// slot's serial never repeats. The lowest free slot is always taken.
class cEntityTable
{
public:
    static constexpr int CAPACITY = 16384;
    static constexpr int WORD_CAPACITY = CAPACITY / 32;

    constexpr cEntityTable() = default;
    cEntityTable(const cEntityTable&) = delete;
    cEntityTable& operator=(const cEntityTable&) = delete;

    // The entity's handle (odd serial) in `handle`; false, with `handle` empty, when
    // every slot is taken.
    [[nodiscard]] bool Register(cRefTargetEntity* entity, cEntityHandle& handle);
    // Frees an occupied slot and moves its serial on; nothing for any other index.
    void Unregister(int32_t index);
    cRefTargetEntity* Find(const cEntityHandle& handle) const;
    // The entity in that slot; null for a free slot or an index outside the table.
    cRefTargetEntity* GetAt(int index) const
    {
        return index >= 0 && index < CAPACITY ? mSlots[index].mEntity : nullptr;
    }

    int GetLiveCount() const { return mLiveCount; }
    int GetWordCount() const { return static_cast<int>(mWordCount); }

private:
    struct cSlot
    {
        cRefTargetEntity* mEntity = nullptr;    // not owned
        int32_t mSerial = 0;                    // odd while occupied
    };

    cSlot mSlots[CAPACITY] = {};
    uint32_t mUsedBits[WORD_CAPACITY] = {};
    uint32_t mWordCount = 0;                    // words in use; only grows
    int mLiveCount = 0;
};

cEntityTable& EntityTable_Get();
// Only the reference-target entity's constructor and destructor call these.
[[nodiscard]] bool EntityTable_Register(cRefTargetEntity* entity, cEntityHandle& handle);
void EntityTable_Unregister(int32_t index);
