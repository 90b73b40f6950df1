/*
 * Times the settings database on texts built in memory: parsing a whole text, then finding a group
 * and reading floats and vectors from it. One text is shaped like the unit files, is made once and
 * is shared through SettingsText. The other is a long run of groups, with or without a base link
 * between neighbours, and shows what inheritance costs in time and heap. The read benchmarks load
 * their database before the timed loop, so only the lookups are measured.
 */
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "core/cStringKey64.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's heap figure; GCC ships no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Group numbers are printed with three digits, and BM_GetGroupThenFloat builds its names on that
// width, so this has to stay at 1000 or below.
constexpr int GROUPS = 400;
// The read benchmarks ask for mValue04, mOffset05 and mValue08, so fewer than nine keys would
// leave them reading a key that the text doesn't hold.
constexpr int KEYS_PER_GROUP = 12;

// A settings file shaped like the unit files: comments, floats, vectors, quoted texts,
// inheritance and trailing notes.
std::string MakeSettingsText()
{
    std::string text;
    char line[256];
    for (int g = 0; g < GROUPS; ++g)
    {
        snprintf(line, sizeof(line), "// Unit class %d\n", g);
        text += line;
        // Groups 10, 20 and so on up to 390 inherit from the group just before them, so Class010
        // names Class009. Groups are written in rising order, so a base's own lines always come
        // before the group that names it.
        if (g > 0 && g % 10 == 0)
        {
            snprintf(line, sizeof(line), "Units.Class%03d.base = Units.Class%03d\n", g, g - 1);
            text += line;
        }
        for (int k = 0; k < KEYS_PER_GROUP; ++k)
        {
            // The key's number picks its kind, three keys of each: 0, 4 and 8 are floats, 1, 5 and
            // 9 vectors, 2, 6 and 10 quoted texts, 3, 7 and 11 whole numbers. Group 123 with k = 8
            // gives "Units.Class123.mValue08 = 131.5 ; tuning note".
            switch (k % 4)
            {
            case 0: snprintf(line, sizeof(line), "Units.Class%03d.mValue%02d = %d.5 ; tuning note\n", g, k, g + k); break;
            case 1: snprintf(line, sizeof(line), "Units.Class%03d.mOffset%02d = 1.5/-2.25/%d\n", g, k, k); break;
            case 2: snprintf(line, sizeof(line), "Units.Class%03d.mModel%02d = \"models\\unit %d.model\"\n", g, k, g); break;
            default: snprintf(line, sizeof(line), "Units.Class%03d.mCount%02d = %d\n", g, k, k * 3); break;
            }
            text += line;
        }
    }
    return text;
}

const std::string& SettingsText()
{
    // Built on the first call and kept until the program ends. Callers fetch it ahead of their
    // loops, so making the text isn't timed.
    static const std::string text = MakeSettingsText();
    return text;
}

