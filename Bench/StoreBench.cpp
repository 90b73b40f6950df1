#include "Store/cStoreClient.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
constexpr int REQUESTS = 1000;

// A data folder of the bench's own, so no player's store is touched.
struct cBenchFolder
{
    cBenchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "valdrake-storebench-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            mRoot = pattern;
        setenv("XDG_DATA_HOME", mRoot.c_str(), 1);
    }
    ~cBenchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(mRoot, ignored);
    }
    std::string mRoot;
};

cStoreClient& Client()
{
    static cBenchFolder folder;
    static cStoreClient client;
    static bool opened = false;
    if (!opened)
    {
        opened = client.Open("bench");
        client.RequestCurrentStats();
        client.RunCallbacks();
    }
    return client;
}

// Baseline: the same number of plain in-memory calls the game makes per request.
void BM_PlainCalls(benchmark::State& state)
{
    float skill = 0.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < REQUESTS; ++i)
        {
            skill += 1.0f;
            benchmark::DoNotOptimize(skill);
        }
    }
}
BENCHMARK(BM_PlainCalls);

// The main thread's cost of 1,000 statistic and achievement requests: queuing only.
void BM_QueueStatRequests(benchmark::State& state)
{
    cStoreClient& client = Client();
    for (auto _ : state)
    {
        for (int i = 0; i < REQUESTS; ++i)
        {
            (void)client.SetStat("Skill", static_cast<float>(i));
            (void)client.SetAchievement((i & 1) ? "ACHIEVEMENT_START" : "ACHIEVEMENT_HERO");
            client.StoreStats();
        }
        state.PauseTiming();
        client.RunCallbacks();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QueueStatRequests);

// The same requests with their pump: they share one synced commit.
void BM_QueueAndPumpStatRequests(benchmark::State& state)
{
    cStoreClient& client = Client();
    for (auto _ : state)
    {
        for (int i = 0; i < REQUESTS; ++i)
        {
            (void)client.SetStat("Skill", static_cast<float>(i));
            client.StoreStats();
        }
        client.RunCallbacks();
    }
}
BENCHMARK(BM_QueueAndPumpStatRequests);

// Synced commits per second: one store and its pump per iteration.
void BM_CommitsPerSecond(benchmark::State& state)
{
    cStoreClient& client = Client();
    int i = 0;
    for (auto _ : state)
    {
        (void)client.SetStat("Skill", static_cast<float>(++i));
        client.StoreStats();
        client.RunCallbacks();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CommitsPerSecond);
}

BENCHMARK_MAIN();
