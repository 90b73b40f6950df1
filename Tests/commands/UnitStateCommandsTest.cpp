// The script's unit state commands on the outpost's units: teams, invulnerability, keys,
// behaviour parameters, health, areas; and which peer's message the handlers take.
#include "commands/CommandsFixture.h"

#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitRegistry.h"
#include "msggen/msGenChangeAreaOnEnter.h"
#include "msggen/msGenSetInvulnerable.h"
#include "msggen/msGenSetUnitServerPeer.h"
#include "physics/cBuildingParts.h"
#include "msggen/msGenSetUnitTeam.h"
#include "net/cNetEntityTable.h"

#include <functional>

namespace
{
using UnitStateCommands = CommandsFixture;
}

// Each command through module "game", with what it changes on the unit.
TEST_F(UnitStateCommands, ScriptCommandsChangeTheNamedUnits)
{
    cAiUnit* guard = Unit("guard_1");
    cAiUnit* second = Unit("guard_2");
    cAiUnit* villager = Unit("villager_1");
    ASSERT_TRUE(guard && second && villager);
    Load("function Init(m) end\n");
    struct cCase
    {
        const char* code;
        std::function<bool()> changed;
    };
    const cCase cases[] = {
        {"self:SetInvulnerable('guard_1;guard_2', 1)", [&] { return guard->IsInvulnerable() && second->IsInvulnerable(); }},
        {"self:SetInvulnerable('guard_2', 0)", [&] { return guard->IsInvulnerable() && !second->IsInvulnerable(); }},
        {"self:SetBehaviourParameter('guard_1', 'Speed', '12.5')",
         [&] { return guard->GetBehaviourParameterFloat("Speed", 0.0f) == 12.5f; }},
        {"self:SetUnitTeam('villager_1', game.aat_Enemy)", [&] { return villager->GetTeam() == 1; }},
        {"self:SetRespawnCount('guard_1', 3)", [&] { return guard->mRespawnCount == 3; }},
        {"self:SetEntityKey('guard_2', 'Renamed')",
         [&] { return std::string(second->GetObjectKey()) == "Renamed" && mRegistry->FindUnitByObjectKey("Renamed") == second; }},
        {"n = self:GetStateMachine('guard_1'); none = self:GetStateMachine('nobody')",
         [&] { return Number("n") == guard->GetStateMachine() && Number("none") == -1; }},
        {"inside = self:IsAnyUnitInArea('guard_1;guard_2', 'GuardPost'); away = self:IsAnyUnitInArea('villager_1', 'GuardPost')",
         [&] { return Global("inside") == "true" && Global("away") == "false"; }},
        {"noarea = self:IsAnyUnitInArea('guard_1', 'NoSuchArea', false)", [&] { return Global("noarea") == "false"; }},
    };
    for (const cCase& test : cases)
    {
        ASSERT_TRUE(Run(test.code)) << test.code;
        EXPECT_TRUE(test.changed()) << test.code;
    }
}

// A new team clears the unit's target; naming its own team leaves it.
TEST_F(UnitStateCommands, ATeamChangeForgetsTheTargetButTheSameTeamKeepsIt)
{
    cAiUnit* guard = Unit("guard_1");
    cAiUnit* heli = Unit("player_heli");
    ASSERT_TRUE(guard && heli);
    Load("function Init(m) end\n");
    guard->SetTarget(heli);
    ASSERT_TRUE(Run("self:SetUnitTeam('guard_1', " + std::to_string(guard->GetTeam()) + ")"));
    EXPECT_EQ(guard->GetTargetEntity(), heli);
    ASSERT_TRUE(Run("self:SetUnitTeam('guard_1', 14)"));
    EXPECT_EQ(guard->GetTeam(), 14);
    EXPECT_EQ(guard->GetTargetEntity(), nullptr);
}

