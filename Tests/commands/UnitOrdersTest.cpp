// A mission script's orders to the outpost's units: AI, speed, formations, targets, weapons
// and fire flags, who may send them between two peers, and what is refused.
#include "ai/units/OutpostAiFixture.h"

#include "ai/nav/cAiArea.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cDriver.h"
#include "ai/nav/cFormation.h"
#include "ai/ground/cTrainAI.h"
#include "ai/ground/cTrainDriver.h"
#include "ai/units/cUnitRegistry.h"
#include "ai/units/cUnitWeapons.h"
#include "weapons/cWeapon.h"
#include "mission/ScriptNameLookup.h"
#include "mission/cMission.h"
#include "mission/cMissionScript.h"
#include "msggen/msGenSetAutoFireEnabled.h"
#include "msggen/msGenSetFireOnPath.h"
#include "msggen/msGenSetMaxSpeed.h"
#include "msggen/msGenSetTarget.h"
#include "msggen/msGenSetUnitActionMode.h"
#include "msggen/msGenSetUnitBehaviour.h"
#include "net/cNetEntityTable.h"
#include "net/cNetworkManager.h"
#include "net/cNetworkPlayerManager.h"
#include "player/cPlayer.h"
#include "script/ScriptModuleGame.h"

#include "Vision/VScriptManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Orders reach the units by three routes in these tests: Lua chunks through Run, direct calls on
// the mission, and message objects handed to a static handler with a chosen sender. The local-only
// flag and the network manager are shared by the whole program, so a test that changes them relies
// on TearDown to put them back.
class UnitOrders : public OutpostAiFixture
{
protected:
    // The order counts: the base fixture builds the outpost, play begins, and only then are the
    // game's script functions opened and the mission's message handlers registered.
    void SetUp() override
    {
        OutpostAiFixture::SetUp();
        // A fatal assertion inside a called function leaves only that function, so each stage has
        // to be checked here. Without the return the next stage would run on a half-built outpost.
        if (HasFatalFailure())
            return;
        EnterPlay();
        if (HasFatalFailure())
            return;
        ScriptModule_OpenGame(VScriptManager::Global().GetLuaState());
        cMission::RegisterMissionHandlers();
    }
    // Runs after a test that stopped at a fatal assertion too, so a flag left at 1 or a peer role
    // left by PlayAsPeer does not leak into the next test. The network is cleaned up before the
    // base fixture takes its own things down.
    void TearDown() override
    {
        cMissionScript::sLocalOnly = 0;
        if (cNetworkManager* network = cNetworkManager::Instance())
        {
            network->ClearQueues();
            network->GetPlayerManager()->SetHostPlayer(true);
        }
        OutpostAiFixture::TearDown();
    }

    // Both accessors dereference without a check, so they are for use once SetUp has succeeded.
    static cMission& Mission() { return *MyGameManager::GlobalManager().GetMission(); }
    static cNetworkManager& Net() { return *cNetworkManager::Instance(); }

    // Makes this process peer 0, the host, or peer 1, a client, in a game of two. It may be called
    // again within a test. Its assertions return from this helper alone, so a caller goes on after
    // a failure.
    static void PlayAsPeer(uint32_t localPeer)
    {
        cNetworkPlayerManager& players = *Net().GetPlayerManager();
        // An earlier call may have left this process as peer 1. Taking the host role first gives
        // every call the same start, as when the table test goes from column 2 to column 3.
        players.SetHostPlayer(true);
        ASSERT_NE(players.AddPlayer(1), nullptr);
        players.SetLocalPlayer(localPeer);
        Net().SetState(cNetworkManager::STATE_IN_GAME);
        ASSERT_EQ(Net().IsHost(), localPeer == 0);
    }

    // The result tells whether the chunk ran, not whether the order was accepted: a refused order
    // such as behaviour 40 still returns true. Refusals have to be read from the unit's state or
    // the warning count.
    bool Run(const char* code) { return Mission().GetScript()->Run(code, "test"); }

    // Gives Run a script to work in. Init does nothing, so the orders a test sees are its own.
    // Call it before the first Run.
    void LoadEmptyScript()
    {
        const std::string script = "function Init(m) end\n";
        ASSERT_TRUE(Mission().LoadScript("orders_mission.lua", script.c_str(), script.size()));
    }
};
}

