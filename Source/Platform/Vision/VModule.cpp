/*
 * Keeps two kinds of intrusive linked list: the registered modules, headed by gFirstModule, and
 * each module's script actions, headed by its mFirstAction. The links live inside the listed
 * objects, so registering allocates nothing and an object can stand in only one list of its kind
 * at a time. Membership is marked in the object too, by mRegistered or by the action's mModule,
 * and both change together with the links. No lock is taken here.
 */
#include "Vision/VModule.h"

#include "Vision/VActionType.h"

#include <cstring>
#include <strings.h>

namespace
{
// Constant-initialised so plug-ins may register from their static initialisers.
constinit VModule* gFirstModule = nullptr;
}

constinit VModule gEngineModule(0x01000000u, "Vision", "Valdrake", "Engine", nullptr);

VModule::~VModule()
{
    UnregisterModule(this);
    // Each pass unlinks the head, so the loop ends with an empty list. The actions must still be
    // alive here, since their link fields are written.
    while (mFirstAction)
        UnregisterScriptAction(mFirstAction);
}

bool VModule::RegisterScriptAction(VActionType* action)
{
    if (!action || action->mModule || !action->GetType())
        return false;
    // Walking the address of the link rather than the node lets an empty list and an append share
    // one path: link ends at the null to overwrite.
    VActionType** link = &mFirstAction;
    for (; *link; link = &(*link)->mNextInModule)
        if (strcasecmp((*link)->GetCommandName(), action->GetCommandName()) == 0)
            return false;
    *link = action;
    action->mNextInModule = nullptr;
    action->mModule = this;
    return true;
}

bool VModule::UnregisterScriptAction(VActionType* action)
{
    if (!action || action->mModule != this)
        return false;
    for (VActionType** link = &mFirstAction; *link; link = &(*link)->mNextInModule)
    {
        if (*link == action)
        {
            *link = action->mNextInModule;
            action->mNextInModule = nullptr;
            // Clearing the owner lets the action be registered again, with this module or another.
            action->mModule = nullptr;
            return true;
        }
    }
    return false;
}

bool VModule::RegisterModule(VModule* module)
{
    if (!module || module->mRegistered)
        return false;
    VModule** link = &gFirstModule;
    for (; *link; link = &(*link)->mNextRegistered)
        if (std::strcmp((*link)->GetName(), module->GetName()) == 0)
            return false;
    *link = module;                             // append: the list keeps registration order
    module->mNextRegistered = nullptr;
    module->mRegistered = true;
    return true;
}

bool VModule::UnregisterModule(VModule* module)
{
    if (!module || !module->mRegistered)
        return false;
    for (VModule** link = &gFirstModule; *link; link = &(*link)->mNextRegistered)
    {
        if (*link == module)
        {
            *link = module->mNextRegistered;
            module->mNextRegistered = nullptr;
            module->mRegistered = false;
            return true;
        }
    }
    return false;
}

VModule* VModule::FindModule(const char* name)
{
    if (!name)
        return nullptr;
    for (VModule* module = gFirstModule; module; module = module->mNextRegistered)
        if (std::strcmp(module->GetName(), name) == 0)
            return module;
    return nullptr;
}

int VModule::GetRegisteredModuleCount()
{
    int count = 0;
    for (VModule* module = gFirstModule; module; module = module->mNextRegistered)
        ++count;
    return count;
}

VModule& VModule::GetEngineModule()
{
    return gEngineModule;
}

VModuleCleanup::~VModuleCleanup()
{
    // Harmless if the module has already left the list: the call then returns false. Its script
    // actions stay attached.
    VModule::UnregisterModule(&mModule);
}
