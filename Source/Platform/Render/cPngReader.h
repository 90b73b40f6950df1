#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Reads PNG pictures from memory into RGBA pixels, rows top first. Files are outside
// input: sizes are bounded and a damaged file is refused, never half read.
class cPngReader
{
public:
    static constexpr int MAX_SIDE_PIXELS = 8192;
    static constexpr int64_t MAX_FILE_BYTES = 64ll * 1024 * 1024;

    // False, with the reason, for anything that is not a whole PNG within the bounds.
    [[nodiscard]] static bool ReadRgba(const uint8_t* bytes, size_t byteCount, std::vector<uint8_t>& rgba, int& width,
                                       int& height, const char*& reason);
};
