/*
 * Turns bytes into padded Base64 text and back, with the standard alphabet that ends in + and /.
 */
#include "core/Base64.h"

#include "Vision/VString.h"

#include <string>

namespace
{
constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int DigitValue(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}
}

VString Base64Encode(const uint8_t* bytes, size_t length)
{
    std::string text;
    text.reserve((length + 2) / 3 * 4);
    for (size_t i = 0; i < length; i += 3)
    {
        const size_t count = length - i < 3 ? length - i : 3;
        // Three bytes fill 24 bits, read out as four 6-bit digits: "Man" becomes "TWFu". A missing
        // byte counts as zero bits and its digit as "=", so "M" alone becomes "TQ==".
        uint32_t group = static_cast<uint32_t>(bytes[i]) << 16;
        if (count > 1)
            group |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (count > 2)
            group |= bytes[i + 2];
        text += ALPHABET[(group >> 18) & 63];
        text += ALPHABET[(group >> 12) & 63];
        text += count > 1 ? ALPHABET[(group >> 6) & 63] : '=';
        text += count > 2 ? ALPHABET[group & 63] : '=';
    }
    return VString(text.c_str());
}

// The first character outside the alphabet, "=" included, ends the text without an error. False
// means only that the buffer was too small; it then holds the first capacity bytes.
bool Base64Decode(const char* text, uint8_t* buffer, size_t capacity, size_t& written)
{
    written = 0;
    if (!text)
        return true;
    uint32_t bits = 0;
    int bitCount = 0;
    for (const char* c = text; *c; ++c)
    {
        const int value = DigitValue(*c);
        if (value < 0)
            break;
        bits = (bits << 6) | static_cast<uint32_t>(value);
        bitCount += 6;
        if (bitCount >= 8)
        {
            bitCount -= 8;
            if (written == capacity)
                return false;
            buffer[written++] = static_cast<uint8_t>(bits >> bitCount);
            // Keeps just the bits not yet written. In "TQ==" 12 bits give the byte 77, and the 4
            // left over are dropped at the end.
            bits &= (1u << bitCount) - 1u;
        }
    }
    return true;
}
