/*
 * A fixed-size message pool is checked through a probe class that counts its own live objects and
 * holds a text. Alloc hands out the lowest free slot, helped by a hint that moves up as slots are
 * taken and back down when a lower one is freed, while a bit per slot, 32 to a word, records what
 * is in use. Free resets the slot but keeps the object alive, so the tests may still look at it
 * through the old pointer. When no slot is left, Alloc calls a global hook and returns null.
 */
#include "net/tAllocator.h"

#include "Vision/VString.h"
#include "net/cMsgField.h"
#include "net/cMsgStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A message with a text, so a slot that is not reset or destroyed properly shows up as
// a wrong value or a leak; it counts the live objects of its class.
class cMsgPoolProbe : public cMsgBase, public cAllocated
{
public:
    cMsgPoolProbe() : cMsgBase(120) { ++sLive; }
    // The copy has to be counted by hand: the destructor takes one off for every object, so a copy
    // made by a default constructor would pull sLive below the true number. Assignment creates no
    // object and can stay defaulted.
    cMsgPoolProbe(const cMsgPoolProbe& other) : cMsgBase(other), cAllocated(other), mValue(other.mValue), mText(other.mText)
    {
        ++sLive;
    }
    cMsgPoolProbe& operator=(const cMsgPoolProbe&) = default;
    ~cMsgPoolProbe() override { --sLive; }

    // The probe does not return itself to a pool; the tests call Free directly and look at its
    // result.
    void Release() override {}
    void Execute() override {}
    std::span<const cMsgField> GetFields() const override { return {}; }

    static inline int sLive = 0;
    int32_t mValue = 0;
    VString mText;
};

template <uint32_t N>
using tProbePool = tAllocator<cMsgPoolProbe, N>;

template <uint32_t N>
uint32_t SlotOf(const tProbePool<N>& pool, const cMsgPoolProbe* msg)
{
    uint32_t index = 0;
    // If the pointer is not a slot of this pool the failure is recorded and 0 is returned, so a 0
    // counts only when this check passed.
    EXPECT_TRUE(pool.FindSlot(msg, index));
    return index;
}

struct cExhaustionLog
{
    // The hook's arguments are copied into strings, so the log does not depend on how long the
    // caller's texts live.
    std::string poolName;
    std::string file;
    int line = 0;
    std::string what;
    int calls = 0;
};
// The hook is a plain function pointer and its lambda can capture nothing, so it finds the log
// through this global.
cExhaustionLog* gExhaustion = nullptr;

// Installs the hook for the length of a scope. Only one watch may live at a time, since its end
// sets the shared log pointer to null.
class cExhaustionWatch
{
public:
    cExhaustionWatch()
    {
        mPrevious = cAllocatorBase::sExhaustedHook;
        gExhaustion = &log;
        cAllocatorBase::sExhaustedHook = [](const char* name, const char* file, int line, const char* what) {
            gExhaustion->poolName = name;
            gExhaustion->file = file;
            gExhaustion->line = line;
            gExhaustion->what = what;
            ++gExhaustion->calls;
        };
    }
    ~cExhaustionWatch()
    {
        // The old hook goes back first, so this one is no longer installed when its log pointer is
        // cleared.
        cAllocatorBase::sExhaustedHook = mPrevious;
        gExhaustion = nullptr;
    }
    cExhaustionLog log;

private:
    void (*mPrevious)(const char*, const char*, int, const char*);
};
} // namespace

TEST(tAllocator, HandsOutSlotsInOrderUntilFullThenNull)
{
    cExhaustionWatch watch;
    auto pool = std::make_unique<tProbePool<4>>("Allocator_cMsgRefuelStart");
    cMsgPoolProbe* taken[4] = {};
    for (uint32_t i = 0; i < 4; ++i)
    {
        taken[i] = pool->Alloc("game.cpp", 10);
        ASSERT_NE(taken[i], nullptr);
        EXPECT_EQ(SlotOf(*pool, taken[i]), i);
    }
    EXPECT_EQ(pool->GetFreeHint(), 3u);  // rests on the last slot taken
    EXPECT_EQ(watch.log.calls, 0);

    EXPECT_EQ(pool->Alloc("sender.cpp", 77), nullptr);
    // The failed search leaves the hint at the capacity, one past the last slot. Freeing slot 2
    // below has to pull it back to 2, or the next Alloc would start past the end and find nothing.
    EXPECT_EQ(pool->GetFreeHint(), 4u);
    EXPECT_EQ(watch.log.calls, 1);
    EXPECT_EQ(watch.log.poolName, "Allocator_cMsgRefuelStart");
    EXPECT_EQ(watch.log.file, "sender.cpp");
    EXPECT_EQ(watch.log.line, 77);
    EXPECT_EQ(watch.log.what, "out of memory");
    EXPECT_EQ(pool->Alloc("sender.cpp", 78), nullptr);

    ASSERT_TRUE(pool->Free(taken[2]));
    EXPECT_EQ(pool->Alloc("again.cpp", 1), taken[2]);
    EXPECT_EQ(pool->GetUsedWordCount(), 1u);
}

