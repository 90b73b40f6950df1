/*
 * Tests what an area does with related entities at two moments: when the mission starts and when
 * the unit it is attached to dies. At the start, InitAfterMissionInit turns the area's name list
 * into cover entities and passes attached objects on to the owning unit. At the owner's death the
 * area is detached, and its function decides whether its children die or burn. The parent links
 * must be in place before either event.
 */
#include "ai/units/UnitLifeFixture.h"

#include "ai/ground/BurningInfantry.h"
#include "ai/nav/cAiCircleArea.h"
#include "ai/ground/cTrainAI.h"
#include "entities/cEntityAttachment.h"
#include "entities/cStaticBaseEntity.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
constexpr const char* SETTINGS = R"(
Soldier.EntityClass = Unit_Infantry
)";

// Areas at level start and at their owner's death, with units that die through messages.
class AreaBase : public UnitLifeFixture
{
protected:
    AreaBase() : UnitLifeFixture(SETTINGS) {}

    // Returns null if creation fails, so callers must check. The script id is set before
    // OnSceneVariablesApplied runs; buildings may share an object key while their script ids
    // differ.
    cStaticBaseEntity* Building(const char* scriptId, const char* objectKey)
    {
        auto* building = Create<cStaticBaseEntity>("Destructible_Static", VisVector_cl(500.0f, 0.0f, 0.0f));
        if (!building)
            return nullptr;
        building->SetObjectKey(objectKey);
        EXPECT_TRUE(building->SetVariable("mUnitScriptID", scriptId));
        building->OnSceneVariablesApplied();
        return building;
    }

    static bool Lists(const cAiArea& area, const cRefTargetEntity* entity)
    {
        const auto& covers = area.GetCoverEntities();
        return std::any_of(covers.begin(), covers.end(),
                           [entity](const cEntityHandle& handle) { return handle.Get() == entity; });
    }
};
}

TEST_F(AreaBase, CoverNamesSplitAtSemicolonsSkipEmptyPartsAndListEachCoverOnce)
{
    cStaticBaseEntity* a = Building("a", "Hut");
    cStaticBaseEntity* b = Building("b", "Hut");
    cStaticBaseEntity* star = Building("c", "Shed");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(star, nullptr);
    // The soldier carries the same object key as two buildings, so a count of 2 for Hut shows that
    // the unit was left out.
    cUnitDesc desc;
    desc.className = "cMachineGunAI";
    desc.settingsKey = "Soldier";
    desc.objectKey = "Hut";
    cAiUnit* soldier = Live(desc);
    ASSERT_NE(soldier, nullptr);

    struct cCase
    {
        const char* names;
        size_t count;
    };
    // A name can match a script id or an object key: "a;a;b;" splits into a, a, b and an empty
    // part, giving 2, while "Sh*" is taken literally and misses Shed, giving 0.
    const cCase cases[] = {
        {"a;;b", 2u},        // the empty part names nothing
        {"a;a;b;", 2u},      // once each
        {"Sh*", 0u},         // no wildcards
        {"Hut", 2u},         // every static entity of the key; the soldier is no cover
        {"", 0u},
    };
    for (const cCase& c : cases)
    {
        auto* area = Create<cAiCircleArea>("cAiCircleArea");
        ASSERT_NE(area, nullptr);
        area->mCoverObjectKeys = c.names;
        area->InitAfterMissionInit();
        // The second call must leave the same count, so a repeated start can't list a cover twice.
        area->InitAfterMissionInit();
        EXPECT_EQ(area->GetCoverEntities().size(), c.count) << c.names;
        EXPECT_FALSE(Lists(*area, soldier)) << c.names;
    }
}

