/*
 * Copies the next bytes of a memory block and advances the caller's cursor.
 */
#include "core/ReadFromMemory.h"

#include <cstring>

int ReadFromMemory(const uint8_t* data, uint32_t size, uint32_t& position, bool& endOfFile, void* buffer, int byteCount)
{
    if (endOfFile || position >= size || !buffer || byteCount < 1)
        return 0;
    // position is below size here, so the subtraction cannot wrap.
    const uint32_t count = uint32_t(byteCount) < size - position ? uint32_t(byteCount) : size - position;
    std::memcpy(buffer, data + position, count);
    position += count;
    endOfFile = position >= size;
    return int(count);
}
