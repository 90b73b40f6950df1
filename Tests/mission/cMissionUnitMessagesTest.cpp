// The script's unit state commands on the outpost's units: what they change, who sends
// them under which local-only flag, and which senders the handlers refuse.
#include "ai/units/OutpostAiFixture.h"

#include "ai/units/cAiUnit.h"
#include "ai/heli/cHeliAI.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/BaseEntityLists.h"
#include "mission/cAnimationSequence.h"
#include "mission/cMission.h"
#include "mission/cMissionScript.h"
#include "msggen/msGenActivateUnit.h"
#include "msggen/msGenChangeHP.h"
#include "msggen/msGenDeactivateAnimationSequence.h"
#include "msggen/msGenDeactivateUnit.h"
#include "msggen/msGenDisableUnitControl.h"
#include "msggen/msGenSetFlirColor.h"
#include "msggen/msGenSetHitBlink.h"
#include "msggen/msGenSetPlayerUnit.h"
#include "msggen/msGenSetSelfKillRadius.h"
#include "msggen/msGenSetUnitMarker.h"
#include "msggen/msGenShowUnitHealthBar.h"
#include "msggen/msGenStartAnimationSequence.h"
#include "msggen/msGenTeleportUnit.h"
#include "msggen/msGenUnitCollisionEvent.h"
#include "net/cNetEntityTable.h"
#include "net/cNetworkManager.h"
#include "net/cNetworkPlayerManager.h"
#include "player/cPlayer.h"
#include "script/ScriptModuleGame.h"

#include "Vision/VScriptManager.h"
#include "Vision/VScriptVision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace
{
// Walks the HUD's marker rows and compares the entity each handle resolves to with the given one
// by address. A handle that resolves to null matches nothing, since a reference has no null
// address.
bool InHudMarkerList(const cBaseEntity& entity)
{
    for (int row = 0; row < HudMarkerList_GetCount(); ++row)
        if (HudMarkerList_GetHandle(row).Get() == &entity)
            return true;
    return false;
}

// Puts the outpost's units in play and adds two entities the commands can name: an animation
// sequence and a crate. The tests then either call a message's handler directly with a chosen
// sender, or call the mission or a script and count what goes out. The local-only flag and the
// network manager are shared by all of them, so TearDown restores both.
class MissionUnitMessages : public OutpostAiFixture
{
protected:
    void SetUp() override
    {
        OutpostAiFixture::SetUp();
        // A failed ASSERT inside the base SetUp returns from that function alone. Without this
        // check the setup would go on with units that may not exist, and the same goes for
        // EnterPlay below.
        if (HasFatalFailure())
            return;
        EnterPlay();
        if (HasFatalFailure())
            return;
        // Module "game" is opened in the global Lua state before a test loads a script, because
        // scripts take their constants, such as game.UMT_SECONDARY_ENEMY, from it.
        ScriptModule_OpenGame(VScriptManager::Global().GetLuaState());
        cMission::RegisterMissionHandlers();
        mSequence = static_cast<cAnimationSequence*>(Vision::Game().CreateEntity("cAnimationSequence", VisVector_cl(0, 0, 0)));
        ASSERT_NE(mSequence, nullptr);
        mSequence->SetObjectKey("gate_anim");
        // A crate is no unit: only a marker or a health bar puts it on the HUD.
        mCrate = static_cast<cBaseEntity*>(Vision::Game().CreateEntity("cBaseEntity", VisVector_cl(5, 5, 0)));
        ASSERT_NE(mCrate, nullptr);
        mCrate->SetObjectKey("Crate");
        mCrate->SetScriptId("crate");
        // Commands find the crate by its script id, so its names are registered after they have
        // been set. The assertion that follows makes sure it is not on the HUD yet, or the health
        // bar tests would prove nothing.
        cUnitRegistry::Instance()->RegisterEntityNames(*mCrate);
        ASSERT_FALSE(InHudMarkerList(*mCrate));
    }
    // The flag is static and the network manager a singleton, so what a test changes there would
    // reach the next one. The queues are emptied and this peer is made the host again before the
    // base class takes the level down.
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

    static cMission& Mission() { return *MyGameManager::GlobalManager().GetMission(); }
    static cNetworkManager& Net() { return *cNetworkManager::Instance(); }

    // Two peers in play; this one is the host (peer 0) or the joiner (peer 1).
    static void PlayAsPeer(uint32_t localPeer)
    {
        // Starting from a lone host each time lets a test call this repeatedly and switch roles,
        // as the loop over four columns does. Peer 1 has to be added before it can become the
        // local player.
        cNetworkPlayerManager& players = *Net().GetPlayerManager();
        players.SetHostPlayer(true);
        ASSERT_NE(players.AddPlayer(1), nullptr);
        players.SetLocalPlayer(localPeer);
        Net().SetState(cNetworkManager::STATE_IN_GAME);
        // These assertions end this function but not the test that called it. A wrong role shows
        // as a failure here, before the counts that depend on it.
        ASSERT_EQ(Net().IsHost(), localPeer == 0);
        ASSERT_EQ(Net().GetPlayerCount(), 2u);
    }

    cAnimationSequence* mSequence = nullptr;
    cBaseEntity* mCrate = nullptr;
};

}

