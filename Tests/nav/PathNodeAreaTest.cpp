#include "ai/units/AiUnitTestSupport.h"

#include "ai/nav/cAiPathAreaNode.h"
#include "ai/nav/cRoutePointList.h"
#include "core/cMersenneTwister.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Chains of hand-placed nodes; the nodes jitter nothing and keep their points off the ground.
class PathNodeArea : public AiUnitFixture
{
protected:
    PathNodeArea() : AiUnitFixture("") {}

    void SetUp() override
    {
        AiUnitFixture::SetUp();
        cMersenneTwister::Global().Seed(5489u);
    }

    cAiPathAreaNode* Node(const char* key, float x, float y, float radius = 100.0f)
    {
        auto* node = Create<cAiPathAreaNode>("cAiPathAreaNode", VisVector_cl(x, y, 0.0f));
        if (!node)
            return nullptr;
        node->SetObjectKey(key);
        node->mRadius = radius;
        node->mIgnoreRandom = 1;
        node->mFollowTerrain = 0;
        node->InitFunction();
        return node;
    }

    static float Ground(const VisVector_cl& a, const VisVector_cl& b) { return std::hypot(a.x - b.x, a.y - b.y); }
};
}

// Chains keep the order in which their nodes registered; a node whose key changes leaves
// its chain for another, and every node takes the radius of its chain's first node.
TEST_F(PathNodeArea, ChainsKeepRegistrationOrderAndTheFirstNodesRadius)
{
    cAiPathAreaNode* b = Node("Chain", 0.0f, 0.0f, 40.0f);
    cAiPathAreaNode* a = Node("Chain", 500.0f, 0.0f, 90.0f);
    cAiPathAreaNode* c = Node("Chain", 1000.0f, 0.0f, 70.0f);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(b->GetChain(), (std::vector<cAiPathAreaNode*>{b, a, c}));
    EXPECT_EQ(b->GetGroupIndex(), 0);
    EXPECT_EQ(a->GetGroupIndex(), 1);
    EXPECT_EQ(c->GetGroupIndex(), 2);
    for (const cAiPathAreaNode* node : {a, b, c})
        EXPECT_EQ(node->mRadius, 40.0f);

    a->SetObjectKey("Other");
    a->EditorThinkFunction();
    EXPECT_EQ(b->GetChain(), (std::vector<cAiPathAreaNode*>{b, c}));
    EXPECT_EQ(c->GetGroupIndex(), 1);
    EXPECT_EQ(a->GetChain(), (std::vector<cAiPathAreaNode*>{a}));
    EXPECT_EQ(a->GetGroupIndex(), 0);

    Destroy(b);
    EXPECT_EQ(c->GetChain(), (std::vector<cAiPathAreaNode*>{c}));
    EXPECT_EQ(c->GetGroupIndex(), 0);
    EXPECT_EQ(c->mRadius, 40.0f) << "the radius it took stays with it as the chain's first";
}

// A node stands for the corridor from itself on: a point beside the first segment only is
// inside for the first node and outside for the second, with any margin.
TEST_F(PathNodeArea, TheCorridorRunsFromTheNodeOnward)
{
    cAiPathAreaNode* n0 = Node("Corridor", 0.0f, 0.0f);
    cAiPathAreaNode* n1 = Node("Corridor", 1000.0f, 0.0f);
    cAiPathAreaNode* n2 = Node("Corridor", 1000.0f, 1000.0f);
    ASSERT_TRUE(n0 && n1 && n2);
    struct cCase
    {
        VisVector_cl point;
        bool inside0;
        bool inside1;
    };
    const cCase cases[] = {
        {VisVector_cl(500.0f, 50.0f, 0.0f), true, false},       // beside segment 0 only
        {VisVector_cl(1050.0f, 500.0f, 0.0f), true, true},      // beside segment 1
        {VisVector_cl(1000.0f, 1080.0f, 0.0f), true, true},     // round the last node
        {VisVector_cl(500.0f, 150.0f, 0.0f), false, false},     // outside the width
        {VisVector_cl(-150.0f, 0.0f, 0.0f), false, false},      // before the start
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(n0->IsInside(c.point), c.inside0);
        EXPECT_EQ(n1->IsInside(c.point), c.inside1);
        for (float margin : {-500.0f, 0.0f, 500.0f})
            EXPECT_EQ(n0->IsInsideWithMargin(c.point, margin), c.inside0);
    }
    VisVector_cl nearest;
    EXPECT_TRUE(n0->GetNearestPointInside(VisVector_cl(500.0f, 60.0f, 0.0f), nearest));
    EXPECT_NEAR(nearest.y, 0.0f, 1e-3f);
    EXPECT_FALSE(n0->GetNearestPointInside(VisVector_cl(500.0f, 0.0f, 0.0f), nearest)) << "on the centre line";
    EXPECT_EQ(n0->FindNearestPathPosition(VisVector_cl(1200.0f, 250.0f, 0.0f)), 1.25f);
    EXPECT_EQ(n0->FindFarthestNode(VisVector_cl(0.0f, 0.0f, 0.0f)), 2.0f);
}

