// One frame of the outpost level drawn off-screen through EGL at 1280 x 720 from the
// default camera, against an empty clear of the same picture in the same run: the ratio
// of the two is the renderer's cost over the bare frame on this machine. A second frame
// has 2,000 more model boxes standing over the level, to show what boxes cost at scale.
// Two floors drawn straight through the GL in the same context show what the rasteriser
// itself asks for the outpost's pixels and the 2,000-box frame's faces, whatever the
// renderer does: one flat layer over the whole picture, and that frame's count of tiny flat
// faces.
#include "BenchOutpost.h"

#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

#include "Render/GLProgram.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <ctime>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
constexpr int EXTRA_BOXES = 2000;
// As many faces as the 2,000-box frame draws from the default camera, each a square of
// 4 x 4 pixels: their set-up and binning with next to no pixels to shade.
constexpr int FLOOR_FACES = 8265;
constexpr int FLOOR_FACE_PIXELS = 4;
// The outpost's own models, plain boxes and models drawn by their (pictured) surfaces.
const char* const EXTRA_MODELS[] = {
    "data\\level\\asset\\objects\\crate.Model",     "data\\level\\asset\\objects\\fuel_barrel.Model",
    "data\\level\\asset\\objects\\sandbag.Model",   "data\\level\\asset\\units\\soldier.Model",
    "data\\level\\asset\\units\\tank.Model",        "data\\level\\asset\\units\\car.Model"};


double ProcessCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// Draws a frame and waits for its picture, as many times as the bench asks. Counts the CPU
// time of every thread over the loop, the rasteriser's among them: on a busy machine the wall
// time waits for cores, this counts only the work.
template <class DrawFrame>
void TimeFrames(benchmark::State& state, cBenchOutpost& outpost, DrawFrame drawFrame)
{
    const double startMs = ProcessCpuMs();
    for (auto _ : state)
    {
        drawFrame();
        outpost.mHost->WaitForPicture();
    }
    state.counters["all_threads_cpu_ms"] =
        benchmark::Counter(ProcessCpuMs() - startMs, benchmark::Counter::kAvgIterations);
}

// Flat-coloured squares in clip space, drawn as the renderer draws a solid face: depth tested
// and written, no blending, four corners and six indices a face.
class cFlatFloor
{
public:
    // False, with the compiler's or linker's log, when the program cannot be built; the host's
    // context must be current.
    bool Create(std::string& log)
    {
        const char* vertexSource = "#version 330 core\n"
                                   "layout(location = 0) in vec2 aPos;\n"
                                   "void main() { gl_Position = vec4(aPos, 0.5, 1.0); }\n";
        const char* fragmentSource = "#version 330 core\n"
                                     "out vec4 oColor;\n"
                                     "void main() { oColor = vec4(0.35, 0.5, 0.3, 1.0); }\n";
        mProgram = LinkGLProgram(vertexSource, fragmentSource, log);
        if (!mProgram)
            return false;

        std::vector<float> corners;
        std::vector<unsigned int> indices;
        AddSquare(corners, indices, -1.0f, -1.0f, 1.0f, 1.0f);
        // Spread over the picture by a fixed sequence, in sixty-fourths of a pixel.
        uint32_t seed = 1;
        auto next = [&seed](int range) {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>((seed >> 8) % static_cast<uint32_t>(range * 64)) / 64.0f;
        };
        for (int face = 0; face < FLOOR_FACES; ++face)
        {
            const float x = ToClip(next(WIDTH - FLOOR_FACE_PIXELS), WIDTH);
            const float y = ToClip(next(HEIGHT - FLOOR_FACE_PIXELS), HEIGHT);
            AddSquare(corners, indices, x, y, x + 2.0f * FLOOR_FACE_PIXELS / WIDTH, y + 2.0f * FLOOR_FACE_PIXELS / HEIGHT);
        }
        glGenVertexArrays(1, &mArray);
        glBindVertexArray(mArray);
        glGenBuffers(1, &mCorners);
        glBindBuffer(GL_ARRAY_BUFFER, mCorners);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(float)), corners.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &mIndices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned int)),
                     indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
        glBindVertexArray(0);
        return true;
    }

    [[nodiscard]] bool IsCreated() const { return mArray != 0; }

    // The first square covers the whole picture; the rest are the small faces.
    void Draw(int firstSquare, int squares)
    {
        glUseProgram(mProgram);
        glBindVertexArray(mArray);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDrawElements(GL_TRIANGLES, squares * 6, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<uintptr_t>(firstSquare) * 6 * sizeof(unsigned int)));
        glBindVertexArray(0);
        glUseProgram(0);
        glDisable(GL_DEPTH_TEST);
    }

