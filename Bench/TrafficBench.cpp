// Road traffic: one fixed step of 30 cars, each on its own loop of four traffic nodes (the
// traffic record picks the next node, the tank driver steers toward it), against the same
// step with the drivers off (the traffic records alone).
#include "MyGameManager.h"
#include "ai/ground/cTankAI.h"
#include "ai/ground/cTankDriver.h"
#include "ai/nav/cTrafficComponent.h"
#include "core/cSettingsDatabase.h"

#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <benchmark/benchmark.h>
#include <TrafficCarLoops.h>
#include <cRatioReporter.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Ready compares the car list with this count, so a loop builder that made fewer cars is noticed
// before the timed steps.
constexpr int CARS = 30;
constexpr float STEP = 0.05f;
constexpr const char* SETTINGS = "BenchCar.EntityClass = Unit_LandVehicle\n"
                                 "BenchCar.mSpeedMax = 150\n"
                                 "BenchCar.mAccelMax = 60\n";

class cTraffic
{
public:
    // The settings text goes in before the cars are made, so the BenchCar values are already
    // loaded when MakeTrafficCarLoops runs.
    cTraffic()
    {
        Vision::SetApplication(&mApp);
        MyGameManager& game = MyGameManager::GlobalManager();
        game.OneTimeInit();
        if (cSettingsDatabase* settings = game.GetSettings())
            settings->LoadText(SETTINGS, std::strlen(SETTINGS), "bench settings");
        MakeTrafficCarLoops(CARS, 0.0f, mCars, mTraffic);
    }

    // The traffic record moves on before its car's driver, so the driver runs after this step's
    // choice of node. With drivers false the walk and the traffic updates stay the same, and the
    // difference in time is the drivers' share.
    void Step(bool drivers)
    {
        for (size_t i = 0; i < mCars.size(); ++i)
        {
            mTraffic[i]->Update(STEP);
            if (drivers)
                mCars[i]->GetTankDriver()->Update(STEP);
        }
    }

    // The size is tested first, so back() is not reached on an empty list.
    bool Ready() const { return mCars.size() == CARS && mTraffic.back() != nullptr; }

private:
    VisionApp_cl mApp;
    std::vector<cTankAI*> mCars;
    std::vector<cTrafficComponent*> mTraffic;
};

// Built on the first call and kept, so both benchmarks step the same cars, the later one from
// where the earlier left them.
cTraffic& Traffic()
{
    static cTraffic traffic;
    return traffic;
}
}

static void BM_TrafficStep30Cars(benchmark::State& state)
{
    cTraffic& traffic = Traffic();
    // After SkipWithError the loop below runs no iterations.
    if (!traffic.Ready())
        state.SkipWithError("the cars are not on their loops");
    for (auto _ : state)
        traffic.Step(true);
}
BENCHMARK(BM_TrafficStep30Cars);

static void BM_BaselineTrafficStepDriversOff(benchmark::State& state)
{
    cTraffic& traffic = Traffic();
    for (auto _ : state)
        traffic.Step(false);
}
BENCHMARK(BM_BaselineTrafficStepDriversOff);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize takes out the flags it knows; anything left over ends the program with code 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    cRatioReporter reporter;
    reporter.AddRatio("a step of 30 cars on their traffic loops", "BM_TrafficStep30Cars",
                      "BM_BaselineTrafficStepDriversOff");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
