/*
 * Checks how wire nodes find each other by id, hang cables between their shared points, let them
 * fall when a pole dies, and get their ids in the editor. Nodes are made first and linked
 * afterwards by FinishLoad or WireNodes_RebuildLinks; BuildCablesOnce then creates cables on the
 * lower-id node of each pair. DropCables only marks ends as falling, and UpdateFallingCables on
 * the node that holds the cable moves them frame by frame. Cables are drawn through wallmarks in a
 * global manager, whose live count shows whether they are released.
 */
#include "entities/StaticEntityTestSupport.h"

#include "render/cWireNode.h"
#include "render/cWireNodeClass.h"

#include "Vision/VWallmarkManager.h"
#include "Vision/VisMatrix3x3_cl.h"

#include <cmath>
#include <string>

namespace
{
// A Mast has point 1 alone, so any link involving one yields exactly one cable; the falling tests
// use it to keep to a single segment. Two linked Poles yield two.
constexpr const char* SETTINGS = "Pole.mHP = 10\n"
                                 "Pole.WireNode_1 = 0/-50/100\n"
                                 "Pole.WireNode_2 = 0/50/100\n"
                                 "Pole.WireNode_3 = 0/0/0\n"
                                 "Mast.mHP = 10\n"
                                 "Mast.WireNode_1 = 0/-50/100\n";

class WireFixture : public StaticEntityFixture
{
protected:
    WireFixture() : StaticEntityFixture(SETTINGS) {}

    void SetUp() override
    {
        StaticEntityFixture::SetUp();
        // The manager is global, and the tests compare its live count with exact numbers, so marks
        // from earlier tests must go first.
        VWallmarkManager::GlobalManager().RemoveAll();
    }

    // Links are given as comma-separated ids and are only stored here. They are resolved in
    // FinishLoad, since a list may name a node that has not been made yet.
    cWireNode* MakeNode(float x, unsigned int id, const char* links, const char* key = "Pole")
    {
        auto* node = Create<cWireNode>("Wire_Node", VisVector_cl(x, 0.0f, 0.0f));
        if (!node)
            return nullptr;
        EXPECT_TRUE(node->SetVariable("mSettingsKey", key));
        EXPECT_TRUE(node->SetVariable("mID", std::to_string(id).c_str()));
        EXPECT_TRUE(node->SetVariable("mLinkList", links));
        node->OnSceneVariablesApplied();
        return node;
    }

    // As a scene load ends: every node resolves its links once all exist.
    static void FinishLoad()
    {
        for (cWireNode* node : cWireNode::GetAllNodes())
            node->OnDeserializationCallback();
    }
};
} // namespace

TEST_F(WireFixture, OneListLinksBothNodesAndTheLowerIdHangsACablePerSharedPoint)
{
    cWireNode* first = MakeNode(0.0f, 1, "2");
    cWireNode* second = MakeNode(200.0f, 2, "");
    cWireNode* mast = MakeNode(-200.0f, 3, "1,x,,1", "Mast");   // a token that is no number is skipped
    ASSERT_TRUE(first && second && mast);
    FinishLoad();
    // The second node's own list is empty and the mast names node 1 twice, yet each pair ends up
    // linked once in both directions.
    EXPECT_EQ(first->GetLinks(), (std::vector<cWireNode*>{second, mast}));
    EXPECT_EQ(second->GetLinks(), (std::vector<cWireNode*>{first}));
    EXPECT_EQ(mast->GetLinks(), (std::vector<cWireNode*>{first}));
    // Called on all three nodes to show that the higher ids add nothing: node 1 holds two cables
    // to the pole and one to the mast, and a cable built from both sides would raise the wallmark
    // count above 3.
    for (cWireNode* node : {first, second, mast})
        node->BuildCablesOnce();
    // Points 1 and 2 are shared with the pole (3 is zero); the mast shares point 1 only.
    ASSERT_EQ(first->GetCables().size(), 3u);
    EXPECT_EQ(first->GetCables()[0].mOtherNode, second);
    EXPECT_EQ(first->GetCables()[2].mOtherNode, mast);
    EXPECT_TRUE(second->GetCables().empty());
    EXPECT_TRUE(mast->GetCables().empty());
    EXPECT_EQ(VWallmarkManager::GlobalManager().GetLiveCount(), 3);
    EXPECT_FLOAT_EQ(first->GetCables()[0].mLength, 200.0f);
}

