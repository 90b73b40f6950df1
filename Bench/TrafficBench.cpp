// Road traffic: one fixed step of 30 cars, each on its own loop of four traffic nodes (the
// traffic record picks the next node, the tank driver steers toward it), against the same
// step with the drivers off (the traffic records alone).
#include "MyGameManager.h"
#include "ai/cTankAI.h"
#include "ai/cTankDriver.h"
#include "ai/cTrafficComponent.h"
#include "ai/cTrafficNode.h"
#include "core/cSettingsDatabase.h"

#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <benchmark/benchmark.h>
#include <cRatioReporter.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int CARS = 30;
constexpr float STEP = 0.05f;
constexpr const char* SETTINGS = "BenchCar.EntityClass = Unit_LandVehicle\n"
                                 "BenchCar.mSpeedMax = 150\n"
                                 "BenchCar.mAccelMax = 60\n";

class cTraffic
{
public:
    cTraffic()
    {
        Vision::SetApplication(&mApp);
        MyGameManager& game = MyGameManager::GlobalManager();
        game.OneTimeInit();
        if (cSettingsDatabase* settings = game.GetSettings())
            settings->LoadText(SETTINGS, std::strlen(SETTINGS), "bench settings");
        for (int car = 0; car < CARS; ++car)
        {
            // Loops side by side, 2000 apart, each a square of 1000.
            const float x0 = static_cast<float>(car % 6) * 2000.0f;
            const float y0 = static_cast<float>(car / 6) * 2000.0f;
            const float corners[4][2] = {{0.0f, 0.0f}, {1000.0f, 0.0f}, {1000.0f, 1000.0f}, {0.0f, 1000.0f}};
            std::vector<cTrafficNode*> loop;
            for (int k = 0; k < 4; ++k)
            {
                auto* node = static_cast<cTrafficNode*>(Vision::Game().CreateEntity(
                    "Traffic_Node", VisVector_cl(x0 + corners[k][0], y0 + corners[k][1], 0.0f)));
                node->mID = static_cast<unsigned>(car * 4 + k + 1);
                node->mLinkList = std::to_string(car * 4 + (k + 1) % 4 + 1).c_str();
                loop.push_back(node);
            }
            auto* tank = static_cast<cTankAI*>(Vision::Game().CreateEntity("cTankAI", VisVector_cl(x0, y0, 0.0f)));
            (void)tank->SetVariable("mSettingsKey", "BenchCar");
            tank->OnSceneVariablesApplied();
            tank->OnDeserializationCallback();
            tank->GetTankDriver()->Reset(true);
            cTrafficComponent* traffic = tank->AddTrafficComponent();
            traffic->SetCurrentNode(loop[0]);
            mCars.push_back(tank);
            mTraffic.push_back(traffic);
        }
        cTrafficNode::RebuildLinks();
    }

    void Step(bool drivers)
    {
        for (size_t i = 0; i < mCars.size(); ++i)
        {
            mTraffic[i]->Update(STEP);
            if (drivers)
                mCars[i]->GetTankDriver()->Update(STEP);
        }
    }

    bool Ready() const { return mCars.size() == CARS && mTraffic.back() != nullptr; }

private:
    VisionApp_cl mApp;
    std::vector<cTankAI*> mCars;
    std::vector<cTrafficComponent*> mTraffic;
};

cTraffic& Traffic()
{
    static cTraffic traffic;
    return traffic;
}
}

static void BM_TrafficStep30Cars(benchmark::State& state)
{
    cTraffic& traffic = Traffic();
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
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    cRatioReporter reporter;
    reporter.AddRatio("a step of 30 cars on their traffic loops", "BM_TrafficStep30Cars",
                      "BM_BaselineTrafficStepDriversOff");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
