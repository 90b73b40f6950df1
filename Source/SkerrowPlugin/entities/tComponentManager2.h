#pragma once
#include "entities/cComponentManagerBase2.h"
#include "entities/tComponentArray.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <new>

// The only manager of component type C (a tComponentRecord2), reached through Instance; its
// records live in heap arrays of the capacity given when it was created. Owners keep a
// tComponentHandle<C>. Budget and update group are traits of C.
template <class C>
class tComponentManager2 final : public cComponentManagerBase2
{
public:
    using Owner = typename C::Owner;

    static constexpr const char* DEFAULT_NAME = "(unnamed)";
    static constexpr uint32_t DEFAULT_CAPACITY = 256;

    // The first call creates and registers the manager; later calls ignore their arguments.
    static tComponentManager2& Instance(const char* name = DEFAULT_NAME, uint32_t capacity = DEFAULT_CAPACITY)
    {
        static tComponentManager2 manager(name, capacity);
        static const bool registered = ComponentManagers2_Register(manager, C::UPDATE_GROUP);
        (void)registered;
        return manager;
    }

    // Sets up only its own storage: registering is Instance's business.
    tComponentManager2(const char* name, uint32_t capacity) : cComponentManagerBase2(name), mCapacity(capacity)
    {
        AllocateStorage();
    }
    ~tComponentManager2() override { FreeStorage(); }

    // A new active record with a fresh serial; null when full or while the storage is freed
    // (reported once until the next reset).
    [[nodiscard]] C* Add(Owner* owner)
    {
        C* record = mRecords.Take(GetName());
        if (!record)
            return nullptr;
        record->mSerial = sNextSerial;
        sNextSerial = sNextSerial == INT32_MAX ? 1 : sNextSerial + 1;
        record->mOwner = owner;
        record->OnCreate();
        return record;
    }

    C* Find(int32_t index, int32_t serial)
    {
        const int32_t pos = FindPosition(index, serial, true);
        return pos < 0 ? nullptr : &mRecords.At(static_cast<uint32_t>(pos));
    }

    // trusted skips only the slot-in-use test: a record removing itself in its own hook.
    void Remove(int32_t index, int32_t serial, bool trusted)
    {
        const int32_t pos = FindPosition(index, serial, !trusted);
        if (pos >= 0)
            mRecords.RemoveAt(static_cast<uint32_t>(pos));
    }

    void SetPaused(int32_t index, int32_t serial, bool paused)
    {
        const int32_t pos = FindPosition(index, serial, true);
        if (pos >= 0)
            mRecords.SetPausedAt(static_cast<uint32_t>(pos), paused);
    }

    void Update(float dtSeconds) override
    {
        if constexpr (C::UPDATE_BUDGET < 0)
            mRecords.UpdateAll(dtSeconds);
        else
            mRecords.UpdateSome(static_cast<uint32_t>(C::UPDATE_BUDGET));
    }

    void UpdateAll(float dtSeconds) { mRecords.UpdateAll(dtSeconds); }
    void UpdateSome(uint32_t budget) { mRecords.UpdateSome(budget); }

    void Reset() override { AllocateStorage(); }

    void FreeStorage() override
    {
        if (IsBusy("free"))
            return;
        mRecords.Detach();
        mStorage.reset();
        mSlotWords.reset();
        mIndexMap.reset();
    }

    // Empty storage of the full capacity; serials carry on.
    void AllocateStorage() override
    {
        if (IsBusy("reset"))
            return;
        if (mStorage)
        {
            mRecords.Clear(0);
            return;
        }
        mStorage.reset(new (std::nothrow) C[mCapacity]);
        mSlotWords.reset(new (std::nothrow) uint32_t[(mCapacity + 31) / 32]);
        mIndexMap.reset(new (std::nothrow) int32_t[mCapacity]);
        // Storage the allocator refused is an empty store that takes nothing, never a null one.
        const bool allocated = mStorage && mSlotWords && mIndexMap;
        if (!allocated)
        {
            mStorage.reset();
            mSlotWords.reset();
            mIndexMap.reset();
        }
        mRecords.Attach(mStorage.get(), mSlotWords.get(), mIndexMap.get(), allocated ? mCapacity : 0);
    }

    uint32_t GetMemorySize() const override
    {
        return static_cast<uint32_t>(sizeof(*this) + mCapacity * sizeof(C) + 4 * ((mCapacity + 31) / 32) +
                                     4 * mCapacity);
    }
    uint32_t GetCapacity() const override { return mCapacity; }
    uint32_t GetCount() const override { return mRecords.GetCount(); }
    int32_t GetUpdateBudget() const override { return C::UPDATE_BUDGET; }
    const tComponentArray<C>& GetRecords() const { return mRecords; }

private:
    int32_t FindPosition(int32_t index, int32_t serial, bool checkBit) const
    {
        const int32_t pos = mRecords.FindPosition(index, checkBit);
        if (pos < 0 || mRecords.At(static_cast<uint32_t>(pos)).mSerial != serial)
            return -1;
        return pos;
    }

    // Freeing or replacing the storage under a running hook would pull it from under the walk.
    bool IsBusy(const char* operation) const
    {
        if (!mRecords.IsUpdating())
            return false;
        ReportComponentManagerBusy(GetName(), operation);
        return true;
    }

    inline static int32_t sNextSerial = 1;  // per type; comes round again only after 2^31 records

    tComponentArray<C> mRecords;
    std::unique_ptr<C[]> mStorage;
    std::unique_ptr<uint32_t[]> mSlotWords;
    std::unique_ptr<int32_t[]> mIndexMap;
    uint32_t mCapacity;
};
