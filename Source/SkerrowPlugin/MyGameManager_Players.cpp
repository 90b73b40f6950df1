#include "MyGameManager.h"

#include "net/cNetworkManager.h"
#include "net/cPlatformManager.h"

namespace
{
constexpr int MODE_SINGLE = 0;
constexpr int MODE_COOP = 1;
constexpr int MODE_VERSUS = 2;
constexpr int MODE_NETWORK = 3;
}

int MyGameManager::GetArrangementMode() const
{
    if (mPlayerMode == MODE_NETWORK)
        return MODE_NETWORK;
    const cNetworkManager* network = mNetworkManager.get();
    if (network && network->GetPlayerCount() > 1)
        return MODE_NETWORK;
    return mGameMode >= MODE_SINGLE && mGameMode <= MODE_NETWORK ? mGameMode : MODE_SINGLE;
}

void MyGameManager::ArrangePlayersForLevel()
{
    cPlayer& first = mPlayers[0];
    cPlayer& second = mPlayers[1];
    first.SetPlayerEntityIndex(0);
    second.SetPlayerEntityIndex(1);
    mPlayerInitOrder[0] = 0;
    mPlayerInitOrder[1] = 1;
    const cPlatformManager* platform = cPlatformManager::Instance();
    switch (GetArrangementMode())
    {
    case MODE_COOP:
    {
        first.SetPadIndex(0);
        // Who holds the keyboard and who a pad, as chosen on the sign-in page.
        const int firstDevice = mCoopInputArrangement == 0 ? cPlayer::DEVICE_KEYBOARD : cPlayer::DEVICE_PAD;
        const int secondDevice = mCoopInputArrangement == 1 ? cPlayer::DEVICE_KEYBOARD : cPlayer::DEVICE_PAD;
        first.SetDevice(firstDevice);
        second.SetDevice(secondDevice);
        second.SetPadIndex(mCoopInputArrangement == 2 ? 1 : 0);
        first.SetRole(mCoopPlayer1Drives ? cPlayer::ROLE_DRIVER : cPlayer::ROLE_GUNNER);
        first.SetWeaponSet(mCoopPlayer1Drives ? 1 : 0);
        second.SetRole(mCoopPlayer1Drives ? cPlayer::ROLE_GUNNER : cPlayer::ROLE_DRIVER);
        second.SetWeaponSet(mCoopPlayer1Drives ? 0 : 1);
        // The driver first: its camera and unit are set up before the gunner's.
        if (!mCoopPlayer1Drives)
        {
            mPlayerInitOrder[0] = 1;
            mPlayerInitOrder[1] = 0;
        }
        return;
    }
    case MODE_VERSUS:
        first.SetRole(cPlayer::ROLE_ALL);
        first.SetWeaponSet(0);
        second.SetRole(cPlayer::ROLE_ALL);
        second.SetWeaponSet(0);
        return;
    case MODE_NETWORK:
    {
        const cNetworkManager* network = mNetworkManager.get();
        first.SetRole(cPlayer::ROLE_ALL);
        first.SetWeaponSet(!network || network->IsHost() ? 1 : 0);
        second.SetRole(0);
        second.SetWeaponSet(0);
        return;
    }
    default:
        first.SetPadIndex(platform ? platform->GetActiveUserIndex() : 0);
        second.SetPadIndex(platform ? platform->GetSecondUserIndex() : 1);
        first.SetRole(cPlayer::ROLE_ALL);
        first.SetWeaponSet(0);
        second.SetRole(0);
        second.SetWeaponSet(0);
        return;
    }
}

void MyGameManager::InitPlayersForLevel()
{
    ArrangePlayersForLevel();
    for (const int index : mPlayerInitOrder)
        mPlayers[index].Init();
}
