// The play state's views: one for the whole screen, or two side by side for two local players.
#include "states/cSplitScreenState.h"

#include "MyGameManager.h"
#include "mission/cMission.h"
#include "player/cGameCamera.h"
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"

#include "Vision/VRecorder.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/Vision.h"

namespace
{
constexpr uint32_t FIRST_VIEW_BIT = 1u;
constexpr uint32_t SECOND_VIEW_BIT = 2u;
constexpr int PLAYER_MODE_COOP = 1;
constexpr int PLAYER_MODE_VERSUS = 2;

// Carries over position, rotation and horizontal field of view only; the target keeps its own
// viewport, filter mask and clip planes.
void CopyCamera(const VisRenderContext_cl& from, VisRenderContext_cl& to)
{
    to.SetCamera(from.GetCameraPosition(), from.GetCameraRotation());
    to.SetFieldOfView(from.GetFovX(), 0.0f);
}

// The second view's camera: a view of the second local player's own, none when the first view
// shows it. The first player's camera is never taken, nor in co-op the pilot's chase camera, which
// both players share through the first view: shown in both it would be moved on twice a step, and
// over a cutscene the first view shows.
cGameCamera* SecondPlayersCamera(const cMission& mission)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    const cPlayer* second = game.GetPlayer(1);
    cGameCamera* camera = second ? second->GetActiveCamera() : nullptr;
    if (second && game.GetPlayerMode() == PLAYER_MODE_COOP && camera == second->GetTPSCamera())
        return nullptr;
    return camera != mission.mActiveCamera ? camera : nullptr;
}
}

void cSplitScreenState::ApplySplitView(int playerMode)
{
    const bool on = (playerMode == PLAYER_MODE_COOP || playerMode == PLAYER_MODE_VERSUS) && !Vision::IsInEditor();
    VisRenderContext_cl* main = VisRenderContext_cl::GetMainRenderContext();
    // The flag and the context are compared separately because JoinViews drops the second context
    // but leaves mSplitView as it was; a later call with a split mode then still builds the views
    // again. A change between co-op and versus returns here, since both give the same answer.
    if (!main || (on == mSplitView && on == (mSecondView != nullptr)))
        return;
    if (on)
    {
        // The full size is read only while there is no second context. Once split, the main
        // viewport is just the left half, and reading it again would halve the screen a second
        // time.
        if (!mSecondView)
        {
            mFullViewWidth = main->GetViewportWidth();
            mFullViewHeight = main->GetViewportHeight();
        }
        // The right view takes the remainder, so an odd width leaves no gap: 1281 gives 640 on the
        // left and 641 on the right.
        const int left = mFullViewWidth / 2;
        main->SetViewport(left, mFullViewHeight);
        main->SetRenderFilterMask(FIRST_VIEW_BIT);
        if (!mSecondView)
            mSecondView = std::make_unique<VisRenderContext_cl>();
        mSecondView->SetViewport(mFullViewWidth - left, mFullViewHeight);
        mSecondView->SetViewportOrigin(main->GetViewportX() + left, main->GetViewportY());
        mSecondView->SetRenderFilterMask(SECOND_VIEW_BIT);
        mSecondView->SetClipPlanes(main->GetNearClip(), main->GetFarClip());
        if (main->HasCamera())
            CopyCamera(*main, *mSecondView);
    }
    else
        JoinViews();
    mSplitView = on;
    // A second camera the mission already has is kept; only an empty one is filled, and joining
    // the views clears it.
    if (cMission* mission = MyGameManager::GlobalManager().GetMission())
    {
        if (!on)
            mission->mSecondCamera = nullptr;
        else if (!mission->mSecondCamera)
            mission->mSecondCamera = SecondPlayersCamera(*mission);
    }
    VRecorder::Record("SplitView %d %dx%d", on ? 1 : 0, main->GetViewportWidth(), main->GetViewportHeight());
}

void cSplitScreenState::JoinViews()
{
    // A repeated call ends here, so the saved size is put back once per split.
    if (!mSecondView)
        return;
    mSecondView.reset();
    if (VisRenderContext_cl* main = VisRenderContext_cl::GetMainRenderContext())
    {
        if (mFullViewWidth > 0 && mFullViewHeight > 0)
            main->SetViewport(mFullViewWidth, mFullViewHeight);
        main->SetRenderFilterMask(FIRST_VIEW_BIT);
    }
}

// Player 1 gets the right view only while the flag is set and the context exists. Any other case
// gets the main context, which can be null.
VisRenderContext_cl* cSplitScreenState::GetPlayerView(int playerIndex)
{
    const cSplitScreenState* play = Instance();
    if (play && play->IsSplitView() && playerIndex == 1 && play->mSecondView)
        return play->mSecondView.get();
    return VisRenderContext_cl::GetMainRenderContext();
}

// Empties both views so that EndViewCameras can tell by HasCamera which of them was given a camera
// in between. The main camera is saved first, as a fallback.
void cSplitScreenState::BeginViewCameras()
{
    VisRenderContext_cl* main = VisRenderContext_cl::GetMainRenderContext();
    if (!mSecondView || !main)
        return;
    mMainHadCamera = main->HasCamera();
    mMainCameraPosition = main->GetCameraPosition();
    mMainCameraRotation = main->GetCameraRotation();
    main->ClearCamera();
    mSecondView->ClearCamera();
}

void cSplitScreenState::EndViewCameras()
{
    VisRenderContext_cl* main = VisRenderContext_cl::GetMainRenderContext();
    if (!mSecondView || !main)
        return;
    // A main view left empty borrows the second view's camera, or else gets back the position and
    // rotation saved by BeginViewCameras.
    if (!main->HasCamera())
    {
        if (mSecondView->HasCamera())
            CopyCamera(*mSecondView, *main);
        else if (mMainHadCamera)
            main->SetCamera(mMainCameraPosition, mMainCameraRotation);
    }
    // This comes after the main view is settled, so a restored main camera also reaches an empty
    // second view.
    if (!mSecondView->HasCamera() && main->HasCamera())
        CopyCamera(*main, *mSecondView);
}
