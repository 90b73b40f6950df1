/*
 * Tests two things about cZipLoadHost: whether a requester, built from the index and serial of an
 * entity's handle, still leads to that entity, and whether the game counts as live play. The
 * fixture supplies the entities and the changes of game state. The second test takes one host
 * through a chain of changes to global state, so its expectations depend on the earlier steps
 * having been undone.
 */
#include "cZipLoadHost.h"

#include "entities/cPhysXEntityTestScene.h"
#include "player/cPlayer.h"
#include "ui/cGuiOverlay.h"

#include "entities/cRefTargetEntity.h"

namespace
{
class cTestOverlay : public cGuiOverlay
{
};
} // namespace

using cZipLoadHostTest = cPhysXEntityTestScene;

TEST_F(cZipLoadHostTest, RequesterResolvesWhileItsEntityLives)
{
    cZipLoadHost host;
    cPhysXEntity* crate = Create(VisVector_cl(0.0f, 0.0f, 0.0f), false);
    ASSERT_NE(crate, nullptr);
    const cEntityHandle& handle = crate->GetHandle();
    const cZipLoadRequester requester{handle.GetIndex(), handle.GetSerial()};
    EXPECT_EQ(host.ResolveRequester(requester), static_cast<iZipLoadReceiver*>(crate));
    EXPECT_EQ(host.ResolveRequester(cZipLoadRequester{}), nullptr);
    // The index is right and the serial one too high, so a match on the index alone must not be
    // enough.
    EXPECT_EQ(host.ResolveRequester(cZipLoadRequester{handle.GetIndex(), handle.GetSerial() + 1}), nullptr);

    // The fixture's list lets go of the entity before it is freed. The old requester is tried
    // after the engine has purged its removed entities.
    mEntities.clear();
    crate->Free();
    Vision::Game().FreeRemovedEntities();
    EXPECT_EQ(host.ResolveRequester(requester), nullptr);
}

TEST_F(cZipLoadHostTest, LivePlayOnlyWhileThePlayerWatchesThePlayState)
{
    cZipLoadHost host;
    EXPECT_FALSE(host.IsLivePlay()) << "no play state";
    EnterGameState(cGameState::PLAY);
    EXPECT_TRUE(host.IsLivePlay());

    cGameState::RequestGameState(cGameState::MENU_MAIN);
    EXPECT_FALSE(host.IsLivePlay()) << "a state change is pending";
    // Carries out the pending request; entering PLAY again then gives the overlay checks a live
    // state to start from.
    cGameState::UpdateGameStateChanges();
    EnterGameState(cGameState::PLAY);

    {
        // The block bounds the overlay's life: once it is destroyed, the host must no longer
        // report a hidden overlay.
        cTestOverlay overlay;
        EXPECT_FALSE(host.IsOverlayHidden());
        EXPECT_TRUE(host.IsLivePlay());
        overlay.SetHidden(true);
        EXPECT_TRUE(host.IsOverlayHidden());
        EXPECT_FALSE(host.IsLivePlay()) << "a cutscene hides the overlay";
    }
    EXPECT_FALSE(host.IsOverlayHidden());

    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    player->SetControllerAssignmentFlags(3);   // single player: player 0 owns the camera
    EXPECT_TRUE(host.IsLivePlay());
    player->FollowBullet(Create(VisVector_cl(0.0f, 0.0f, 0.0f), false), false);
    ASSERT_NE(player->GetBulletCamera(), nullptr);
    EXPECT_FALSE(host.IsLivePlay()) << "the player follows a guided shot";
    player->FollowBullet(nullptr, true);
    EXPECT_TRUE(host.IsLivePlay()) << "the view is back";
    // The players belong to a global manager and would otherwise stay for the tests that follow.
    MyGameManager::GlobalManager().ClearPlayers();
}
