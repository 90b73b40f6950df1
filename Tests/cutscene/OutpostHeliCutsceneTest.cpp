/*
 * Runs the outpost level with its script and physics and checks how helicopters behave around
 * cutscenes. Each helicopter subscribes to the mission's start and end events: the start freezes
 * it and rests its collisions, the end undoes both. The tests follow this through the opening
 * cutscene, through the fly-by on key 5 and through a mission reset, mostly by counting
 * subscriptions, which must match the helicopters that are subscribed. The physics module has to
 * be there before the level starts and until it is gone, since the helicopters' bodies live in it.
 */
#include "core/cOutpostHostFixture.h"

#include "MyGameManager.h"
#include "ai/units/AiUnitsRegistration.h"
#include "ai/units/cEventSubscribe.h"
#include "ai/heli/cHeliAI.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/cBaseEntity.h"
#include "entities/cComponentManagerBase2.h"
#include "mission/cMission.h"
#include "msggen/msGenDamageOverTime.h"
#include "msggen/msGenKill.h"
#include "msggen/msGenRespawnUnit.h"
#include "msggen/msGenSetHP.h"
#include "player/cGameCamera.h"
#include "player/cPathWalkerCamera.h"
#include "player/cPlayer.h"
#include "ui/cGuiOverlay.h"

#include "Physics/vPhysXModule.h"
#include "Vision/VInputDeviceManagerPC.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The outpost in play with its mission script and physics, as the program runs it; the
// opening cutscene has just begun.
class OutpostHeliCutscene : public OutpostHostFixture
{
protected:
    OutpostHeliCutscene() : OutpostHostFixture(eStart::IN_PLAY) {}

    void SetUp() override
    {
        // Installed before the level starts, so that the helicopters the level places can get
        // their bodies as they load.
        vPhysXModule::Install();
        OutpostHostFixture::SetUp();
    }

    void TearDown() override
    {
        // The level goes first, while the physics module that holds its bodies still exists.
        OutpostHostFixture::TearDown();
        vPhysXModule::Uninstall();
    }

    // The cast skips units of other kinds and handles whose entity is gone, and without a registry
    // the list is empty. The pointers are plain ones, good only until a helicopter is freed.
    static std::vector<cHeliAI*> Helicopters()
    {
        std::vector<cHeliAI*> found;
        if (const cUnitRegistry* registry = cUnitRegistry::Instance())
            for (const cEntityHandle& handle : registry->GetUnits())
                if (auto* heli = dynamic_cast<cHeliAI*>(handle.Get()))
                    found.push_back(heli);
        return found;
    }

    // Gives the first helicopter with this key or null, so it also serves to check that one has
    // left the registry.
    static cHeliAI* Find(const char* key)
    {
        for (cHeliAI* heli : Helicopters())
            if (std::string(heli->GetObjectKey()) == key)
                return heli;
        return nullptr;
    }
};

TEST_F(OutpostHeliCutscene, EveryHelicopterRestsItsCollisionsWhileTheOpeningCutsceneRuns)
{
    ASSERT_TRUE(Mission().IsCutsceneRunning()) << "the level opens with its cutscene";
    const std::vector<cHeliAI*> helicopters = Helicopters();
    ASSERT_EQ(helicopters.size(), 3u) << "the gunship, the patrol and the circler";
    EXPECT_EQ(Mission().GetCutsceneStartEvent().GetCount(), 3);
    EXPECT_EQ(Mission().GetCutsceneEndEvent().GetCount(), 3);
    // One frame passes so that the freeze has taken hold before the state of each body is read.
    RunFrame();
    for (const cHeliAI* heli : helicopters)
    {
        EXPECT_TRUE(heli->IsSubscribedToCutscenes()) << heli->GetObjectKey();
        EXPECT_TRUE(heli->IsCutsceneFrozen()) << heli->GetObjectKey();
        EXPECT_NE(heli->GetActor(), nullptr) << heli->GetObjectKey();
        EXPECT_FALSE(heli->AreCollisionsOn()) << heli->GetObjectKey();
    }
    // The cutscene has to end by itself within 600 frames; the limit keeps a stuck one from
    // hanging the test.
    ASSERT_TRUE(RunFramesUntil([] { return !Mission().IsCutsceneRunning(); }, 600));
    EXPECT_EQ(Mission().GetCutsceneEndCount(), 1);
    for (const cHeliAI* heli : helicopters)
    {
        EXPECT_FALSE(heli->IsCutsceneFrozen()) << heli->GetObjectKey();
        EXPECT_TRUE(heli->AreCollisionsOn()) << heli->GetObjectKey();
    }
    EXPECT_EQ(Mission().GetEndState(), cMission::END_RUNNING);
}

