/*
 * Serialises game message fields into one fixed-size buffer and reads them back in the same order.
 * Writers advance mWritePos and readers advance mReadPos, with 0 <= mReadPos <= mWritePos <= mSize
 * throughout, and the bounds checks rely on that order. Integers pass through WriteLE and ReadLE,
 * while blocks and text go through WriteRaw and ReadRaw. No field names or widths are stored, so
 * both peers must call matching methods with matching widths. Entities and time stamps depend on
 * three static hooks that all streams share.
 */
#include "net/cMsgStream.h"

#include <cmath>
#include <cstring>

#include "Vision/VString.h"
#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisQuaternion_cl.h"
#include "Vision/VisVector_cl.h"
#include "entities/cEntityHandle.h"
#include "entities/cRefTargetEntity.h"

static_assert(sizeof(VisVector_cl) == 16 && sizeof(VisQuaternion_cl) == 16, "block16 copies four floats raw");

// All three hooks start null and are tested before each call, so a stream also works before they
// are set.
uint32_t (*cMsgStream::sNetIdOfEntity)(const VisBaseEntity_cl*) = nullptr;
VisBaseEntity_cl* (*cMsgStream::sEntityOfNetId)(uint32_t) = nullptr;
uint32_t (*cMsgStream::sCurrentTimeMs)() = nullptr;

namespace
{
// Rounds up to whole bytes: 0 to 8 bits give 1, 17 bits give 3, and anything above 24 gives 4.
uint32_t BytesForWidth(uint32_t bits)
{
    if (bits <= 8)
        return 1;
    if (bits <= 16)
        return 2;
    if (bits <= 24)
        return 3;
    return 4;
}

uint32_t CurrentTimeMs()
{
    return cMsgStream::sCurrentTimeMs ? cMsgStream::sCurrentTimeMs() : 0;
}

bool IsFinite(const float* values, int count)
{
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}
} // namespace

// The trailing () zeroes the buffer. Size 0 still allocates one byte, but mSize stays 0, so no
// byte can be written.
cMsgStream::cMsgStream(uint32_t size) : mBuffer(new uint8_t[size ? size : 1]()), mSize(size)
{
}

cMsgStream::cMsgStream(const void* bytes, uint32_t count) : cMsgStream(count)
{
    if (bytes && count)
        std::memcpy(mBuffer.get(), bytes, count);
    // With a null source the zeroed buffer stays unreadable, because reads stop at mWritePos.
    mWritePos = bytes ? count : 0;
}

cMsgStream::~cMsgStream() = default;

// This empties the stream rather than restarting a read: with mWritePos at 0, the old bytes can no
// longer be read.
void cMsgStream::Reset()
{
    mWritePos = 0;
    mReadPos = 0;
    mReadError = false;
    mWriteError = false;
}

// Take GetWritePos before a message and pass it here if the message fails. If it began at 40 and
// failed at 52, writing resumes at 40.
void cMsgStream::RewindWrite(uint32_t position)
{
    if (position > mWritePos)
        return;
    mWritePos = position;
    mWriteError = false;
    // Without this clamp the unsigned mWritePos - mReadPos would wrap to a huge count and CanRead
    // would accept it.
    if (mReadPos > mWritePos)
        mReadPos = mWritePos;
}

bool cMsgStream::PeekU8(uint8_t& value) const
{
    if (mReadError || mReadPos >= mWritePos)
        return false;
    value = mBuffer[mReadPos];
    return true;
}

bool cMsgStream::CanWrite(uint32_t count)
{
    // Comparing with the space left avoids overflow: at position 98 of 100, adding a count of
    // 0xFFFFFFFF would wrap to 97 and seem to fit.
    if (mWriteError || count > mSize - mWritePos)
    {
        mWriteError = true;
        return false;
    }
    return true;
}

bool cMsgStream::CanRead(uint32_t count)
{
    if (mReadError || count > mWritePos - mReadPos)
    {
        mReadError = true;
        return false;
    }
    return true;
}

