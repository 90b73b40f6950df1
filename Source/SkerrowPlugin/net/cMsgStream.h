#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "net/eMsgEntityClass.h"

class VString;
class VisBaseEntity_cl;
class VisVector_cl;
class VisQuaternion_cl;
class cEntityHandle;

// Byte-aligned little-endian buffer for game packets and messages. Every write and read
// is bounds-checked: a write that does not fit writes nothing and sets the write error,
// a read past the written bytes reads nothing and sets the read error. Both errors are
// sticky until Reset, so a message or packet is checked once after reading it whole,
// and a reader never acts on bytes that were not there. A failed read leaves its
// target unchanged.
class cMsgStream
{
public:
    static constexpr uint8_t ESCAPE_TIMESTAMP = 27;     // the connection layer's time-stamp id
    static constexpr uint32_t MAX_STRING_BYTES = 255;   // one length byte
    static constexpr uint32_t MAX_BYTES_FIELD = 4096;   // no packet carries a larger blob

    // An empty stream with room for `size` bytes, all zero.
    explicit cMsgStream(uint32_t size);
    // A received packet: a copy of the bytes, ready to be read from the start.
    cMsgStream(const void* bytes, uint32_t count);
    ~cMsgStream();
    cMsgStream(const cMsgStream&) = delete;
    cMsgStream& operator=(const cMsgStream&) = delete;

    // Both positions back to 0 and both errors cleared; the bytes stay.
    void Reset();

    uint32_t GetSize() const { return mSize; }
    uint32_t GetWritePos() const { return mWritePos; }
    uint32_t GetReadPos() const { return mReadPos; }
    // Bytes written and not yet read.
    uint32_t GetRemaining() const { return mWritePos - mReadPos; }
    const uint8_t* GetData() const { return mBuffer.get(); }
    bool HasReadError() const { return mReadError; }
    bool HasWriteError() const { return mWriteError; }
    // A reader found well-formed bytes that make no sense (a count past its array, an
    // unknown type): the rest of the stream cannot be trusted either.
    void FailRead() { mReadError = true; }
    // Drops everything written from `position` on and clears the write error: a message
    // that did not fit leaves no half behind. Positions past the written end are ignored.
    void RewindWrite(uint32_t position);
    // The next byte without consuming it; false at the end (no error is set).
    [[nodiscard]] bool PeekU8(uint8_t& value) const;

    bool WriteRaw(const void* bytes, uint32_t count);
    bool ReadRaw(void* bytes, uint32_t count);

    // Widths are counts of bits as the catalogue gives them for each field.
    bool WriteBool(bool value);
    bool WriteU8(uint32_t value);                          // low 8 bits
    bool WriteUInt16(uint16_t value, uint32_t widthBits);  // 2 bytes above 8 bits, else 1
    bool WriteU32W(uint32_t value, uint32_t widthBits);    // 4 bytes above 8 bits, else 1
    bool WriteUInt(uint32_t value, uint32_t bits);         // 1..4 bytes: ceil(bits / 8), at most 4
    bool WriteU32(uint32_t value);
    bool WriteU64(uint64_t value);
    bool WriteF32(float value);
    bool WriteBlock16(const VisVector_cl& value);
    bool WriteBlock16(const VisQuaternion_cl& value);
    // With the flag: escape byte, 4 bytes of the connection layer's time, then the value.
    bool WriteEscByte(uint8_t value, bool timestamp);
    // The low 16 bits of the entity's network id; 0 when the handle does not resolve.
    bool WriteEntity(const cEntityHandle& entity);
    // Form 0, one length byte, the bytes. A text past 255 bytes is cut to 255.
    bool WriteString(const char* text);
    bool WriteString(const VString& text);
    bool WriteBytes(const void* bytes, uint32_t count);    // u32 count, then the bytes
    // A player's record: peer identifier, platform user id (memory order), name.
    bool WritePeerRecord(uint64_t peerId, uint64_t platformUserId, const VString& name);

    bool ReadBool(bool& value);
    bool ReadU8(uint8_t& value);
    bool ReadU8(uint32_t& value);
    bool ReadUInt16(uint16_t& value, uint32_t widthBits);
    bool ReadU32W(uint32_t& value, uint32_t widthBits);
    bool ReadUInt(uint32_t& value, uint32_t bits);
    bool ReadU32(uint32_t& value);
    bool ReadU64(uint64_t& value);
    // Floats must be finite: nothing a peer sends is NaN or infinite.
    bool ReadF32(float& value);
    bool ReadBlock16(VisVector_cl& value);
    bool ReadBlock16(VisQuaternion_cl& value);
    // Without the escape byte the time is the connection layer's current time.
    bool ReadEscByte(uint8_t& value, uint32_t& timeMs);
    // No entity, an unknown id or an entity of another class give the empty handle.
    bool ReadEntity(cEntityHandle& entity, eMsgEntityClass accepted = eMsgEntityClass::PhysXEntity);
    // Form 1 (a registered id) is read whole and leaves the text as it was.
    bool ReadString(VString& text);
    // Into a fixed buffer (terminated); a longer text is cut to fit.
    bool ReadString(char* text, uint32_t capacity);
    // A count above maxCount or above what remains is malformed.
    bool ReadBytes(std::vector<uint8_t>& bytes, uint32_t maxCount = MAX_BYTES_FIELD);
    bool ReadPeerRecord(uint64_t& peerId, uint64_t& platformUserId, VString& name);

    // How entities are named across peers: set by the network entity table. Unset, every
    // entity travels as 0 and arrives as none.
    static uint32_t (*sNetIdOfEntity)(const VisBaseEntity_cl* entity);   // 0 when it has none
    static VisBaseEntity_cl* (*sEntityOfNetId)(uint32_t netId);          // physics entities only
    // The connection layer's clock in milliseconds; unset reads as 0.
    static uint32_t (*sCurrentTimeMs)();

private:
    // Four floats of a block16; non-finite values fail the read like a short one.
    bool ReadFiniteBlock16(float (&values)[4]);
    bool CanWrite(uint32_t count);
    bool CanRead(uint32_t count);
    bool WriteLE(uint64_t value, uint32_t byteCount);
    bool ReadLE(uint64_t& value, uint32_t byteCount);
    bool ReadLE32(uint32_t& value, uint32_t byteCount);  // byteCount at most 4
    // Reads the string's form and length; false when the text should be left as it is.
    bool ReadStringHeader(uint32_t& length, bool& inlineText);

    std::unique_ptr<uint8_t[]> mBuffer;
    uint32_t mSize = 0;
    uint32_t mWritePos = 0;
    uint32_t mReadPos = 0;
    bool mReadError = false;
    bool mWriteError = false;
};
