/*
 * Checks that an area's cover list doesn't grow over repeated saving and loading. The first save
 * writes an attached static child as a cover after the explicitly added one; later saves meet that
 * child already listed.
 */
#include "entities/StaticEntityTestSupport.h"

#include "ai/nav/cAiCircleArea.h"
#include "entities/cStaticBaseEntity.h"

#include <gtest/gtest.h>

namespace
{
class AreaRecord : public StaticEntityFixture
{
protected:
    AreaRecord() : StaticEntityFixture("") {}
};
}

TEST_F(AreaRecord, SavingAgainWritesAStaticChildThatIsAlreadyACoverOnce)
{
    auto* area = Create<cAiCircleArea>("Area_Circle");
    auto* house = Create<cStaticBaseEntity>("Destructible_Static");
    auto* bunker = Create<cStaticBaseEntity>("Cover_Building");
    ASSERT_TRUE(area && house && bunker);
    ASSERT_TRUE(house->AttachToParent(area));
    area->AddCoverEntity(bunker);

    // Each round: save, load into a fresh area that keeps the child, save again.
    std::vector<uint8_t> saved = Save(*area);
    for (int round = 0; round < 3; ++round)
    {
        auto* loaded = Create<cAiCircleArea>("Area_Circle");
        ASSERT_NE(loaded, nullptr);
        Load(*loaded, saved);
        loaded->OnDeserializationCallback();
        ASSERT_EQ(loaded->GetCoverEntities().size(), 2u) << "round " << round;
        EXPECT_TRUE(loaded->GetCoverEntities()[0].RefersTo(bunker));
        EXPECT_TRUE(loaded->GetCoverEntities()[1].RefersTo(house));
        // The house moves to the loaded area, so the next save finds it both as a cover and as a
        // child; written twice, the list would hold 3.
        house->DetachFromParent();
        ASSERT_TRUE(house->AttachToParent(loaded));
        saved = Save(*loaded);
    }
}