void BM_ParseSettingsText(benchmark::State& state)
{
    const std::string& text = SettingsText();
    for (auto _ : state)
    {
        // A new database for each pass keeps a parse from meeting the groups of the pass before.
        // Its construction and destruction are therefore part of the measured time.
        cSettingsDatabase database(cSettingsDatabase::eFileSet::MAIN);
        database.LoadText(text.data(), text.size(), "bench");
        benchmark::DoNotOptimize(&database);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    // The flag multiplies the value by the iterations and divides by the time, which gives lines
    // per second. One pass counts 400 * 13 = 5200: a comment line and twelve key lines for each
    // group.
    state.counters["lines"] = benchmark::Counter(static_cast<double>(GROUPS * (KEYS_PER_GROUP + 1)),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ParseSettingsText);

// The common path of a class load: find the group by name, then read a typed value.
void BM_GetGroupThenFloat(benchmark::State& state)
{
    cSettingsDatabase database(cSettingsDatabase::eFileSet::MAIN);
    database.LoadText(SettingsText().data(), SettingsText().size(), "bench");
    std::vector<std::string> names;
    // Every seventh group, 58 names from Class000 to Class399. Adding 1000 and dropping the first
    // digit pads the number with zeros: 7 becomes 1007, then "007".
    for (int g = 0; g < GROUPS; g += 7)
        names.push_back("Units.Class" + std::to_string(1000 + g).substr(1));
    size_t next = 0;
    float value = 0.0f;
    for (auto _ : state)
    {
        const cSettingsGroup& group = database.GetGroup(names[next].c_str());
        benchmark::DoNotOptimize(group.GetFloat("mValue04", &value));
        // Wraps to the first name after the last, so the index stays in range however many
        // iterations run.
        next = next + 1 == names.size() ? 0 : next + 1;
    }
}
BENCHMARK(BM_GetGroupThenFloat);

// The group is looked up once outside the loop, so this is the typed read alone. The gap to
// BM_GetGroupThenFloat is roughly the price of finding the group.
void BM_GetFloatInGroup(benchmark::State& state)
{
    cSettingsDatabase database(cSettingsDatabase::eFileSet::MAIN);
    database.LoadText(SettingsText().data(), SettingsText().size(), "bench");
    const cSettingsGroup& group = database.GetGroup("Units.Class123");
    float value = 0.0f;
    for (auto _ : state)
        benchmark::DoNotOptimize(group.GetFloat("mValue08", &value));
}
BENCHMARK(BM_GetFloatInGroup);

void BM_GetVector3InGroup(benchmark::State& state)
{
    cSettingsDatabase database(cSettingsDatabase::eFileSet::MAIN);
    database.LoadText(SettingsText().data(), SettingsText().size(), "bench");
    // Class123 has no base line, so the vector comes from the group's own text: mOffset05 is
    // written as 1.5/-2.25/5.
    const cSettingsGroup& group = database.GetGroup("Units.Class123");
    for (auto _ : state)
        benchmark::DoNotOptimize(group.GetVector3("mOffset05", nullptr));
}
BENCHMARK(BM_GetVector3InGroup);

// Heap bytes in use, where the allocator can tell.
size_t HeapBytesInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer puts its own allocator in place of malloc, so the C library's counters would
    // miss these allocations.
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// 64 groups of 1000 keys, each group's "base" the one before it; the flat file has the same
// key lines without the bases. With inheritance looked up through the chain, the chain costs
// about what the flat file costs, not 32 times as much.
std::string MakeChainText(bool withBases)
{
    // If every group held copies of what it inherits, group g would hold (g + 1) * 1000 keys,
    // 2,080,000 in all against 64,000 in the flat text. That is where the factor of about 32 comes
    // from.
    constexpr int CHAIN_GROUPS = 64;
    constexpr int CHAIN_KEYS = 1000;
    std::string text;
    char line[128];
    for (int g = 0; g < CHAIN_GROUPS; ++g)
    {
        if (withBases && g > 0)
        {
            snprintf(line, sizeof(line), "Chain.G%02d.base = Chain.G%02d\n", g, g - 1);
            text += line;
        }
        for (int k = 0; k < CHAIN_KEYS; ++k)
        {
            // The key name carries the group's number too, so no group overrides a key of its
            // base, and mKey00_0500 is written in G00 alone.
            snprintf(line, sizeof(line), "Chain.G%02d.mKey%02d_%04d = %d.25\n", g, g, k, k);
            text += line;
        }
    }
    return text;
}

void BM_ParseBaseChain(benchmark::State& state)
{
    const bool withBases = state.range(0) != 0;
    const std::string text = MakeChainText(withBases);
    size_t heapBytes = 0;
    for (auto _ : state)
    {
        const size_t before = HeapBytesInUse();
        cSettingsDatabase database(cSettingsDatabase::eFileSet::MAIN);
        database.LoadText(text.data(), text.size(), "bench");
        // Taken while the database is still alive, so the difference is what it holds after
        // loading. Each pass overwrites the figure, and the last one is reported.
        heapBytes = HeapBytesInUse() - before;
        benchmark::DoNotOptimize(&database);
    }
    state.SetLabel(withBases ? "64-deep base chain" : "flat, same keys");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["heapBytes"] = static_cast<double>(heapBytes);
}
BENCHMARK(BM_ParseBaseChain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A key of the chain's first group, read through all 64 groups from the last.
void BM_GetFloatThroughBaseChain(benchmark::State& state)
{
    const std::string text = MakeChainText(true);
    cSettingsDatabase database(cSettingsDatabase::eFileSet::MAIN);
    database.LoadText(text.data(), text.size(), "bench");
    const cSettingsGroup& group = database.GetGroup("Chain.G63");
    float value = 0.0f;
    for (auto _ : state)
        benchmark::DoNotOptimize(group.GetFloat("mKey00_0500", &value));
}
BENCHMARK(BM_GetFloatThroughBaseChain);

void BM_MakePathKey(benchmark::State& state)
{
    const char* path = "Data/Models/Units/Helicopters/Apache_Body.MODEL";
    for (auto _ : state)
        benchmark::DoNotOptimize(MakePathKey(path));
}
BENCHMARK(BM_MakePathKey);
}

BENCHMARK_MAIN();
