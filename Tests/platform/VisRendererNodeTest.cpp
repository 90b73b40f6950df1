// Renderer nodes and their depth fog: slots, clip planes, curves and the colour lookup.
#include "Vision/VisRendererNode_cl.h"

#include <gtest/gtest.h>

#include <limits>

TEST(VisRendererNode, SlotZeroIsTheMainViewWithFogAndOtherSlotsAreLent)
{
    ASSERT_NE(VisRendererNode_cl::GetRendererNode(0), nullptr);
    EXPECT_NE(VisRendererNode_cl::GetRendererNode(0)->GetDepthFog(), nullptr);
    VisRendererNode_cl lent;
    // The slot keeps the bare address of a local object, so it has to be emptied again before the
    // node goes out of scope, which the call with nullptr below does.
    VisRendererNode_cl::SetRendererNode(15, &lent);
    // Slots 16 and -1 lie outside the table, and the writes to them are dropped without touching a
    // neighbour.
    VisRendererNode_cl::SetRendererNode(16, &lent);
    VisRendererNode_cl::SetRendererNode(-1, &lent);
    VisRendererNode_cl::SetRendererNode(0, &lent);   // the main view's slot stays its own
    EXPECT_EQ(VisRendererNode_cl::GetRendererNode(15), &lent);
    EXPECT_EQ(VisRendererNode_cl::GetRendererNode(16), nullptr);
    EXPECT_EQ(VisRendererNode_cl::GetRendererNode(-1), nullptr);
    EXPECT_NE(VisRendererNode_cl::GetRendererNode(0), &lent);
    VisRendererNode_cl::SetRendererNode(15, nullptr);
    EXPECT_EQ(VisRendererNode_cl::GetRendererNode(15), nullptr);
    EXPECT_EQ(lent.GetDepthFog(), nullptr);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A near plane of zero, a far plane in front of the near one and a NaN on either side are
    // refused as a pair: neither value is taken, so the node still reports its initial 5 and 7500.
    const float clips[][2] = {{0.0f, 100.0f}, {10.0f, 5.0f}, {nan, 100.0f}, {1.0f, nan}};
    for (const auto& clip : clips)
    {
        lent.SetClipPlanes(clip[0], clip[1]);
        EXPECT_FLOAT_EQ(lent.GetNearClip(), 5.0f);
        EXPECT_FLOAT_EQ(lent.GetFarClip(), 7500.0f);
    }
    lent.SetClipPlanes(2.0f, 900.0f);
    EXPECT_FLOAT_EQ(lent.GetFarClip(), 900.0f);
}

TEST(VisRendererNode, TheFogLookupSamplesItsColourCurves)
{
    VDeferredShadingDepthFog fog;
    using cPoint = VDeferredShadingDepthFog::cPoint;
    // A curve point is a position followed by a value. The ramp rises from 0 to 1, while a single
    // point holds its value over the whole range.
    const cPoint ramp[] = {{0.0f, 0.0f}, {1.0f, 1.0f}};
    const cPoint one[] = {{0.0f, 1.0f}};
    fog.SetColorCurve(0, ramp, 2);
    fog.SetColorCurve(3, one, 1);
    ASSERT_TRUE(fog.BuildColorLookup(3));
    ASSERT_EQ(fog.GetColorLookup().size(), 3u);
    // Three entries sample the curves at 0, 0.5 and 1. Curve 0 fills the red byte: 0.5 * 255 =
    // 127.5 rounds up to 128, which is 0x80. Green and blue have no curve and stay 0.
    EXPECT_EQ(fog.GetColorLookup()[0], 0xFF000000u);
    EXPECT_EQ(fog.GetColorLookup()[1], 0xFF800000u);
    EXPECT_EQ(fog.GetColorLookup()[2], 0xFFFF0000u);
    EXPECT_FALSE(fog.BuildColorLookup(0));
    EXPECT_FALSE(fog.BuildColorLookup(257));
    // A curve outside the table, too many points or a point that is no number changes nothing.
    const cPoint broken[] = {{0.0f, std::numeric_limits<float>::infinity()}};
    cPoint many[VDeferredShadingDepthFog::MAX_CURVE_POINTS + 1] = {};
    // Index 2 is already outside for SetCurve, whereas colour curves go up to 3 and index 4 is the
    // first one refused there.
    fog.SetCurve(2, one, 1);
    fog.SetCurve(0, broken, 1);
    fog.SetCurve(1, many, VDeferredShadingDepthFog::MAX_CURVE_POINTS + 1);
    fog.SetColorCurve(4, one, 1);
    EXPECT_TRUE(fog.GetCurve(0).empty());
    EXPECT_TRUE(fog.GetCurve(1).empty());
    EXPECT_TRUE(fog.GetCurve(2).empty());
    EXPECT_TRUE(fog.GetColorCurve(4).empty());
}

TEST(VisRendererNode, FogCurvesKeepTheirTangentsAndRefuseOnesThatAreNoNumber)
{
    VDeferredShadingDepthFog fog;
    VDeferredShadingDepthFog::cPoint point{0.5f, 0.25f};
    point.mTangentIn[0] = -1.0f;
    point.mTangentOut[1] = 2.0f;
    fog.SetCurve(0, &point, 1);
    ASSERT_EQ(fog.GetCurve(0).size(), 1u);
    EXPECT_FLOAT_EQ(fog.GetCurve(0)[0].mTangentIn[0], -1.0f);
    EXPECT_FLOAT_EQ(fog.GetCurve(0)[0].mTangentOut[1], 2.0f);
    VDeferredShadingDepthFog::cPoint broken = point;
    broken.mTangentOut[0] = std::numeric_limits<float>::quiet_NaN();
    // A refused curve leaves the earlier one in place, so the outgoing tangent still reads its
    // initial 0 and not NaN. Colour curve 1 was never set and therefore stays empty.
    fog.SetCurve(0, &broken, 1);
    fog.SetColorCurve(1, &broken, 1);
    EXPECT_FLOAT_EQ(fog.GetCurve(0)[0].mTangentOut[0], 0.0f);
    EXPECT_TRUE(fog.GetColorCurve(1).empty());
}
