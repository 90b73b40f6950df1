// What the outpost's load sets up: its static meshes drawn to the mission's far clip, the
// level script's surroundings, and the loading screen kept alive while effects precache.
#include "core/GameWalkFixture.h"

#include "MyGameManager.h"
#include "audio/cSoundManager.h"
#include "states/cGameState.h"
#include "mission/cMission.h"

#include "Vision/VRecorder.h"
#include "Vision/VisScene_cl.h"
#include "Vision/VisStaticMeshInstance_cl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
using LevelLoadSettings = GameWalkFixture;

int CountLog(const char* entry)
{
    int count = 0;
    for (int i = 0; i < VRecorder::GetCount(); ++i)
        count += std::strcmp(VRecorder::GetEntry(i), entry) == 0;
    return count;
}

// Every submesh of every placed static mesh, drawn between these distances.
void ExpectStaticMeshClip(float nearClip, float farClip)
{
    const VisScene_cl& scene = VisScene_cl::Get();
    for (int i = 0; i < scene.GetStaticMeshInstanceCount(); ++i)
        for (int j = 0; j < scene.GetStaticMeshInstance(i)->GetSubmeshInstanceCount(); ++j)
        {
            const VisStaticSubmeshInstance_cl* submesh = scene.GetStaticMeshInstance(i)->GetSubmeshInstance(j);
            EXPECT_FLOAT_EQ(submesh->GetNearClip(), nearClip) << "mesh " << i << " submesh " << j;
            EXPECT_FLOAT_EQ(submesh->GetFarClip(), farClip) << "mesh " << i << " submesh " << j;
        }
}
}

TEST_F(LevelLoadSettings, TheOutpostsStaticMeshesFollowTheMissionsFarClip)
{
    StartFirstLevelAsHost();
    cMission& mission = *MyGameManager::GlobalManager().GetMission();
    const VisScene_cl& scene = VisScene_cl::Get();
    ASSERT_EQ(scene.GetStaticMeshInstanceCount(), 2);
    EXPECT_STREQ(scene.GetStaticMeshInstance(0)->GetObjectKey(), "OutpostRocks");
    EXPECT_EQ(scene.GetStaticMeshInstance(0)->GetSubmeshInstanceCount(), 2);
    EXPECT_STREQ(scene.GetStaticMeshInstance(1)->GetObjectKey(), "YardFence");
    EXPECT_EQ(scene.GetStaticMeshInstance(1)->GetSubmeshInstanceCount(), 3);
    EXPECT_EQ(scene.GetStaticMeshInstance(2), nullptr);
    ExpectStaticMeshClip(mission.GetNearClip(), mission.mFarClipDistance);

    mission.SetFarClip(4000.0f);
    ExpectStaticMeshClip(mission.GetNearClip(), mission.mFarClipScale * 4000.0f);
    mission.SetFarClip(-1.0f);
    ExpectStaticMeshClip(mission.GetNearClip(), mission.mFarClipScale * 4000.0f);   // no view distance: unchanged
    EnterPlay();
    ExpectStaticMeshClip(mission.GetNearClip(), mission.mFarClipScale * 4000.0f);   // play keeps them
}

TEST_F(LevelLoadSettings, TheOutpostScriptSetsItsSurroundings)
{
    GetSoundManager()->SetReverb(nullptr);
    cMission::sLevelScriptsEnabled = true;   // the level's own script runs its Init
    StartFirstLevelAsHost();
    ASSERT_TRUE(MyGameManager::GlobalManager().GetMission()->HasScript());
    const cMission& mission = *MyGameManager::GlobalManager().GetMission();
    EXPECT_STREQ(GetSoundManager()->GetReverbName(), "Outdoor");
    EXPECT_EQ(mission.GetLevelDaytime(), 1);
    EXPECT_EQ(mission.GetLevelClimate(), 1);
    EXPECT_GE(mission.GetPrecacheCount(), 1);
    EXPECT_FALSE(mission.IsMeshUnloadingForActionAreas());
    // Leaving the level switches reverb off.
    MyGameManager::GlobalManager().GetMission()->Reset();
    EXPECT_STREQ(GetSoundManager()->GetReverbName(), "");
}

// While the level loads every tenth precached effect redraws the loading screen (at most
// every 0.33 s: each round below opens that wait first, as a new load does); in play nothing
// is redrawn for it.
TEST_F(LevelLoadSettings, PrecachingRedrawsTheLoadingScreenEveryTenthEffect)
{
    StartFirstLevelAsHost();
    ASSERT_TRUE(cGameState::IsLevelLoading());
    MyGameManager& game = MyGameManager::GlobalManager();
    cMission& mission = *game.GetMission();
    const bool recording = VRecorder::IsEnabled();
    VRecorder::SetEnabled(true);
    VRecorder::Clear();
    game.ResetLoadingRefresh();
    const char name[] = "data\\effect\\explosion_ground_burning_s1.xml";
    // The level script may have precached already: go on to the next tenth call.
    int calls = 0;
    while (CountLog("Video UpdateScreen") == 0 && calls < 10)
    {
        EXPECT_TRUE(mission.PrecacheEffect(name, sizeof(name) - 1));
        ++calls;
    }
    const int redraw = CountLog("Video UpdateScreen");
    ASSERT_GE(redraw, 1) << "one of ten calls redraws";

    game.ResetLoadingRefresh();
    for (int call = 0; call < 9; ++call)
        EXPECT_TRUE(mission.PrecacheEffect(name, sizeof(name) - 1));
    EXPECT_EQ(CountLog("Video UpdateScreen"), redraw) << "nine more calls redraw nothing";
    EXPECT_TRUE(mission.PrecacheEffect(name, sizeof(name) - 1));
    EXPECT_EQ(CountLog("Video UpdateScreen"), 2 * redraw) << "the tenth does";

    // A refused name counts for nothing: twenty of them reach no tenth call.
    game.ResetLoadingRefresh();
    const char climbing[] = "..\\..\\secret.xml";
    for (int call = 0; call < 20; ++call)
        EXPECT_FALSE(mission.PrecacheEffect(climbing, sizeof(climbing) - 1));
    EXPECT_EQ(CountLog("Video UpdateScreen"), 2 * redraw);

    EnterPlay();
    game.ResetLoadingRefresh();
    for (int call = 0; call < 20; ++call)
        EXPECT_TRUE(mission.PrecacheEffect(name, sizeof(name) - 1));
    EXPECT_EQ(CountLog("Video UpdateScreen"), 2 * redraw) << "play draws its own frames";
    VRecorder::SetEnabled(recording);
}
