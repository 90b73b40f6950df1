#pragma once
#include <cassert>
#include <cstdint>

class VString;

// A list of N words followed by its used count. It never grows: Add answers false when full.
template <int N, typename tWord = uint32_t>
class tFixedList
{
public:
    static constexpr int CAPACITY = N;

    [[nodiscard]] bool Add(const tWord& word)
    {
        if (mUsedCount >= N)
            return false;
        mWords[mUsedCount++] = word;
        return true;
    }

    // Resets the used entries (so nothing stale is left behind them), then the count.
    void Clear()
    {
        for (int i = 0; i < mUsedCount; ++i)
            mWords[i] = tWord{};
        mUsedCount = 0;
    }

    int GetCount() const { return mUsedCount; }
    bool IsFull() const { return mUsedCount >= N; }

    tWord& operator[](int index)
    {
        assert(index >= 0 && index < mUsedCount);
        return mWords[index];
    }
    const tWord& operator[](int index) const
    {
        assert(index >= 0 && index < mUsedCount);
        return mWords[index];
    }

private:
    tWord mWords[N] = {};
    int mUsedCount = 0;
};

inline void ClearFixedList2(tFixedList<2>& list) { list.Clear(); }
inline void ClearFixedList4(tFixedList<4>& list) { list.Clear(); }
inline void ClearFixedList8(tFixedList<8>& list) { list.Clear(); }
inline void ClearFixedList32(tFixedList<32>& list) { list.Clear(); }

using cFixedVStringList32 = tFixedList<32, VString>;
void FixedVStringList32_Clear(cFixedVStringList32& list);
