#include "core/UncompressEntry.h"

#include <zlib.h>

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
