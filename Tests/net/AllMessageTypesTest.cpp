/*
 * Sends one message of each type id from 1 to 120 through a byte stream and back, then reads
 * shortened copies of such bytes. Both tests take their messages from CreateMsgById, turn them
 * into bytes with one shared helper and hand them back with Release. The first compares the
 * sender's bytes with those the received copy writes, so a field that writer and reader treat
 * differently shows up without a list of members.
 */
#include "net/cMsgBase.h"
#include "net/cMsgStream.h"
#include "net/cMsgTypeTable.h"

#include "Vision/VString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// A failed write is reported but does not stop the caller, which then gets whatever the stream
// holds.
std::vector<uint8_t> WrittenBytes(const cMsgBase& msg)
{
    cMsgStream stream(8192);
    EXPECT_TRUE(msg.Write(stream));
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetWritePos());
}
}

// Whatever one type writes, a fresh message of the same id reads back and writes
// again byte for byte: writer and reader agree for all 120 types.
TEST(AllMessageTypes, EveryTypeReadsBackWhatItWrote)
{
    for (int id = 1; id <= 120; ++id)
    {
        SCOPED_TRACE(cMsgTypeTable::GetName(id));
        cMsgBase* sent = CreateMsgById(static_cast<uint8_t>(id));
        ASSERT_NE(sent, nullptr);
        EXPECT_EQ(sent->mMsgType, id);
        sent->mDelay = 3;
        const std::vector<uint8_t> bytes = WrittenBytes(*sent);
        // Asserted first so that bytes[0] below exists.
        ASSERT_GE(bytes.size(), 12u);
        EXPECT_EQ(bytes[0], id);

        cMsgStream in(bytes.data(), static_cast<uint32_t>(bytes.size()));
        cMsgBase* received = CreateMsgById(static_cast<uint8_t>(id));
        ASSERT_NE(received, nullptr);
        EXPECT_TRUE(received->Read(in));
        EXPECT_FALSE(in.HasReadError());
        EXPECT_EQ(in.GetRemaining(), 0u) << "the reader stops where the writer stopped";
        EXPECT_EQ(received->mDelay, 3);
        EXPECT_EQ(WrittenBytes(*received), bytes);

        VString dump;
        received->Dump(&dump, true);
        EXPECT_NE(std::string(dump.AsChar()).find(cMsgTypeTable::GetName(id)), std::string::npos) << dump.AsChar();

        sent->Release();
        received->Release();
    }
}

// A packet cut anywhere never reads a whole message of any type.
TEST(AllMessageTypes, EveryTypeRefusesEveryTruncation)
{
    for (int id = 1; id <= 120; ++id)
    {
        SCOPED_TRACE(cMsgTypeTable::GetName(id));
        cMsgBase* sent = CreateMsgById(static_cast<uint8_t>(id));
        ASSERT_NE(sent, nullptr);
        const std::vector<uint8_t> bytes = WrittenBytes(*sent);
        sent->Release();
        // Runs from the empty packet to one byte short of the whole.
        for (size_t length = 0; length < bytes.size(); ++length)
        {
            cMsgStream in(bytes.data(), static_cast<uint32_t>(length));
            cMsgBase* received = CreateMsgById(static_cast<uint8_t>(id));
            ASSERT_NE(received, nullptr);
            // Either sign of refusal is enough: Read returns false, or the stream has noted an
            // error.
            EXPECT_FALSE(received->Read(in) && !in.HasReadError()) << "cut at " << length;
            received->Release();
        }
    }
}
