#include "ai/units/UnitLifeFixture.h"

#include "ai/units/cAiUnit.h"
#include "ai/nav/cDriver.h"
#include "ai/nav/cTrafficComponent.h"
#include "ai/nav/cTrafficNode.h"
#include "core/cMersenneTwister.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace
{
class TrafficNodes : public UnitLifeFixture
{
protected:
    TrafficNodes() : UnitLifeFixture("") {}

    void SetUp() override
    {
        UnitLifeFixture::SetUp();
        cMersenneTwister::Global().Seed(5489u);
    }

    cTrafficNode* Node(unsigned id, const char* links = "", const VisVector_cl& at = VisVector_cl(0.0f, 0.0f, 0.0f))
    {
        auto* node = Create<cTrafficNode>("Traffic_Node", at);
        if (!node)
            return nullptr;
        node->mID = id;
        node->mLinkList = links;
        node->OnSceneVariablesApplied();    // as loaded with these values
        return node;
    }

    static bool Linked(const cTrafficNode& from, const cTrafficNode* to)
    {
        const auto& links = from.GetLinks();
        return std::count(links.begin(), links.end(), to) == 1;
    }
};
}

// Nodes without an id are numbered after the highest one, in creation order.
TEST_F(TrafficNodes, UnnumberedNodesAreNumberedAfterTheHighestId)
{
    cTrafficNode* nodes[] = {Node(3), Node(0, "3"), Node(7), Node(0)};
    for (cTrafficNode* node : nodes)
        ASSERT_NE(node, nullptr);
    cTrafficNode::RebuildLinks();
    EXPECT_EQ(nodes[0]->mID, 3u);
    EXPECT_EQ(nodes[1]->mID, 8u);
    EXPECT_EQ(nodes[2]->mID, 7u);
    EXPECT_EQ(nodes[3]->mID, 9u);
    EXPECT_STREQ(nodes[1]->mLinkList.AsChar(), "") << "a freshly numbered node starts without links";
    EXPECT_EQ(nodes[1]->GetAssignedID(), 8);
}

// Link texts: empty parts and parts that are no number are skipped, links go both ways, a
// node listing itself links once, and a rebuild never removes a link.
TEST_F(TrafficNodes, LinkTextsLinkBothWaysAndOnlyGrow)
{
    cTrafficNode* n1 = Node(1, "2");
    cTrafficNode* n2 = Node(2);
    cTrafficNode* n3 = Node(3);
    cTrafficNode* n4 = Node(4, "1,2,,3,x,42");
    cTrafficNode* n5 = Node(5, ",5");
    cTrafficNode* n6 = Node(6, ",5");
    ASSERT_TRUE(n1 && n2 && n3 && n4 && n5 && n6);
    cTrafficNode::RebuildLinks();

    EXPECT_TRUE(Linked(*n1, n2) && Linked(*n2, n1)) << "listed on one side only";
    for (cTrafficNode* other : {n1, n2, n3})
    {
        EXPECT_TRUE(Linked(*n4, other));
        EXPECT_TRUE(Linked(*other, n4));
    }
    EXPECT_EQ(n4->GetLinks().size(), 3u);
    EXPECT_TRUE(Linked(*n5, n5)) << "its own id, once";
    EXPECT_TRUE(Linked(*n6, n5));
    EXPECT_EQ(n5->GetLinks().size(), 2u);

    n4->mLinkList = "1";
    cTrafficNode::RebuildLinks();
    EXPECT_TRUE(Linked(*n4, n3)) << "an id taken out of the text keeps its link";

    Destroy(n2);
    EXPECT_FALSE(std::count(n1->GetLinks().begin(), n1->GetLinks().end(), n2)) << "a gone node leaves no link";
}

// With links to A, B and C and B behind, A and C come up evenly; a single link is taken even
// when it leads back.
TEST_F(TrafficNodes, TheNextNodeIsAnEvenPickAmongTheOtherLinks)
{
    cTrafficNode* hub = Node(1, "2,3,4");
    cTrafficNode* a = Node(2);
    cTrafficNode* b = Node(3);
    cTrafficNode* c = Node(4);
    cTrafficNode* end = Node(5, "3");
    ASSERT_TRUE(hub && a && b && c && end);
    cTrafficNode::RebuildLinks();
    std::map<const cTrafficNode*, int> picks;
    constexpr int DRAWS = 10000;
    for (int i = 0; i < DRAWS; ++i)
        ++picks[hub->PickNextLink(b)];
    EXPECT_EQ(picks.count(b), 0u);
    for (const cTrafficNode* other : {a, c})
    {
        EXPECT_GE(picks[other], DRAWS * 45 / 100);
        EXPECT_LE(picks[other], DRAWS * 55 / 100);
    }
    EXPECT_EQ(end->PickNextLink(b), b);
    EXPECT_EQ(Node(6)->PickNextLink(nullptr), nullptr) << "no links: the traffic stops";
}

