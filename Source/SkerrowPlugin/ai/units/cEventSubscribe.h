#pragma once
#include "entities/cEntityHandle.h"

#include <cstdint>
#include <memory>
#include <vector>

class cAiArea;
class cAiUnit;
class cBaseEntity;
class cHeliAI;

// What a subscription hands its callback; the subscription owns it.
class cEventParameter
{
public:
    virtual ~cEventParameter() = default;
};

// The area a unit is to take, with its behaviour, once it enters it after a respawn.
class cEventParameter_ChangeArea : public cEventParameter
{
public:
    cEventParameter_ChangeArea(cAiArea* area, int32_t behaviour) : mArea(area), mBehaviour(behaviour) {}

    cAiArea* mArea;        // null when the name found no area
    int32_t mBehaviour;
};

// A subscriber's member function that a publisher calls when something happens to it. The
// subscriber is held by handle: once it is gone the subscription does nothing.
class cEventSubscribe
{
public:
    virtual ~cEventSubscribe() = default;
    virtual void Fire() = 0;
    virtual bool IsSubscriberAlive() const = 0;
    virtual cBaseEntity* GetSubscriber() const = 0;
};

// One per subscriber class: cAiUnit, cHeliAI and cBaseEntity.
template <class T>
class tEventSubscribe final : public cEventSubscribe
{
public:
    using tCallback = void (T::*)(cEventParameter* parameter);

    tEventSubscribe(T* subscriber, tCallback callback, cEventParameter* parameter);
    ~tEventSubscribe() override;

    void Fire() override;
    bool IsSubscriberAlive() const override;
    cBaseEntity* GetSubscriber() const override;
    T* GetTypedSubscriber() const;
    cEventParameter* GetParameter() const { return mParameter.get(); }

private:
    cEntityHandle mSubscriber;
    tCallback mCallback;
    std::unique_ptr<cEventParameter> mParameter;
};

extern template class tEventSubscribe<cAiUnit>;
extern template class tEventSubscribe<cHeliAI>;
extern template class tEventSubscribe<cBaseEntity>;

// A publisher: its subscriptions in the order they came. A subscription removed or cleared
// while the list fires stays alive until that firing is over, since its Fire may still be
// on the stack.
class cEventList
{
public:
    cEventList() = default;
    ~cEventList();
    cEventList(const cEventList&) = delete;
    cEventList& operator=(const cEventList&) = delete;

    int GetCount() const { return static_cast<int>(mSubscriptions.size()); }
    cEventSubscribe* Get(int index) const;
    bool IsFiring() const { return mFiringDepth > 0; }

private:
    friend cEventSubscribe* EventSubscriptions_Append(cEventList&, std::unique_ptr<cEventSubscribe>);
    friend void EventSubscriptions_Remove(cEventList&, const cEventSubscribe*);
    friend void EventSubscriptions_Fire(cEventList&);
    friend void EventSubscriptions_Clear(cEventList&);

    std::vector<std::unique_ptr<cEventSubscribe>> mSubscriptions;
    std::vector<std::unique_ptr<cEventSubscribe>> mRetired;   // removed during a firing
    int mFiringDepth = 0;
};

// Appends a subscription; the list owns it and the parameter. The caller may keep the
// returned pointer to unsubscribe later.
cEventSubscribe* EventSubscriptions_Append(cEventList& list, std::unique_ptr<cEventSubscribe> subscription);

template <class T>
tEventSubscribe<T>* EventSubscriptions_Add(cEventList& list, T* subscriber,
                                           typename tEventSubscribe<T>::tCallback callback,
                                           cEventParameter* parameter)
{
    auto* subscription = new tEventSubscribe<T>(subscriber, callback, parameter);
    EventSubscriptions_Append(list, std::unique_ptr<cEventSubscribe>(subscription));
    return subscription;
}

// Destroys the subscription (and its parameter) and closes the gap; one not in the list
// changes nothing.
void EventSubscriptions_Remove(cEventList& list, const cEventSubscribe* subscription);
// Calls every subscription in order, by index, reading the count again before each call:
// a callback may add or remove subscriptions of this list.
void EventSubscriptions_Fire(cEventList& list);
void EventSubscriptions_Clear(cEventList& list);