// Key 5's fly-by is a cutscene too: it starts like one and ends through the host's end of
// the cutscene. Two helicopters come in during play with bodies: their collisions rest during
// it, and the one whose collisions were off before keeps them off. A helicopter removed during
// it leaves nothing behind in the mission's events.
TEST_F(OutpostHeliCutscene, TheFlyByRestsTheHelicoptersAndEndsThroughTheCutscenesEnd)
{
    // The opening cutscene must be over first. The end count then starts at 1, and the fly-by's
    // own end shows as 2.
    ASSERT_TRUE(RunFramesUntil([] { return !Mission().IsCutsceneRunning(); }, 600));
    // Kept to check later that the fly-by gives back this very camera.
    cGameCamera* playerView = Mission().mActiveCamera;
    ASSERT_NE(playerView, nullptr);
    ASSERT_EQ(Mission().GetCutsceneEndCount(), 1);
    cHeliAI* patrol = Find("HeliPatrol");
    ASSERT_NE(patrol, nullptr);
    cHeliAI* bodies[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        bodies[i] = dynamic_cast<cHeliAI*>(
            Vision::Game().CreateEntity("cHeliAI", VisVector_cl(-2000.0f + 300.0f * i, -2000.0f, 900.0f)));
        ASSERT_NE(bodies[i], nullptr);
        ASSERT_TRUE(bodies[i]->IsSubscribedToCutscenes()) << "a helicopter made in play subscribes too";
        (void)bodies[i]->CreateRigidBody();
        bodies[i]->SetBoxSize(VisVector_cl(40.0f, 40.0f, 20.0f, 0.0f));
        // The body and its box size come before LoadPhysics, after which the actor is expected to
        // exist.
        bodies[i]->LoadPhysics();
        ASSERT_NE(bodies[i]->GetActor(), nullptr);
    }
    cHeliAI* on = bodies[0];
    cHeliAI* off = bodies[1];
    // Switched off by hand before the fly-by, so the end of the cutscene must restore each
    // helicopter's earlier state and not simply switch every one on.
    off->DisableCollision(false);
    ASSERT_TRUE(on->AreCollisionsOn());
    ASSERT_FALSE(off->AreCollisionsOn());
    // The level's 3 helicopters and the 2 made here.
    EXPECT_EQ(Mission().GetCutsceneStartEvent().GetCount(), 5);

    TapKey(CT_KB_5);
    ASSERT_TRUE(RunFramesUntil([] { return Mission().mActiveCamera == Mission().GetPathWalkerCamera(); }, 40));
    EXPECT_TRUE(Mission().IsCutsceneRunning());
    EXPECT_TRUE(cGuiOverlay::Instance()->IsHidden());
    for (const cHeliAI* heli : Helicopters())
        EXPECT_TRUE(heli->IsCutsceneFrozen()) << heli->GetObjectKey();
    EXPECT_FALSE(on->AreCollisionsOn());
    EXPECT_FALSE(off->AreCollisionsOn());

    // The patrol goes in the middle of the fly-by.
    patrol->Free();
    // The frame lets the removal finish; then 5 - 1 = 4 subscriptions are left in each event, so
    // the end event calls no helicopter that is gone.
    RunFrame();
    EXPECT_EQ(Find("HeliPatrol"), nullptr);
    EXPECT_EQ(Mission().GetCutsceneStartEvent().GetCount(), 4);
    EXPECT_EQ(Mission().GetCutsceneEndEvent().GetCount(), 4);

    ASSERT_TRUE(RunFramesUntil([] { return Mission().mActiveCamera != Mission().GetPathWalkerCamera(); }, 600));
    // Full progress shows that the camera reached the end of its path and was not cut short.
    EXPECT_FLOAT_EQ(Mission().GetPathWalkerCamera()->GetProgress(), 1.0f);
    EXPECT_FALSE(Mission().GetPathWalkerCamera()->HasPaths()) << "the paths are let go with the end";
    EXPECT_EQ(Mission().GetCutsceneEndCount(), 2) << "the host's end of the cutscene ran once more";
    EXPECT_FALSE(Mission().IsCutsceneRunning());
    EXPECT_EQ(Mission().mActiveCamera, Player().GetActiveCamera());
    EXPECT_EQ(Mission().mActiveCamera, playerView);
    EXPECT_FALSE(cGuiOverlay::Instance()->IsHidden());
    EXPECT_EQ(Player().GetVisionMode(), 0);
    for (const cHeliAI* heli : Helicopters())
        EXPECT_FALSE(heli->IsCutsceneFrozen()) << heli->GetObjectKey();
    EXPECT_TRUE(on->AreCollisionsOn());
    EXPECT_FALSE(off->AreCollisionsOn()) << "off before the fly-by, off after it";
    // Later frames send nothing more.
    RunFrame();
    // If the end were sent on every frame after the path is done, the count would now be above 2.
    RunFrame();
    EXPECT_EQ(Mission().GetCutsceneEndCount(), 2);
    EXPECT_EQ(Mission().GetEndState(), cMission::END_RUNNING);
}

