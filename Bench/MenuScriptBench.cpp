// A menu frame driven by the menu script through module "game"'s wrappers against the same
// work done by bare Lua calls: 200 widgets each given SetPositionX with a Sin easing
// statement, then the menu update that runs the 200 statements; the baseline calls plain Lua
// functions of the same shape as often.
#include "MyGameManager.h"
#include "Vision/VScriptManager.h"
#include "Vision/VisFile_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"
#include "cRatioReporter.h"
#include "script/ScriptModuleGame.h"
#include "ui/TextBlock.h"
#include "ui/cMenuSystem.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{
constexpr float FRAME_SECONDS = 1.0f / 60.0f;

// Init stores the menu system and the widgets in globals, because Animate and the easing
// statements, which are compiled as separate chunks, cannot see its locals; it must run before
// Animate. The term frame % 2 switches each target between two values, so widget 5 is sent to 5,
// then 6. PlainSetPositionX accepts the statement without running it; the second loop in Bare
// makes the 200 calls that take its place.
const char* const SCRIPT = R"(
function Init()
    ms = game.cMenuSystem_MainMenu()
    local scene = ms:NewScene('Bench')
    ms:SetScene(scene)
    scene:SetVisible(true)
    widgets = {}
    for i = 1, 200 do widgets[i] = scene:NewGroup() end
end
function Animate(frame)
    for i = 1, 200 do widgets[i]:SetPositionX(i + frame % 2, 1, 'ms:SetTime(ms:Sin())') end
end
plain = {}
time = 0
function PlainSetPositionX(widget, x, seconds, statement) plain[widget] = x end
function PlainSin() time = 0.5 - 0.5 * math.cos(math.pi * time) return time end
function Bare(frame)
    for i = 1, 200 do PlainSetPositionX(i, i + frame % 2, 1, 'ms:SetTime(ms:Sin())') end
    for i = 1, 200 do PlainSin() end
end
)";

class cScriptBenchWorld
{
public:
    // Module "game" is opened in the Lua state before the menu system exists, since Init in the
    // script calls into it. The script file must also be written and its folder registered by
    // then.
    cScriptBenchWorld()
    {
        Vision::SetApplication(&mApp);
        MyGameManager::GlobalManager().OneTimeInit();
        (void)ScriptModule_OpenGame(VScriptManager::Global().GetLuaState());
        mFolder = std::filesystem::temp_directory_path() / ("menu_script_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(mFolder / "data" / "gui" / "menu");
        // The temporary stream closes the file at the end of this statement, so the complete
        // script is on disk before it is loaded.
        std::ofstream(mFolder / "data" / "gui" / "menu" / "Menu.lua") << SCRIPT;
        VisFile_cl::Get().RemoveAllDataDirectories();
        (void)VisFile_cl::Get().AddDataDirectory(mFolder.c_str());
        (void)VisFile_cl::Get().AddDataDirectory(VALDRAKE_SOURCE_DIR "/Data");
        SetTextScreenFallbackSize(1280, 720);
        mMenus = std::make_unique<cMenuSystem>();
        mMenus->SetMenuActive(true);
    }
    // The menu system goes first, while the game that it works with is still running; leaving it
    // to member destruction would put it after the shutdown.
    ~cScriptBenchWorld()
    {
        mMenus.reset();
        SetTextScreenFallbackSize(0, 0);
        MyGameManager& game = MyGameManager::GlobalManager();
        game.OnQuit();
        game.OneTimeDeInit();
        VisFile_cl::Get().RemoveAllDataDirectories();
        Vision::SetApplication(nullptr);
        // Passing an error code makes a failed removal return quietly instead of throwing out of
        // the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    cMenuSystem& Menus() { return *mMenus; }

private:
    VisionApp_cl mApp;
    std::filesystem::path mFolder;
    std::unique_ptr<cMenuSystem> mMenus;
};

// Both benchmarks share this world and so the same Lua state, with the globals that the script has
// set.
cScriptBenchWorld& World()
{
    static cScriptBenchWorld world;
    return world;
}

void BM_ScriptedFrame200(benchmark::State& state)
{
    cMenuSystem& menus = World().Menus();
    MyGameManager::GlobalManager().mFrameTime = FRAME_SECONDS;
    int frame = 0;
    for (auto _ : state)
    {
        // The counter makes the calls alternate between even and odd frames. Building this string
        // is timed, but the baseline builds one the same way, so the cost falls on both sides.
        const std::string statement = "Animate(" + std::to_string(frame++) + ")";
        benchmark::DoNotOptimize(menus.ExecuteScript(statement.c_str()));
        // Animate only hands over the targets and statements; the statements themselves run in
        // this update, so leaving it out would measure half the work.
        menus.UpdateInput();
    }
    // One more call outside the timed loop checks the script: the counter reads 1 if the statement
    // ran and 0 otherwise, so a broken script shows in the report instead of passing as a fast
    // frame.
    state.counters["ran"] = menus.ExecuteScript("Animate(0)") == cMenuSystem::STATEMENT_RAN;
}

// Goes through the same ExecuteScript entry as the scripted frame, so the ratio reflects what
// happens inside the call. No menu update follows, because Bare already makes both sets of 200
// calls.
void BM_BareLua200(benchmark::State& state)
{
    cMenuSystem& menus = World().Menus();
    int frame = 0;
    for (auto _ : state)
    {
        const std::string statement = "Bare(" + std::to_string(frame++) + ")";
        benchmark::DoNotOptimize(menus.ExecuteScript(statement.c_str()));
    }
}
}

BENCHMARK(BM_ScriptedFrame200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareLua200)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    cRatioReporter reporter;
    // The benchmarks are matched by name, so these strings must stay equal to the registered
    // function names.
    reporter.AddRatio("200 widgets animated through the menu classes vs bare Lua calls", "BM_ScriptedFrame200",
                      "BM_BareLua200");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
