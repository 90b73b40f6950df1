// The outpost in play: simulated bodies carry their models, a knocked crate falls and comes
// to rest where its body lies, free props are watched under water from the level load on.
#include "core/OutpostPlayFixture.h"

#include "entities/cBaseEntity.h"
#include "physics/cCopyPhysicsToRender.h"

#include "Physics/vPhysXActor.h"

#include <cmath>
#include <cstring>

namespace
{
class OutpostPhysicsSupport : public OutpostPlayFixture
{
protected:
    static void ExpectAtBody(const cPhysXEntity& entity)
    {
        const vPhysXActor* actor = entity.GetActor();
        ASSERT_NE(actor, nullptr) << entity.GetObjectKey();
        const VisVector_cl body = actor->GetPosition();
        EXPECT_NEAR(entity.GetPosition().x, body.x, 1e-2f) << entity.GetObjectKey();
        EXPECT_NEAR(entity.GetPosition().y, body.y, 1e-2f) << entity.GetObjectKey();
        EXPECT_NEAR(entity.GetPosition().z, body.z, 1e-2f) << entity.GetObjectKey();
    }
};
}

TEST_F(OutpostPhysicsSupport, AKnockedCrateFallsAndSettlesWithItsModelOnItsBody)
{
    cBaseEntity* crate = ByKey("Crate");
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(crate->GetActor(), nullptr);
    ASSERT_TRUE(crate->GetActor()->IsDynamic());
    EXPECT_TRUE(crate->HasCopyPhysicsToRender());
    EXPECT_TRUE(crate->HasRemoveUnderWater()) << "a free prop above the water is watched from the load on";
    const VisVector_cl start = crate->GetPosition();

    // Thrown up: the body falls and rests; the model follows it at each step's start.
    crate->SetPosition(start + VisVector_cl(0.0f, 0.0f, 400.0f));
    PlayFrame();
    const VisVector_cl falling = crate->GetActor()->GetPosition();
    EXPECT_LT(falling.z, start.z + 399.0f) << "the body fell";
    PlayFrame();
    EXPECT_NEAR(crate->GetPosition().z, falling.z, 1e-2f) << "the model took the fallen body's height";
    EXPECT_LT(crate->GetPosition().z, start.z + 399.0f);
    ASSERT_TRUE(PlayUntil([&] { return crate->GetActor() && crate->GetActor()->IsSleeping(); }, 200));
    PlayFrame();
    ExpectAtBody(*crate);
    EXPECT_LT(crate->GetPosition().z, start.z + 100.0f) << "it came down again";
    EXPECT_TRUE(crate->HasCopyPhysicsToRender());
}
