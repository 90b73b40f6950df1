#include "heli/HeliDriverFixture.h"

#include "ai/units/cUnitImpulseComponent.h"

#include <cmath>

namespace
{
class HeliDriverPush : public HeliDriverFixture
{
};
}

// The engine hears the very inputs the driver flew the step with.
TEST_F(HeliDriverPush, TheEngineHearsTheStepsControlInputs)
{
    cRoutePoint point;
    point.mPosition = mHeli->GetPosition() + VisVector_cl(2000.0f, 1500.0f, 100.0f, 0.0f);
    ASSERT_TRUE(mDriver->GetRoute().AddPoint(point));
    ASSERT_TRUE(mDriver->GetRoute().AddPoint(point));
    mDriver->StartRoute(false);
    for (int step = 0; step < 12; ++step)
    {
        Step();
        for (int axis = 0; axis < 4; ++axis)
            ASSERT_FLOAT_EQ(mHeli->GetEngineControlInputs()[axis], Input(axis)) << "step " << step << " axis " << axis;
    }
    float moved = 0.0f;
    for (int axis = 0; axis < 4; ++axis)
        moved += std::fabs(mHeli->GetEngineControlInputs()[axis]);
    EXPECT_GT(moved, 0.1f) << "the helicopter was steering somewhere";
}

// A bounce's push reaches the flight through the unit's impulse record: half of it joins the
// velocity at once and fades by halves; a twin flying the same steps without it shows the gap.
TEST_F(HeliDriverPush, ABouncePushMovesTheHelicopterAndFades)
{
    cHeliAI* twin = MakeHeli(VisVector_cl(5000.0f, 0.0f, 1000.0f));
    ASSERT_NE(twin, nullptr);
    cHeliDriver* twinDriver = twin->GetHeliDriver();
    twinDriver->SetHeightMaps(mMap.get(), mMap.get());

    mHeli->AddImpulse(VisVector_cl(0.0f, 100.0f, 0.0f), cHeliAI::IMPULSE_STRENGTH, false);
    ASSERT_NE(mHeli->GetImpulseComponent(), nullptr);
    Step();
    twinDriver->Update(DT);
    const VisVector_cl gap = mDriver->GetAppliedVelocity() - twinDriver->GetAppliedVelocity();
    EXPECT_NEAR(gap.y, 50.0f, 1e-2f);
    EXPECT_NEAR(gap.x, 0.0f, 1e-2f);
    EXPECT_TRUE(std::isfinite(gap.z));

    // The record's push ends; what it added fades out of the flight.
    mHeli->GetImpulseComponent()->Update(1.0f);
    for (int step = 0; step < 20; ++step)
    {
        Step();
        twinDriver->Update(DT);
    }
    const VisVector_cl after = mDriver->GetAppliedVelocity() - twinDriver->GetAppliedVelocity();
    EXPECT_LT(std::fabs(after.y), 5.0f);
}
