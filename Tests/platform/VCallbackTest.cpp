/*
 * Registers recording handlers on a VCallback, triggers it, and compares the order in which their
 * tags were appended to one shared string. The cases cover sorting, refused registrations, and a
 * handler that removes itself while it is being called.
 */
#include "Vision/VCallback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Shared by all the handlers, so a test must clear it before triggering.
std::string gOrder;

class cRecordingHandler : public IVisCallbackHandler_cl
{
public:
    cRecordingHandler(char tag, int key = 0) : mTag(tag), mKey(key) {}
    // Leaves the callback in the middle of its own call when mDeregisterOnCall is set, after the
    // tag is recorded.
    void OnHandleCallback(IVisCallbackDataObject_cl* data) override
    {
        gOrder += mTag;
        mLastSender = data->mSender;
        if (mDeregisterOnCall)
            mDeregisterOnCall->DeregisterCallback(this);
    }
    int GetCallbackSortingKey(VCallback*) override { return mKey; }

    char mTag;
    int mKey;
    VCallback* mLastSender = nullptr;
    VCallback* mDeregisterOnCall = nullptr;
};
}

TEST(VCallback, HandlersRunInKeyOrderThenRegistrationOrder)
{
    VCallback callback("test");
    // The keys are a 0, b -1, c 0, d 5. Lower keys go first and a precedes c by registration,
    // giving "bacd".
    cRecordingHandler a('a'), b('b', -1), c('c'), d('d', 5);
    for (cRecordingHandler* h : {&a, &b, &c, &d})
        ASSERT_TRUE(callback.RegisterCallback(h));
    gOrder.clear();
    callback.TriggerCallbacks();
    EXPECT_EQ(gOrder, "bacd");
    EXPECT_EQ(a.mLastSender, &callback) << "a null data object names the callback";
}

TEST(VCallback, RefusesDuplicatesAndOverflow)
{
    VCallback callback("test");
    cRecordingHandler a('a');
    EXPECT_TRUE(callback.RegisterCallback(&a));
    EXPECT_FALSE(callback.RegisterCallback(&a));
    EXPECT_FALSE(callback.RegisterCallback(nullptr));

    // The vector is built at full size and never grows, so the handler addresses stay valid while
    // registered.
    std::vector<cRecordingHandler> many(VCallback::MAX_HANDLERS, cRecordingHandler('x'));
    // Starts at 1 for the handler already registered, which leaves room for all but one of the
    // vector's.
    int accepted = 1;
    for (cRecordingHandler& h : many)
        accepted += callback.RegisterCallback(&h) ? 1 : 0;
    EXPECT_EQ(accepted, VCallback::MAX_HANDLERS);
    EXPECT_EQ(callback.GetHandlerCount(), VCallback::MAX_HANDLERS);
}

TEST(VCallback, HandlerLeavingDuringTriggerDoesNotSkipItsNeighbour)
{
    VCallback callback("test");
    cRecordingHandler a('a'), b('b'), c('c');
    a.mDeregisterOnCall = &callback;
    callback.RegisterCallback(&a);
    callback.RegisterCallback(&b);
    callback.RegisterCallback(&c);
    gOrder.clear();
    // The first trigger gives "abc" and the second "bc". A plain index loop over the shrinking
    // list would skip b and give "acbc".
    callback.TriggerCallbacks();
    callback.TriggerCallbacks();
    EXPECT_EQ(gOrder, "abcbc");
    EXPECT_FALSE(callback.DeregisterCallback(&a));
}