// The sag is a twentieth of the length here, 200 / 20 = 10, and the centre lies that far below the
// midpoint, at 100 - 10 = 90. With equal ends there is no direction to build axes from, so the
// call returns false.
TEST(WireCable, AHorizontalCableOfLength200SagsTenAndOneOfNoLengthDrawsNothing)
{
    VisVector_cl centre;
    VisMatrix3x3_cl orientation;
    ASSERT_TRUE(cWireNode::CableQuad(VisVector_cl(0.0f, 0.0f, 100.0f), VisVector_cl(200.0f, 0.0f, 100.0f), centre,
                                     orientation));
    EXPECT_FLOAT_EQ(centre.x, 100.0f);
    EXPECT_FLOAT_EQ(centre.z, 90.0f);
    // Columns: side (vertical axis x half), half length, sag along the upward normal.
    EXPECT_FLOAT_EQ(orientation(1, 0), 100.0f);
    EXPECT_FLOAT_EQ(orientation(0, 1), 100.0f);
    EXPECT_FLOAT_EQ(orientation(2, 2), 10.0f);
    EXPECT_FALSE(cWireNode::CableQuad(VisVector_cl(5.0f, 5.0f, 5.0f), VisVector_cl(5.0f, 5.0f, 5.0f), centre,
                                      orientation));
}

TEST_F(WireFixture, AKilledPoleDropsItsEndsWhichSwingDownTenDegreesASecondAndShrinkToHalf)
{
    cWireNode* first = MakeNode(0.0f, 1, "2", "Mast");
    cWireNode* second = MakeNode(400.0f, 2, "", "Mast");
    ASSERT_TRUE(first && second);
    FinishLoad();
    first->BuildCablesOnce();
    ASSERT_EQ(first->GetCables().size(), 1u);
    // The second pole dies: end B of the first pole's cable falls about end A.
    second->DropCables();
    EXPECT_EQ(first->GetCables()[0].mFlags, cCableSegment::FLAG_B_FALLS);
    // Copied by value so that later checks compare the fixed end with where it was before the
    // fall.
    const VisVector_cl endA = first->GetCables()[0].mEndA;
    for (int frame = 0; frame < 20; ++frame)
        first->UpdateFallingCables(0.05f);
    const cCableSegment& cable = first->GetCables()[0];
    // One second: ten degrees down, at 0.9 of the length (no ground here: nothing lands).
    const float length = 400.0f * 0.9f;
    // With a length of 360, the end should be about 354.5 out and 62.5 down. The tolerance leaves
    // room for moving in 20 steps of 0.05 rather than in one turn.
    EXPECT_NEAR(cable.mEndB.x - endA.x, length * std::cos(10.0f * 3.14159265f / 180.0f), 1.5f);
    EXPECT_NEAR(endA.z - cable.mEndB.z, length * std::sin(10.0f * 3.14159265f / 180.0f), 1.5f);
    EXPECT_EQ(cable.mEndA.z, endA.z);
    // Five more seconds make six in all. Losing a tenth each second would leave 0.4 of the length,
    // or 160, so finding 200 shows that shrinking stops at half.
    for (int frame = 0; frame < 100; ++frame)
        first->UpdateFallingCables(0.05f);
    const VisVector_cl span = first->GetCables()[0].mEndB - first->GetCables()[0].mEndA;
    EXPECT_NEAR(std::sqrt(span.x * span.x + span.y * span.y + span.z * span.z), 200.0f, 1.0f);
    EXPECT_NE(first->GetCables()[0].mWallmark, nullptr);
}