// The effects are read straight after each order, with no frame in between, so these orders must
// take hold at once. The steps build on each other, the formation counts above all, and cannot be
// reordered freely.
TEST_F(UnitOrders, AScriptSteersBehaviourAreaSpeedAndFormations)
{
    cAiUnit* guard = Unit("guard_1");
    cAiUnit* second = Unit("guard_2");
    ASSERT_TRUE(guard && second && guard->GetDriver() && second->GetDriver());
    const int defaultBehaviour = guard->GetDefaultStateMachine();
    // Picks a valid behaviour that differs from the current one, 2 if the guard has 1 and
    // otherwise 1, so that an ignored order cannot pass.
    const int behaviour = guard->GetStateMachine() == 1 ? 2 : 1;
    LoadEmptyScript();
    ASSERT_TRUE(Run(("self:SetUnitBehaviour('guard_1', " + std::to_string(behaviour) + ")").c_str()));
    EXPECT_EQ(guard->GetStateMachine(), behaviour);
    EXPECT_EQ(guard->GetDefaultStateMachine(), defaultBehaviour) << "not remembered as the default";

    // Starts the count afresh, so that the one warning expected below belongs to the refused
    // behaviour.
    mWarnings.Clear();
    ASSERT_TRUE(Run("self:SetUnitBehaviour('guard_1', 40)"));
    EXPECT_EQ(guard->GetStateMachine(), behaviour) << "a behaviour past 32 changes nothing";
    EXPECT_EQ(mWarnings.GetCount(), 1);

    // The word NULL as a name takes the area away. The unit is then given GuardPost before the
    // unknown name is tried, so the null pointer at the end must come from that last order.
    ASSERT_TRUE(Run("self:SetUnitArea('guard_1', 'NULL')"));
    EXPECT_EQ(guard->GetCurrentArea(), nullptr);
    ASSERT_TRUE(Run("self:SetUnitArea('guard_1', 'GuardPost', true)"));
    ASSERT_NE(guard->GetCurrentArea(), nullptr);
    EXPECT_STREQ(guard->GetCurrentArea()->GetObjectKey(), "GuardPost");
    ASSERT_TRUE(Run("self:SetUnitArea('guard_1', 'NoSuchArea')"));
    EXPECT_EQ(guard->GetCurrentArea(), nullptr) << "an unknown area leaves the unit without one";

    ASSERT_TRUE(Run("self:SetMaxSpeed('guard_1;guard_2', 300)"));
    // The percentage is kept as a multiplier, 50 / 100 = 0.5, and read apart from the base maximum
    // speed set by the order before.
    ASSERT_TRUE(Run("self:SetMaxSpeedPercent('guard_2', 50)"));
    EXPECT_FLOAT_EQ(guard->GetDriver()->GetBaseMaxSpeed(), 300.0f);
    EXPECT_FLOAT_EQ(second->GetDriver()->GetSpeedMultiplier(), 0.5f) << "50 percent halves the speed";

    // The member count of Squad runs 2 after this order, 2 when guard_1 joins again, 1 when
    // guard_2 goes to Pair, 1 when villager_1, who is no member, is removed, and 0 when guard_1
    // leaves. The pointer is still read at 0, so an emptied formation must stay alive.
    ASSERT_TRUE(Run("self:AddUnitToFormation('guard_1;guard_2', 'Squad', 0)"));
    const cFormation* squad = mRegistry->FindFormation("Squad");
    ASSERT_NE(squad, nullptr);
    EXPECT_EQ(squad->GetMemberCount(), 2u);
    EXPECT_EQ(squad->GetRange(), cFormation::DEFAULT_RANGE) << "range 0 keeps the formation's range";
    EXPECT_EQ(guard->GetFormation(), squad);
    // Joining again is not wholly without effect: the membership stays, but the range given, 450,
    // replaces the formation's.
    ASSERT_TRUE(Run("self:AddUnitToFormation('guard_1', 'Squad', 450, true)"));
    EXPECT_EQ(squad->GetMemberCount(), 2u) << "a member stays where it is";
    EXPECT_EQ(squad->GetRange(), 450.0f);
    ASSERT_TRUE(Run("self:AddUnitToFormation('guard_2', 'Pair')"));
    EXPECT_EQ(squad->GetMemberCount(), 1u) << "joining another formation leaves the first";
    ASSERT_TRUE(Run("self:RemoveUnitFromFormation('villager_1', 'Squad')"));
    EXPECT_EQ(squad->GetMemberCount(), 1u);
    ASSERT_TRUE(Run("self:RemoveUnitFromFormation('guard_1', 'Squad')"));
    EXPECT_EQ(squad->GetMemberCount(), 0u);
    EXPECT_EQ(guard->GetFormation(), nullptr);
}

