/*
 * Runs console command lines and keeps their output. Execute parses the line, looks the command up
 * in the registered modules, creates a fresh action object, points it back at this manager and
 * calls Do; the object is destroyed when Execute returns. A failure before Do gives 0 and a
 * printed message, except for a line without arguments, which stays silent. Print fills a bounded
 * buffer that GetOutputLine reads, oldest line first.
 */
#include "Vision/VActionManager.h"

#include "Vision/VAction.h"
#include "Vision/VActionType.h"
#include "Vision/VArgList.h"
#include "Vision/VModule.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <strings.h>

bool VActionManager::RegisterModule(VModule* module)
{
    if (!module || IsModuleRegistered(module))
        return false;
    mModules.push_back(module);
    return true;
}

bool VActionManager::UnregisterModule(VModule* module)
{
    const auto it = std::find(mModules.begin(), mModules.end(), module);
    if (it == mModules.end())
        return false;
    mModules.erase(it);
    return true;
}

bool VActionManager::IsModuleRegistered(const VModule* module) const
{
    return module && std::find(mModules.begin(), mModules.end(), module) != mModules.end();
}

VActionType* VActionManager::FindAction(const char* commandName) const
{
    if (!commandName || commandName[0] == '\0')
        return nullptr;
    for (VModule* module : mModules)
    {
        // A module the engine no longer lists belongs to a plug-in on its way out.
        if (!module->IsRegistered())
            continue;
        // The first match wins, in module registration order, so a later module cannot replace an
        // earlier one's command.
        for (VActionType* action = module->GetFirstScriptAction(); action; action = action->GetNextInModule())
            if (strcasecmp(action->GetCommandName(), commandName) == 0)
                return action;
    }
    return nullptr;
}

int VActionManager::Execute(const char* commandLine)
{
    VArgList args;
    if (!args.Parse(commandLine))
    {
        Print("Invalid command line (unterminated quote, control character, or too long)");
        return 0;
    }
    if (args.GetArgCount() == 0)
        return 0;
    VActionType* actionType = FindAction(args.GetCommandName());
    if (!actionType)
    {
        char line[MAX_LINE_CHARS + 1];
        snprintf(line, sizeof(line), "unknown command %s", args.GetCommandName());
        Print(line);
        return 0;
    }
    VType* type = actionType->GetType();
    // The type is checked first because the static_cast below is not: a type not derived from
    // VAction gives null here and ends in the message.
    std::unique_ptr<VTypedObject> object(type->IsDerivedFrom(VAction::GetClassTypeId()) ? type->CreateInstance()
                                                                                         : nullptr);
    auto* action = static_cast<VAction*>(object.get());
    if (!action)
    {
        char line[MAX_LINE_CHARS + 1];
        snprintf(line, sizeof(line), "Command %s could not be created", actionType->GetCommandName());
        Print(line);
        return 0;
    }
    // Must be set before Do, as VAction::Print goes to the engine's console while it is null.
    action->mConsole = this;
    return action->Do(args);
}

void VActionManager::Print(const char* text)
{
    if (!text)
        return;
    const char* line = text;
    while (true)
    {
        const char* end = std::strchr(line, '\n');
        const size_t length = end ? static_cast<size_t>(end - line) : std::strlen(line);
        // Text ending in a newline adds an empty last line: "a\n" is stored as "a" and "".
        mOutput.emplace_back(line, std::min<size_t>(length, MAX_LINE_CHARS));
        // Once the buffer is full, each new line shifts the indexes of the older ones down by one.
        if (mOutput.size() > static_cast<size_t>(MAX_OUTPUT_LINES))
            mOutput.erase(mOutput.begin());
        if (!end)
            break;
        line = end + 1;
    }
}

const char* VActionManager::GetOutputLine(int index) const
{
    if (index < 0 || index >= GetOutputLineCount())
        return "";
    return mOutput[static_cast<size_t>(index)].c_str();
}
