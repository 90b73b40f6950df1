// Nothing the player cannot see has a body: in the main menu's scene and in the outpost in play,
// every body that others can meet belongs to the ground or to an entity the renderer draws with
// a model of the table.
#include "core/GameWalkFixture.h"

#include "entities/cBaseEntity.h"
#include "msggen/msGenKill.h"
#include "msggen/msGenSetHP.h"

#include "Physics/vPhysXActor.h"
#include "Physics/vPhysXModule.h"
#include "Physics/vPhysXScene.h"
#include "Vision/VModelTable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class BodiesDrawn : public GameWalkFixture
{
protected:
    void SetUp() override
    {
        vPhysXModule::Install();
        GameWalkFixture::SetUp();
        mPreviousSetHP = cMsgSetHP::sHandler;
        mPreviousKill = cMsgKill::sHandler;
        BaseEntity_RegisterMessageHandlers();
    }

    void TearDown() override
    {
        GameWalkFixture::TearDown();
        vPhysXModule::Uninstall();
        cMsgSetHP::sHandler = mPreviousSetHP;
        cMsgKill::sHandler = mPreviousKill;
    }

    // Each body another body can touch whose owner the renderer would not draw as its model:
    // the owner's key and class, and why.
    static std::vector<std::string> UndrawnBodies()
    {
        std::vector<std::string> found;
        vPhysXModule* physics = vPhysXModule::GetInstance();
        if (!physics)
            return {"no physics"};
        for (const vPhysXActor* actor : physics->GetScene().GetActors())
        {
            if ((actor->GetActorFlags() & V_PHYSX_AF_DISABLE_COLLISION) != 0 || actor == physics->GetTerrainActor())
                continue;
            const VisBaseEntity_cl* owner = actor->GetOwner();
            if (!owner)
            {
                found.push_back("a body of no entity");
                continue;
            }
            const std::string name = std::string(owner->GetEntityKey()) + " (" + owner->GetTypeId()->GetClassName() + ")";
            if (owner->GetModelFileName()[0] == '\0')
                found.push_back(name + ": no model");
            else if (!VModelTable::Global().FindModel(owner->GetModelFileName()))
                found.push_back(name + ": a model the table does not list");
            else if (owner->GetVisibleBitmask() == 0)
                found.push_back(name + ": hidden");
        }
        return found;
    }

    cMsgSetHP::tHandler mPreviousSetHP = nullptr;
    cMsgKill::tHandler mPreviousKill = nullptr;
};
}  // namespace

TEST_F(BodiesDrawn, EveryBodyOfTheMenuSceneAndOfTheOutpostInPlayIsDrawn)
{
    RunThroughTheSplashes();
    TapKey(CT_KB_ENTER);
    ASSERT_TRUE(RunFramesUntil([] { return cGameState::GetCurrentGameState() == cGameState::MENU_MAIN; }));
    for (int frame = 0; frame < 8; ++frame)
        RunFrame();
    EXPECT_THAT(UndrawnBodies(), ::testing::IsEmpty()) << "in the main menu";

    StartFirstLevelAsHost();
    EnterPlay();
    // A minute of play: the cargo plane round its circuit, the convoy round its road.
    size_t bodies = 0;
    for (int frame = 0; frame < 240; ++frame)
    {
        RunFrame();
        if (frame % 20 == 0)
        {
            EXPECT_THAT(UndrawnBodies(), ::testing::IsEmpty()) << "in play, frame " << frame;
            bodies = vPhysXModule::GetInstance()->GetScene().GetActors().size();
        }
    }
    EXPECT_GT(bodies, 40u) << "the outpost's bodies are there to be looked at";
}
