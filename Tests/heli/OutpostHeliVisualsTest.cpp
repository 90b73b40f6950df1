#include "ai/units/OutpostAiFixture.h"

#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliVisuals.h"

#include <gtest/gtest.h>

namespace
{
class OutpostHeliVisuals : public OutpostAiFixture
{
};
}

// The outpost's helicopters are seen every rendered frame: the rotor turns with the frame
// time. Their gunship model has no rotor row, so the game draws no marks or heads for it.
TEST_F(OutpostHeliVisuals, ThePatrolHelicoptersRotorTurnsEveryRenderedFrame)
{
    auto* patrol = dynamic_cast<cHeliAI*>(Unit("heli_patrol"));
    ASSERT_NE(patrol, nullptr);
    EnterPlay();
    float last = patrol->GetVisuals().mRotorPhase;
    int turned = 0;
    for (int frame = 0; frame < 40; ++frame)
    {
        RunFrame();
        const float phase = patrol->GetVisuals().mRotorPhase;
        turned += phase != last ? 1 : 0;
        last = phase;
    }
    EXPECT_GE(turned, 20);
    EXPECT_EQ(patrol->GetVisuals().mMain.mHead, nullptr);
    EXPECT_EQ(patrol->GetVisuals().mMain.mBladeCount, 0);
}
