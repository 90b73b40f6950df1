/*
 * Creates the mission's free and path walker cameras on first use and starts a scripted fly-by
 * along two named scene paths. A request stores just the path names, speed and flag; a later step
 * consumes it, looks the names up in the scene and makes the walker the active camera. That step
 * also hides the overlay, puts both players into the cutscene view, stops the steering of their
 * units and marks a cutscene as running.
 */
#include "mission/cMission.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "ai/units/cEventSubscribe.h"
#include "player/cBulletTPSGameCamera.h"
#include "player/cFreeGameCamera.h"
#include "player/cGameCamera.h"
#include "player/cPathWalkerCamera.h"
#include "player/cPlayer.h"
#include "ui/cGuiOverlay.h"

#include "Vision/VRecorder.h"
#include "Vision/VisScene_cl.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int PATH_WALKER_VISION = 8;   // the cutscene view

VisPath_cl* FindPath(const VString& name) { return name.IsEmpty() ? nullptr : VisScene_cl::Get().SearchPath(name.AsChar()); }
}

cFreeGameCamera* cMission::GetFreeGameCamera()
{
    if (!mOwnedFreeCamera)
        mOwnedFreeCamera = std::make_unique<cFreeGameCamera>();
    return mOwnedFreeCamera.get();
}

cPathWalkerCamera* cMission::GetPathWalkerCamera()
{
    if (!mPathWalkerCamera)
        mPathWalkerCamera = std::make_unique<cPathWalkerCamera>();
    return mPathWalkerCamera.get();
}

// mFreeCamera serves as both the free and the movie camera; mMovieCamera decides which, so this
// and IsMovieCameraActive are not true together.
bool cMission::IsFreeCameraActive() const { return mFreeCamera && mActiveCamera == mFreeCamera && !mMovieCamera; }

bool cMission::IsMovieCameraActive() const { return mFreeCamera && mActiveCamera == mFreeCamera && mMovieCamera; }

void cMission::RequestPathWalkerCamera(const char* pathName, const char* lookPathName, float speed, bool smooth)
{
    mPathWalkerPath = pathName ? pathName : "";
    mPathWalkerLookPath = lookPathName ? lookPathName : "";
    mPathWalkerSpeed = std::isfinite(speed) ? speed : 0.0f;
    mPathWalkerFlag = smooth;
    // There is one slot, not a queue: a second request before BeginPathWalkerCamera replaces the
    // first.
    mPathWalkerRequest = true;
}

void cMission::BeginPathWalkerCamera()
{
    if (!mPathWalkerRequest)
        return;
    MyGameManager& game = MyGameManager::GlobalManager();
    for (int index = 0; index < 2; ++index)
        if (cPlayer* player = game.GetPlayer(index))
            player->StopBulletCamera(true);
    cPathWalkerCamera* walker = GetPathWalkerCamera();
    // The walker itself is left out, so a fly-by that follows another restarts it without a
    // Deactivate in between.
    if (mActiveCamera && mActiveCamera != walker && mActiveCamera->IsScripted())
        mActiveCamera->Deactivate();
    mPathWalkerRequest = false;
    VisPath_cl* path = FindPath(mPathWalkerPath);
    VisPath_cl* lookPath = FindPath(mPathWalkerLookPath);
    if (!path || !lookPath)
        VRecorder::Record("PathWalkerCamera: no path '%s' or '%s'; the view stays", mPathWalkerPath.AsChar(),
                          mPathWalkerLookPath.AsChar());
    // A missing path is logged but does not stop the start: the walker still becomes active and
    // the cutscene start event still goes out.
    walker->Start(path, lookPath, mPathWalkerSpeed, mPathWalkerFlag);
    mActiveCamera = walker;
    if (cGuiOverlay* overlay = cGuiOverlay::Instance())
        overlay->SetHidden(true);
    // A fly-by is a cutscene: its view for both players, and no steering for their units.
    for (int index = 0; index < 2; ++index)
        if (cPlayer* player = game.GetPlayer(index))
        {
            player->ApplyVisionMode(PATH_WALKER_VISION);
            if (auto* unit = dynamic_cast<cAiUnit*>(player->GetControlledUnit()))
                unit->SetPlayerInputEnabled(false);
        }
    // A cutscene like any other: once finished, its end goes to the host (UpdateCutsceneEnd).
    mCutsceneRunning = true;
    // Cleared so that this cutscene's end is sent even when an earlier one's already was.
    mCutsceneEndSent = false;
    EventSubscriptions_Fire(GetCutsceneStartEvent());
}
