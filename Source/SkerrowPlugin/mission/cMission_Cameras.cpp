#include "mission/cMission.h"

#include "MyGameManager.h"
#include "states/cGameState.h"
#include "states/cSplitScreenState.h"
#include "player/PauseVision.h"
#include "player/SoundListener.h"
#include "player/cGameCamera.h"
#include "player/cScreenFade.h"

#include <cstdio>

namespace
{
char gLastFrameCamera[64] = "";

// Local co-op and local versus show two views side by side.
bool IsSplitScreenShown()
{
    const cSplitScreenState* play = cSplitScreenState::Instance();
    return play && play->IsSplitView();
}
}

void cMission::FrameUpdateCameras()
{
    BeginPathWalkerCamera();
    UpdateScreenFadeMask();
    cSplitScreenState* play = cSplitScreenState::Instance();
    if (play)
        play->BeginViewCameras();
    if (mActiveCamera)
    {
        mActiveCamera->FrameUpdate();
        if (cGameState::IsPlayState())
            std::snprintf(gLastFrameCamera, sizeof(gLastFrameCamera), "%s", mActiveCamera->GetName().AsChar());
    }
    // A camera both views show is placed once a frame; its view takes the other's copy.
    if (mSecondCamera && mSecondCamera != mActiveCamera && IsSplitScreenShown())
        mSecondCamera->FrameUpdate();
    if (play)
        play->EndViewCameras();
    UpdateCutsceneEnd();
    SoundListener_FollowCamera(mActiveCamera);
    PauseVision_Follow(IsGamePaused());
}

const char* cMission::GetLastFrameCameraName() { return gLastFrameCamera; }

void cMission::ForgetCamera(const cGameCamera* camera)
{
    if (!camera)
        return;
    if (mActiveCamera == camera)
        mActiveCamera = nullptr;
    if (mSecondCamera == camera)
        mSecondCamera = nullptr;
    if (mFreeCamera == camera)
        mFreeCamera = nullptr;
    if (mCameraBeforeFreeCamera == camera)
        mCameraBeforeFreeCamera = nullptr;
}