// Each message once from peer 1 and once from the host, naming units the host runs: peer
// 1's changes nothing, the host's applies.
TEST_F(MissionUnitMessages, APeerOtherThanTheHostCommandsNoUnitItDoesNotRun)
{
    // The units are looked up once and captured by the lambdas of the table, so they must all
    // exist before it is built.
    cAiUnit* guard = Unit("guard_1");
    cAiUnit* gun = Unit("Gun1");
    cAiUnit* heli = Unit("PLAYER_HELI");
    cAiUnit* villager = Unit("villager_1");
    ASSERT_TRUE(guard && gun && heli && villager);
    ASSERT_NE(guard->GetNetId(), 0u);
    ASSERT_EQ(NetIdOwnerPeer(guard->GetNetId()), 0u) << "the host runs the level's units";
    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    ASSERT_NE(player, nullptr);

    // A row works in three parts: prepare puts the unit into the state opposite to the one the
    // message asks for, receive hands the message to its handler, and changed tells whether it
    // took effect.
    struct cCase
    {
        const char* name;
        std::function<void()> prepare;                 // the state before the message
        std::function<void(uint32_t sender)> receive;  // the message arrives from the sender
        std::function<bool()> changed;
    };
    // The place is fixed before any message arrives, 40 units along x from where the guard stands.
    // The teleport row therefore needs no preparation.
    const VisVector_cl away(guard->GetPosition().x + 40.0f, guard->GetPosition().y, guard->GetPosition().z);
    // The messages name their targets by text, so the handler has to find the unit before it can
    // tell who runs it. Crate and sequence are no units, and their rows are commanded by the host
    // as well.
    const cCase cases[] = {
        {"39 ActivateUnit", [&] { guard->SetActive(false); },
         [](uint32_t s) { cMsgActivateUnit m; m.mSenderPeer = s; m.mString = "guard_1"; cMsgActivateUnit::sHandler(m, nullptr); },
         [&] { return guard->IsActive(); }},
        {"40 DeactivateUnit", [&] { guard->SetActive(true); },
         [](uint32_t s) { cMsgDeactivateUnit m; m.mSenderPeer = s; m.mString = "guard_1"; cMsgDeactivateUnit::sHandler(m, nullptr); },
         [&] { return !guard->IsActive(); }},
        {"38 DisableUnitControl", [&] { guard->SetControlEnabled(true); },
         [](uint32_t s) { cMsgDisableUnitControl m; m.mSenderPeer = s; m.mString = "guard_1"; cMsgDisableUnitControl::sHandler(m, nullptr); },
         [&] { return !guard->IsControlEnabled(); }},
        {"43 SetPlayerUnit", [&] { player->SetControlledUnit(nullptr); },
         [](uint32_t s) { cMsgSetPlayerUnit m; m.mSenderPeer = s; m.mString = "PLAYER_HELI"; cMsgSetPlayerUnit::sHandler(m, nullptr); },
         [&] { return player->GetControlledUnit() == heli; }},
        {"63 TeleportUnit", [] {},
         [&](uint32_t s) { cMsgTeleportUnit m; m.mSenderPeer = s; m.mString = "guard_1"; m.mPosition = away; cMsgTeleportUnit::sHandler(m, nullptr); },
         [&] { return std::fabs(guard->GetPosition().x - away.x) < 0.01f; }},
        {"72 SetSelfKillRadius", [&] { guard->SetSelfKillRadius(0.0f); },
         [](uint32_t s) { cMsgSetSelfKillRadius m; m.mSenderPeer = s; m.mString = "guard_1"; m.mRadius = 12.0f; cMsgSetSelfKillRadius::sHandler(m, nullptr); },
         [&] { return guard->GetSelfKillRadius() == 12.0f; }},
        {"36 SetUnitMarker", [&] { gun->mMarkerKind = 0; },
         [](uint32_t s) { cMsgSetUnitMarker m; m.mSenderPeer = s; m.mString = "Gun1"; m.mMarkerType = 1; cMsgSetUnitMarker::sHandler(m, nullptr); },
         [&] { return gun->mMarkerKind == 1; }},
        {"59 ShowUnitHealthBar", [&] { mCrate->SetMarkerFlag(false); mCrate->RefreshHudMarker(); },
         [](uint32_t s) { cMsgShowUnitHealthBar m; m.mSenderPeer = s; m.mString = "crate"; m.mShow = 1; cMsgShowUnitHealthBar::sHandler(m, nullptr); },
         [&] { return InHudMarkerList(*mCrate); }},
        {"109 SetFlirColor", [&] { guard->SetFlirColorKind(0); },
         [](uint32_t s) { cMsgSetFlirColor m; m.mSenderPeer = s; m.mScriptId = "guard_1"; m.mType = 3; cMsgSetFlirColor::sHandler(m, nullptr); },
         [&] { return guard->GetFlirColorKind() == 3; }},
        {"110 SetHitBlink", [&] { guard->SetHitBlink(0); },
         [](uint32_t s) { cMsgSetHitBlink m; m.mSenderPeer = s; m.mScriptId = "guard_1"; m.mType = 2; cMsgSetHitBlink::sHandler(m, nullptr); },
         [&] { return guard->GetHitBlink() == 2; }},
        {"51 StartAnimationSequence", [&] { mSequence->mSequenceName = ""; },
         [](uint32_t s) { cMsgStartAnimationSequence m; m.mSenderPeer = s; m.mIdentifier = "gate_anim"; m.mSequenceName = "open"; m.mSpeed = 2.0f; cMsgStartAnimationSequence::sHandler(m, nullptr); },
         [&] { return mSequence->mSequenceName == "open" && mSequence->mSpeed == 2.0f; }},
        {"52 DeactivateAnimationSequence", [&] { mSequence->mActive = 1; },
         [](uint32_t s) { cMsgDeactivateAnimationSequence m; m.mSenderPeer = s; m.mIdentifier = "gate_anim"; cMsgDeactivateAnimationSequence::sHandler(m, nullptr); },
         [&] { return mSequence->mActive == 0; }},
    };
    // A collision report is only taken from the peer that runs the unit.
    {
        // The same report is sent three ways. The count must stay 0 for the wrong sender, stay 0
        // when the unit named is the crate, and reach 1 when the host reports its own guard.
        cMsgUnitCollisionEvent report;
        report.mUnit = guard->GetHandle();
        report.mVictim = mCrate->GetHandle();
        report.mSenderPeer = 1;
        cMsgUnitCollisionEvent::sHandler(report, nullptr);
        EXPECT_EQ(Mission().GetUnitCollisionEventCount(), 0u) << "105 from peer 1";
        report.mUnit = mCrate->GetHandle();
        report.mSenderPeer = 0;
        cMsgUnitCollisionEvent::sHandler(report, nullptr);
        EXPECT_EQ(Mission().GetUnitCollisionEventCount(), 0u) << "105 naming no unit";
        report.mUnit = guard->GetHandle();
        cMsgUnitCollisionEvent::sHandler(report, nullptr);
        EXPECT_EQ(Mission().GetUnitCollisionEventCount(), 1u) << "105 from the host";
    }
    for (const cCase& test : cases)
    {
        // Prepare runs once for both senders. If peer 1's message had an effect, the first check
        // would catch it, and the host's message then starts from the same prepared state.
        test.prepare();
        test.receive(1);
        EXPECT_FALSE(test.changed()) << test.name << " from peer 1";
        test.receive(0);
        EXPECT_TRUE(test.changed()) << test.name << " from the host";
    }
    // Health changes come from the host alone: peer 1's takes nothing off.
    guard->SetSelfKillRadius(0.0f);
    // The rows have left the guard inactive and with a self-kill radius of 12. Both are undone
    // before frames run, so that the message is all that can change its health.
    guard->SetActive(true);
    const float hp = guard->GetHP();
    cMsgChangeHP change;
    change.mSenderPeer = 1;
    change.mString = "guard_1";
    // The change is a percentage of the maximum: -50 takes off half of the maximum health, not 50
    // points and not half of what is left.
    change.mHPChange = -50;
    cMsgChangeHP::sHandler(change, nullptr);
    // Health moves during a frame and not in the handler, so a frame has to pass before peer 1's
    // message can be said to have had no effect.
    RunFrame();
    EXPECT_EQ(guard->GetHP(), hp);
    change.mSenderPeer = 0;
    cMsgChangeHP::sHandler(change, nullptr);
    RunFrame();
    EXPECT_NEAR(guard->GetHP(), hp - 0.5f * guard->GetMaxHP(), 0.01f);
}

