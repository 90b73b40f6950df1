/*
 * Turns text of unknown content into a form that stays on one line of a message, cut either at its
 * end (VPrintableText) or in its middle (VPrintablePath). Both walk the text with ShowOne, which
 * takes one character or one bad byte at a time and returns how far to step; DecodeUtf8 decides
 * whether bytes from 0x80 up form a character. The limit counts shown bytes, escapes included, and
 * not the bytes of the input.
 */
#include "Vision/VPrintableText.h"
#include "Vision/VPrintablePath.h"

#include <cstdint>
#include <cstring>
#include <cstdio>
#include <vector>

namespace
{
// The length of the well-formed UTF-8 sequence at `at` and its code point; 0 when the bytes
// there are no such sequence (a stray continuation, an overlong form, a surrogate, past U+10FFFF).
size_t DecodeUtf8(std::string_view text, size_t at, uint32_t& codePoint)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length = 0;
    uint32_t lowest = 0;
    // C0 and C1 could begin only overlong forms, and F5 and up only values past U+10FFFF, so they
    // end in the last branch together with stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, lowest = 0x80, codePoint = lead & 0x1Fu;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, lowest = 0x800, codePoint = lead & 0x0Fu;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, lowest = 0x10000, codePoint = lead & 0x07u;
    else
        return 0;
    // A sequence cut off by the end of the text is refused here, before its missing bytes would be
    // read.
    if (text.size() - at < length)
        return 0;
    for (size_t i = 1; i < length; ++i)
    {
        if ((byte(at + i) & 0xC0u) != 0x80u)
            return 0;
        // Each continuation byte adds six bits: E2 80 A8 starts as 2, becomes 0x80 and ends as
        // 0x2028.
        codePoint = (codePoint << 6) | (byte(at + i) & 0x3Fu);
    }
    // The lead byte does not rule these out: E0 80 80 decodes to 0, below the 0x800 that three
    // bytes must reach.
    if (codePoint < lowest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

// Characters a terminal takes as control, as a line's end, or as a switch of writing direction.
bool IsHidden(uint32_t codePoint)
{
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F) || codePoint == 0x2028 ||
           codePoint == 0x2029 || codePoint == 0x200E || codePoint == 0x200F ||
           (codePoint >= 0x202A && codePoint <= 0x202E) || (codePoint >= 0x2066 && codePoint <= 0x2069);
}

// The shown form of the character or byte at `at`, and how many bytes of the text it stands for.
size_t ShowOne(std::string_view text, size_t at, std::string& shown)
{
    const unsigned char c = static_cast<unsigned char>(text[at]);
    char escape[16];
    if (c < 0x80)
    {
        if (c == '\n')
            shown = "\\n";
        else if (c == '\r')
            shown = "\\r";
        else if (c == '\t')
            shown = "\\t";
        else if (IsHidden(c))
        {
            std::snprintf(escape, sizeof(escape), "\\x%02X", c);
            shown = escape;
        }
        else
            shown.assign(1, static_cast<char>(c));
        return 1;
    }
    uint32_t codePoint = 0;
    const size_t length = DecodeUtf8(text, at, codePoint);
    // Only this one byte is escaped and stepped over, so decoding starts afresh at the next byte
    // and a good character after a bad byte is kept.
    if (length == 0)
    {
        std::snprintf(escape, sizeof(escape), "\\x%02X", c);
        shown = escape;
        return 1;
    }
    if (IsHidden(codePoint))
    {
        std::snprintf(escape, sizeof(escape), "\\u%04X", static_cast<unsigned>(codePoint));
        shown = escape;
    }
    else
        shown.assign(text.substr(at, length));
    return length;
}
}  // namespace

std::string VPrintableText(std::string_view text, size_t maxBytes)
{
    std::string result;
    result.reserve(text.size() < maxBytes ? text.size() : maxBytes);
    std::string shown;
    for (size_t at = 0; at < text.size();)
    {
        const size_t used = ShowOne(text, at, shown);
        // Tested before appending, so an escape is shown whole or not at all. With maxBytes 5,
        // "abcd" and a line break need 6 bytes, so the result is abcd and the mark, which comes on
        // top of maxBytes.
        if (result.size() + shown.size() > maxBytes)
        {
            char mark[64];
            std::snprintf(mark, sizeof(mark), "...(cut, %zu bytes in all)", text.size());
            result += mark;
            break;
        }
        result += shown;
        at += used;
    }
    return result;
}

std::string VPrintableText(const char* text, size_t maxBytes)
{
    return VPrintableText(text ? std::string_view(text) : std::string_view(), maxBytes);
}

std::string VPrintablePath(std::string_view path, size_t maxBytes)
{
    std::vector<std::string> shown;
    size_t total = 0;
    for (size_t at = 0; at < path.size();)
    {
        std::string one;
        at += ShowOne(path, at, one);
        total += one.size();
        shown.push_back(std::move(one));
    }
    std::string result;
    if (total <= maxBytes)
    {
        for (const std::string& one : shown)
            result += one;
        return result;
    }
    char mark[64];
    std::snprintf(mark, sizeof(mark), "...(cut, %zu bytes in all)...", path.size());
    // Here the mark counts towards maxBytes. For a path of 300 bytes and a limit of 200 the mark
    // takes 29, which leaves 171: up to 114 for the end, the rest for the start. When the limit is
    // no longer than the mark, the mark alone is returned.
    const size_t room = maxBytes > std::strlen(mark) ? maxBytes - std::strlen(mark) : 0;
    // The end gets the larger share: it holds the file's name.
    size_t tailBytes = 0;
    size_t tailFrom = shown.size();
    while (tailFrom > 0 && tailBytes + shown[tailFrom - 1].size() <= room - room / 3)
        tailBytes += shown[--tailFrom].size();
    size_t headBytes = 0;
    // Bytes the end did not use go to the start, and stopping at tailFrom keeps a piece from being
    // shown twice.
    for (size_t i = 0; i < tailFrom && headBytes + shown[i].size() <= room - tailBytes; ++i)
    {
        result += shown[i];
        headBytes += shown[i].size();
    }
    result += mark;
    for (size_t i = tailFrom; i < shown.size(); ++i)
        result += shown[i];
    return result;
}

std::string VPrintablePath(const char* path, size_t maxBytes)
{
    return VPrintablePath(path ? std::string_view(path) : std::string_view(), maxBytes);
}
