// Frames drawn off-screen through EGL at 1280 x 720, each against a floor drawn straight
// through the GL in the same context: what the rasteriser itself asks for as many pixels and
// faces, whatever the renderer does. The ratio of the two is the renderer's cost over the bare
// frame on this machine.
// Every case draws the outpost as a player starts it, the run held on a frame of play. The
// player's frame is that frame from the chase camera (the models, the haze, the water and the
// HUD as the game draws them), against a flat layer over the picture and as many tiny flat faces
// as its triangles make. The outpost frame is the same world from the default camera, against
// the flat layer and against that layer with its count of faces; then with 2,000 more entities
// standing over it, as plain boxes and as the outpost's models. The model table's load, with and
// without the models' files, is set against the frame the game loaded the level in. An empty
// clear and the floors of a flat layer and of 8,265 tiny faces show the rasteriser's own figures.
#include "BenchPlayerFrame.h"
#include "cRatioReporter.h"

#include "core/cCustomFileSystem.h"

#include "Render/GLProgram.h"
#include "Render/cPngWriter.h"
#include "Render/cRenderHost.h"
#include "Vision/VDynamicMesh.h"
#include "Vision/VModelTable.h"
#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VPostProcessFrame.h"
#include "Vision/VisDrawList_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/Vision.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
constexpr int EXTRA_ENTITIES = 2000;
// Tiny faces, each a square of 4 x 4 pixels: their set-up and binning with next to no pixels to
// shade. The fixed floor's count is the one its figures were always taken with.
constexpr int FLOOR_FACES = 8265;
constexpr int FLOOR_FACE_PIXELS = 4;
// The outpost's own models, plain boxes and models drawn by their (pictured) surfaces.
const char* const EXTRA_MODELS[] = {
    "data\\level\\asset\\objects\\crate.Model",     "data\\level\\asset\\objects\\fuel_barrel.Model",
    "data\\level\\asset\\objects\\sandbag.Model",   "data\\level\\asset\\units\\soldier.Model",
    "data\\level\\asset\\units\\tank.Model",        "data\\level\\asset\\units\\car.Model"};
// A model the table does not list: the renderer draws its plain box, on purpose.
constexpr const char* PLAIN_BOX_MODEL = "data\\bench\\plain_box.Model";
constexpr const char* MODEL_TABLE = "data\\models.json";
constexpr const char* MODEL_ARCHIVE = "archives\\models";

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
void TimeFrames(benchmark::State& state, cRenderHost& host, DrawFrame drawFrame)
{
    const double startMs = ProcessCpuMs();
    for (auto _ : state)
    {
        drawFrame();
        host.WaitForPicture();
    }
    state.counters["all_threads_cpu_ms"] =
        benchmark::Counter(ProcessCpuMs() - startMs, benchmark::Counter::kAvgIterations);
}

// The triangles one frame draws, counted by the GL.
template <class DrawFrame>
int CountTriangles(cRenderHost& host, DrawFrame drawFrame)
{
    GLuint query = 0;
    GLuint triangles = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    drawFrame();
    host.WaitForPicture();
    glEndQuery(GL_PRIMITIVES_GENERATED);
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &triangles);
    glDeleteQueries(1, &query);
    return static_cast<int>(triangles);
}

// Flat-coloured squares in clip space, drawn as the renderer draws a solid face: depth tested
// and written, no blending, four corners and six indices a face. The first covers the whole
// picture; the small faces are spread over it by a fixed sequence, so a floor of more faces
// starts with the same ones.
class cFlatFloor
{
public:
    cFlatFloor() = default;
    cFlatFloor(const cFlatFloor&) = delete;
    cFlatFloor& operator=(const cFlatFloor&) = delete;

