// The winch rope vanishes at the level's far clip like the helicopter it hangs from.
#include "heli/HeliDriverFixture.h"

#include "MyGameManager.h"
#include "ai/heli/cHeliWinch.h"
#include "mission/cMission.h"

#include <gtest/gtest.h>

namespace
{
class HeliRopeFarClip : public HeliDriverFixture
{
protected:
    void TearDown() override
    {
        if (mHeli)
            mHeli->RemoveRope();
        HeliDriverFixture::TearDown();
    }
};
}

TEST_F(HeliRopeFarClip, TheRopeTakesTheLevelsFarClip)
{
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    ASSERT_NE(mission, nullptr);
    mission->mFarClipDistance = 3456.0f;
    mHeli->GetWinch().CreateRope();
    VisBaseEntity_cl* rope = mHeli->GetWinch().GetRope();
    ASSERT_NE(rope, nullptr);
    EXPECT_FLOAT_EQ(rope->GetFarClipDistance(), 3456.0f);
}
