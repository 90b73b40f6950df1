// The peak resident size of a menu walk drawn off-screen, whose texts change every frame, in
// the game's faces, fills and outlines. Three walks: at 1920 x 1080, a list of 3,000 lines in
// seven columns that run far above and below the screen, a few dozen of them on it; at 3840 x
// 2160, 3,000 lines that each run off the screen's left or right edge with an end on it; and at
// 3840 x 2160, a menu script's 3,000 lines, made anew every frame at the script's own scale,
// each running off the right edge with its start on it (at the largest size their lines are
// taller than a face draws, so the built-in font draws them). Each walk once with the sample's
// font descriptions, then with every description at the largest size the font reader accepts
// (alone, and with the largest outline), each in a process of its own. Prints "peak <walk>
// <case>: <KiB>" and "ratio <name>: <value>" against the sample's.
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

#include <algorithm>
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
constexpr int LINES = 3000;
constexpr int COLUMNS = 7;
// Enough frames for the pictures, glyphs and queues to be replaced many times over.
constexpr int FRAMES = 12;
// The menus' screen of 1280 x 720 units, scaled to the picture's.
constexpr float MENU_WIDTH = 1280.0f;
constexpr float MENU_HEIGHT = 720.0f;
// Of a line at an edge, this much (menu units) stands on the screen.
constexpr float ON_SCREEN = 40.0f;

enum class eLayout
{
    LIST,     // a long list, most of it off the screen
    EDGES,    // every line runs off the left or right edge
    SCRIPT,   // the menu script's lines, made anew every frame
};
struct cWalk
{
    const char* mName;
    int mWidth;
    int mHeight;
    eLayout mLayout;
    float mTextScale;   // a line of the largest description (596 pixels at size 512) still draws in its face
};
constexpr cWalk WALKS[] = {
    {"list", 1920, 1080, eLayout::LIST, 0.5f},
    {"edges", 3840, 2160, eLayout::EDGES, 0.25f},
    {"script", 3840, 2160, eLayout::SCRIPT, 1.0f},
};

// The script walk's Menu.lua: each step deletes its lines and makes them again, at the text's
// own scale, every line starting just inside the right edge (the menus' place 0 is the screen's
// centre, a text's place its middle), on rows down the whole screen.
constexpr const char* WALK_SCRIPT = R"(
LINES = 3000
FONTS = {"data/gui/fonts/Kestova_italic_bold36.fnt", "data/gui/fonts/Kestova_italic_thin20.fnt"}
STROKE = "data/gui/fonts/Kestova_italic_bold36stroke.fnt"
lines = {}
function Init() end
function WalkStep(frame)
    local ms = game.cMenuSystem_MainMenu()
    if not scene then
        scene = ms:NewScene("Walk")
        ms:SetScene(scene)
        scene:SetVisible(true)
    end
    for i = 1, LINES do
        if lines[i] then lines[i]:Delete() end
        local text = scene:NewText()
        text:SetFont(FONTS[i % 2 + 1])
        text:SetOutlineFont(STROKE)
        text:SetText("Wave " .. (frame * LINES + i) .. ": the convoy crosses the valley at dawn, score " .. (frame * 37 + i))
        text:SetPositionXY(600 + text:GetSizeX() / 2, ((i - 1) % 150) * 4.8 - 360)
        lines[i] = text
    end
end
)";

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

// The frame's text of a line.
std::string LineText(int frame, int line)
{
    return "Wave " + std::to_string(frame * LINES + line) + ": the convoy crosses the valley at dawn, score " +
           std::to_string(frame * 37 + line);
}

