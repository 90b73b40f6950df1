#pragma once
#include "entities/cComponentManagerBase.h"
#include "entities/tComponentArray.h"
#include "entities/tComponentRecord.h"

#include <cstdint>
#include <type_traits>

// The work of a fixed-capacity manager of component C (a tComponentRecord), whatever its
// capacity; owners reach it through a tComponentRef<C>. The owner pointer, not a serial,
// proves that a slot still belongs to its owner.
template <class C>
class tComponentManagerOf : public cComponentManagerBase
{
public:
    using Owner = typename C::Owner;

    // The new record's slot; -1 when the manager is full (reported once until the next reset).
    [[nodiscard]] int32_t Add(Owner* owner)
    {
        C* record = mRecords.Take(GetName());
        if (!record)
            return -1;
        record->mOwner = owner;
        record->OnCreate();
        return record->mIndex;
    }

    // The live record on slot when it belongs to owner, else null.
    C* Find(int32_t slot, const Owner* owner)
    {
        const int32_t pos = mRecords.FindPosition(slot, true);
        if (pos < 0 || mRecords.At(pos).mOwner != owner)
            return nullptr;
        return &mRecords.At(pos);
    }

    void Remove(const void* owner, int32_t* slot, bool force) override
    {
        if (!slot)
            return;
        const int32_t pos = mRecords.FindPosition(*slot, !force);
        if (pos < 0 || mRecords.At(pos).mOwner != owner)
            return;
        mRecords.RemoveAt(static_cast<uint32_t>(pos));
        *slot = -1;
    }

    void SetPaused(const void* owner, const int32_t* slot, bool paused) override
    {
        if (!slot)
            return;
        const int32_t pos = mRecords.FindPosition(*slot, true);
        if (pos >= 0 && mRecords.At(pos).mOwner == owner)
            mRecords.SetPausedAt(static_cast<uint32_t>(pos), paused);
    }

    // Every slot word counts as used afterwards, all clear.
    void Reset() override
    {
        if (mRecords.IsUpdating())
        {
            ReportComponentManagerBusy(GetName(), "reset");
            return;
        }
        mRecords.Clear(0xFFFFFFFFu);
    }

    uint32_t GetCapacity() const override { return mRecords.GetCapacity(); }
    uint32_t GetCount() const override { return mRecords.GetCount(); }
    const tComponentArray<C>& GetRecords() const { return mRecords; }

protected:
    explicit tComponentManagerOf(const char* name) : cComponentManagerBase(name) {}

    // The three forms of a concrete manager's Update: UpdateAll, UpdateSome, or nothing.
    void UpdateAll(float dtSeconds) { mRecords.UpdateAll(dtSeconds); }
    void UpdateSome(uint32_t budget) { mRecords.UpdateSome(budget); }

    tComponentArray<C> mRecords;
};

// A fixed-capacity manager of N records of C owned by Owner, all stored inside the object.
// A concrete manager derives from it, names itself and supplies Update.
template <class C, class Owner, uint32_t N>
class tComponentManager : public tComponentManagerOf<C>
{
    static_assert(std::is_same_v<typename C::Owner, Owner>, "the record's owner type is the manager's");
    static_assert(N > 0, "a manager holds at least one record");

public:
    static constexpr uint32_t CAPACITY = N;

    explicit tComponentManager(const char* name) : tComponentManagerOf<C>(name)
    {
        this->mRecords.Attach(mStorage, mSlotWords, mIndexMap, N);
    }
    ~tComponentManager() override { this->mRecords.Detach(); }

    uint32_t GetMemorySize() const override { return static_cast<uint32_t>(sizeof(*this)); }

private:
    C mStorage[N];
    uint32_t mSlotWords[(N + 31) / 32];     // whole words: N need not be a multiple of 32
    int32_t mIndexMap[N];
};
