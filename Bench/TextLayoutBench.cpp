// Laying text out against copying the same characters: a 511-character rich text line and a
// wrapped 2047-character text block with colour tags, on a 1280 x 720 screen in the built-in
// font (no face to load, no engine running). Then a frame's HUD lines drawn into coverage in
// the game's faces, each outline under its fill, against the fills alone.
#include "Vision/VSmartPtr.h"
#include "Vision/VisDrawList_cl.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisFont_cl.h"
#include "cRatioReporter.h"
#include "ui/TextBlock.h"
#include "ui/cFontCache.h"
#include "ui/cRichText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stdlib.h>

namespace
{
std::u16string LineText()
{
    std::u16string text;
    while (text.size() < cRichText::MAX_LINE_CHARS)
        text += u"Fly low over the ridge ";
    text.resize(cRichText::MAX_LINE_CHARS);
    return text;
}

std::u16string BlockText()
{
    std::u16string text;
    while (text.size() < TEXT_BLOCK_MAX_WIDE)
        text += u"The convoy [ffcc00]waits[ffffff] at the bridge until dawn. ";
    text.resize(TEXT_BLOCK_MAX_WIDE);
    return text;
}

VisFont_cl& Font()
{
    static VSmartPtr<VisFont_cl> font = VisFont_cl::CreateBuiltIn(20.0f, 0);
    return *font;
}

void BM_RichTextSetText511(benchmark::State& state)
{
    SetTextScreenFallbackSize(1280, 720);
    const std::u16string text = LineText();
    cRichText rich;
    for (auto _ : state)
    {
        rich.SetText(&Font(), 0.0f, 100.0f, text.c_str(), ALIGN_CENTER_CENTER, 1000, nullptr, 1, 0.0f, 1.0f);
        benchmark::DoNotOptimize(rich.GetRunCount());
    }
}

void BM_PlainCopy511(benchmark::State& state)
{
    const std::u16string text = LineText();
    char16_t copy[cRichText::MAX_LINE_CHARS + 1];
    for (auto _ : state)
    {
        std::memcpy(copy, text.c_str(), sizeof(char16_t) * (text.size() + 1));
        benchmark::DoNotOptimize(copy);
        benchmark::ClobberMemory();
    }
}

void BM_WrappedTextBlock2047(benchmark::State& state)
{
    SetTextScreenFallbackSize(1280, 720);
    const std::u16string text = BlockText();
    VisDrawList_cl list;
    for (auto _ : state)
    {
        DrawTextBlockW(&Font(), 100.0f, 100.0f, text.c_str(), ALIGN_LEFT_TOP, VColorRef(255, 255, 255, 255), nullptr,
                       900.0f, 1.0f, VColorRef(0, 0, 0, 255));
        VisFont_cl::FlushAllTextEntries(list);
        benchmark::DoNotOptimize(list.GetItemCount());
        list.Clear();
    }
}

void BM_PlainCopy2047(benchmark::State& state)
{
    const std::u16string text = BlockText();
    char16_t copy[TEXT_BLOCK_MAX_WIDE + 1];
    for (auto _ : state)
    {
        std::memcpy(copy, text.c_str(), sizeof(char16_t) * (text.size() + 1));
        benchmark::DoNotOptimize(copy);
        benchmark::ClobberMemory();
    }
}

// The lines of a frame of play at 1280 x 720: the objective list, the message, the clock, the
// hint and the score's digits, each an outline font under its fill font.
struct cHudLine
{
    int mOutlineSlot;
    int mFillSlot;
    const char* mText;
};
constexpr cHudLine HUD_LINES[] = {
    {cFontCache::BOLD36STROKE, cFontCache::BOLD36, "OUTPOST"},
    {cFontCache::BOLD36STROKE, cFontCache::BOLD36, "WAREHOUSE"},
    {cFontCache::BOLD36STROKE, cFontCache::BOLD36, "SIGNAL"},
    {cFontCache::THIN50BOLD, cFontCache::THIN50, "MISSION COMPLETED"},
    {cFontCache::THIN50BOLD, cFontCache::THIN50, "02:56"},
    {cFontCache::BOLD36STROKE, cFontCache::BOLD36, "Press R SHIFT to fire the machine gun."},
    {cFontCache::THIN50BOLD, cFontCache::THIN50, "0"}, {cFontCache::THIN50BOLD, cFontCache::THIN50, "0"},
    {cFontCache::THIN50BOLD, cFontCache::THIN50, "0"}, {cFontCache::THIN50BOLD, cFontCache::THIN50, "0"},
    {cFontCache::THIN50BOLD, cFontCache::THIN50, "6"}, {cFontCache::THIN50BOLD, cFontCache::THIN50, "3"},
    {cFontCache::THIN50BOLD, cFontCache::THIN50, "0"}, {cFontCache::THIN50BOLD, cFontCache::THIN50, "0"},
    {cFontCache::THIN50BOLD, cFontCache::THIN50, "0"},
};

// The game's fonts from the source tree's data, by slot.
const std::vector<VSmartPtr<VisFont_cl>>& GameFonts()
{
    static const std::vector<VSmartPtr<VisFont_cl>> fonts = [] {
        VisFile_cl::Get().AddDataDirectory(VALDRAKE_SOURCE_DIR "/Data");
        std::vector<VSmartPtr<VisFont_cl>> loaded;
        for (int slot = 0; slot < cFontCache::FONT_COUNT; ++slot)
            loaded.emplace_back(VisFont_cl::LoadFont(cFontCache::FONT_FILES[slot], slot));
        return loaded;
    }();
    return fonts;
}

void DrawHudLines(benchmark::State& state, bool outlines)
{
    const std::vector<VSmartPtr<VisFont_cl>>& fonts = GameFonts();
    for (const cHudLine& line : HUD_LINES)
        if (!fonts[line.mFillSlot] || !fonts[line.mFillSlot]->HasFace() || !fonts[line.mOutlineSlot])
        {
            state.SkipWithError("the game's font faces did not load");
            return;
        }
    VisFont_cl::cLinePicture picture;
    for (auto _ : state)
        for (const cHudLine& line : HUD_LINES)
        {
            const float lineHeight = fonts[line.mFillSlot]->GetLineHeight();
            if (outlines)
                benchmark::DoNotOptimize(VisFont_cl::RasterizeLine(line.mOutlineSlot, line.mText, lineHeight, picture));
            benchmark::DoNotOptimize(VisFont_cl::RasterizeLine(line.mFillSlot, line.mText, lineHeight, picture));
        }
}

void BM_HudLinesWithOutlines(benchmark::State& state) { DrawHudLines(state, true); }
void BM_HudLinesFillsAlone(benchmark::State& state) { DrawHudLines(state, false); }

// The same lines, outlines and fills, drawn as large as the menus and overlay draw text (the
// 1920 x 1080 screen's 1.5 times the award's number line at the top of its curve, 1.77 x 1.2,
// rounded up), in the sample's fonts and in descriptions of the sample's faces at each limit
// the font reader accepts.
constexpr float LARGEST_SCALE = 1.5f * 2.2f;
struct cLimit
{
    const char* mName;
    float mSize;      // 0: the sample's
    float mOutline;   // negative: the sample's
};
constexpr cLimit LIMITS[] = {
    {"sample", 0.0f, -1.0f},
    {"size_min", VisFont_cl::MIN_SIZE, -1.0f},
    {"size_max", VisFont_cl::MAX_SIZE, -1.0f},
    {"outline_max", 0.0f, VisFont_cl::MAX_OUTLINE},
    {"size_min_outline_max", VisFont_cl::MIN_SIZE, VisFont_cl::MAX_OUTLINE},
    {"size_max_outline_max", VisFont_cl::MAX_SIZE, VisFont_cl::MAX_OUTLINE},
};
constexpr int LIMIT_COUNT = static_cast<int>(std::size(LIMITS));

// Each limit's fonts in slots of their own (the rasterizer finds a font by its slot):
// limit * FONT_COUNT + the game's slot.
const std::vector<VSmartPtr<VisFont_cl>>& LimitFonts()
{
    static const std::vector<VSmartPtr<VisFont_cl>> fonts = [] {
        const std::vector<VSmartPtr<VisFont_cl>>& game = GameFonts();
        std::vector<VSmartPtr<VisFont_cl>> loaded;
        std::string folder = (std::filesystem::temp_directory_path() / "valdrake-text-limits-XXXXXX").string();
        if (!mkdtemp(folder.data()) || !VisFile_cl::Get().AddDataDirectory(folder.c_str()))
            return loaded;
        for (int limit = 0; limit < LIMIT_COUNT; ++limit)
            for (int slot = 0; slot < cFontCache::FONT_COUNT; ++slot)
            {
                const VisFont_cl* sample = game[slot].GetPtr();
                if (!sample)
                    return std::vector<VSmartPtr<VisFont_cl>>();
                const float size = LIMITS[limit].mSize > 0.0f ? LIMITS[limit].mSize : sample->GetSize();
                const float outline = LIMITS[limit].mOutline >= 0.0f ? LIMITS[limit].mOutline : sample->GetOutlineWidth();
                const std::string name = "limit" + std::to_string(limit) + "_" + std::to_string(slot) + ".fnt";
                std::ofstream(folder + "/" + name) << "{ \"face\": \"" << sample->GetFaceName() << "\", \"size\": "
                                                   << size << ", \"outline\": " << outline << " }";
                loaded.emplace_back(VisFont_cl::LoadFont(name.c_str(), limit * cFontCache::FONT_COUNT + slot));
            }
        std::filesystem::remove_all(folder);
        return loaded;
    }();
    return fonts;
}

// The frame's lines at the largest scale in one limit's fonts; the glyph store's bytes of its
// fonts afterwards are the run's counter.
void BM_HudLinesAtTheLargestScale(benchmark::State& state, int limit)
{
    const std::vector<VSmartPtr<VisFont_cl>>& fonts = LimitFonts();
    const int first = limit * cFontCache::FONT_COUNT;
    for (int slot = 0; slot < cFontCache::FONT_COUNT; ++slot)
        if (fonts.size() != LIMIT_COUNT * cFontCache::FONT_COUNT || !fonts[first + slot] || !fonts[first + slot]->HasFace())
        {
            state.SkipWithError("the limits' font faces did not load");
            return;
        }
    VisFont_cl::cLinePicture picture;
    // A line taller than a face draws falls back to the built-in font: the largest line a face
    // draws stands in for it, its start at the 1920 x 1080 screen's left edge.
    const VisFont_cl::cLineClip screen{0.0f, 0.0f, 1920.0f, 1080.0f};
    size_t inked = 0;
    for (auto _ : state)
        for (const cHudLine& line : HUD_LINES)
        {
            const float lineHeight = std::min(fonts[first + line.mFillSlot]->GetLineHeight() * LARGEST_SCALE,
                                              static_cast<float>(VisFont_cl::MAX_LINE_HEIGHT));
            for (const int slot : {first + line.mOutlineSlot, first + line.mFillSlot})
            {
                benchmark::DoNotOptimize(VisFont_cl::RasterizeLine(slot, line.mText, lineHeight, picture, &screen));
                inked += picture.mCoverage.size();
            }
        }
    if (inked == 0)
        state.SkipWithError("no line showed on the screen");
    size_t bytes = 0;
    for (int slot = 0; slot < cFontCache::FONT_COUNT; ++slot)
        bytes += fonts[first + slot]->GetKeptGlyphBytes();
    state.counters["glyph_bytes"] = static_cast<double>(bytes);
}
}

