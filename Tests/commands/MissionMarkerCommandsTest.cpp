// Primary-objective markers: what the script's commands put into the 256 slots, how the
// per-frame updates keep the HUD pointed, and who may send the marker messages.
#include "commands/cMissionCommandsFixture.h"

#include "msggen/msGenClearPrimaryObjective.h"
#include "msggen/msGenPrimaryObjective.h"
#include "msggen/msGenPrimaryObjective_Friendly.h"
#include "msggen/msGenPrimaryObjective_Neutral.h"

#include "Vision/VisPath_cl.h"
#include "Vision/VisScene_cl.h"

#include <functional>
#include <limits>

namespace
{
using cMarker = cPlayerHud::cMarker;

const cMarker& HudMarker(int player, int slot)
{
    return MyGameManager::GlobalManager().GetPlayer(player)->GetHud()->GetMarker(slot);
}

bool SlotIsEmpty(const cMission& mission, int slot)
{
    const cMission::cUnitMarker& unit = mission.GetUnitMarker(slot);
    const cMission::cPathMarker& path = mission.GetPathMarker(slot);
    return unit.mUnits.empty() && unit.mType == 0 && unit.mParam == -1 && unit.mClosestTo.IsEmpty() && !path.mPath &&
           path.mType == 0 && path.mParam == -1 && HudMarker(0, slot).mType == 0 && HudMarker(1, slot).mType == 0;
}

void ExpectMarkerAt(int slot, float x, float y, float z, int type, int param)
{
    for (int player = 0; player < 2; ++player)
    {
        const cMarker& marker = HudMarker(player, slot);
        EXPECT_FLOAT_EQ(marker.mPosition[0], x) << "slot " << slot << " player " << player;
        EXPECT_FLOAT_EQ(marker.mPosition[1], y) << "slot " << slot << " player " << player;
        EXPECT_FLOAT_EQ(marker.mPosition[2], z) << "slot " << slot << " player " << player;
        EXPECT_EQ(marker.mType, type) << "slot " << slot << " player " << player;
        EXPECT_EQ(marker.mParam, param) << "slot " << slot << " player " << player;
    }
}
}

// A slot is its id's low byte; only exactly -1 empties all 256.
TEST_F(MissionCommands, ClearPrimaryObjectiveEmptiesTheLowByteSlotOrAll)
{
    struct cCase
    {
        int clearId;
        std::vector<int> emptied;   // of the slots 44, 45, 249, 254, 255
    };
    const cCase cases[] = {
        {300, {44}},
        {44, {44}},
        {-7, {249}},                 // a negative id other than -1 is one slot, never out of bounds
        {-2, {254}},
        {-257, {255}},
        {-1, {44, 45, 249, 254, 255}},
    };
    const int slots[] = {44, 45, 249, 254, 255};
    for (const cCase& c : cases)
    {
        for (int slot : slots)
            ASSERT_TRUE(Run("self:SetPrimaryObjective('guard_1', " + std::to_string(slot) + ", 10, 7)")) << LastError();
        for (int slot : slots)
            ASSERT_FALSE(SlotIsEmpty(Mission(), slot)) << slot;
        ASSERT_TRUE(Run("self:ClearPrimaryObjective(" + std::to_string(c.clearId) + ")")) << LastError();
        for (int slot : slots)
        {
            const bool emptied = std::find(c.emptied.begin(), c.emptied.end(), slot) != c.emptied.end();
            EXPECT_EQ(SlotIsEmpty(Mission(), slot), emptied) << "clear " << c.clearId << ", slot " << slot;
        }
    }
    // Without an argument: every slot.
    ASSERT_TRUE(Run("self:SetPrimaryObjective('guard_1', 3, 0)"));
    ASSERT_TRUE(Run("self:ClearPrimaryObjective()")) << LastError();
    for (int slot = 0; slot < cMission::OBJECTIVE_MARKER_SLOTS; ++slot)
        ASSERT_TRUE(SlotIsEmpty(Mission(), slot)) << slot;
}

// An area: the marker stands over the area, raised by the height; no units, no path.
TEST_F(MissionCommands, AnAreaMarkerStandsRaisedByItsHeight)
{
    ASSERT_TRUE(Run("self:SetPrimaryObjective_Neutral('GuardPost', 300, 250, 9)")) << LastError();
    ExpectMarkerAt(44, 2100.0f, 2100.0f, 20.0f + 250.0f, 3, 9);
    EXPECT_TRUE(Mission().GetUnitMarker(44).mUnits.empty());
    EXPECT_EQ(Mission().GetUnitMarker(44).mType, 3);
    EXPECT_EQ(Mission().GetPathMarker(44).mPath, nullptr);
    // The frame's updates leave an area's marker where it is.
    RunFrame();
    ExpectMarkerAt(44, 2100.0f, 2100.0f, 270.0f, 3, 9);
    // A height that is no number, even from the host, drops the message.
    cMsgPrimaryObjective broken;
    broken.mString = "Yard";
    broken.mId = 44;
    broken.mHeight = std::numeric_limits<float>::quiet_NaN();
    cMsgPrimaryObjective::sHandler(broken, nullptr);
    ExpectMarkerAt(44, 2100.0f, 2100.0f, 270.0f, 3, 9);
}