// SetTarget is queued for every peer, this one too: the unit takes the last unit of the list
// when the message runs, a step later.
TEST_F(UnitOrders, TargetsTakeHoldOneStepLater)
{
    cAiUnit* gun = Unit("Gun1");
    cAiUnit* guard = Unit("guard_1");
    cAiUnit* villager = Unit("villager_1");
    ASSERT_TRUE(gun && guard && villager);
    // The gun may have picked a target by itself. Clearing it makes the null check before the
    // frame meaningful.
    gun->SetTarget(nullptr);
    LoadEmptyScript();
    ASSERT_TRUE(Run("self:SetTarget('Gun1', 'guard_1;villager_1;warehouse')"));
    EXPECT_EQ(gun->GetTargetEntity(), nullptr) << "nothing before the message runs";
    RunFrame();
    EXPECT_EQ(gun->GetTargetEntity(), villager) << "the last unit of the list; the warehouse is no unit";
    ASSERT_TRUE(Run("self:SetTarget('Gun1', 'nobody')"));
    RunFrame();
    EXPECT_EQ(gun->GetTargetEntity(), villager) << "an empty target list leaves the target";
}

// Each fire flag is first set by hand to the opposite of what the order should give, so a check
// cannot pass on a leftover value. The launcher's target list goes from 2 entries to 1, back to 2
// and then to none.
TEST_F(UnitOrders, WeaponTargetsSelectionsAndFireFlags)
{
    cAiUnit* gun = Unit("Gun1");
    ASSERT_NE(gun, nullptr);
    cWeapon* launcher = gun->GetWeapon(true, 0, 0);
    ASSERT_NE(launcher, nullptr);
    cBaseEntity* warehouse = mRegistry->FindByScriptId("warehouse");
    ASSERT_NE(warehouse, nullptr);
    LoadEmptyScript();

    ASSERT_TRUE(Run("self:AddUnitWeaponTarget('Gun1', 'warehouse;guard_1')"));
    EXPECT_EQ(launcher->GetTargetList().size(), 2u);
    // The entry was added by script id and is removed by object key, so both names must lead to
    // the same entity.
    ASSERT_TRUE(Run("self:RemoveUnitWeaponTarget('Gun1', 'Warehouse')"));
    ASSERT_EQ(launcher->GetTargetList().size(), 1u) << "removed by its object key";
    // An area takes one place in the same list as the units and objects: guard_1 and GuardPost
    // make 2.
    ASSERT_TRUE(Run("self:SetUnitWeaponTargetArea('Gun1', 'GuardPost')"));
    EXPECT_EQ(launcher->GetTargetList().size(), 2u);
    ASSERT_TRUE(Run("self:ClearUnitWeaponTargetArea('Gun1')"));
    EXPECT_TRUE(launcher->GetTargetList().empty()) << "every target goes, not only areas";

    cUnitWeapons& weapons = gun->GetWeapons();
    // The first number selects the weapons, 1 for primary and 0 for secondary, and the second
    // switches them off or on.
    ASSERT_TRUE(Run("self:SetAutoFireEnabled('Gun1', 1, 0)"));
    EXPECT_FALSE(weapons.IsPrimaryAutoFireAllowed());
    weapons.SetSecondaryWeaponsAllowed(false);
    weapons.SetSecondaryFireEnabled(false);
    ASSERT_TRUE(Run("self:SetAutoFireEnabled('Gun1', 0, 1)"));
    EXPECT_TRUE(weapons.AreSecondaryWeaponsAllowed());
    EXPECT_TRUE(weapons.IsSecondaryFireEnabled()) << "enabling sets the fire flag too";

    // A negative primary means the secondary weapons in local-only code and the primary ones
    // through the message.
    weapons.SetPrimaryAutoFireAllowed(false);
    weapons.SetSecondaryWeaponsAllowed(false);
    cMissionScript::sLocalOnly = 1;
    ASSERT_TRUE(Run("self:SetAutoFireEnabled('Gun1', -1, 1)"));
    EXPECT_TRUE(weapons.AreSecondaryWeaponsAllowed());
    EXPECT_FALSE(weapons.IsPrimaryAutoFireAllowed());
    cMissionScript::sLocalOnly = 0;
    // Back to both flags off, as before the local-only order: the primary flag was never raised.
    // The same call with -1 must now raise the primary flag and leave this one down.
    weapons.SetSecondaryWeaponsAllowed(false);
    ASSERT_TRUE(Run("self:SetAutoFireEnabled('Gun1', -1, 1)"));
    EXPECT_TRUE(weapons.IsPrimaryAutoFireAllowed());
    EXPECT_FALSE(weapons.AreSecondaryWeaponsAllowed());

    ASSERT_TRUE(Run("self:DisableUnitControlFire('Gun1')"));
    EXPECT_FALSE(gun->IsControlFireEnabled());
    ASSERT_TRUE(Run("self:EnableUnitControlFire('Gun1')"));
    EXPECT_TRUE(gun->IsControlFireEnabled());

    // Any mode but the current one, so that the change shows. It also serves as the value that the
    // refused mode 10 must leave in place.
    const int mode = gun->GetActionMode() == 2 ? 3 : 2;
    ASSERT_TRUE(Run(("self:SetUnitActionMode('Gun1', " + std::to_string(mode) + ")").c_str()));
    EXPECT_EQ(gun->GetActionMode(), mode);
    ASSERT_TRUE(Run("self:SetUnitActionMode('Gun1', 10)"));
    EXPECT_EQ(gun->GetActionMode(), mode) << "outside the action modes";
}

