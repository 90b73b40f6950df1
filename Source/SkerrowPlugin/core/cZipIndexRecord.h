#pragma once
#include "core/cStringKey64.h"

#include <cstdint>

// One record of an archive's ".index" file: 24 bytes, six little-endian u32 words. The path
// itself is never stored; an entry is found only by the key of the path asked for.
struct cZipIndexRecord
{
    static constexpr uint32_t BYTES = 24;

    cStringKey64 key;
    uint32_t reserved = 0;           // written as 0, never read
    uint32_t offset = 0;             // of the compressed bytes in the ".data" file
    uint32_t uncompressedSize = 0;
    uint32_t compressedSize = 0;

    static cZipIndexRecord Read(const uint8_t* bytes);   // exactly BYTES readable bytes
    void Write(uint8_t* bytes) const;                    // exactly BYTES writable bytes

    // False for a record that no packer writes: its bytes pass the data file's end, it has no
    // compressed bytes, or it claims more output than deflate can give from its input.
    bool IsPlausible(uint64_t dataFileBytes) const;
};
