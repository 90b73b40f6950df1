#include "core/UncompressEntry.h"

#include <zlib.h>

#include <cstring>
#include <new>

int UncompressEntry(const void* source, uint32_t sourceBytes, void* destination, uint32_t destinationBytes)
{
    z_stream inflater{};
    inflater.next_in = static_cast<Bytef*>(const_cast<void*>(source));
    inflater.avail_in = sourceBytes;
    inflater.next_out = static_cast<Bytef*>(destination);
    inflater.avail_out = destinationBytes;
    int result = inflateInit(&inflater);
    if (result != Z_OK)
        return result;
    result = inflate(&inflater, Z_NO_FLUSH);
    const uLong producedBytes = inflater.total_out;
    inflateEnd(&inflater);
    if (result == Z_STREAM_END)
        return producedBytes == destinationBytes ? Z_OK : Z_DATA_ERROR;   // the rest would be garbage
    if (result == Z_MEM_ERROR || result == Z_DATA_ERROR)
        return result;
    return Z_DATA_ERROR;   // a dictionary, output space too small, or input cut short
}

namespace
{
// Entries up to this size get their whole buffer at once; larger ones grow into it.
constexpr uint32_t GROW_ABOVE_BYTES = 4 * 1024 * 1024;
}

int UncompressEntryGrowing(const void* source, uint32_t sourceBytes, uint32_t expectedBytes,
    std::unique_ptr<uint8_t[]>& out, uint64_t& reservedBytes)
{
    out.reset();
    reservedBytes = 0;
    uint32_t capacity = expectedBytes <= GROW_ABOVE_BYTES ? expectedBytes : GROW_ABOVE_BYTES;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[capacity > 0 ? capacity : 1]);
    if (!buffer)
        return Z_MEM_ERROR;
    reservedBytes = capacity;

    z_stream inflater{};
    inflater.next_in = static_cast<Bytef*>(const_cast<void*>(source));
    inflater.avail_in = sourceBytes;
    int result = inflateInit(&inflater);
    if (result != Z_OK)
        return result;
    uint32_t produced = 0;
    for (;;)
    {
        inflater.next_out = buffer.get() + produced;
        inflater.avail_out = capacity - produced;
        result = inflate(&inflater, Z_NO_FLUSH);
        produced = capacity - inflater.avail_out;
        if (result != Z_OK || inflater.avail_out != 0 || capacity == expectedBytes)
            break;
        // Full but short of the claim: only now is the larger buffer backed by real output.
        const uint32_t grown = capacity > expectedBytes / 2 ? expectedBytes : capacity * 2;
        std::unique_ptr<uint8_t[]> larger(new (std::nothrow) uint8_t[grown]);
        if (!larger)
        {
            inflateEnd(&inflater);
            return Z_MEM_ERROR;
        }
        std::memcpy(larger.get(), buffer.get(), produced);
        buffer = std::move(larger);
        capacity = grown;
        if (capacity > reservedBytes)
            reservedBytes = capacity;
    }
    inflateEnd(&inflater);
    if (result == Z_STREAM_END && produced == expectedBytes)
    {
        out = std::move(buffer);
        return Z_OK;
    }
    if (result == Z_MEM_ERROR)
        return result;
    return Z_DATA_ERROR;   // damaged, cut short, or more or fewer bytes than the record claims
}
