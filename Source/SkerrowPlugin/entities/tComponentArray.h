#pragma once
#include "entities/cComponentSlotMap.h"

#include <cstdint>
#include <utility>

// One-line reports shared by both manager frameworks (through the engine's error object).
void ReportComponentManagerFull(const char* managerName, uint32_t capacity);
void ReportComponentManagerBusy(const char* managerName, const char* operation);

// The packed record array behind both component-manager frameworks, on storage its manager
// owns. Records 0 .. count-1 are live: those below the first-active boundary are paused, the
// rest are active and contiguous, so an update is a linear walk.
//
// A record removed while its manager updates (by its own hook or another's) is cleared at
// once, so handles stop resolving, but its place stays a hole until the walk ends; the
// sweep then packs the array. No record ever moves under a running hook because of a
// removal, none is skipped and none is visited twice.
template <class C>
class tComponentArray
{
public:
    // records: capacity records in their default state; words: (capacity + 31) / 32.
    void Attach(C* records, uint32_t* words, int32_t* positions, uint32_t capacity)
    {
        mRecords = records;
        mCapacity = capacity;
        mSlots.Attach(words, positions, capacity);
        mCount = mFirstActive = mCursor = mHoleCount = 0;
        mReportedFull = false;
    }

    // Clears every live record and forgets the storage.
    void Detach()
    {
        Clear(0);
        mSlots.Detach();
        mRecords = nullptr;
        mCapacity = 0;
    }

    // Clear step on every live record, all records back to default, every slot free.
    void Clear(uint32_t usedWordsAfter)
    {
        for (uint32_t pos = 0; pos < mCount; ++pos)
        {
            if (mRecords[pos].mIndex >= 0)
                mRecords[pos].OnClear();
            mRecords[pos] = C{};
        }
        mSlots.Clear(usedWordsAfter);
        mCount = mFirstActive = mCursor = mHoleCount = 0;
        mReportedFull = false;
    }

    // A default record on the lowest free slot, appended (active); null when full, which is
    // reported once under the manager's name until the next clear.
    [[nodiscard]] C* Take(const char* managerName)
    {
        const int32_t slot = mCount < mCapacity ? mSlots.Take() : -1;
        if (slot < 0)
        {
            if (!mReportedFull)
                ReportComponentManagerFull(managerName, mCapacity);
            mReportedFull = true;
            return nullptr;
        }
        const uint32_t pos = mCount++;
        C& record = mRecords[pos];
        record = C{};
        record.mIndex = slot;
        mSlots.SetPosition(slot, pos);
        return &record;
    }

    // Position of the live record on slot, or -1. A slot whose bit is clear never addresses
    // a record; checkBit = false only skips the bit test itself.
    int32_t FindPosition(int32_t slot, bool checkBit) const
    {
        if (mCount == 0 || (checkBit && !mSlots.IsInUse(slot)))
            return -1;
        const int32_t pos = mSlots.GetPosition(slot);
        if (pos < 0 || static_cast<uint32_t>(pos) >= mCount || mRecords[pos].mIndex != slot)
            return -1;
        return pos;
    }

    C& At(uint32_t pos) { return mRecords[pos]; }
    const C& At(uint32_t pos) const { return mRecords[pos]; }

    // Paused records wait below the boundary; pausing twice is pausing once. The record
    // changes place: a hook that pauses its own record must not touch it afterwards.
    void SetPausedAt(uint32_t pos, bool paused)
    {
        if (paused)
        {
            if (pos < mFirstActive)
                return;
            Swap(pos, mFirstActive);
            ++mFirstActive;
        }
        else
        {
            if (pos >= mFirstActive)
                return;
            Swap(pos, mFirstActive - 1);
            --mFirstActive;
        }
    }

    // Unpauses, runs the clear step and frees the slot; the record leaves the array now, or,
    // during an update, when the walk has ended.
    void RemoveAt(uint32_t pos)
    {
        if (pos < mFirstActive)
        {
            SetPausedAt(pos, false);
            pos = mFirstActive;
        }
        // The clear step runs on the record once it has left the array, so a clear step that
        // removes another record of this manager finds the array consistent.
        C leaving = std::move(mRecords[pos]);
        mRecords[pos] = C{};
        mSlots.Release(leaving.mIndex);
        if (mUpdating)
            ++mHoleCount;
        else
            Erase(pos);
        leaving.OnClear();
    }

