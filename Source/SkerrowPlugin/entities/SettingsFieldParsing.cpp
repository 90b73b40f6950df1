/*
 * Copies, splits and reads packed settings texts. Null text is accepted throughout: it copies as
 * empty, splits into no fields and fails to parse.
 */
#include "entities/SettingsFieldParsing.h"

#include "Vision/VString.h"
#include "Vision/VisVector_cl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

void CopySettingsText(char* out, size_t capacity, const char* text)
{
    // No room even for the terminator, and capacity - 1 would wrap around below.
    if (capacity == 0)
        return;
    const size_t length = text ? std::min(std::strlen(text), capacity - 1) : 0;
    std::memcpy(out, text ? text : "", length);
    out[length] = '\0';
}

int SplitSettingsFields(const char* value, VString* fields, int maxFields)
{
    if (!value || value[0] == '\0' || maxFields <= 0)
        return 0;
    int count = 0;
    const char* start = value;
    // Stops one short so that the rest goes into the last field: "a,b,c" with two fields gives "a"
    // and "b,c".
    while (count < maxFields - 1)
    {
        const char* comma = start;
        while (*comma != '\0' && *comma != ',')
            ++comma;
        fields[count++] = VString(start, static_cast<int>(comma - start));
        if (*comma == '\0')
            return count;
        start = comma + 1;
    }
    fields[count++] = VString(start);
    return count;
}

bool ParseSettingsVector3(const char* text, VisVector_cl* out)
{
    // Starts from the present values: "5/2" read over 1/1/1 gives 5/2/1.
    float xyz[3] = {out->x, out->y, out->z};
    const int read = text ? std::sscanf(text, "%f/%f/%f", &xyz[0], &xyz[1], &xyz[2]) : 0;
    if (read < 1)
        return false;
    // Checks just the components that were read; `out` is written only after all of them pass.
    for (int i = 0; i < read; ++i)
        if (!std::isfinite(xyz[i]))
            return false;
    out->Set(xyz[0], xyz[1], xyz[2], 1.0f);
    return true;
}

bool ParseSettingsFloat(const char* text, float* out)
{
    float value = 0.0f;
    if (!text || std::sscanf(text, "%f", &value) != 1 || !std::isfinite(value))
        return false;
    *out = value;
    return true;
}
