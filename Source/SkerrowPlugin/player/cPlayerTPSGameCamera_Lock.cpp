/*
 * Turns the view toward the target held by the gunner's zoom lock. FollowLock gets the view angles
 * from LockGoal, which looks from the camera's position to the target of the first player with the
 * gunner role. While the lock lasts, the look offsets are carried along with it. mLastLockGoal
 * counts only while mFollowingLock is set.
 */
#include "player/cPlayerTPSGameCamera.h"
#include "player/cCameraView.h"

#include "MyGameManager.h"
#include "entities/cRefTargetEntity.h"
#include "player/cPlayer.h"
#include "core/MathUtils.h"

#include "Vision/VisMath_cl.h"

#include <cmath>

namespace
{
constexpr float LOCK_SPRING = 0.08f;
constexpr float LOCK_INPUT_DEGREES = 5.0f;

} // namespace

cRefTargetEntity* cPlayerTPSGameCamera::GetGunnerLockTarget()
{
    MyGameManager& game = MyGameManager::GlobalManager();
    for (int i = 0; i < MyGameManager::PLAYER_COUNT; ++i)
        if (const cPlayer* player = game.GetPlayer(i); player && (player->GetRole() & cPlayer::ROLE_GUNNER) != 0)
            return player->GetZoomLock().Get();
    return nullptr;
}

bool cPlayerTPSGameCamera::LockGoal(VisVector_cl& goal) const
{
    const cRefTargetEntity* target = GetGunnerLockTarget();
    if (!target)
        return false;
    const VisVector_cl aimAt = target->GetPosition();
    if (aimAt.GetDistanceTo(mPosition) < 1.0f)
        return false;
    goal = VisMath_cl::MatrixToEuler(CameraView_LookAt(mPosition, aimAt));
    return std::isfinite(goal.x) && std::isfinite(goal.y) && std::isfinite(goal.z);
}

void cPlayerTPSGameCamera::FollowLock(const cCameraSettings& values, VisVector_cl& goal, VisVector_cl& k)
{
    VisVector_cl lock;
    if (!LockGoal(lock))
    {
        // The caller's goal and k stay untouched here, and the next lock starts without an old
        // goal to compare with.
        mFollowingLock = false;
        return;
    }
    // The crosshair sits at the view's centre: the view turns straight at the target.
    if (values.mLockedCamera)
    {
        if (mFollowingLock)
        {
            // Only the lock's change since the last step is added, so a move from 179 to -179
            // degrees turns the look by 2, not -358.
            mLookYaw = WrapDegrees180(mLookYaw + WrapDegrees180(lock.x - mLastLockGoal.x));
            mLookPitch += lock.y - mLastLockGoal.y;
        }
    }
    else
    {
        mLookYaw = WrapDegrees180(lock.x - values.mRotation.x);
        mLookPitch = lock.y - values.mRotation.y;
    }
    mLastLockGoal = lock;
    mFollowingLock = true;
    const cPlayer* owner = mOwner;
    const float turn = owner && std::isfinite(owner->GetMouseTurnV()) ? owner->GetMouseTurnV() : 0.0f;
    const float pitch = owner && std::isfinite(owner->GetMouseTurnH()) ? owner->GetMouseTurnH() : 0.0f;
    // Input leans the view off the target by 5 degrees per unit; it is never added to the look
    // offsets, so it does not build up.
    goal = VisVector_cl(WrapDegrees180(lock.x + LOCK_INPUT_DEGREES * turn), lock.y - LOCK_INPUT_DEGREES * pitch, lock.z);
    k = VisVector_cl(LOCK_SPRING, LOCK_SPRING, LOCK_SPRING);
}
