// What the HUD reads of the player's vehicle and camera: the turbo charge's picture, whether a
// script moves the vehicle, and the style of the camera's current mode.
#include "ui/cPlayerHud.h"

#include "MyGameManager.h"
#include "ai/units/cCameraSettings.h"
#include "ai/heli/cHeliAI.h"
#include "ai/ground/cTankAI.h"
#include "ai/ground/cTankDriver.h"
#include "player/PlayerCameras.h"
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"

#include <algorithm>
#include <cmath>

int cPlayerHud::TurboLevel(float charge)
{
    if (!std::isfinite(charge))
        return 0;
    // Clamped before the cast: a huge charge would not fit an int.
    return static_cast<int>(std::clamp(charge, 0.0f, 1.0f) * 5.0f);
}

bool cPlayerHud::IsLocalPlayerOnScriptedPath()
{
    const cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    const cRefTargetEntity* unit = player ? player->GetControlledUnit() : nullptr;
    if (const auto* heli = dynamic_cast<const cHeliAI*>(unit))
        return heli->GetPathMove().IsActive();
    if (const auto* tank = dynamic_cast<const cTankAI*>(unit))
    {
        // A tank without a route to follow stands where the script holds it.
        const cTankDriver* driver = tank->GetTankDriver();
        return driver && driver->GetRoute().GetCount() == 0;
    }
    return false;
}

int cPlayerHud::GetViewStyle() const
{
    // A gunner without a camera of his own looks through the driver's.
    const cPlayerTPSGameCamera* camera = mPlayer ? mPlayer->GetTPSCamera() : nullptr;
    if (!camera)
        camera = GetLocalPlayerTPSCamera();
    const cCameraSettings* setting = camera ? camera->GetSetting(camera->GetCurrentSetting()) : nullptr;
    if (!setting || setting->mViewKind < VIEW_NORMAL || setting->mViewKind > VIEW_SATELLITE)
        return VIEW_NORMAL;
    return setting->mViewKind;
}
