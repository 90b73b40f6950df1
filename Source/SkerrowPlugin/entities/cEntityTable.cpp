/*
 * Hands out slots for entities and resolves handles back to them. A bit per slot marks it
 * occupied, and Register and Unregister each move the slot's serial on by one, so it is odd while
 * occupied. Find needs both the bit and the same serial, which is how a handle to an earlier
 * occupant fails.
 */
#include "entities/cEntityTable.h"

#include <bit>

namespace
{
// Initialised at compile time, so it is ready even for entities made by constructors of other
// static objects.
constinit cEntityTable gEntityTable;

// Wraps instead of overflowing; the wrap keeps the parity of occupied and free slots.
void AdvanceSerial(int32_t& serial)
{
    serial = static_cast<int32_t>(static_cast<uint32_t>(serial) + 1u);
}
}

bool cEntityTable::Register(cRefTargetEntity* entity, cEntityHandle& handle)
{
    uint32_t word = 0;
    while (word < mWordCount && mUsedBits[word] == 0xFFFFFFFFu)
        ++word;
    if (word == mWordCount)
    {
        if (mWordCount == WORD_CAPACITY)
        {
            handle.Clear();
            return false;
        }
        // Starts a further word of 32 free slots, only once every word in use is full.
        mUsedBits[mWordCount++] = 0;
    }
    // The count of low one bits is the lowest free bit: if word 1 holds binary 0111, bit 3 is
    // taken, which is slot 35.
    const int bit = std::countr_one(mUsedBits[word]);
    const uint32_t index = word * 32u + static_cast<uint32_t>(bit);
    mUsedBits[word] |= 1u << bit;
    cSlot& slot = mSlots[index];
    AdvanceSerial(slot.mSerial);
    slot.mEntity = entity;
    ++mLiveCount;
    handle = cEntityHandle(static_cast<int32_t>(index), slot.mSerial);
    return true;
}

void cEntityTable::Unregister(int32_t index)
{
    // A negative index turns into a huge unsigned one and fails the word test below.
    const auto slotIndex = static_cast<uint32_t>(index);
    const uint32_t word = slotIndex / 32u;
    const uint32_t bit = 1u << (slotIndex % 32u);
    // Unregistering twice would make a free slot's serial odd and let stale handles match.
    if (word >= mWordCount || (mUsedBits[word] & bit) == 0)
        return;
    cSlot& slot = mSlots[slotIndex];
    AdvanceSerial(slot.mSerial);
    slot.mEntity = nullptr;
    mUsedBits[word] &= ~bit;
    --mLiveCount;
}

cRefTargetEntity* cEntityTable::Find(const cEntityHandle& handle) const
{
    // The empty handle's index, taken unsigned, lies beyond every word.
    const auto slotIndex = static_cast<uint32_t>(handle.GetIndex());
    const uint32_t word = slotIndex / 32u;
    if (word >= mWordCount || (mUsedBits[word] & (1u << (slotIndex % 32u))) == 0)
        return nullptr;
    const cSlot& slot = mSlots[slotIndex];
    // A slot's first occupant has serial 1; freeing makes it 2 and the next occupant gets 3, so a
    // handle with serial 1 gives null.
    return slot.mSerial == handle.GetSerial() ? slot.mEntity : nullptr;
}

cEntityTable& EntityTable_Get()
{
    return gEntityTable;
}

bool EntityTable_Register(cRefTargetEntity* entity, cEntityHandle& handle)
{
    return gEntityTable.Register(entity, handle);
}

void EntityTable_Unregister(int32_t index)
{
    gEntityTable.Unregister(index);
}
