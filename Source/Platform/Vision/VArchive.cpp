/*
 * Saves and loads plain values in one block of memory, numbers with the low byte first whatever
 * the machine's own order. Every write ends in Put, which appends to a growing buffer, and the
 * reads end in Take or TakeText, which move mPosition forward through the bytes. There are no type
 * marks, so values must be read in the order and with the types they were written. A failure sets
 * mError, and while it is set Put and Take refuse all work, so a caller can do a run of calls and
 * look at the error once.
 */
#include "Vision/VArchive.h"

#include "Vision/VColorRef.h"
#include "Vision/VString.h"
#include "Vision/VisVector_cl.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Saved archives are level and state records; nothing we write comes near this.
constexpr size_t MAX_SAVED_BYTES = size_t(1) << 31;

// Shifts work on the value, not on its memory, so the machine's byte order plays no part: the
// 16-bit 0x1234 gives the bytes 34 12.
template <class Unsigned>
void EncodeLittleEndian(Unsigned value, uint8_t* out)
{
    for (size_t i = 0; i < sizeof(Unsigned); ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Each byte is widened before the shift; a plain uint8_t would be promoted to int, too narrow for
// the upper bytes of a 64-bit value.
template <class Unsigned>
Unsigned DecodeLittleEndian(const uint8_t* in)
{
    Unsigned value = 0;
    for (size_t i = 0; i < sizeof(Unsigned); ++i)
        value |= static_cast<Unsigned>(static_cast<Unsigned>(in[i]) << (8 * i));
    return value;
}

template <class Unsigned>
void PutUnsigned(VArchive& archive, Unsigned value)
{
    uint8_t bytes[sizeof(Unsigned)];
    EncodeLittleEndian(value, bytes);
    archive.WriteBytes(bytes, sizeof(bytes));
}

template <class Unsigned>
bool TakeUnsigned(VArchive& archive, Unsigned& value)
{
    uint8_t bytes[sizeof(Unsigned)];
    if (!archive.ReadBytes(bytes, sizeof(bytes)))
    {
        value = 0;
        return false;
    }
    value = DecodeLittleEndian<Unsigned>(bytes);
    return true;
}

// Left undefined for other sizes, so a value of an unsupported size fails to compile.
template <size_t Size> struct UnsignedOfSize;
template <> struct UnsignedOfSize<1> { using Type = uint8_t; };
template <> struct UnsignedOfSize<2> { using Type = uint16_t; };
template <> struct UnsignedOfSize<4> { using Type = uint32_t; };
template <> struct UnsignedOfSize<8> { using Type = uint64_t; };

// Signed integers and floats travel as the unsigned integer of the same bits.
template <class Value>
void PutBitsOf(VArchive& archive, Value value)
{
    typename UnsignedOfSize<sizeof(Value)>::Type bits;
    std::memcpy(&bits, &value, sizeof(bits));
    PutUnsigned(archive, bits);
}

// After a failed read the bits are 0, so value becomes 0 or 0.0 and never stays uninitialised.
template <class Value>
bool TakeBitsAs(VArchive& archive, Value& value)
{
    typename UnsignedOfSize<sizeof(Value)>::Type bits = 0;
    const bool ok = TakeUnsigned(archive, bits);
    std::memcpy(&value, &bits, sizeof(bits));
    return ok;
}
} // namespace

VArchive::VArchive() = default;

// Borrows the bytes: they must outlive the archive and are not freed by it. Casting const away
// only lets both modes share mData, as Put refuses to write while loading. Null counts as an empty
// archive.
VArchive::VArchive(const void* bytes, size_t size)
    : mData(static_cast<uint8_t*>(const_cast<void*>(bytes))), mSize(bytes ? size : 0), mLoading(true)
{
}

VArchive::~VArchive()
{
    // Only the buffer grown by Put belongs to the archive.
    if (!mLoading)
        std::free(mData);
}

size_t VArchive::GetRemaining() const
{
    return mLoading ? mSize - mPosition : 0;
}

// Appends all of the bytes or none. Writing to a loading archive is an error, even with a count of
// 0.
void VArchive::Put(const void* bytes, size_t count)
{
    if (mError || mLoading)
    {
        mError = true;
        return;
    }
    if (count == 0)
        return;
    // Written as a subtraction because mSize + count could wrap; mSize never passes the limit, so
    // the difference cannot.
    if (!bytes || count > MAX_SAVED_BYTES - mSize)
    {
        mError = true;
        return;
    }
    if (mSize + count > mCapacity)
    {
        size_t capacity = mCapacity < 64 ? 64 : mCapacity;
        // Doubling keeps repeated small writes cheap. With 60 bytes held and 100 to add, 160 are
        // needed and the capacity goes 64, 128, 256.
        while (capacity < mSize + count)
            capacity *= 2;
        uint8_t* grown = static_cast<uint8_t*>(std::realloc(mData, capacity));
        // A failed realloc leaves the old block alive, so mData is kept for the destructor to
        // free.
        if (!grown)
        {
            mError = true;
            return;
        }
        mData = grown;
        mCapacity = capacity;
    }
    std::memcpy(mData + mSize, bytes, count);
    mSize += count;
    mPosition = mSize;
}

// A read that does not fit takes nothing: mPosition stays, the output is zeroed and the error is
// set. For a count above 0, out must not be null.
bool VArchive::Take(void* out, size_t count)
{
    if (mError || !mLoading || count > mSize - mPosition)
    {
        mError = true;
        if (out && count > 0)
            std::memset(out, 0, count);
        return false;
    }
    if (count > 0)
        std::memcpy(out, mData + mPosition, count);
    mPosition += count;
    return true;
}

// Stored as exactly 0 or 1, the only two bytes ReadBool accepts.
void VArchive::WriteBool(bool value) { WriteU8(value ? 1 : 0); }
void VArchive::WriteS8(int8_t value) { PutBitsOf(*this, value); }
void VArchive::WriteU8(uint8_t value) { Put(&value, 1); }
void VArchive::WriteS16(int16_t value) { PutBitsOf(*this, value); }
void VArchive::WriteU16(uint16_t value) { PutUnsigned(*this, value); }
void VArchive::WriteS32(int32_t value) { PutBitsOf(*this, value); }
void VArchive::WriteU32(uint32_t value) { PutUnsigned(*this, value); }
void VArchive::WriteS64(int64_t value) { PutBitsOf(*this, value); }
void VArchive::WriteU64(uint64_t value) { PutUnsigned(*this, value); }
void VArchive::WriteFloat(float value) { PutBitsOf(*this, value); }
void VArchive::WriteDouble(double value) { PutBitsOf(*this, value); }

// A 32-bit length, then the bytes without a terminator: "abc" takes 7 bytes. Null is written as an
// empty text.
void VArchive::WriteString(const char* text)
{
    const size_t length = text ? std::strlen(text) : 0;
    if (length > UINT32_MAX)
    {
        mError = true;
        return;
    }
    WriteU32(static_cast<uint32_t>(length));
    WriteBytes(text, length);
}

void VArchive::WriteString(const VString& text)
{
    WriteU32(static_cast<uint32_t>(text.GetLength()));
    WriteBytes(text.AsChar(), static_cast<size_t>(text.GetLength()));
}

void VArchive::WriteVector(const VisVector_cl& value)
{
    WriteFloat(value.x);
    WriteFloat(value.y);
    WriteFloat(value.z);
    WriteFloat(value.w);
}

void VArchive::WriteColor(const VColorRef& value)
{
    WriteU32(value.GetARGB());
}

void VArchive::WriteBytes(const void* bytes, size_t count)
{
    Put(bytes, count);
}

bool VArchive::ReadBool(bool& value)
{
    uint8_t byte = 0;
    value = false;
    if (!ReadU8(byte))
        return false;
    // Any other byte means the data is damaged or the reads are out of step with the writes.
    if (byte > 1)
    {
        mError = true;
        return false;
    }
    value = byte == 1;
    return true;
}

bool VArchive::ReadS8(int8_t& value) { return TakeBitsAs(*this, value); }
bool VArchive::ReadU8(uint8_t& value) { return Take(&value, 1); }
bool VArchive::ReadS16(int16_t& value) { return TakeBitsAs(*this, value); }
bool VArchive::ReadU16(uint16_t& value) { return TakeUnsigned(*this, value); }
bool VArchive::ReadS32(int32_t& value) { return TakeBitsAs(*this, value); }
bool VArchive::ReadU32(uint32_t& value) { return TakeUnsigned(*this, value); }
bool VArchive::ReadS64(int64_t& value) { return TakeBitsAs(*this, value); }
bool VArchive::ReadU64(uint64_t& value) { return TakeUnsigned(*this, value); }
bool VArchive::ReadFloat(float& value) { return TakeBitsAs(*this, value); }
bool VArchive::ReadDouble(double& value) { return TakeBitsAs(*this, value); }

// On success start points into the archive's own bytes, with no terminator after them, so callers
// copy by length. On failure it is an empty text that can still be copied from.
bool VArchive::TakeText(const char*& start, uint32_t& length)
{
    start = "";
    length = 0;
    uint32_t count = 0;
    if (!ReadU32(count))
        return false;
    // The stored length is checked against the limit and the bytes left before anything relies on
    // it.
    if (count > mMaxStringLength || count > mSize - mPosition)
    {
        mError = true;
        return false;
    }
    const char* text = reinterpret_cast<const char*>(mData + mPosition);
    // A zero byte inside would make the text look shorter to code that reads it as a C string.
    if (count > 0 && std::memchr(text, '\0', count))
    {
        mError = true;
        return false;
    }
    mPosition += count;
    start = text;
    length = count;
    return true;
}

bool VArchive::ReadString(VString& text)
{
    const char* start = nullptr;
    uint32_t length = 0;
    if (!TakeText(start, length) || length > static_cast<uint32_t>(INT32_MAX))
    {
        text.Reset();
        return false;
    }
    text = VString(start, static_cast<int>(length));
    if (text.GetLength() != static_cast<int>(length))
    {
        mError = true;  // could not hold it
        text.Reset();
        return false;
    }
    return true;
}

// A text too long for the buffer is cut and answers false, but mError stays clear and the whole
// text is consumed, so reading can go on. "hello" into 4 bytes leaves "hel". The text is consumed
// even when there is no buffer.
bool VArchive::ReadString(char* buffer, size_t capacity)
{
    const char* start = nullptr;
    uint32_t length = 0;
    const bool taken = TakeText(start, length);
    if (!buffer || capacity == 0)
        return false;
    const size_t copied = length < capacity ? length : capacity - 1;
    std::memcpy(buffer, start, copied);
    buffer[copied] = '\0';
    return taken && copied == length;
}

bool VArchive::ReadVector(VisVector_cl& value)
{
    float components[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool ok = true;
    for (float& component : components)
        ok = ReadFloat(component) && ok;
    // All or nothing: components read before a failure are dropped.
    value = ok ? VisVector_cl(components[0], components[1], components[2], components[3])
               : VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
    return ok;
}

bool VArchive::ReadColor(VColorRef& value)
{
    uint32_t argb = 0;
    const bool ok = ReadU32(argb);
    value = VColorRef::FromARGB(argb);
    return ok;
}

bool VArchive::ReadBytes(void* bytes, size_t count)
{
    if (!bytes && count > 0)
    {
        mError = true;
        return false;
    }
    return Take(bytes, count);
}

// For the element count of a list, checked before the caller makes room for it. With 40 bytes left
// and 16 for each element, 2 is the most that can follow, so 3 is refused. Dividing avoids the
// overflow a product could have. A minBytesEach of 0 skips the check.
bool VArchive::ReadCount(uint32_t& count, size_t minBytesEach)
{
    if (!ReadU32(count))
        return false;
    if (minBytesEach > 0 && count > (mSize - mPosition) / minBytesEach)
    {
        mError = true;
        count = 0;
        return false;
    }
    return true;
}

// Goes through int8_t because the signedness of char differs between platforms. A failed read
// gives 0 and shows only in mError.
VArchive& VArchive::operator>>(char& value)
{
    int8_t signedValue = 0;
    (void)ReadS8(signedValue);
    value = static_cast<char>(signedValue);
    return *this;
}
