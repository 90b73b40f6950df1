#pragma once
#include <cstddef>
#include <cstdint>

class VString;
class VisVector_cl;
class VColorRef;

// Little-endian binary archive: saving appends to a buffer it owns, loading reads a buffer the
// caller keeps alive for the archive's lifetime. Errors are sticky: after a read past the end,
// a malformed value or a write that could not grow the buffer, every read gives zeros (empty
// text) and every write is dropped, so a caller may check HasError() once at the end.
//
// Layout: integers and floats little-endian at their own width, bool one byte (0 or 1),
// text a u32 byte count then the bytes (no terminator), VisVector_cl four floats x y z w,
// VColorRef one u32 0xAARRGGBB.
class VArchive
{
public:
    static constexpr uint32_t DEFAULT_MAX_STRING_LENGTH = 1u << 20;

    VArchive();                                  // saving
    VArchive(const void* bytes, size_t size);    // loading
    ~VArchive();
    VArchive(const VArchive&) = delete;
    VArchive& operator=(const VArchive&) = delete;

    bool IsLoading() const { return mLoading; }
    bool IsSaving() const { return !mLoading; }
    bool HasError() const { return mError; }
    void SetError() { mError = true; }           // for callers that find a read value out of range

    size_t GetPosition() const { return mPosition; }     // bytes read or written so far
    size_t GetRemaining() const;                         // loading: bytes not yet read
    const uint8_t* GetData() const { return mData; }     // saving: what was written; loading: the source
    size_t GetSize() const { return mSize; }

    // Longest text a read accepts; longer counts are an error.
    void SetMaxStringLength(uint32_t maxLength) { mMaxStringLength = maxLength; }

    void WriteBool(bool value);
    void WriteS8(int8_t value);
    void WriteU8(uint8_t value);
    void WriteS16(int16_t value);
    void WriteU16(uint16_t value);
    void WriteS32(int32_t value);
    void WriteU32(uint32_t value);
    void WriteS64(int64_t value);
    void WriteU64(uint64_t value);
    void WriteFloat(float value);
    void WriteDouble(double value);
    void WriteString(const char* text);           // null is written as empty
    void WriteString(const VString& text);
    void WriteVector(const VisVector_cl& value);
    void WriteColor(const VColorRef& value);
    void WriteBytes(const void* bytes, size_t count);

    // Each answers false (and gives zero / empty) once the archive is in error.
    [[nodiscard]] bool ReadBool(bool& value);     // a byte other than 0 or 1 is an error
    [[nodiscard]] bool ReadS8(int8_t& value);
    [[nodiscard]] bool ReadU8(uint8_t& value);
    [[nodiscard]] bool ReadS16(int16_t& value);
    [[nodiscard]] bool ReadU16(uint16_t& value);
    [[nodiscard]] bool ReadS32(int32_t& value);
    [[nodiscard]] bool ReadU32(uint32_t& value);
    [[nodiscard]] bool ReadS64(int64_t& value);
    [[nodiscard]] bool ReadU64(uint64_t& value);
    [[nodiscard]] bool ReadFloat(float& value);   // any bit pattern, NaN included: range-check it
    [[nodiscard]] bool ReadDouble(double& value);
    // A count above the limit or the bytes left, or a zero byte inside the text, is an error.
    [[nodiscard]] bool ReadString(VString& text);
    // Into a fixed buffer, always terminated. Text that does not fit is cut and false is
    // answered, but the archive stays in step and is not put in error.
    [[nodiscard]] bool ReadString(char* buffer, size_t capacity);
    [[nodiscard]] bool ReadVector(VisVector_cl& value);
    [[nodiscard]] bool ReadColor(VColorRef& value);
    [[nodiscard]] bool ReadBytes(void* bytes, size_t count);
    // A u32 element count, checked against what remains when each element takes at least
    // `minBytesEach` bytes, so a hostile count cannot make the caller reserve a huge array.
    [[nodiscard]] bool ReadCount(uint32_t& count, size_t minBytesEach);

    VArchive& operator<<(bool value) { WriteBool(value); return *this; }
    VArchive& operator<<(char value) { WriteS8(static_cast<int8_t>(value)); return *this; }
    VArchive& operator<<(int8_t value) { WriteS8(value); return *this; }
    VArchive& operator<<(uint8_t value) { WriteU8(value); return *this; }
    VArchive& operator<<(int16_t value) { WriteS16(value); return *this; }
    VArchive& operator<<(uint16_t value) { WriteU16(value); return *this; }
    VArchive& operator<<(int32_t value) { WriteS32(value); return *this; }
    VArchive& operator<<(uint32_t value) { WriteU32(value); return *this; }
    VArchive& operator<<(int64_t value) { WriteS64(value); return *this; }
    VArchive& operator<<(uint64_t value) { WriteU64(value); return *this; }
    VArchive& operator<<(float value) { WriteFloat(value); return *this; }
    VArchive& operator<<(double value) { WriteDouble(value); return *this; }
    VArchive& operator<<(const char* text) { WriteString(text); return *this; }
    VArchive& operator<<(const VString& text) { WriteString(text); return *this; }
    VArchive& operator<<(const VisVector_cl& value) { WriteVector(value); return *this; }
    VArchive& operator<<(const VColorRef& value) { WriteColor(value); return *this; }

    VArchive& operator>>(bool& value) { (void)ReadBool(value); return *this; }
    VArchive& operator>>(char& value);
    VArchive& operator>>(int8_t& value) { (void)ReadS8(value); return *this; }
    VArchive& operator>>(uint8_t& value) { (void)ReadU8(value); return *this; }
    VArchive& operator>>(int16_t& value) { (void)ReadS16(value); return *this; }
    VArchive& operator>>(uint16_t& value) { (void)ReadU16(value); return *this; }
    VArchive& operator>>(int32_t& value) { (void)ReadS32(value); return *this; }
    VArchive& operator>>(uint32_t& value) { (void)ReadU32(value); return *this; }
    VArchive& operator>>(int64_t& value) { (void)ReadS64(value); return *this; }
    VArchive& operator>>(uint64_t& value) { (void)ReadU64(value); return *this; }
    VArchive& operator>>(float& value) { (void)ReadFloat(value); return *this; }
    VArchive& operator>>(double& value) { (void)ReadDouble(value); return *this; }
    VArchive& operator>>(VString& text) { (void)ReadString(text); return *this; }
    VArchive& operator>>(VisVector_cl& value) { (void)ReadVector(value); return *this; }
    VArchive& operator>>(VColorRef& value) { (void)ReadColor(value); return *this; }

private:
    bool Take(void* out, size_t count);          // loading: copy `count` bytes or fail (sticky)
    void Put(const void* bytes, size_t count);   // saving: append or fail (sticky)
    bool TakeText(const char*& start, uint32_t& length);

    uint8_t* mData = nullptr;    // saving: owned; loading: the caller's bytes
    size_t mSize = 0;
    size_t mCapacity = 0;
    size_t mPosition = 0;
    uint32_t mMaxStringLength = DEFAULT_MAX_STRING_LENGTH;
    bool mLoading = false;
    bool mError = false;
};
