#include "core/ControlNameToCode.h"

#include <cstring>

namespace
{
struct cRenamedControl
{
    const char* settingsName;
    const char* engineName;
};

// The settings files spell two keypad keys their own way and know them by no other
// name; every other control name is the engine's own.
const cRenamedControl RENAMED_CONTROLS[] = {
    {"CT_KP_KP_PGDN", "CT_KB_KP_PGDN"},
    {"CT_KP_KP_PGUP", "CT_KB_KP_PGUP"},
};
}

int ControlNameToCode(const char* name)
{
    if (!name)
        return 0;
    if (strcmp(name, "NONE") == 0)
        return CONTROL_CODE_NONE;
    const char* engineName = name;
    for (const cRenamedControl& renamed : RENAMED_CONTROLS)
    {
        if (strcmp(name, renamed.engineName) == 0)
            return 0;
        if (strcmp(name, renamed.settingsName) == 0)
            engineName = renamed.engineName;
    }
    int code = 0;
    return VInputControlFromName(engineName, code) ? code : 0;
}