// The walk in this process; false when it could not be set up.
bool Walk(const cWalk& walk, const cCase& limit)
{
    VisionApp_cl app;
    Vision::SetApplication(&app);
    MyGameManager::GlobalManager().OneTimeInit();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("text_memory_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "data" / "gui" / "menu");
    std::ofstream(folder / "data" / "gui" / "menu" / "Menu.lua")
        << (walk.mLayout == eLayout::SCRIPT ? WALK_SCRIPT : "function Init() end\n");
    if (!WriteDescriptions(limit, folder))
        return false;
    VisFile_cl::Get().RemoveAllDataDirectories();
    (void)VisFile_cl::Get().AddDataDirectory(folder.c_str());
    (void)VisFile_cl::Get().AddDataDirectory(VALDRAKE_SOURCE_DIR "/Data");
    std::string reason;
    std::unique_ptr<cRenderHost> host = cRenderHost::CreateOffscreen(walk.mWidth, walk.mHeight, reason);
    if (!host)
    {
        std::fprintf(stderr, "no off-screen OpenGL context: %s\n", reason.c_str());
        return false;
    }
    host->Install();
    SetTextScreenFallbackSize(walk.mWidth, walk.mHeight);
    // Every frame shows text, and the faces draw glyphs of it.
    bool drewText = true;
    {
        cFontCache fonts;
        cMenuSystem menus;
        menus.SetMenuActive(true);
        const bool scripted = walk.mLayout == eLayout::SCRIPT;
        if (scripted)
            menus.LoadMenuScript();
        cMenuScene* scene = scripted ? nullptr : menus.NewScene("Bench");
        if (scene)
        {
            scene->SetVisible(true);
            menus.SetScene(scene);
        }
        cMenuText* texts[LINES] = {};
        cMenuGroup* groups[LINES] = {};
        int slots[LINES] = {};
        for (int line = 0; scene && line < LINES; ++line)
        {
            groups[line] = scene->NewGroup();
            // A list that runs far past the screen's edges, a few dozen of its rows on it.
            if (walk.mLayout == eLayout::LIST)
                groups[line]->SetPositionXY(static_cast<float>((line % COLUMNS) * 300 - 900),
                                            static_cast<float>((line / COLUMNS) * 60 - 12000));
            texts[line] = groups[line]->NewText();
            slots[line] = line % 2 == 0 ? cFontCache::BOLD36 : cFontCache::THIN20;
            texts[line]->SetFont(cFontCache::FONT_FILES[slots[line]]);
            texts[line]->SetOutlineFont(cFontCache::FONT_FILES[cFontCache::BOLD36STROKE]);
            texts[line]->SetScaleXY(walk.mTextScale, walk.mTextScale);
            // Each line starts at its place, so that a line of the largest size shows its start.
            texts[line]->SetAlign(0);
        }
        const float menuScale = static_cast<float>(walk.mHeight) / MENU_HEIGHT;
        MyGameManager::GlobalManager().mFrameTime = 1.0f / 60.0f;
        VisDrawList_cl& list = VisDrawList_cl::Frame();
        for (int frame = 0; frame < FRAMES; ++frame)
        {
            if (scripted && menus.ExecuteScript(("WalkStep(" + std::to_string(frame) + ")").c_str()) !=
                                cMenuSystem::STATEMENT_RAN)
            {
                drewText = false;
                break;
            }
            for (int line = 0; scene && line < LINES; ++line)
            {
                const std::string text = LineText(frame, line);
                texts[line]->SetText(text.c_str());
                if (walk.mLayout != eLayout::EDGES)
                    continue;
                // Every other line ends just inside the left edge, the rest start just inside the
                // right one, on rows down the whole screen (the menus' place 0 is its centre). A
                // line's picture is cut 4096 pixels from its start: there it ends.
                const VisFont_cl* font = fonts.GetFont(slots[line]);
                std::u16string shown(text.begin(), text.end());
                cFontCache::ConvertCase(shown.data(), texts[line]->GetCapital());
                const float width = std::min(font ? font->GetTextWidth(shown.c_str()) * walk.mTextScale : 0.0f,
                                             VisFont_cl::MAX_LINE_WIDTH / menuScale);
                const float x = line % 2 == 0 ? ON_SCREEN - width - MENU_WIDTH / 2 : MENU_WIDTH / 2 - ON_SCREEN;
                const float y = static_cast<float>((line / 2) % 150) * (MENU_HEIGHT / 150.0f) - MENU_HEIGHT / 2 - 20.0f;
                groups[line]->SetPositionXY(x, y);
            }
            menus.UpdateInput();
            menus.Render();
            VisFont_cl::FlushAllTextEntries(list);
            drewText = drewText && list.GetItemCount() > 0;
            host->DrawNow();
            host->WaitForPicture();
            list.Clear();
        }
        size_t glyphBytes = 0;
        for (int slot = 0; slot < cFontCache::FONT_COUNT; ++slot)
            if (const VisFont_cl* font = fonts.GetFont(slot))
                glyphBytes += font->GetKeptGlyphBytes();
        // The script's lines at the largest size are all in the built-in font.
        drewText = drewText && (glyphBytes > 0 || scripted);
    }
    host.reset();
    SetTextScreenFallbackSize(0, 0);
    MyGameManager::GlobalManager().OnQuit();
    MyGameManager::GlobalManager().OneTimeDeInit();
    VisFile_cl::Get().RemoveAllDataDirectories();
    Vision::SetApplication(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return drewText;
}

// The walk's peak resident size in KiB, in a process of its own; 0 when it failed.
long PeakOfWalk(const cWalk& walk, const cCase& limit)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(Walk(walk, limit) ? 0 : 1);
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 0;
    return usage.ru_maxrss;
}
}

int main()
{
    for (const cWalk& walk : WALKS)
    {
        long peaks[std::size(CASES)] = {};
        for (size_t i = 0; i < std::size(CASES); ++i)
        {
            peaks[i] = PeakOfWalk(walk, CASES[i]);
            std::printf("peak %s %s: %ld KiB\n", walk.mName, CASES[i].mName, peaks[i]);
            if (peaks[i] == 0)
                return 1;
        }
        for (size_t i = 1; i < std::size(CASES); ++i)
            std::printf("ratio a menu walk's peak resident size, %s, %s vs the sample's fonts: %.3f\n", walk.mName,
                        CASES[i].mName, static_cast<double>(peaks[i]) / static_cast<double>(peaks[0]));
    }
    return 0;
}
