/*
 * Ties a camera's lifetime to the game manager's list: construction adds it, destruction removes
 * it and makes the current mission forget it. It also moves the carried object, if one is set, to
 * a given pose.
 */
#include "player/cGameCamera.h"

#include "MyGameManager.h"
#include "mission/cMission.h"

#include "Vision/VisObject3D_cl.h"

cGameCamera::cGameCamera(const char* name, cPlayer* owner) : mName(name ? name : ""), mOwner(owner)
{
    // The derived part does not exist yet, so AddCamera must not call the camera's pure virtual
    // methods.
    MyGameManager::GlobalManager().AddCamera(this);
}

cGameCamera::~cGameCamera()
{
    MyGameManager& game = MyGameManager::GlobalManager();
    game.RemoveCamera(this);
    // The mission only points at cameras; a gone one must not be driven again.
    if (cMission* mission = game.GetMission())
        mission->ForgetCamera(this);
}

void cGameCamera::PlaceCarriedObject(const VisVector_cl& position, const VisMatrix3x3_cl& rotation) const
{
    if (!mCarriedObject)
        return;
    mCarriedObject->SetPosition(position);
    mCarriedObject->SetRotationMatrix(rotation);
}
