/*
 * Keeps the time of each successful run by benchmark name, then divides the named pairs once the
 * runs are over. ReportRuns fills the map that GetTime searches for both the ratios and the step's
 * share.
 */
#include "cRatioReporter.h"

#include <cstdio>

void cRatioReporter::AddRatio(const char* name, const char* measured, const char* baseline)
{
    mRatios.push_back({name, measured, baseline});
}

double cRatioReporter::GetTime(const char* benchmark) const
{
    const std::string prefix = benchmark;
    // The map is sorted, so "BM_A" is found before "BM_A/8", yet "BM_A" also matches "BM_AB" when
    // it has no run of its own.
    for (const auto& [name, time] : mTimes)
        if (name.compare(0, prefix.size(), prefix) == 0)
            return time;
    return 0.0;
}

void cRatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    // Aggregates such as means are left out; repetitions share a name, so the last one's time
    // stays.
    for (const Run& run : runs)
        if (!run.error_occurred && run.run_type == Run::RT_Iteration)
            mTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
}

void cRatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    for (const cRatio& ratio : mRatios)
    {
        const double measured = GetTime(ratio.mMeasured.c_str());
        const double baseline = GetTime(ratio.mBaseline.c_str());
        // A benchmark the command line filtered out has time 0: its pair prints nothing, and
        // nothing is divided by zero.
        if (measured > 0.0 && baseline > 0.0)
            std::printf("ratio %s: %.3f\n", ratio.mName.c_str(), measured / baseline);
    }
}

int RunStepBenchmarks(int argc, char** argv, const char* step, const char* baseline, double fixedStepMs)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    cRatioReporter reporter;
    reporter.AddRatio(step, step, baseline);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A time of 2 ms against a fixed step of 20 ms prints 10.0 %.
    if (const double stepMs = reporter.GetTime(step); stepMs > 0.0)
        std::printf("step %s: %.3f ms, %.1f %% of the %.0f ms step\n", step, stepMs, stepMs / fixedStepMs * 100.0,
                    fixedStepMs);
    benchmark::Shutdown();
    return 0;
}
