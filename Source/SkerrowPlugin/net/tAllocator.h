#pragma once
#include <cstdint>

#include "net/cAllocatorBase.h"
#include "net/cMsgBase.h"

// N bits in 32-bit words; only the first mUsedWords words are meaningful, the rest read
// as zero. The word count grows as bits are touched and drops only on Reset.
template <uint32_t N>
class tFixedBitSet
{
public:
    static constexpr uint32_t WORD_COUNT = (N + 31) / 32;

    bool Test(uint32_t index) const
    {
        const uint32_t word = index / 32;
        return word < mUsedWords && (mWords[word] >> (index % 32) & 1u) != 0;
    }
    void Set(uint32_t index, bool value)
    {
        const uint32_t word = index / 32;
        while (mUsedWords <= word && mUsedWords < WORD_COUNT)
            mWords[mUsedWords++] = 0;
        if (word >= WORD_COUNT)
            return;
        const uint32_t bit = 1u << (index % 32);
        mWords[word] = value ? (mWords[word] | bit) : (mWords[word] & ~bit);
    }
    void Reset()
    {
        for (uint32_t i = 0; i < mUsedWords; ++i)
            mWords[i] = 0;
        mUsedWords = 0;
    }
    uint32_t GetUsedWordCount() const { return mUsedWords; }

private:
    uint32_t mWords[WORD_COUNT];
    uint32_t mUsedWords = 0;
};

// N elements inline; the count says how many hold meaningful values.
template <class T, uint32_t N>
class tFixedArray
{
public:
    tFixedArray() = default;
    tFixedArray(const tFixedArray&) = delete;
    tFixedArray& operator=(const tFixedArray&) = delete;
    ~tFixedArray() { Clear(); }

    void Fill(const T& value)
    {
        for (T& element : mElements)
            element = value;
        mCount = N;
    }
    void Clear()
    {
        for (uint32_t i = 0; i < mCount; ++i)
        {
            const T fresh;
            mElements[i] = fresh;
        }
        mCount = 0;
    }
    T& operator[](uint32_t index) { return mElements[index]; }
    const T& operator[](uint32_t index) const { return mElements[index]; }
    uint32_t GetCount() const { return mCount; }

private:
    T mElements[N];
    uint32_t mCount = 0;
};

// The pool of one message class: N messages stored inline, handed out lowest free slot
// first. Every take and every give-back re-initialises the slot from a freshly built
// default message, so a message never carries its previous user's values and always
// has a new serial number.
template <class T, uint32_t N>
class tAllocator final : public cAllocatorBase
{
    static_assert(N > 0, "a pool holds at least one message");

public:
    // The name is kept as a pointer: pass a literal.
    explicit tAllocator(const char* name) : mName(name)
    {
        const T initial;
        mSlots.Fill(initial);
    }
    ~tAllocator() override { mUsedSlots.Reset(); }
    tAllocator(const tAllocator&) = delete;
    tAllocator& operator=(const tAllocator&) = delete;

    // Null when all N messages are handed out (the hook hears of it, nothing is logged).
    [[nodiscard]] T* Alloc(const char* file, int32_t line)
    {
        while (mFreeHint < N && mUsedSlots.Test(mFreeHint))
            ++mFreeHint;
        if (mFreeHint >= N)
        {
            ReportExhausted(mName, file, line);
            return nullptr;
        }
        const uint32_t index = mFreeHint;
        mUsedSlots.Set(index, true);
        T& slot = mSlots[index];
        {
            const T fresh;
            slot = fresh;
        }
        slot.mPool = this;
        slot.mSourceFile = file ? file : "";
        slot.mSourceLine = line;
        return &slot;
    }

    [[nodiscard]] bool Free(cMsgBase* msg) override
    {
        uint32_t index = 0;
        if (!FindSlot(msg, index) || !mUsedSlots.Test(index))
            return false;
        mUsedSlots.Set(index, false);
        {
            const T fresh;
            mSlots[index] = fresh;
        }
        if (index < mFreeHint)
            mFreeHint = index;
        return true;
    }

    const char* GetName() const override { return mName; }
    uint32_t GetCapacity() const override { return N; }
    uint32_t GetFreeHint() const { return mFreeHint; }
    uint32_t GetUsedWordCount() const { return mUsedSlots.GetUsedWordCount(); }
    bool IsInUse(uint32_t index) const { return index < N && mUsedSlots.Test(index); }
    // The slot index of a message of this pool; false for any other pointer.
    [[nodiscard]] bool FindSlot(const cMsgBase* msg, uint32_t& index) const
    {
        if (!msg)
            return false;
        const auto first = reinterpret_cast<uintptr_t>(static_cast<const cMsgBase*>(&mSlots[0]));
        const auto address = reinterpret_cast<uintptr_t>(msg);
        if (address < first)
            return false;
        const uintptr_t distance = address - first;
        if (distance % sizeof(T) != 0 || distance / sizeof(T) >= N)
            return false;
        index = static_cast<uint32_t>(distance / sizeof(T));
        return true;
    }

private:
    tFixedArray<T, N> mSlots;
    tFixedBitSet<N> mUsedSlots;
    uint32_t mFreeHint = 0;   // every slot below it is handed out
    const char* mName;
};
