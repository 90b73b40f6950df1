#include "player/cGameCamera.h"

#include "MyGameManager.h"
#include "mission/cMission.h"

cGameCamera::cGameCamera(const char* name, cPlayer* owner) : mName(name ? name : ""), mOwner(owner)
{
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

void cGameCamera::GetShakePreset(int preset, float& first, float& second) const
{
    switch (preset)
    {
    case 0: GetShakePreset0(first, second); return;
    case 1: GetShakePreset1(first, second); return;
    case 2: GetShakePreset2(first, second); return;
    case 3: GetShakePreset3(first, second); return;
    case 4: GetShakePreset4(first, second); return;
    case 5: GetShakePreset5(first, second); return;
    case 6: GetShakePreset6(first, second); return;
    default: first = second = 0.0f; return;
    }
}
