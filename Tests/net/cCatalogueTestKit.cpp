/*
 * Runs the same set of checks over a table of message types, with a cCatalogueTestCase supplying
 * how one type is created, filled and compared. ExpectForEachCase walks the table and hands each
 * case to a check. The wire checks start from a filled message, measure it against WireBytes, and
 * read it back whole, cut short or with changed bytes. Most messages sit in a tPooledMsg, so a
 * failing ASSERT still gives the slot back. The capacity check needs the type's pool to be wholly
 * free when it begins.
 */
#include "net/cCatalogueTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Vision/VString.h"
#include "net/cMsgTestSupport.h"
#include "net/cAllocatorBase.h"
#include "net/cMsgBase.h"
#include "net/cMsgStream.h"
#include "net/cMsgTypeTable.h"

namespace
{
// Must hold the largest filled message of a table: a Write that does not fit returns false, and
// FilledBytes then hands back an empty vector.
constexpr uint32_t STREAM_BYTES = 6000;
}

// Set by the handlers that recordHandler installs. The pointers are borrowed, and nothing in the
// kit resets them between tests.
const cMsgBase* gHandledMsg = nullptr;
const VisBaseEntity_cl* gHandledEntity = nullptr;
int gHandledCalls = 0;

void cMsgReleaser::operator()(cMsgBase* msg) const
{
    if (msg)
        msg->Release();
}

// Counts the two delay bytes unconditionally, while a message with delay 0 leaves them out, so the
// result fits only a nonzero delay. A type with a net id and 5 payload bytes gives 1 + 4 + 1 + 2 +
// 4 + 5 + 4 = 21.
uint32_t WireBytes(const cCatalogueTestCase& c)
{
    return 1 + 4 + 1 + 2 + (c.carriesNetId ? 4 : 0) + c.payloadBytes + 4;
}

std::vector<uint8_t> FilledBytes(const cCatalogueTestCase& c, uint16_t delay)
{
    tPooledMsg msg(c.create());
    if (!msg)
        return {};
    c.fill(*msg);
    msg->mDelay = delay;
    msg->mNetId = CATALOGUE_NET_ID;
    cMsgStream stream(STREAM_BYTES);
    if (!msg->Write(stream))
        return {};
    return WrittenBytes(stream);
}