// Two peers: peer 1 orders only the units it runs, and a value out of range from it drops
// the whole message.
TEST_F(UnitOrders, APeerOrdersOnlyItsOwnUnitsWithValuesInRange)
{
    cAiUnit* own = Unit("villager_2");
    cAiUnit* hosts = Unit("villager_1");
    ASSERT_TRUE(own && hosts && own->GetDriver() && hosts->GetDriver());
    cNetEntityTable& table = *Net().GetEntityTable();
    // Moves villager_2 to id 16384 + 9 = 16393, which the cases below count on as a unit run by
    // peer 1. It leaves its old entry first, so that it is not listed under two ids. villager_1
    // keeps its id and remains the host's.
    table.Unregister(own);
    ASSERT_TRUE(table.SetAt(own, (1u << 14) + 9u));
    const int ownBehaviour = own->GetStateMachine();
    const int hostsBehaviour = hosts->GetStateMachine();
    const int newBehaviour = ownBehaviour == 5 ? 6 : 5;

    // There is no column for the host's unit, because no case may change it.
    struct cCase
    {
        const char* what;
        int behaviour;
        const char* names;
        bool ownChanges;
    };
    // The last case names both units: a foreign unit is skipped without spoiling the order for the
    // sender's own. It has to stay last, since the cases before it expect villager_2 to have its
    // starting behaviour.
    const cCase cases[] = {
        {"behaviour 40 on its own unit", 40, "villager_2", false},
        {"a behaviour on the host's unit", newBehaviour, "villager_1", false},
        {"a behaviour on its own unit", newBehaviour, "villager_1;villager_2", true},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        mWarnings.Clear();
        cMsgSetUnitBehaviour msg;
        msg.mSenderPeer = 1;
        msg.mString = c.names;
        msg.mFSM = static_cast<uint8_t>(c.behaviour);
        // Calling the handler directly with a sender number stands in for a second machine. The
        // handler must judge the order by mSenderPeer.
        cMsgSetUnitBehaviour::sHandler(msg, nullptr);
        EXPECT_EQ(own->GetStateMachine(), c.ownChanges ? newBehaviour : ownBehaviour);
        EXPECT_EQ(hosts->GetStateMachine(), hostsBehaviour);
        // A value out of range is reported, while a unit the sender does not run is passed over
        // silently.
        EXPECT_EQ(mWarnings.GetCount(), c.behaviour == 40 ? 1 : 0);
    }

    cMsgSetUnitActionMode mode;
    mode.mSenderPeer = 1;
    mode.mString = "villager_2";
    mode.mMode = -3;
    const int ownMode = own->GetActionMode();
    cMsgSetUnitActionMode::sHandler(mode, nullptr);
    EXPECT_EQ(own->GetActionMode(), ownMode);

    cMsgSetMaxSpeed speed;
    speed.mSenderPeer = 1;
    speed.mString = "villager_1;villager_2";
    // NaN compares false with every number, so a limit check that only asks for too small or too
    // large would let it through.
    speed.mSpeed = std::numeric_limits<float>::quiet_NaN();
    const float hostsSpeed = hosts->GetDriver()->GetBaseMaxSpeed();
    cMsgSetMaxSpeed::sHandler(speed, nullptr);
    speed.mSpeed = 77.0f;
    cMsgSetMaxSpeed::sHandler(speed, nullptr);
    EXPECT_EQ(own->GetDriver()->GetBaseMaxSpeed(), 77.0f);
    EXPECT_EQ(hosts->GetDriver()->GetBaseMaxSpeed(), hostsSpeed);

    cMsgSetAutoFireEnabled autoFire;
    autoFire.mSenderPeer = 1;
    autoFire.mUnitName = "Gun1";
    autoFire.mPrimary = 1;
    autoFire.mEnabled = 0;
    // Set to on beforehand, so that the order to switch it off would show if it were obeyed.
    Unit("Gun1")->GetWeapons().SetPrimaryAutoFireAllowed(true);
    cMsgSetAutoFireEnabled::sHandler(autoFire, nullptr);
    EXPECT_TRUE(Unit("Gun1")->GetWeapons().IsPrimaryAutoFireAllowed()) << "peer 1 does not run the gun";

    // A fire along a path comes from the host alone.
    cMsgSetFireOnPath fire;
    fire.mSenderPeer = 1;
    fire.mPathObjectKey = "WarehouseFireTrail";
    fire.mSpeed = 100.0f;
    fire.mSpawnTime = 0.5f;
    cMsgSetFireOnPath::sHandler(fire, nullptr);
    EXPECT_EQ(Mission().GetFireOnPathCount(), 0);
    // The same message again with only the sender changed, so the earlier refusal can be due to
    // nothing else.
    fire.mSenderPeer = 0;
    cMsgSetFireOnPath::sHandler(fire, nullptr);
    EXPECT_EQ(Mission().GetFireOnPathCount(), 1);
}