// Routes walk the nodes between the two positions and end at the target, moved by at most 50
// in x and y while that stays inside; an empty chain plans nothing; a long walk is cut short.
TEST_F(PathNodeArea, RoutesWalkTheNodesAndEndNearTheTarget)
{
    cAiPathAreaNode* n0 = Node("Walk", 0.0f, 0.0f);
    ASSERT_NE(Node("Walk", 1000.0f, 0.0f), nullptr);
    ASSERT_NE(Node("Walk", 1000.0f, 0.0f), nullptr) << "a segment of length 0 is skipped";
    ASSERT_NE(Node("Walk", 1000.0f, 1000.0f), nullptr);
    ASSERT_NE(n0, nullptr);
    for (int seed = 1; seed <= 20; ++seed)
    {
        cMersenneTwister::Global().Seed(static_cast<uint32_t>(seed));
        cRoutePointList route;
        ASSERT_TRUE(n0->PlanRouteBetween(0.0f, 2.5f, route, 0));
        ASSERT_EQ(route.GetCount(), 3u);
        EXPECT_EQ(route.GetPoint(0)->mPosition.x, 1000.0f);
        const VisVector_cl& end = route.GetPoint(2)->mPosition;
        EXPECT_GE(end.x, 1000.0f);
        EXPECT_LE(end.x, 1050.0f);
        EXPECT_GE(end.y, 500.0f);
        EXPECT_LE(end.y, 550.0f);
        EXPECT_TRUE(n0->IsInside(end));
    }
    cRoutePointList back;
    ASSERT_TRUE(n0->PlanRouteBetween(3.0f, 0.0f, back, 0));
    EXPECT_EQ(back.GetPoint(0)->mPosition.y, 1000.0f);

    cAiPathAreaNode* lone = Node("", 0.0f, 0.0f);
    ASSERT_NE(lone, nullptr);
    cRoutePointList none;
    EXPECT_FALSE(lone->PlanRouteBetween(0.0f, 1.0f, none, 0)) << "a node without a chain";
    EXPECT_EQ(none.GetCount(), 0u);

    for (int i = 0; i < 200; ++i)
        ASSERT_NE(Node("Long", static_cast<float>(i) * 300.0f, 0.0f), nullptr);
    cRoutePointList longWalk;
    ASSERT_TRUE(cAiPathAreaNode::GetGroup("Long").front()->PlanRouteBetween(0.0f, 199.0f, longWalk, 1));
    EXPECT_EQ(longWalk.GetCount(), cAiPathAreaNode::MAX_WALK_POINTS + 1);
}

// A looped chain walks the shorter way round; an open one never wraps.
TEST_F(PathNodeArea, LoopsWrapTheShorterWay)
{
    std::vector<cAiPathAreaNode*> ring;
    for (int i = 0; i < 6; ++i)
    {
        const float angle = static_cast<float>(i) * 3.14159265f / 3.0f;
        ring.push_back(Node("Ring", 1000.0f * std::cos(angle), 1000.0f * std::sin(angle)));
        ASSERT_NE(ring.back(), nullptr);
    }
    ring[0]->mLoop = 1;
    cRoutePointList route;
    ASSERT_TRUE(ring[0]->PlanRouteBetween(0.0f, 5.0f, route, 0));
    ASSERT_EQ(route.GetCount(), 2u) << "back over the seam: the start node, then the target";
    EXPECT_LT(Ground(route.GetPoint(1)->mPosition, ring[5]->GetPosition()), 75.0f);
    ring[0]->mLoop = 0;
    ASSERT_TRUE(ring[0]->PlanRouteBetween(0.0f, 5.0f, route, 0));
    EXPECT_EQ(route.GetCount(), 5u);
    EXPECT_TRUE(ring[0]->IsNearPathEnd(ring[5]->GetPosition(), 0.1f));
    EXPECT_FALSE(ring[0]->IsNearPathEnd(ring[1]->GetPosition(), 0.1f));
    EXPECT_EQ(ring[0]->GetFarPathEnd(ring[0]->GetPosition()), 5);
    EXPECT_EQ(ring[0]->GetFarPathEnd(ring[5]->GetPosition()), 0);
}