TEST_F(AreaBase, OnItsOwnersDeathAnAreaKillsItsChildrenUnlessItSetsInfantryBurning)
{
    struct cCase
    {
        eAreaFunc function;
        bool childDies;
    };
    const cCase cases[] = {{AreaFunc_None, true},
                           {AreaFunc_RVO, true},
                           {AreaFunc_Action, true},
                           {AreaFunc_BurningMan, false}};
    for (const cCase& c : cases)
    {
        cAiUnit* owner = Soldier();
        cAiUnit* child = Soldier();
        auto* area = Create<cAiCircleArea>("cAiCircleArea");
        ASSERT_NE(owner, nullptr);
        ASSERT_NE(child, nullptr);
        ASSERT_NE(area, nullptr);
        area->mAreaFunc = c.function;
        ASSERT_TRUE(area->AttachToParent(owner));
        ASSERT_TRUE(child->AttachToParent(area));
        // The counter may already be above zero from an earlier case, so the check below uses the
        // difference.
        const int ignitesBefore = BurningInfantry_GetIgniteCount();

        SendKill(*owner, false, 0.0f);
        // The death may take a few steps to arrive; a negative result means the owner was still
        // not dead after 5.
        ASSERT_GE(StepsUntil([&] { return owner->GetLifeState() == cBaseEntity::LIFE_DEAD; }, 5), 0) << c.function;
        EXPECT_EQ(area->GetParent(), nullptr) << "the area stays in the level alone";
        Steps(5);
        // For AreaFunc_BurningMan the child must still be alive with exactly one new ignition; for
        // the other three functions it must be dead with none.
        EXPECT_EQ(child->IsAlive(), !c.childDies) << c.function;
        EXPECT_EQ(BurningInfantry_GetIgniteCount() - ignitesBefore, c.childDies ? 0 : 1) << c.function;
        Steps(5);
    }
}

TEST_F(AreaBase, AtLevelStartAnOwnedAreaHandsItsPhysicsObjectsToTheOwnerButNotSoldiersTrainsOrAreas)
{
    cAiUnit* owner = Soldier();
    ASSERT_NE(owner, nullptr);
    owner->Teleport(VisVector_cl(100.0f, 100.0f, 0.0f));
    auto* area = Create<cAiCircleArea>("cAiCircleArea", VisVector_cl(100.0f, 100.0f, 0.0f));
    auto* crate = Create<cBaseEntity>("Destructible_Dynamic", VisVector_cl(130.0f, 100.0f, 0.0f));
    cAiUnit* soldier = Soldier();
    auto* train = Create<cTrainAI>("cTrainAI", VisVector_cl(160.0f, 100.0f, 0.0f));
    auto* inner = Create<cAiCircleArea>("cAiCircleArea", VisVector_cl(100.0f, 100.0f, 0.0f));
    ASSERT_TRUE(area && crate && soldier && train && inner);
    ASSERT_TRUE(area->AttachToParent(owner));
    for (VisObject3D_cl* child : {static_cast<VisObject3D_cl*>(crate), static_cast<VisObject3D_cl*>(soldier),
                                  static_cast<VisObject3D_cl*>(train), static_cast<VisObject3D_cl*>(inner)})
        ASSERT_TRUE(child->AttachToParent(area));

    area->InitAfterMissionInit();
    EXPECT_EQ(crate->GetAttachParent(), owner) << "the crate rides with the owner";
    // These three keep the area as their parent and get no attach parent, whereas the crate now
    // has the owner as its attach parent.
    for (const cRefTargetEntity* kept : {static_cast<cRefTargetEntity*>(soldier), static_cast<cRefTargetEntity*>(train),
                                         static_cast<cRefTargetEntity*>(inner)})
    {
        EXPECT_EQ(kept->GetAttachParent(), nullptr) << (kept == train ? "train" : kept == inner ? "area" : "soldier");
        EXPECT_EQ(kept->GetParent(), area) << (kept == train ? "train" : kept == inner ? "area" : "soldier");
    }

    // The owner moves: the crate keeps its place beside it.
    owner->Teleport(VisVector_cl(400.0f, 100.0f, 0.0f));
    // No step runs after the teleport, so the attachments are updated by hand before the crate's
    // position is read.
    EntityAttachments_Update(EntityAttachments_Get());
    // The crate began at x 130 with its owner at 100, an offset of 30, so 400 + 30 gives 430.
    EXPECT_NEAR(crate->GetPosition().x, 430.0f, 0.5f);
    EXPECT_NEAR(crate->GetPosition().y, 100.0f, 0.5f);

    // Without an owning unit nothing is handed over.
    auto* loose = Create<cAiCircleArea>("cAiCircleArea");
    auto* barrel = Create<cBaseEntity>("Destructible_Dynamic", VisVector_cl(10.0f, 0.0f, 0.0f));
    ASSERT_TRUE(loose && barrel);
    ASSERT_TRUE(barrel->AttachToParent(loose));
    loose->InitAfterMissionInit();
    EXPECT_EQ(barrel->GetAttachParent(), nullptr);
    EXPECT_EQ(barrel->GetParent(), loose);
}
