/*
 * Checks the view the HUD shows while the player follows a rocket: a frame, arrows, and dots for
 * the part of the flight still ahead. The fixture sets up a running game with physics, flat
 * ground, a bullet pool and two rocket classes, and launches rockets through the same message a
 * peer would send. The test follows first a plain rocket, then a guided one, and calls
 * UpdateGuidedRocketView() itself after each change, since the HUD as a whole is hidden while a
 * bullet is followed. Rockets age only when their ThinkFunction() is called.
 */
#include "MyGameManager.h"
#include "Support/cGameInPlayFixture.h"
#include "ai/units/cUnitRegistry.h"
#include "core/cSettingsDatabase.h"
#include "msggen/msGenCreateBullet.h"
#include "net/cNetEntityTable.h"
#include "player/cPlayer.h"
#include "ui/TextBlock.h"
#include "ui/cPlayerHud.h"
#include "ui/cPlayerHudDisplays.h"
#include "weapons/BulletTypes.h"
#include "weapons/cBullet.h"
#include "weapons/cBulletClass.h"
#include "weapons/cBulletPoolManager.h"

#include "Physics/vPhysXModule.h"
#include "Vision/VTerrainSectorManager.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/VisScreenMask_cl.h"
#include "Vision/Vision.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// The two classes differ only in IsBulletControl, so a difference in the view comes from the
// steering. The life of 10 seconds is what the dot counts below are worked out from.
const char* const ROCKET_CLASSES = "HudGuided.BulletType = Rocket\n"
                                   "HudGuided.Speed = 1000\n"
                                   "HudGuided.LifeTime = 10\n"
                                   "HudGuided.IsBulletControl = 1\n"
                                   "HudPlain.BulletType = Rocket\n"
                                   "HudPlain.Speed = 1000\n"
                                   "HudPlain.LifeTime = 10\n";

// The game in play with rockets of this peer; the first player's HUD on a 1280 x 720 screen.
class HudGuidedRocketView : public cGameInPlayFixture
{
protected:
    void SetUp() override
    {
        cGameInPlayFixture::SetUp();
        if (HasFatalFailure())
            return;
        vPhysXModule::Install();
        MyGameManager& game = MyGameManager::GlobalManager();
        Bullet_RegisterMessageHandlers();
        ASSERT_TRUE(cUnitRegistry::Instance()->CreateLookupTables(VisVector_cl(-10000, -10000, 0),
                                                                  VisVector_cl(10000, 10000, 0), 1024));
        // The classes must be in the settings before Launch() asks CreateBulletClass() for one by
        // its key.
        game.GetSettings()->LoadText(ROCKET_CLASSES, std::strlen(ROCKET_CLASSES), "guided view test");
        auto terrain = std::make_unique<VTerrainSectorManager>();
        // Four by four sectors of 10000 from -20000 cover the ground up to 20000. With one step
        // per sector that takes 5 * 5 = 25 corner heights, all 0, so a rocket at height 500 has
        // open air ahead.
        ASSERT_TRUE(terrain->SetGrid(-20000.0f, -20000.0f, 10000.0f, 4, 4, 1, std::vector<float>(25, 0.0f)));
        VisScene_cl::Get().SetTerrain(std::move(terrain));
        cBulletPoolManager::Create();
        ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(VALDRAKE_SOURCE_DIR "/Data"));
        SetTextScreenFallbackSize(1280, 720);
        mHud = std::make_unique<cPlayerHud>();
        mHud->SetPlayer(&Player());
        mHud->SetFrameTimeOverride(0.05f);
    }

    void TearDown() override
    {
        // The global player must drop the rocket before the loop below frees it.
        Player().FollowBullet(nullptr, true);
        mHud.reset();
        SetTextScreenFallbackSize(0, 0);
        VisFile_cl::Get().RemoveAllDataDirectories();
        cBulletPoolManager::Destroy();
        Net().ClearQueues();
        // Entities are marked with Free() first and removed together afterwards, while the physics
        // module is still installed.
        for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
            if (VisBaseEntity_cl* entity = Vision::Game().GetEntity(i))
                entity->Free();
        Vision::Game().FreeRemovedEntities();
        // The scene is shared by the whole program and would otherwise keep this test's terrain.
        VisScene_cl::Get().SetTerrain(nullptr);
        vPhysXModule::Uninstall();
        cGameInPlayFixture::TearDown();
    }

    static cPlayer& Player() { return *MyGameManager::GlobalManager().GetPlayer(0); }

    // A rocket of this peer along +x at height 500, guided by the player when asked for.
    static cBullet* Launch(const char* key, bool playerControl)
    {
        cNetEntityTable& table = *Net().GetEntityTable();
        cMsgCreateBullet msg;
        // A fresh id from the table and the local peer's index make the rocket one of this peer's
        // own, so it is flown here and not steered by messages.
        msg.mBulletID = table.AllocateId();
        msg.mIsLocal = true;
        msg.mSenderPeer = table.GetLocalPeerIndex();
        msg.mBulletType = static_cast<uint8_t>(BULLET_POOL_ROCKET);
        msg.mCreatePhysics = true;
        msg.mPlayerControl = playerControl;
        msg.mPos = VisVector_cl(0.0f, 0.0f, 500.0f, 1.0f);
        msg.mVel = VisVector_cl(1000.0f, 0.0f, 0.0f);
        cBulletClass* bulletClass = CreateBulletClass(key);
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void; callers assert
        // on the returned rocket instead.
        EXPECT_NE(bulletClass, nullptr) << key;
        return cBullet::LaunchFromMessage(msg, bulletClass, nullptr, nullptr);
    }

    int ShownDots() const
    {
        int shown = 0;
        for (const auto& dot : mHud->Displays().mRocketDots)
            shown += dot->IsVisible() ? 1 : 0;
        return shown;
    }

    std::unique_ptr<cPlayerHud> mHud;
};
}