// Units: the living, active one nearest to the player (or to the closest-target entity)
// carries the marker; once all are gone the marker goes.
TEST_F(MissionCommands, AUnitMarkerFollowsTheNearestLivingUnit)
{
    cAiUnit* heli = Unit("PLAYER_HELI");
    cAiUnit* guards[4] = {Unit("guard_1"), Unit("guard_2"), Unit("guard_3"), Unit("guard_4")};
    ASSERT_TRUE(heli && guards[0] && guards[1] && guards[2] && guards[3]);
    ASSERT_EQ(Player(0).GetControlledUnit(), heli);
    heli->Teleport(VisVector_cl(2500.0f, 1500.0f, 300.0f));   // east of the post: guard_2 is nearest
    ASSERT_TRUE(Run("self:SetPrimaryObjective_Friendly('OutpostGuard', 5, 30)")) << LastError();
    EXPECT_EQ(Mission().GetUnitMarker(5).mUnits.size(), 4u);
    const auto markedAt = [&](const cAiUnit& unit) {
        Mission().UpdateUnitMarkers();
        const cMarker& marker = HudMarker(0, 5);
        return marker.mType == 2 && marker.mPosition[0] == unit.GetPosition().x &&
               marker.mPosition[1] == unit.GetPosition().y &&
               marker.mPosition[2] == unit.GetPosition().z + unit.GetUnitMarkerHeight() + 30.0f;
    };
    EXPECT_TRUE(markedAt(*guards[1]));
    guards[1]->SetDeadSilently();
    EXPECT_TRUE(markedAt(*guards[0])) << "the next nearest once the marked one died";
    guards[0]->SetActive(false);
    EXPECT_FALSE(markedAt(*guards[0])) << "an inactive unit is not marked";

    // A closest target moves the reference: guard_4, west of the post, is nearest to the villager side.
    ASSERT_TRUE(Run("self:SetPrimaryObjective_Friendly('guard_2;guard_3;guard_4', 5, 30, -1, 'guard_4')"));
    EXPECT_TRUE(markedAt(*guards[3]));
    for (cAiUnit* guard : guards)
        guard->SetDeadSilently();
    Mission().UpdateUnitMarkers();
    EXPECT_EQ(HudMarker(0, 5).mType, 0) << "a group all dead leaves no marker";
    EXPECT_EQ(HudMarker(1, 5).mType, 0);
}

// A path: the marker waits at a node until the player comes within reach, then moves on;
// past the last node the marker ends.
TEST_F(MissionCommands, APathMarkerLeadsNodeByNodeToItsEnd)
{
    cAiUnit* heli = Unit("PLAYER_HELI");
    const VisPath_cl* path = VisScene_cl::Get().SearchPath("PatrolRoute");
    ASSERT_TRUE(heli && path);
    ASSERT_EQ(path->GetPathNodeCount(), 4);
    heli->Teleport(VisVector_cl(0.0f, 0.0f, 2000.0f));
    ASSERT_TRUE(Run("self:SetPrimaryObjective('PatrolRoute', 12, 150, 4)")) << LastError();
    EXPECT_EQ(Mission().GetPathMarker(12).mPath, path);
    EXPECT_TRUE(Mission().GetUnitMarker(12).mUnits.empty());
    for (int node = 0; node < 4; ++node)
    {
        const VisVector_cl at = path->GetNodeWorldPosition(node);
        Mission().UpdatePathMarkers();
        ExpectMarkerAt(12, at.x, at.y, at.z, 1, 4);
        heli->Teleport(VisVector_cl(at.x + 100.0f, at.y, at.z));
        Mission().UpdatePathMarkers();
        EXPECT_EQ(Mission().GetPathMarker(12).mNode, node + 1);
    }
    EXPECT_EQ(Mission().GetPathMarker(12).mPath, nullptr);
    EXPECT_EQ(HudMarker(0, 12).mType, 0);
    EXPECT_EQ(HudMarker(1, 12).mType, 0);
}