// A unit peer 1 runs takes peer 1's commands; the units beside it in the list do not.
TEST_F(MissionUnitMessages, APeerCommandsTheUnitsItRuns)
{
    // Hands one villager over to peer 1 and leaves the other with the host, then names both in a
    // single message.
    cAiUnit* own = Unit("villager_2");
    cAiUnit* hosts = Unit("villager_1");
    ASSERT_TRUE(own && hosts);
    cNetEntityTable& table = *Net().GetEntityTable();
    // The villager already has an id from the host's range, so it is taken out of the table first
    // and entered again under the new one. 1 << 14 plus 7 is 16391, which NetIdOwnerPeer reads as
    // peer 1.
    table.Unregister(own);
    ASSERT_TRUE(table.SetAt(own, (1u << 14) + 7u));
    ASSERT_EQ(NetIdOwnerPeer(own->GetNetId()), 1u);
    own->SetHitBlink(0);
    hosts->SetHitBlink(0);
    cMsgSetHitBlink blink;
    blink.mSenderPeer = 1;
    // A semicolon separates the names, and the right to command is checked for each unit. The
    // host's villager comes first here, so the refusal must not end the walk through the list.
    blink.mScriptId = "villager_1;villager_2";
    blink.mType = 4;
    cMsgSetHitBlink::sHandler(blink, nullptr);
    EXPECT_EQ(own->GetHitBlink(), 4);
    EXPECT_EQ(hosts->GetHitBlink(), 0);

    // Collision reports of its own units go to the host; a joiner keeps none it is sent.
    cMsgUnitCollisionEvent report;
    // Peer 1 may report this collision because it runs the reporting unit. That the victim belongs
    // to the host makes no difference.
    report.mSenderPeer = 1;
    report.mUnit = own->GetHandle();
    report.mVictim = hosts->GetHandle();
    cMsgUnitCollisionEvent::sHandler(report, nullptr);
    EXPECT_EQ(Mission().GetUnitCollisionEventCount(), 1u) << "the host takes the report of the unit peer 1 runs";
    // From here on this peer is the joiner. The report is valid in itself, with the host reporting
    // its own unit, so the count stays at 1 because of who receives it.
    PlayAsPeer(1);
    report.mSenderPeer = 0;
    report.mUnit = hosts->GetHandle();
    cMsgUnitCollisionEvent::sHandler(report, nullptr);
    EXPECT_EQ(Mission().GetUnitCollisionEventCount(), 1u) << "a joiner collects nothing";
}

