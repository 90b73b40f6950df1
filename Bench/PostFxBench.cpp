// The glow sprites' batch: 14,336 adds and then removes in scattered order, against a vector's
// push and pop of as many matrices. And a 1280 x 720 outpost frame drawn off-screen through EGL
// with FXAA, the heat haze of two sources and SSAO on the main node, against the same frame
// without them in the same run.
#include "BenchOutpost.h"

#include "PostProcesses/HeatHazeRenderLoop_cl.h"
#include "PostProcesses/cFXAAPostProcessor.h"
#include "PostProcesses/cSSAOPostProcessor.h"
#include "render/cFakeLightBatch.h"

#include "Vision/VPostProcessFrame.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VisRendererNode_cl.h"
#include "Vision/Vision.h"

#include <benchmark/benchmark.h>
#include <cRatioReporter.h>

#include <cstdio>
#include <vector>

namespace
{
constexpr int SPRITES = cFakeLightBatch::CAPACITY;
constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;

// The outpost set up for drawing, and the post-processors on node 0 with two hazing sources over the level.
struct cOutpost : cBenchOutpost
{
    std::vector<VSmartPtr<VisParticleEffect_cl>> mSources;

    cOutpost() : cBenchOutpost("PostFxBench", WIDTH, HEIGHT)
    {
        if (!mReady)
            return;
        VisRendererNode_cl* node = VisRendererNode_cl::GetRendererNode(0);
        for (const float x : {-500.0f, 800.0f})
        {
            mSources.emplace_back(new VisParticleEffect_cl("haze.xml", VisVector_cl(x, 0.0f, 300.0f)));
            mSources.back()->AddGroup(VisParticleGroupDesc_cl{});
            RegisterHeatHazeEffect(mSources.back().GetPtr());
        }
        cFXAAPostProcessor::AttachToFirstPlayerNode();
        auto* ssao = new cSSAOPostProcessor(node);
        ssao->Initialize();
        ssao->SetActive(true);
        mReady = node->GetComponentOfType("cFXAAPostProcessor") && HeatHazeRenderLoop_cl::GetCurrent();
        if (!mReady)
            fprintf(stderr, "PostFxBench: the post-processors could not be attached\n");
        // The passes' programs compile on their first frame, which is not measured.
        VPostProcessFrame::Begin();
        node->RenderContexts();
        mHost->DrawNow();
        mHost->WaitForPicture();
    }
};

cOutpost& Outpost()
{
    static cOutpost outpost;
    return outpost;
}

// The frame as the program draws it: with its post-processing asked for, or none.
void DrawOutpost(benchmark::State& state, bool finished)
{
    cOutpost& outpost = Outpost();
    if (!outpost.mReady)
    {
        state.SkipWithError("the outpost level could not be set up");
        return;
    }
    for (auto _ : state)
    {
        VPostProcessFrame::Begin();
        if (finished)
            VisRendererNode_cl::GetRendererNode(0)->RenderContexts();
        outpost.mHost->DrawNow();
        outpost.mHost->WaitForPicture();
    }
}
}  // namespace

static void BM_OutpostFrameWithPostFx1280x720(benchmark::State& state) { DrawOutpost(state, true); }
BENCHMARK(BM_OutpostFrameWithPostFx1280x720)->Unit(benchmark::kMillisecond);

static void BM_OutpostFrame1280x720(benchmark::State& state) { DrawOutpost(state, false); }
BENCHMARK(BM_OutpostFrame1280x720)->Unit(benchmark::kMillisecond);

static void BM_FakeLightsAddRemove(benchmark::State& state)
{
    cFakeLightBatch batch("FakePointLights", nullptr);
    std::vector<int> handles(SPRITES);
    VisMatrix4x4_cl matrix;
    for (auto _ : state)
    {
        for (int i = 0; i < SPRITES; ++i)
        {
            matrix(0, 3) = static_cast<float>(i);
            handles[size_t(i)] = batch.Add(matrix);
        }
        // Every seventh first, so removals move matrices as a level's do.
        for (int start = 0; start < 7; ++start)
            for (int i = start; i < SPRITES; i += 7)
                batch.Remove(handles[size_t(i)]);
        benchmark::DoNotOptimize(handles.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FakeLightsAddRemove)->Unit(benchmark::kMicrosecond);

static void BM_VectorPushPop(benchmark::State& state)
{
    std::vector<VisMatrix4x4_cl> matrices;
    matrices.reserve(SPRITES);
    VisMatrix4x4_cl matrix;
    for (auto _ : state)
    {
        for (int i = 0; i < SPRITES; ++i)
        {
            matrix(0, 3) = static_cast<float>(i);
            matrices.push_back(matrix);
        }
        while (!matrices.empty())
            matrices.pop_back();
        benchmark::DoNotOptimize(matrices.data());
    }
}
BENCHMARK(BM_VectorPushPop)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    cRatioReporter reporter;
    reporter.AddRatio("fake_lights_vs_vector", "BM_FakeLightsAddRemove", "BM_VectorPushPop");
    reporter.AddRatio("postfx_frame_vs_plain", "BM_OutpostFrameWithPostFx1280x720", "BM_OutpostFrame1280x720");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
