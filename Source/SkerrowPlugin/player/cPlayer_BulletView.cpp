/*
 * Gives the player's view to a followed bullet and takes it back. With a bullet, FollowBullet puts
 * the bullet camera into one of the mission's two camera slots and remembers the camera it
 * displaced; with null it either restores that camera or leaves the bullet camera up for its hit
 * view. StopBulletCamera ends a view on request, and StepBulletCamera, run each step, updates the
 * camera while it holds a slot and ends the view once another camera has displaced it.
 */
#include "player/cPlayer.h"

#include "MyGameManager.h"
#include "mission/cMission.h"
#include "player/cBulletTPSGameCamera.h"
#include "player/cGameCamera.h"
#include "player/cPlayerTPSGameCamera.h"
#include "weapons/cBullet.h"
#include "weapons/cBulletClass.h"

#include <algorithm>

namespace
{
// Player control is tested before the class, so a steered torpedo gets the guided mode. A followed
// entity that is no cBullet ends in MODE_EXPLODE.
int ModeFor(const cRefTargetEntity& followed)
{
    const auto* bullet = dynamic_cast<const cBullet*>(&followed);
    if (bullet && bullet->IsPlayerControlled())
        return cBulletTPSGameCamera::MODE_GUIDED;
    const cBulletClass* bulletClass = bullet ? bullet->GetBulletClass() : nullptr;
    if (bulletClass && bulletClass->mIsTorpedo)
        return cBulletTPSGameCamera::MODE_TORPEDO;
    return cBulletTPSGameCamera::MODE_EXPLODE;
}
}

void cPlayer::FollowBullet(const cRefTargetEntity* bullet, bool atOnce)
{
    if ((GetControlRole() & ROLE_GUNNER) == 0)
        return;
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    if (!GetBulletCamera())
    {
        // Null without a camera has nothing to undo, so the camera is created on the first real
        // follow.
        if (!bullet)
            return;
        mOwnedBulletCamera = std::make_unique<cBulletTPSGameCamera>(this);
    }
    cBulletTPSGameCamera* camera = GetBulletCamera();
    auto* previous = dynamic_cast<cBullet*>(mFollowedBullet.Get());
    if (bullet)
    {
        // A steered bullet is seen in its class's view (normal, night or thermal).
        if (const auto* flying = dynamic_cast<const cBullet*>(bullet); flying && flying->IsPlayerControlled())
            if (const cBulletClass* bulletClass = flying->GetBulletClass())
                ApplyVisionMode(
                    std::clamp(bulletClass->mFlirView, cBulletClass::VIEW_NORMAL, cBulletClass::VIEW_NIGHT));
        // Only a different bullet is released; following the same one again keeps its link to this
        // player.
        if (previous && previous != bullet)
            previous->SetFollowingPlayer(nullptr);
        mFollowedBullet.Set(bullet);
        if (auto* flying = dynamic_cast<cBullet*>(mFollowedBullet.Get()))
            flying->SetFollowingPlayer(this);
        camera->SetMode(ModeFor(*bullet));
        camera->SetBullet(bullet);
        if (mission)
        {
            // The bullet takes this player's own half of a split screen.
            cGameCamera* own = GetTPSCamera();
            cGameCamera*& slot = own && mission->mSecondCamera == own ? mission->mSecondCamera : mission->mActiveCamera;
            // When a second bullet follows the first, the slot already holds the bullet camera.
            // Saving that would make the view return to itself.
            if (slot != camera)
            {
                mCameraBeforeBullet = slot;
                slot = camera;
            }
        }
        mBulletViewActive = true;
        mActiveCamera = camera;
        return;
    }
    // Read before the Clear below, which would make it false every time.
    const bool wasFollowing = mFollowedBullet.Get() != nullptr;
    if (wasFollowing)
        for (int mode = cBulletClass::VIEW_NORMAL; mode <= cBulletClass::VIEW_NIGHT; ++mode)
            if (IsVisionModeRequested(mode))
                ClearVisionMode(mode);
    if (previous)
        previous->SetFollowingPlayer(nullptr);
    mFollowedBullet.Clear();
    // Without the bullet in the camera (a skip let it go) there is no hit to show.
    if (!wasFollowing || atOnce || !camera->GetBullet())
    {
        camera->Reset();
        // The view goes back to where it was, unless something else has taken it meanwhile.
        if (mission && mission->mActiveCamera == camera)
            mission->mActiveCamera = MyGameManager::GlobalManager().FindListedCamera(mCameraBeforeBullet);
        else if (mission && mission->mSecondCamera == camera)
            mission->mSecondCamera = MyGameManager::GlobalManager().FindListedCamera(mCameraBeforeBullet);
        mCameraBeforeBullet = nullptr;
        mBulletViewActive = false;
        if (mActiveCamera == camera)
            mActiveCamera = (mRole & ROLE_DRIVER) ? mOwnedTPSCamera.get() : nullptr;
        return;
    }
    // The camera slot and mBulletViewActive stay set for the hit view. The next
    // FollowBullet(nullptr) finds no followed bullet and so restores the old camera.
    camera->StartHitView();
}

void cPlayer::StopBulletCamera(bool atOnce)
{
    cBulletTPSGameCamera* camera = GetBulletCamera();
    if (!camera || !mBulletViewActive)
        return;
    // While the camera holds a bullet it decides itself whether to end; during the hit view only
    // atOnce cuts it short.
    if (camera->GetBullet())
        (void)camera->EndBulletView(atOnce);
    else if (atOnce)
        FollowBullet(nullptr, true);
}

void cPlayer::StepBulletCamera()
{
    cBulletTPSGameCamera* camera = GetBulletCamera();
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    if (!camera || !mission)
        return;
    if (mission->mActiveCamera == camera || mission->mSecondCamera == camera)
        camera->StepUpdate();
    else if (mBulletViewActive && mission->mActiveCamera)
        FollowBullet(nullptr, true);
}
