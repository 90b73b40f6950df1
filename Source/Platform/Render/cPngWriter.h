#pragma once
#include <cstdint>
#include <vector>

// Writes pictures as PNG files. A file is written beside its final name and renamed
// over it only when complete, so an existing picture is never left half replaced.
class cPngWriter
{
public:
    static constexpr int MAX_SIDE_PIXELS = 8192;

    // RGBA pixels, rows top first. False, with the reason, for a size outside
    // 1..MAX_SIDE_PIXELS, too few pixels, or a file that cannot be written.
    [[nodiscard]] static bool WriteRgba(const char* fileName, int width, int height, const std::vector<uint8_t>& rgba,
                                        const char*& reason);
};
