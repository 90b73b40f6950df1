/*
 * Writes values into a saving VArchive, copies its bytes out, and reads them back through a second
 * archive built over that copy. WriteSampleRecord and cSampleRecord are two halves of one shared
 * record, so their field order and the expected byte table must change together. The later cases
 * feed short, malformed or oversized input and look for the same outcome: the read returns false,
 * the output is zeroed or emptied, and the error stays set. Text cut to fit a fixed buffer is the
 * exception, as it returns false without an error.
 */
#include "Vision/VArchive.h"

#include "Vision/VColorRef.h"
#include "Vision/VString.h"
#include "Vision/VisVector_cl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// Copies the bytes out so the result no longer depends on the writer. Callers keep the vector
// alive as long as the archive that reads from it.
std::vector<uint8_t> BytesOf(const VArchive& archive)
{
    return std::vector<uint8_t>(archive.GetData(), archive.GetData() + archive.GetSize());
}

// Gives the bit pattern because == cannot tell these values apart properly: -0.0f equals 0.0f, and
// a NaN is unequal even to itself.
uint32_t FloatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

uint64_t DoubleBits(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// One record of every kind, written the way a saved entity is.
void WriteSampleRecord(VArchive& out)
{
    // The casts choose the overload and so the number of bytes written; a plain -5 would go out as
    // a four-byte int.
    out << true << int8_t(-5) << uint8_t(200) << int16_t(-30000) << uint16_t(60000);
    // 4000000000 lies above the int32_t maximum and 18000000000000000000 above the int64_t
    // maximum, so reading either as signed would give a negative number.
    out << int32_t(-2000000000) << uint32_t(4000000000u) << int64_t(-9000000000000000000LL)
        << uint64_t(18000000000000000000ULL);
    // The literal has to reach a text overload. A const char* also converts to bool, which would
    // write one byte where the layout has a count and four letters.
    out << 1.5f << -0.1 << "heli" << VString("") << VisVector_cl(1.0f, -2.0f, 3.5f, 0.0f)
        << VColorRef(10, 20, 30, 40);
}

// What WriteSampleRecord wrote, read back through the operator forms.
struct cSampleRecord
{
    // The numeric fields start at values that differ from the ones written, so a field that is
    // never read shows up in the comparisons.
    bool flag = false;
    int8_t s8 = 0;
    uint8_t u8 = 0;
    int16_t s16 = 0;
    uint16_t u16 = 0;
    int32_t s32 = 0;
    uint32_t u32 = 0;
    int64_t s64 = 0;
    uint64_t u64 = 0;
    float f = 0.0f;
    double d = 0.0;
    VString text, empty;
    VisVector_cl vector;
    VColorRef colour;

    // The order must match WriteSampleRecord exactly. The bytes carry no type tags, so a read of
    // the wrong width would shift every value after it.
    void ReadFrom(VArchive& in)
    {
        in >> flag >> s8 >> u8 >> s16 >> u16 >> s32 >> u32 >> s64 >> u64 >> f >> d >> text >> empty >> vector >> colour;
    }
};
} // namespace