// A standing unit drives to the next node itself; one still driving gets the node's point in
// the right-hand lane, 20 beside the line it drives along.
TEST_F(TrafficNodes, UnitsDriveToTheNextNodeInTheRightHandLane)
{
    cTrafficNode* start = Node(1, "2", VisVector_cl(0.0f, 0.0f, 0.0f));
    cTrafficNode* next = Node(2, "3", VisVector_cl(1000.0f, 0.0f, 0.0f));
    cTrafficNode* after = Node(3, "", VisVector_cl(1000.0f, 1000.0f, 0.0f));
    ASSERT_TRUE(start && next && after);
    cTrafficNode::RebuildLinks();
    cUnitDesc car;
    car.className = "cMachineGunAI";
    car.team = "Civil";
    cAiUnit* unit = Live(car);
    ASSERT_NE(unit, nullptr);
    cDriver* driver = unit->GetDriver();
    ASSERT_NE(driver, nullptr);
    cTrafficComponent* traffic = unit->AddTrafficComponent();
    ASSERT_NE(traffic, nullptr);
    traffic->SetCurrentNode(start);
    driver->GetRoute().Clear();

    traffic->DriveToNextNode();
    ASSERT_EQ(driver->GetRoute().GetCount(), 1u);
    EXPECT_EQ(driver->GetRoute().GetPoint(0)->mPosition.x, 1000.0f);
    EXPECT_EQ(driver->GetRoute().GetPoint(0)->mPosition.y, 0.0f);
    EXPECT_EQ(traffic->GetCurrentNode(), next);
    EXPECT_EQ(traffic->GetPreviousNode(), start);

    traffic->DriveToNextNode();
    ASSERT_EQ(driver->GetRoute().GetCount(), 2u);
    const VisVector_cl& lane = driver->GetRoute().GetPoint(1)->mPosition;
    // Driving north from (1000, 0): the right hand lies east.
    EXPECT_NEAR(lane.x, 1020.0f, 1e-3f);
    EXPECT_NEAR(lane.y, 1000.0f, 1e-3f);
    EXPECT_EQ(traffic->GetCurrentNode(), after);

    traffic->DriveToNextNode();
    EXPECT_EQ(driver->GetRoute().GetCount(), 2u) << "two points left: nothing added";

    Destroy(after);
    EXPECT_EQ(traffic->GetCurrentNode(), nullptr) << "a gone node stops its traffic";
    driver->GetRoute().Clear();
    traffic->DriveToNextNode();
    EXPECT_EQ(driver->GetRoute().GetCount(), 0u);
}

// Once hit, a traffic unit flees at triple speed and dies after ten seconds of it.
TEST_F(TrafficNodes, AFleeingUnitRunsAtTripleSpeedThenDies)
{
    cUnitDesc desc;
    desc.className = "cMachineGunAI";
    desc.team = "Civil";
    cAiUnit* unit = Live(desc);
    ASSERT_NE(unit, nullptr);
    cTrafficComponent* traffic = unit->AddTrafficComponent();
    ASSERT_NE(traffic, nullptr);
    traffic->OnDamaged();
    ASSERT_TRUE(traffic->IsFleeing());
    for (int i = 0; i < 190; ++i)
        traffic->Update(0.05f);
    Deliver();
    EXPECT_EQ(unit->GetDriver()->GetSpeedMultiplier(), cTrafficComponent::FLEE_SPEED_MULTIPLIER);
    EXPECT_GT(unit->GetHP(), 0.0f) << "nine and a half seconds";
    for (int i = 0; i < 30; ++i)
        traffic->Update(0.05f);
    Deliver();
    EXPECT_EQ(unit->GetHP(), 0.0f);
    EXPECT_GE(StepsUntil([&] { return !unit->IsAlive(); }, 20), 0) << "and dies of it";
}

// Ids are never edited by hand, and a copy carrying another node's id is numbered afresh.
TEST_F(TrafficNodes, HandEditedIdsAreUndoneAndCopiesRenumbered)
{
    cTrafficNode* original = Node(4);
    cTrafficNode* other = Node(6);
    ASSERT_TRUE(original && other);
    cTrafficNode::RebuildLinks();
    ASSERT_TRUE(original->SetVariable("mID", "11"));
    original->MessageFunction(VIS_MSG_EDITOR_PROPERTY_CHANGED, reinterpret_cast<intptr_t>("mid"), 0);
    EXPECT_EQ(original->mID, 4u);

    cTrafficNode* copy = Node(4, "6");
    ASSERT_NE(copy, nullptr);
    other->MessageFunction(VIS_MSG_EDITOR_RESET_SAVE_ID, 1, 0);
    EXPECT_EQ(other->mID, 6u) << "its id is its own";
    copy->MessageFunction(VIS_MSG_EDITOR_RESET_SAVE_ID, 1, 0);
    EXPECT_EQ(copy->mID, 0u);
    copy->MessageFunction(VIS_MSG_EDITOR_PROPERTY_CHANGED, reinterpret_cast<intptr_t>("mLinkList"), 0);
    ASSERT_TRUE(cTrafficNode::sLinksDirty);
    copy->EditorThinkFunction();
    EXPECT_FALSE(cTrafficNode::sLinksDirty);
    EXPECT_EQ(copy->mID, 7u);
}
