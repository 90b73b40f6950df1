/*
 * Clears the string list out of line, where VString is a complete type.
 */
#include "core/tFixedList.h"

#include "Vision/VString.h"

void FixedVStringList32_Clear(cFixedVStringList32& list)
{
    list.Clear();
}