// Sends the extremes of each integer width, awkward floats, text, a vector, a colour and raw bytes
// through the named Write methods, then reads them in the same order.
TEST(VArchive, RoundTripsEveryPrimitive)
{
    // Kept in a variable so the value written and the value compared later have the same NaN bits.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    VArchive out;
    EXPECT_TRUE(out.IsSaving());
    EXPECT_FALSE(out.IsLoading());
    out.WriteBool(false);
    out.WriteBool(true);
    out.WriteS8(std::numeric_limits<int8_t>::min());
    out.WriteU8(std::numeric_limits<uint8_t>::max());
    out.WriteS16(std::numeric_limits<int16_t>::min());
    out.WriteU16(std::numeric_limits<uint16_t>::max());
    out.WriteS32(std::numeric_limits<int32_t>::min());
    out.WriteU32(std::numeric_limits<uint32_t>::max());
    out.WriteS64(std::numeric_limits<int64_t>::min());
    out.WriteU64(std::numeric_limits<uint64_t>::max());
    // Negative zero differs from zero only in its sign bit, which is why the check below goes
    // through FloatBits.
    out.WriteFloat(-0.0f);
    out.WriteFloat(nan);
    // The smallest denormal would turn into zero if the value passed through arithmetic that
    // flushes denormals.
    out.WriteFloat(std::numeric_limits<float>::denorm_min());
    out.WriteDouble(-1.0e300);
    // The last two bytes form one UTF-8 character. They are above 0x7F, so they are negative where
    // char is signed, and must still pass through unchanged.
    out.WriteString("Valdrake \xC3\xA9");
    // A null pointer is written as empty text, which still takes its place in the stream and is
    // read back as such.
    out.WriteString(static_cast<const char*>(nullptr));
    out.WriteString(VString("pilot"));
    out.WriteVector(VisVector_cl(1.25f, -3.0f, 1.0e20f, 0.0f));
    out.WriteColor(VColorRef::FromARGB(0x80FF4020u));
    // The block starts with a zero byte, so code that treated it as text would stop at once.
    const uint8_t raw[3] = {0x00, 0xFF, 0x7F};
    out.WriteBytes(raw, sizeof(raw));
    // One check covers all the writes above, because an error stays set once it is raised.
    ASSERT_FALSE(out.HasError());

    const std::vector<uint8_t> bytes = BytesOf(out);
    VArchive in(bytes.data(), bytes.size());
    EXPECT_TRUE(in.IsLoading());
    // Each bool starts as the opposite of the value expected, so a read that leaves it alone fails
    // the test.
    bool b0 = true, b1 = false;
    int8_t s8 = 0;
    uint8_t u8 = 0;
    int16_t s16 = 0;
    uint16_t u16 = 0;
    int32_t s32 = 0;
    uint32_t u32 = 0;
    int64_t s64 = 0;
    uint64_t u64 = 0;
    float negativeZero = 1.0f, notANumber = 0.0f, denormal = 0.0f;
    double d = 0.0;
    // Starts as "x" to prove that reading empty text clears the old contents.
    VString text, empty("x"), name;
    VisVector_cl vector;
    VColorRef colour;
    uint8_t rawBack[3] = {};
    // The && chain stops at the first failed read, and the assert then ends the test before unread
    // values are compared.
    ASSERT_TRUE(in.ReadBool(b0) && in.ReadBool(b1) && in.ReadS8(s8) && in.ReadU8(u8) && in.ReadS16(s16) &&
                in.ReadU16(u16) && in.ReadS32(s32) && in.ReadU32(u32) && in.ReadS64(s64) && in.ReadU64(u64) &&
                in.ReadFloat(negativeZero) && in.ReadFloat(notANumber) && in.ReadFloat(denormal) &&
                in.ReadDouble(d) && in.ReadString(text) && in.ReadString(empty) && in.ReadString(name) &&
                in.ReadVector(vector) && in.ReadColor(colour) && in.ReadBytes(rawBack, sizeof(rawBack)));
    EXPECT_FALSE(b0);
    EXPECT_TRUE(b1);
    EXPECT_EQ(s8, std::numeric_limits<int8_t>::min());
    EXPECT_EQ(u8, std::numeric_limits<uint8_t>::max());
    EXPECT_EQ(s16, std::numeric_limits<int16_t>::min());
    EXPECT_EQ(u16, std::numeric_limits<uint16_t>::max());
    EXPECT_EQ(s32, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(u32, std::numeric_limits<uint32_t>::max());
    EXPECT_EQ(s64, std::numeric_limits<int64_t>::min());
    EXPECT_EQ(u64, std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(FloatBits(negativeZero), FloatBits(-0.0f));
    EXPECT_EQ(FloatBits(notANumber), FloatBits(nan));
    EXPECT_EQ(denormal, std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(DoubleBits(d), DoubleBits(-1.0e300));
    EXPECT_STREQ(text.AsChar(), "Valdrake \xC3\xA9");
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_STREQ(name.AsChar(), "pilot");
    EXPECT_TRUE(vector == VisVector_cl(1.25f, -3.0f, 1.0e20f, 0.0f));
    EXPECT_EQ(colour.GetARGB(), 0x80FF4020u);
    EXPECT_EQ(std::memcmp(rawBack, raw, sizeof(raw)), 0);
    // Nothing left over means that the reads together took exactly as many bytes as the writes
    // produced.
    EXPECT_EQ(in.GetRemaining(), 0u);
    EXPECT_FALSE(in.HasError());
}

// Compares against fixed bytes, since a round trip alone would still pass if the writer and the
// reader shared the same mistake.
TEST(VArchive, WritesLittleEndianInTheDocumentedLayout)
{
    VArchive out;
    WriteSampleRecord(out);
    // Text has a 32-bit count and no terminator, so "heli" takes 4 + 4 = 8 bytes. The whole record
    // comes to 75 bytes, the last four being the colour.
    const std::vector<uint8_t> expected = {
        0x01,                                            // true
        0xFB,                                            // -5
        0xC8,                                            // 200
        0xD0, 0x8A,                                      // -30000 = 0x8AD0
        0x60, 0xEA,                                      // 60000 = 0xEA60
        0x00, 0x6C, 0xCA, 0x88,                          // -2000000000 = 0x88CA6C00
        0x00, 0x28, 0x6B, 0xEE,                          // 4000000000 = 0xEE6B2800
        0x00, 0x00, 0x7C, 0x1D, 0xAF, 0x93, 0x19, 0x83,  // -9e18 = 0x831993AF1D7C0000
        0x00, 0x00, 0x08, 0xC5, 0xA1, 0xD8, 0xCC, 0xF9,  // 1.8e19 = 0xF9CCD8A1C5080000
        0x00, 0x00, 0xC0, 0x3F,                          // 1.5f = 0x3FC00000
        0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0xBF,  // -0.1 = 0xBFB999999999999A
        0x04, 0x00, 0x00, 0x00, 'h', 'e', 'l', 'i',      // count, then the bytes
        0x00, 0x00, 0x00, 0x00,                          // empty text: count only
        0x00, 0x00, 0x80, 0x3F,                          // x 1.0
        0x00, 0x00, 0x00, 0xC0,                          // y -2.0
        0x00, 0x00, 0x60, 0x40,                          // z 3.5
        0x00, 0x00, 0x00, 0x00,                          // w 0.0
        0x1E, 0x14, 0x0A, 0x28,                          // 0x280A141E: blue, green, red, alpha
    };
    EXPECT_EQ(BytesOf(out), expected);
    // While saving, the position is the number of bytes written so far.
    EXPECT_EQ(out.GetPosition(), expected.size());
}

// Exact == on the float and double is right here, because their bits are stored and no rounding
// takes place.
TEST(VArchive, OperatorFormsReadBackWhatTheyWrote)
{
    VArchive out;
    WriteSampleRecord(out);
    const std::vector<uint8_t> bytes = BytesOf(out);
    VArchive in(bytes.data(), bytes.size());
    cSampleRecord record;
    record.ReadFrom(in);
    EXPECT_FALSE(in.HasError());
    EXPECT_TRUE(record.flag);
    EXPECT_EQ(record.s8, -5);
    EXPECT_EQ(record.u8, 200);
    EXPECT_EQ(record.s16, -30000);
    EXPECT_EQ(record.u16, 60000);
    EXPECT_EQ(record.s32, -2000000000);
    EXPECT_EQ(record.u32, 4000000000u);
    EXPECT_EQ(record.s64, -9000000000000000000LL);
    EXPECT_EQ(record.u64, 18000000000000000000ULL);
    EXPECT_EQ(record.f, 1.5f);
    EXPECT_EQ(record.d, -0.1);
    EXPECT_STREQ(record.text.AsChar(), "heli");
    EXPECT_TRUE(record.empty.IsEmpty());
    EXPECT_TRUE(record.vector == VisVector_cl(1.0f, -2.0f, 3.5f, 0.0f));
    // The components 10, 20, 30, 40 are 0x0A, 0x14, 0x1E, 0x28, and alpha moves to the top byte.
    EXPECT_EQ(record.colour.GetARGB(), 0x280A141Eu);

    VArchive chars;
    // char is a type of its own, distinct from int8_t and uint8_t. Without an overload for it, 'A'
    // would be promoted to int and take four bytes instead of one.
    chars << 'A';
    ASSERT_EQ(chars.GetSize(), 1u);
    char back = 0;
    VArchive charsIn(chars.GetData(), chars.GetSize());
    charsIn >> back;
    EXPECT_EQ(back, 'A');
}

// Every cut of a valid record fails cleanly: an error, no read outside the buffer (the bytes
// are copied into a block of exactly that size, so the sanitizer sees any overrun), zeros after.
TEST(VArchive, TruncatedInputSetsTheErrorAndNeverReadsPastTheEnd)
{
    VArchive out;
    WriteSampleRecord(out);
    const std::vector<uint8_t> full = BytesOf(out);
    // The loop stops one short of the full size, so even the longest cut lacks the last byte of
    // the colour and must fail.
    for (size_t cut = 0; cut < full.size(); ++cut)
    {
        SCOPED_TRACE(cut);
        const std::vector<uint8_t> bytes(full.begin(), full.begin() + static_cast<ptrdiff_t>(cut));
        VArchive in(bytes.data(), bytes.size());
        cSampleRecord record;
        // The operator chain does not stop at the failing read; the reads after it still run and
        // have to deliver zeros.
        record.ReadFrom(in);
        EXPECT_TRUE(in.HasError());
        EXPECT_LE(in.GetPosition(), bytes.size());
        // Whatever the cut reached reads as zero: the colour always, the vector unless complete.
        EXPECT_EQ(record.colour.GetARGB(), 0u);
        // The colour begins at 75 - 4 = 71. A cut at 70 leaves 15 of the vector's 16 bytes and the
        // whole vector must read as zero, not just its last component; cuts 71 to 74 leave it
        // complete.
        const size_t colourStart = full.size() - 4;
        if (cut < colourStart)
            EXPECT_TRUE(record.vector == VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f));
        else
            EXPECT_TRUE(record.vector == VisVector_cl(1.0f, -2.0f, 3.5f, 0.0f));
    }
}

// A bool byte other than 0 or 1, here 2, raises the error. The four bytes behind it hold a valid
// 42, yet later reads must not return it.
TEST(VArchive, ErrorIsStickyEvenWhenBytesRemain)
{
    const uint8_t bytes[] = {0x02, 0x2A, 0x00, 0x00, 0x00};  // a bool byte of 2, then 42
    VArchive in(bytes, sizeof(bytes));
    bool flag = true;
    EXPECT_FALSE(in.ReadBool(flag));
    EXPECT_FALSE(flag);
    EXPECT_TRUE(in.HasError());
    uint32_t value = 99;
    EXPECT_FALSE(in.ReadU32(value));
    EXPECT_EQ(value, 0u);
    // Filled with 0xAA to show that a failed ReadBytes clears the whole buffer, so a caller that
    // ignores the result does not see stale data.
    uint8_t raw[2] = {0xAA, 0xAA};
    EXPECT_FALSE(in.ReadBytes(raw, sizeof(raw)));
    EXPECT_EQ(raw[0], 0);
    EXPECT_EQ(raw[1], 0);
}

// Runs each malformed text through both forms of ReadString, the one filling a VString and the one
// filling a char buffer.
TEST(VArchive, RejectsHostileTextCounts)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Each row fails for its own reason. The count 9 has all nine bytes present, so only the limit
    // of 8 can refuse it, while the count 5 is within the limit but has four bytes behind it. The
    // zero byte would make a three-byte text look one character long as a C string.
    const Case cases[] = {
        {"count of 4 GiB", {0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'}},
        {"count past the end", {0x05, 0x00, 0x00, 0x00, 'a', 'b', 'c', 'd'}},
        {"count above the limit", {0x09, 0x00, 0x00, 0x00, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'}},
        {"zero byte inside", {0x03, 0x00, 0x00, 0x00, 'a', 0x00, 'b'}},
        {"count cut short", {0x03, 0x00}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VArchive in(c.bytes.data(), c.bytes.size());
        // The limit belongs to the archive object, so every reader here has to set it again.
        in.SetMaxStringLength(8);
        VString text("previous");
        EXPECT_FALSE(in.ReadString(text));
        EXPECT_TRUE(text.IsEmpty());
        EXPECT_TRUE(in.HasError());

        // A fresh archive is needed, since the first one is now in error and would refuse any
        // text.
        VArchive inBuffer(c.bytes.data(), c.bytes.size());
        inBuffer.SetMaxStringLength(8);
        // Sixteen bytes exceed the limit of 8 plus a terminator, so the refusal cannot come from
        // lack of room.
        char buffer[16] = "previous";
        EXPECT_FALSE(inBuffer.ReadString(buffer, sizeof(buffer)));
        EXPECT_STREQ(buffer, "");
        EXPECT_TRUE(inBuffer.HasError());
    }

    // The limit is inclusive: a count of exactly 8 with eight bytes behind it is accepted.
    const uint8_t atLimit[] = {0x08, 0x00, 0x00, 0x00, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    VArchive in(atLimit, sizeof(atLimit));
    in.SetMaxStringLength(8);
    VString text;
    EXPECT_TRUE(in.ReadString(text));
    EXPECT_STREQ(text.AsChar(), "abcdefgh");
}

// A false return has two meanings: with HasError the stream is broken, without it the text was
// merely cut to fit.
TEST(VArchive, FixedBufferCutsLongTextButStaysInStep)
{
    VArchive out;
    out << "helicopter" << uint32_t(77);
    const std::vector<uint8_t> bytes = BytesOf(out);
    VArchive in(bytes.data(), bytes.size());
    // Room for four letters and the terminator. The six letters of "copter" that do not fit are
    // skipped, so the next read lands on the 77.
    char buffer[5] = {};
    EXPECT_FALSE(in.ReadString(buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "heli");
    EXPECT_FALSE(in.HasError());
    uint32_t next = 0;
    EXPECT_TRUE(in.ReadU32(next));
    EXPECT_EQ(next, 77u);

    VArchive exact(bytes.data(), bytes.size());
    // Ten letters plus the terminator make 11, the smallest buffer that takes the text whole.
    char roomy[11] = {};
    EXPECT_TRUE(exact.ReadString(roomy, sizeof(roomy)));
    EXPECT_STREQ(roomy, "helicopter");
}

// ReadCount takes the smallest size an element can have and checks the count against the bytes
// left, so a caller can size a container from the result.
TEST(VArchive, ReadCountRefusesMoreElementsThanTheBytesLeft)
{
    VArchive out;
    out << uint32_t(3) << uint32_t(1) << uint32_t(2) << uint32_t(3);
    const std::vector<uint8_t> bytes = BytesOf(out);
    {
        VArchive in(bytes.data(), bytes.size());
        uint32_t count = 0;
        // Three elements of 4 bytes need 12, exactly what follows the count, so the boundary
        // itself is accepted.
        EXPECT_TRUE(in.ReadCount(count, 4));
        EXPECT_EQ(count, 3u);
    }
    {
        VArchive in(bytes.data(), bytes.size());
        uint32_t count = 0;
        EXPECT_FALSE(in.ReadCount(count, 8));  // three 8-byte elements need 24 bytes; 12 are left
        EXPECT_EQ(count, 0u);
        EXPECT_TRUE(in.HasError());
    }
    const uint8_t hostile[] = {0xFF, 0xFF, 0xFF, 0xFF};
    VArchive in(hostile, sizeof(hostile));
    uint32_t count = 0;
    // No bytes follow the count, so even one-byte elements cannot be there.
    EXPECT_FALSE(in.ReadCount(count, 1));
    EXPECT_EQ(count, 0u);
}

// Reading from a saving archive or writing to a loading one sets the error, which then blocks
// later calls in the proper direction too.
TEST(VArchive, UsingTheWrongDirectionIsAnError)
{
    VArchive out;
    uint32_t value = 5;
    EXPECT_FALSE(out.ReadU32(value));
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(out.HasError());
    out.WriteU32(1);  // dropped: the error is sticky
    EXPECT_EQ(out.GetSize(), 0u);

    const uint8_t bytes[] = {1, 2, 3, 4};
    VArchive in(bytes, sizeof(bytes));
    in.WriteU32(7);
    EXPECT_TRUE(in.HasError());
    EXPECT_EQ(bytes[0], 1);

    // A null pointer overrides the size given: the archive counts as empty rather than as holding
    // 100 bytes.
    VArchive empty(nullptr, 100);
    EXPECT_EQ(empty.GetRemaining(), 0u);
    uint8_t byte = 9;
    EXPECT_FALSE(empty.ReadU8(byte));
    EXPECT_EQ(byte, 0);
}

// Infinity and NaN pass through without an error, so code that needs finite numbers must test them
// itself after reading.
TEST(VArchive, ReadsNonFiniteFloatsForTheCallerToCheck)
{
    VArchive out;
    out << std::numeric_limits<float>::infinity() << std::numeric_limits<float>::quiet_NaN();
    const std::vector<uint8_t> bytes = BytesOf(out);
    VArchive in(bytes.data(), bytes.size());
    float a = 0.0f, b = 0.0f;
    EXPECT_TRUE(in.ReadFloat(a));
    EXPECT_TRUE(in.ReadFloat(b));
    EXPECT_TRUE(std::isinf(a));
    EXPECT_TRUE(std::isnan(b));
    EXPECT_FALSE(in.HasError());
}