// A level's reset inside a cutscene clears the events; the helicopters that go afterwards
// find nothing of theirs to remove.
TEST_F(OutpostHeliCutscene, AResetInsideTheCutsceneLeavesTheHelicoptersNothingToRemove)
{
    ASSERT_TRUE(Mission().IsCutsceneRunning());
    ASSERT_EQ(Mission().GetCutsceneStartEvent().GetCount(), 3);
    // Collected before the reset, so that the same helicopters can be asked to unsubscribe from
    // events that are already empty.
    const std::vector<cHeliAI*> helicopters = Helicopters();
    Mission().Reset();
    EXPECT_EQ(Mission().GetCutsceneStartEvent().GetCount(), 0);
    EXPECT_EQ(Mission().GetCutsceneEndEvent().GetCount(), 0);
    for (cHeliAI* heli : helicopters)
    {
        heli->UnsubscribeFromCutscenes();
        EXPECT_FALSE(heli->IsSubscribedToCutscenes());
    }
    // A helicopter that subscribes again is one subscription per event, and its own
    // removal takes exactly that one.
    helicopters[0]->SubscribeToCutscenes();
    // The second call for the same helicopter must add nothing: with one for helicopters[1], each
    // event holds 2, not 3.
    helicopters[0]->SubscribeToCutscenes();
    helicopters[1]->SubscribeToCutscenes();
    EXPECT_EQ(Mission().GetCutsceneStartEvent().GetCount(), 2);
    EXPECT_EQ(Mission().GetCutsceneEndEvent().GetCount(), 2);
    helicopters[0]->UnsubscribeFromCutscenes();
    EXPECT_EQ(Mission().GetCutsceneStartEvent().GetCount(), 1);
    // Counting alone would not show whose subscription was removed, so the remaining one is
    // checked to be that of helicopters[1].
    EXPECT_EQ(Mission().GetCutsceneStartEvent().Get(0)->GetSubscriber(), helicopters[1]);
}
}
