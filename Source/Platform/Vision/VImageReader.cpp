/*
 * Turns the bytes of a picture file, already in memory, into tightly packed RGBA rows, or reports
 * only its width and height. The header helpers do the checking: they test signature, layout and
 * side lengths, and both the decoders and the size query go through them, so a DDS or TGA header
 * is judged alike on either path. The decoders then confirm that the pixel data is really present
 * before they allocate the output. Every refusal returns false with a fixed text in the reason;
 * width and height mean something only after true. PNG gets as far as its size, with no decoder
 * here.
 */
#include "Vision/VImageReader.h"

#include <cstring>
#include <strings.h>

namespace
{
constexpr size_t DDS_HEADER_BYTES = 128;   // magic and the 124-byte header
constexpr uint32_t DDS_PIXELFORMAT_RGB = 0x40;
constexpr size_t TGA_HEADER_BYTES = 18;

// Built byte by byte, so the source needs no alignment. The top byte is widened first because
// shifting a value of 0x80 or more by 24 would overflow an int.
uint32_t Read32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Read32BigEndian(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

// Takes a long long so that a full unsigned 32-bit side arrives with its value intact instead of
// turning negative.
bool SideOk(long long side) { return side >= 1 && side <= VImageReader::MAX_SIDE_PIXELS; }

// The channel's position in a 32-bit pixel, from its mask; false for a mask that is not one whole byte.
bool ByteOfMask(uint32_t mask, int& shift)
{
    // A mask of 0x00FF0000 matches at shift 16. When nothing matches, shift is left at 32, which
    // is no usable shift for a 32-bit value, so callers must heed the result.
    for (shift = 0; shift < 32; shift += 8)
        if (mask == (0xFFu << shift))
            return true;
    return false;
}

bool EndsWith(const char* text, const char* suffix)
{
    // The length comparison comes first because a name shorter than the suffix would make the
    // pointer point before the text.
    const size_t length = std::strlen(text);
    const size_t suffixLength = std::strlen(suffix);
    return length >= suffixLength && strcasecmp(text + length - suffixLength, suffix) == 0;
}

bool DdsHeader(const uint8_t* bytes, size_t byteCount, int& width, int& height, const char*& reason)
{
    // The length test must stay ahead of the reads, which reach byte 107 in this header. 124 and
    // 32 are the sizes that the header and its pixel format block state for themselves.
    if (!bytes || byteCount < DDS_HEADER_BYTES || std::memcmp(bytes, "DDS ", 4) != 0 || Read32(bytes + 4) != 124 ||
        Read32(bytes + 76) != 32)
    {
        reason = "not a DDS file, or its header is damaged";
        return false;
    }
    const uint32_t flags = Read32(bytes + 80);
    if ((flags & DDS_PIXELFORMAT_RGB) == 0 || Read32(bytes + 88) != 32)
    {
        reason = "only uncompressed 32-bit DDS pictures are read";
        return false;
    }
    // Checked whole before it is narrowed: a side of 0x80000010 is no picture of 16 rows.
    const uint32_t storedHeight = Read32(bytes + 12);
    const uint32_t storedWidth = Read32(bytes + 16);
    if (!SideOk(storedWidth) || !SideOk(storedHeight))
    {
        reason = "the DDS picture's size is out of bounds";
        return false;
    }
    height = static_cast<int>(storedHeight);
    width = static_cast<int>(storedWidth);
    return true;
}

bool TgaHeader(const uint8_t* bytes, size_t byteCount, int& width, int& height, const char*& reason)
{
    if (!bytes || byteCount < TGA_HEADER_BYTES)
    {
        reason = "not a TGA file, or its header is damaged";
        return false;
    }
    // Colour-mapped, compressed and other depths are not ours.
    if (bytes[1] != 0 || bytes[2] != 2 || bytes[16] != 32)
    {
        reason = "only uncompressed 32-bit true-colour TGA pictures are read";
        return false;
    }
    // These fields are 16 bits wide, so they cannot be negative; the check below refuses 0 and
    // anything above MAX_SIDE_PIXELS.
    width = Read16(bytes + 12);
    height = Read16(bytes + 14);
    if (!SideOk(width) || !SideOk(height))
    {
        reason = "the TGA picture's size is out of bounds";
        return false;
    }
    return true;
}
}

VImageReader::Format VImageReader::FormatOfName(const char* fileName)
{
    if (!fileName)
        return FORMAT_UNKNOWN;
    if (EndsWith(fileName, ".dds"))
        return FORMAT_DDS;
    if (EndsWith(fileName, ".tga"))
        return FORMAT_TGA;
    if (EndsWith(fileName, ".png"))
        return FORMAT_PNG;
    return FORMAT_UNKNOWN;
}

bool VImageReader::ReadDds(const uint8_t* bytes, size_t byteCount, std::vector<uint8_t>& rgba, int& width,
                           int& height, const char*& reason)
{
    if (!DdsHeader(bytes, byteCount, width, height, reason))
        return false;
    int shifts[4] = {};
    const uint32_t alphaMask = Read32(bytes + 104);
    for (int channel = 0; channel < 3; ++channel)
        if (!ByteOfMask(Read32(bytes + 92 + 4 * channel), shifts[channel]))
        {
            reason = "the DDS picture's channel masks are not whole bytes";
            return false;
        }
    // An absent or odd alpha mask is no error, unlike a bad colour mask: the picture is then
    // decoded as opaque, and the shift left by the failed match is not used.
    const bool hasAlpha = alphaMask != 0 && ByteOfMask(alphaMask, shifts[3]);
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // DdsHeader has ensured at least 128 bytes, so the subtraction cannot wrap. A 2 x 2 picture
    // needs 4 pixels: a file of 143 bytes leaves 15 / 4 = 3 and is refused, one of 144 passes.
    if ((byteCount - DDS_HEADER_BYTES) / 4 < pixels)
    {
        reason = "the DDS file ends before its picture";
        return false;
    }
    rgba.resize(pixels * 4);
    const uint8_t* source = bytes + DDS_HEADER_BYTES;
    for (size_t i = 0; i < pixels; ++i)
    {
        const uint32_t value = Read32(source + 4 * i);
        for (int channel = 0; channel < 3; ++channel)
            rgba[4 * i + channel] = static_cast<uint8_t>(value >> shifts[channel]);
        rgba[4 * i + 3] = hasAlpha ? static_cast<uint8_t>(value >> shifts[3]) : 255;
    }
    return true;
}

bool VImageReader::ReadTga(const uint8_t* bytes, size_t byteCount, std::vector<uint8_t>& rgba, int& width,
                           int& height, const char*& reason)
{
    if (!TgaHeader(bytes, byteCount, width, height, reason))
        return false;
    // The id length is one byte, so the pixels start between byte 18 and byte 273. That can lie
    // beyond the end of the file, hence the separate comparison before the unsigned subtraction
    // below.
    const size_t start = TGA_HEADER_BYTES + bytes[0];   // the image id follows the header
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (byteCount < start || (byteCount - start) / 4 < pixels)
    {
        reason = "the TGA file ends before its picture";
        return false;
    }
    const bool topFirst = (bytes[17] & 0x20) != 0;
    const bool rightToLeft = (bytes[17] & 0x10) != 0;
    rgba.resize(pixels * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // The output is filled top row first and left to right, so the source position is
            // mirrored where the file says otherwise. With 4 rows stored bottom first, output row
            // 0 comes from source row 3.
            const int sourceY = topFirst ? y : height - 1 - y;
            const int sourceX = rightToLeft ? width - 1 - x : x;
            const uint8_t* bgra = bytes + start + 4 * (static_cast<size_t>(sourceY) * width + sourceX);
            uint8_t* out = &rgba[4 * (static_cast<size_t>(y) * width + x)];
            out[0] = bgra[2];
            out[1] = bgra[1];
            out[2] = bgra[0];
            out[3] = bgra[3];
        }
    return true;
}

bool VImageReader::ReadSize(Format format, const uint8_t* bytes, size_t byteCount, int& width, int& height,
                            const char*& reason)
{
    switch (format)
    {
    case FORMAT_DDS:
        return DdsHeader(bytes, byteCount, width, height, reason);
    case FORMAT_TGA:
        return TgaHeader(bytes, byteCount, width, height, reason);
    case FORMAT_PNG:
    {
        static const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        // The IHDR tag sits at byte 12, after the 8-byte signature and the 4-byte chunk length;
        // width and height follow at 16 and 20, so 24 bytes suffice.
        if (!bytes || byteCount < 24 || std::memcmp(bytes, SIGNATURE, 8) != 0 || std::memcmp(bytes + 12, "IHDR", 4) != 0)
        {
            reason = "not a PNG file, or its header is damaged";
            return false;
        }
        const uint32_t w = Read32BigEndian(bytes + 16);
        const uint32_t h = Read32BigEndian(bytes + 20);
        if (!SideOk(w) || !SideOk(h))
        {
            reason = "the PNG picture's size is out of bounds";
            return false;
        }
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        return true;
    }
    default:
        reason = "not a picture format the engine reads (DDS, TGA or PNG)";
        return false;
    }
}
