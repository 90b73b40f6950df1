/*
 * Formats a command's output into one bounded line for the console running it, and takes an action
 * type out of its module on destruction.
 */
#include "Vision/VAction.h"

#include "Vision/VActionManager.h"
#include "Vision/VActionType.h"
#include "Vision/VModule.h"
#include "Vision/Vision.h"

#include <cstdarg>
#include <cstdio>

V_IMPLEMENT_DYNAMIC(VAction, VTypedObject, &gEngineModule)

VAction::~VAction() = default;

void VAction::Print(const char* format, ...) const
{
    if (!format)
        return;
    // One extra byte for the terminator; vsnprintf cuts longer text to MAX_LINE_CHARS.
    char line[VActionManager::MAX_LINE_CHARS + 1];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    (mConsole ? *mConsole : Vision::GetActionManager()).Print(line);
}

VActionType::~VActionType()
{
    if (mModule)
        mModule->UnregisterScriptAction(this);
}
