#include "ai/units/AiUnitTestSupport.h"

#include "ai/nav/cAiCircleArea.h"
#include "ai/nav/cAiPathAreaNode.h"
#include "ai/nav/cCoverData.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/cStaticBaseEntity.h"

#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr const char* AUTO_COVER_SANDBAG = "data\\level\\asset\\objects\\sandbag.Model";

// Sandbag covers made without joining the registry's list, so each test lists them in an
// order of its own; a sandbag's entry nodes lie within 40 of it.
class AutoCoverLists : public AiUnitFixture
{
protected:
    AutoCoverLists() : AiUnitFixture("") {}

    cStaticBaseEntity* Sandbag(float x, float y)
    {
        auto* entity = Create<cStaticBaseEntity>("cStaticBaseEntity", VisVector_cl(x, y, 0.0f));
        if (!entity)
            return nullptr;
        entity->cPhysXEntity::SetModelFile(AUTO_COVER_SANDBAG);
        if (!entity->CreateCoverSet())
            return nullptr;
        const float matrix[16] = {1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, 0, 0, 0, 0, 1};
        entity->GetCoverPoints()->SetTransform(matrix);
        return entity;
    }

    cAiCircleArea* Circle(float x, float y, float radius)
    {
        auto* area = Create<cAiCircleArea>("cAiCircleArea", VisVector_cl(x, y, 0.0f));
        if (area)
            area->mRadius = radius;
        return area;
    }

    cAiPathAreaNode* Node(const char* key, float x, float y)
    {
        auto* node = Create<cAiPathAreaNode>("cAiPathAreaNode", VisVector_cl(x, y, 0.0f));
        if (!node)
            return nullptr;
        node->SetObjectKey(key);
        node->mRadius = 200.0f;
        node->mFollowTerrain = 0;
        node->InitFunction();
        return node;
    }

    static std::vector<const cRefTargetEntity*> Listed(const cAiArea& area)
    {
        std::vector<const cRefTargetEntity*> listed;
        for (const cEntityHandle& handle : area.GetCoverEntities())
            listed.push_back(handle.Get());
        return listed;
    }
};
}  // namespace

// The registry's walk goes down its own list, not the scene's, and then through the areas
// given: an entity comes once per area that holds one of its entry nodes. A handle whose
// entity is gone is passed over.
TEST_F(AutoCoverLists, TheRegistryCollectsInListOrderOncePerAreaHoldingAnEntry)
{
    cStaticBaseEntity* west = Sandbag(0.0f, 0.0f);
    cStaticBaseEntity* east = Sandbag(3000.0f, 0.0f);
    cStaticBaseEntity* north = Sandbag(0.0f, 3000.0f);
    cStaticBaseEntity* gone = Sandbag(10.0f, 0.0f);
    ASSERT_TRUE(west && east && north && gone);
    // East before west; the gone cover listed twice, so one entry outlives it.
    for (cStaticBaseEntity* entity : {east, gone, west, gone, north})
        Registry()->AddCoverEntity(entity);
    Destroy(gone);
    ASSERT_EQ(Registry()->GetCoverEntityCount(), 4);

    const cAiCircleArea* atWest = Circle(0.0f, 0.0f, 200.0f);
    const cAiCircleArea* both = Circle(1500.0f, 0.0f, 1800.0f);
    const cAiCircleArea* empty = Circle(-9000.0f, 0.0f, 200.0f);
    ASSERT_TRUE(atWest && both && empty);
    using Covers = std::vector<cRefTargetEntity*>;
    const struct
    {
        std::vector<const cAiArea*> areas;
        Covers expected;
        const char* what;
    } cases[] = {
        {{atWest}, {west}, "one area"},
        {{both}, {east, west}, "list order, not scene order"},
        {{atWest, both}, {east, west, west}, "west once for each area"},
        {{both, nullptr, atWest}, {east, west, west}, "area order within an entity; no area skipped"},
        {{empty}, {}, "nothing inside"},
        {{}, {}, "no areas"},
    };
    for (const auto& c : cases)
    {
        Covers found{north, north};
        Registry()->CollectCoverEntitiesInAreas(c.areas, found);
        EXPECT_EQ(found, c.expected) << c.what;
    }

    // One area: the same walk, with the count.
    Covers found{north};
    EXPECT_EQ(Registry()->CollectCoverEntitiesInArea(*both, found), 2);
    EXPECT_EQ(found, (Covers{east, west}));
    EXPECT_EQ(Registry()->CollectCoverEntitiesInArea(*empty, found), 0);
    EXPECT_TRUE(found.empty());
}

