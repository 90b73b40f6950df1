/*
 * Turns an index record into fields and back one byte at a time, so the result depends on neither
 * the machine's byte order nor the buffer's alignment. Read and Write share the same six offsets
 * and must change together. Read accepts any values; IsPlausible is the separate test against the
 * data file's size.
 */
#include "core/cZipIndexRecord.h"

namespace
{
// Deflate's best case is a little under 1032:1; anything above that (plus the zlib
// wrapper's few bytes) is a lie that would make us allocate for nothing.
constexpr uint64_t MAX_INFLATE_RATIO = 1032;
constexpr uint64_t ZLIB_WRAPPER_BYTES = 64;

uint32_t ReadU32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void WriteU32(uint32_t value, uint8_t* bytes)
{
    bytes[0] = uint8_t(value);
    bytes[1] = uint8_t(value >> 8);
    bytes[2] = uint8_t(value >> 16);
    bytes[3] = uint8_t(value >> 24);
}
}

cZipIndexRecord cZipIndexRecord::Read(const uint8_t* bytes)
{
    cZipIndexRecord record;
    record.key = cStringKey64(ReadU32(bytes), ReadU32(bytes + 4));
    record.reserved = ReadU32(bytes + 8);
    record.offset = ReadU32(bytes + 12);
    record.uncompressedSize = ReadU32(bytes + 16);
    record.compressedSize = ReadU32(bytes + 20);
    return record;
}

void cZipIndexRecord::Write(uint8_t* bytes) const
{
    WriteU32(key.first, bytes);
    WriteU32(key.second, bytes + 4);
    WriteU32(reserved, bytes + 8);
    WriteU32(offset, bytes + 12);
    WriteU32(uncompressedSize, bytes + 16);
    WriteU32(compressedSize, bytes + 20);
}

bool cZipIndexRecord::IsPlausible(uint64_t dataFileBytes) const
{
    if (compressedSize == 0)
        return false;
    // Summed in 64 bits: in 32 bits, offset 0xFFFFFFF0 plus 0x20 bytes would wrap to 0x10 and
    // pass.
    if (uint64_t(offset) + compressedSize > dataFileBytes)
        return false;
    // For example, 10 compressed bytes may claim up to 10 * 1032 + 64 = 10384 bytes.
    return uint64_t(uncompressedSize) <= uint64_t(compressedSize) * MAX_INFLATE_RATIO + ZLIB_WRAPPER_BYTES;
}