// Who sends, by the function's class, the local-only flag and whether this peer hosts.
// The names match nothing: a function still replicates its message.
TEST_F(MissionUnitMessages, EachCommandSendsAsItsClassAndTheFlagSay)
{
    // Calls each command in four settings and compares how many messages it adds to the outgoing
    // queue.
    struct cCase
    {
        const char* name;
        std::function<void(cMission&)> call;
        int sent[4];   // host flag 0, host flag 1, peer flag 0, peer flag 1
    };
    const VisVector_cl here(0, 0, 0);
    // The rows fall into classes. ActivateUnit sends from either peer unless the flag is set, and
    // DisableUnitControl sends in all four settings. EnableUnitControl sends in none.
    // SetPlayerUnit sends from the host without the flag, and SetSelfKillRadius from the host with
    // or without it.
    const cCase cases[] = {
        {"ActivateUnit", [](cMission& m) { m.ActivateUnit("nobody"); }, {1, 0, 1, 0}},
        {"DeactivateUnit", [](cMission& m) { m.DeactivateUnit("nobody"); }, {1, 0, 1, 0}},
        {"TeleportUnit", [&](cMission& m) { m.TeleportUnit("nobody", here); }, {1, 0, 1, 0}},
        {"SetFlirColor", [](cMission& m) { m.SetFlirColor("nobody", 1); }, {1, 0, 1, 0}},
        {"SetHitBlink", [](cMission& m) { m.SetHitBlink("nobody", 1); }, {1, 0, 1, 0}},
        {"DisableUnitControl", [](cMission& m) { m.DisableUnitControl("nobody"); }, {1, 1, 1, 1}},
        {"EnableUnitControl", [](cMission& m) { m.EnableUnitControl("nobody"); }, {0, 0, 0, 0}},
        // The others take these from the host alone: a peer never sends them.
        {"SetPlayerUnit", [](cMission& m) { m.SetPlayerUnit("nobody"); }, {1, 0, 0, 0}},
        {"ChangeHealth", [](cMission& m) { m.ChangeHealth("nobody", -10); }, {1, 0, 0, 0}},
        {"SetSelfKillRadius", [](cMission& m) { m.SetSelfKillRadius("nobody", 5.0f); }, {1, 1, 0, 0}},
        {"SetUnitMarker", [](cMission& m) { m.SetUnitMarker("nobody", 1, 0.0f); }, {1, 1, 0, 0}},
        {"ShowUnitHealthBar", [](cMission& m) { m.ShowUnitHealthBar("nobody", 1); }, {1, 1, 0, 0}},
        {"StartAnimationSequence", [](cMission& m) { m.StartAnimationSequence("nobody", "open", 1.0f); }, {1, 1, 0, 0}},
        {"DeactivateAnimationSequence", [](cMission& m) { m.DeactivateAnimationSequence("nobody"); }, {1, 1, 0, 0}},
    };
    for (int column = 0; column < 4; ++column)
    {
        // Columns 0 and 1 play as the host, 2 and 3 as the joiner, and odd columns set the flag.
        // Column 3 is thus a joiner with the flag set, the last number of each row.
        PlayAsPeer(column < 2 ? 0u : 1u);
        cMissionScript::sLocalOnly = column % 2;
        for (const cCase& test : cases)
        {
            // Messages pile up within a column, so a call is judged by the difference. The queue
            // is emptied before the next role is taken.
            const uint32_t before = Net().GetOutgoingCount();
            test.call(Mission());
            EXPECT_EQ(static_cast<int>(Net().GetOutgoingCount() - before), test.sent[column])
                << test.name << " in column " << column;
        }
        Net().ClearQueues();
    }
}

