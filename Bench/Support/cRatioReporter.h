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
