#include "ai/units/AiUnitTestSupport.h"

#include "MyGameManager.h"

#include "ai/nav/cAiCircleArea.h"
#include "ai/nav/cAiCoverPin.h"
#include "ai/nav/cAiCrossArea.h"
#include "ai/nav/cAiRectArea.h"
#include "ai/nav/cCircleRingArea.h"
#include "ai/nav/cQuadRingArea.h"
#include "ai/nav/cStandingArea.h"
#include "ai/nav/cAiPathAreaNode.h"
#include "ai/nav/cCoverData.h"
#include "ai/nav/cCoverHelper.h"
#include "ai/nav/cDriver.h"
#include "ai/nav/cRoutePointList.h"
#include "ai/nav/cSplinePathArea.h"
#include "ai/nav/cTrafficNode.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/cStaticBaseEntity.h"
#include "entities/cVornHelper.h"

#include "Vision/VDynamicMesh.h"
#include "Vision/VModelTable.h"
#include "Vision/VRecorder.h"
#include "Vision/VisPath_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/VisDrawList_cl.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/Vision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr const char* SANDBAG = "data\\level\\asset\\objects\\sandbag.Model";
const VColorRef ENTRY_RED(255, 0, 0, 0);
const VColorRef SHOOT_GREEN(0, 255, 0, 0);
const VColorRef FLEE_BLUE(0, 0, 255, 0);
const VColorRef PLAIN_WHITE(255, 255, 255, 0);
const VColorRef RESERVED_PURPLE(255, 0, 255, 0);
constexpr int SMALL_RING = 12;   // lines of a circle of a small radius

// Editor drawing read back from the frame's draw list; a camera looks down on the origin
// so texts at world points land on the screen.
class EditorDrawing : public AiUnitFixture
{
protected:
    EditorDrawing() : AiUnitFixture("") {}

    void SetUp() override
    {
        AiUnitFixture::SetUp();
        Vision::SetEditorState(true, 1);
        VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
        mHadCamera = context->HasCamera();
        mCameraPosition = context->GetCameraPosition();
        mCameraRotation = context->GetCameraRotation();
        // Forward (x) straight down, so everything near the origin is in view.
        VisMatrix3x3_cl down;
        down.SetColumn(0, VisVector_cl(0.0f, 0.0f, -1.0f, 0.0f));
        down.SetColumn(1, VisVector_cl(0.0f, 1.0f, 0.0f, 0.0f));
        down.SetColumn(2, VisVector_cl(1.0f, 0.0f, 0.0f, 0.0f));
        context->SetCamera(VisVector_cl(0.0f, 0.0f, 2000.0f), down);
        VisDrawList_cl::Frame().Clear();
    }
    void TearDown() override
    {
        VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
        context->SetCamera(mCameraPosition, mCameraRotation);
        if (!mHadCamera)
            context->ClearCamera();
        Vision::SetEditorState(false, 0);
        VisDrawList_cl::Frame().Clear();
        AiUnitFixture::TearDown();
    }

    static int Lines(VColorRef color)
    {
        int count = 0;
        for (int i = 0; i < VisDrawList_cl::Frame().GetLineCount(); ++i)
            count += VisDrawList_cl::Frame().GetLine(i)->mColor == color ? 1 : 0;
        return count;
    }
    static int AllLines() { return VisDrawList_cl::Frame().GetLineCount(); }
    static std::vector<std::string> Texts()
    {
        std::vector<std::string> texts;
        for (int i = 0; i < VisDrawList_cl::Frame().GetItemCount(); ++i)
            if (const VisDrawItem2D* item = VisDrawList_cl::Frame().GetItem(i);
                item->mKind == VisDrawItem2D::KIND_TEXT)
                texts.emplace_back(item->mText.AsChar());
        return texts;
    }
    // Lines of that colour from a to b (either way round).
    static int LinesBetween(const VisVector_cl& a, const VisVector_cl& b, VColorRef color)
    {
        auto same = [](const VisVector_cl& p, const VisVector_cl& q)
        { return std::fabs(p.x - q.x) < 1e-3f && std::fabs(p.y - q.y) < 1e-3f && std::fabs(p.z - q.z) < 1e-3f; };
        int count = 0;
        for (int i = 0; i < VisDrawList_cl::Frame().GetLineCount(); ++i)
        {
            const VisDebugLine* line = VisDrawList_cl::Frame().GetLine(i);
            if (line->mColor == color &&
                ((same(line->mStart, a) && same(line->mEnd, b)) || (same(line->mStart, b) && same(line->mEnd, a))))
                ++count;
        }
        return count;
    }

    cStaticBaseEntity* Sandbag(const VisVector_cl& position)
    {
        auto* entity = Create<cStaticBaseEntity>("cStaticBaseEntity", position);
        if (!entity)
            return nullptr;
        entity->cPhysXEntity::SetModelFile(SANDBAG);
        if (!entity->CreateCoverSet())
            return nullptr;
        const float matrix[16] = {1, 0, 0, position.x, 0, 1, 0, position.y, 0, 0, 1, position.z, 0, 0, 0, 1};
        entity->GetCoverPoints()->SetTransform(matrix);
        Registry()->AddCoverEntity(entity);
        return entity;
    }