// Who sends, by the function's class, the local-only flag and whether this peer hosts. The
// names match nothing: a replicated function still sends its message.
TEST_F(UnitOrders, EachOrderSendsAsItsClassAndTheFlagSay)
{
    struct cCase
    {
        const char* name;
        std::function<void(cMission&)> call;
        int sent[4];   // host flag 0, host flag 1, peer flag 0, peer flag 1
    };
    // The SetUnitLook case captures this by reference, so it must live as long as the table.
    const VisVector_cl here(0, 0, 0);
    // Four patterns occur. 1,0,1,0 sends unless the flag is set; 1,1,1,1 sends regardless; 1,1,1,0
    // is silent only on a peer with the flag set; 0,0,0,0 is refused for its value before anything
    // is sent, as with behaviour 33 or interval 0.
    const cCase cases[] = {
        {"SetUnitArea", [](cMission& m) { m.SetUnitArea("nobody", "NULL", false); }, {1, 0, 1, 0}},
        {"SetUnitBehaviour", [](cMission& m) { m.SetUnitBehaviour("nobody", 3); }, {1, 0, 1, 0}},
        {"SetUnitBehaviour 33", [](cMission& m) { m.SetUnitBehaviour("nobody", 33); }, {0, 0, 0, 0}},
        {"SetUnitActionMode", [](cMission& m) { m.SetUnitActionMode("nobody", 1); }, {1, 0, 1, 0}},
        {"SetUnitLook", [&](cMission& m) { m.SetUnitLook("nobody", here); }, {1, 1, 1, 1}},
        {"SetMaxSpeed", [](cMission& m) { m.SetMaxSpeed("nobody", 10.0f); }, {1, 0, 1, 0}},
        {"AddUnitToFormation", [](cMission& m) { m.AddUnitToFormation("nobody", "F", 0.0f); }, {1, 0, 1, 0}},
        {"RemoveUnitFromFormation", [](cMission& m) { m.RemoveUnitFromFormation("nobody", "F"); }, {1, 0, 1, 0}},
        {"AddUnitWeaponTarget", [](cMission& m) { m.AddUnitWeaponTarget("nobody", "x"); }, {1, 1, 1, 1}},
        {"SetUnitForceFire", [](cMission& m) { m.SetUnitForceFire("nobody", 1, ""); }, {1, 0, 1, 0}},
        {"SetEnableWeapon", [](cMission& m) { m.SetEnableWeapon("nobody", "w", 1); }, {1, 0, 1, 0}},
        {"SetAutoFireEnabled", [](cMission& m) { m.SetAutoFireEnabled("nobody", 1, 1); }, {1, 0, 1, 0}},
        {"EnableUnitControlFire", [](cMission& m) { m.EnableUnitControlFire("nobody"); }, {1, 0, 1, 0}},
        {"DisableUnitControlFire", [](cMission& m) { m.DisableUnitControlFire("nobody"); }, {1, 1, 1, 1}},
        {"SetChainExplosion", [](cMission& m) { m.SetChainExplosion("nobody", 5.0f, 0.0f); }, {1, 1, 1, 0}},
        {"SetFireOnPath", [](cMission& m) { m.SetFireOnPath("nopath", 1.0f, 1.0f, "", 0.0f, 0.0f); }, {1, 1, 1, 1}},
        {"SetFireOnPath interval 0", [](cMission& m) { m.SetFireOnPath("nopath", 1.0f, 0.0f, "", 0.0f, 0.0f); },
         {0, 0, 0, 0}},
        // Queued for every peer: it waits in this peer's queue too.
        {"SetTarget", [](cMission& m) { m.SetTarget("nobody", "x"); }, {1, 1, 1, 0}},
    };
    // The column number holds both settings: 0 and 1 are the host, 2 and 3 are peer 1, and odd
    // columns set the flag. Column 3 is thus peer 1 with local-only on.
    for (int column = 0; column < 4; ++column)
    {
        PlayAsPeer(column < 2 ? 0u : 1u);
        cMissionScript::sLocalOnly = column % 2;
        for (const cCase& test : cases)
        {
            // Messages pile up during a column because no frame runs, so each case is judged by
            // the growth of the queue, not by its length.
            const uint32_t before = Net().GetOutgoingCount();
            test.call(Mission());
            EXPECT_EQ(static_cast<int>(Net().GetOutgoingCount() - before), test.sent[column])
                << test.name << " in column " << column;
        }
        Net().ClearQueues();
    }
}

