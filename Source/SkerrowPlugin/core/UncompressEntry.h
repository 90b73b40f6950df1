#pragma once
#include <cstdint>

// Inflates one whole zlib stream (window bits 15) into a buffer of exactly the entry's size.
// Z_OK (0) only when the stream ended exactly at the destination's end; a short source or a too small destination answers
// Z_DATA_ERROR, as do a preset dictionary and a damaged stream; Z_MEM_ERROR passes through.
int UncompressEntry(const void* source, uint32_t sourceBytes, void* destination, uint32_t destinationBytes);
