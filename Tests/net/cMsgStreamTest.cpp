/*
 * Tests cMsgStream, the byte buffer under the messages, one primitive at a time: the exact bytes
 * written, the values read back, and what happens when space or input runs out. Written runs a
 * single write and returns its bytes for comparison with a table. SampleValues, WriteAll, ReadAll
 * and ExpectEqual work on one struct with a value for each primitive, and must list the same
 * primitives in the same order. Times and entity ids come from hooks that a cMsgHookScope
 * supplies, so tests that use them create the scope first.
 */
#include "net/cMsgStream.h"

#include "Vision/VString.h"
#include "Vision/VisQuaternion_cl.h"
#include "Vision/VisVector_cl.h"
#include "net/cMsgTestSupport.h"
#include "entities/cEntityHandle.h"
#include "entities/cRefTargetEntity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes Written(const std::function<void(cMsgStream&)>& write)
{
    // 64 bytes are ample for a single primitive; a write that did not fit would fail the check
    // below instead of giving a shortened result.
    cMsgStream stream(64);
    write(stream);
    EXPECT_FALSE(stream.HasWriteError());
    return WrittenBytes(stream);
}
} // namespace

TEST(cMsgStream, WritesEachPrimitiveAsTheWireFormatSays)
{
    struct Case
    {
        const char* name;
        std::function<void(cMsgStream&)> write;
        Bytes expected;
    };
    // The width is given in bits but whole bytes travel, low byte first. WriteUInt16 sends one
    // byte up to width 8 and both from 9 on, and WriteU32W sends all four bytes at width 16.
    // WriteUInt rounds up as well, so 1 bit takes one byte, and it stops at four bytes for width
    // 40. A string is a form byte 0, a length byte and the chars; null and unset strings look like
    // empty ones. The vector built from three numbers sends 1.0 as its fourth.
    const Case cases[] = {
        {"bool true", [](cMsgStream& s) { s.WriteBool(true); }, {0x01}},
        {"bool false", [](cMsgStream& s) { s.WriteBool(false); }, {0x00}},
        {"u8 keeps the low byte", [](cMsgStream& s) { s.WriteU8(0x1FF); }, {0xFF}},
        {"u16 width 16", [](cMsgStream& s) { s.WriteUInt16(0x1234, 16); }, {0x34, 0x12}},
        {"u16 width 8", [](cMsgStream& s) { s.WriteUInt16(0x1234, 8); }, {0x34}},
        {"u16 width 9", [](cMsgStream& s) { s.WriteUInt16(0x1234, 9); }, {0x34, 0x12}},
        {"u32w width 16", [](cMsgStream& s) { s.WriteU32W(0x01020304, 16); }, {0x04, 0x03, 0x02, 0x01}},
        {"u32w width 8", [](cMsgStream& s) { s.WriteU32W(0x01020304, 8); }, {0x04}},
        {"uint(1)", [](cMsgStream& s) { s.WriteUInt(0xAB, 1); }, {0xAB}},
        {"uint(16)", [](cMsgStream& s) { s.WriteUInt(0xABCD, 16); }, {0xCD, 0xAB}},
        {"uint(24)", [](cMsgStream& s) { s.WriteUInt(0x00ABCDEF, 24); }, {0xEF, 0xCD, 0xAB}},
        {"uint(32) marker", [](cMsgStream& s) { s.WriteUInt(0xc1cababa, 32); }, {0xBA, 0xBA, 0xCA, 0xC1}},
        {"uint(40) is four bytes", [](cMsgStream& s) { s.WriteUInt(0x11223344, 40); }, {0x44, 0x33, 0x22, 0x11}},
        {"u32", [](cMsgStream& s) { s.WriteU32(0xDEADBEEF); }, {0xEF, 0xBE, 0xAD, 0xDE}},
        {"u64", [](cMsgStream& s) { s.WriteU64(0x0102030405060708ull); },
         {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
        {"f32 1.0", [](cMsgStream& s) { s.WriteF32(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
        {"f32 -2.5", [](cMsgStream& s) { s.WriteF32(-2.5f); }, {0x00, 0x00, 0x20, 0xC0}},
        {"block16 vector", [](cMsgStream& s) { s.WriteBlock16(VisVector_cl(1.0f, 0.0f, -2.5f)); },
         {0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0, 0x00, 0x00, 0x20, 0xC0, 0x00, 0x00, 0x80, 0x3F}},
        {"escbyte plain", [](cMsgStream& s) { s.WriteEscByte(126, false); }, {0x7E}},
        {"string abc", [](cMsgStream& s) { s.WriteString("abc"); }, {0x00, 0x03, 0x61, 0x62, 0x63}},
        {"string empty", [](cMsgStream& s) { s.WriteString(""); }, {0x00, 0x00}},
        {"string null", [](cMsgStream& s) { s.WriteString(static_cast<const char*>(nullptr)); }, {0x00, 0x00}},
        {"string unset VString", [](cMsgStream& s) { s.WriteString(VString()); }, {0x00, 0x00}},
        {"bytes of three", [](cMsgStream& s) { const uint8_t b[] = {7, 8, 9}; s.WriteBytes(b, 3); },
         {0x03, 0x00, 0x00, 0x00, 7, 8, 9}},
        {"entity without network table", [](cMsgStream& s) { s.WriteEntity(cEntityHandle()); }, {0x00, 0x00}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Written(c.write), c.expected);
    }
}

TEST(cMsgStream, EscapedByteCarriesTheConnectionTime)
{
    cMsgHookScope hooks;
    // Each byte of the time differs, so a wrong byte order would show. The layout is the escape
    // byte 0x1B, four bytes of time with the lowest first, then the value.
    hooks.SetTimeMs(0x0A0B0C0D);
    EXPECT_EQ(Written([](cMsgStream& s) { s.WriteEscByte(126, true); }),
              (Bytes{0x1B, 0x0D, 0x0C, 0x0B, 0x0A, 0x7E}));

    // The local clock differs from the stamp, so 10000 can only have come from the packet. The
    // unstamped byte further down gets the local 999 instead.
    hooks.SetTimeMs(999);
    const Bytes stamped = {0x1B, 0x10, 0x27, 0x00, 0x00, 0x7E};  // time 10000
    cMsgStream in(stamped.data(), static_cast<uint32_t>(stamped.size()));
    uint8_t value = 0;
    uint32_t timeMs = 0;
    ASSERT_TRUE(in.ReadEscByte(value, timeMs));
    EXPECT_EQ(value, 126);
    EXPECT_EQ(timeMs, 10000u);
    EXPECT_EQ(in.GetRemaining(), 0u);

    const Bytes plain = {0x7F};
    cMsgStream single(plain.data(), 1);
    ASSERT_TRUE(single.ReadEscByte(value, timeMs));
    EXPECT_EQ(value, 127);
    EXPECT_EQ(timeMs, 999u);
}

TEST(cMsgStream, ReadsNarrowWidthsZeroExtended)
{
    // The narrow fields have their top bit set, so sign extension would show. The targets start
    // with all bits set, so a read that replaced just the low bytes would leave ones above them.
    const Bytes bytes = {0xEF, 0xCD, 0xAB, 0x80, 0x81, 0xFE};
    cMsgStream in(bytes.data(), static_cast<uint32_t>(bytes.size()));
    uint32_t wide = 0xFFFFFFFF;
    ASSERT_TRUE(in.ReadUInt(wide, 24));
    EXPECT_EQ(wide, 0x00ABCDEFu);
    uint16_t narrow = 0xFFFF;
    ASSERT_TRUE(in.ReadUInt16(narrow, 8));
    EXPECT_EQ(narrow, 0x80);
    ASSERT_TRUE(in.ReadU32W(wide, 8));
    EXPECT_EQ(wide, 0x81u);
    ASSERT_TRUE(in.ReadU8(wide));
    EXPECT_EQ(wide, 0xFEu);
}

// Every primitive once, with values that fill their widths; used for the round trip and
// for cutting the bytes short at every length.
namespace
{
// A new primitive has to be added to the four helpers below as well, and to the count of 19 reads
// that the tests expect. There are more fields than reads because the stamped byte fills two of
// them and the peer record three.
struct cAllPrimitives
{
    bool flag = false;
    uint8_t byte = 0;
    uint32_t byteWide = 0;
    uint16_t half = 0;
    uint16_t halfNarrow = 0;
    uint32_t wordW = 0;
    uint32_t wordNarrow = 0;
    uint32_t int24 = 0;
    uint32_t int32 = 0;
    uint32_t word = 0;
    uint64_t quad = 0;
    float real = 0.0f;
    VisVector_cl vector;
    VisQuaternion_cl rotation;
    uint8_t escaped = 0;
    uint32_t escapedTime = 0;
    VString text;
    char fixedText[8] = {};
    std::vector<uint8_t> blob;
    uint64_t peerId = 0;
    uint64_t userId = 0;
    VString peerName;
};

cAllPrimitives SampleValues()
{
    cAllPrimitives v;
    v.flag = true;
    v.byte = 0xA5;
    v.byteWide = 0xC3;
    v.half = 0xBEEF;
    v.halfNarrow = 0x7F;
    v.wordW = 0x89ABCDEF;
    // Fields sent with a narrow width hold values that fit it, here 0x42 in 8 bits and above 0x7F.
    // Larger ones would be cut on writing and fail the comparison.
    v.wordNarrow = 0x42;
    v.int24 = 0x00FEDCBA;
    v.int32 = 0xc1cababa;
    v.word = 0x12345678;
    v.quad = 0xF0E1D2C3B4A59687ull;
    v.real = -1234.5f;
    v.vector = VisVector_cl(1.5f, -2.25f, 3.125f, 1.0f);
    v.rotation = VisQuaternion_cl(0.5f, -0.5f, 0.5f, -0.5f);
    v.escaped = 0x7E;
    v.escapedTime = 0x01020304;
    v.text = "helicopter";
    // Five chars and the terminator fit the 8-byte field, so the text returns whole; cutting is
    // tested separately.
    std::strcpy(v.fixedText, "rotor");
    v.blob = {1, 2, 3, 250};
    v.peerId = 0x1122334455667788ull;
    v.userId = 0x0110000100000042ull;
    v.peerName = "Pilot";
    return v;
}

// The results are dropped because an error stays set; the caller can check HasWriteError once at
// the end.
void WriteAll(cMsgStream& out, const cAllPrimitives& v)
{
    out.WriteBool(v.flag);
    out.WriteU8(v.byte);
    out.WriteU8(v.byteWide);
    out.WriteUInt16(v.half, 16);
    out.WriteUInt16(v.halfNarrow, 8);
    out.WriteU32W(v.wordW, 32);
    out.WriteU32W(v.wordNarrow, 8);
    out.WriteUInt(v.int24, 24);
    out.WriteUInt(v.int32, 32);
    out.WriteU32(v.word);
    out.WriteU64(v.quad);
    out.WriteF32(v.real);
    out.WriteBlock16(v.vector);
    out.WriteBlock16(v.rotation);
    // Stamps the time from the hook, not v.escapedTime. The caller has to set the hook to that
    // value first, or the two sides will not compare equal.
    out.WriteEscByte(v.escaped, true);
    out.WriteString(v.text);
    out.WriteString(v.fixedText);
    out.WriteBytes(v.blob.data(), static_cast<uint32_t>(v.blob.size()));
    out.WritePeerRecord(v.peerId, v.userId, v.peerName);
}

// Reads in the same order; returns how many reads succeeded.
int ReadAll(cMsgStream& in, cAllPrimitives& v)
{
    int done = 0;
    // A braced list is evaluated from left to right, so the reads follow the order of the writes.
    // None is skipped after a failure, which lets the short-packet test see that later reads fail
    // as well.
    const bool results[] = {
        in.ReadBool(v.flag),
        in.ReadU8(v.byte),
        in.ReadU8(v.byteWide),
        in.ReadUInt16(v.half, 16),
        in.ReadUInt16(v.halfNarrow, 8),
        in.ReadU32W(v.wordW, 32),
        in.ReadU32W(v.wordNarrow, 8),
        in.ReadUInt(v.int24, 24),
        in.ReadUInt(v.int32, 32),
        in.ReadU32(v.word),
        in.ReadU64(v.quad),
        in.ReadF32(v.real),
        in.ReadBlock16(v.vector),
        in.ReadBlock16(v.rotation),
        in.ReadEscByte(v.escaped, v.escapedTime),
        in.ReadString(v.text),
        in.ReadString(v.fixedText, sizeof(v.fixedText)),
        in.ReadBytes(v.blob),
        in.ReadPeerRecord(v.peerId, v.userId, v.peerName),
    };
    for (bool ok : results)
        done += ok ? 1 : 0;
    return done;
}

// Floats are compared exactly, which works because their bits travel unchanged.
void ExpectEqual(const cAllPrimitives& a, const cAllPrimitives& b)
{
    EXPECT_EQ(a.flag, b.flag);
    EXPECT_EQ(a.byte, b.byte);
    EXPECT_EQ(a.byteWide, b.byteWide);
    EXPECT_EQ(a.half, b.half);
    EXPECT_EQ(a.halfNarrow, b.halfNarrow);
    EXPECT_EQ(a.wordW, b.wordW);
    EXPECT_EQ(a.wordNarrow, b.wordNarrow);
    EXPECT_EQ(a.int24, b.int24);
    EXPECT_EQ(a.int32, b.int32);
    EXPECT_EQ(a.word, b.word);
    EXPECT_EQ(a.quad, b.quad);
    EXPECT_EQ(a.real, b.real);
    EXPECT_EQ(a.vector.x, b.vector.x);
    EXPECT_EQ(a.vector.y, b.vector.y);
    EXPECT_EQ(a.vector.z, b.vector.z);
    EXPECT_EQ(a.vector.w, b.vector.w);
    EXPECT_EQ(a.rotation.x, b.rotation.x);
    EXPECT_EQ(a.rotation.w, b.rotation.w);
    EXPECT_EQ(a.escaped, b.escaped);
    EXPECT_EQ(a.escapedTime, b.escapedTime);
    EXPECT_EQ(AsString(a.text), AsString(b.text));
    EXPECT_STREQ(a.fixedText, b.fixedText);
    EXPECT_EQ(a.blob, b.blob);
    EXPECT_EQ(a.peerId, b.peerId);
    EXPECT_EQ(a.userId, b.userId);
    EXPECT_EQ(AsString(a.peerName), AsString(b.peerName));
}
} // namespace

TEST(cMsgStream, RoundTripsEveryPrimitive)
{
    cMsgHookScope hooks;
    const cAllPrimitives sent = SampleValues();
    hooks.SetTimeMs(sent.escapedTime);
    // Leaves room to spare: the sample values take 122 bytes.
    cMsgStream out(512);
    WriteAll(out, sent);
    ASSERT_FALSE(out.HasWriteError());

    cMsgStream in(out.GetData(), out.GetWritePos());
    hooks.SetTimeMs(0);  // the stamped time must come from the bytes
    cAllPrimitives received;
    // One for each entry of the list in ReadAll.
    EXPECT_EQ(ReadAll(in, received), 19);
    EXPECT_FALSE(in.HasReadError());
    EXPECT_EQ(in.GetRemaining(), 0u);
    ExpectEqual(sent, received);
}

TEST(cMsgStream, ShortPacketFailsAtTheCutAndReadsNothingAfter)
{
    cMsgHookScope hooks;
    const cAllPrimitives sent = SampleValues();
    hooks.SetTimeMs(sent.escapedTime);
    cMsgStream out(512);
    WriteAll(out, sent);
    const Bytes whole = WrittenBytes(out);

    // Starts at 0, the empty packet, and stops one byte short of the whole, so at least the peer
    // record at the end is always incomplete.
    for (uint32_t length = 0; length < whole.size(); ++length)
    {
        SCOPED_TRACE(length);
        // Exactly `length` bytes on the heap, so any read past them trips the sanitizer.
        cMsgStream in(whole.data(), length);
        cAllPrimitives received;
        const int done = ReadAll(in, received);
        EXPECT_LT(done, 19);
        EXPECT_TRUE(in.HasReadError());
        EXPECT_LE(in.GetReadPos(), length);

        // Whatever came after the cut kept its default, even where the bytes for a
        // later, shorter field would have been there.
        cAllPrimitives defaults;
        // Asks more than that reading stops. A packet cut in the middle of the peer record can
        // hold both of its numbers and still lack the name, yet peerId must keep its default, so
        // ReadPeerRecord may hand out its number only once the whole record has been read.
        if (done < 19)
        {
            EXPECT_EQ(received.peerId, defaults.peerId);
            EXPECT_EQ(AsString(received.peerName), "");
        }
    }
}

TEST(cMsgStream, ErrorsAreStickyUntilReset)
{
    const Bytes bytes = {0x01, 0x02, 0x03};
    cMsgStream in(bytes.data(), 3);
    uint32_t word = 0;
    // Four bytes are wanted and three are there. The failed read takes none of them, and the error
    // alone makes the next read fail.
    EXPECT_FALSE(in.ReadU32(word));
    EXPECT_TRUE(in.HasReadError());
    uint8_t byte = 0;
    EXPECT_FALSE(in.ReadU8(byte));  // the byte is there, but the packet is already bad
    EXPECT_EQ(byte, 0);
    EXPECT_FALSE(in.PeekU8(byte));

    cMsgStream out(5);
    EXPECT_TRUE(out.WriteU32(7));
    // One byte is left after the first word, so this write fails without moving the position.
    EXPECT_FALSE(out.WriteU32(8));
    EXPECT_EQ(out.GetWritePos(), 4u);
    EXPECT_FALSE(out.WriteU8(1));  // would fit, but the stream is already bad
    EXPECT_TRUE(out.HasWriteError());
    // Clears the position together with the error, so the next byte lands at the start of the
    // buffer.
    out.Reset();
    EXPECT_FALSE(out.HasWriteError());
    EXPECT_TRUE(out.WriteU8(1));
    EXPECT_EQ(out.GetWritePos(), 1u);
}

TEST(cMsgStream, WriteThatDoesNotFitWritesNothing)
{
    // With one byte used, 5 are left. Each failing write could place its prefix but not the rest,
    // so these cases show that the full size is checked first. The final string needs 2 + 3 = 5
    // and fits exactly.
    cMsgStream out(6);
    ASSERT_TRUE(out.WriteU8(0xAA));
    EXPECT_FALSE(out.WriteString("abcd"));     // needs 6
    EXPECT_EQ(out.GetWritePos(), 1u);
    // Clears the error as well; without it the next write would fail for the old reason and prove
    // nothing about its own size.
    out.RewindWrite(1);
    EXPECT_FALSE(out.WriteBytes("abc", 3));    // needs 7
    EXPECT_EQ(out.GetWritePos(), 1u);
    out.RewindWrite(1);
    EXPECT_FALSE(out.WriteEscByte(1, true));   // needs 6
    EXPECT_EQ(out.GetWritePos(), 1u);
    out.RewindWrite(1);
    EXPECT_TRUE(out.WriteString("abc"));
    EXPECT_EQ(WrittenBytes(out), (Bytes{0xAA, 0x00, 0x03, 'a', 'b', 'c'}));
}

TEST(cMsgStream, RewindDropsAHalfWrittenMessage)
{
    cMsgStream out(16);
    out.WriteU32(1);
    // The mark is 4. The next write brings the position to 12 and the one after would need 20 of
    // 16 bytes. Going back to the mark also drops the 8 bytes that did fit.
    const uint32_t mark = out.GetWritePos();
    out.WriteU64(2);
    EXPECT_FALSE(out.WriteU64(3));
    out.RewindWrite(mark);
    EXPECT_FALSE(out.HasWriteError());
    EXPECT_EQ(out.GetWritePos(), 4u);
    out.RewindWrite(10);  // past the end: ignored
    EXPECT_EQ(out.GetWritePos(), 4u);
}

TEST(cMsgStream, StringsLongerThanTheLengthByteAreCut)
{
    const std::string longText(300, 'x');
    cMsgStream out(400);
    ASSERT_TRUE(out.WriteString(longText.c_str()));
    // Form byte and length byte, then the 255 chars that one length byte can express. The other 45
    // are dropped and the write still counts as a success.
    EXPECT_EQ(out.GetWritePos(), 2u + 255u);
    EXPECT_EQ(out.GetData()[1], 255);

    cMsgStream in(out.GetData(), out.GetWritePos());
    VString text;
    ASSERT_TRUE(in.ReadString(text));
    EXPECT_EQ(AsString(text), std::string(255, 'x'));
}

TEST(cMsgStream, StringIntoFixedBufferIsCutToFitAndStaysInStep)
{
    const Bytes bytes = {0x00, 0x06, 'a', 'b', 'c', 'd', 'e', 'f', 0x2A};
    cMsgStream in(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Filled with z so that a missing terminator would show. Three chars and the terminator fit;
    // the other three of the six are still consumed, so the next read starts at 0x2A.
    char text[4] = {'z', 'z', 'z', 'z'};
    ASSERT_TRUE(in.ReadString(text, sizeof(text)));
    EXPECT_STREQ(text, "abc");
    uint8_t next = 0;
    ASSERT_TRUE(in.ReadU8(next));
    EXPECT_EQ(next, 0x2A);
}

TEST(cMsgStream, RegisteredStringFormLeavesTheTextAsItWas)
{
    // Form 1 is followed by eight bytes in place of a length and chars. The read steps over them
    // and succeeds, so the caller cannot tell from the result that the text was left unchanged.
    const Bytes bytes = {0x01, 1, 2, 3, 4, 5, 6, 7, 8, 0x2A};
    cMsgStream in(bytes.data(), static_cast<uint32_t>(bytes.size()));
    VString text = "kept";
    ASSERT_TRUE(in.ReadString(text));
    EXPECT_EQ(AsString(text), "kept");
    uint8_t next = 0;
    ASSERT_TRUE(in.ReadU8(next));
    EXPECT_EQ(next, 0x2A);
}

TEST(cMsgStream, RefusesMalformedStringsBlobsAndFloats)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        std::function<bool(cMsgStream&)> read;
    };
    // A blob count is held against the bytes that remain before memory is taken for it, or
    // 0xFFFFFFFF would ask for four gigabytes. The optional second argument of ReadBytes is a
    // limit as well: 3 bytes are present but the field allows 2. The float cases are complete and
    // fail on their value, and in the vector it is the third number.
    const Case cases[] = {
        {"unknown string form", {0x02, 0x00}, [](cMsgStream& s) { VString t; return s.ReadString(t); }},
        {"string longer than the packet", {0x00, 0x05, 'a', 'b'}, [](cMsgStream& s) { VString t; return s.ReadString(t); }},
        {"blob count past the packet", {0x10, 0x00, 0x00, 0x00, 1, 2},
         [](cMsgStream& s) { std::vector<uint8_t> b; return s.ReadBytes(b); }},
        {"blob count of four billion", {0xFF, 0xFF, 0xFF, 0xFF, 1},
         [](cMsgStream& s) { std::vector<uint8_t> b; return s.ReadBytes(b); }},
        {"blob larger than its field", {0x03, 0x00, 0x00, 0x00, 1, 2, 3},
         [](cMsgStream& s) { std::vector<uint8_t> b; return s.ReadBytes(b, 2); }},
        {"NaN", {0x00, 0x00, 0xC0, 0x7F}, [](cMsgStream& s) { float f = 0; return s.ReadF32(f); }},
        {"infinity", {0x00, 0x00, 0x80, 0x7F}, [](cMsgStream& s) { float f = 0; return s.ReadF32(f); }},
        {"NaN in a vector", {0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0xC0, 0x7F, 0, 0, 0x80, 0x3F},
         [](cMsgStream& s) { VisVector_cl v; return s.ReadBlock16(v); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cMsgStream in(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        EXPECT_FALSE(c.read(in));
        EXPECT_TRUE(in.HasReadError());
    }
}

TEST(cMsgStream, EntityTravelsAsItsNetworkId)
{
    cMsgHookScope hooks;
    auto helicopter = std::make_unique<cRefTargetEntity>();
    auto gone = std::make_unique<cRefTargetEntity>();
    hooks.Register(16385, helicopter.get());
    hooks.Register(7, gone.get());
    const cEntityHandle helicopterHandle(helicopter.get());
    const cEntityHandle goneHandle(gone.get());
    // Unregistered before it is destroyed, so the table holds no pointer to a dead entity.
    hooks.Unregister(7);
    gone.reset();

    cMsgStream out(16);
    out.WriteEntity(helicopterHandle);
    out.WriteEntity(goneHandle);
    out.WriteEntity(cEntityHandle());
    // An entity takes two bytes, 16385 being 01 40. The entity that is gone and the empty handle
    // are both written as 0, so the receiver cannot tell them apart.
    EXPECT_EQ(WrittenBytes(out), (Bytes{0x01, 0x40, 0x00, 0x00, 0x00, 0x00}));

    const Bytes incoming = {0x01, 0x40, 0x00, 0x00, 0x63, 0x00, 0x01, 0x40};
    cMsgStream in(incoming.data(), static_cast<uint32_t>(incoming.size()));
    // Starts as something other than the expected result, so the comparison shows that the read
    // replaced it.
    cEntityHandle read(5, 5);
    ASSERT_TRUE(in.ReadEntity(read));
    EXPECT_EQ(read, helicopterHandle);
    ASSERT_TRUE(in.ReadEntity(read));
    EXPECT_TRUE(read.IsEmpty());  // id 0
    // Set again because the read before left it empty, and the unknown id has to be seen clearing
    // it.
    read = helicopterHandle;
    ASSERT_TRUE(in.ReadEntity(read));
    EXPECT_TRUE(read.IsEmpty());  // nobody is registered under 99
    // A plain reference target is no unit: the checked form reads it as none.
    ASSERT_TRUE(in.ReadEntity(read, eMsgEntityClass::AiUnit));
    EXPECT_TRUE(read.IsEmpty());
    // An id that finds no entity is no fault of the packet: the handle comes out empty and reading
    // goes on.
    EXPECT_FALSE(in.HasReadError());
}

TEST(cMsgStream, PeerRecordLayout)
{
    cMsgStream out(64);
    ASSERT_TRUE(out.WritePeerRecord(0x0102030405060708ull, 0x1112131415161718ull, VString("Ann")));
    // Two 64-bit numbers with the low byte first, then the name as an ordinary string, 8 + 8 + 2 +
    // 3 = 21 bytes.
    const Bytes expected = {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,
                            0x18, 0x17, 0x16, 0x15, 0x14, 0x13, 0x12, 0x11,
                            0x00, 0x03, 'A', 'n', 'n'};
    EXPECT_EQ(WrittenBytes(out), expected);
}

TEST(cMsgStream, PeekDoesNotConsume)
{
    const Bytes bytes = {0x04};
    cMsgStream in(bytes.data(), 1);
    uint8_t value = 0;
    ASSERT_TRUE(in.PeekU8(value));
    EXPECT_EQ(value, 4);
    EXPECT_EQ(in.GetRemaining(), 1u);
    ASSERT_TRUE(in.ReadU8(value));
    // At the end of the packet a peek just returns false. Unlike a read it sets no error, so it
    // can be used to ask whether anything follows.
    EXPECT_FALSE(in.PeekU8(value));
    EXPECT_FALSE(in.HasReadError());
}