// Orders go to the train by the script name of one car. The test follows how far each order
// spreads along the cars behind it.
TEST_F(UnitOrders, TrainsTakeSpeedsPathIndicesAndPlaces)
{
    cBaseEntity* found[1] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames("TrainLoco", found, count, 1, "test");
    // The array starts out null, so a name that finds nothing gives a null cast and stops at the
    // assertion.
    auto* loco = dynamic_cast<cTrainAI*>(found[0]);
    ASSERT_NE(loco, nullptr);
    std::vector<cTrainAI*> cars;
    // The limit of 8 cars ends the walk even if the wagon links ever formed a ring.
    for (cTrainAI* car = loco; car && cars.size() < 8; car = car->GetRearWagon())
        cars.push_back(car);
    ASSERT_GE(cars.size(), 3u) << "the outpost's locomotive pulls two wagons";
    cTrainAI* last = cars.back();
    // The wagon needs a name of its own for the speed order below. The id is set first, then the
    // registry is told, so that the lookup finds the new name.
    last->SetScriptId("last_wagon");
    mRegistry->RegisterEntityNames(*last);

    // A speed spreads from the named car to those behind it. With three cars the first order gives
    // 40, 40, 40 and the second 40, 40, 10. In the opposite order the 40 would overwrite the 10.
    Mission().InitTrainSpeed("TrainLoco", 40.0f);
    Mission().InitTrainSpeed("last_wagon", 10.0f);
    for (size_t i = 0; i < cars.size(); ++i)
        EXPECT_EQ(cars[i]->GetTrainDriver()->GetTrainSpeed(), i + 1 == cars.size() ? 10.0f : 40.0f) << "car " << i;

    Mission().SetTrainPathIndex("TrainLoco", 2);
    EXPECT_EQ(loco->GetTrainDriver()->GetTrainPathIndex(), 2);
    mWarnings.Clear();
    // Index 7 is refused with a warning, and the 2 set before stays.
    Mission().SetTrainPathIndex("TrainLoco", 7);
    EXPECT_EQ(loco->GetTrainDriver()->GetTrainPathIndex(), 2);
    EXPECT_EQ(mWarnings.GetCount(), 1);

    const VisVector_cl before = loco->GetPosition();
    const VisVector_cl target(-2600.0f, 2350.0f, 80.0f);
    // An unknown rail and an empty name are both refused as a whole: the train neither moves nor
    // halts, although the last argument asks for a halt.
    Mission().TeleportTrain("TrainLoco", "NoSuchRail", target, true);
    Mission().TeleportTrain("TrainLoco", "", target, true);
    EXPECT_EQ(loco->GetPosition().x, before.x) << "no rail of that name: nothing moves";
    EXPECT_FALSE(loco->IsHalted());
    Mission().TeleportTrain("TrainLoco", "TrainRail", target, true);
    const VisVector_cl after = loco->GetPosition();
    // The driver puts it back on the rail (a smooth curve through the nodes) nearest the place.
    EXPECT_NEAR(after.x, target.x, 250.0f);
    EXPECT_NEAR(after.y, target.y, 250.0f);
    // The order names the locomotive alone, yet every car must have halted.
    for (const cTrainAI* car : cars)
        EXPECT_TRUE(car->IsHalted());
}

