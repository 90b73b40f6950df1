#pragma once

#include "Vision/VScriptManager.h"
#include "Vision/VString.h"

#include <vector>

// The text of a remote call: a global function name (an identifier of at most 63
// characters) and literal arguments only, e.g. `Reinforce(2, "north")`. Numbers, quoted
// strings, true, false and nil; nothing else, so a peer never sends code.
class cRemoteCallText
{
public:
    static constexpr int MAX_NAME_CHARS = 63;
    static constexpr int MAX_ARGUMENTS = 16;
    static constexpr int MAX_TEXT_CHARS = 1024;

    // False with the reason when the text is anything else.
    [[nodiscard]] bool Parse(const char* text, VString& error);
    const VString& GetFunction() const { return mFunction; }
    const std::vector<VScriptValue>& GetValues() const { return mValues; }

private:
    VString mFunction;
    std::vector<VScriptValue> mValues;
};