// With the local-only flag set a peer that is not the host applies no host-if-local change;
// without it the peer applies its own and keeps it to itself.
TEST_F(MissionUnitMessages, APeerAppliesHostIfLocalChangesOnlyWithoutTheFlag)
{
    // Gives the same command twice as a joiner, with the flag and without it. The marker kind
    // tells whether it was applied, and the outgoing count at the end covers both calls.
    cAiUnit* gun = Unit("Gun1");
    ASSERT_NE(gun, nullptr);
    PlayAsPeer(1);
    cMissionScript::sLocalOnly = 1;
    Mission().SetUnitMarker("Gun1", 4, 2.0f);
    EXPECT_EQ(gun->mMarkerKind, 0);
    cMissionScript::sLocalOnly = 0;
    Mission().SetUnitMarker("Gun1", 4, 2.0f);
    EXPECT_EQ(gun->mMarkerKind, 4);
    EXPECT_EQ(Net().GetOutgoingCount(), 0u);
}

// The commands on the units, as a script gives them.
TEST_F(MissionUnitMessages, AScriptChangesTheUnitsThroughModuleGame)
{
    // Changes the units from Init first, then with single chunks, and ends with calls that have
    // wrong arguments.
    cAiUnit* guard = Unit("guard_1");
    cAiUnit* second = Unit("guard_2");
    cAiUnit* gun = Unit("Gun1");
    ASSERT_TRUE(guard && second && gun);
    // The empty entries in 'guard_1;;guard_2;' are skipped, and both guards are still reached. The
    // marker is set without its last argument and the sequence without a speed, so the shorter
    // forms of both commands are used too.
    const std::string script =
        "function Init(m)\n"
        "  m:DeactivateUnit('guard_1;;guard_2;')\n"
        "  m:SetUnitMarker('Gun1', game.UMT_SECONDARY_ENEMY)\n"
        "  m:ShowUnitHealthBar('crate', 1)\n"
        "  m:SetFlirColor('guard_1', 2)\n"
        "  m:SetSelfKillRadius('guard_2', 8)\n"
        "  m:DisableUnitControl('guard_2')\n"
        "  m:StartAnimationSequence('gate_anim', 'open')\n"
        "end\n";
    // Init runs inside LoadScript and the commands act on the host's units at once, so the checks
    // below need no frame in between.
    ASSERT_TRUE(Mission().LoadScript("units_mission.lua", script.c_str(), script.size()));
    EXPECT_FALSE(guard->IsActive());
    EXPECT_FALSE(second->IsActive());
    EXPECT_EQ(gun->mMarkerKind, 4);
    EXPECT_TRUE(InHudMarkerList(*mCrate));
    EXPECT_EQ(guard->GetFlirColorKind(), 2);
    // The colour is kept twice, as a kind on the unit and as membership in a list. Both have to
    // follow, when the colour is set and when it is taken away again.
    EXPECT_TRUE(FlirColorEntities_Contains(guard->GetHandle()));
    EXPECT_EQ(second->GetSelfKillRadius(), 8.0f);
    EXPECT_FALSE(second->IsControlEnabled());
    EXPECT_EQ(mSequence->mSequenceName, "open");
    EXPECT_EQ(mSequence->mSpeed, 1.0f) << "the speed's default";

    cMissionScript* run = Mission().GetScript();
    ASSERT_TRUE(run->Run("self:ActivateUnit('guard_1')", "test"));
    EXPECT_TRUE(guard->IsActive());
    ASSERT_TRUE(run->Run("self:SetFlirColor('guard_1', 0)", "test"));
    EXPECT_FALSE(FlirColorEntities_Contains(guard->GetHandle())) << "colour 0 takes the unit off the list";
    ASSERT_TRUE(run->Run("self:ChangeHealth('guard_1', -25)", "test"));
    // Read after the call and before the frame: ChangeHealth only notes the change, and the frame
    // takes off a quarter of the maximum.
    const float hp = guard->GetHP();
    RunFrame();
    EXPECT_NEAR(guard->GetHP(), hp - 0.25f * guard->GetMaxHP(), 0.01f);

    struct cCase
    {
        const char* code;
        const char* error;
    };
    // A row with nullptr has to run without an error. This holds for casting nil and for
    // DebugBreak without arguments, which must not stop the test.
    const cCase errors[] = {
        {"self:SetUnitMarker('Gun1')", "Wrong arguments for overloaded function 'cMission_SetUnitMarker'"},
        {"self:ChangeHealth('guard_1', 'lots')", "Error in ChangeHealth (arg 3), expected 'int const' got 'string'"},
        {"self:ActivateUnit()", "Error in ActivateUnit expected 2..2 args, got 1"},
        {"game.cMission_Cast(nil)", nullptr},
        {"game.DebugBreak()", nullptr},
        {"game.DebugBreak(1)", "Error in DebugBreak expected 0..0 args, got 1"},
    };
    for (const cCase& test : errors)
    {
        const bool ran = run->Run(test.code, "test");
        EXPECT_EQ(ran, test.error == nullptr) << test.code;
        if (test.error)
        {
            // The message is searched for the expected part, since the script manager puts the
            // place of the call around it.
            EXPECT_NE(std::string(VScriptManager::Global().GetLastError().AsChar()).find(test.error), std::string::npos)
                << test.code << ": " << VScriptManager::Global().GetLastError().AsChar();
        }
    }
}

