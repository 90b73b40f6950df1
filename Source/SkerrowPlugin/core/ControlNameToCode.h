#pragma once

// Number of {name, code} rows the settings files may use to name an input control.
constexpr int CONTROL_NAME_COUNT = 204;

// "NONE" in a binding gives this code, the one CT_KB_GRAVE has.
constexpr int CONTROL_CODE_NONE = 110;

// Engine input-control code of a control name as the settings files spell it, compared
// case-sensitively. An unknown (or null) name gives 0, the code of CT_PAD_UP.
int ControlNameToCode(const char* name);
