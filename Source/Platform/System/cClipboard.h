#pragma once
#include "Vision/VString.h"

// The system clipboard. With no desktop to hand it to, the text is kept for the process:
// whatever was copied last can be pasted back (and read by tests).
class cClipboard
{
public:
    static void SetText(const char* text);   // null sets the empty text
    static VString GetText();
    static void Clear();
};