// Teleports move living units only, the helicopter with its rotor fully running; a
// position that is no number moves nothing.
TEST_F(MissionUnitMessages, TeleportMovesLivingUnitsToFinitePlaces)
{
    // Moves the helicopter, then tries a guard twice in vain: alive with a bad position, and dead
    // with a good one.
    cAiUnit* heli = Unit("PLAYER_HELI");
    cAiUnit* guard = Unit("guard_3");
    ASSERT_TRUE(heli && guard);
    auto* helicopter = dynamic_cast<cHeliAI*>(heli);
    ASSERT_NE(helicopter, nullptr);
    // The rotor starts at a fifth of its full speed, so the 1.0 read after the teleport must come
    // from the teleport itself.
    helicopter->SetRotorSpeed(0.2f);
    const VisVector_cl target(heli->GetPosition().x + 25.0f, heli->GetPosition().y - 10.0f, heli->GetPosition().z + 5.0f);
    Mission().TeleportUnit("PLAYER_HELI", target);
    EXPECT_NEAR(heli->GetPosition().x, target.x, 0.01f);
    EXPECT_NEAR(heli->GetPosition().y, target.y, 0.01f);
    EXPECT_NEAR(heli->GetPosition().z, target.z, 0.01f);
    EXPECT_EQ(helicopter->GetRotorSpeed(), 1.0f);

    const VisVector_cl before = guard->GetPosition();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One coordinate that is not a number is enough to refuse the whole position. The guard must
    // not move along the other two axes either.
    Mission().TeleportUnit("guard_3", VisVector_cl(nan, 0.0f, 0.0f));
    EXPECT_EQ(guard->GetPosition().x, before.x);
    // Setting the health to 0 does not kill at once, so frames run until the guard is dead, 40 at
    // most. The assertion after it keeps the last check from being made on a living unit.
    Mission().SetHealth("guard_3", 0, false);
    RunFramesUntil([&] { return !guard->IsAlive(); }, 40);
    ASSERT_FALSE(guard->IsAlive());
    // Taken after death, as the guard may have moved during those frames. The target is the one
    // the helicopter accepted, so the position is not what refuses this teleport.
    const VisVector_cl dead = guard->GetPosition();
    Mission().TeleportUnit("guard_3", target);
    EXPECT_NEAR(guard->GetPosition().x, dead.x, 0.01f) << "the dead stay where they fell";
}

