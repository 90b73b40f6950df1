/*
 * Hands out the lowest free slot number and remembers where each slot's record lies, using a
 * bitset and a position table in memory supplied through Attach. Two high-water marks, mUsedWords
 * and mPositionCount, bound the part in use, and Take and SetBit initialise entries as the marks
 * advance. Take has to come before SetPosition, which ignores a slot at or above mPositionCount.
 */
#include "entities/cComponentSlotMap.h"

#include <bit>

void cComponentSlotMap::Attach(uint32_t* words, int32_t* positions, uint32_t capacity)
{
    mWords = words;
    mWordCapacity = (capacity + 31u) / 32u;
    mPositions = positions;
    mSlotCapacity = capacity;
    mPositionCount = 0;     // the new position storage holds nothing yet
    Clear(0);
}

void cComponentSlotMap::Detach()
{
    mWords = nullptr;
    mWordCapacity = 0;
    mUsedWords = 0;
    mPositions = nullptr;
    mSlotCapacity = 0;
    mPositionCount = 0;
}

void cComponentSlotMap::Clear(uint32_t usedWords)
{
    for (uint32_t word = 0; word < mWordCapacity; ++word)
        mWords[word] = 0;
    // The old count must still be in place here, since it bounds the entries to wipe.
    for (uint32_t slot = 0; slot < mPositionCount; ++slot)
        mPositions[slot] = NO_POSITION;
    mUsedWords = usedWords < mWordCapacity ? usedWords : mWordCapacity;
    mPositionCount = 0;
}

// countr_one counts the set bits below the first clear one: when word 1 is the first that is not
// full and reads 0b0111, the answer is 32 + 3 = 35.
uint32_t cComponentSlotMap::FindFirstClear()
{
    // A full word costs one comparison.
    for (uint32_t word = 0; word < mUsedWords; ++word)
        if (mWords[word] != 0xFFFFFFFFu)
            return word * 32u + static_cast<uint32_t>(std::countr_one(mWords[word]));
    if (mUsedWords >= mWordCapacity)
        return NO_SLOT;
    mWords[mUsedWords] = 0;
    return mUsedWords++ * 32u;
}

int32_t cComponentSlotMap::Take()
{
    // With 40 slots there are two words, so this can answer 40 to 63; those are refused before a
    // bit is set.
    const uint32_t slot = FindFirstClear();
    // The last word may reach past the capacity when it is not a multiple of 32.
    if (slot == NO_SLOT || slot >= mSlotCapacity)
        return -1;
    // Fills the table up to and including this slot, so that SetPosition accepts it afterwards.
    while (mPositionCount <= slot)
        mPositions[mPositionCount++] = NO_POSITION;
    SetBit(static_cast<int32_t>(slot), true);
    return static_cast<int32_t>(slot);
}

void cComponentSlotMap::Release(int32_t slot)
{
    if (slot < 0 || static_cast<uint32_t>(slot) >= mSlotCapacity)
        return;
    if (static_cast<uint32_t>(slot) < mPositionCount)
        mPositions[slot] = NO_POSITION;
    SetBit(slot, false);
}

bool cComponentSlotMap::IsInUse(int32_t slot) const
{
    if (slot < 0 || static_cast<uint32_t>(slot) >= mUsedWords * 32u)
        return false;
    return (mWords[slot / 32] >> (slot % 32)) & 1u;
}

int32_t cComponentSlotMap::GetPosition(int32_t slot) const
{
    if (slot < 0 || static_cast<uint32_t>(slot) >= mPositionCount)
        return NO_POSITION;
    return mPositions[slot];
}

void cComponentSlotMap::SetPosition(int32_t slot, uint32_t position)
{
    if (slot >= 0 && static_cast<uint32_t>(slot) < mPositionCount)
        mPositions[slot] = static_cast<int32_t>(position);
}

void cComponentSlotMap::SetBit(int32_t slot, bool used)
{
    const uint32_t word = static_cast<uint32_t>(slot) / 32u;
    if (word >= mWordCapacity)
        return;
    while (mUsedWords <= word)
        mWords[mUsedWords++] = 0;
    const uint32_t mask = 1u << (slot % 32);
    mWords[word] = used ? (mWords[word] | mask) : (mWords[word] & ~mask);
}
