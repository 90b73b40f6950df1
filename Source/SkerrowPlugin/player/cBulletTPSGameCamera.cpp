#include "player/cBulletTPSGameCamera.h"

#include "MyGameManager.h"
#include "entities/cRefTargetEntity.h"
#include "player/cPadVibration.h"
#include "player/cPlayer.h"

#include "Vision/VisMath_cl.h"

#include <cmath>

namespace
{
// Pad motor values run 0..65535.
constexpr int RETURN_RUMBLE = 10000;
}

bool cBulletTPSGameCamera::Start(int mode)
{
    if (mode < 0 || mode >= MODE_COUNT)
        return false;
    mMode = mode;
    mPreviousPose = mPose;
    return true;
}

void cBulletTPSGameCamera::BeginReturn()
{
    const cRefTargetEntity* followed = mFollowed.Get();
    if (!followed)
        return;
    const VisMatrix3x3_cl rotation = VisMath_cl::EulerToMatrix(mPose.mEulerAngles);
    mPose.mPosition = followed->GetPosition() + rotation * mOffset;
    mPose.mPosition.w = 1.0f;
    const float distance = std::isfinite(mViewDistance) ? mViewDistance : 0.0f;
    // The camera looks along its x axis; the eye sits the viewing distance behind.
    mPose.mEyePoint = mPose.mPosition - rotation.GetColumn(0) * distance;
    mPose.mEyePoint.w = 1.0f;
    mModePoses[mMode] = mPose;
    if (cPadVibration* vibration = cPadVibration::Instance())
        vibration->Start(RETURN_RUMBLE, RETURN_RUMBLE, 1.0f);
}

bool IsLocalBulletCameraActive()
{
    MyGameManager& game = MyGameManager::GlobalManager();
    cPlayer* player = nullptr;
    if (game.GetPlayerMode() == 1)
    {
        // In local co-op the manager's own mapping already picks the watching player.
        player = game.GetPlayer(1);
    }
    else
    {
        cPlayer* first = game.GetPlayer(0);
        player = first && (first->GetControllerAssignmentFlags() & 2) != 0 ? first : game.GetPlayer(1);
    }
    const cBulletTPSGameCamera* camera = player ? player->GetBulletCamera() : nullptr;
    return camera && camera->GetActivity() > 0.0f;
}
