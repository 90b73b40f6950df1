#pragma once

#include "Vision/VInputControl.h"

// Number of names the settings files may use for an input control: the engine's own,
// two of them spelled the settings' way.
constexpr int CONTROL_NAME_COUNT = VINPUT_CONTROL_NAME_COUNT;

// "NONE" in a binding gives this code, the one CT_KB_GRAVE has.
constexpr int CONTROL_CODE_NONE = CT_KB_GRAVE;

// Engine input-control code of a control name as the settings files spell it, compared
// case-sensitively. An unknown (or null) name gives 0, the code of CT_PAD_UP.
int ControlNameToCode(const char* name);
