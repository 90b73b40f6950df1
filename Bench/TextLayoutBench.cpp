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

#include <cstring>
#include <string>
#include <vector>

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
}

BENCHMARK(BM_RichTextSetText511);
BENCHMARK(BM_PlainCopy511);
BENCHMARK(BM_WrappedTextBlock2047);
BENCHMARK(BM_PlainCopy2047);
BENCHMARK(BM_HudLinesWithOutlines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HudLinesFillsAlone)->Unit(benchmark::kMicrosecond);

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
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
