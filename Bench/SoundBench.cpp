/*
 * Times the sound system under two loads: a game frame that moves many attached sounds, run on the
 * recording backend, and a long mix of many voices on the loopback backend. Each benchmark writes
 * a small throwaway project to disk, opens a system on it through Open, starts its events before
 * the timed loop and releases the system at the end. A plain loop over the same amount of data
 * serves as the baseline, and main has the ratio of the two reported.
 */
#include "Sound/cSoundRecipe.h"
#include "Sound/cSoundSystem.h"
#include "cRatioReporter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// The project text below gives the same number as the event's maxPlaybacks, so the two have to
// change together.
constexpr int ATTACHED = 1024;
// Parameter i is taken from event i, so this must not exceed ATTACHED.
constexpr int PARAMETER_SETS = 200;
constexpr int VOICES = 64;

// A project of one looping 3D event with a parameter, its wave made from a recipe.
struct cBenchProject
{
    std::string folder;
    cBenchProject()
    {
        // mkdtemp writes the final name over the six X characters, so the pattern has to be a
        // writable array.
        char pattern[] = "/tmp/valdrake-soundbench-XXXXXX";
        folder = std::string(mkdtemp(pattern) ? pattern : "/tmp") + "/";
        std::string error;
        (void)cSoundRecipe::Write(R"({"seconds": 1.0, "layers": [{"kind": "tone", "hz": 220}]})", folder + "loop.wav", error);
        // The stream is a temporary that closes at the end of this statement, so the project is
        // fully on disk before a system loads it.
        std::ofstream(folder + "bench.fev")
            << R"({"categories": ["master", "sound"], "events": [{"name": "bench/loop", "category": "sound",
                 "wave": "loop.wav", "loop": true, "3d": true, "maxPlaybacks": 1024,
                 "parameters": [{"name": "rpm", "min": 0, "max": 1, "pitch": [0.8, 1.2]}]}]})";
    }
    ~cBenchProject()
    {
        std::remove((folder + "loop.wav").c_str());
        std::remove((folder + "bench.fev").c_str());
        // rmdir removes only an empty folder, which is why both files go first.
        rmdir(folder.c_str());
    }
};

// Returns null when the system can't be created or the project can't be loaded. Otherwise the
// caller owns the system and must call Release on it. The media path is set before Load, which
// gets only the bare file name.
cSoundSystem* Open(eSoundBackend backend, const cBenchProject& project, SoundProjectId& id)
{
    cSoundSystem* system = nullptr;
    if (cSoundSystem::Create(backend, &system) != SOUND_OK)
        return nullptr;
    (void)system->Init(640);
    (void)system->SetMediaPath(project.folder.c_str());
    if (system->Load("bench.fev", &id) != SOUND_OK)
    {
        // The caller sees only null from here, so the system has to be released now or nobody
        // could.
        system->Release();
        return nullptr;
    }
    return system;
}

// One frame of the attached sounds: every owner's position handed to its event, then the
// parameter sets of the owners that drive one, and the system's update.
void BM_FrameOf1024AttachedSounds(benchmark::State& state)
{
    // Declared ahead of the system so that the project's files are deleted only after the system
    // has been released.
    cBenchProject project;
    SoundProjectId id = 0;
    cSoundSystem* system = Open(SOUND_BACKEND_RECORDING, project, id);
    if (!system)
    {
        state.SkipWithError("no sound system");
        return;
    }
    std::vector<SoundEventId> events(ATTACHED);
    std::vector<SoundParameterId> parameters(PARAMETER_SETS);
    for (int i = 0; i < ATTACHED; ++i)
    {
        (void)system->GetEvent(id, "bench/loop", 1, &events[size_t(i)]);
        (void)system->EventStart(events[size_t(i)]);
    }
    for (int i = 0; i < PARAMETER_SETS; ++i)
        (void)system->EventGetParameter(events[size_t(i)], "rpm", &parameters[size_t(i)]);
    std::vector<cSoundVector> owners(ATTACHED);
    float t = 0.0f;
    for (auto _ : state)
    {
        // The owners move each frame, so the events are handed new positions: in the first frame
        // owner 3 stands at x = 3.05.
        t += 0.05f;
        for (int i = 0; i < ATTACHED; ++i)
        {
            owners[size_t(i)].x = t + float(i);
            (void)system->EventSet3DAttributes(events[size_t(i)], &owners[size_t(i)], nullptr, nullptr);
        }
        for (int i = 0; i < PARAMETER_SETS; ++i)
            (void)system->ParameterSetValue(parameters[size_t(i)], 0.5f);
        (void)system->Update(1.0f / 60.0f);
    }
    system->Release();
}
BENCHMARK(BM_FrameOf1024AttachedSounds)->Unit(benchmark::kMicrosecond);

// The same data walked by a plain loop: the floor the frame above is measured against.
void BM_PlainLoopOverTheSameData(benchmark::State& state)
{
    // Same counts and same values as the frame above, but written to plain arrays, so the ratio
    // shows what the sound system's calls add.
    std::vector<cSoundVector> owners(ATTACHED), positions(ATTACHED);
    std::vector<float> values(PARAMETER_SETS);
    float t = 0.0f;
    for (auto _ : state)
    {
        t += 0.05f;
        for (int i = 0; i < ATTACHED; ++i)
        {
            owners[size_t(i)].x = t + float(i);
            positions[size_t(i)] = owners[size_t(i)];
        }
        for (int i = 0; i < PARAMETER_SETS; ++i)
            values[size_t(i)] = 0.5f;
        // Nothing reads these arrays, so without this the compiler could drop the loops that fill
        // them.
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_PlainLoopOverTheSameData)->Unit(benchmark::kMicrosecond);

// One second of the loopback mix with 64 voices; the counter is the share of real time it took.
void BM_LoopbackMixOf64Voices(benchmark::State& state)
{
    cBenchProject project;
    SoundProjectId id = 0;
    cSoundSystem* system = Open(SOUND_BACKEND_LOOPBACK, project, id);
    if (!system)
    {
        state.SkipWithError("no loopback device");
        return;
    }
    for (int i = 0; i < VOICES; ++i)
    {
        SoundEventId event = 0;
        (void)system->GetEvent(id, "bench/loop", 1, &event);
        // Spreads the voices out: x grows by 100 for each one and y cycles through seven steps
        // from 0 to 300, so voice 9 sits at 900, 100.
        const cSoundVector at{float(i * 100), float(i % 7) * 50.0f, 0.0f};
        (void)system->EventSet3DAttributes(event, &at, nullptr, nullptr);
        (void)system->EventStart(event);
    }
    // Room for two samples per frame over SOUND_SAMPLE_RATE frames, the count that MixFrames is
    // asked for below.
    std::vector<int16_t> mix(size_t(SOUND_SAMPLE_RATE) * 2);
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        (void)system->MixFrames(mix.data(), SOUND_SAMPLE_RATE);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Each pass mixes one second of sound, so the mean time of a pass is the share itself: 0.02
    // would mean 20 ms of work for each second heard.
    state.counters["share_of_real_time"] = seconds / double(state.iterations());
    system->Release();
}
BENCHMARK(BM_LoopbackMixOf64Voices)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    cRatioReporter reporter;
    // The names must be spelled just as the BENCHMARK lines register them.
    reporter.AddRatio("attached frame to plain loop", "BM_FrameOf1024AttachedSounds", "BM_PlainLoopOverTheSameData");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
