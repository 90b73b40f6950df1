/*
 * Links a ground vehicle with its player, reading the sticks and camera into a steering record and
 * showing on screen that the vehicle has left its area. FindMissionAreaDirection gives
 * FindRoadDirection the way back, and KeepOnCourse passes the outcome to ShowEdgeWarning and
 * ShowEdgeBlur. The display methods do nothing when there is no first controller.
 */
#include "ai/ground/cTankDriver.h"

#include "MyGameManager.h"
#include "ai/nav/cAiArea.h"
#include "ai/ground/cTankAI.h"
#include "mission/cMission.h"
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"
#include "ui/cPlayerHud.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float BLUR_FAR_FOCUS = 30000.0f;
constexpr float BLUR_NEAR_FOCUS = 300.0f;
constexpr float BLUR_RANGE = 10.0f;
constexpr float INSIDE_TOLERANCE = 1.0f;

float Axis(float value) { return std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f; }
}  // namespace

bool cTankDriver::ReadPlayerSteering(const cPlayer& player, cPlayerSteering& out)
{
    // Cleared first, so a refused read leaves default input rather than old values.
    out = cPlayerSteering();
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    if (mission && mission->IsFreeCameraActive())
        return false;
    // Forward is the throttle; the side and turn sticks both steer (left positive).
    out.mThrottle = Axis(player.GetSteering(0));
    // The sum is limited, not each stick: 0.8 and 0.7 together give 1.
    out.mSteer = Axis(player.GetSteering(1) + player.GetSteering(3));
    if (const cPlayerTPSGameCamera* camera = player.GetTPSCamera())
    {
        const VisVector_cl direction = camera->GetDirection();
        // A camera looking straight up or down has no yaw, so mHasCamera stays unset.
        if (std::isfinite(direction.x) && std::isfinite(direction.y) && (direction.x != 0.0f || direction.y != 0.0f))
        {
            out.mHasCamera = true;
            out.mCameraYaw = std::atan2(direction.y, direction.x);
        }
    }
    return true;
}

bool cTankDriver::FindMissionAreaDirection(VisVector_cl& back, float& distance) const
{
    const cPlayer* player = FirstController();
    const auto* area = player ? dynamic_cast<const cAiArea*>(player->GetActionArea()) : nullptr;
    VisVector_cl nearest;
    if (!area || !area->GetNearestPointInside(mPosition, nearest))
        return false;
    const float dx = nearest.x - mPosition.x;
    const float dy = nearest.y - mPosition.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    // Written negated so that a NaN distance also counts as inside.
    if (!(d > INSIDE_TOLERANCE))
        return false;
    back = VisVector_cl(dx, dy, 0.0f, 0.0f);
    distance = d;
    return true;
}

void cTankDriver::ShowEdgeWarning(int result)
{
    cPlayer* player = FirstController();
    cPlayerHud* hud = player ? player->GetHud() : nullptr;
    if (!hud)
        return;
    // A result of 1 leaves the warning as it was.
    if (result == 2)
        hud->SetMissionAreaWarning(true);
    else if (result == 0)
        hud->SetMissionAreaWarning(false);
}

void cTankDriver::ShowEdgeBlur()
{
    cPlayer* player = FirstController();
    if (!player)
        return;
    if (mEdgeBlur > 0.0f)
    {
        // The focus distance shrinks as the blur grows: 15300 at a level of 0.5, 300 at full blur.
        player->SetDepthOfField(mTank, (1.0f - mEdgeBlur) * BLUR_FAR_FOCUS + BLUR_NEAR_FOCUS, BLUR_RANGE);
        mEdgeBlurShown = true;
        return;
    }
    // Switched off once; a view no vehicle blurred is left as it is.
    if (mEdgeBlurShown)
        player->SetDepthOfField(nullptr, 0.0f, 0.0f);
    mEdgeBlurShown = false;
}