// Relative health: one entity's own share, else the mean over the active ones.
TEST_F(UnitStateCommands, RelativeHealthAveragesOverTheActiveUnits)
{
    cAiUnit* a = Unit("guard_1");
    cAiUnit* b = Unit("guard_2");
    cAiUnit* c = Unit("guard_3");
    ASSERT_TRUE(a && b && c);
    Load("function Init(m) end\n");
    a->SendSetHP(a->GetMaxHP() * 0.5f);
    b->SendSetHP(b->GetMaxHP());
    c->SendSetHP(-20.0f);
    RunFrame();
    ASSERT_FALSE(c->IsAlive());
    ASSERT_TRUE(Run("all = self:GetRelativeHealth('guard_1;guard_2;guard_3', false);"
                    "alive = self:GetRelativeHealth('guard_1;guard_2;guard_3');"
                    "one = self:GetRelativeHealth('guard_3'); none = self:GetRelativeHealth('nobody')"));
    EXPECT_NEAR(Number("all"), 50.0, 0.01);
    EXPECT_NEAR(Number("alive"), 75.0, 0.01);
    EXPECT_NEAR(Number("one"), c->GetHP() * 100.0 / c->GetMaxHP(), 0.01);
    EXPECT_LT(Number("one"), 0.0) << "one dead unit gives its negative share";
    EXPECT_EQ(Number("none"), 0.0);
}

// A new base keeps the share of health: 50 of 100 becomes 100 of 200.
TEST_F(UnitStateCommands, OriginalHPKeepsTheShareOfHealth)
{
    cAiUnit* guard = Unit("guard_4");
    ASSERT_NE(guard, nullptr);
    Load("function Init(m) end\n");
    guard->SendSetHP(guard->GetMaxHP() * 0.5f);
    RunFrame();
    const float share = guard->GetHP() / guard->GetMaxHP();
    ASSERT_TRUE(Run("self:SetOriginalHP('guard_4', 200)"));
    RunFrame();
    EXPECT_NEAR(guard->GetHP() / guard->GetMaxHP(), share, 0.001f);
    ASSERT_TRUE(Run("self:SetOriginalHP('guard_4', -5)"));
    RunFrame();
    EXPECT_NEAR(guard->GetHP() / guard->GetMaxHP(), share, 0.001f) << "a base that is not positive is refused";
}

// An empty name matches nothing in the whole-key fallbacks; a key no unit bears still
// removes the entities that carry it.
TEST_F(UnitStateCommands, RemoveUnitsFallsBackToTheWholeKeyButNeverToAnEmptyOne)
{
    Load("function Init(m) end\n");
    const int before = Vision::Game().GetEntityCount();
    int removedBefore = 0;
    for (int i = 0; i < before; ++i)
        removedBefore += Vision::Game().GetEntity(i) && Vision::Game().GetEntity(i)->IsRemoved() ? 1 : 0;
    ASSERT_TRUE(Run("self:RemoveUnits('')"));
    int removed = 0;
    for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
        removed += Vision::Game().GetEntity(i) && Vision::Game().GetEntity(i)->IsRemoved() ? 1 : 0;
    EXPECT_EQ(removed, removedBefore);

    VisBaseEntity_cl* marker = Vision::Game().CreateEntity("VisBaseEntity_cl", VisVector_cl(0, 0, 0));
    ASSERT_NE(marker, nullptr);
    marker->SetObjectKey("LooseMarker");
    ASSERT_TRUE(Run("self:RemoveUnits('LooseMarker')"));
    EXPECT_TRUE(marker->IsRemoved());
}

