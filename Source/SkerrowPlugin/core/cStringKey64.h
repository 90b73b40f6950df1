#pragma once
#include <cstdint>

// Names are found by this 64-bit key instead of by comparing text: settings groups and
// keys, archive entries, class configurations, model caches. Equal keys mean equal names;
// nobody keeps the text to settle a collision.
struct cStringKey64
{
    static constexpr uint32_t SEED = 0xb3ece62au;

    uint32_t first = 0;   // hash of the first length / 2 bytes
    uint32_t second = 0;  // hash of the remaining bytes

    constexpr cStringKey64() = default;
    constexpr cStringKey64(uint32_t firstHash, uint32_t secondHash) : first(firstHash), second(secondHash) {}
    explicit cStringKey64(const char* text);            // null and "" give (0, 0)
    cStringKey64(const char* text, int lengthBytes);    // the same key for text that is not terminated

    bool IsEmpty() const { return first == 0 && second == 0; }
    bool operator==(const cStringKey64& other) const { return first == other.first && second == other.second; }
    bool operator!=(const cStringKey64& other) const { return !(*this == other); }
    bool operator<(const cStringKey64& other) const
    {
        return first != other.first ? first < other.first : second < other.second;
    }
};

// The published 32-bit MurmurHash2; the byte order is fixed (little-endian words), so keys
// are the same on every machine.
uint32_t MurmurHash2(const void* bytes, int lengthBytes, uint32_t seed);

// Longest path MakePathKey keys whole; it copies into a fixed buffer of this size + 1.
constexpr int MAX_PATH_KEY_CHARS = 511;

// Key of a game path: ASCII letters lower-cased and '/' read as '\', so "Data/Level/A.TXT"
// and "data\level\a.txt" meet. Nothing else is normalised. A longer path is keyed by its
// first MAX_PATH_KEY_CHARS characters. `lengthOut` receives the length of the path as passed.
cStringKey64 MakePathKey(const char* path, int* lengthOut = nullptr);
