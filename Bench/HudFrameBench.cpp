// One split-screen frame of both players' HUDs against a plain loop that projects the same
// points through the same two views: 256 objective markers in each HUD, 256 units on the
// radar (each player's), 200 of them in front of both cameras for the unit markers.
#include "MyGameManager.h"
#include "ai/units/TeamRelations.h"
#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitRegistry.h"
#include "cRatioReporter.h"
#include "states/cSplitScreenState.h"
#include "player/cPlayer.h"
#include "ui/TextBlock.h"
#include "ui/cFontCache.h"
#include "ui/cGuiOverlay.h"
#include "ui/cMenuSystem.h"
#include "ui/cPlayerHud.h"

#include "Physics/vPhysXModule.h"
#include "Vision/VisDrawList_cl.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisFont_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int PLAYERS = 2;
constexpr int MARKERS = cPlayerHud::MARKER_SLOTS;
constexpr int RADAR_UNITS = 256;
constexpr int MARKED_UNITS = 200;
constexpr float FRAME_SECONDS = 1.0f / 60.0f;

// The game started as the plug-in starts it, in play with the screen split between two
// local players who fly units at the origin and 300 units to its right.
class cHudBenchWorld
{
public:
    cHudBenchWorld()
    {
        Vision::SetApplication(&mApp);
        vPhysXModule::Install();
        mApp.SetPhysicsModule(vPhysXModule::GetInstance());
        MyGameManager::GlobalManager().OneTimeInit();
        TeamRelation_Reset();
        (void)VisFile_cl::Get().AddDataDirectory(VALDRAKE_SOURCE_DIR "/Data");
        SetTextScreenFallbackSize(1280, 720);
        mPlay = std::make_unique<cSplitScreenState>();
        VisRenderContext_cl* first = VisRenderContext_cl::GetMainRenderContext();
        first->SetViewport(1280, 720);
        mPlay->ApplySplitView(1);   // local co-op
        first->SetCamera(VisVector_cl(-1000.0f, 0.0f, 300.0f), VisMatrix3x3_cl());
        if (VisRenderContext_cl* second = mPlay->GetSecondView())
            second->SetCamera(VisVector_cl(-1000.0f, -300.0f, 300.0f), VisMatrix3x3_cl());
        (void)cUnitRegistry::Instance()->CreateLookupTables(VisVector_cl(-16384, -16384, 0),
                                                            VisVector_cl(16384, 16384, 0), 1024);
        mFonts = std::make_unique<cFontCache>();
        mMenus = std::make_unique<cMenuSystem>();
        mOverlay = std::make_unique<cGuiOverlay>();

        // Units on a grid ahead of both cameras, the rest behind them, all within the radar's
        // range; every third one friendly.
        for (int i = 0; i < RADAR_UNITS; ++i)
        {
            const bool ahead = i < MARKED_UNITS;
            const float x = ahead ? 200.0f + 90.0f * static_cast<float>(i / 20) : -1500.0f - 20.0f * static_cast<float>(i);
            const float y = -950.0f + 100.0f * static_cast<float>(i % 20);
            cAiUnit* unit = MakeUnit(i % 3 == 0 ? "Friendly" : "Enemy", VisVector_cl(x, y, 0.0f));
            mPoints.push_back(unit->GetPosition());
        }
        for (int p = 0; p < PLAYERS; ++p)
        {
            cPlayer& player = *MyGameManager::GlobalManager().GetPlayer(p);
            player.SetRole(p == 0 ? 1 : 3);
            player.SetControlledUnit(MakeUnit("Player", VisVector_cl(0.0f, -300.0f * static_cast<float>(p), 300.0f)));
            mHuds[p] = std::make_unique<cPlayerHud>();
            mHuds[p]->SetPlayer(&player);
            mHuds[p]->SetFrameTimeOverride(FRAME_SECONDS);
            // Objectives of every kind spread around the players, many of them off the view.
            for (int slot = 0; slot < MARKERS; ++slot)
            {
                const float x = -3000.0f + 23.0f * static_cast<float>(slot);
                const float y = -2000.0f + 16.0f * static_cast<float>((slot * 37) % MARKERS);
                mHuds[p]->SetMarker(x, y, 50.0f, 1 + slot % 4, slot, -1);
                if (p == 0)
                    mMarkerPoints.push_back(VisVector_cl(x, y, 50.0f));
            }
        }
        // The first frame makes the masks and loads the pictures, which no later frame repeats.
        for (auto& hud : mHuds)
            hud->Draw();
        VisDrawList_cl::Frame().Clear();
    }