TEST_F(WireFixture, ACableHangingStraightDownStopsAndBothEndsDownTakeItsQuad)
{
    cWireNode* first = MakeNode(0.0f, 1, "2", "Mast");
    cWireNode* second = MakeNode(400.0f, 2, "", "Mast");
    ASSERT_TRUE(first && second);
    FinishLoad();
    first->BuildCablesOnce();
    first->DropCables();
    second->DropCables();
    // The loop reads the flags through this reference, so it depends on UpdateFallingCables not
    // adding or erasing cables, which could move the vector's storage.
    const cCableSegment& cable = first->GetCables()[0];
    EXPECT_EQ(cable.mFlags, cCableSegment::FLAG_A_FALLS | cCableSegment::FLAG_B_FALLS);
    // The cap of 2000 frames is 100 seconds of falling; a cable that never settles then fails the
    // flag check instead of hanging the test.
    for (int frame = 0; frame < 2000 && (cable.mFlags & 3) != 0; ++frame)
        first->UpdateFallingCables(0.05f);
    // Both ends turn the same way about each other until the cable hangs: it stays drawn.
    EXPECT_EQ(cable.mFlags, cCableSegment::FLAGS_BOTH_DOWN);
    EXPECT_NE(cable.mWallmark, nullptr);
}

TEST_F(WireFixture, NodesAtIdZeroAreNumberedAfterTheHighestAndAHandEditedIdGoesBack)
{
    cWireNode* numbered = MakeNode(0.0f, 5, "");
    cWireNode* a = MakeNode(100.0f, 0, "5");
    cWireNode* b = MakeNode(200.0f, 0, "");
    ASSERT_TRUE(numbered && a && b);
    // The highest id is 5, so the two nodes at zero become 6 and 7. The rebuild also empties a's
    // link list.
    WireNodes_RebuildLinks();
    EXPECT_EQ(a->mID, 6u);
    EXPECT_EQ(b->mID, 7u);
    EXPECT_TRUE(a->mLinkList.IsEmpty());
    EXPECT_EQ(a->GetAssignedID(), 6);
    ASSERT_TRUE(a->SetVariable("mID", "9"));
    // SetVariable alone leaves the 9 in place; it is this message that restores the assigned id.
    // The property name is sent in different case from the variable, and still has to match.
    a->MessageFunction(VIS_MSG_EDITOR_PROPERTY_CHANGED, reinterpret_cast<intptr_t>("mId"), 0);
    EXPECT_EQ(a->mID, 6u);
    // A copy carrying an id already used takes 0, to be numbered again.
    ASSERT_TRUE(b->SetVariable("mID", "5"));
    b->MessageFunction(VIS_MSG_EDITOR_RESET_SAVE_ID, 1, 0);
    EXPECT_EQ(b->mID, 0u);
}

TEST_F(WireFixture, ARemovedNodeLeavesNoLinkOrCableEndAndItsNeighbourStillDies)
{
    cWireNode* first = MakeNode(0.0f, 1, "2,3");
    cWireNode* second = MakeNode(200.0f, 2, "");
    cWireNode* third = MakeNode(-200.0f, 3, "");
    ASSERT_TRUE(first && second && third);
    FinishLoad();
    first->BuildCablesOnce();
    // Destroyed while the first node still holds cables towards it. The updates that follow must
    // cope with an end whose node is gone.
    Destroy(second);
    EXPECT_EQ(first->GetLinks(), (std::vector<cWireNode*>{third}));
    third->DropCables();
    first->DropCables();
    for (int frame = 0; frame < 40; ++frame)
        first->UpdateFallingCables(0.05f);
    Destroy(first);
    EXPECT_TRUE(third->GetLinks().empty());
    // Two neighbours with two shared points each gave four cables; destroying their holder must
    // release every wallmark, including those of ends that were falling.
    EXPECT_EQ(VWallmarkManager::GlobalManager().GetLiveCount(), 0);
}

// Uses the shared manager without the fixture, so it is emptied before the count and again after
// it. The Add past CAPACITY must return null rather than replace a record.
TEST(WireManager, HoldsOneThousandTwentyFourNodesAndRefusesTheNext)
{
    auto& manager = tComponentManager2<cWireComponent>::Instance();
    EXPECT_STREQ(manager.GetName(), "Wire");
    manager.Reset();
    for (uint32_t i = 0; i < cWireComponent::CAPACITY; ++i)
        ASSERT_NE(manager.Add(nullptr), nullptr) << i;
    EXPECT_EQ(manager.Add(nullptr), nullptr);
    manager.Reset();
}