    bool mHadCamera = false;
    VisVector_cl mCameraPosition;
    VisMatrix3x3_cl mCameraRotation;
};
}  // namespace

// Every node is a ring in the colour of its first kind (entry, shoot, flee) with its number,
// a reserved node a second ring, a facing a short line; every edge a white line in 2 parts.
TEST_F(EditorDrawing, CoverDataDrawsNodesByKindReservationsFacingsAndEdges)
{
    cStaticBaseEntity* sandbag = Sandbag(VisVector_cl(100.0f, 50.0f, 0.0f));
    ASSERT_NE(sandbag, nullptr);
    cCoverData& cover = *sandbag->GetCoverPoints();
    ASSERT_EQ(cover.GetNodeCount(), 12);
    // Lines a colour should get: a ring of 12 per node and 2 per facing of its nodes.
    int expected[4] = {};   // entry, shoot, flee, plain
    for (int i = 0; i < cover.GetNodeCount(); ++i)
    {
        const int flags = cover.GetNode(i).mFlags;
        const int kind = flags & cnf_Entry ? 0 : flags & cnf_Shoot ? 1 : flags & cnf_Flee ? 2 : 3;
        expected[kind] += SMALL_RING + (cover.GetNode(i).mHasFacing ? 2 : 0);
    }
    ASSERT_GT(expected[0], 0);
    cAiUnit* sitter = MakeUnit(cUnitDesc());
    ASSERT_NE(sitter, nullptr);
    cover.Reserve(3, sitter);

    cover.DebugDraw();
    EXPECT_EQ(Lines(RESERVED_PURPLE), SMALL_RING);
    EXPECT_EQ(Lines(ENTRY_RED), expected[0]);
    EXPECT_EQ(Lines(SHOOT_GREEN), expected[1]);
    EXPECT_EQ(Lines(FLEE_BLUE), expected[2]);
    EXPECT_EQ(Lines(PLAIN_WHITE), expected[3] + 2 * cover.GetEdgeCount());
    // An edge runs between its two nodes' world places in two halves.
    const cCoverEdge& edge = cover.GetEdge(0);
    const VisVector_cl from = cover.GetNodeWorldPosition(edge.mFrom);
    const VisVector_cl to = cover.GetNodeWorldPosition(edge.mTo);
    const VisVector_cl middle((from.x + to.x) * 0.5f, (from.y + to.y) * 0.5f, (from.z + to.z) * 0.5f);
    EXPECT_GE(LinesBetween(from, middle, PLAIN_WHITE), 1);
    EXPECT_GE(LinesBetween(middle, to, PLAIN_WHITE), 1);
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), 12u);
    EXPECT_EQ(texts.front(), "0");
    EXPECT_EQ(texts.back(), "11");

    // A gone occupant is no reservation; outside the editor only the numbers show.
    VisDrawList_cl::Frame().Clear();
    Destroy(sitter);
    cover.DebugDraw();
    EXPECT_EQ(Lines(RESERVED_PURPLE), 0);
    VisDrawList_cl::Frame().Clear();
    Vision::SetEditorState(false, 0);
    cover.DebugDraw();
    EXPECT_EQ(AllLines(), 0);
    EXPECT_EQ(Texts().size(), 12u);
    EXPECT_EQ(cover.GetDebugDrawCount(), 3u);
}

// A moved pin rings every entry node: blue where it links, cyan elsewhere; a pin that did
// not move draws nothing.
TEST_F(EditorDrawing, AMovedPinRingsTheEntriesItCouldLinkTo)
{
    cStaticBaseEntity* sandbag = Sandbag(VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(sandbag, nullptr);
    std::vector<VisVector_cl> entries;
    sandbag->GetCoverPoints()->CollectEntryPositions(entries);
    ASSERT_GE(entries.size(), 2u);
    auto* pin = Create<cAiCoverPin>("cAiCoverPin", VisVector_cl(62.0f, 15.1f, 0.0f));   // 30 from entry (32, 15.1)
    ASSERT_NE(pin, nullptr);
    pin->UpdateLink();
    ASSERT_EQ(pin->GetLinkedCover().Get(), sandbag);
    const int blue = Lines(VColorRef(0, 0, 255, 255)) / SMALL_RING;
    const int cyan = Lines(VColorRef(0, 255, 255, 255)) / SMALL_RING;
    EXPECT_EQ(blue, 1);
    EXPECT_EQ(blue + cyan, static_cast<int>(entries.size()));

    VisDrawList_cl::Frame().Clear();
    pin->UpdateLink();
    EXPECT_EQ(AllLines(), 0) << "not moved";
}

// A helper shows its number and a ring, and a line in two parts to each sibling it names;
// a name that matches no sibling draws nothing, and two helpers naming each other draw
// their link twice.
TEST_F(EditorDrawing, HelpersDrawTheirNumberRingAndLinks)
{
    cStaticBaseEntity* house = Sandbag(VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(house, nullptr);
    auto helper = [&](float x)
    {
        auto* h = Create<cCoverHelper>("cCoverHelper", VisVector_cl(x, 0.0f, 0.0f));
        EXPECT_TRUE(h && h->AttachToParent(house));
        return h;
    };
    cCoverHelper* a = helper(0.0f);
    cCoverHelper* b = helper(40.0f);
    cCoverHelper* c = helper(80.0f);
    ASSERT_TRUE(a && b && c);
    a->mIndex = 0;
    b->mIndex = 1;
    c->mIndex = 2;
    a->mNeighbour1 = 1;
    a->mNeighbour2 = 9;   // no such sibling
    b->mNeighbour3 = 0;
    b->mNeighbour6 = 2;

    a->EditorThinkFunction();
    EXPECT_EQ(Lines(PLAIN_WHITE), SMALL_RING + 2);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"0"}));
    b->EditorThinkFunction();
    c->EditorThinkFunction();
    const VisVector_cl pa(0.0f, 0.0f, 0.0f), mid(20.0f, 0.0f, 0.0f);
    EXPECT_EQ(LinesBetween(pa, mid, PLAIN_WHITE), 2) << "a names b and b names a";
    EXPECT_EQ(Lines(PLAIN_WHITE), 3 * SMALL_RING + 3 * 2);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"0", "1", "2"}));

    VisDrawList_cl::Frame().Clear();
    auto* loose = Create<cCoverHelper>("cCoverHelper", VisVector_cl(500.0f, 0.0f, 0.0f));
    ASSERT_NE(loose, nullptr);
    loose->mNeighbour1 = 0;
    loose->DrawDebug();
    EXPECT_EQ(Lines(PLAIN_WHITE), SMALL_RING) << "no static parent: no links";
}