private:
    static float ToClip(float pixel, int size) { return pixel / static_cast<float>(size) * 2.0f - 1.0f; }

    static void AddSquare(std::vector<float>& corners, std::vector<unsigned int>& indices, float x0, float y0, float x1,
                          float y1)
    {
        const auto first = static_cast<unsigned int>(corners.size() / 2);
        corners.insert(corners.end(), {x0, y0, x1, y0, x1, y1, x0, y1});
        for (const unsigned int corner : {0u, 1u, 2u, 0u, 2u, 3u})
            indices.push_back(first + corner);
    }

    GLuint mProgram = 0;
    GLuint mArray = 0;
    GLuint mCorners = 0;
    GLuint mIndices = 0;
};

cBenchOutpost& Outpost()
{
    // With nothing of ours above it on the heap, glibc hands the rasteriser's memory for a
    // frame of many small faces back to the kernel each frame and faults it in again on the
    // next; with up to 512 MiB kept, every case measures the rasteriser and not that.
    static const bool keepHeap = mallopt(M_TRIM_THRESHOLD, 512 << 20) == 1;
    static cBenchOutpost outpost("RenderBench", WIDTH, HEIGHT);
    (void)keepHeap;
    return outpost;
}

// The outpost ready to draw, or null with the case skipped.
cBenchOutpost* ReadyOutpost(benchmark::State& state)
{
    cBenchOutpost& outpost = Outpost();
    if (outpost.mReady)
        return &outpost;
    state.SkipWithError("the outpost level could not be set up");
    return nullptr;
}

void BM_EmptyClear1280x720(benchmark::State& state)
{
    cBenchOutpost* outpost = ReadyOutpost(state);
    if (!outpost)
        return;
    TimeFrames(state, *outpost, [outpost] { outpost->mHost->ClearNow(); });
}
BENCHMARK(BM_EmptyClear1280x720)->Unit(benchmark::kMillisecond);

// The clear, then flat squares drawn straight through the GL: the floor under what a frame of
// that many pixels or faces can cost on this machine's rasteriser.
void DrawFloor(benchmark::State& state, int firstSquare, int squares)
{
    cBenchOutpost* outpost = ReadyOutpost(state);
    if (!outpost)
        return;
    static cFlatFloor flat;
    outpost->mHost->ClearNow();
    std::string log;
    if (!flat.IsCreated() && !flat.Create(log))
    {
        fprintf(stderr, "RenderBench: %s\n", log.c_str());
        state.SkipWithError("the flat program could not be built");
        return;
    }
    TimeFrames(state, *outpost, [&] {
        outpost->mHost->ClearNow();
        flat.Draw(firstSquare, squares);
    });
}

void BM_FlatLayerFloor1280x720(benchmark::State& state) { DrawFloor(state, 0, 1); }
BENCHMARK(BM_FlatLayerFloor1280x720)->Unit(benchmark::kMillisecond);

void BM_FlatFacesFloor1280x720(benchmark::State& state) { DrawFloor(state, 1, FLOOR_FACES); }
BENCHMARK(BM_FlatFacesFloor1280x720)->Unit(benchmark::kMillisecond);

void BM_OutpostFrame1280x720(benchmark::State& state)
{
    cBenchOutpost* outpost = ReadyOutpost(state);
    if (!outpost)
        return;
    TimeFrames(state, *outpost, [outpost] { outpost->mHost->DrawNow(); });
}
BENCHMARK(BM_OutpostFrame1280x720)->Unit(benchmark::kMillisecond);

void BM_Outpost2000BoxesFrame1280x720(benchmark::State& state)
{
    cBenchOutpost* outpost = ReadyOutpost(state);
    if (!outpost)
        return;
    // A 50 x 40 grid over the level's middle, each box turned its own way.
    std::vector<VisBaseEntity_cl*> boxes;
    for (int i = 0; i < EXTRA_BOXES; ++i)
    {
        auto* entity = new VisBaseEntity_cl();
        const float x = -2940.0f + 120.0f * static_cast<float>(i % 50);
        const float y = -2340.0f + 120.0f * static_cast<float>(i / 50);
        entity->SetPosition(VisVector_cl(x, y, 60.0f));
        VisMatrix3x3_cl rotation;
        rotation.SetEuler(static_cast<float>((i * 37) % 360), 0.0f, 0.0f);
        entity->SetRotationMatrix(rotation);
        entity->SetScaling(VisVector_cl(0.4f, 0.4f, 0.4f));
        entity->SetModelFileName(EXTRA_MODELS[i % std::size(EXTRA_MODELS)]);
        boxes.push_back(entity);
    }
    TimeFrames(state, *outpost, [outpost] { outpost->mHost->DrawNow(); });
    for (VisBaseEntity_cl* entity : boxes)
        entity->Free();
    Vision::Game().FreeRemovedEntities();
}
BENCHMARK(BM_Outpost2000BoxesFrame1280x720)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
