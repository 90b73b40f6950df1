#pragma once
#include <cstdint>
#include <memory>

// Inflates one whole zlib stream (window bits 15) into a buffer of exactly the entry's size.
// Z_OK (0) only when the stream ended exactly at the destination's end; a short source or a too small destination answers
// Z_DATA_ERROR, as do a preset dictionary and a damaged stream; Z_MEM_ERROR passes through.
int UncompressEntry(const void* source, uint32_t sourceBytes, void* destination, uint32_t destinationBytes);

// As UncompressEntry, into a buffer this call makes. Above a few MiB the buffer starts small and
// grows with what the stream really gives, so a record claiming far more than its bytes inflate
// to costs memory for the real output only. `reservedBytes` tells the largest buffer made.
[[nodiscard]] int UncompressEntryGrowing(const void* source, uint32_t sourceBytes, uint32_t expectedBytes,
    std::unique_ptr<uint8_t[]>& out, uint64_t& reservedBytes);
