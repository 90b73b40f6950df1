// The force and fuel managers hand out as many records as the catalogue sizes them for; a force
// record moves its offset and rotation with its velocities, both returning to rest while the
// velocities die down.
#include "entities/cForceComponent.h"
#include "entities/cFuelComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace
{
// How many records the manager hands out before it answers null; all are removed again.
template <class C>
uint32_t RecordsUntilFull()
{
    auto& manager = tComponentManager2<C>::Instance();
    std::vector<std::pair<int32_t, int32_t>> taken;
    while (taken.size() < 4096)
    {
        C* record = manager.Add(nullptr);
        if (!record)
            break;
        taken.emplace_back(record->mIndex, record->mSerial);
    }
    for (const auto& [index, serial] : taken)
        manager.Remove(index, serial, false);
    return static_cast<uint32_t>(taken.size());
}
}

TEST(ForceComponent, TheManagersHandOutTheirCatalogueSizesAndNoMore)
{
    EXPECT_EQ(RecordsUntilFull<cForceComponent>(), 256u);
    EXPECT_EQ(RecordsUntilFull<cFuelComponent>(), 512u);
    EXPECT_EQ(tComponentManager2<cForceComponent>::Instance().GetCount(), 0u);
    EXPECT_EQ(RecordsUntilFull<cForceComponent>(), 256u) << "removed records are handed out again";
}

TEST(ForceComponent, APushMovesAndTurnsThenReturnsToRest)
{
    auto& manager = tComponentManager2<cForceComponent>::Instance();
    cForceComponent* force = manager.Add(nullptr);
    ASSERT_NE(force, nullptr);
    force->mLinearVelocity = VisVector_cl(100.0f, 0.0f, 0.0f, 1.0f);
    force->mAngularVelocity = VisVector_cl(0.0f, 0.0f, 90.0f, 1.0f);
    force->mOffsetReturnRate = 10.0f;
    force->mRotationReturnRate = 30.0f;
    force->mLinearDamping = 200.0f;
    force->mAngularDamping = 180.0f;

    force->Update(0.05f);
    // 5 out, 0.5 back; 4.5 degrees turned, 1.5 back; each velocity down by its damping.
    EXPECT_NEAR(force->mOffset.x, 4.5f, 1e-4f);
    const float angle = 2.0f * std::acos(std::fabs(force->mRotation.w)) * 180.0f / 3.14159265f;
    EXPECT_NEAR(angle, 3.0f, 1e-2f);
    EXPECT_NEAR(force->mLinearVelocity.x, 90.0f, 1e-4f);
    EXPECT_NEAR(force->mAngularVelocity.z, 81.0f, 1e-4f);

    // The offset peaks near 22.5 after 2 s and is back 45 steps later.
    for (int i = 0; i < 100; ++i)
        force->Update(0.05f);
    EXPECT_FLOAT_EQ(force->mOffset.x, 0.0f) << "back at rest";
    EXPECT_FLOAT_EQ(force->mRotation.w, 1.0f);
    EXPECT_FLOAT_EQ(force->mLinearVelocity.x, 0.0f);
    EXPECT_FLOAT_EQ(force->mAngularVelocity.z, 0.0f);
    manager.Remove(force->mIndex, force->mSerial, false);
    EXPECT_EQ(manager.GetCount(), 0u);
}