TEST(tAllocator, ReturnsTheLowestFreeSlot)
{
    auto pool = std::make_unique<tProbePool<16>>("pool");
    std::vector<cMsgPoolProbe*> taken;
    for (int i = 0; i < 10; ++i)
        taken.push_back(pool->Alloc("f", i));
    ASSERT_TRUE(pool->Free(taken[5]));
    // The hint is at 5 after the free. Once that slot is taken again the search passes 6 to 9,
    // which are in use, and ends at 10.
    EXPECT_EQ(SlotOf(*pool, pool->Alloc("f", 0)), 5u);
    EXPECT_EQ(SlotOf(*pool, pool->Alloc("f", 0)), 10u);

    // Freed out of order, the hint goes to the lower one and the run between is skipped.
    ASSERT_TRUE(pool->Free(taken[5]));
    ASSERT_TRUE(pool->Free(taken[2]));
    EXPECT_EQ(pool->GetFreeHint(), 2u);
    EXPECT_EQ(SlotOf(*pool, pool->Alloc("f", 0)), 2u);
    EXPECT_EQ(SlotOf(*pool, pool->Alloc("f", 0)), 5u);
    // After 2 and 5 are refilled, slots 0 to 10 are all in use, so the next one is 11.
    EXPECT_EQ(SlotOf(*pool, pool->Alloc("f", 0)), 11u);
}

TEST(tAllocator, RecordsTheTakerAndForgetsItOnFree)
{
    auto pool = std::make_unique<tProbePool<4>>("pool");
    cMsgPoolProbe* msg = pool->Alloc("mission/cMission.cpp", 321);
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->mPool, pool.get());
    EXPECT_STREQ(msg->mSourceFile, "mission/cMission.cpp");
    EXPECT_EQ(msg->mSourceLine, 321);

    ASSERT_TRUE(pool->Free(msg));
    // The slot stays in the pool's storage, so its reset state can be looked at.
    EXPECT_EQ(msg->mPool, nullptr);
    EXPECT_STREQ(msg->mSourceFile, "");
    EXPECT_EQ(msg->mSourceLine, 0);
}

TEST(tAllocator, ReusedSlotComesBackAtDefaultsWithANewSerial)
{
    auto pool = std::make_unique<tProbePool<4>>("pool");
    cMsgPoolProbe* msg = pool->Alloc("f", 1);
    ASSERT_NE(msg, nullptr);
    const uint32_t firstSerial = msg->mSerialId;
    msg->mValue = 99;
    msg->mText = "left behind";
    msg->mDelay = 7;
    msg->mNetId = 1234;
    msg->mKind = eMsgKind::Cmd;
    ASSERT_TRUE(pool->Free(msg));

    cMsgPoolProbe* again = pool->Alloc("f", 2);
    // The checks below mean something only if this is the very slot that was filled with other
    // values, so a different one ends the test here.
    ASSERT_EQ(again, msg);
    EXPECT_EQ(again->mValue, 0);
    EXPECT_TRUE(again->mText.IsEmpty());
    EXPECT_EQ(again->mDelay, 0);
    EXPECT_EQ(again->mNetId, 0u);
    EXPECT_EQ(again->mKind, eMsgKind::Invalid);
    EXPECT_EQ(again->mSendTarget, 15);
    EXPECT_EQ(again->mMsgType, 120);
    // The serial is the one thing that must not return to its old value, because it tells two uses
    // of the same slot apart.
    EXPECT_GT(again->mSerialId, firstSerial);

    cMsgPoolProbe* next = pool->Alloc("f", 3);
    ASSERT_NE(next, nullptr);
    EXPECT_GT(next->mSerialId, again->mSerialId);
}

