/*
 * Gives engine objects of certain game classes their own script type when the script manager
 * creates a proxy for them. The constructor registers the object for that callback; each call
 * picks a class name by dynamic_cast and runs that class's Cast in the "game" module. Objects that
 * match no class are left unanswered.
 */
#include "mission/cScriptProxyHook.h"

#include "audio/cMusicManager.h"
#include "mission/cEventActivator.h"
#include "mission/cMission.h"
#include "mission/cRefuel.h"
#include "player/cCutsceneCamera.h"

#include "Vision/VScriptManager.h"
#include "Vision/VTypedObject.h"

extern "C" {
#include <lua.h>
}

namespace
{
// The game's classes in the order they are tested; the first that fits names the cast.
const char* ScriptClassOf(VTypedObject* object)
{
    if (dynamic_cast<cMission*>(object))
        return "cMission";
    if (dynamic_cast<cMusicManager*>(object))
        return "cMusicManager";
    if (dynamic_cast<cRefuel*>(object))
        return "cRefuel";
    if (dynamic_cast<cCutsceneCamera*>(object))
        return "cCutsceneCamera";
    if (dynamic_cast<cEventActivator*>(object))
        return "cEventActivator";
    return nullptr;
}
}

cScriptProxyHook::cScriptProxyHook() { (void)VScriptManager_OnScriptProxyCreation().RegisterCallback(this); }

// The registration holds a pointer to this object, so it must end before the object does.
cScriptProxyHook::~cScriptProxyHook() { (void)VScriptManager_OnScriptProxyCreation().DeregisterCallback(this); }

void cScriptProxyHook::OnHandleCallback(IVisCallbackDataObject_cl* data)
{
    auto* proxy = dynamic_cast<VScriptProxyCreationData_cl*>(data);
    // Leaves alone a request that another handler has already answered.
    if (!proxy || proxy->mHandled || !proxy->mState)
        return;
    const char* className = ScriptClassOf(proxy->mObject);
    if (!className)
        return;
    const int results = LUA_CallStaticFunction(proxy->mState, "game", className, "Cast", "O>O", proxy->mObject);
    if (results >= 1 && !lua_isnil(proxy->mState, -1))
    {
        // The cast object stays on top of the Lua stack as the answer.
        proxy->mHandled = true;
        return;
    }
    // A nil result is taken off again, so an unanswered request leaves the stack as it was.
    if (results > 0)
        lua_pop(proxy->mState, results);
}
