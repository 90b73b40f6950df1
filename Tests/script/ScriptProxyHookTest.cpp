// Engine objects a callback hands to a script get their script proxy: the game's script
// classes (the mission, the music manager, the refuelling, a cutscene camera, an event
// activator) arrive as their class through the module's cast commands, anything else as a
// plain engine object.
#include "mission/cMissionScriptFixture.h"

#include "audio/cMusicManager.h"
#include "mission/cEventActivator.h"
#include "mission/cRefuel.h"
#include "player/cCutsceneCamera.h"

#include "Vision/VScriptBinding.h"
#include "Vision/VScriptManager.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisTypedEngineObject_cl.h"
#include "Vision/Vision.h"

#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <lua.h>
}

namespace
{
class ScriptProxyHook : public MissionScript
{
protected:
    void SetUp() override
    {
        MissionScript::SetUp();
        // Show logs the class name the script sees; tostring turns the nil of a missing object
        // into the text "nil". Rename calls a method that only a proxy of the camera's class
        // offers.
        ASSERT_TRUE(Load("function Show(object) log(tostring(swig_type(object))) end\n"
                         "function Rename(camera) camera:SetCutsceneIdentifier('renamed') end\n"));
    }
};
}

TEST_F(ScriptProxyHook, EachGameClassArrivesAsItselfAndAnythingElseAsAPlainEngineObject)
{
    VisBaseEntity_cl* activator = Vision::Game().CreateEntity("Helper_EventActivator", VisVector_cl(0.0f, 0.0f, 0.0f));
    // The entity is created by class name, so this confirms the real type before the table relies
    // on it.
    ASSERT_NE(dynamic_cast<cEventActivator*>(activator), nullptr);
    lua_State* state = VScriptManager::Global().GetLuaState();
    // Taken before any proxy is made, for comparison at the end.
    const int top = lua_gettop(state);
    cCutsceneCamera* camera = Mission().AddCutsceneCamera();
    ASSERT_NE(camera, nullptr);
    // An object of the engine's own base class, standing for whatever is none of the game's script
    // classes.
    VisTypedEngineObject_cl plain;
    const struct
    {
        const char* what;
        VTypedObject* object;
        const char* shown;
    } cases[] = {
        {"the mission", &Mission(), "cMission *"},
        {"the music manager", Mission().GetMusicManager(), "cMusicManager *"},
        {"the refuelling", &Mission().GetRefuel(), "cRefuel *"},
        {"a cutscene camera", camera, "cCutsceneCamera *"},
        {"an event activator", activator, "cEventActivator *"},
        {"another engine object", &plain, "VisTypedEngineObject_cl *"},
        {"nothing", nullptr, "nil"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Empties the log, so that Trace() holds only this case's entry.
        ASSERT_TRUE(Run("trace = ''"));
        ASSERT_TRUE(Mission().GetScript()->Call("Show", "o", c.object)) << LastError();
        EXPECT_EQ(Trace(), std::string(c.shown) + ";");
    }

    // The camera's methods work on what arrived.
    ASSERT_TRUE(Mission().GetScript()->Call("Rename", "o", static_cast<VTypedObject*>(camera))) << LastError();
    // Read from the C++ camera, which shows that the proxy refers to the object itself and not to
    // a copy.
    EXPECT_STREQ(camera->GetCutsceneIdentifier().AsChar(), "renamed");
    EXPECT_EQ(lua_gettop(state), top) << "every proxy leaves the stack as it was";
    // Created by this test, so released by it too.
    activator->Free();
}

TEST_F(ScriptProxyHook, TheCastCommandsTakeAPlainEngineObjectOnlyOfTheirClass)
{
    cCutsceneCamera* camera = Mission().AddCutsceneCamera();
    lua_State* state = VScriptManager::Global().GetLuaState();
    const int top = lua_gettop(state);
    // The camera, mission and refuelling casts are tried with an object of their own class and
    // with one of another class; the music manager only with its own.
    const struct
    {
        const char* className;
        VTypedObject* object;
        bool cast;
    } cases[] = {
        {"cCutsceneCamera", camera, true},
        {"cCutsceneCamera", &Mission(), false},
        {"cMission", &Mission(), true},
        {"cMission", camera, false},
        {"cRefuel", &Mission().GetRefuel(), true},
        {"cRefuel", camera, false},
        {"cMusicManager", Mission().GetMusicManager(), true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.className) + (c.cast ? " of its class" : " of another class"));
        // "O>O" passes one object and asks for one back. The return value is 1 for a refused cast
        // too, since the nil counts as the result.
        ASSERT_EQ(LUA_CallStaticFunction(state, "game", c.className, "Cast", "O>O", c.object), 1);
        EXPECT_EQ(!lua_isnil(state, -1), c.cast);
        if (c.cast)
        {
            // The non-nil result has to be a script object whose type carries the name of the
            // class that was asked for.
            const VScriptObject* reference = VScriptBinding_ToObject(state, -1);
            ASSERT_NE(reference, nullptr);
            EXPECT_EQ(std::string(reference->mType->mClassName), c.className);
        }
        // Drops the result, so each case starts from the same stack height.
        lua_settop(state, top);
    }
    // A module or a function that is not there calls nothing and leaves the stack alone.
    EXPECT_EQ(LUA_CallStaticFunction(state, "nomodule", "cMission", "Cast", "O>O", camera), -1);
    // The class exists but has no such function, which gives -1 just as the missing module does.
    EXPECT_EQ(LUA_CallStaticFunction(state, "game", "cMission", "Nothing", "O>O", camera), -1);
    // An argument letter the call doesn't accept also gives -1, although the function itself
    // exists.
    EXPECT_EQ(LUA_CallStaticFunction(state, "game", "cMission", "Cast", "X>O", camera), -1);
    // None of the three failed calls may leave a value behind.
    EXPECT_EQ(lua_gettop(state), top);
}
