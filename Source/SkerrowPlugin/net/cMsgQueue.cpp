/*
 * Keeps message pointers in a ring of fixed size; the front index and the count alone decide which
 * slots are live.
 */
#include "net/cMsgQueue.h"

#include "net/cMsgBase.h"

// A capacity of 0 becomes 1, because the index arithmetic divides by it.
cMsgQueue::cMsgQueue(uint32_t capacity)
    : mSlots(std::make_unique<cMsgBase*[]>(capacity > 0 ? capacity : 1)), mCapacity(capacity > 0 ? capacity : 1)
{
}

cMsgQueue::~cMsgQueue() { Clear(); }

bool cMsgQueue::PushBack(cMsgBase* msg)
{
    if (!msg || mCount == mCapacity)
        return false;
    // With capacity 4, front 3 and count 2, the message goes to slot 1.
    mSlots[(mFront + mCount) % mCapacity] = msg;
    ++mCount;
    return true;
}

cMsgBase* cMsgQueue::PopFront()
{
    if (mCount == 0)
        return nullptr;
    cMsgBase* msg = mSlots[mFront];
    mFront = (mFront + 1) % mCapacity;
    --mCount;
    return msg;
}

cMsgBase* cMsgQueue::Peek(uint32_t index) const
{
    return index < mCount ? mSlots[(mFront + index) % mCapacity] : nullptr;
}

void cMsgQueue::Clear()
{
    // A release may not reach back into this queue, but take each one out first anyway.
    while (cMsgBase* msg = PopFront())
        msg->Release();
    mFront = 0;
}
