#pragma once

#include <cstdint>
#include <memory>

class cMsgBase;

// A first-in, first-out line of pooled messages with a fixed capacity set at start-up:
// no allocation while messages come and go. The queue owns what it holds until it is
// taken out; Clear gives every message back to its pool.
class cMsgQueue
{
public:
    explicit cMsgQueue(uint32_t capacity);
    ~cMsgQueue();
    cMsgQueue(const cMsgQueue&) = delete;
    cMsgQueue& operator=(const cMsgQueue&) = delete;

    // False when full; the caller still owns the message then.
    [[nodiscard]] bool PushBack(cMsgBase* msg);
    // Null when empty.
    cMsgBase* PopFront();
    void Clear();

    uint32_t GetCount() const { return mCount; }
    bool IsEmpty() const { return mCount == 0; }
    // The n-th message from the front; null past the end.
    cMsgBase* Peek(uint32_t index) const;

private:
    std::unique_ptr<cMsgBase*[]> mSlots;
    uint32_t mCapacity;
    uint32_t mFront = 0;
    uint32_t mCount = 0;
};
