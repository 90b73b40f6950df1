// One frame of the outpost level drawn off-screen through EGL at 1280 x 720 from the
// default camera, against an empty clear of the same picture in the same run: the ratio
// of the two is the renderer's cost over the bare frame on this machine. A second frame
// has 2,000 more model boxes standing over the level, to show what boxes cost at scale.
// Two floors drawn straight through the GL in the same context show what the rasteriser
// itself asks for the outpost's pixels and the 2,000-box frame's faces, whatever the
// renderer does: one flat layer over the whole picture, and that frame's count of tiny flat
// faces.
// Then the outpost with a glTF file for every model it shows (each its table box, colour and
// bones, as the sample models stand in), drawn against its own floor (the flat layer and as
// many flat faces as its triangles make), the 2,000 extra entities drawn from those files,
// and the loading of those files against the level's own load.
#include "BenchOutpost.h"
#include "cGltfModelMaker.h"
#include "cRatioReporter.h"

#include "Vision/VModelTable.h"
#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

#include "Render/GLProgram.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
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

// The outpost with 2,000 more entities of its own models standing over it: as boxes before
// the models' files load, as models after.
void DrawOutpostWith2000Extra(benchmark::State& state, cBenchOutpost* outpost)
{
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

void BM_Outpost2000BoxesFrame1280x720(benchmark::State& state)
{
    if (cBenchOutpost* outpost = ReadyOutpost(state))
        DrawOutpostWith2000Extra(state, outpost);
}
BENCHMARK(BM_Outpost2000BoxesFrame1280x720)->Unit(benchmark::kMillisecond);

// A glTF file for every model the outpost shows, in a folder of its own searched beside the
// level's data: the model's table box in its colour, one named node a table bone.
class cOutpostModelFiles
{
public:
    ~cOutpostModelFiles()
    {
        std::error_code error;
        if (!mFolder.empty())
            std::filesystem::remove_all(mFolder, error);
    }

    bool Write()
    {
        if (!mFolder.empty())
            return true;
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "valdrake-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return false;
        mFolder = pattern;
        const VisGame_cl& game = Vision::Game();
        std::vector<std::string> written;
        for (int i = 0; i < game.GetEntityCount(); ++i)
        {
            const VisBaseEntity_cl* entity = game.GetEntity(i);
            const VModelInfo* model = entity ? VModelTable::Global().FindModel(entity->GetModelFileName()) : nullptr;
            VString path;
            if (!model || !VModelTable::BuildModelFilePath(model->mPath.AsChar(), path))
                continue;
            std::string file = path.AsChar();
            std::replace(file.begin(), file.end(), '\\', '/');
            if (std::find(written.begin(), written.end(), file) != written.end())
                continue;
            written.push_back(file);
            const std::filesystem::path where = std::filesystem::path(mFolder) / file;
            std::filesystem::create_directories(where.parent_path(), error);
            const std::string bytes = MakeModel(*model).Write();
            std::ofstream(where, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        mModelCount = static_cast<int>(written.size());
        return VisFile_cl::Get().AddDataDirectory(mFolder.c_str());
    }

    int GetModelCount() const { return mModelCount; }

private:
    // Game centimetres, +Z up, back to glTF metres, +Y up: (x, y, z) -> (x, z, -y) / 100.
    static cGltfModelMaker MakeModel(const VModelInfo& model)
    {
        cGltfModelMaker maker;
        const VColorRef color = model.mHasColor ? model.mColor : VColorRef(128, 128, 128);
        const double rgb[3] = {color.GetRed() / 255.0, color.GetGreen() / 255.0, color.GetBlue() / 255.0};
        const int material = maker.AddMaterial({rgb[0], rgb[1], rgb[2], 1.0});
        const float low[3] = {model.mBoxMin.x / 100.0f, model.mBoxMin.z / 100.0f, -model.mBoxMax.y / 100.0f};
        const float high[3] = {model.mBoxMax.x / 100.0f, model.mBoxMax.z / 100.0f, -model.mBoxMin.y / 100.0f};
        const int root = maker.AddNode("", -1);
        maker.Model().nodes[static_cast<size_t>(root)].mesh = maker.AddBoxMesh(low, high, material);
        for (const VModelBone& bone : model.mBones)
            maker.AddNode(bone.mName.AsChar(), root,
                          {bone.mPosition.x / 100.0, bone.mPosition.z / 100.0, -bone.mPosition.y / 100.0});
        return maker;
    }

    std::string mFolder;
    int mModelCount = 0;
};

cOutpostModelFiles& OutpostModelFiles()
{
    static cOutpostModelFiles files;
    return files;
}

// The model table read again before any model file exists: what the table itself costs, the
// part of the next case that is not the models' files.
void BM_OutpostModelTableWithoutFiles(benchmark::State& state)
{
    if (!ReadyOutpost(state))
        return;
    for (auto _ : state)
        if (!VModelTable::Global().Load("data\\models.json"))
            state.SkipWithError("the model table did not load");
}
BENCHMARK(BM_OutpostModelTableWithoutFiles)->Unit(benchmark::kMillisecond);

// The model table read again with every outpost model's file: the model load of a level,
// against the level's own load (counted the same way when the bench set the outpost up).
void BM_OutpostModelLoad(benchmark::State& state)
{
    cBenchOutpost* outpost = ReadyOutpost(state);
    if (!outpost)
        return;
    if (!OutpostModelFiles().Write())
    {
        state.SkipWithError("the model files could not be written");
        return;
    }
    const double startMs = ProcessCpuMs();
    for (auto _ : state)
        if (!VModelTable::Global().Load("data\\models.json"))
            state.SkipWithError("the model table did not load");
    const double loadMs = (ProcessCpuMs() - startMs) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["models"] = OutpostModelFiles().GetModelCount();
    state.counters["level_load_cpu_ms"] = outpost->mSceneLoadCpuMs;
    state.counters["of_level_load"] = outpost->mSceneLoadCpuMs > 0.0 ? loadMs / outpost->mSceneLoadCpuMs : 0.0;
}
BENCHMARK(BM_OutpostModelLoad)->Unit(benchmark::kMillisecond);

// The outpost ready to draw with its models' files loaded, or null with the case skipped.
cBenchOutpost* OutpostWithModelFiles(benchmark::State& state)
{
    cBenchOutpost* outpost = ReadyOutpost(state);
    if (!outpost)
        return nullptr;
    if (OutpostModelFiles().Write() && VModelTable::Global().Load("data\\models.json"))
        return outpost;
    state.SkipWithError("the model files could not be written or loaded");
    return nullptr;
}

// The triangles the models frame draws, counted by the GL over one frame.
GLuint gModelsFrameTriangles = 0;

// The outpost frame with every model drawn from its file.
void BM_OutpostModelsFrame1280x720(benchmark::State& state)
{
    cBenchOutpost* outpost = OutpostWithModelFiles(state);
    if (!outpost)
        return;
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    outpost->mHost->DrawNow();
    outpost->mHost->WaitForPicture();
    glEndQuery(GL_PRIMITIVES_GENERATED);
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &gModelsFrameTriangles);
    glDeleteQueries(1, &query);
    TimeFrames(state, *outpost, [outpost] { outpost->mHost->DrawNow(); });
    state.counters["triangles"] = gModelsFrameTriangles;
}
BENCHMARK(BM_OutpostModelsFrame1280x720)->Unit(benchmark::kMillisecond);

// The floor of the models frame: the flat layer over the picture and as many tiny flat
// faces (two triangles a face) as that frame's triangles make.
void BM_OutpostModelsFloor1280x720(benchmark::State& state)
{
    const int faces = std::min(static_cast<int>(gModelsFrameTriangles / 2), FLOOR_FACES);
    state.counters["faces"] = faces;
    DrawFloor(state, 0, 1 + faces);
}
BENCHMARK(BM_OutpostModelsFloor1280x720)->Unit(benchmark::kMillisecond);

// The 2,000 extra entities drawn from their models' files: many entities of one model, where
// drawing them together pays or not.
void BM_Outpost2000ModelsFrame1280x720(benchmark::State& state)
{
    cBenchOutpost* outpost = OutpostWithModelFiles(state);
    if (!outpost)
        return;
    DrawOutpostWith2000Extra(state, outpost);
}
BENCHMARK(BM_Outpost2000ModelsFrame1280x720)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    cRatioReporter reporter;
    reporter.AddRatio("outpost frame vs its flat layer floor", "BM_OutpostFrame1280x720", "BM_FlatLayerFloor1280x720");
    reporter.AddRatio("outpost models frame vs its floor", "BM_OutpostModelsFrame1280x720",
                      "BM_OutpostModelsFloor1280x720");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
