#pragma once
#include <cstdint>

// Slot bookkeeping of a component manager: a bitset of the slots in use (lowest free slot
// first) and, per slot, the position of its record in the manager's packed array. It works
// on storage its manager owns and never allocates.
class cComponentSlotMap
{
public:
    static constexpr int32_t NO_POSITION = -1;

    // capacity slots need (capacity + 31) / 32 words and capacity position entries.
    void Attach(uint32_t* words, int32_t* positions, uint32_t capacity);
    void Detach();                                  // storage gone: no slot is in use
    void Clear(uint32_t usedWords);                 // every bit clear, no position entries

    static constexpr uint32_t NO_SLOT = 0xFFFFFFFFu;

    // The lowest clear slot, without setting it. When every word in use is full the next
    // word is taken into use (clear) and its first slot answered; NO_SLOT when no word is
    // left. A slot past the capacity in the last word is answered too: Take refuses it.
    [[nodiscard]] uint32_t FindFirstClear();
    // Marks the lowest free slot used; its position entry reads NO_POSITION until set.
    // -1 when every slot is taken.
    [[nodiscard]] int32_t Take();
    void Release(int32_t slot);                     // clears the bit and the position entry

    bool IsInUse(int32_t slot) const;
    int32_t GetPosition(int32_t slot) const;        // NO_POSITION when free or out of range
    void SetPosition(int32_t slot, uint32_t position);

    uint32_t GetUsedWords() const { return mUsedWords; }
    uint32_t GetWordCapacity() const { return mWordCapacity; }
    uint32_t GetWord(uint32_t word) const { return word < mUsedWords ? mWords[word] : 0u; }

private:
    void SetBit(int32_t slot, bool used);

    uint32_t* mWords = nullptr;
    uint32_t mWordCapacity = 0;
    uint32_t mUsedWords = 0;        // words past this are treated as all clear
    int32_t* mPositions = nullptr;
    uint32_t mSlotCapacity = 0;
    uint32_t mPositionCount = 0;    // entries past this read NO_POSITION
};