    // False, with the compiler's or linker's log, when the program cannot be built; the
    // context the floor was made in must be current.
    bool HoldFaces(int faces, std::string& log)
    {
        if (!mProgram)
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
            glGenVertexArrays(1, &mArray);
            glGenBuffers(1, &mCorners);
            glGenBuffers(1, &mIndices);
        }
        if (faces <= mFaces && mFaces > 0)
            return true;
        std::vector<float> corners;
        std::vector<unsigned int> indices;
        AddSquare(corners, indices, -1.0f, -1.0f, 1.0f, 1.0f);
        // In sixty-fourths of a pixel.
        uint32_t seed = 1;
        auto next = [&seed](int range) {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>((seed >> 8) % static_cast<uint32_t>(range * 64)) / 64.0f;
        };
        for (int face = 0; face < faces; ++face)
        {
            const float x = ToClip(next(WIDTH - FLOOR_FACE_PIXELS), WIDTH);
            const float y = ToClip(next(HEIGHT - FLOOR_FACE_PIXELS), HEIGHT);
            AddSquare(corners, indices, x, y, x + 2.0f * FLOOR_FACE_PIXELS / WIDTH, y + 2.0f * FLOOR_FACE_PIXELS / HEIGHT);
        }
        glBindVertexArray(mArray);
        glBindBuffer(GL_ARRAY_BUFFER, mCorners);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(float)), corners.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned int)),
                     indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
        glBindVertexArray(0);
        mFaces = faces;
        return true;
    }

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

    // Made in the set-up's context and gone with it.
    GLuint mProgram = 0;
    GLuint mArray = 0;
    GLuint mCorners = 0;
    GLuint mIndices = 0;
    int mFaces = 0;
};

// The one set-up every case draws in, made by the first case.
struct cSetUp
{
    std::unique_ptr<cBenchPlayerFrame> mPlayer;
    std::unique_ptr<cFlatFloor> mFloor;   // in the player's frame's context
    int mPlayerTriangles = -1;            // the player's frame's, once counted
    int mOutpostTriangles = -1;           // the default camera's frame's, once counted
};

cSetUp& SetUp()
{
    // With nothing of ours above it on the heap, glibc hands the rasteriser's memory for a
    // frame of many small faces back to the kernel each frame and faults it in again on the
    // next; with up to 512 MiB kept, every case measures the rasteriser and not that.
    static const bool keepHeap = mallopt(M_TRIM_THRESHOLD, 512 << 20) == 1;
    static cSetUp setUp;
    (void)keepHeap;
    return setUp;
}

// The player's frame ready to draw again, or null with the case skipped.
cBenchPlayerFrame* ReadyPlayer(benchmark::State& state)
{
    cSetUp& setUp = SetUp();
    if (!setUp.mPlayer)
    {
        setUp.mPlayer = std::make_unique<cBenchPlayerFrame>(WIDTH, HEIGHT);
        if (!setUp.mPlayer->IsReady())
            fprintf(stderr, "RenderBench: the player's frame: %s\n", setUp.mPlayer->GetFailure());
    }
    if (setUp.mPlayer->IsReady())
        return setUp.mPlayer.get();
    state.SkipWithError("the player's frame could not be set up");
    return nullptr;
}

cRenderHost* ReadyHost(benchmark::State& state)
{
    cBenchPlayerFrame* player = ReadyPlayer(state);
    return player ? player->GetHost() : nullptr;
}

// The player's world as a level shows before the game places a camera: the default camera's
// overview of every entity with a model, no haze, no post-processing, no 2D layer. What it
// takes away is put back as it stood when the view ends.
class cDefaultCameraView
{
public:
    cDefaultCameraView()
        : mContext(*VisRenderContext_cl::GetMainRenderContext()), mHadCamera(mContext.HasCamera()),
          mCameraPosition(mContext.GetCameraPosition()), mCameraRotation(mContext.GetCameraRotation()),
          mDrawList(VisDrawList_cl::Frame()), mPostProcessing(VPostProcessFrame::GetCommands())
    {
        mContext.ClearCamera();
        VisDrawList_cl::Frame().Clear();
        VPostProcessFrame::Begin();
    }

