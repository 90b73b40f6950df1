#include "net/cPlatformManager.h"

#include "core/cProfile.h"

cPlatformManager::cPlatformManager() = default;
cPlatformManager::~cPlatformManager() = default;

void cPlatformManager::Init()
{
    mProfile = std::make_unique<cProfile>(&mNetwork, this);
    mProfile->SetName("unknown_user");
    char userName[iUserNameQuery::NAME_BUFFER_SIZE] = "unknown";
    mNetwork.QueryUserName(userName);
    mProfile->SetName(userName);
    // A missing or unreadable profile is answered by Check with the defaults.
    (void)mProfile->Load();
}

void cPlatformManager::OnProfileLoaded(bool failed)
{
    if (mProfile)
        mProfile->Check(!failed);
}

namespace
{
bool IsController(int controller) { return controller >= 0 && controller < cPlatformManager::CONTROLLER_COUNT; }
}

void cPlatformManager::SetActiveUserIndex(int controller)
{
    if (IsController(controller))
        mActiveUserIndex = controller;
}

void cPlatformManager::SetSecondUserIndex(int controller)
{
    if (IsController(controller))
        mSecondUserIndex = controller;
}

void cPlatformManager::SetControllerUsage(int controller, int usage)
{
    if (IsController(controller))
        mControllerUsage[controller] = usage;
}

int cPlatformManager::GetControllerUsage(int controller) const
{
    return IsController(controller) ? mControllerUsage[controller] : 0;
}