TEST_F(HudGuidedRocketView, AFollowedGuidedRocketShowsItsViewWithDotsForTheFlightAhead)
{
    mHud->UpdateGuidedRocketView();
    const cPlayerHudDisplays& d = mHud->Displays();
    // The reference to the displays is kept through the whole test, and each update changes the
    // same masks.
    EXPECT_FALSE(d.mRocketFrame->IsVisible()) << "no bullet followed";

    cBullet* plain = Launch("HudPlain", false);
    ASSERT_NE(plain, nullptr);
    // Following alone isn't enough for the view: this rocket is followed but was launched without
    // player control.
    Player().FollowBullet(plain, false);
    ASSERT_EQ(Player().GetFollowedBullet(), plain);
    mHud->UpdateGuidedRocketView();
    EXPECT_FALSE(d.mRocketFrame->IsVisible()) << "a rocket nobody steers";
    EXPECT_FALSE(d.mRocketArrows[0]->IsVisible());

    cBullet* guided = Launch("HudGuided", true);
    ASSERT_NE(guided, nullptr);
    ASSERT_GT(guided->GetLife(), 0.0f);
    // Takes over from the plain rocket directly, without letting go of it first.
    Player().FollowBullet(guided, false);
    ASSERT_EQ(Player().GetFollowedBullet(), guided);
    ASSERT_FALSE(mHud->IsShown()) << "following a bullet hides the HUD";
    mHud->UpdateGuidedRocketView();
    EXPECT_TRUE(d.mRocketFrame->IsVisible());
    EXPECT_EQ(ShownDots(), 5) << "the whole flight ahead: six sixths, at most five dots";
    const VisScreenMask_cl& first = *d.mRocketDots[0];
    EXPECT_STREQ(first.GetTextureFileName(), "data\\gui\\rocket_aim_dot.dds");
    // The first dot's centre lies at an offset of (137, 206) from the middle of the 1280 x 720
    // screen, at (777, 566). Each further dot stands 41.5 to the right, so the fifth is at 777 +
    // 166 = 943.
    EXPECT_NEAR(first.GetPosX() + first.GetTargetWidth() * 0.5f, 640.0f + 137.0f, 0.01f);
    EXPECT_NEAR(first.GetPosY() + first.GetTargetHeight() * 0.5f, 360.0f + 206.0f, 0.01f);
    const VisScreenMask_cl& fifth = *d.mRocketDots[4];
    EXPECT_NEAR(fifth.GetPosX() + fifth.GetTargetWidth() * 0.5f, 640.0f + 137.0f + 4.0f * 41.5f, 0.01f);
    for (const auto& arrow : d.mRocketArrows)
        EXPECT_TRUE(arrow->IsVisible());
    EXPECT_NEAR(d.mRocketArrows[1]->GetPosX(), 1041.0f, 0.01f);

    // 4.5 of its 10 seconds flown: 0.55 of six sixths ahead, three dots.
    for (int step = 0; step < 90; ++step)
        guided->ThinkFunction();
    // 90 steps of 0.05 s make 4.5 s. The 5.5 s left are 0.55 of the life, and 0.55 * 6 = 3.3 is
    // cut down to three dots.
    ASSERT_NEAR(guided->GetAge(), 4.5f, 1e-3f);
    mHud->UpdateGuidedRocketView();
    EXPECT_EQ(ShownDots(), 3);
    EXPECT_TRUE(d.mRocketDots[2]->IsVisible());
    // Dots go out from the far end, so the first three stay lit.
    EXPECT_FALSE(d.mRocketDots[3]->IsVisible());

    // Letting go of the rocket must clear the dots and arrows along with the frame, though the
    // rocket itself still has life left.
    Player().FollowBullet(nullptr, true);
    mHud->UpdateGuidedRocketView();
    EXPECT_FALSE(d.mRocketFrame->IsVisible()) << "back to the player's view";
    EXPECT_EQ(ShownDots(), 0);
    EXPECT_FALSE(d.mRocketArrows[1]->IsVisible());
}
