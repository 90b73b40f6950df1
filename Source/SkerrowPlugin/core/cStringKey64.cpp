/*
 * Hashes names into 64-bit keys, one 32-bit MurmurHash2 for each half of the text. Paths are first
 * folded in a stack buffer, so different spellings of one path get the same key.
 */
#include "core/cStringKey64.h"

#include "Vision/VisError_cl.h"

#include <cstring>

uint32_t MurmurHash2(const void* bytes, int lengthBytes, uint32_t seed)
{
    constexpr uint32_t M = 0x5bd1e995u;
    constexpr int R = 24;

    if (!bytes || lengthBytes < 0)
        lengthBytes = 0;
    const unsigned char* data = static_cast<const unsigned char*>(bytes);
    uint32_t h = seed ^ static_cast<uint32_t>(lengthBytes);
    int left = lengthBytes;

    while (left >= 4)
    {
        // Built from single bytes, so the data may start at any address, as the second half of a
        // name often does.
        uint32_t k = static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8) |
                     (static_cast<uint32_t>(data[2]) << 16) | (static_cast<uint32_t>(data[3]) << 24);
        k *= M;
        k ^= k >> R;
        k *= M;
        h *= M;
        h ^= k;
        data += 4;
        left -= 4;
    }

    // The cases fall through to gather one to three last bytes before a single multiply.
    switch (left)
    {
    case 3: h ^= static_cast<uint32_t>(data[2]) << 16; [[fallthrough]];
    case 2: h ^= static_cast<uint32_t>(data[1]) << 8; [[fallthrough]];
    case 1:
        h ^= data[0];
        h *= M;
    }

    h ^= h >> 13;
    h *= M;
    h ^= h >> 15;
    return h;
}

cStringKey64::cStringKey64(const char* text, int lengthBytes)
{
    if (!text || lengthBytes <= 0)
        return;
    // An odd length gives the extra byte to the second half: "abcde" is hashed as "ab" and "cde".
    const int half = lengthBytes / 2;
    first = MurmurHash2(text, half, SEED);
    second = MurmurHash2(text + half, lengthBytes - half, SEED);
}

cStringKey64::cStringKey64(const char* text)
    : cStringKey64(text, text ? static_cast<int>(strnlen(text, 0x7fffffff)) : 0)
{
}

cStringKey64 MakePathKey(const char* path, int* lengthOut)
{
    char folded[MAX_PATH_KEY_CHARS + 1];
    int length = 0;
    if (path)
    {
        for (; path[length] != '\0' && length < MAX_PATH_KEY_CHARS; ++length)
        {
            char c = path[length];
            if (c == '/')
                c = '\\';
            else if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            folded[length] = c;
        }
    }
    folded[length] = '\0';

    int fullLength = length;
    // A character is left here only if the loop stopped at the limit.
    if (path && path[length] != '\0')
    {
        // The cap keeps the sum with `length` within an int.
        fullLength += static_cast<int>(strnlen(path + length, 0x7fffffff - MAX_PATH_KEY_CHARS));
        VisError_cl::Get().Warning("Path of %d characters keyed by its first %d: %.64s...", fullLength,
                                   MAX_PATH_KEY_CHARS, path);
    }
    if (lengthOut)
        *lengthOut = fullLength;
    return cStringKey64(folded, length);
}
