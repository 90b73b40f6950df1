/*
 * Sets a key's control to 1 or 0, refusing unknown codes.
 */
#include "Vision/VKeyboardPC.h"

bool VKeyboardPC::SetKeyDown(int key, bool down)
{
    if (!HasControl(key))
        return false;
    SetControlValue(key, down ? 1.0f : 0.0f);
    return true;
}
