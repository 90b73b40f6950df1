/*
 * Decodes a PNG held in memory into 8-bit RGBA with libpng. ReadRgba takes the size from the
 * header and allocates the pixels and the row table, then Decode lets libpng pull bytes through a
 * cursor and write into that storage. The vectors belong to the caller of Decode because a long
 * jump out of libpng runs no destructors.
 */
#include "Render/cPngReader.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace
{
struct cMemoryReader
{
    const uint8_t* mBytes;
    size_t mSize;
    size_t mAt;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    auto* reader = static_cast<cMemoryReader*>(png_get_io_ptr(png));
    // mAt stays within mSize, so the subtraction cannot wrap, while mAt + count could overflow.
    // png_error does not return: it jumps to the setjmp in Decode.
    if (count > reader->mSize - reader->mAt)
        png_error(png, "the file ends early");
    memcpy(out, reader->mBytes + reader->mAt, count);
    reader->mAt += count;
}

// libpng reports failure by a long jump; only plain data lives between it and its target,
// and the rows' storage is sized before the jump can come.
bool Decode(cMemoryReader& reader, std::vector<uint8_t>& rgba, std::vector<png_bytep>& rows, int& width,
            int& height, const char*& reason)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        reason = "no memory for the reader";
        return false;
    }
    // Errors in the libpng calls below land here. png and info have not changed since the setjmp,
    // so they can still be freed.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        reason = "the file is damaged";
        return false;
    }
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_set_user_limits(png, cPngReader::MAX_SIDE_PIXELS, cPngReader::MAX_SIDE_PIXELS);
    png_read_info(png, info);
    // Every kind of PNG becomes 8-bit RGBA.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Pictures without alpha become opaque; those that have it keep their own.
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    width = static_cast<int>(png_get_image_width(png, info));
    height = static_cast<int>(png_get_image_height(png, info));
    // libpng writes by the size it read itself, so that must match the storage made from
    // PeekSize's answer, or rows would run past the buffer.
    const bool fits = static_cast<size_t>(height) == rows.size() &&
                      static_cast<size_t>(width) * static_cast<size_t>(height) * 4 == rgba.size();
    if (!fits || png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4)
    {
        png_destroy_read_struct(&png, &info, nullptr);
        reason = "the picture's layout is not RGBA";
        return false;
    }
    // Rows point straight into rgba, width * 4 bytes apart: a picture 3 pixels wide starts its
    // rows at 0, 12 and 24.
    for (int y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] = rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// The size from the header chunk, checked before anything is allocated for the pixels.
bool PeekSize(const uint8_t* bytes, size_t byteCount, int& width, int& height)
{
    static const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The 24 bytes cover the signature (8), the chunk's length (4) and type (4), then the width at
    // 16 and the height at 20.
    if (byteCount < 24 || memcmp(bytes, SIGNATURE, 8) != 0 || memcmp(bytes + 12, "IHDR", 4) != 0)
        return false;
    auto bigEndian = [bytes](size_t at) {
        return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) |
               uint32_t(bytes[at + 3]);
    };
    const uint32_t w = bigEndian(16);
    const uint32_t h = bigEndian(20);
    // Compared while unsigned, so a value beyond the int range is refused instead of turning
    // negative.
    if (w < 1 || h < 1 || w > uint32_t(cPngReader::MAX_SIDE_PIXELS) || h > uint32_t(cPngReader::MAX_SIDE_PIXELS))
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}
}

bool cPngReader::ReadRgba(const uint8_t* bytes, size_t byteCount, std::vector<uint8_t>& rgba, int& width, int& height,
                          const char*& reason)
{
    int headerWidth = 0;
    int headerHeight = 0;
    if (!bytes || byteCount > static_cast<size_t>(MAX_FILE_BYTES) || !PeekSize(bytes, byteCount, headerWidth, headerHeight))
    {
        reason = "not a PNG picture of 1..8192 pixels a side";
        return false;
    }
    rgba.assign(static_cast<size_t>(headerWidth) * static_cast<size_t>(headerHeight) * 4, 0);
    std::vector<png_bytep> rows(static_cast<size_t>(headerHeight), nullptr);
    cMemoryReader reader{bytes, byteCount, 0};
    int decodedWidth = 0;
    int decodedHeight = 0;
    // On failure width and height are left alone, but rgba is already resized and may hold part of
    // a picture.
    if (!Decode(reader, rgba, rows, decodedWidth, decodedHeight, reason))
        return false;
    width = decodedWidth;
    height = decodedHeight;
    return true;
}