// A peer's message with a value out of range is dropped whole, with a warning; a script's
// command with one is refused before anything is sent.
TEST_F(UnitStateCommands, OutOfRangeValuesAreRefusedAtTheCommandAndDroppedFromAPeer)
{
    cAiUnit* guard = Unit("guard_1");
    ASSERT_NE(guard, nullptr);
    const int team = guard->GetTeam();
    PlayAsPeer(0);
    cNetEntityTable& table = *Net().GetEntityTable();
    table.Unregister(guard);
    ASSERT_TRUE(table.SetAt(guard, (1u << 14) + 9u)) << "peer 1 runs the guard";

    mWarnings.Clear();
    cMsgSetUnitTeam bad;
    bad.mSenderPeer = 1;
    bad.mIdentifier = "guard_1";
    bad.mTeam = 99;
    cMsgSetUnitTeam::sHandler(bad, nullptr);
    EXPECT_EQ(guard->GetTeam(), team);
    EXPECT_TRUE(Warned("dropped"));

    cMsgChangeAreaOnEnter area;
    area.mSenderPeer = 1;
    area.mUnitName = "guard_1";
    area.mAreaName = "Village";
    area.mBehaviour = 40;
    cMsgChangeAreaOnEnter::sHandler(area, nullptr);
    EXPECT_EQ(guard->GetAutoAreaChange(), nullptr);

    // In range, peer 1 commands the unit it runs.
    cMsgSetUnitTeam good = bad;
    good.mTeam = 14;
    cMsgSetUnitTeam::sHandler(good, nullptr);
    EXPECT_EQ(guard->GetTeam(), 14);
    area.mBehaviour = 3;
    cMsgChangeAreaOnEnter::sHandler(area, nullptr);
    EXPECT_NE(guard->GetAutoAreaChange(), nullptr);

    // The script refuses first: nothing leaves this peer.
    Load("function Init(m) end\n");
    Net().ClearQueues();
    mWarnings.Clear();
    ASSERT_TRUE(Run("self:SetUnitTeam('guard_1', 99); self:ChangeAreaOnEnter('guard_1', 'Village', 40);"
                    "self:SetUnitTeam('guard_1', -1)"));
    EXPECT_EQ(Net().GetOutgoingCount(), 0u);
    EXPECT_EQ(guard->GetTeam(), 14);
    EXPECT_TRUE(Warned("SetUnitTeam"));
    EXPECT_TRUE(Warned("ChangeAreaOnEnter"));
}

// A peer other than the host commands no unit it does not run; the host commands all.
TEST_F(UnitStateCommands, APeerCommandsOnlyTheUnitsItRuns)
{
    cAiUnit* guard = Unit("guard_2");
    ASSERT_NE(guard, nullptr);
    guard->SetInvulnerable(false);
    cMsgSetInvulnerable msg;
    msg.mString = "guard_2";
    msg.mInvulnerable = 1;
    msg.mSenderPeer = 1;
    cMsgSetInvulnerable::sHandler(msg, nullptr);
    EXPECT_FALSE(guard->IsInvulnerable());
    msg.mSenderPeer = 0;
    cMsgSetInvulnerable::sHandler(msg, nullptr);
    EXPECT_TRUE(guard->IsInvulnerable());
}

// Who sends, by the command's class, the local-only flag and whether this peer hosts.
TEST_F(UnitStateCommands, EachCommandSendsAsItsClassAndTheFlagSay)
{
    struct cCase
    {
        const char* name;
        std::function<void(cMission&)> call;
        int sent[4];   // host flag 0, host flag 1, peer flag 0, peer flag 1
    };
    const cCase cases[] = {
        {"SetUnitTeam", [](cMission& m) { m.SetUnitTeam("nobody", 2); }, {1, 1, 1, 1}},
        {"SetInvulnerable", [](cMission& m) { m.SetInvulnerable("nobody", 1); }, {1, 0, 1, 0}},
        {"SetEntityKey", [](cMission& m) { m.SetEntityKey("nobody", "x"); }, {1, 0, 1, 0}},
        {"ChangeAreaOnEnter", [](cMission& m) { m.ChangeAreaOnEnter("nobody", "Village", 2); }, {1, 0, 1, 0}},
        {"SetBehaviourParameter", [](cMission& m) { m.SetBehaviourParameter("nobody", "a", "b"); }, {1, 1, 1, 0}},
        {"SetBirthVehiclePositionTolerance", [](cMission& m) { m.SetBirthVehiclePositionTolerance("nobody", 0.5f); },
         {1, 1, 1, 0}},
        {"ResetFSMTimer", [](cMission& m) { m.ResetFSMTimer("nobody"); }, {1, 0, 0, 0}},
        {"SetUnitServerPeer", [](cMission& m) { m.SetUnitServerPeer("nobody", 1); }, {1, 1, 0, 0}},
        {"StartTransporter", [](cMission& m) { m.StartTransporter("nobody", "nobody", "", 2, 50.0f, 0.0f); },
         {1, 1, 1, 1}},
        {"StartAirPlaneOnPath",
         [](cMission& m) { m.StartAirPlaneOnPath("nobody", "PatrolRoute", 10.0f, 0.1f, 1.0f, 0.1f, 0.0f, false); },
         {1, 1, 1, 0}},
        {"AddUnitTerrainObject", [](cMission& m) { m.AddUnitTerrainObject("nobody", "Crate", true); }, {1, 1, 1, 0}},
        {"RemoveUnitTerrainObject", [](cMission& m) { m.RemoveUnitTerrainObject("nobody", "Crate"); }, {1, 1, 1, 0}},
    };
    for (int column = 0; column < 4; ++column)
    {
        PlayAsPeer(column < 2 ? 0u : 1u);
        cMissionScript::sLocalOnly = column % 2;
        for (const cCase& test : cases)
        {
            const uint32_t before = Net().GetOutgoingCount();
            test.call(Mission());
            EXPECT_EQ(static_cast<int>(Net().GetOutgoingCount() - before), test.sent[column])
                << test.name << " in column " << column;
        }
        Net().ClearQueues();
    }
}

