// An entity's own far clip: how far from the camera it is still drawn.
#include "Vision/VisBaseEntity_cl.h"

#include <gtest/gtest.h>

#include <limits>

TEST(VisBaseEntityFarClip, TheEntityIsDrawnUpToItsFarClipAndEverywhereWithoutOne)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct cCase
    {
        float mFarClip;
        float mDistance;
        bool mDrawn;
        float mKept;
    };
    const cCase cases[] = {
        {0.0f, 1.0e9f, true, 0.0f},        // none set: as far as the view reaches
        {-50.0f, 1.0e9f, true, -50.0f},    // negative: none
        {2000.0f, 1999.0f, true, 2000.0f},
        {2000.0f, 2000.0f, true, 2000.0f}, // the far clip itself still drawn
        {2000.0f, 2000.5f, false, 2000.0f},
        {nan, 1.0e9f, true, 0.0f},         // a broken distance hides nothing for good
        {inf, 1.0e9f, true, 0.0f},
        {-inf, 1.0e9f, true, 0.0f},
    };
    for (const cCase& c : cases)
    {
        VisBaseEntity_cl entity;
        entity.SetFarClipDistance(c.mFarClip);
        EXPECT_EQ(entity.GetFarClipDistance(), c.mKept) << c.mFarClip;
        EXPECT_EQ(entity.IsDrawnAt(c.mDistance), c.mDrawn) << c.mFarClip << " at " << c.mDistance;
    }
}

TEST(VisBaseEntityFarClip, ABrokenValueClearsAnEarlierFarClip)
{
    VisBaseEntity_cl entity;
    EXPECT_EQ(entity.GetFarClipDistance(), 0.0f) << "a new entity has none";
    entity.SetFarClipDistance(300.0f);
    EXPECT_FALSE(entity.IsDrawnAt(301.0f));
    entity.SetFarClipDistance(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(entity.IsDrawnAt(301.0f));
}
