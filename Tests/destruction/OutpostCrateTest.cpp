// The outpost in play: a crate already shot to splinters stands beside the fuel barrel; the
// barrel, killed by a set-HP message, goes up after its blast delay and its blast breaks that
// crate into its four planks, while the sound crate beside it only takes the blast's damage.
#include "core/OutpostPlayFixture.h"

#include "entities/cBaseEntity.h"
#include "physics/cBuildingParts.h"

#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
class OutpostCrate : public OutpostPlayFixture
{
protected:
    static std::vector<cBaseEntity*> AllByKey(const char* key)
    {
        std::vector<cBaseEntity*> found;
        for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
            if (auto* entity = dynamic_cast<cBaseEntity*>(Vision::Game().GetEntity(i)))
                if (entity->GetObjectKey() && std::strcmp(entity->GetObjectKey(), key) == 0)
                    found.push_back(entity);
        return found;
    }

    // The parts entities set up within a unit (across) of the place.
    static std::vector<cBuildingParts*> PartsAt(const VisVector_cl& place)
    {
        std::vector<cBuildingParts*> found;
        for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
            if (auto* parts = dynamic_cast<cBuildingParts*>(Vision::Game().GetEntity(i)))
            {
                const VisVector_cl at = parts->GetPosition();
                if (parts->IsSetUp() && std::fabs(at.x - place.x) < 1.0f && std::fabs(at.y - place.y) < 1.0f)
                    found.push_back(parts);
            }
        return found;
    }
};
}

TEST_F(OutpostCrate, TheBarrelsBlastBreaksTheWoundedCrateApart)
{
    cBaseEntity* barrel = ByKey("FuelBarrel");
    const std::vector<cBaseEntity*> crates = AllByKey("Crate");
    ASSERT_NE(barrel, nullptr);
    ASSERT_EQ(crates.size(), 2u);
    cBaseEntity* wounded = crates[0];
    cBaseEntity* sound = crates[1];
    const VisVector_cl woundedPlace = wounded->GetPosition();
    const VisVector_cl soundPlace = sound->GetPosition();
    const float soundHP = sound->GetHP();
    wounded->SendSetHPMessage(3.0f);
    ASSERT_TRUE(PlayUntil([&] { return wounded->GetHP() <= 3.0f; }, 10));
    ASSERT_TRUE(wounded->IsAlive());

    barrel->SendSetHPMessage(0.0f);
    ASSERT_TRUE(PlayUntil([&] { return !barrel->IsAlive(); }, 10));
    EXPECT_TRUE(wounded->IsAlive()) << "nothing breaks before the blast";

    ASSERT_TRUE(PlayUntil([&] { return !PartsAt(woundedPlace).empty(); }, 60));
    const std::vector<cBuildingParts*> parts = PartsAt(woundedPlace);
    ASSERT_EQ(parts.size(), 1u) << "one break";
    ASSERT_TRUE(PlayUntil([&] { return parts[0]->mPendingActors.empty(); }, 10));
    EXPECT_EQ(parts[0]->mParts.size(), 4u) << "a crate bursts into its four planks";
    int bodies = 0;
    for (const cBuildingPart& part : parts[0]->mParts)
        bodies += part.mActor ? 1 : 0;
    EXPECT_EQ(bodies, 4);

    EXPECT_TRUE(sound->IsAlive());
    EXPECT_LT(sound->GetHP(), soundHP) << "the sound crate took the blast";
    EXPECT_TRUE(PartsAt(soundPlace).empty());
}
