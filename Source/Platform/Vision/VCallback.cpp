/*
 * Keeps handler pointers packed at the front of a fixed array, in ascending order of the sort key
 * each gave when it was placed, and calls them in that order. Insertion does the sorting and
 * removal closes the gap, so triggering has no ordering to do.
 */
#include "Vision/VCallback.h"

bool VCallback::IsRegistered(const IVisCallbackHandler_cl* handler) const
{
    for (int i = 0; i < mCount; ++i)
        if (mHandlers[i] == handler)
            return true;
    return false;
}

bool VCallback::RegisterCallback(IVisCallbackHandler_cl* handler)
{
    if (!handler || mCount >= MAX_HANDLERS || IsRegistered(handler))
        return false;
    // Stable insertion by sort key keeps registration order among equal keys.
    const int key = handler->GetCallbackSortingKey(this);
    int at = mCount;
    // The strict comparison puts a new handler after its equals: with keys 1, 2, 2, a new 1 lands
    // at index 1.
    while (at > 0 && mHandlers[at - 1]->GetCallbackSortingKey(this) > key)
    {
        mHandlers[at] = mHandlers[at - 1];
        --at;
    }
    mHandlers[at] = handler;
    ++mCount;
    return true;
}

bool VCallback::DeregisterCallback(IVisCallbackHandler_cl* handler)
{
    for (int i = 0; i < mCount; ++i)
    {
        if (mHandlers[i] != handler)
            continue;
        for (int j = i + 1; j < mCount; ++j)
            mHandlers[j - 1] = mHandlers[j];
        mHandlers[--mCount] = nullptr;
        return true;
    }
    return false;
}

void VCallback::TriggerCallbacks(IVisCallbackDataObject_cl* data)
{
    IVisCallbackDataObject_cl plain(this);
    if (!data)
        data = &plain;
    // A snapshot, so a handler that deregisters itself does not skip its neighbour.
    IVisCallbackHandler_cl* handlers[MAX_HANDLERS];
    const int count = mCount;
    for (int i = 0; i < count; ++i)
        handlers[i] = mHandlers[i];
    // A handler removed by an earlier one is not called; one added during the loop is not in the
    // snapshot and waits for a later trigger.
    for (int i = 0; i < count; ++i)
        if (IsRegistered(handlers[i]))
            handlers[i]->OnHandleCallback(data);
}