// A script moves units with a vector of module "Vision"; what is no vector, or no finite
// one, moves nothing.
TEST_F(MissionUnitMessages, AScriptTeleportsUnitsWithAVisionVector)
{
    // Opens module "Vision" in the same Lua state as "game", so that a vector made by the one can
    // be passed to a command of the other.
    ASSERT_EQ(VScriptVision::Open(VScriptManager::Global().GetLuaState()), 1);
    cAiUnit* heli = Unit("PLAYER_HELI");
    cAiUnit* guard = Unit("guard_3");
    ASSERT_TRUE(heli && guard);
    auto* helicopter = dynamic_cast<cHeliAI*>(heli);
    ASSERT_NE(helicopter, nullptr);
    helicopter->SetRotorSpeed(0.2f);
    const VisVector_cl start = guard->GetPosition();
    // The coordinates are written into the source with std::to_string, which gives six decimals.
    // The loss is far below the tolerance of 0.01 used in the checks.
    const std::string script =
        "function Init(m)\n"
        "  local p = Vision.VisVector_cl(" + std::to_string(start.x + 12.0f) + ", " + std::to_string(start.y - 6.0f) +
        ", " + std::to_string(start.z) + ")\n"
        "  m:TeleportUnit('guard_3', p)\n"
        "end\n";
    ASSERT_TRUE(Mission().LoadScript("teleport_mission.lua", script.c_str(), script.size()))
        << VScriptManager::Global().GetLastError().AsChar();
    EXPECT_NEAR(guard->GetPosition().x, start.x + 12.0f, 0.01f);
    EXPECT_NEAR(guard->GetPosition().y, start.y - 6.0f, 0.01f);

    cMissionScript* run = Mission().GetScript();
    // The vector is made with z 30 and then changed to 45. Finding the helicopter at 45 shows that
    // writing the field changes the vector the command reads, not a copy on the Lua side.
    ASSERT_TRUE(run->Run("local p = Vision.VisVector_cl(10, 20, 30); p.z = 45; self:TeleportUnit('PLAYER_HELI', p)", "test"))
        << VScriptManager::Global().GetLastError().AsChar();
    EXPECT_NEAR(heli->GetPosition().x, 10.0f, 0.01f);
    EXPECT_NEAR(heli->GetPosition().z, 45.0f, 0.01f);
    EXPECT_EQ(helicopter->GetRotorSpeed(), 1.0f);

    // The guard has been moved once by now, so this is the place it must keep through all the
    // refused calls below.
    const VisVector_cl moved = guard->GetPosition();
    struct cCase
    {
        const char* code;
        const char* error;
    };
    // A table with x, y and z does not stand in for a vector, and another object such as the
    // mission is refused by its type. 1e300 is a valid Lua number but lies beyond the range of a
    // float, about 3.4e38, so it is refused as not finite, like 0/0.
    const cCase errors[] = {
        {"self:TeleportUnit('guard_3')", "Error in TeleportUnit expected 3..3 args, got 2"},
        {"self:TeleportUnit('guard_3', nil)", "Error in TeleportUnit (arg 3), expected 'VisVector_cl const &' got 'nil'"},
        {"self:TeleportUnit('guard_3', {x = 1, y = 2, z = 3})",
         "Error in TeleportUnit (arg 3), expected 'VisVector_cl const &' got 'table'"},
        {"self:TeleportUnit('guard_3', self)", "Error in cMission_TeleportUnit (arg 3), expected 'VisVector_cl *' got 'cMission *'"},
        {"self:TeleportUnit(Vision.VisVector_cl(), Vision.VisVector_cl())",
         "Error in TeleportUnit (arg 2), expected 'char const *' got 'VisVector_cl *'"},
        {"self:TeleportUnit('guard_3', Vision.VisVector_cl(0/0, 0, 0))", "number must be finite"},
        {"local p = Vision.VisVector_cl(1, 2, 3); p.x = 1e300; self:TeleportUnit('guard_3', p)", "number must be finite"},
    };
    for (const cCase& test : errors)
    {
        // Each call has to fail as a Lua error with the expected text. A command that quietly did
        // nothing would not pass.
        EXPECT_FALSE(run->Run(test.code, "test")) << test.code;
        EXPECT_NE(std::string(VScriptManager::Global().GetLastError().AsChar()).find(test.error), std::string::npos)
            << test.code << ": " << VScriptManager::Global().GetLastError().AsChar();
    }
    EXPECT_EQ(guard->GetPosition(), moved) << "a refused call moves nothing";
}