void ExpectForEachCase(const std::vector<cCatalogueTestCase>& cases,
                       const std::function<void(const cCatalogueTestCase&)>& check)
{
    for (const cCatalogueTestCase& c : cases)
    {
        check(c);
        // Asks about the whole running test, so a fatal failure from before the loop also ends it
        // after the first case.
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

void ExpectEachTypeOnceWithItsTableName(const std::vector<cCatalogueTestCase>& cases, size_t count)
{
    std::vector<int32_t> seen;
    for (const cCatalogueTestCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::find(seen.begin(), seen.end(), c.id), seen.end());
        seen.push_back(c.id);
        EXPECT_EQ(std::string(cMsgTypeTable::GetName(c.id)), std::string("mt_") + c.name);
        EXPECT_EQ(cMsgTypeTable::CarriesNetId(c.id), c.carriesNetId);
    }
    EXPECT_EQ(seen.size(), count);
}

void ExpectPoolHoldsItsCapacityAndNoMore(const cCatalogueTestCase& c)
{
    SCOPED_TRACE(c.name);
    std::vector<cMsgBase*> taken;
    for (uint32_t i = 0; i < c.capacity; ++i)
    {
        cMsgBase* msg = c.create();
        // A pool that is too small ends the loop instead of storing nulls, and the size comparison
        // then reports how many slots there were.
        if (!msg)
            break;
        taken.push_back(msg);
    }
    EXPECT_EQ(taken.size(), c.capacity);
    EXPECT_EQ(c.create(), nullptr);
    ASSERT_FALSE(taken.empty());

    // A sideways cast: cMsgBase and cAllocated are separate bases of the message class, so it
    // takes the run-time type to get from one to the other.
    auto* allocated = dynamic_cast<cAllocated*>(taken.front());
    ASSERT_NE(allocated, nullptr);
    ASSERT_NE(allocated->mPool, nullptr);
    EXPECT_EQ(std::string(allocated->mPool->GetName()), std::string("Allocator_cMsg") + c.name);
    EXPECT_EQ(allocated->mPool->GetCapacity(), c.capacity);

    // One give-back makes room for exactly one more.
    taken.back()->Release();
    taken.back() = c.create();
    EXPECT_NE(taken.back(), nullptr);
    EXPECT_EQ(c.create(), nullptr);
    for (cMsgBase* msg : taken)
        if (msg)
            msg->Release();
}

void ExpectRoundTripOfEveryField(const cCatalogueTestCase& c, uint16_t delay)
{
    SCOPED_TRACE(c.name);
    tPooledMsg sent(c.create());
    tPooledMsg received(c.create());
    ASSERT_NE(sent, nullptr);
    ASSERT_NE(received, nullptr);
    c.fill(*sent);
    sent->mDelay = delay;
    sent->mNetId = CATALOGUE_NET_ID;

    cMsgStream out(STREAM_BYTES);
    ASSERT_TRUE(sent->Write(out));
    EXPECT_EQ(out.GetWritePos(), WireBytes(c));

    cMsgStream in(out.GetData(), out.GetWritePos());
    ASSERT_TRUE(received->Read(in));
    EXPECT_EQ(in.GetRemaining(), 0u);
    EXPECT_EQ(received->mMsgType, c.id);
    EXPECT_EQ(received->mDelay, delay);
    // The sender has the id set in either case, so a 0 here shows that it did not travel.
    EXPECT_EQ(received->mNetId, c.carriesNetId ? CATALOGUE_NET_ID : 0u);
    c.expectSame(*sent, *received);
}

void ExpectReleasedMessageAtItsDefaults(const cCatalogueTestCase& c)
{
    SCOPED_TRACE(c.name);
    // The lowest free slot is handed out again, so the second take reuses the first's.
    cMsgBase* msg = c.create();
    ASSERT_NE(msg, nullptr);
    // Kept aside because the second take gives the same object a new serial.
    const uint32_t firstSerial = msg->mSerialId;
    c.fill(*msg);
    msg->Release();
    tPooledMsg again(c.create());
    ASSERT_EQ(again.get(), msg);
    EXPECT_GT(again->mSerialId, firstSerial);

    const std::unique_ptr<cMsgBase> standard(c.construct());
    c.expectSame(*again, *standard);
}

void ExpectDumpOfHeaderAndFieldLines(const cCatalogueTestCase& c)
{
    SCOPED_TRACE(c.name);
    tPooledMsg msg(c.create());
    ASSERT_NE(msg, nullptr);
    c.fill(*msg);
    msg->mFrame = 812;
    msg->mKind = eMsgKind::Cmd;
    msg->mSenderPeer = 1;
    msg->mNetId = c.carriesNetId ? CATALOGUE_NET_ID : cMsgBase::NO_NET_ID;
    VString text;
    msg->Dump(&text, true);
    const std::string expected = std::string(c.dumpLineStart) + "(+0) [Cmd]: mt_" + c.name + ": ID(" +
                                 (c.carriesNetId ? "16385" : "4294967295") + ") \tSenderPeer: 1\tId: " +
                                 std::to_string(msg->mSerialId) + "\n" + c.dumpFields;
    EXPECT_EQ(AsString(text), expected);
}

void ExpectEveryTruncationFails(const cCatalogueTestCase& c, uint16_t delay)
{
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = FilledBytes(c, delay);
    // An empty vector would let the loop over the cuts run zero times and pass, so the length is
    // settled first.
    ASSERT_EQ(bytes.size(), WireBytes(c));
    ExpectEveryCutFails(bytes, c.create);
}

void ExpectEveryCutFails(const std::vector<uint8_t>& bytes, const std::function<cMsgBase*()>& create)
{
    for (uint32_t length = 0; length < bytes.size(); ++length)
    {
        SCOPED_TRACE(length);
        tPooledMsg msg(create());
        ASSERT_NE(msg, nullptr);
        cMsgStream in(bytes.data(), length);
        EXPECT_FALSE(msg->Read(in));
        EXPECT_TRUE(in.HasReadError());
        EXPECT_LE(in.GetReadPos(), length);
    }
}

void ExpectRandomBytesNeverReadPastThePacket(const cCatalogueTestCase& c, uint16_t delay,
                                             const std::function<uint32_t()>& random, bool cutTheEnd)
{
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> original = FilledBytes(c, delay);
    ASSERT_FALSE(original.empty());
    for (int round = 0; round < 200; ++round)
    {
        // The type byte stays; a few of the others change, and the packet may end early.
        std::vector<uint8_t> bytes = original;
        const int changes = 1 + static_cast<int>(random() % 4);
        // The index runs from 1 to size - 1, which is what keeps the type byte. The same position
        // may be hit twice.
        for (int i = 0; i < changes; ++i)
            bytes[1 + random() % (bytes.size() - 1)] = static_cast<uint8_t>(random());
        if (cutTheEnd)
            bytes.resize(bytes.size() - random() % 3);
        tPooledMsg msg(c.create());
        ASSERT_NE(msg, nullptr);
        cMsgStream in(bytes.data(), static_cast<uint32_t>(bytes.size()));
        // Changed bytes can still form a valid message, so both results are accepted: success must
        // stay inside the packet, failure must mark the stream.
        if (msg->Read(in))
            EXPECT_LE(in.GetReadPos(), bytes.size());
        else
            EXPECT_TRUE(in.HasReadError());
    }
}