// In the editor, scaling one node sets the radius of its whole chain, and a node's changed
// debug settings are copied to every node of the chain on the first node's tick.
TEST_F(PathNodeArea, EditorScaleAndDebugSettingsSpreadOverTheChain)
{
    cAiPathAreaNode* first = Node("Edited", 0.0f, 0.0f);
    cAiPathAreaNode* second = Node("Edited", 500.0f, 0.0f);
    cAiPathAreaNode* third = Node("Edited", 1000.0f, 0.0f);
    ASSERT_TRUE(first && second && third);
    for (cAiPathAreaNode* node : {first, second, third})
        node->SetScaling(VisVector_cl(100.0f, 0.0f, 0.0f));    // their radius of 100
    // The scaled node hands the scale on and takes its chain's radius back at once; the chain
    // has the new radius once the first node has ticked and each other node ticked after it.
    second->SetScaling(VisVector_cl(2.0f, 2.0f, 1.0f));
    second->EditorThinkFunction();
    EXPECT_FLOAT_EQ(second->mRadius, 100.0f);
    first->EditorThinkFunction();
    third->EditorThinkFunction();
    second->EditorThinkFunction();
    for (const cAiPathAreaNode* node : {first, second, third})
    {
        EXPECT_FLOAT_EQ(node->mRadius, 3.0f);
        EXPECT_FLOAT_EQ(node->GetScaling().x, 1.0f) << "the scale goes back to 1 in the same tick";
    }

    ASSERT_TRUE(third->SetVariable("mDebugText", "kanyar"));
    ASSERT_TRUE(third->SetVariable("mDebugDisplay", "True"));
    third->MessageFunction(VIS_MSG_EDITOR_PROPERTY_CHANGED, reinterpret_cast<intptr_t>("mDebugText"), 0);
    second->EditorThinkFunction();
    EXPECT_STREQ(second->mDebugText.AsChar(), "") << "only the chain's first node copies";
    first->EditorThinkFunction();
    for (const cAiPathAreaNode* node : {first, second})
    {
        EXPECT_STREQ(node->mDebugText.AsChar(), "kanyar");
        EXPECT_EQ(node->mDebugDisplay, 1);
    }
}

// A random point lies within this node's radius of some node of the chain; the chain starts
// at its first node.
TEST_F(PathNodeArea, RandomPointsLieAroundTheChainsNodesAndTheStartIsItsFirstNode)
{
    cAiPathAreaNode* first = Node("Random", 0.0f, 0.0f, 50.0f);
    cAiPathAreaNode* second = Node("Random", 1000.0f, 0.0f, 50.0f);
    ASSERT_TRUE(first && second);
    bool near[2] = {false, false};
    for (int i = 0; i < 64; ++i)
    {
        VisVector_cl point;
        ASSERT_TRUE(second->GetRandomPoint(point));
        const float toFirst = Ground(point, first->GetPosition());
        const float toSecond = Ground(point, second->GetPosition());
        EXPECT_TRUE(toFirst <= 50.0f + 1e-3f || toSecond <= 50.0f + 1e-3f) << point.x << " " << point.y;
        near[toFirst <= 50.0f + 1e-3f ? 0 : 1] = true;
        EXPECT_FLOAT_EQ(point.w, 1.0f);
    }
    EXPECT_TRUE(near[0] && near[1]) << "every node of the chain is drawn";
    EXPECT_FLOAT_EQ(second->GetStartPoint().x, 0.0f);
    EXPECT_FLOAT_EQ(first->GetStartPoint().x, 0.0f);
}
