#pragma once
#include <cstdint>

// The read of the streams over bytes in memory (inflated entries): nothing at or
// past the end, after the end-of-file flag or into no buffer; otherwise up to `byteCount` bytes
// from `position`, which advances, and the flag is set once the end is reached.
int ReadFromMemory(const uint8_t* data, uint32_t size, uint32_t& position, bool& endOfFile, void* buffer, int byteCount);
