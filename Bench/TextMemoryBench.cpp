// The peak resident size of a menu walk drawn off-screen at 1920 x 1080: a list of 3,000 lines
// in the game's faces, fills and outlines, in seven columns that run far above and below the
// screen, a few dozen of them on it, whose texts change every frame. Once with the sample's font
// descriptions, then with every description at the largest size the font reader accepts (alone,
// and with the largest outline), each walk in a process of its own. Prints "peak <case>: <KiB>"
// and "ratio <name>: <value>" against the sample's.
#include "MyGameManager.h"
#include "Render/cRenderHost.h"
#include "Vision/VisDrawList_cl.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisFont_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"
#include "ui/TextBlock.h"
#include "ui/cFontCache.h"
#include "ui/cMenuGroup.h"
#include "ui/cMenuScene.h"
#include "ui/cMenuSystem.h"
#include "ui/cMenuText.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

namespace
{
constexpr int WIDTH = 1920;
constexpr int HEIGHT = 1080;
constexpr int LINES = 3000;
constexpr int COLUMNS = 7;
constexpr int FRAMES = 30;
// The menu's texts drawn at half their size, so that a line of the largest description
// (596 pixels at the screen's scale of 1.5 and size 512) still draws in its face.
constexpr float TEXT_SCALE = 0.5f;

struct cCase
{
    const char* mName;
    float mSize;      // 0: the sample's
    float mOutline;   // negative: the sample's
};
constexpr cCase CASES[] = {
    {"sample", 0.0f, -1.0f},
    {"size_max", VisFont_cl::MAX_SIZE, -1.0f},
    {"size_max_outline_max", VisFont_cl::MAX_SIZE, VisFont_cl::MAX_OUTLINE},
};

// The sample's descriptions with the case's size and outline, in a folder read before the data.
bool WriteDescriptions(const cCase& limit, const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder / "data" / "gui" / "fonts");
    for (const char* file : cFontCache::FONT_FILES)
    {
        std::ifstream in(std::filesystem::path(VALDRAKE_SOURCE_DIR "/Data") / file);
        std::stringstream text;
        text << in.rdbuf();
        if (!in)
            return false;
        std::string description = text.str();
        if (limit.mSize > 0.0f)
            description = std::regex_replace(description, std::regex(R"("size"\s*:\s*[0-9.]+)"),
                                             "\"size\": " + std::to_string(limit.mSize));
        const std::string outline = "\"outline\": " + std::to_string(limit.mOutline);
        if (limit.mOutline >= 0.0f && description.find("\"outline\"") != std::string::npos)
            description = std::regex_replace(description, std::regex(R"("outline"\s*:\s*[0-9.]+)"), outline);
        else if (limit.mOutline >= 0.0f)
            description = std::regex_replace(description, std::regex(R"(\s*\}\s*$)"), ", " + outline + " }");
        std::ofstream(folder / file) << description;
    }
    return true;
}

// The walk in this process; false when it could not be set up.
bool Walk(const cCase& limit)
{
    VisionApp_cl app;
    Vision::SetApplication(&app);
    MyGameManager::GlobalManager().OneTimeInit();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("text_memory_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "data" / "gui" / "menu");
    std::ofstream(folder / "data" / "gui" / "menu" / "Menu.lua") << "function Init() end\n";
    if (!WriteDescriptions(limit, folder))
        return false;
    VisFile_cl::Get().RemoveAllDataDirectories();
    (void)VisFile_cl::Get().AddDataDirectory(folder.c_str());
    (void)VisFile_cl::Get().AddDataDirectory(VALDRAKE_SOURCE_DIR "/Data");
    std::string reason;
    std::unique_ptr<cRenderHost> host = cRenderHost::CreateOffscreen(WIDTH, HEIGHT, reason);
    if (!host)
    {
        std::fprintf(stderr, "no off-screen OpenGL context: %s\n", reason.c_str());
        return false;
    }
    host->Install();
    SetTextScreenFallbackSize(WIDTH, HEIGHT);
    {
        cFontCache fonts;
        cMenuSystem menus;
        menus.SetMenuActive(true);
        cMenuScene* scene = menus.NewScene("Bench");
        scene->SetVisible(true);
        menus.SetScene(scene);
        cMenuText* texts[LINES] = {};
        for (int line = 0; line < LINES; ++line)
        {
            // A list that runs far past the screen's edges, a few of its rows on it.
            cMenuGroup* group = scene->NewGroup();
            group->SetPositionXY(static_cast<float>((line % COLUMNS) * 300 - 900),
                                 static_cast<float>((line / COLUMNS) * 60 - 12000));
            texts[line] = group->NewText();
            texts[line]->SetFont(cFontCache::FONT_FILES[line % 2 == 0 ? cFontCache::BOLD36 : cFontCache::THIN20]);
            texts[line]->SetOutlineFont(cFontCache::FONT_FILES[cFontCache::BOLD36STROKE]);
            texts[line]->SetScaleXY(TEXT_SCALE, TEXT_SCALE);
        }
        MyGameManager::GlobalManager().mFrameTime = 1.0f / 60.0f;
        VisDrawList_cl& list = VisDrawList_cl::Frame();
        for (int frame = 0; frame < FRAMES; ++frame)
        {
            for (int line = 0; line < LINES; ++line)
            {
                const std::string text = "Wave " + std::to_string(frame * LINES + line) +
                                         ": the convoy crosses the valley at dawn, score " + std::to_string(frame * 37 + line);
                texts[line]->SetText(text.c_str());
            }
            menus.UpdateInput();
            menus.Render();
            VisFont_cl::FlushAllTextEntries(list);
            host->DrawNow();
            host->WaitForPicture();
            list.Clear();
        }
    }
    host.reset();
    SetTextScreenFallbackSize(0, 0);
    MyGameManager::GlobalManager().OnQuit();
    MyGameManager::GlobalManager().OneTimeDeInit();
    VisFile_cl::Get().RemoveAllDataDirectories();
    Vision::SetApplication(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return true;
}

// The walk's peak resident size in KiB, in a process of its own; 0 when it failed.
long PeakOfWalk(const cCase& limit)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(Walk(limit) ? 0 : 1);
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 0;
    return usage.ru_maxrss;
}
}

int main()
{
    long peaks[std::size(CASES)] = {};
    for (size_t i = 0; i < std::size(CASES); ++i)
    {
        peaks[i] = PeakOfWalk(CASES[i]);
        std::printf("peak %s: %ld KiB\n", CASES[i].mName, peaks[i]);
        if (peaks[i] == 0)
            return 1;
    }
    for (size_t i = 1; i < std::size(CASES); ++i)
        std::printf("ratio a menu walk's peak resident size, %s vs the sample's fonts: %.3f\n", CASES[i].mName,
                    static_cast<double>(peaks[i]) / static_cast<double>(peaks[0]));
    return 0;
}
