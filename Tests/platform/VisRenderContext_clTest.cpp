/*
 * Checks that a render context turns world points into pixels, keeps the static list of living
 * contexts up to date and derives its vertical angle. Viewport, field of view and clip planes are
 * set before a projection test, because the expected pixels depend on them. The list and the
 * current context are static state, so contexts are built in inner scopes and the statics are read
 * again once the scope has closed.
 */
#include "Vision/VisRenderContext_cl.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(VisRenderContext_cl, ProjectsByTheFieldOfViewAndRefusesPointsBehindTheNearPlane)
{
    VisRenderContext_cl context;
    context.SetViewport(1280, 720);
    context.SetFieldOfView(90.0f, 0.0f);   // vertical follows: tan = 360 / 640
    context.SetClipPlanes(5.0f, 7500.0f);
    struct Case { const char* name; VisVector_cl point; bool projected; float x; float y; };
    // The camera looks along +x with +y to the left and +z up. Half the width over tan(45) gives
    // 640 pixels per unit of slope, on both axes. So the left edge is 640 - 640 * 100 / 100 = 0,
    // and the point 10 above the axis lands at 360 - 640 * 10 / 100 = 296.
    const Case cases[] = {
        {"straight ahead", {100, 0, 0}, true, 640.0f, 360.0f},
        {"left edge", {100, 100, 0}, true, 0.0f, 360.0f},
        {"above", {100, 0, 10}, true, 640.0f, 296.0f},
        {"behind", {-100, 0, 0}, false, 0.0f, 0.0f},
        {"inside the near plane", {4, 0, 0}, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float x = 0.0f;
        float y = 0.0f;
        ASSERT_EQ(context.Project2D(c.point, x, y), c.projected);
        if (!c.projected)
            continue;
        EXPECT_NEAR(x, c.x, 1e-3f);
        EXPECT_NEAR(y, c.y, 1e-3f);
    }

    // Turned a quarter left: the old left axis is now straight ahead.
    VisMatrix3x3_cl turned(0, -1, 0, 1, 0, 0, 0, 0, 1);
    context.SetCamera(VisVector_cl(0, 0, 0), turned);
    float x = 0.0f;
    float y = 0.0f;
    // With the first camera this point has no depth along x and would be refused, so a true result
    // already shows that the rotation is used.
    ASSERT_TRUE(context.Project2D(VisVector_cl(0, 100, 0), x, y));
    EXPECT_NEAR(x, 640.0f, 1e-3f);
}

TEST(VisRenderContext_cl, CurrentContextIsForgottenWhenItGoes)
{
    {
        VisRenderContext_cl context;
        context.Activate();
        EXPECT_EQ(VisRenderContext_cl::GetCurrentContext(), &context);
    }
    EXPECT_EQ(VisRenderContext_cl::GetCurrentContext(), nullptr);
}

TEST(VisRenderContext_cl, IsListedWhileItLivesAndHasNoCameraUntilOneIsPlaced)
{
    // Counted relative to the start, since other contexts may already be listed. The new one goes
    // to the end, so its index equals the old count, and that same index reads as null once it has
    // gone.
    const int before = VisRenderContext_cl::GetContextCount();
    {
        VisRenderContext_cl context;
        ASSERT_EQ(VisRenderContext_cl::GetContextCount(), before + 1);
        EXPECT_EQ(VisRenderContext_cl::GetContext(before), &context);
        EXPECT_FALSE(context.HasCamera()) << "the renderer shows its overview until then";
        context.SetCamera(VisVector_cl(1, 2, 3), VisMatrix3x3_cl());
        EXPECT_TRUE(context.HasCamera());
        EXPECT_EQ(context.GetRenderFilterMask(), 1u);
    }
    EXPECT_EQ(VisRenderContext_cl::GetContextCount(), before);
    EXPECT_EQ(VisRenderContext_cl::GetContext(before), nullptr);
}

TEST(VisRenderContext_cl, VerticalAngleFollowsTheAspectUnlessSet)
{
    VisRenderContext_cl context;
    context.SetViewport(1280, 720);
    context.SetFieldOfView(90.0f, 0.0f);
    // tan(half) = 360 / 640.
    EXPECT_NEAR(context.GetEffectiveFovY(), 2.0f * std::atan(0.5625f) * 180.0f / 3.14159265f, 1e-3f);
    context.SetFieldOfView(90.0f, 60.0f);
    EXPECT_FLOAT_EQ(context.GetEffectiveFovY(), 60.0f);
}
