#include "core/StringUtils.h"

#include "System/cClipboard.h"
#include "Vision/VString.h"

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// The C locale's white space, as "%d" and "%f" skip it.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Where a number could start; null for null, empty or blank text, which the scanf
// family reports as the end of input rather than as a mismatch.
const char* StartOfInput(const char* text)
{
    if (!text)
        return nullptr;
    while (IsBlank(*text))
        ++text;
    return *text != '\0' ? text : nullptr;
}

// Copies up to `count` characters of `source` into `buffer` at `used`, keeping the NUL
// inside `size`; false when some had to be left out.
bool CopyBounded(char* buffer, size_t size, size_t used, const char* source, size_t count)
{
    const size_t room = size - 1 - used;
    const bool fits = count <= room;
    const size_t copied = fits ? count : room;
    std::memcpy(buffer + used, source, copied);
    buffer[used + copied] = '\0';
    return fits;
}
}

VString& StringAppend(VString& text, const char* tail)
{
    text += tail ? tail : "";
    return text;
}

bool FormatString256(char (&buffer)[256], const char* format, ...)
{
    // 255 bytes are handed to the formatter: 254 characters and the NUL.
    constexpr size_t FORMAT_BYTES = 255;
    va_list args;
    va_start(args, format);
    const int length = format ? std::vsnprintf(buffer, FORMAT_BYTES, format, args) : -1;
    va_end(args);
    if (length < 0)
    {
        buffer[0] = '\0';
        return false;
    }
    return static_cast<size_t>(length) < FORMAT_BYTES;
}

VString FormatInt(int value)
{
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%d", value);
    return VString(digits);
}

bool ParseIntStrict(const char* text, int* out)
{
    const char* cursor = StartOfInput(text);
    if (!cursor)
        return false;

    const bool negative = *cursor == '-';
    if (*cursor == '-' || *cursor == '+')
        ++cursor;
    // Saturates once past the int range, so a long run of digits cannot overflow.
    constexpr int64_t LIMIT = static_cast<int64_t>(INT_MAX) + 1;
    int64_t magnitude = 0;
    while (*cursor >= '0' && *cursor <= '9')
    {
        magnitude = magnitude * 10 + (*cursor - '0');
        if (magnitude > LIMIT)
            magnitude = LIMIT;
        ++cursor;
    }
    int64_t value = negative ? -magnitude : magnitude;
    if (value > INT_MAX)
        value = INT_MAX;
    if (out)
        *out = static_cast<int>(value);
    return true;
}

bool ParseFloatStrict(const char* text, float* out)
{
    const char* start = StartOfInput(text);
    if (!start)
        return false;
    char* end = nullptr;
    const float value = std::strtof(start, &end);
    if (out)
        *out = end == start ? 0.0f : value;
    return true;
}

bool FixedPath512_Append(char (&buffer)[512], const char* tail)
{
    // An unterminated buffer is cut at its last byte rather than read past.
    const size_t used = strnlen(buffer, sizeof(buffer) - 1);
    const char* source = tail ? tail : "";
    return CopyBounded(buffer, sizeof(buffer), used, source, std::strlen(source));
}

bool CopyStringPrefix256(char (&buffer)[256], const char* source, int count)
{
    if (!source || count <= 0)
    {
        buffer[0] = '\0';
        return true;
    }
    // Reads no further than the prefix asked for: source need not be terminated after it.
    const size_t wanted = strnlen(source, static_cast<size_t>(count));
    return CopyBounded(buffer, sizeof(buffer), 0, source, wanted);
}

const char* GetResourceFileNameNoSlash(const char* resourceFileName)
{
    if (!resourceFileName)
        return nullptr;
    if (resourceFileName[0] == '\\' && resourceFileName[1] == '\\')
        return resourceFileName;
    if (resourceFileName[0] == '\\' || resourceFileName[0] == '/')
        return resourceFileName + 1;
    return resourceFileName;
}

void CopyToClipboard(const char* text)
{
    cClipboard::SetText(text);
}

bool ReplaceFromFirstDot(const char* path, const char* suffix, int maxChars, VString& result)
{
    const char* dot = std::strchr(path, '.');
    const size_t stemLength = dot ? static_cast<size_t>(dot - path) : std::strlen(path);
    if (maxChars < 0 || stemLength + std::strlen(suffix) > static_cast<size_t>(maxChars))
        return false;
    result = VString(path, static_cast<int>(stemLength));
    result += suffix;
    return true;
}
