// The script's placement, visibility and sensor commands, and animation sequences: finding
// entities through the name cache, riding and detaching, hiding, the radar meter, and the
// end of a played animation.
#include "commands/CommandsFixture.h"

#include "ai/units/cAiUnit.h"
#include "ai/units/cRadarDetectComponent.h"
#include "player/cPlayer.h"
#include "entities/cBaseEntity.h"
#include "mission/cAnimationSequence.h"
#include "mission/cObjectivePosition.h"
#include "msggen/msGenStartAnimationSequence.h"

#include "Vision/VisSkeletalAnimation.h"

namespace
{
class PlacementCommands : public CommandsFixture
{
protected:
    void TearDown() override
    {
        VisSkeletalSequences_Clear();
        CommandsFixture::TearDown();
    }
};
}

// A script position holds its name before any unit; a name without one resolves as the
// commands do; a reference to an entity that is gone answers nil.
TEST_F(PlacementCommands, FindEntityLooksInTheNameCacheFirst)
{
    cAiUnit* guard = Unit("guard_1");
    ASSERT_NE(guard, nullptr);
    auto* spot = static_cast<cObjectivePosition*>(
        Vision::Game().CreateEntity("cObjectivePosition", VisVector_cl(11.0f, 22.0f, 33.0f)));
    ASSERT_NE(spot, nullptr);
    spot->mKey = "guard_1";
    spot->OnSceneVariablesApplied();
    auto* later = static_cast<cObjectivePosition*>(
        Vision::Game().CreateEntity("cObjectivePosition", VisVector_cl(1.0f, 2.0f, 3.0f)));
    later->mKey = "guard_1";
    later->OnSceneVariablesApplied();   // the name is taken: the first keeps it
    Load("function Init(m) end\n");
    ASSERT_TRUE(Run("local e = self:FindEntity('guard_1'); sx = e:GetPosition().x;"
                    "local u = self:FindEntity('guard_2'); ux = u:GetPosition().x;"
                    "none = self:FindEntity('nobody'); empty = self:FindEntity('');"
                    "kept = self:FindEntity('guard_2')"))
        << VScriptManager::Global().GetLastError().AsChar();
    EXPECT_EQ(Number("sx"), 11.0);
    EXPECT_EQ(Number("ux"), Unit("guard_2")->GetPosition().x);
    EXPECT_EQ(Global("none"), "nil");
    EXPECT_EQ(Global("empty"), "nil");

    // The unit goes: the held reference resolves to nothing and its methods do nothing.
    Unit("guard_2")->Free();
    Vision::Game().FreeRemovedEntities();
    ASSERT_TRUE(Run("gone = kept:GetPosition(); kept:SetVisible(false)"));
    EXPECT_EQ(Global("gone"), "nil");
}

// A soldier set to ride the truck follows it; detached, it stays where it was left.
TEST_F(PlacementCommands, ParentAndDetachAnEntity)
{
    cAiUnit* soldier = Unit("reinforcement_1");
    cAiUnit* truck = Unit("supply_truck");
    ASSERT_TRUE(soldier && truck);
    Load("function Init(m) end\n");
    ASSERT_TRUE(Run("self:ParentEntityTo('reinforcement_1', 'supply_truck')"));
    EXPECT_EQ(soldier->GetAttachParent(), truck);
    ASSERT_TRUE(Run("self:ParentEntityTo('supply_truck', 'reinforcement_1')"));
    EXPECT_EQ(truck->GetAttachParent(), nullptr) << "a loop is refused";
    ASSERT_TRUE(Run("self:ParentEntityTo('reinforcement_1', 'nobody')"));
    EXPECT_EQ(soldier->GetAttachParent(), truck) << "a parent that is not found changes nothing";
    ASSERT_TRUE(Run("self:DetachEntity('reinforcement_1')"));
    EXPECT_EQ(soldier->GetAttachParent(), nullptr);
}