    ~cDefaultCameraView()
    {
        if (mHadCamera)
            mContext.SetCamera(mCameraPosition, mCameraRotation);
        VisDrawList_cl::Frame() = mDrawList;
        VPostProcessFrame::Begin();
        for (const VPostProcessCommand& command : mPostProcessing)
            VPostProcessFrame::Add(command);
    }

    cDefaultCameraView(const cDefaultCameraView&) = delete;
    cDefaultCameraView& operator=(const cDefaultCameraView&) = delete;

private:
    VisRenderContext_cl& mContext;
    const bool mHadCamera;
    const VisVector_cl mCameraPosition;
    const VisMatrix3x3_cl mCameraRotation;
    const VisDrawList_cl mDrawList;
    const std::vector<VPostProcessCommand> mPostProcessing;
};

// The clear, then flat squares drawn straight through the GL: the floor under what a frame of
// that many pixels or faces can cost on this machine's rasteriser.
void DrawFloor(benchmark::State& state, cRenderHost& host, int firstSquare, int squares)
{
    cSetUp& setUp = SetUp();
    if (!setUp.mFloor)
        setUp.mFloor = std::make_unique<cFlatFloor>();
    host.ClearNow();
    std::string log;
    if (!setUp.mFloor->HoldFaces(std::max(firstSquare + squares - 1, FLOOR_FACES), log))
    {
        fprintf(stderr, "RenderBench: %s\n", log.c_str());
        state.SkipWithError("the flat program could not be built");
        return;
    }
    cFlatFloor& floor = *setUp.mFloor;
    TimeFrames(state, host, [&] {
        host.ClearNow();
        floor.Draw(firstSquare, squares);
    });
    state.counters["faces"] = firstSquare + squares - 1;
}

// Where the player's frame as the bench draws it is written, when asked for.
std::string gPlayerFramePicture;
bool gPlayerFramePictureWritten = false;

void BM_PlayerFrame1280x720(benchmark::State& state)
{
    cBenchPlayerFrame* player = ReadyPlayer(state);
    if (!player)
        return;
    // Every other case puts back what it takes away from the frame.
    if (!player->DrawsThePicture())
    {
        state.SkipWithError("the player's frame no longer draws the game's picture");
        return;
    }
    cRenderHost& host = *player->GetHost();
    SetUp().mPlayerTriangles = CountTriangles(host, [&host] { host.DrawNow(); });
    TimeFrames(state, host, [&host] { host.DrawNow(); });
    state.counters["triangles"] = SetUp().mPlayerTriangles;
    state.counters["frame"] = static_cast<double>(cBenchPlayerFrame::FRAME);
    if (gPlayerFramePicture.empty() || gPlayerFramePictureWritten)
        return;
    std::vector<uint8_t> rgba;
    host.ReadPicture(rgba);
    const char* reason = "";
    gPlayerFramePictureWritten = cPngWriter::WriteRgba(gPlayerFramePicture.c_str(), WIDTH, HEIGHT, rgba, reason);
    if (gPlayerFramePictureWritten)
        printf("player frame %lld: %s\n", cBenchPlayerFrame::FRAME, gPlayerFramePicture.c_str());
    else
        fprintf(stderr, "RenderBench: %s: %s\n", gPlayerFramePicture.c_str(), reason);
}
BENCHMARK(BM_PlayerFrame1280x720)->Unit(benchmark::kMillisecond);

// The player's frame's floor: the flat layer and as many tiny flat faces as its triangles make.
void BM_PlayerFrameFloor1280x720(benchmark::State& state)
{
    cBenchPlayerFrame* player = ReadyPlayer(state);
    if (!player)
        return;
    cRenderHost& host = *player->GetHost();
    cSetUp& setUp = SetUp();
    if (setUp.mPlayerTriangles < 0)
        setUp.mPlayerTriangles = CountTriangles(host, [&host] { host.DrawNow(); });
    DrawFloor(state, host, 0, 1 + setUp.mPlayerTriangles / 2);
}
BENCHMARK(BM_PlayerFrameFloor1280x720)->Unit(benchmark::kMillisecond);

