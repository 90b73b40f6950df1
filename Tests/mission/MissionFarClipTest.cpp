// The level's far clip reaches every entity, plain engine entities as well as game ones.
#include "entities/StaticEntityTestSupport.h"

#include "MyGameManager.h"
#include "entities/cPhysXEntity.h"
#include "mission/cMission.h"

#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

#include <gtest/gtest.h>

namespace
{
// Checks two ways a far clip distance gets onto an entity: ApplyFarClip gives one entity the
// distance held in mFarClipDistance, and SetFarClip carries a new distance to an entity already in
// the scene. Both tests read the result back from the entity itself.
class MissionFarClip : public StaticEntityFixture
{
protected:
    MissionFarClip() : StaticEntityFixture("") {}

    static cMission& TheMission() { return *MyGameManager::GlobalManager().GetMission(); }
};
}

TEST_F(MissionFarClip, ApplyingTheFarClipGivesAnyEntityTheLevelsDistance)
{
    ASSERT_NE(MyGameManager::GlobalManager().GetMission(), nullptr);
    TheMission().mFarClipDistance = 3210.0f;
    auto* plain = Create<VisBaseEntity_cl>("VisBaseEntity_cl", VisVector_cl(10.0f, 0.0f, 0.0f));
    auto* physical = Create<cPhysXEntity>("cPhysXEntity", VisVector_cl(20.0f, 0.0f, 0.0f));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(physical, nullptr);
    // The cast gives both list elements the same pointer type; with mixed types the braced list
    // could not be deduced.
    for (VisBaseEntity_cl* entity : {plain, static_cast<VisBaseEntity_cl*>(physical)})
    {
        TheMission().ApplyFarClip(entity);
        EXPECT_FLOAT_EQ(entity->GetFarClipDistance(), 3210.0f);
    }
    // A null entity is accepted: there is nothing to compare, the call just has to return.
    TheMission().ApplyFarClip(nullptr);
}

TEST_F(MissionFarClip, ANewFarClipReachesPlainEntitiesOfTheScene)
{
    ASSERT_NE(MyGameManager::GlobalManager().GetMission(), nullptr);
    auto* plain = Create<VisBaseEntity_cl>("VisBaseEntity_cl", VisVector_cl(10.0f, 0.0f, 0.0f));
    ASSERT_NE(plain, nullptr);
    // The scale is set to 1 first so that 4500 is expected on the entity unchanged.
    TheMission().SetFarClipScale(1.0f);
    TheMission().SetFarClip(4500.0f);
    EXPECT_FLOAT_EQ(plain->GetFarClipDistance(), 4500.0f);
    EXPECT_FALSE(plain->IsDrawnAt(4600.0f)) << "drawn no further than the level reaches";
}
