// One fixed step of the players' aiming: two players, each aiming the primary and the
// secondary weapon of its gunship (crosshair ray, lock search over 1,000 hostile units in
// front of the view, turning, lock markers), against a plain loop that projects the same
// 1,000 positions onto the same view four times.
#include "MyGameManager.h"
#include "ai/units/TeamRelations.h"
#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitRegistry.h"
#include "core/cSettingsDatabase.h"
#include "mission/cMission.h"
#include "player/cPlayer.h"
#include "player/cPlayerAim.h"

#include "Physics/vPhysXModule.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisMath_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <benchmark/benchmark.h>
#include <cRatioReporter.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
constexpr int UNIT_COUNT = 1000;
constexpr int PLAYERS = 2;
constexpr int WEAPONS = 2;

constexpr const char* SETTINGS = R"(
Gunship.EntityClass = Unit_Helicopter
Gunship.mWeaponNamePrimary = Gun
Gunship.mWeaponNameSecondary = Hellfire
Gun.WeaponCategory = Ballistic
Hellfire.WeaponCategory = RocketLauncher
Hellfire.Secondary = 1
Hellfire.LockTime = 2
Gunship.Camera_1_Translation = -300/0/200
Gunship.Camera_1_Rotation = 0/20/0
Gunship.Camera_1_RotationSpring = 0
Gunship.Camera_1_PositionSpring = 0
Gunship.Camera_1_CollisionEnabled = 0
Gunship.Camera_1_AvoidTerrain = 0
)";

cAiUnit* MakeUnit(const char* className, const char* team, const char* settingsKey, const VisVector_cl& position)
{
    auto* unit = static_cast<cAiUnit*>(Vision::Game().CreateEntity(className, position));
    (void)unit->SetVariable("mTeam", team);
    if (settingsKey[0] != '\0')
        (void)unit->SetVariable("mSettingsKey", settingsKey);
    unit->OnSceneVariablesApplied();
    unit->OnDeserializationCallback();
    return unit;
}

// Two gunships at (0, 0, 500) looking down the x axis over a field of 1,000 enemies; the
// level's active third-person camera places the view both aim in.
class cField
{
public:
    cField()
    {
        Vision::SetApplication(&mApp);
        vPhysXModule::Install();
        mApp.SetPhysicsModule(vPhysXModule::GetInstance());
        MyGameManager& game = MyGameManager::GlobalManager();
        game.OneTimeInit();
        game.GetSettings()->LoadText(SETTINGS, std::strlen(SETTINGS), "aim bench");
        TeamRelation_Reset();
        for (int i = 0; i < UNIT_COUNT; ++i)
        {
            const VisVector_cl position(1000.0f + static_cast<float>(i / 40) * 60.0f,
                                        static_cast<float>(i % 40) * 60.0f - 1200.0f, 0.0f);
            mPositions.push_back(position);
            (void)MakeUnit("cAiUnit", "Enemy", "", position);
        }
        for (int index = 0; index < PLAYERS; ++index)
        {
            cPlayer* player = game.GetPlayer(index);
            player->SetIndex(0);   // each flies a gunship of its own from its first seat
            player->SetRole(cPlayer::ROLE_ALL);
            player->Init();
            player->SetControlledUnit(MakeUnit("cHeliAI", "Player", "Gunship", VisVector_cl(0.0f, 0.0f, 500.0f)),
                                      cPlayer::ROLE_ALL);
            mPlayers.push_back(player);
        }
        // The level's first steps and frame: the active camera places the main view.
        for (int step = 0; step < 2; ++step)
            for (cPlayer* player : mPlayers)
                player->PostThink();
        game.GetMission()->FrameUpdateCameras();
        if (!mPlayers[0]->GetAimView(mView))
            std::abort();   // no view: the bench would measure nothing
    }

    const std::vector<cPlayer*>& Players() const { return mPlayers; }
    const std::vector<VisVector_cl>& Positions() const { return mPositions; }
    const cAimView& View() const { return mView; }

private:
    VisionApp_cl mApp;
    cAimView mView;
    std::vector<cPlayer*> mPlayers;
    std::vector<VisVector_cl> mPositions;
};

cField& Field()
{
    static cField field;
    return field;
}
}

static void BM_AimLockStep(benchmark::State& state)
{
    cField& field = Field();
    for (auto _ : state)
        for (cPlayer* player : field.Players())
            player->UpdateAimingStep();
    state.counters["aims"] = PLAYERS * WEAPONS;
}
BENCHMARK(BM_AimLockStep)->Unit(benchmark::kMicrosecond);

static void BM_PlainProjection(benchmark::State& state)
{
    cField& field = Field();
    const cAimView& view = field.View();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int pass = 0; pass < PLAYERS * WEAPONS; ++pass)
            for (const VisVector_cl& position : field.Positions())
            {
                float x = 0.0f, y = 0.0f, z = 0.0f;
                if (view.Project(position, x, y, z))
                    sum += x + y + z;
            }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainProjection)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    cRatioReporter reporter;
    reporter.AddRatio("aim_lock_step_vs_plain_projection", "BM_AimLockStep", "BM_PlainProjection");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
