#include "net/cNetworkManager.h"

#include "net/cPlatformManager.h"

cNetworkManager::cNetworkManager() = default;
cNetworkManager::~cNetworkManager() = default;

void cNetworkManager::Init()
{
    mPlatformManager = std::make_unique<cPlatformManager>();
    mPlatformManager->Init();
}

void cNetworkManager::StepUpdate()
{
    ++mFrameNumber;
    mPlayStepCount = mState == STATE_IN_GAME ? mPlayStepCount + 1 : 0;
}

void cNetworkManager::UpdatePlatform()
{
    if (mPlatformManager)
        mPlatformManager->Update();
}

void cNetworkManager::SetState(int state)
{
    if (state == mState)
        return;
    mState = state;
    if (state != STATE_IN_GAME)
        mPlayStepCount = 0;
}
