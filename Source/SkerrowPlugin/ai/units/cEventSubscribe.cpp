/*
 * Lets units hear of events through stored member function calls. A list owns its subscriptions,
 * fires them by index and counts how deep firings are nested; Remove and Clear look at that count
 * to decide whether a subscription dies at once or moves to mRetired. The subscriber is looked up
 * through its handle on every call, so one that is gone is passed over.
 */
#include "ai/units/cEventSubscribe.h"

#include "ai/units/cAiUnit.h"
#include "ai/heli/cHeliAI.h"
#include "entities/cBaseEntity.h"

#include <algorithm>

template <class T>
tEventSubscribe<T>::tEventSubscribe(T* subscriber, tCallback callback, cEventParameter* parameter)
    : mSubscriber(subscriber), mCallback(callback), mParameter(parameter)
{
}

template <class T>
tEventSubscribe<T>::~tEventSubscribe() = default;

template <class T>
T* tEventSubscribe<T>::GetTypedSubscriber() const
{
    // Null as well when the entity behind the handle is not a T.
    return dynamic_cast<T*>(mSubscriber.Get());
}

// The life state is not looked at: a dead unit that still exists is called.
template <class T>
void tEventSubscribe<T>::Fire()
{
    T* subscriber = GetTypedSubscriber();
    if (subscriber && mCallback)
        (subscriber->*mCallback)(mParameter.get());
}

template <class T>
bool tEventSubscribe<T>::IsSubscriberAlive() const
{
    return GetTypedSubscriber() != nullptr;
}

template <class T>
cBaseEntity* tEventSubscribe<T>::GetSubscriber() const
{
    return GetTypedSubscriber();
}

// The header declares these three extern and the bodies are here, so another subscriber class
// needs a line in both places.
template class tEventSubscribe<cAiUnit>;
template class tEventSubscribe<cHeliAI>;
template class tEventSubscribe<cBaseEntity>;

cEventList::~cEventList()
{
    // Subscriptions go before their parameters' owners could: newest last, as they came.
    mSubscriptions.clear();
    mRetired.clear();
}

cEventSubscribe* cEventList::Get(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return mSubscriptions[static_cast<size_t>(index)].get();
}

cEventSubscribe* EventSubscriptions_Append(cEventList& list, std::unique_ptr<cEventSubscribe> subscription)
{
    cEventSubscribe* added = subscription.get();
    if (added)
        list.mSubscriptions.push_back(std::move(subscription));
    return added;
}

void EventSubscriptions_Remove(cEventList& list, const cEventSubscribe* subscription)
{
    if (!subscription)
        return;
    auto found = std::find_if(list.mSubscriptions.begin(), list.mSubscriptions.end(),
                              [&](const std::unique_ptr<cEventSubscribe>& entry) { return entry.get() == subscription; });
    if (found == list.mSubscriptions.end())
        return;
    // Moved out before the erase, so the object outlives the closing of the gap and either ends
    // with this call or waits in mRetired.
    std::unique_ptr<cEventSubscribe> removed = std::move(*found);
    list.mSubscriptions.erase(found);
    if (list.mFiringDepth > 0)
        list.mRetired.push_back(std::move(removed));
}

void EventSubscriptions_Fire(cEventList& list)
{
    ++list.mFiringDepth;
    // An index, not an iterator, because an append from a callback may reallocate the vector; the
    // entry it adds is still called in this same firing.
    for (size_t i = 0; i < list.mSubscriptions.size(); ++i)
    {
        cEventSubscribe* subscription = list.mSubscriptions[i].get();
        if (subscription)
            subscription->Fire();
    }
    // Only the outermost firing empties mRetired: with two nested, the inner one goes from 2 to 1
    // and keeps the removed ones alive.
    if (--list.mFiringDepth == 0)
        list.mRetired.clear();
}

void EventSubscriptions_Clear(cEventList& list)
{
    if (list.mFiringDepth > 0)
    {
        for (std::unique_ptr<cEventSubscribe>& subscription : list.mSubscriptions)
            list.mRetired.push_back(std::move(subscription));
        // The entries are null after the move; dropping them also ends the running loop, as the
        // size is now 0.
        list.mSubscriptions.clear();
        return;
    }
    list.mSubscriptions.clear();
    list.mSubscriptions.shrink_to_fit();
}