bool cMsgStream::WriteRaw(const void* bytes, uint32_t count)
{
    if (!CanWrite(count))
        return false;
    // A zero count may come with a null pointer, as from WriteString(nullptr), and memcpy must not
    // be given one.
    if (count)
        std::memcpy(mBuffer.get() + mWritePos, bytes, count);
    mWritePos += count;
    return true;
}

bool cMsgStream::ReadRaw(void* bytes, uint32_t count)
{
    if (!CanRead(count))
        return false;
    if (count)
        std::memcpy(bytes, mBuffer.get() + mReadPos, count);
    mReadPos += count;
    return true;
}

// Shifting makes the byte order independent of the host: 0x1234 in two bytes is stored as 34 12.
// Higher bytes of the value are dropped.
bool cMsgStream::WriteLE(uint64_t value, uint32_t byteCount)
{
    if (!CanWrite(byteCount))
        return false;
    uint8_t* out = mBuffer.get() + mWritePos;
    for (uint32_t i = 0; i < byteCount; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
    mWritePos += byteCount;
    return true;
}

bool cMsgStream::ReadLE(uint64_t& value, uint32_t byteCount)
{
    if (!CanRead(byteCount))
        return false;
    const uint8_t* in = mBuffer.get() + mReadPos;
    uint64_t assembled = 0;
    // The cast comes before the shift because a 32-bit operand could not be shifted by 32 or more
    // for the upper half of a 64-bit value.
    for (uint32_t i = 0; i < byteCount; ++i)
        assembled |= static_cast<uint64_t>(in[i]) << (8 * i);
    mReadPos += byteCount;
    value = assembled;
    return true;
}

bool cMsgStream::ReadLE32(uint32_t& value, uint32_t byteCount)
{
    uint64_t raw = 0;
    if (!ReadLE(raw, byteCount))
        return false;
    value = static_cast<uint32_t>(raw);
    return true;
}

bool cMsgStream::WriteBool(bool value) { return WriteLE(value ? 1 : 0, 1); }
bool cMsgStream::WriteU8(uint32_t value) { return WriteLE(value & 0xffu, 1); }
bool cMsgStream::WriteUInt16(uint16_t value, uint32_t widthBits) { return WriteLE(value, widthBits > 8 ? 2 : 1); }
// Unlike WriteUInt, a width of 9 to 24 bits still takes four bytes here, so the two are not
// interchangeable on the wire.
bool cMsgStream::WriteU32W(uint32_t value, uint32_t widthBits) { return WriteLE(value, widthBits > 8 ? 4 : 1); }
bool cMsgStream::WriteUInt(uint32_t value, uint32_t bits) { return WriteLE(value, BytesForWidth(bits)); }
bool cMsgStream::WriteU32(uint32_t value) { return WriteLE(value, 4); }
bool cMsgStream::WriteU64(uint64_t value) { return WriteLE(value, 8); }

bool cMsgStream::WriteF32(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return WriteLE(bits, 4);
}

bool cMsgStream::WriteBlock16(const VisVector_cl& value)
{
    // Copying by component fixes the order as x, y, z, w, whatever the member order of the class.
    const float values[4] = {value.x, value.y, value.z, value.w};
    return WriteRaw(values, 16);
}

bool cMsgStream::WriteBlock16(const VisQuaternion_cl& value)
{
    const float values[4] = {value.x, value.y, value.z, value.w};
    return WriteRaw(values, 16);
}

bool cMsgStream::WriteEscByte(uint8_t value, bool timestamp)
{
    if (!timestamp)
        return WriteLE(value, 1);
    // Reserves all six bytes (1 + 4 + 1) first, so the escaped form is written whole or not at
    // all. A value sent without the flag must differ from ESCAPE_TIMESTAMP, which ReadEscByte
    // takes as the escape.
    if (!CanWrite(6))
        return false;
    WriteLE(ESCAPE_TIMESTAMP, 1);
    WriteLE(CurrentTimeMs(), 4);
    return WriteLE(value, 1);
}

bool cMsgStream::WriteEntity(const cEntityHandle& entity)
{
    uint32_t netId = 0;
    if (const cRefTargetEntity* target = entity.Get(); target && sNetIdOfEntity)
        netId = sNetIdOfEntity(target);
    return WriteLE(netId & 0xffffu, 2);
}

bool cMsgStream::WriteString(const char* text)
{
    const size_t fullLength = text ? std::strlen(text) : 0;
    const uint32_t length = fullLength > MAX_STRING_BYTES ? MAX_STRING_BYTES : static_cast<uint32_t>(fullLength);
    // Checking form, length and text together means that none of the three writes below can fail
    // halfway.
    if (!CanWrite(2 + length))
        return false;
    WriteLE(0, 1);
    WriteLE(length, 1);
    return WriteRaw(text, length);
}

bool cMsgStream::WriteString(const VString& text) { return WriteString(text.AsChar()); }

bool cMsgStream::WriteBytes(const void* bytes, uint32_t count)
{
    // The 4 is subtracted from the space left, not added to count, which could wrap. CanWrite(4)
    // must run first to keep that subtraction from going below zero.
    if (!CanWrite(4) || count > mSize - mWritePos - 4)
    {
        mWriteError = true;
        return false;
    }
    WriteLE(count, 4);
    return WriteRaw(bytes, count);
}

bool cMsgStream::WritePeerRecord(uint64_t peerId, uint64_t platformUserId, const VString& name)
{
    // Each part is checked separately, so if the name does not fit, both ids are already written
    // and RewindWrite is needed to drop them.
    return WriteLE(peerId, 8) && WriteRaw(&platformUserId, 8) && WriteString(name);
}

bool cMsgStream::ReadBool(bool& value)
{
    uint32_t raw = 0;
    if (!ReadLE32(raw, 1))
        return false;
    value = raw != 0;
    return true;
}

bool cMsgStream::ReadU8(uint8_t& value)
{
    uint32_t raw = 0;
    if (!ReadLE32(raw, 1))
        return false;
    value = static_cast<uint8_t>(raw);
    return true;
}

bool cMsgStream::ReadUInt16(uint16_t& value, uint32_t widthBits)
{
    uint32_t raw = 0;
    if (!ReadLE32(raw, widthBits > 8 ? 2 : 1))
        return false;
    value = static_cast<uint16_t>(raw);
    return true;
}

bool cMsgStream::ReadU8(uint32_t& value) { return ReadLE32(value, 1); }
bool cMsgStream::ReadU32W(uint32_t& value, uint32_t widthBits) { return ReadLE32(value, widthBits > 8 ? 4 : 1); }
bool cMsgStream::ReadUInt(uint32_t& value, uint32_t bits) { return ReadLE32(value, BytesForWidth(bits)); }
bool cMsgStream::ReadU32(uint32_t& value) { return ReadLE32(value, 4); }
bool cMsgStream::ReadU64(uint64_t& value) { return ReadLE(value, 8); }

bool cMsgStream::ReadF32(float& value)
{
    uint32_t bits = 0;
    if (!ReadLE32(bits, 4))
        return false;
    float read = 0.0f;
    std::memcpy(&read, &bits, 4);
    // The four bytes are already consumed here, but the caller's value is still untouched.
    if (!std::isfinite(read))
    {
        mReadError = true;
        return false;
    }
    value = read;
    return true;
}

bool cMsgStream::ReadFiniteBlock16(float (&values)[4])
{
    if (!ReadRaw(values, 16))
        return false;
    if (!IsFinite(values, 4))
    {
        mReadError = true;
        return false;
    }
    return true;
}

bool cMsgStream::ReadBlock16(VisVector_cl& value)
{
    float values[4];
    if (!ReadFiniteBlock16(values))
        return false;
    value = VisVector_cl(values[0], values[1], values[2], values[3]);
    return true;
}

bool cMsgStream::ReadBlock16(VisQuaternion_cl& value)
{
    float values[4];
    if (!ReadFiniteBlock16(values))
        return false;
    value = VisQuaternion_cl(values[0], values[1], values[2], values[3]);
    return true;
}

bool cMsgStream::ReadEscByte(uint8_t& value, uint32_t& timeMs)
{
    uint8_t first = 0;
    if (!ReadU8(first))
        return false;
    // A first byte other than the escape is the value itself. The bytes 27, E8 03 00 00, 5 give
    // value 5 and time 1000.
    if (first != ESCAPE_TIMESTAMP)
    {
        value = first;
        timeMs = CurrentTimeMs();
        return true;
    }
    uint32_t stamp = 0;
    uint8_t escaped = 0;
    if (!ReadU32(stamp) || !ReadU8(escaped))
        return false;
    value = escaped;
    timeMs = stamp;
    return true;
}

bool cMsgStream::ReadEntity(cEntityHandle& entity, eMsgEntityClass accepted)
{
    uint32_t raw = 0;
    if (!ReadLE32(raw, 2))
        return false;
    // Cleared only once the id has arrived. From here on an id that does not resolve still returns
    // true, so the rest of the message can be read.
    entity = cEntityHandle();
    if (raw == 0 || !sEntityOfNetId)
        return true;
    VisBaseEntity_cl* found = sEntityOfNetId(raw);
    // The IsOfType test must pass before the static_cast below, which checks nothing at run time.
    if (!found || !MsgEntityIsOfClass(found, accepted)
        || !found->IsOfType(V_RUNTIME_CLASS(cRefTargetEntity)))
        return true;
    entity = static_cast<cRefTargetEntity*>(found)->GetHandle();
    return true;
}

bool cMsgStream::ReadStringHeader(uint32_t& length, bool& inlineText)
{
    uint8_t form = 0;
    if (!ReadU8(form))
        return false;
    if (form == 1)
    {
        // A registered id: no text is ever registered, so the target stays as it was.
        uint64_t registeredId = 0;
        if (!ReadU64(registeredId))
            return false;
        inlineText = false;
        length = 0;
        return true;
    }
    if (form != 0)
    {
        mReadError = true;
        return false;
    }
    uint8_t count = 0;
    // Confirming here that the text is present lets both ReadString versions ignore the result of
    // ReadRaw.
    if (!ReadU8(count) || !CanRead(count))
        return false;
    inlineText = true;
    length = count;
    return true;
}

bool cMsgStream::ReadString(VString& text)
{
    uint32_t length = 0;
    bool inlineText = false;
    if (!ReadStringHeader(length, inlineText))
        return false;
    if (!inlineText)
        return true;
    char scratch[MAX_STRING_BYTES + 1];
    ReadRaw(scratch, length);
    scratch[length] = '\0';
    text = scratch;
    return true;
}

bool cMsgStream::ReadString(char* text, uint32_t capacity)
{
    uint32_t length = 0;
    bool inlineText = false;
    if (!ReadStringHeader(length, inlineText))
        return false;
    if (!inlineText)
        return true;
    char scratch[MAX_STRING_BYTES + 1];
    ReadRaw(scratch, length);
    // Tested after the read, so the text is consumed even without a target and the next field
    // starts in the right place.
    if (!text || capacity == 0)
        return true;
    // Leaves room for the terminator: with capacity 8, a text of 10 keeps 7 bytes and a text of 7
    // fits whole.
    const uint32_t kept = length < capacity ? length : capacity - 1;
    std::memcpy(text, scratch, kept);
    text[kept] = '\0';
    return true;
}

bool cMsgStream::ReadBytes(std::vector<uint8_t>& bytes, uint32_t maxCount)
{
    uint32_t count = 0;
    if (!ReadU32(count))
        return false;
    // Both limits are checked before assign allocates, so a false count cannot cause a large
    // allocation.
    if (count > maxCount || !CanRead(count))
    {
        mReadError = true;
        return false;
    }
    bytes.assign(mBuffer.get() + mReadPos, mBuffer.get() + mReadPos + count);
    mReadPos += count;
    return true;
}

bool cMsgStream::ReadPeerRecord(uint64_t& peerId, uint64_t& platformUserId, VString& name)
{
    uint64_t readPeerId = 0;
    uint64_t readUserId = 0;
    // The name is read last and the ids go into locals, so a failure at any point leaves all three
    // targets unchanged.
    if (!ReadU64(readPeerId) || !ReadRaw(&readUserId, 8) || !ReadString(name))
        return false;
    peerId = readPeerId;
    platformUserId = readUserId;
    return true;
}