// Hiding by object key: every holder of the key; its physics (pick-up flag, collisions)
// only when asked.
TEST_F(PlacementCommands, SetEntityVisibleHidesEveryHolderOfTheKey)
{
    constexpr uint32_t PICKUP_FLAG = 0x200;
    std::vector<cPhysXEntity*> crates;
    for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
    {
        auto* entity = dynamic_cast<cPhysXEntity*>(Vision::Game().GetEntity(i));
        if (entity && std::string(entity->GetObjectKey()) == "Crate")
            crates.push_back(entity);
    }
    ASSERT_EQ(crates.size(), 2u);
    for (cPhysXEntity* crate : crates)
        crate->SetPickupable(true);
    Load("function Init(m) end\n");
    ASSERT_TRUE(Run("self:SetEntityVisible('Crate', false, false)"));
    for (cPhysXEntity* crate : crates)
    {
        EXPECT_EQ(crate->GetVisibleBitmask(), 0u);
        EXPECT_NE(crate->GetEntityFlags() & PICKUP_FLAG, 0u) << "without physics the body is left alone";
    }
    ASSERT_TRUE(Run("self:SetEntityVisible('Crate', false)"));
    for (cPhysXEntity* crate : crates)
        EXPECT_EQ(crate->GetEntityFlags() & PICKUP_FLAG, 0u);
    ASSERT_TRUE(Run("self:SetEntityVisible('Crate', true)"));
    for (cPhysXEntity* crate : crates)
    {
        EXPECT_EQ(crate->GetVisibleBitmask(), 0xFFFFFFFFu);
        EXPECT_NE(crate->GetEntityFlags() & PICKUP_FLAG, 0u);
    }
    // An empty key matches nothing.
    ASSERT_TRUE(Run("self:SetEntityVisible('', false)"));
    for (cPhysXEntity* crate : crates)
        EXPECT_EQ(crate->GetVisibleBitmask(), 0xFFFFFFFFu);
}

// The radar meter fills while the player flies above a watching unit's height, tells the
// script once, and holds before it drains.
TEST_F(PlacementCommands, TheRadarMeterFillsAndTellsTheScriptOnce)
{
    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    player->SetControlledUnit(Unit("player_heli"));
    Load("detected = 0\n"
         "function Event_RadarDetected(m) detected = detected + 1 end\n"
         "function Init(m) end\n");
    ASSERT_TRUE(Run("self:InitRadarDetect(10, 1); self:AddUnitToRadarDetect('guard_1', -100000, 2)"));
    for (int frame = 0; frame < 140 && Number("detected") == 0; ++frame)
        RunFrame();
    EXPECT_EQ(Number("detected"), 1.0);
    for (int frame = 0; frame < 40; ++frame)
        RunFrame();
    EXPECT_EQ(Number("detected"), 1.0) << "once";
    ASSERT_TRUE(Run("self:RemoveUnitFromRadarDetect('guard_1'); self:DeInitRadarDetect()"));
}

// A played animation tells the script once, with the entity's key; a second start while
// it runs is ignored; a placed inactive sequence stays hidden until played.
TEST_F(PlacementCommands, AnAnimationSequenceReportsItsEndOnce)
{
    auto* gate = static_cast<cAnimationSequence*>(Vision::Game().CreateEntity("cAnimationSequence", VisVector_cl(0, 0, 0)));
    ASSERT_NE(gate, nullptr);
    gate->SetObjectKey("gate_anim");
    gate->SetModelFileName("data\\level\\asset\\objects\\gate.Model");
    ASSERT_TRUE(VisSkeletalSequences_Register("data\\level\\asset\\objects\\gate.Model", "open", 0.5f));
    gate->SetActive(false);
    EXPECT_EQ(gate->GetVisibleBitmask(), 0u);
    Load("played = ''\n"
         "function AnimationSequencePlayed(m, key) played = played .. key .. ';' end\n"
         "function Init(m) end\n");
    ASSERT_TRUE(Run("self:StartAnimationSequence('gate_anim', 'open')"));
    EXPECT_EQ(gate->GetVisibleBitmask(), 0xFFFFFFFFu);
    EXPECT_TRUE(gate->IsPlaying());
    ASSERT_TRUE(Run("self:StartAnimationSequence('gate_anim', 'open', 0.1)"));
    EXPECT_EQ(gate->mSpeed, 1.0f) << "ignored while one runs";
    for (int frame = 0; frame < 30; ++frame)
    {
        RunFrame();
        Vision::Game().RunThink();
    }
    EXPECT_EQ(Global("played"), "gate_anim;");
    EXPECT_FALSE(gate->IsPlaying());
    // A name the model lacks shows the entity and reports nothing.
    ASSERT_TRUE(Run("self:DeactivateAnimationSequence('gate_anim'); self:StartAnimationSequence('gate_anim', 'close')"));
    EXPECT_EQ(gate->GetVisibleBitmask(), 0xFFFFFFFFu);
    for (int frame = 0; frame < 30; ++frame)
    {
        RunFrame();
        Vision::Game().RunThink();
    }
    EXPECT_EQ(Global("played"), "gate_anim;");

    // Only the host tells its script.
    PlayAsPeer(1);
    ASSERT_TRUE(Run("self:DeactivateAnimationSequence('gate_anim')"));
    gate->Play("open", 1.0f);
    for (int frame = 0; frame < 30; ++frame)
    {
        RunFrame();
        Vision::Game().RunThink();
    }
    EXPECT_FALSE(gate->IsPlaying());
    EXPECT_EQ(Global("played"), "gate_anim;");
}
