/*
 * Tells the background loader which entity asked for a load and whether play is live.
 */
#include "cZipLoadHost.h"

#include "states/cGameState.h"
#include "entities/cEntityHandle.h"
#include "entities/cRefTargetEntity.h"
#include "player/cBulletTPSGameCamera.h"
#include "ui/cGuiOverlay.h"

iZipLoadReceiver* cZipLoadHost::ResolveRequester(const cZipLoadRequester& requester)
{
    return cEntityHandle(requester.index, requester.serial).Get();
}

bool cZipLoadHost::IsLivePlay()
{
    // A pending state change already ends live play, though the play state still runs.
    return cGameState::IsPlayState() && !cGameState::IsChangePending() && !IsOverlayHidden() &&
           !IsLocalBulletCameraActive();
}

bool cZipLoadHost::IsOverlayHidden()
{
    const cGuiOverlay* overlay = cGuiOverlay::Instance();
    // Without an overlay, nothing counts as hidden.
    return overlay && overlay->IsHidden();
}