// Destroy kills with its mode and no score; on a building already down with the mode
// "none", its destruction parts go at once.
TEST_F(UnitStateCommands, DestroyKillsWithoutScoreAndClearsADeadBuildingsParts)
{
    cBaseEntity* warehouse = mRegistry->FindByScriptId("warehouse");
    ASSERT_NE(warehouse, nullptr);
    Load("function Init(m) end\n");
    ASSERT_TRUE(Run("self:Destroy('warehouse', 3)"));
    EXPECT_EQ(warehouse->GetDestroyMode(), 3);
    EXPECT_EQ(warehouse->GetScoreValue(), 0.0f);
    for (int frame = 0; frame < 8 && warehouse->IsAlive(); ++frame)
        RunFrame();
    EXPECT_FALSE(warehouse->IsAlive());
    for (int frame = 0; frame < 40 && !warehouse->GetBuildingPartsEntity(); ++frame)
        RunFrame();
    if (cBuildingParts* parts = warehouse->GetBuildingPartsEntity())
    {
        ASSERT_TRUE(Run("self:Destroy('warehouse', 1)"));
        EXPECT_TRUE(parts->IsRemoved());
    }
    mWarnings.Clear();
    ASSERT_TRUE(Run("self:Destroy('warehouse', 7)"));
    EXPECT_TRUE(Warned("Destroy"));
}

// Who runs which unit is the host's to say, and only a peer that exists is named.
TEST_F(UnitStateCommands, UnitServerPeerMessagesComeFromTheHostAndNameAPeer)
{
    mWarnings.Clear();
    cMsgSetUnitServerPeer msg;
    msg.mUnitName = "guard_1";
    msg.mNewServerPeer = 99;
    cMsgSetUnitServerPeer::sHandler(msg, nullptr);
    EXPECT_TRUE(Warned("no such peer"));
    mWarnings.Clear();
    msg.mNewServerPeer = 0;
    msg.mSenderPeer = 1;
    cMsgSetUnitServerPeer::sHandler(msg, nullptr);
    EXPECT_TRUE(Warned("only the host sends it"));
}

// Run on every peer: the entity takes an id of this peer's; off, its owner's id again.
TEST_F(UnitStateCommands, AnEntityRunsOnAllPeersAndBackOnItsOwner)
{
    cAiUnit* guard = Unit("guard_3");
    ASSERT_NE(guard, nullptr);
    PlayAsPeer(1);
    cNetEntityTable& table = *Net().GetEntityTable();
    table.Unregister(guard);
    const uint32_t hostId = 77u;
    ASSERT_TRUE(table.SetAt(guard, hostId));
    Load("function Init(m) end\n");
    ASSERT_TRUE(Run("self:SetEntityRunOnAllPeers('guard_3', true)"));
    EXPECT_NE(guard->GetNetId(), hostId);
    EXPECT_EQ(NetIdOwnerPeer(guard->GetNetId()), 1u);
    const uint32_t ownId = guard->GetNetId();
    ASSERT_TRUE(Run("self:SetEntityRunOnAllPeers('guard_3', true)"));
    EXPECT_EQ(guard->GetNetId(), ownId) << "already running on all peers";
    ASSERT_TRUE(Run("self:SetEntityRunOnAllPeers('guard_3', false)"));
    EXPECT_EQ(guard->GetNetId(), hostId);
}