void BM_EmptyClear1280x720(benchmark::State& state)
{
    if (cRenderHost* host = ReadyHost(state))
        TimeFrames(state, *host, [host] { host->ClearNow(); });
}
BENCHMARK(BM_EmptyClear1280x720)->Unit(benchmark::kMillisecond);

void BM_FlatLayerFloor1280x720(benchmark::State& state)
{
    if (cRenderHost* host = ReadyHost(state))
        DrawFloor(state, *host, 0, 1);
}
BENCHMARK(BM_FlatLayerFloor1280x720)->Unit(benchmark::kMillisecond);

void BM_FlatFacesFloor1280x720(benchmark::State& state)
{
    if (cRenderHost* host = ReadyHost(state))
        DrawFloor(state, *host, 1, FLOOR_FACES);
}
BENCHMARK(BM_FlatFacesFloor1280x720)->Unit(benchmark::kMillisecond);

void BM_OutpostFrame1280x720(benchmark::State& state)
{
    cRenderHost* host = ReadyHost(state);
    if (!host)
        return;
    cDefaultCameraView view;
    SetUp().mOutpostTriangles = CountTriangles(*host, [host] { host->DrawNow(); });
    TimeFrames(state, *host, [host] { host->DrawNow(); });
    state.counters["triangles"] = SetUp().mOutpostTriangles;
}
BENCHMARK(BM_OutpostFrame1280x720)->Unit(benchmark::kMillisecond);

// The outpost frame's floor of faces: the flat layer over the picture and as many tiny flat
// faces (two triangles a face) as that frame's triangles make.
void BM_OutpostFacesFloor1280x720(benchmark::State& state)
{
    cRenderHost* host = ReadyHost(state);
    if (!host)
        return;
    cSetUp& setUp = SetUp();
    if (setUp.mOutpostTriangles < 0)
    {
        cDefaultCameraView view;
        setUp.mOutpostTriangles = CountTriangles(*host, [host] { host->DrawNow(); });
    }
    DrawFloor(state, *host, 0, 1 + setUp.mOutpostTriangles / 2);
}
BENCHMARK(BM_OutpostFacesFloor1280x720)->Unit(benchmark::kMillisecond);

// The outpost from the default camera with 2,000 more entities standing over it: as the
// renderer's plain boxes, or as the outpost's own models. Nothing runs the game while they
// stand, and they are gone before the next case.
void DrawOutpostWith2000Extra(benchmark::State& state, bool plainBoxes)
{
    cRenderHost* host = ReadyHost(state);
    if (!host)
        return;
    cDefaultCameraView view;
    // A 50 x 40 grid over the level's middle, each entity turned its own way.
    std::vector<VisBaseEntity_cl*> extra;
    for (int i = 0; i < EXTRA_ENTITIES; ++i)
    {
        auto* entity = new VisBaseEntity_cl();
        const float x = -2940.0f + 120.0f * static_cast<float>(i % 50);
        const float y = -2340.0f + 120.0f * static_cast<float>(i / 50);
        entity->SetPosition(VisVector_cl(x, y, 60.0f));
        VisMatrix3x3_cl rotation;
        rotation.SetEuler(static_cast<float>((i * 37) % 360), 0.0f, 0.0f);
        entity->SetRotationMatrix(rotation);
        entity->SetScaling(VisVector_cl(0.4f, 0.4f, 0.4f));
        entity->SetModelFileName(plainBoxes ? PLAIN_BOX_MODEL : EXTRA_MODELS[i % std::size(EXTRA_MODELS)]);
        extra.push_back(entity);
    }
    const int triangles = CountTriangles(*host, [host] { host->DrawNow(); });
    TimeFrames(state, *host, [host] { host->DrawNow(); });
    state.counters["triangles"] = triangles;
    for (VisBaseEntity_cl* entity : extra)
        entity->Free();
    Vision::Game().FreeRemovedEntities();
}