// An AUTOCOVER area's list is replaced by the covers inside it, in the registry's order;
// other areas keep theirs.
TEST_F(AutoCoverLists, AnAutoCoverAreaTakesTheCoversInsideItInTheRegistrysOrder)
{
    cStaticBaseEntity* near = Sandbag(0.0f, 0.0f);
    cStaticBaseEntity* beside = Sandbag(150.0f, 0.0f);
    cStaticBaseEntity* far = Sandbag(5000.0f, 0.0f);
    ASSERT_TRUE(near && beside && far);
    for (cStaticBaseEntity* entity : {beside, far, near})
        Registry()->AddCoverEntity(entity);
    cAiCircleArea* yard = Circle(0.0f, 0.0f, 300.0f);
    cAiCircleArea* plain = Circle(0.0f, 0.0f, 300.0f);
    ASSERT_TRUE(yard && plain);
    yard->mAreaFunc = AreaFunc_AUTOCOVER;
    yard->UpdateAutoCover();
    EXPECT_EQ(Listed(*yard), (std::vector<const cRefTargetEntity*>{beside, near}));
    plain->UpdateAutoCover();
    EXPECT_TRUE(Listed(*plain).empty()) << "not an AUTOCOVER area";

    // Moved away, a cover leaves the list: it is rebuilt, not added to.
    const float away[16] = {1, 0, 0, 150, 0, 1, 0, 4000, 0, 0, 1, 0, 0, 0, 0, 1};
    beside->GetCoverPoints()->SetTransform(away);
    yard->UpdateAutoCover();
    EXPECT_EQ(Listed(*yard), (std::vector<const cRefTargetEntity*>{near}));
}

// A path node gathers over every node carrying its key as the scene has them now: one
// renamed into the chain counts before its next tick registers it there, one freed by the
// scene no longer does, though both stay in the chain tables until then.
TEST_F(AutoCoverLists, AnAutoCoverPathNodeLooksAtTheNodesCarryingItsKeyNow)
{
    cStaticBaseEntity* atFirst = Sandbag(0.0f, 0.0f);
    cStaticBaseEntity* atRenamed = Sandbag(0.0f, 6000.0f);
    cStaticBaseEntity* atFreed = Sandbag(-6000.0f, 0.0f);
    ASSERT_TRUE(atFirst && atRenamed && atFreed);
    for (cStaticBaseEntity* entity : {atFreed, atRenamed, atFirst})
        Registry()->AddCoverEntity(entity);
    // The freed node leads the chain: its corridor runs to the first node's circle.
    cAiPathAreaNode* freed = Node("YardChain", -6000.0f, 0.0f);
    cAiPathAreaNode* first = Node("YardChain", 0.0f, 0.0f);
    cAiPathAreaNode* renamed = Node("Elsewhere", 0.0f, 6000.0f);
    ASSERT_TRUE(first && freed && renamed);
    first->mAreaFunc = AreaFunc_AUTOCOVER;
    first->UpdateAutoCover();
    EXPECT_EQ(Listed(*first), (std::vector<const cRefTargetEntity*>{atFreed, atFirst}));

    renamed->SetObjectKey("YardChain");
    freed->Free();
    first->UpdateAutoCover();
    EXPECT_EQ(Listed(*first), (std::vector<const cRefTargetEntity*>{atRenamed, atFirst}));
    std::erase(mEntities, freed);
    Vision::Game().FreeRemovedEntities();
}