// An area draws a line from each static entity its cover keys name to itself.
TEST_F(EditorDrawing, AnAreaLinksTheCoversItsKeysName)
{
    cStaticBaseEntity* first = Sandbag(VisVector_cl(300.0f, 0.0f, 0.0f));
    cStaticBaseEntity* second = Sandbag(VisVector_cl(0.0f, 300.0f, 0.0f));
    ASSERT_TRUE(first && second);
    cAiUnit* unit = MakeUnit(cUnitDesc());
    ASSERT_NE(unit, nullptr);
    // Keys given as the editor gives them: the registry learns the new name.
    for (const auto& [entity, key] : {std::pair<cBaseEntity*, const char*>{first, "YardBagA"},
                                      {second, "YardBagB"}, {unit, "NotCover"}})
    {
        const std::string old = entity->GetObjectKey();
        entity->SetObjectKey(key);
        Registry()->SetEntityKey(*entity, old.c_str(), key);
    }
    auto* area = Create<cAiCircleArea>("cAiCircleArea", VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(area, nullptr);
    area->mCoverObjectKeys = "YardBagA;;NotCover;YardBagB;Nobody";
    const VColorRef lineColor(155, 155, 255, 0);
    area->DrawCover();
    EXPECT_EQ(Lines(lineColor), 2);
    EXPECT_EQ(LinesBetween(first->GetPosition(), area->GetPosition(), lineColor), 1);
    EXPECT_EQ(LinesBetween(second->GetPosition(), area->GetPosition(), lineColor), 1);
    EXPECT_FLOAT_EQ(VisDrawList_cl::Frame().GetLine(0)->mWidth, 255.0f);

    // The editor frame draws it with the area's display on, not without.
    VisDrawList_cl::Frame().Clear();
    area->mDebugDisplay = 0;
    area->EditorThinkFunction();
    EXPECT_EQ(Lines(lineColor), 0);
    area->mDebugDisplay = 1;
    area->mDisplayDebugText = 1;
    area->mDebugText = "Yard";
    area->EditorThinkFunction();
    EXPECT_EQ(Lines(lineColor), 2);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Yard"}));
}

// A path node draws its ring and, to each later node, the corridor's two borders in ten
// parts each, radius to either side.
TEST_F(EditorDrawing, APathNodeDrawsTheChainFromItselfOn)
{
    auto node = [&](float x, float y)
    {
        auto* n = Create<cAiPathAreaNode>("cAiPathAreaNode", VisVector_cl(x, y, 0.0f));
        if (!n)
            return n;
        n->SetObjectKey("DrawnChain");
        n->mRadius = 50.0f;
        n->mFollowTerrain = 0;
        n->mHeightTreshold = 0.0f;
        n->mDebugDisplayColor = VColorRef(10, 20, 30, 255);
        n->InitFunction();
        return n;
    };
    cAiPathAreaNode* n0 = node(0.0f, 0.0f);
    cAiPathAreaNode* n1 = node(1000.0f, 0.0f);
    cAiPathAreaNode* n2 = node(1000.0f, 1000.0f);
    ASSERT_TRUE(n0 && n1 && n2);
    const VColorRef color(10, 20, 30, 255);
    n0->DebugRender();
    EXPECT_EQ(Lines(color), 3 * SMALL_RING + 2 * 2 * 10);
    // The first segment's borders run 50 to either side of it.
    int left = 0;
    int right = 0;
    for (int i = 0; i < AllLines(); ++i)
    {
        const VisDebugLine* line = VisDrawList_cl::Frame().GetLine(i);
        if (line->mStart.y == line->mEnd.y && line->mStart.x < 1000.0f && line->mEnd.x <= 1000.0f)
        {
            left += std::fabs(line->mStart.y - 50.0f) < 1e-3f ? 1 : 0;
            right += std::fabs(line->mStart.y + 50.0f) < 1e-3f ? 1 : 0;
        }
    }
    EXPECT_EQ(left, 10);
    EXPECT_EQ(right, 10);

    VisDrawList_cl::Frame().Clear();
    n2->DebugRender();
    EXPECT_EQ(Lines(color), SMALL_RING) << "the last node draws only itself";
}

// The chain's direction is the facing of the first node whose way on climbs more than 80
// degrees against it; a chain without one answers zero and asks again next time.
TEST_F(EditorDrawing, APathChainsDirectionIsTheFacingOfItsFirstSteepNode)
{
    auto node = [&](const char* key, const VisVector_cl& at)
    {
        auto* n = Create<cAiPathAreaNode>("cAiPathAreaNode", at);
        if (n)
        {
            n->SetObjectKey(key);
            n->InitFunction();
        }
        return n;
    };
    // Level ground: the way on and the level facing lie within 80 degrees.
    cAiPathAreaNode* flatA = node("FlatChain", VisVector_cl(0.0f, 0.0f, 0.0f));
    cAiPathAreaNode* flatB = node("FlatChain", VisVector_cl(100.0f, 0.0f, 0.0f));
    ASSERT_TRUE(flatA && flatB);
    EXPECT_EQ(flatA->GetDirection().GetLength(), 0.0f);

    // A wall: from the second node, facing along +y, the way climbs 400 over 10.
    cAiPathAreaNode* foot = node("WallChain", VisVector_cl(0.0f, 0.0f, 0.0f));
    cAiPathAreaNode* base = node("WallChain", VisVector_cl(100.0f, 0.0f, 0.0f));
    cAiPathAreaNode* top = node("WallChain", VisVector_cl(110.0f, 0.0f, 400.0f));
    ASSERT_TRUE(foot && base && top);
    VisMatrix3x3_cl turned;
    turned.SetColumn(0, VisVector_cl(0.0f, 1.0f, 0.0f, 0.0f));
    turned.SetColumn(1, VisVector_cl(-1.0f, 0.0f, 0.0f, 0.0f));
    turned.SetColumn(2, VisVector_cl(0.0f, 0.0f, 1.0f, 0.0f));
    base->SetRotationMatrix(turned);
    const VisVector_cl direction = top->GetDirection();
    EXPECT_NEAR(direction.x, 0.0f, 1e-5f);
    EXPECT_NEAR(direction.y, 1.0f, 1e-5f);
    // Kept once found, whatever the nodes do later.
    base->SetRotationMatrix(VisMatrix3x3_cl());
    EXPECT_NEAR(top->GetDirection().y, 1.0f, 1e-5f);

    cAiPathAreaNode* lonely = node("LonelyChain", VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(lonely, nullptr);
    EXPECT_EQ(lonely->GetDirection().GetLength(), 0.0f);
}

// An AUTOCOVER chain takes the cover entities with an entry node inside any of its nodes,
// once each; other chains and unkeyed nodes keep their list.
TEST_F(EditorDrawing, AnAutoCoverChainTakesTheCoversWithAnEntryInsideAnyNode)
{
    cStaticBaseEntity* near = Sandbag(VisVector_cl(0.0f, 0.0f, 0.0f));
    cStaticBaseEntity* far = Sandbag(VisVector_cl(5000.0f, 0.0f, 0.0f));
    cStaticBaseEntity* away = Sandbag(VisVector_cl(0.0f, 9000.0f, 0.0f));
    ASSERT_TRUE(near && far && away);
    auto node = [&](float x, float radius)
    {
        auto* n = Create<cAiPathAreaNode>("cAiPathAreaNode", VisVector_cl(x, 0.0f, 0.0f));
        if (n)
        {
            n->SetObjectKey("CoverChain");
            n->mRadius = radius;
            n->mFollowTerrain = 0;
            n->InitFunction();
        }
        return n;
    };
    cAiPathAreaNode* first = node(0.0f, 200.0f);
    cAiPathAreaNode* second = node(5000.0f, 200.0f);
    ASSERT_TRUE(first && second);
    second->mAreaFunc = AreaFunc_AUTOCOVER;
    second->UpdateAutoCover();
    std::vector<const cRefTargetEntity*> listed;
    for (const cEntityHandle& handle : second->GetCoverEntities())
        listed.push_back(handle.Get());
    EXPECT_EQ(listed, (std::vector<const cRefTargetEntity*>{near, far}));

    first->UpdateAutoCover();
    EXPECT_TRUE(first->GetCoverEntities().empty()) << "not an AUTOCOVER node";
}

// Near the camera an AUTOCOVER area gathers its cover in the editor frame and, with the
// outline flag on, frames the top of each cover's box, grown to 110 % about its centre, on
// the ground in its colour: four sides of five parts, 10 above the ground. Far off or behind
// the camera the area shows nothing more, not even the links to its units.
TEST_F(EditorDrawing, AnAutoCoverAreaFramesItsCoversBoxesWhileTheCameraSeesIt)
{
    cStaticBaseEntity* sandbag = Sandbag(VisVector_cl(100.0f, 50.0f, 0.0f));
    ASSERT_NE(sandbag, nullptr);
    VModelInfo model;
    model.mPath = "test_cover_box.model";
    model.mBoxMin = VisVector_cl(-40.0f, -20.0f, 0.0f);
    model.mBoxMax = VisVector_cl(40.0f, 20.0f, 30.0f);
    VSmartPtr<VDynamicMesh> mesh(new VDynamicMesh(model.mPath.AsChar(), model));
    sandbag->SetMesh(mesh.GetPtr());
    cUnitDesc desc;
    desc.position = VisVector_cl(0.0f, 200.0f, 0.0f);
    cAiUnit* unit = MakeUnit(desc);
    auto* helper = Create<cVornHelper>("Editor_Helper");
    ASSERT_TRUE(unit && helper);
    helper->mEnableDebugDraw = 1;
    helper->mConnectAreasAndUnits = 1;

    const VColorRef color(70, 80, 90, 255);
    // The grown top: x from 56 to 144, y from 28 to 72.
    const float west = 56.0f, east = 144.0f, south = 28.0f, north = 72.0f;
    const float lifted = MyGameManager::GlobalManager().GetGroundHeight(sandbag->GetPosition()) + 11.0f;
    // Lines of the frame counted per side: south, east, north, west.
    auto frameSides = [&]
    {
        std::vector<int> sides(4, 0);
        auto near = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
        for (int i = 0; i < AllLines(); ++i)
        {
            const VisDebugLine* line = VisDrawList_cl::Frame().GetLine(i);
            if (line->mColor != color || !near(line->mStart.z, lifted) || !near(line->mEnd.z, lifted))
                continue;
            const VisVector_cl& a = line->mStart;
            const VisVector_cl& b = line->mEnd;
            auto within = [](float v, float low, float high) { return v >= low - 1e-3f && v <= high + 1e-3f; };
            const bool alongX = within(a.x, west, east) && within(b.x, west, east);
            const bool alongY = within(a.y, south, north) && within(b.y, south, north);
            sides[0] += alongX && near(a.y, south) && near(b.y, south) ? 1 : 0;
            sides[1] += alongY && near(a.x, east) && near(b.x, east) ? 1 : 0;
            sides[2] += alongX && near(a.y, north) && near(b.y, north) ? 1 : 0;
            sides[3] += alongY && near(a.x, west) && near(b.x, west) ? 1 : 0;
        }
        return sides;
    };
    const std::vector<int> framed{5, 5, 5, 5};
    const std::vector<int> unframed{0, 0, 0, 0};
    const struct
    {
        eAreaFunc func;
        bool outlines;
        float cameraHeight;
        bool lookingUp;
        std::vector<int> sides;
        bool linked;
        size_t covers;
        const char* what;
    } cases[] = {
        {AreaFunc_AUTOCOVER, true, 2000.0f, false, framed, true, 1, "seen"},
        {AreaFunc_AUTOCOVER, false, 2000.0f, false, unframed, true, 1, "outline flag off: gathered, not framed"},
        {AreaFunc_AUTOCOVER, true, 3500.0f, false, unframed, false, 0, "farther than 3000"},
        {AreaFunc_AUTOCOVER, true, 2000.0f, true, unframed, false, 0, "behind the camera"},
        {AreaFunc_None, true, 2000.0f, false, unframed, true, 0, "not AUTOCOVER"},
    };
    VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
    const int flags = cBaseEntity::GetDebugFlags();
    for (const auto& c : cases)
    {
        VisMatrix3x3_cl view;
        view.SetColumn(0, VisVector_cl(0.0f, 0.0f, c.lookingUp ? 1.0f : -1.0f, 0.0f));
        view.SetColumn(1, VisVector_cl(0.0f, 1.0f, 0.0f, 0.0f));
        view.SetColumn(2, VisVector_cl(c.lookingUp ? -1.0f : 1.0f, 0.0f, 0.0f, 0.0f));
        context->SetCamera(VisVector_cl(0.0f, 0.0f, c.cameraHeight), view);
        cBaseEntity::SetDebugFlags(c.outlines ? flags | 2 : flags & ~2);
        auto* area = Create<cAiCircleArea>("cAiCircleArea", VisVector_cl(0.0f, 0.0f, 0.0f));
        ASSERT_NE(area, nullptr) << c.what;
        area->mRadius = 300.0f;
        area->mAreaFunc = c.func;
        area->mDebugDisplay = 1;
        area->mDebugDisplayColor = color;
        area->AddUnit(unit);
        VisDrawList_cl::Frame().Clear();
        area->EditorThinkFunction();
        cBaseEntity::SetDebugFlags(flags);
        EXPECT_EQ(frameSides(), c.sides) << c.what;
        EXPECT_EQ(area->GetCoverEntities().size(), c.covers) << c.what;
        const VisVector_cl from = area->GetPosition();
        const VisVector_cl to = unit->GetPosition();
        const VisVector_cl halfway((from.x + to.x) * 0.5f, (from.y + to.y) * 0.5f, (from.z + to.z) * 0.5f);
        EXPECT_EQ(LinesBetween(from, halfway, color) + LinesBetween(halfway, to, color),
                  c.linked ? 2 : 0)
            << c.what;
    }
}

// Traffic links are black ground lines in one part per 100 units plus one, 10 above the
// ground, and each node shows its id; a freshly numbered node's id goes to the editor.
TEST_F(EditorDrawing, TrafficNodesDrawTheirLinksAndIdsAndShowGivenIdsInTheEditor)
{
    VRecorder::SetEnabled(true);
    VRecorder::Clear();
    auto node = [&](unsigned id, const char* links, float x)
    {
        auto* n = Create<cTrafficNode>("Traffic_Node", VisVector_cl(x, 0.0f, 0.0f));
        if (n)
        {
            n->mID = id;
            n->mLinkList = links;
        }
        return n;
    };
    cTrafficNode* a = node(5, "", 0.0f);
    cTrafficNode* b = node(0, "", 250.0f);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(cTrafficNode::sLinksDirty) << "a node made in the editor asks for a rebuild";
    b->EditorThinkFunction();
    EXPECT_EQ(b->mID, 6u);
    bool shown = false;
    for (int i = 0; i < VRecorder::GetCount(); ++i)
        shown = shown || std::strcmp(VRecorder::GetEntry(i), "SetVariableInEditor mID 6") == 0;
    EXPECT_TRUE(shown);
    VRecorder::SetEnabled(false);
    VRecorder::Clear();

    a->mLinkList = "6";
    cTrafficNode::sLinksDirty = true;
    VisDrawList_cl::Frame().Clear();
    a->EditorThinkFunction();
    const VColorRef black(0, 0, 0, 255);
    EXPECT_EQ(Lines(black), 3) << "250 apart: 1 + 2 parts";
    EXPECT_EQ(Texts(), (std::vector<std::string>{"5"}));
    // On the ground, lifted by the line's own 1 and the link's 10.
    const VisDebugLine* line = VisDrawList_cl::Frame().GetLine(0);
    EXPECT_FLOAT_EQ(line->mStart.z, MyGameManager::GlobalManager().GetGroundHeight(a->GetPosition()) + 11.0f);

    // A hidden node draws nothing.
    VisDrawList_cl::Frame().Clear();
    a->SetVisibleBitmask(0);
    a->EditorThinkFunction();
    EXPECT_EQ(AllLines(), 0);
}

// The plain shapes draw their outlines in the area's colour while the outline flag is on:
// circles as rings, rectangles side by side in one part per 100 units and one more.
TEST_F(EditorDrawing, AreaShapesDrawTheirOutlines)
{
    const VColorRef color(40, 50, 60, 255);
    auto setUp = [&](cAiArea* area)
    {
        if (!area)
            return area;
        area->mDebugDisplayColor = color;
        area->mFollowTerrain = 0;
        area->mHeightTreshold = 0.0f;
        return area;
    };
    auto* circle = static_cast<cAiCircleArea*>(setUp(Create<cAiCircleArea>("cAiCircleArea")));
    auto* ring = static_cast<cCircleRingArea*>(setUp(Create<cCircleRingArea>("cCircleRingArea")));
    auto* spot = setUp(Create<cStandingArea>("cStandingArea"));
    auto* rect = static_cast<cAiRectArea*>(setUp(Create<cAiRectArea>("cAiRectArea", VisVector_cl(0, 0, 0))));
    auto* cross = static_cast<cAiCrossArea*>(setUp(Create<cAiCrossArea>("cAiCrossArea")));
    circle->mRadius = 300.0f;
    ring->mRadiusOuter = 300.0f;
    ring->mRadiusInner = 10.0f;
    rect->mLength = 250.0f;
    rect->mWidth = 100.0f;
    cross->mLength = 250.0f;
    cross->mWidth = 100.0f;
    cross->mLength2 = 50.0f;
    cross->mWidth2 = 350.0f;
    struct
    {
        cAiArea* area;
        int lines;
        const char* shape;
    } cases[] = {
        {circle, 31, "circle"},
        {ring, 31 + SMALL_RING, "ring"},
        {spot, SMALL_RING, "standing"},
        {rect, 3 + 2 + 3 + 2, "rectangle"},
        {cross, (3 + 2 + 3 + 2) + (1 + 4 + 1 + 4), "cross"},
    };
    for (const auto& c : cases)
    {
        ASSERT_NE(c.area, nullptr) << c.shape;
        VisDrawList_cl::Frame().Clear();
        c.area->DebugRender();
        EXPECT_EQ(Lines(color), c.lines) << c.shape;
    }
    // The rectangle's first side runs from (250, 100) to (-250, 100).
    VisDrawList_cl::Frame().Clear();
    rect->DebugRender();
    EXPECT_FLOAT_EQ(VisDrawList_cl::Frame().GetLine(0)->mStart.x, 250.0f);
    EXPECT_FLOAT_EQ(VisDrawList_cl::Frame().GetLine(0)->mStart.y, 100.0f);
    EXPECT_FLOAT_EQ(VisDrawList_cl::Frame().GetLine(2)->mEnd.x, -250.0f);

    const int flags = cBaseEntity::GetDebugFlags();
    cBaseEntity::SetDebugFlags(flags & ~2);
    VisDrawList_cl::Frame().Clear();
    for (const auto& c : cases)
        c.area->DebugRender();
    cBaseEntity::SetDebugFlags(flags);
    EXPECT_EQ(AllLines(), 0) << "outline flag off";
}

// A route point is a cross, 30 for the first and 10 for the others, joined to the next by a
// line whose green is full on the ground and whose blue is full on a point marked 1; an AI
// unit's goal is a cross of 120 with a line back to the unit.
TEST_F(EditorDrawing, ADriverDrawsItsRouteAndItsGoal)
{
    cUnitDesc desc;
    desc.className = "cMachineGunAI";
    cAiUnit* unit = MakeUnit(desc);
    ASSERT_NE(unit, nullptr);
    cDriver* driver = unit->GetDriver();
    ASSERT_NE(driver, nullptr);
    driver->SetCanFollowTerrain(true);
    const VisVector_cl points[3] = {VisVector_cl(0.0f, 0.0f, 0.0f), VisVector_cl(100.0f, 0.0f, 0.0f),
                                    VisVector_cl(100.0f, 100.0f, 50.0f)};
    cRoute& route = driver->GetRoute();
    route.Clear();
    for (int i = 0; i < 3; ++i)
    {
        cRoutePoint point;
        point.mPosition = points[i];
        point.SetMarker(i == 1 ? 1 : 0);
        point.SetTerrainMode(i == 2 ? cRoutePoint::TERRAIN_MODE_OFF_GROUND : 0);
        ASSERT_TRUE(route.AddPoint(point));
    }
    const VisVector_cl goal(300.0f, 0.0f, 0.0f);
    driver->SetGoalPosition(goal);
    VisDrawList_cl::Frame().Clear();
    driver->DebugDraw();

    const VColorRef ground(0, 255, 128, 255);
    const VColorRef marked(0, 255, 255, 255);
    const VColorRef air(0, 128, 128, 255);
    const VColorRef white(255, 255, 255, 255);
    EXPECT_EQ(Lines(ground), 3 + 1);
    EXPECT_EQ(Lines(marked), 3 + 1);
    EXPECT_EQ(Lines(air), 3);
    EXPECT_EQ(Lines(white), 3 + 1);
    EXPECT_EQ(LinesBetween(VisVector_cl(-30.0f, 0.0f, 0.0f), VisVector_cl(30.0f, 0.0f, 0.0f), ground), 1);
    EXPECT_EQ(LinesBetween(VisVector_cl(100.0f, -10.0f, 0.0f), VisVector_cl(100.0f, 10.0f, 0.0f), marked), 1);
    EXPECT_EQ(LinesBetween(points[0], points[1], ground), 1);
    EXPECT_EQ(LinesBetween(VisVector_cl(300.0f, 0.0f, -60.0f), VisVector_cl(300.0f, 0.0f, 60.0f), white), 1);

    // A level whose editor helper switches drawing off: nothing for a ground unit.
    auto* helper = Create<cVornHelper>("Editor_Helper");
    ASSERT_NE(helper, nullptr);
    helper->mEnableDebugDraw = 0;
    VisDrawList_cl::Frame().Clear();
    driver->DebugDraw();
    EXPECT_EQ(AllLines(), 0);
}

// Dragging a shape's scale handles gives it new sizes in the same editor frame, and the
// entity's scale goes back to 1; a shape without sizes only loses the scale.
TEST_F(EditorDrawing, EveryShapesEditorScaleBecomesItsSizesAndTheScaleGoesBackToOne)
{
    auto* circle = Create<cAiCircleArea>("cAiCircleArea");
    auto* rect = Create<cAiRectArea>("cAiRectArea");
    auto* ring = Create<cCircleRingArea>("cCircleRingArea");
    auto* quad = Create<cQuadRingArea>("cQuadRingArea");
    auto* cross = Create<cAiCrossArea>("cAiCrossArea");
    auto* standing = Create<cStandingArea>("cStandingArea");
    ASSERT_TRUE(circle && rect && ring && quad && cross && standing);
    quad->mLength = 10.0f;
    quad->mWidth = 10.0f;
    quad->mRingWidth = 2.0f;
    const struct
    {
        cAiArea* area;
        VisVector_cl scale;
    } drags[] = {{circle, VisVector_cl(3.0f, 4.0f, 0.0f)},  {rect, VisVector_cl(30.0f, 1.0f, 1.0f)},
                 {ring, VisVector_cl(50.0f, 20.0f, 1.0f)},  {quad, VisVector_cl(200.0f, 100.0f, 4.0f)},
                 {cross, VisVector_cl(8.0f, 6.0f, 1.0f)},   {standing, VisVector_cl(5.0f, 5.0f, 5.0f)}};
    for (const auto& drag : drags)
    {
        drag.area->SetScaling(drag.scale);
        drag.area->EditorThinkFunction();
        const VisVector_cl& after = drag.area->GetScaling();
        EXPECT_EQ(after.x, 1.0f);
        EXPECT_EQ(after.y, 1.0f);
        EXPECT_EQ(after.z, 1.0f);
    }
    EXPECT_FLOAT_EQ(circle->mRadius, 5.0f);
    EXPECT_FLOAT_EQ(circle->GetRadius(), 5.0f);
    EXPECT_FLOAT_EQ(rect->mLength, 30.0f);
    EXPECT_FLOAT_EQ(rect->mWidth, 1.0f) << "a component of exactly 1 keeps its size";
    EXPECT_FLOAT_EQ(ring->mRadiusOuter, 50.0f);
    EXPECT_FLOAT_EQ(ring->mRadiusInner, 20.0f);
    EXPECT_FLOAT_EQ(quad->mLength, 200.0f);
    EXPECT_FLOAT_EQ(quad->mWidth, 100.0f);
    EXPECT_FLOAT_EQ(quad->mRingWidth, 4.0f);
    EXPECT_FLOAT_EQ(cross->mLength, 8.0f);
    EXPECT_FLOAT_EQ(cross->mWidth, 2.0f);
    EXPECT_FLOAT_EQ(cross->mLength2, 2.0f);
    EXPECT_FLOAT_EQ(cross->mWidth2, 8.0f);
    EXPECT_FLOAT_EQ(standing->GetRadius(), 1.0f) << "the base's radius is the x scale";

    // A scale whose squared length is within 0.001 of 3 is left alone.
    circle->SetScaling(VisVector_cl(1.0f, 1.0f, 1.0003f));
    circle->EditorThinkFunction();
    EXPECT_FLOAT_EQ(circle->mRadius, 5.0f);
    EXPECT_FLOAT_EQ(circle->GetScaling().z, 1.0003f);
}

// Each area shows the exclamation marker at its place and never a model of its own; a
// node inside a path chain shows none.
TEST_F(EditorDrawing, AnAreaCarriesItsMarkerAndNoModel)
{
    auto* area = Create<cAiCircleArea>("cAiCircleArea", VisVector_cl(100.0f, 50.0f, 0.0f));
    ASSERT_NE(area, nullptr);
    area->SetModelFileName("data\\level\\asset\\objects\\sandbag.Model");
    area->EditorThinkFunction();
    cRefTargetEntity* marker = area->GetEditorMarker();
    ASSERT_NE(marker, nullptr);
    mEntities.push_back(marker);
    EXPECT_STREQ(marker->GetModelFileName(), "data\\helper\\excl_mark.Model");
    EXPECT_EQ(marker->GetParent(), area);
    EXPECT_STREQ(area->GetModelFileName(), "");
    area->SetPosition(VisVector_cl(300.0f, 50.0f, 0.0f));
    area->EditorThinkFunction();
    EXPECT_EQ(area->GetEditorMarker(), marker) << "one marker, kept";
    EXPECT_FLOAT_EQ(marker->GetPosition().x, 300.0f);

    auto* first = Create<cAiPathAreaNode>("cAiPathAreaNode");
    auto* second = Create<cAiPathAreaNode>("cAiPathAreaNode");
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(second->AttachToParent(first));
    second->EditorThinkFunction();
    EXPECT_EQ(second->GetEditorMarker(), nullptr);
}

// A spline path draws a circle of its width at each sample and, per segment, its two
// borders and its centre line in 10 parts each.
TEST_F(EditorDrawing, ASplinePathDrawsItsSamplesBordersAndCentreLine)
{
    auto* path = new VisPath_cl();
    VisScene_cl::Get().AddPath(path);
    path->SetObjectKey("Drawn");
    ASSERT_TRUE(path->SetNodes({VisVector_cl(0.0f, 0.0f, 0.0f), VisVector_cl(100.0f, 0.0f, 0.0f)}, false));
    auto* area = Create<cSplinePathArea>("cSplinePathArea");
    ASSERT_NE(area, nullptr);
    area->mPathKey = "Drawn";
    area->mWidth = 10.0f;
    area->mFollowTerrain = 0;
    area->mHeightTreshold = 0.0f;
    const VColorRef color(11, 22, 33, 255);
    area->mDebugDisplayColor = color;
    area->ResolvePath();
    ASSERT_EQ(area->GetSampleCount(), 2);

    VisDrawList_cl::Frame().Clear();
    MyGameManager::GlobalManager().DrawGroundCircle(VisVector_cl(0.0f, 0.0f, 0.0f), 10.0f, false, color, 0.0f);
    const int circle = Lines(color);
    VisDrawList_cl::Frame().Clear();
    area->DebugRender();
    EXPECT_EQ(Lines(color), 2 * circle + 3 * 10);
    EXPECT_EQ(LinesBetween(VisVector_cl(0.0f, 0.0f, 0.0f), VisVector_cl(10.0f, 0.0f, 0.0f), color), 1)
        << "the centre line's first part";
    EXPECT_EQ(LinesBetween(VisVector_cl(0.0f, -10.0f, 0.0f), VisVector_cl(10.0f, -10.0f, 0.0f), color), 1)
        << "a border, the width away";
    VisScene_cl::Get().Clear();
}
