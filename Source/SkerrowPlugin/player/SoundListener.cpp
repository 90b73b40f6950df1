/*
 * Places the one sound listener from the given camera's pose and scaled velocity. Without a camera
 * it takes the engine's main camera and a velocity of zero, since that branch has no velocity to
 * read.
 */
#include "player/SoundListener.h"

#include "audio/cSoundListener.h"
#include "player/cGameCamera.h"

#include "Vision/Vision.h"

namespace
{
constexpr float LISTENER_VELOCITY_SCALE = 0.1f;
}

void SoundListener_FollowCamera(const cGameCamera* camera)
{
    cSoundListener& listener = cSoundListener::Get();
    if (camera)
    {
        const VisMatrix3x3_cl rotation = camera->GetRotationMatrix();
        listener.Place(camera->GetRenderPosition(), rotation.GetColumn(0), rotation.GetColumn(2),
                       camera->GetVelocity() * LISTENER_VELOCITY_SCALE);
        return;
    }
    const VisMatrix3x3_cl& rotation = Vision::GetMainCameraRotation();
    listener.Place(Vision::GetMainCameraPosition(), rotation.GetColumn(0), rotation.GetColumn(2),
                   VisVector_cl(0.0f, 0.0f, 0.0f));
}
