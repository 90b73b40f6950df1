// Waves and gate runs on the outpost: held raiders appear at distinct drop points when
// their wave starts, the script hears each start and win, the countdown waits between
// stages, and a gate counts only when the player crosses it close to its passing point.
#include "controllers/OutpostControllersFixture.h"

#include "ai/units/cAiUnit.h"
#include "mission/cRandomPosition.h"
#include "ui/cPlayerHud.h"

#include <cmath>
#include <set>
#include <utility>

namespace
{
constexpr int STEPS_PER_SECOND = 20;

bool IsDropPoint(const VisVector_cl& position)
{
    for (const cRandomPosition* point : cRandomPosition::Find("RaiderDrop"))
    {
        const VisVector_cl at = point->GetRandomPosition();
        if (std::fabs(at.x - position.x) < 0.01f && std::fabs(at.y - position.y) < 0.01f)
            return true;
    }
    return false;
}

const cPlayerHud::cMarker& GateMarker()
{
    return MyGameManager::GlobalManager().GetPlayer(0)->GetHud()->GetMarker(cWave::HUD_GATE_SLOT);
}
}

TEST_F(OutpostControllers, AWaveHoldsItsUnitsUntilItStartsThenPlacesThemAtDistinctDropPoints)
{
    ASSERT_EQ(cRandomPosition::Find("RaiderDrop").size(), 3u);
    cAiUnit* first = Unit("raider_1");
    cAiUnit* second = Unit("raider_2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(Run("local w = self:GetWave(); w:SetUnits(0, 'raider_1;raider_2', 'RaiderDrop'); w:AddTime(30)"))
        << LastError();
    EXPECT_FALSE(first->IsActive());
    EXPECT_FALSE(second->IsActive());
    ASSERT_EQ(cWave::Instance().GetWaves()[0].mPositions.size(), 2u);

    // The first step finds the wave and waits the delay with the countdown paused.
    StepMission(1);
    EXPECT_EQ(cWave::Instance().GetCurrentWave(), 0);
    EXPECT_TRUE(Mission().GetCountDown().mPaused);
    StepMission(3 * STEPS_PER_SECOND - 5);
    EXPECT_EQ(Trace(), "");
    EXPECT_FALSE(first->IsActive());
    StepMission(10);
    EXPECT_EQ(Trace(), "wave0;");
    EXPECT_FALSE(Mission().GetCountDown().mPaused);
    ASSERT_TRUE(first->IsActive());
    ASSERT_TRUE(second->IsActive());
    EXPECT_TRUE(IsDropPoint(first->GetPosition()));
    EXPECT_TRUE(IsDropPoint(second->GetPosition()));
    EXPECT_FALSE(std::fabs(first->GetPosition().x - second->GetPosition().x) < 0.01f &&
                 std::fabs(first->GetPosition().y - second->GetPosition().y) < 0.01f);

    // Won only when every unit is down; the last wave won stops the countdown.
    (void)first->SetLifeState(cBaseEntity::LIFE_DYING);
    StepMission(2);
    EXPECT_EQ(Trace(), "wave0;");
    (void)second->SetLifeState(cBaseEntity::LIFE_DEAD);
    StepMission(1);
    EXPECT_EQ(Trace(), "wave0;win0;");
    EXPECT_EQ(Mission().GetCountDown().mDirection, 0);
    StepMission(5 * STEPS_PER_SECOND);
    EXPECT_EQ(Trace(), "wave0;win0;");
}

TEST_F(OutpostControllers, ASeededGeneratorPlacesTheWaveAlikeEveryTime)
{
    std::vector<std::pair<float, float>> runs[2];
    for (auto& run : runs)
    {
        cMersenneTwister::Global().Seed(99u);
        std::vector<VisVector_cl> positions;
        EXPECT_EQ(PickRandomPositions("RaiderDrop", 5, positions), 3) << "three points, each once";
        std::set<std::pair<float, float>> distinct;
        for (const VisVector_cl& position : positions)
        {
            run.emplace_back(position.x, position.y);
            distinct.emplace(position.x, position.y);
        }
        EXPECT_EQ(distinct.size(), 3u);
    }
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(OutpostControllers, WavesRunInOrderAndWaveWinSkipsAheadWithoutTheWinEvent)
{
    ASSERT_TRUE(Run("local w = self:GetWave(); w:SetUnits(0, 'raider_1', 'RaiderDrop');"
                    "w:SetUnits(1, 'raider_2', 'RaiderDrop')"))
        << LastError();
    StepMission(4 * STEPS_PER_SECOND);
    ASSERT_EQ(Trace(), "wave0;");
    // Skipped: no win event, and the skipped wave's raider is left as it is.
    ASSERT_TRUE(Run("self:WaveWin()")) << LastError();
    StepMission(4 * STEPS_PER_SECOND);
    EXPECT_EQ(Trace(), "wave0;wave1;");
    EXPECT_TRUE(Unit("raider_1")->IsActive());
    EXPECT_TRUE(Unit("raider_1")->IsAlive());
    (void)Unit("raider_2")->SetLifeState(cBaseEntity::LIFE_DYING);
    StepMission(1);
    EXPECT_EQ(Trace(), "wave0;wave1;win1;");
    EXPECT_EQ(cWave::Instance().GetCurrentWave(), 2);
}

TEST_F(OutpostControllers, StageIndicesOutsideTheTableAreRefusedNamingTheScriptLine)
{
    struct cCase
    {
        const char* code;
        bool accepted;
    };
    const cCase cases[] = {
        {"self:GetWave():SetUnits(-1, 'raider_1', 'RaiderDrop')", false},
        {"self:GetWave():SetUnits(64, 'raider_1', 'RaiderDrop')", false},
        {"self:GetWave():SetGates(64, 'Warehouse')", false},
        {"self:GetWave():SetGates(63, 'Warehouse')", true},
        {"self:GetWave():SetUnits(0, 'raider_1', 'RaiderDrop')", true},
    };
    for (const cCase& c : cases)
    {
        EXPECT_EQ(Run(c.code), c.accepted) << c.code;
        if (!c.accepted)
        {
            EXPECT_NE(LastError().find("outside 0..63"), std::string::npos) << LastError();
            EXPECT_NE(LastError().find(":1:"), std::string::npos) << "the script line: " << LastError();
        }
    }
    EXPECT_EQ(cWave::Instance().GetGates().size(), 64u);
    EXPECT_EQ(cWave::Instance().GetWaves().size(), 1u);
    EXPECT_TRUE(Unit("raider_2")->IsActive() == false) << "held by the level";
    // Later calls cut the stage list back to end at their index.
    ASSERT_TRUE(Run("self:GetWave():SetGates(1, 'Warehouse')"));
    EXPECT_EQ(cWave::Instance().GetGates().size(), 2u);
}

TEST_F(OutpostControllers, TheWaveClockPausesBetweenStagesExtendsAndCallsTimeLeft)
{
    ASSERT_TRUE(Run("local w = self:GetWave(); w:SetUnits(0, 'raider_1', 'RaiderDrop'); w:AddTime(2); w:AddTime(1)"))
        << LastError();
    EXPECT_EQ(Mission().GetCountDown().mLimit, 3) << "the second call extends, it does not restart";
    EXPECT_EQ(Mission().GetCountDown().mValue, 3.0f);
    EXPECT_STREQ(Mission().GetCountDown().mFunction, "Event_TimeLeft");
    // Three seconds of delay with the clock paused, then three of wave time.
    StepMission(3 * STEPS_PER_SECOND - 5);
    EXPECT_EQ(Mission().GetCountDown().mValue, 3.0f);
    StepMission(2 * STEPS_PER_SECOND);
    EXPECT_EQ(Trace(), "wave0;");
    StepMission(3 * STEPS_PER_SECOND);
    EXPECT_EQ(Trace(), "wave0;timeleft;");
}

TEST_F(OutpostControllers, AGateCountsOnlyForASideChangeNearItsPassingPoint)
{
    // Two gates east of the airfield; the passing point is one unit along each gate's x.
    cBaseEntity* gates[2] = {};
    const char* ids[2] = {"gate_a", "gate_b"};
    for (int i = 0; i < 2; ++i)
    {
        gates[i] = static_cast<cBaseEntity*>(
            Vision::Game().CreateEntity("cBaseEntity", VisVector_cl(-1000.0f + 1000.0f * i, -2500.0f, 400.0f)));
        ASSERT_NE(gates[i], nullptr);
        gates[i]->SetScriptId(ids[i]);
        mRegistry->RegisterEntityNames(*gates[i]);
    }
    auto flyTo = [&](int gate, float y) {
        const VisVector_cl& at = gates[gate]->GetPosition();
        static_cast<cPhysXEntity*>(mPlayerUnit)->Teleport(VisVector_cl(at.x + 1.0f, at.y + y, at.z));
        StepMission(1);
    };
    ASSERT_TRUE(Run("self:GetWave():SetGates(0, 'gate_a;gate_b')")) << LastError();
    StepMission(4 * STEPS_PER_SECOND);
    ASSERT_EQ(Trace(), "wave0;");
    EXPECT_EQ(GateMarker().mType, cWave::GATE_MARKER_TYPE);
    EXPECT_EQ(GateMarker().mParam, -1);
    EXPECT_FLOAT_EQ(GateMarker().mPosition[0], -999.0f);

    // Across, but beyond the radius: the side resets and nothing counts.
    flyTo(0, 200.0f);
    flyTo(0, -200.0f);
    EXPECT_EQ(cWave::Instance().GetCurrentGate(), 0);
    EXPECT_EQ(cWave::Instance().GetGateSide(), 0);
    // Arriving on one side is no pass; crossing within the radius is.
    flyTo(0, 100.0f);
    EXPECT_EQ(cWave::Instance().GetCurrentGate(), 0);
    flyTo(0, -100.0f);
    EXPECT_EQ(cWave::Instance().GetCurrentGate(), 1);
    EXPECT_FLOAT_EQ(GateMarker().mPosition[0], 1.0f);

    // The last gate passed: the marker goes and the stage is won.
    flyTo(1, -100.0f);
    flyTo(1, 100.0f);
    EXPECT_EQ(Trace(), "wave0;win0;");
    EXPECT_EQ(GateMarker().mType, 0);
}

TEST_F(OutpostControllers, AScriptAddingUnitsOrGatesInALoopStopsAtTheStagesCapacity)
{
    // One name again and again: each call adds it once more, until the stage is full.
    ASSERT_TRUE(Run("local w = self:GetWave(); for i = 1, 300 do w:SetUnits(0, 'raider_1;raider_2', 'RaiderDrop') end"))
        << LastError();
    ASSERT_TRUE(Run("local w = self:GetWave(); for i = 1, 300 do w:SetGates(0, 'Warehouse;Warehouse') end"))
        << LastError();
    EXPECT_EQ(cWave::Instance().GetWaves()[0].mUnits.size(), static_cast<size_t>(cWave::MAX_UNITS_PER_WAVE));
    EXPECT_EQ(cWave::Instance().GetGates()[0].size(), static_cast<size_t>(cWave::MAX_GATES_PER_STAGE));
    // A full stage leaves the others open.
    ASSERT_TRUE(Run("self:GetWave():SetGates(1, 'Warehouse')")) << LastError();
    EXPECT_EQ(cWave::Instance().GetGates()[1].size(), 1u);
}
