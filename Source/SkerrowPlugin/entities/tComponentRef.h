#pragma once
#include "entities/tComponentManager.h"

#include <cstdint>

// An owner's reference to its record in a fixed-capacity manager: slot, manager and owner.
// Manager and owner are fixed at construction; only the slot changes. A stale slot (freed
// by a reset, or reused by another owner) resolves to nothing.
template <class C>
class tComponentRef
{
public:
    using Owner = typename C::Owner;

    tComponentRef(tComponentManagerOf<C>& manager, Owner* owner) : mManager(&manager), mOwner(owner) {}
    ~tComponentRef() { Remove(); }
    tComponentRef(const tComponentRef&) = delete;
    tComponentRef& operator=(const tComponentRef&) = delete;

    C* Get() const { return mManager->Find(mIndex, mOwner); }

    // The owner's record, added when it has none; null when the manager is full.
    C* Ensure()
    {
        if (C* record = Get())
            return record;
        mIndex = mManager->Add(mOwner);
        return Get();
    }

    void Remove() { mManager->Remove(mOwner, &mIndex, false); }

    void SetPaused(bool paused)
    {
        if (Get())
            mManager->SetPaused(mOwner, &mIndex, paused);
    }

    int32_t GetIndex() const { return mIndex; }

private:
    int32_t mIndex = -1;
    tComponentManagerOf<C>* mManager;
    Owner* mOwner;
};
