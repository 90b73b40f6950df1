// Whole-entry reads from a mounted archive against a bare zlib uncompress of the same bytes:
// the difference is what the file system adds (key, lookup, lock, shared-entry table, stream).
#include "Vision/IVFileInStream.h"
#include "Vision/VSmartPtr.h"
#include "core/cCustomFileSystem.h"
#include "core/cStringKey64.h"
#include "core/cZipIndexRecord.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr size_t ENTRY_BYTES = 200 * 1024;   // a typical model or texture: inflated whole
// The index key is made from this path and Open is given the same one, so the entry is found only
// while both use it.
const char* ENTRY_PATH = "data\\models\\bench.model";

// Writes one compressed entry as a pair of index and data files and keeps the same stream in
// memory, so both benchmarks inflate identical bytes.
struct cBenchArchive
{
    std::filesystem::path folder;
    std::string base;                 // absolute base name of the pair
    std::vector<uint8_t> packed;      // the entry's zlib stream
    std::vector<uint8_t> original;

    cBenchArchive()
    {
        original.resize(ENTRY_BYTES);
        uint32_t state = 12345;
        for (size_t i = 0; i < original.size(); ++i)
        {
            state = state * 1664525u + 1013904223u;
            // The base value holds for five bytes and starts over after 97 such runs, and two
            // generator bits add 0 to 3. At i = 500 the base is 100 % 97 = 3, so the byte lies
            // between 3 and 6; the largest possible value is 99. Bits 28 and 29 are taken because
            // the low bits of such a generator repeat after a few steps.
            original[i] = uint8_t((i / 5) % 97 + ((state >> 28) & 3));
        }
        // This is the worst-case size. compress2 replaces it with the real length, and the second
        // resize cuts the buffer to that, so the index record gets the true size.
        uLongf packedBytes = compressBound(uLong(original.size()));
        packed.resize(packedBytes);
        compress2(packed.data(), &packedBytes, original.data(), uLong(original.size()), Z_BEST_COMPRESSION);
        packed.resize(packedBytes);

        std::string pattern = (std::filesystem::temp_directory_path() / "valdrake-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::temp_directory_path();
        base = (folder / "bench").string();
        cZipIndexRecord record;
        record.key = MakePathKey(ENTRY_PATH);
        record.compressedSize = uint32_t(packed.size());
        record.uncompressedSize = uint32_t(original.size());
        uint8_t index[cZipIndexRecord::BYTES];
        record.Write(index);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // anything mounts it.
        std::ofstream(base + ".index", std::ios::binary).write(reinterpret_cast<const char*>(index), sizeof(index));
        std::ofstream(base + ".data", std::ios::binary)
            .write(reinterpret_cast<const char*>(packed.data()), std::streamsize(packed.size()));
    }

    ~cBenchArchive()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

cBenchArchive& Archive()
{
    static cBenchArchive archive;
    return archive;
}

void BM_PlainUncompress(benchmark::State& state)
{
    const cBenchArchive& archive = Archive();
    std::vector<uint8_t> out(ENTRY_BYTES);
    for (auto _ : state)
    {
        // uncompress takes this as the room in the buffer and writes the inflated length back, so
        // it is set again for each pass.
        uLongf outBytes = uLongf(out.size());
        if (uncompress(out.data(), &outBytes, archive.packed.data(), uLong(archive.packed.size())) != Z_OK)
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(out.data());
    }
    // Both benchmarks count inflated bytes, so their rates compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ENTRY_BYTES));
}
BENCHMARK(BM_PlainUncompress);

void BM_ArchiveWholeEntry(benchmark::State& state)
{
    // The archive is mounted once before the loop, so only opening, reading and closing are timed.
    VSmartPtr<cCustomFileSystem> files = new cCustomFileSystem;
    files->AddZipFile(Archive().base.c_str(), true, false, "");
    std::vector<uint8_t> out(ENTRY_BYTES);
    for (auto _ : state)
    {
        IVFileInStream* stream = files->Open(ENTRY_PATH);
        if (!stream || stream->Read(out.data(), int(out.size())) != int(ENTRY_BYTES))
            state.SkipWithError("archive read failed");
        if (stream)
            stream->Close();   // the last sharer: the next open inflates again
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ENTRY_BYTES));
}
BENCHMARK(BM_ArchiveWholeEntry);

// Prints the usual table, then the archive's overhead over the bare inflation.
class cOverheadReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            // Aggregates such as the mean are passed over. With repetitions, the last one measured
            // stays.
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            // Only the start of the name is compared, as the library can append options to it. The
            // times arrive in the benchmark's own unit, nanoseconds by default, and the sum in
            // Finalize relies on that.
            const std::string name = run.benchmark_name();
            if (name.find("BM_PlainUncompress") == 0)
                mPlainNs = run.GetAdjustedRealTime();
            else if (name.find("BM_ArchiveWholeEntry") == 0)
                mArchiveNs = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // If a filter or an error leaves one side unmeasured, its time is still zero and no line
        // is printed. With 110,000 ns against 100,000 ns the line shows +10.0 % and 10.00 us.
        if (mPlainNs > 0.0 && mArchiveNs > 0.0)
            std::printf("Archive whole-entry overhead over plain uncompress: %+.1f %% (%.2f us per %zu KiB entry)\n",
                (mArchiveNs / mPlainNs - 1.0) * 100.0, (mArchiveNs - mPlainNs) / 1000.0, ENTRY_BYTES / 1024);
    }

private:
    double mPlainNs = 0.0;
    double mArchiveNs = 0.0;
};
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    cOverheadReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