// A name that is neither area, path nor unit empties the slot's old marker.
TEST_F(MissionCommands, ANameThatFindsNothingLeavesAnEmptyUnitSet)
{
    ASSERT_TRUE(Run("self:SetPrimaryObjective('GuardPost', 8, 10)"));
    ASSERT_EQ(HudMarker(0, 8).mType, 1);
    ASSERT_TRUE(Run("self:SetPrimaryObjective('nobody at all', 8, 10)"));
    EXPECT_EQ(HudMarker(0, 8).mType, 0);
    EXPECT_TRUE(Mission().GetUnitMarker(8).mUnits.empty());
    struct cError
    {
        const char* code;
        const char* error;
    };
    const cError errors[] = {
        {"self:SetPrimaryObjective('x', 1)", "Wrong arguments for overloaded function 'cMission_SetPrimaryObjective'"},
        {"self:SetPrimaryObjective('x', 1, 2, 3, 4, 5)", "Wrong arguments for overloaded function 'cMission_SetPrimaryObjective'"},
        {"self:ClearPrimaryObjective('all')", "Wrong arguments for overloaded function 'cMission_ClearPrimaryObjective'"},
    };
    for (const cError& e : errors)
    {
        EXPECT_FALSE(Run(e.code)) << e.code;
        EXPECT_NE(LastError().find(e.error), std::string::npos) << e.code << ": " << LastError();
    }
}

// Two peers: the host applies and sends once; the joiner applies what the host sent, and
// drops markers sent by another peer. With the local-only flag set a joiner does nothing.
TEST_F(MissionCommands, MarkersTravelFromTheHostOnly)
{
    struct cCase
    {
        const char* name;
        std::function<void(cMission&)> call;
        std::function<void(uint32_t sender)> receive;
        int type;
    };
    const cCase cases[] = {
        {"SetPrimaryObjective", [](cMission& m) { m.SetPrimaryObjective("GuardPost", 20, 5, -1, ""); },
         [](uint32_t s) { cMsgPrimaryObjective m; m.mSenderPeer = s; m.mString = "GuardPost"; m.mId = 20; m.mScreen = -1; cMsgPrimaryObjective::sHandler(m, nullptr); }, 1},
        {"SetPrimaryObjective_Friendly", [](cMission& m) { m.SetPrimaryObjective_Friendly("GuardPost", 20, 5, -1, ""); },
         [](uint32_t s) { cMsgPrimaryObjective_Friendly m; m.mSenderPeer = s; m.mString = "GuardPost"; m.mId = 20; m.mScreen = -1; cMsgPrimaryObjective_Friendly::sHandler(m, nullptr); }, 2},
        {"SetPrimaryObjective_Neutral", [](cMission& m) { m.SetPrimaryObjective_Neutral("GuardPost", 20, 5, -1, ""); },
         [](uint32_t s) { cMsgPrimaryObjective_Neutral m; m.mSenderPeer = s; m.mString = "GuardPost"; m.mId = 20; m.mScreen = -1; cMsgPrimaryObjective_Neutral::sHandler(m, nullptr); }, 3},
    };
    for (const cCase& c : cases)
    {
        // The host: applied here, one message out.
        PlayAsPeer(0);
        Mission().ClearPrimaryObjective(-1);
        Net().ClearQueues();
        c.call(Mission());
        EXPECT_EQ(HudMarker(0, 20).mType, c.type) << c.name;
        EXPECT_EQ(Net().GetOutgoingCount(), 1u) << c.name;
        Net().ClearQueues();

        // The joiner: its own call applies without the flag and sends nothing.
        PlayAsPeer(1);
        cMsgClearPrimaryObjective clearAll;
        clearAll.mId = -1;
        Mission().OnMsgClearPrimaryObjective(clearAll);
        cMissionScript::sLocalOnly = 1;
        c.call(Mission());
        EXPECT_EQ(HudMarker(0, 20).mType, 0) << c.name << ": the flag keeps a joiner's marker off";
        cMissionScript::sLocalOnly = 0;
        EXPECT_EQ(Net().GetOutgoingCount(), 0u) << c.name;
        // What arrives from peer 1 is dropped; the host's once applies.
        c.receive(1);
        EXPECT_EQ(HudMarker(0, 20).mType, 0) << c.name;
        c.receive(0);
        EXPECT_EQ(HudMarker(0, 20).mType, c.type) << c.name;
    }
    cMsgClearPrimaryObjective clear;
    clear.mId = -1;
    clear.mSenderPeer = 1;
    cMsgClearPrimaryObjective::sHandler(clear, nullptr);
    EXPECT_EQ(HudMarker(0, 20).mType, 3) << "a clear from peer 1 is dropped";
    clear.mSenderPeer = 0;
    cMsgClearPrimaryObjective::sHandler(clear, nullptr);
    EXPECT_EQ(HudMarker(0, 20).mType, 0);
}