BENCHMARK(BM_RichTextSetText511);
BENCHMARK(BM_PlainCopy511);
BENCHMARK(BM_WrappedTextBlock2047);
BENCHMARK(BM_PlainCopy2047);
BENCHMARK(BM_HudLinesWithOutlines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HudLinesFillsAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HudLinesAtTheLargestScale, sample, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HudLinesAtTheLargestScale, size_min, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HudLinesAtTheLargestScale, size_max, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HudLinesAtTheLargestScale, outline_max, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HudLinesAtTheLargestScale, size_min_outline_max, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HudLinesAtTheLargestScale, size_max_outline_max, 5)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    cRatioReporter reporter;
    reporter.AddRatio("rich text line of 511 characters vs a plain copy", "BM_RichTextSetText511", "BM_PlainCopy511");
    reporter.AddRatio("wrapped 2047-character block with tags vs a plain copy", "BM_WrappedTextBlock2047",
                      "BM_PlainCopy2047");
    reporter.AddRatio("a frame's HUD lines with their outlines vs their fills alone", "BM_HudLinesWithOutlines",
                      "BM_HudLinesFillsAlone");
    for (int limit = 1; limit < LIMIT_COUNT; ++limit)
        reporter.AddRatio((std::string("a frame's HUD lines at the largest scale, ") + LIMITS[limit].mName +
                           " vs the sample's fonts").c_str(),
                          (std::string("BM_HudLinesAtTheLargestScale/") + LIMITS[limit].mName).c_str(),
                          "BM_HudLinesAtTheLargestScale/sample");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
