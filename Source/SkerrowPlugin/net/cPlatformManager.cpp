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
