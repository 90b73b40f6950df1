#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The picture formats of the game's own 2D textures: uncompressed 32-bit DDS and TGA,
// decoded to RGBA rows top first, and the size of a PNG from its header. Files are outside
// input: sizes are bounded and a damaged or other kind of file is refused with a reason.
class VImageReader
{
public:
    static constexpr int MAX_SIDE_PIXELS = 8192;

    enum Format : int
    {
        FORMAT_UNKNOWN = 0,
        FORMAT_DDS,
        FORMAT_TGA,
        FORMAT_PNG,
    };
    // By the file name's ending, case aside.
    static Format FormatOfName(const char* fileName);

    [[nodiscard]] static bool ReadDds(const uint8_t* bytes, size_t byteCount, std::vector<uint8_t>& rgba, int& width,
                                      int& height, const char*& reason);
    [[nodiscard]] static bool ReadTga(const uint8_t* bytes, size_t byteCount, std::vector<uint8_t>& rgba, int& width,
                                      int& height, const char*& reason);
    // The size from the header alone (the first HEADER_BYTES of the file are enough); the
    // picture itself is not checked.
    static constexpr size_t HEADER_BYTES = 128;
    [[nodiscard]] static bool ReadSize(Format format, const uint8_t* bytes, size_t byteCount, int& width, int& height,
                                       const char*& reason);
};