TEST_F(UnitOrders, PrioritiesLockObjectsAndChaff)
{
    cAiUnit* gun = Unit("Gun1");
    cAiUnit* guard = Unit("guard_1");
    ASSERT_TRUE(gun && guard);
    LoadEmptyScript();
    ASSERT_TRUE(Run("self:SetTargetPriority('Gun1', 'guard_1;warehouse', 7)"));
    EXPECT_EQ(gun->GetTargetPriority(guard), 7);

    // Drops whatever is already in the list, so that the count of 1 comes from this order alone.
    mRegistry->ClearPlayerLockObjects();
    ASSERT_TRUE(Run("self:AddObjectToPlayerLock('warehouse;guard_1')"));
    EXPECT_EQ(mRegistry->GetPlayerLockCount(), 1u) << "units are not lock objects";
    ASSERT_TRUE(Run("self:ClearPlayerLockObjects()"));
    EXPECT_EQ(mRegistry->GetPlayerLockCount(), 0u);

    cPlayer* first = MyGameManager::GlobalManager().GetPlayer(0);
    cPlayer* second = MyGameManager::GlobalManager().GetPlayer(1);
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(Run("self:SetChaffEnabledForPlayer(false)"));
    EXPECT_FALSE(first->IsChaffEnabled());
    EXPECT_FALSE(second->IsChaffEnabled());
    // The chaff setting is held by the players, so it has to be reset explicitly. Here the reset
    // is called directly, without loading another level.
    Mission().ResetUnitOrders();
    EXPECT_TRUE(first->IsChaffEnabled()) << "the next level allows chaff again";
    EXPECT_TRUE(second->IsChaffEnabled());
}

TEST_F(UnitOrders, UnitsLookAndWeaponsSwitchByName)
{
    cAiUnit* guard = Unit("guard_1");
    cAiUnit* gun = Unit("Gun1");
    ASSERT_TRUE(guard && gun);
    const VisVector_cl at = guard->GetPosition();
    // The point lies 100 units along y at the guard's own height, so the wanted direction is (0,
    // 1, 0). A y above 0.99 allows an error of about 8 degrees.
    Mission().SetUnitLook("guard_1", VisVector_cl(at.x, at.y + 100.0f, at.z));
    EXPECT_GT(guard->GetForwardDirection().y, 0.99f) << "the guard turns to the point";
    mWarnings.Clear();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One bad coordinate is enough for a refusal. The guard must keep the direction from the call
    // before, which is why the same limit is checked again.
    Mission().SetUnitLook("guard_1", VisVector_cl(nan, at.y, at.z));
    EXPECT_GT(guard->GetForwardDirection().y, 0.99f) << "a point that is no number turns nobody";
    EXPECT_EQ(mWarnings.GetCount(), 1);

    cWeapon* launcher = gun->GetWeapon(true, 0, 0);
    ASSERT_NE(launcher, nullptr);
    // The name is read from the weapon, so the test does not depend on the outpost's settings. It
    // goes between single quotes in the Lua chunk and so must not contain one.
    const std::string name = launcher->GetSettingsName();
    LoadEmptyScript();
    ASSERT_TRUE(Run(("self:SetEnableWeapon('Gun1', '" + name + "', 0)").c_str()));
    EXPECT_FALSE(launcher->IsEnabled());
    ASSERT_TRUE(Run(("self:SetEnableWeapon('Gun1', '" + name + "', 1)").c_str()));
    EXPECT_TRUE(launcher->IsEnabled());
}