void BM_Outpost2000BoxesFrame1280x720(benchmark::State& state) { DrawOutpostWith2000Extra(state, true); }
BENCHMARK(BM_Outpost2000BoxesFrame1280x720)->Unit(benchmark::kMillisecond);

void BM_Outpost2000ModelsFrame1280x720(benchmark::State& state) { DrawOutpostWith2000Extra(state, false); }
BENCHMARK(BM_Outpost2000ModelsFrame1280x720)->Unit(benchmark::kMillisecond);

// The model table read as the engine reads it at start, into a table of the case's own: the
// models the renderer draws keep theirs.
void LoadModelTable(benchmark::State& state)
{
    int models = 0;
    for (auto _ : state)
    {
        VModelTable table;
        if (!table.Load(MODEL_TABLE))
        {
            state.SkipWithError("the model table did not load");
            return;
        }
        models = table.GetModelCount();
    }
    state.counters["models"] = models;
}

// The model table read with the models' archive put aside: what the table itself costs, the
// part of the next case that is not the models' files.
void BM_OutpostModelTableWithoutFiles(benchmark::State& state)
{
    if (!ReadyPlayer(state))
        return;
    cCustomFileSystem* files = cCustomFileSystem::Instance();
    if (!files)
    {
        state.SkipWithError("the game's file system is not installed");
        return;
    }
    files->RemoveZipFile(MODEL_ARCHIVE);
    LoadModelTable(state);
    if (!files->AddZipFile(MODEL_ARCHIVE, true, false, ""))
        state.SkipWithError("the models' archive could not be mounted again");
}
BENCHMARK(BM_OutpostModelTableWithoutFiles)->Unit(benchmark::kMillisecond);

// The model table read with every model's file, as the game finds them: the model load of a
// level, against the frame the game loaded the outpost in.
void BM_OutpostModelLoad(benchmark::State& state)
{
    cBenchPlayerFrame* player = ReadyPlayer(state);
    if (!player)
        return;
    const double startMs = ProcessCpuMs();
    LoadModelTable(state);
    const double loadMs = (ProcessCpuMs() - startMs) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    const double levelMs = player->GetLevelLoadCpuMs();
    state.counters["level_load_cpu_ms"] = levelMs;
    state.counters["of_level_load"] = levelMs > 0.0 ? loadMs / levelMs : 0.0;
}
BENCHMARK(BM_OutpostModelLoad)->Unit(benchmark::kMillisecond);

// Takes --player-frame-picture FILE out of the arguments; false when it lacks its file.
bool TakePictureOption(int& argc, char** argv)
{
    constexpr const char* OPTION = "--player-frame-picture";
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], OPTION) != 0)
            continue;
        if (i + 1 >= argc)
            return false;
        gPlayerFramePicture = argv[i + 1];
        for (int k = i; k + 2 <= argc; ++k)
            argv[k] = argv[k + 2];
        argc -= 2;
        --i;
    }
    return true;
}
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!TakePictureOption(argc, argv))
    {
        fprintf(stderr, "RenderBench: --player-frame-picture needs a file name\n");
        return 1;
    }
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    cRatioReporter reporter;
    reporter.AddRatio("player frame vs its floor", "BM_PlayerFrame1280x720", "BM_PlayerFrameFloor1280x720");
    reporter.AddRatio("outpost frame vs its flat layer floor", "BM_OutpostFrame1280x720", "BM_FlatLayerFloor1280x720");
    reporter.AddRatio("outpost frame vs its floor of faces", "BM_OutpostFrame1280x720",
                      "BM_OutpostFacesFloor1280x720");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The game's run ends here, while everything it uses still stands.
    SetUp().mFloor.reset();
    SetUp().mPlayer.reset();
    if (!gPlayerFramePicture.empty() && !gPlayerFramePictureWritten)
    {
        fprintf(stderr, "RenderBench: the player's frame was not drawn, so %s was not written\n",
                gPlayerFramePicture.c_str());
        return 1;
    }
    return 0;
}
