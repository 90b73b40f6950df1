// A menu frame against a plain walk of the same widget tree: the update (animators, world
// values, pointer test, text measuring) and the paint of 300 menu objects, 100 of them texts
// and 50 with an easing statement run on the menu script every frame, on a 1280 x 720 screen.
#include "MyGameManager.h"
#include "Vision/VisDrawList_cl.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisFont_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"
#include "cRatioReporter.h"
#include "ui/TextBlock.h"
#include "ui/cFontCache.h"
#include "ui/cMenuGroup.h"
#include "ui/cMenuScene.h"
#include "ui/cMenuSystem.h"
#include "ui/cMenuText.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{
// Each group holds two texts and three child groups, six objects with itself, so 50 groups make
// the 300 objects and 100 texts.
constexpr int TOP_GROUPS = 50;
constexpr float FRAME_SECONDS = 1.0f / 60.0f;

// The game started as the plug-in starts it, with a Menu.lua that only has to exist.
class cMenuBenchWorld
{
public:
    // The script file and the data directories are in place before the menu system is created, and
    // the font cache exists before any text is given a font.
    cMenuBenchWorld()
    {
        Vision::SetApplication(&mApp);
        MyGameManager::GlobalManager().OneTimeInit();
        // The process id keeps two runs at the same time out of each other's folder, which matters
        // because the destructor deletes the whole folder.
        mFolder = std::filesystem::temp_directory_path() / ("menu_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(mFolder / "data" / "gui" / "menu");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything can read it.
        std::ofstream(mFolder / "data" / "gui" / "menu" / "Menu.lua") << "function Init() end\n";
        VisFile_cl::Get().RemoveAllDataDirectories();
        (void)VisFile_cl::Get().AddDataDirectory(mFolder.c_str());
        (void)VisFile_cl::Get().AddDataDirectory(VALDRAKE_SOURCE_DIR "/Data");
        SetTextScreenFallbackSize(1280, 720);
        mFonts = std::make_unique<cFontCache>();
        mMenus = std::make_unique<cMenuSystem>();
        mMenus->SetMenuActive(true);
        cMenuScene* scene = mMenus->NewScene("Bench");
        scene->SetVisible(true);
        mMenus->SetScene(scene);
        // One child in each group is eased, so 50 groups just reach the limit of 50. Raising the
        // group count beyond that adds objects but no more easing statements.
        int eased = 0;
        for (int g = 0; g < TOP_GROUPS; ++g)
        {
            cMenuGroup* group = scene->NewGroup();
            group->SetSizeXY(400.0f, 60.0f);
            // Ten rows 70 units apart, with five groups sharing each: group 23 lands in row 3 at y
            // 210. The last row ends at 630 + 60 = 690, inside the screen's height of 720.
            group->SetPositionXY(0.0f, 70.0f * static_cast<float>(g % 10));
            for (int t = 0; t < 2; ++t)
            {
                cMenuText* text = group->NewText();
                // The two texts differ in font and length, so a frame handles both a short and a
                // long string in two faces.
                text->SetFont(cFontCache::FONT_FILES[t == 0 ? cFontCache::BOLD25 : cFontCache::THIN20]);
                text->SetText(t == 0 ? "Campaign" : "Fly the helicopter through the valley at dawn");
            }
            for (int c = 0; c < 3; ++c)
            {
                cMenuGroup* child = group->NewGroup();
                child->SetSizeXY(20.0f, 20.0f);
                // A looping keyframe with an easing statement never finishes: it runs every frame.
                if (c == 0 && eased < 50)
                {
                    child->SetProperty(PROP_POSITION_X, 100.0f, 1.0f, "local t = 0.5", 2);
                    ++eased;
                }
            }
        }
    }
    // Members are destroyed only after this body has run, so the menus and then the fonts are
    // released by hand while the game is still up. The application is unregistered last, before
    // the member itself goes away.
    ~cMenuBenchWorld()
    {
        mMenus.reset();
        mFonts.reset();
        SetTextScreenFallbackSize(0, 0);
        MyGameManager& game = MyGameManager::GlobalManager();
        game.OnQuit();
        game.OneTimeDeInit();
        VisFile_cl::Get().RemoveAllDataDirectories();
        Vision::SetApplication(nullptr);
        // With an error code the removal reports failure instead of throwing, which a destructor
        // must not do.
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    cMenuSystem& Menus() { return *mMenus; }

private:
    VisionApp_cl mApp;
    std::filesystem::path mFolder;
    std::unique_ptr<cFontCache> mFonts;
    std::unique_ptr<cMenuSystem> mMenus;
};

// Created on first use and shared by both benchmarks, so they measure the very same widget tree.
// It is torn down when the program exits.
cMenuBenchWorld& World()
{
    static cMenuBenchWorld world;
    return world;
}

// Counts the control itself and everything below it: a group with two texts and three empty
// children gives 6.
int CountObjects(const cMenuControl& control)
{
    int count = 1;
    for (int i = 0; i < control.GetChildCount(); ++i)
        count += CountObjects(*control.GetChild(i));
    return count;
}

void BM_MenuFrame300(benchmark::State& state)
{
    cMenuSystem& menus = World().Menus();
    // No game loop runs here, so the frame time is set by hand.
    MyGameManager::GlobalManager().mFrameTime = FRAME_SECONDS;
    VisDrawList_cl& list = VisDrawList_cl::Frame();
    for (auto _ : state)
    {
        // The order is that of a frame: update, paint, then move the queued text into the draw
        // list. The list is shared by all frames, so it is cleared at the end of each pass;
        // otherwise it would grow with every iteration.
        menus.UpdateInput();
        menus.Render();
        VisFont_cl::FlushAllTextEntries(list);
        benchmark::DoNotOptimize(list.GetItemCount());
        list.Clear();
    }
    // Counted after the timed loop, so it costs the result nothing; the report should show 300,
    // and another number means the two benchmark names no longer fit.
    int objects = 0;
    for (int i = 0; i < menus.GetScene()->GetControlCount(); ++i)
        objects += CountObjects(*menus.GetScene()->GetControlAt(i));
    state.counters["objects"] = objects;
}

// Visits every widget of the same tree and reads one world value: the cost of the tree alone.
float Walk(const cMenuControl& control)
{
    float sum = control.GetWorld(PROP_POSITION_X);
    for (int i = 0; i < control.GetChildCount(); ++i)
        sum += Walk(*control.GetChild(i));
    return sum;
}

void BM_PlainWalk300(benchmark::State& state)
{
    const cMenuScene& scene = *World().Menus().GetScene();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < scene.GetControlCount(); ++i)
            sum += Walk(*scene.GetControlAt(i));
        // Using the sum keeps the compiler from dropping the whole walk.
        benchmark::DoNotOptimize(sum);
    }
}
}

BENCHMARK(BM_MenuFrame300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainWalk300)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Arguments the library did not take are reported and end the program before any world is
    // built.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    cRatioReporter reporter;
    reporter.AddRatio("menu update and paint of 300 objects vs a plain walk of the tree", "BM_MenuFrame300",
                      "BM_PlainWalk300");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