    ~cHudBenchWorld()
    {
        for (int p = 0; p < PLAYERS; ++p)
        {
            mHuds[p].reset();
            MyGameManager::GlobalManager().GetPlayer(p)->SetControlledUnit(nullptr);
        }
        mOverlay.reset();
        mMenus.reset();
        mFonts.reset();
        mPlay->ApplySplitView(0);
        mPlay.reset();
        SetTextScreenFallbackSize(0, 0);
        MyGameManager& game = MyGameManager::GlobalManager();
        game.OnQuit();
        game.OneTimeDeInit();
        VisFile_cl::Get().RemoveAllDataDirectories();
        Vision::SetApplication(nullptr);
    }

    cPlayerHud& Hud(int player) { return *mHuds[player]; }
    const VisRenderContext_cl* View(int player) const
    {
        return player == 0 ? VisRenderContext_cl::GetMainRenderContext() : mPlay->GetSecondView();
    }
    const std::vector<VisVector_cl>& UnitPoints() const { return mPoints; }
    const std::vector<VisVector_cl>& MarkerPoints() const { return mMarkerPoints; }

private:
    cAiUnit* MakeUnit(const char* team, const VisVector_cl& position)
    {
        auto* unit = static_cast<cAiUnit*>(Vision::Game().CreateEntity("cAiUnit", position));
        (void)unit->SetVariable("mTeam", team);
        unit->OnSceneVariablesApplied();
        unit->OnDeserializationCallback();
        return unit;
    }

    VisionApp_cl mApp;
    std::unique_ptr<cSplitScreenState> mPlay;
    std::unique_ptr<cFontCache> mFonts;
    std::unique_ptr<cMenuSystem> mMenus;
    std::unique_ptr<cGuiOverlay> mOverlay;
    std::unique_ptr<cPlayerHud> mHuds[PLAYERS];
    std::vector<VisVector_cl> mPoints;
    std::vector<VisVector_cl> mMarkerPoints;
};

cHudBenchWorld& World()
{
    static cHudBenchWorld world;
    return world;
}

int CountVisibleMasks(const VisDrawList_cl& list)
{
    int count = 0;
    for (int i = 0; i < list.GetItemCount(); ++i)
        count += list.GetItem(i)->mKind == VisDrawItem2D::KIND_MASK ? 1 : 0;
    return count;
}

// Both HUDs' frames and the draw list the renderer would take from them.
void BM_HudSplitFrame(benchmark::State& state)
{
    cHudBenchWorld& world = World();
    VisDrawList_cl& list = VisDrawList_cl::Frame();
    int masks = 0;
    for (auto _ : state)
    {
        for (int p = 0; p < PLAYERS; ++p)
            world.Hud(p).Draw();
        list.GatherScreenMasks();
        VisFont_cl::FlushAllTextEntries(list);
        masks = CountVisibleMasks(list);
        benchmark::DoNotOptimize(masks);
        list.Clear();
    }
    state.counters["masks"] = masks;
}

// The unit markers of both HUDs alone.
void BM_HudUnitMarkers(benchmark::State& state)
{
    cHudBenchWorld& world = World();
    for (auto _ : state)
        for (int p = 0; p < PLAYERS; ++p)
            world.Hud(p).UpdateUnitMarkers();
}

float ProjectAll(const VisRenderContext_cl& view, const std::vector<VisVector_cl>& points, size_t count)
{
    float sum = 0.0f;
    for (size_t i = 0; i < count && i < points.size(); ++i)
    {
        float x = 0.0f, y = 0.0f;
        if (view.Project2D(points[i], x, y))
            sum += x + y;
    }
    return sum;
}

// Each view projects its markers, its radar's units and the marked units: the least a frame
// must do with the same points.
void BM_PlainProjection(benchmark::State& state)
{
    cHudBenchWorld& world = World();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int p = 0; p < PLAYERS; ++p)
        {
            const VisRenderContext_cl& view = *world.View(p);
            sum += ProjectAll(view, world.MarkerPoints(), MARKERS);
            sum += ProjectAll(view, world.UnitPoints(), RADAR_UNITS);
            sum += ProjectAll(view, world.UnitPoints(), MARKED_UNITS);
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_PlainUnitProjection(benchmark::State& state)
{
    cHudBenchWorld& world = World();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int p = 0; p < PLAYERS; ++p)
            sum += ProjectAll(*world.View(p), world.UnitPoints(), MARKED_UNITS);
        benchmark::DoNotOptimize(sum);
    }
}
}

BENCHMARK(BM_HudSplitFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainProjection)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HudUnitMarkers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainUnitProjection)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    cRatioReporter reporter;
    reporter.AddRatio("split-screen HUD frame (2 x 256 markers, 256 radar units, 200 marked) vs plain projection",
                      "BM_HudSplitFrame", "BM_PlainProjection");
    reporter.AddRatio("unit markers of both HUDs (200 units) vs plain projection", "BM_HudUnitMarkers",
                      "BM_PlainUnitProjection");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
