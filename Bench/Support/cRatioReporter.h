#pragma once
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// The usual table, then "ratio <name>: <value>" for each pair named: a run's time against its
// baseline's in the same run (the speed goals are such ratios).
class cRatioReporter : public benchmark::ConsoleReporter
{
public:
    void AddRatio(const char* name, const char* measured, const char* baseline);
    // The adjusted real time of the first run whose name starts so, in its own unit; 0 when none ran.
    double GetTime(const char* benchmark) const;

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    struct cRatio
    {
        std::string mName;
        std::string mMeasured;
        std::string mBaseline;
    };
    std::vector<cRatio> mRatios;
    std::map<std::string, double> mTimes;
};

// The main of a unit-step bench: runs what the command line selects, prints the step's ratio
// to its baseline and its share of the fixed step (times in ms, the runs' unit).
int RunStepBenchmarks(int argc, char** argv, const char* step, const char* baseline, double fixedStepMs);
