#pragma once
#include "entities/tComponentManager2.h"

#include <cstdint>

// An owner's handle to its record of component C: slot and serial, resolved at every use.
// A handle whose record was removed, reset or freed resolves to nothing, even when the slot
// holds another record by now. The handle removes its record when it goes.
template <class C>
class tComponentHandle
{
public:
    using Owner = typename C::Owner;

    explicit tComponentHandle(Owner* owner) : mOwner(owner) {}
    ~tComponentHandle() { Remove(); }
    tComponentHandle(const tComponentHandle&) = delete;
    tComponentHandle& operator=(const tComponentHandle&) = delete;

    // A new record for the owner; null when the manager is full. Callers test Get first:
    // a record the handle named before is not removed.
    C* Create()
    {
        C* record = tComponentManager2<C>::Instance().Add(mOwner);
        if (record)
        {
            mIndex = record->mIndex;
            mSerial = record->mSerial;
        }
        return record;
    }

    C* Get() const { return tComponentManager2<C>::Instance().Find(mIndex, mSerial); }

    // A handle whose record is gone already keeps its values.
    void Remove()
    {
        if (!Get())
            return;
        tComponentManager2<C>::Instance().Remove(mIndex, mSerial, false);
        mIndex = -1;
        mSerial = -1;
    }

    int32_t GetIndex() const { return mIndex; }
    int32_t GetSerial() const { return mSerial; }

private:
    int32_t mIndex = -1;
    int32_t mSerial = -1;
    Owner* mOwner;
};