    // Every active record once, records added by the hooks included.
    void UpdateAll(float dtSeconds)
    {
        if (mCount == 0 || mUpdating)
            return;
        mUpdating = true;
        for (uint32_t pos = mFirstActive; pos < mCount; ++pos)
        {
            if (mRecords[pos].mIndex >= 0)
                mRecords[pos].Update(dtSeconds);
        }
        mUpdating = false;
        Sweep();
    }

    // Round robin: at most budget active records from the cursor on, each with a zero time
    // step. A call never wraps: it stops at the last record and the next starts again at the
    // first active one.
    void UpdateSome(uint32_t budget)
    {
        if (mCount == 0 || mUpdating)
            return;
        if (mCursor < mFirstActive || mCursor >= mCount)
            mCursor = mFirstActive;
        const uint32_t activeCount = mCount - mFirstActive;
        const uint32_t visits = budget < activeCount ? budget : activeCount;
        mUpdating = true;
        for (uint32_t visited = 0; visited < visits;)
        {
            C& record = mRecords[mCursor];
            if (record.mIndex >= 0)
            {
                record.Update(0.0f);
                ++visited;
            }
            ++mCursor;
            if (mCursor >= mCount)
            {
                mCursor = mFirstActive;
                break;
            }
            if (mCursor < mFirstActive)
                mCursor = mFirstActive;
        }
        mUpdating = false;
        Sweep();
    }

    // The last record leaves the count, copied out when asked; its slot stays as it is, so
    // the caller has emptied the record first. False, nothing changed, on an empty array.
    [[nodiscard]] bool PopBack(C* removed)
    {
        if (mCount == 0)
            return false;
        --mCount;
        if (mFirstActive > mCount)
            mFirstActive = mCount;
        if (removed)
            *removed = std::move(mRecords[mCount]);
        return true;
    }

    bool IsUpdating() const { return mUpdating; }
    uint32_t GetCount() const { return mCount; }
    uint32_t GetCapacity() const { return mCapacity; }
    uint32_t GetFirstActive() const { return mFirstActive; }
    uint32_t GetCursor() const { return mCursor; }
    const cComponentSlotMap& GetSlots() const { return mSlots; }

private:
    void Move(uint32_t from, uint32_t to)
    {
        mRecords[to] = std::move(mRecords[from]);
        if (mRecords[to].mIndex >= 0)
            mSlots.SetPosition(mRecords[to].mIndex, to);
    }

    void Swap(uint32_t a, uint32_t b)
    {
        if (a == b)
            return;
        using std::swap;
        swap(mRecords[a], mRecords[b]);
        if (mRecords[a].mIndex >= 0)
            mSlots.SetPosition(mRecords[a].mIndex, a);
        if (mRecords[b].mIndex >= 0)
            mSlots.SetPosition(mRecords[b].mIndex, b);
    }

    // Closes the hole at pos (an active position). The record filling it never comes from
    // ahead of the round-robin cursor to behind it, so it is not left out of a round.
    void Erase(uint32_t pos)
    {
        uint32_t hole = pos;
        if (hole < mCursor && mCursor <= mCount)
        {
            const uint32_t behind = mCursor - 1;
            if (behind != hole)
                Move(behind, hole);
            hole = behind;
            --mCursor;
        }
        const uint32_t last = mCount - 1;
        if (hole != last)
            Move(last, hole);
        mRecords[last] = C{};
        (void)PopBack(nullptr);
    }

    // From the top down, so every record that fills a hole has been looked at already.
    void Sweep()
    {
        for (uint32_t pos = mCount; mHoleCount > 0 && pos-- > 0;)
        {
            if (mRecords[pos].mIndex >= 0)
                continue;
            if (pos < mFirstActive)
            {
                Swap(pos, mFirstActive - 1);
                --mFirstActive;
                Erase(mFirstActive);
            }
            else
            {
                Erase(pos);
            }
            --mHoleCount;
        }
        mHoleCount = 0;
    }

    C* mRecords = nullptr;
    uint32_t mCapacity = 0;
    uint32_t mCount = 0;
    uint32_t mFirstActive = 0;      // number of paused records
    uint32_t mCursor = 0;           // next record of a budgeted update
    uint32_t mHoleCount = 0;        // removals waiting for the end of the walk
    bool mUpdating = false;
    bool mReportedFull = false;
    cComponentSlotMap mSlots;
};