TEST(tAllocator, RefusesForeignPointersAndDoubleFrees)
{
    auto pool = std::make_unique<tProbePool<4>>("pool");
    auto other = std::make_unique<tProbePool<4>>("other");
    cMsgPoolProbe* mine = pool->Alloc("f", 1);
    cMsgPoolProbe* second = pool->Alloc("f", 2);
    cMsgPoolProbe* theirs = other->Alloc("f", 3);
    ASSERT_TRUE(mine && second && theirs);
    mine->mValue = 5;
    cMsgPoolProbe onStack;

    EXPECT_FALSE(pool->Free(nullptr));
    EXPECT_FALSE(pool->Free(&onStack));
    EXPECT_FALSE(pool->Free(theirs));
    // Into the middle of a message of this pool.
    auto* inside = reinterpret_cast<cMsgBase*>(reinterpret_cast<char*>(second) + 8);
    EXPECT_FALSE(pool->Free(inside));
    EXPECT_TRUE(pool->IsInUse(0));
    EXPECT_TRUE(pool->IsInUse(1));
    EXPECT_EQ(mine->mValue, 5);
    EXPECT_EQ(other->GetFreeHint(), 0u);

    ASSERT_TRUE(pool->Free(second));
    EXPECT_FALSE(pool->Free(second));
    EXPECT_EQ(pool->GetFreeHint(), 1u);
    // A slot that is never handed out cannot be given back either.
    uint32_t index = 0;
    ASSERT_TRUE(pool->FindSlot(mine, index));
    // The pointer mine is slot 0, so this is exactly the start of slot 3: in range and aligned,
    // and refused only because the slot is not in use.
    auto* neverTaken = reinterpret_cast<cMsgBase*>(reinterpret_cast<char*>(mine) + 3 * sizeof(cMsgPoolProbe));
    EXPECT_FALSE(pool->Free(neverTaken));
    EXPECT_EQ(pool->GetFreeHint(), 1u);
    // A stale pointer whose slot was handed out again frees the new user's message: the
    // pool cannot tell them apart, which is why callers never keep a released message.
    EXPECT_EQ(pool->Alloc("f", 4), second);
}

TEST(tAllocator, GrowsTheUsedWordCountOnlyAsSlotsAreTouched)
{
    auto pool = std::make_unique<tProbePool<64>>("pool");
    EXPECT_EQ(pool->GetUsedWordCount(), 0u);
    std::vector<cMsgPoolProbe*> taken;
    for (int i = 0; i < 32; ++i)
        taken.push_back(pool->Alloc("f", i));
    EXPECT_EQ(pool->GetUsedWordCount(), 1u);
    // Slots 0 to 31 fill the first word of 32 bits, so the message with index 32 is the first to
    // need a second one.
    taken.push_back(pool->Alloc("f", 32));
    EXPECT_EQ(pool->GetUsedWordCount(), 2u);
    for (cMsgPoolProbe* msg : taken)
        ASSERT_TRUE(pool->Free(msg));
    // The word count is a high-water mark and stays at 2 with every slot free again, while the
    // hint does go back to 0.
    EXPECT_EQ(pool->GetUsedWordCount(), 2u);
    EXPECT_EQ(pool->GetFreeHint(), 0u);
}

TEST(tAllocator, CapacityOffTheWordSizeNeverHandsOutPastTheEnd)
{
    auto pool = std::make_unique<tProbePool<756>>("Allocator_cMsgDriverPathChanged");
    uint32_t highest = 0;
    uint32_t count = 0;
    while (cMsgPoolProbe* msg = pool->Alloc("f", 0))
    {
        highest = SlotOf(*pool, msg);
        ++count;
        // This stops the loop if the pool fails to run out at its capacity.
        ASSERT_LE(count, 756u);
    }
    EXPECT_EQ(count, 756u);
    EXPECT_EQ(highest, 755u);
    // 756 slots are 23 full words and 20 bits, so 24 words are needed. The last word has 12 bits
    // without a slot, 756 to 767, and these must not be handed out.
    EXPECT_EQ(pool->GetUsedWordCount(), 24u);
    EXPECT_FALSE(pool->IsInUse(756));
}

TEST(tAllocator, DestroysEveryMessageOnceEvenWhileTaken)
{
    // The counter is shared by all tests in the process, so it is compared with its value at the
    // start and not with 0.
    const int before = cMsgPoolProbe::sLive;
    {
        auto pool = std::make_unique<tProbePool<8>>("pool");
        // The pool builds its 8 messages up front; Alloc and Free only reset them, which leaves
        // the count unchanged.
        EXPECT_EQ(cMsgPoolProbe::sLive, before + 8);
        cMsgPoolProbe* msg = pool->Alloc("f", 1);
        ASSERT_NE(msg, nullptr);
        msg->mText = "still handed out at unload";
        EXPECT_EQ(cMsgPoolProbe::sLive, before + 8);  // the temporaries are gone again
    }
    EXPECT_EQ(cMsgPoolProbe::sLive, before);
}
