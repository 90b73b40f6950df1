/*
 * Parses colour text in one pass: ReadComponent consumes a number with the blanks around it, and
 * ParseText checks the comma or the end that must follow. The result is written once the whole
 * text has passed.
 */
#include "Vision/VColorRef.h"

namespace
{
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// One component: optional blanks, 1 to 3 digits, optional blanks; value at most 255.
bool ReadComponent(const char*& cursor, int& value)
{
    while (IsBlank(*cursor))
        ++cursor;
    int digits = 0;
    value = 0;
    while (*cursor >= '0' && *cursor <= '9')
    {
        // Leading zeros count as digits, so "0255" fails; the limit also keeps value at 999 or
        // less.
        if (++digits > 3)
            return false;
        value = value * 10 + (*cursor - '0');
        ++cursor;
    }
    while (IsBlank(*cursor))
        ++cursor;
    return digits > 0 && value <= 255;
}
} // namespace

bool VColorRef::ParseText(const char* text, VColorRef& out)
{
    if (!text)
        return false;
    int components[4] = {0, 0, 0, 255};
    int count = 0;
    const char* cursor = text;
    for (;;)
    {
        // The count is tested first, so a fifth component is never stored past the array.
        if (count == 4 || !ReadComponent(cursor, components[count]))
            return false;
        ++count;
        if (*cursor == '\0')
            break;
        if (*cursor != ',')
            return false;
        ++cursor;
    }
    if (count < 3)
        return false;
    out = VColorRef(uint8_t(components[0]), uint8_t(components[1]), uint8_t(components[2]), uint8_t(components[3]));
    return true;
}
