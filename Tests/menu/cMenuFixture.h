#pragma once
// The menu system of a started game on a scripted 1280 x 720 screen, with a Menu.lua of the
// test's own in a data folder in front of the game's. The script reaches the menus through
// a few test functions: log(text), queue(delay, command), kill(serial) (destroys), focus(serial),
// alive(serial), settime(t).
#include "MyGameManager.h"
#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VRecorder.h"
#include "Vision/VScriptManager.h"
#include "Vision/VisDrawList_cl.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisFont_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "ui/TextBlock.h"
#include "ui/cFontCache.h"
#include "ui/cMenuControl.h"
#include "ui/cMenuScene.h"
#include "ui/cMenuSystem.h"
#include "ui/cMenuTrace.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

class cMenuFixture : public testing::Test
{
protected:
    static inline std::vector<std::string> sLog;

    void SetUp() override
    {
        Vision::SetApplication(&mApp);
        MyGameManager::GlobalManager().OneTimeInit();
        mFolder = std::filesystem::temp_directory_path() /
                  ("menu48_" + std::to_string(::getpid()) + "_" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(mFolder / "data" / "gui" / "menu");
        VisFile_cl::Get().RemoveAllDataDirectories();
        ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(mFolder.c_str()));
        ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(VALDRAKE_SOURCE_DIR "/Data"));
        SetTextScreenFallbackSize(1280, 720);
        VisDrawList_cl::Frame().Clear();
        VInputDeviceManagerPC::Get().Reset();
        cSettingsGroup& sound = MyGameManager::GlobalManager().GetSettings()->GetGroup("Sound");
        for (const char* key : {"MenuLeftRight", "MenuUpDown", "MenuNext", "MenuPrev"})
            sound.SetString(key, key);
        sLog.clear();
        RegisterTestFunctions();
        VRecorder::SetEnabled(true);
        VRecorder::Clear();
        mFonts = std::make_unique<cFontCache>();
    }
    void TearDown() override
    {
        mMenus.reset();
        mFonts.reset();
        cMenuTrace::Close();
        VRecorder::Clear();
        VRecorder::SetEnabled(false);
        VInputDeviceManagerPC::Get().Reset();
        SetTextScreenFallbackSize(0, 0);
        VisDrawList_cl::Frame().Clear();
        MyGameManager& game = MyGameManager::GlobalManager();
        game.mFrameTime = 0.0f;
        game.OnQuit();
        game.OneTimeDeInit();
        VisFile_cl::Get().RemoveAllDataDirectories();
        Vision::SetApplication(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }

    void WriteScript(const std::string& text)
    {
        std::ofstream(mFolder / "data" / "gui" / "menu" / "Menu.lua") << text;
    }
    // The main menu system, made after the script was written; active unless told.
    cMenuSystem& Make(bool active = true)
    {
        mMenus = std::make_unique<cMenuSystem>();
        mMenus->SetMenuActive(active);
        return *mMenus;
    }
    // One rendered frame: the update, then the paint.
    void Frame(float seconds)
    {
        MyGameManager::GlobalManager().mFrameTime = seconds;
        mMenus->UpdateInput();
        mMenus->Render();
    }
    std::string TracePath() const { return (mFolder / "menu_trace.txt").string(); }
    std::vector<std::string> TraceLines() const
    {
        std::ifstream in(TracePath());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.substr(line.find(' ') + 1));
        return lines;
    }
    static int CountRecorded(const char* prefix)
    {
        int count = 0;
        for (int i = 0; i < VRecorder::GetCount(); ++i)
            if (std::string(VRecorder::GetEntry(i)).rfind(prefix, 0) == 0)
                ++count;
        return count;
    }
    static std::string Serial(const cMenuControl* control) { return std::to_string(control->GetSerial()); }

    VisionApp_cl mApp;
    std::filesystem::path mFolder;
    std::unique_ptr<cFontCache> mFonts;
    std::unique_ptr<cMenuSystem> mMenus;

private:
    static void RegisterTestFunctions()
    {
        lua_State* state = VScriptManager::Global().GetLuaState();
        lua_register(state, "log", [](lua_State* s) -> int {
            sLog.emplace_back(luaL_checkstring(s, 1));
            return 0;
        });
        lua_register(state, "queue", [](lua_State* s) -> int {
            if (cMenuSystem* menus = cMenuSystem::MainMenu())
                menus->DelayedCall(static_cast<float>(luaL_checknumber(s, 1)), luaL_checkstring(s, 2));
            return 0;
        });
        lua_register(state, "kill", [](lua_State* s) -> int {
            // Destroys without replacing the widget's own delete script.
            cMenuControl* control = cMenuControl::FindBySerial(static_cast<uint32_t>(luaL_checknumber(s, 1)));
            if (control && cMenuSystem::MainMenu())
                cMenuSystem::MainMenu()->RemoveControl(control);
            lua_pushboolean(s, control != nullptr);
            return 1;
        });
        lua_register(state, "alive", [](lua_State* s) -> int {
            lua_pushboolean(s, cMenuControl::FindBySerial(static_cast<uint32_t>(luaL_checknumber(s, 1))) != nullptr);
            return 1;
        });
        lua_register(state, "focus", [](lua_State* s) -> int {
            cMenuSystem* menus = cMenuSystem::MainMenu();
            cMenuControl* control = cMenuControl::FindBySerial(static_cast<uint32_t>(luaL_checknumber(s, 1)));
            if (menus && menus->GetScene())
                menus->GetScene()->SetControl(control);
            return 0;
        });
        lua_register(state, "settime", [](lua_State* s) -> int {
            if (cMenuSystem* menus = cMenuSystem::MainMenu())
                menus->SetTime(static_cast<float>(luaL_checknumber(s, 1)));
            return 0;
        });
    }
};
