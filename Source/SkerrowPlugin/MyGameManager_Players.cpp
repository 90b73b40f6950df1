/*
 * Decides who flies, who shoots and with which device when a level starts, and hands out units
 * when the mode changes. InitPlayersForLevel first has ArrangePlayersForLevel set roles, weapon
 * sets, pads and the init order from the effective mode, then initialises the players in that
 * order. AssignPlayerUnits takes its mode from the caller instead and gives out the units
 * directly. Both read the same co-op driver choice and input arrangement, and both treat a
 * negative arrangement as single play.
 */
#include "MyGameManager.h"

#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitRegistry.h"
#include "net/cNetworkManager.h"
#include "net/cPlatformManager.h"
#include "ui/cMenuSubSignin.h"

#include "Vision/VisError_cl.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int MODE_SINGLE = 0;
constexpr int MODE_COOP = 1;
constexpr int MODE_VERSUS = 2;
constexpr int MODE_NETWORK = 3;
constexpr const char* SECOND_PLAYER_ENTITY = "PlayerEntity2";
constexpr const char* PLAYER_ENTITY = "PlayerEntity";
constexpr int PLAYER_ENTITY_SEARCH = 8;

// The versus level's second gunship: the entity keyed "PlayerEntity2", else the
// "PlayerEntity" whose script id says it is the second.
cAiUnit* FindSecondPlayerEntity()
{
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    if (!registry)
        return nullptr;
    cBaseEntity* found[PLAYER_ENTITY_SEARCH] = {};
    if (registry->FindByObjectKey(SECOND_PLAYER_ENTITY, found, 1) > 0)
        return dynamic_cast<cAiUnit*>(found[0]);
    // The count is capped at the array's size so the loop stays inside found, whatever number the
    // registry returns.
    const int count = std::min(registry->FindByObjectKey(PLAYER_ENTITY, found, PLAYER_ENTITY_SEARCH), PLAYER_ENTITY_SEARCH);
    for (int i = 0; i < count; ++i)
        if (found[i] && std::strcmp(found[i]->GetScriptId().AsChar(), SECOND_PLAYER_ENTITY) == 0)
            return dynamic_cast<cAiUnit*>(found[i]);
    return nullptr;
}
}

void MyGameManager::SetCoopInputArrangement(int arrangement)
{
    if (arrangement < 0 || arrangement > 2)
    {
        VisError_cl::Get().Warning("Co-op input arrangement %d is not 0 to 2: co-op keeps the single-player layout",
                                   arrangement);
        // The -1 is the mark AssignPlayerUnits and ArrangePlayersForLevel test to fall back to
        // single play; it stays until a valid arrangement is set.
        mCoopInputArrangement = -1;
        return;
    }
    mCoopInputArrangement = arrangement;
}

void MyGameManager::AssignPlayerUnits(int kind)
{
    cPlayer& first = mPlayers[0];
    cPlayer& second = mPlayers[1];
    // A refused co-op arrangement plays co-op with the single player's seats.
    if (kind == MODE_COOP && mCoopInputArrangement < 0)
        kind = MODE_SINGLE;
    switch (kind)
    {
    case MODE_SINGLE:
        // The second player lets go of its unit and role before the first takes every seat.
        second.SetControlledUnit(nullptr);
        second.SetRole(0);
        first.TakeOwnUnit(cPlayer::ROLE_ALL);
        return;
    case MODE_COOP:
    {
        // The driver takes the unit first, as at level start.
        const int firstRole = mCoopPlayer1Drives ? cPlayer::ROLE_DRIVER : cPlayer::ROLE_GUNNER;
        const int secondRole = mCoopPlayer1Drives ? cPlayer::ROLE_GUNNER : cPlayer::ROLE_DRIVER;
        if (mCoopPlayer1Drives)
        {
            first.TakeOwnUnit(firstRole);
            second.TakeOwnUnit(secondRole);
        }
        else
        {
            second.TakeOwnUnit(secondRole);
            first.TakeOwnUnit(firstRole);
        }
        return;
    }
    case MODE_VERSUS:
    {
        first.TakeOwnUnit(cPlayer::ROLE_ALL);
        cAiUnit* rival = FindSecondPlayerEntity();
        // Without a second gunship, or when the search finds the one the first player already
        // controls, the second player gets no unit, so the two never share one here.
        if (rival && rival != first.GetControlledUnit())
            second.SetControlledUnit(rival, cPlayer::ROLE_ALL);
        else
            second.SetControlledUnit(nullptr);
        return;
    }
    default:
        // Network seats are the session's, given at level start.
        return;
    }
}

// The network wins over the chosen mode: either player mode 3 or a session with more than one
// player gives 3. Otherwise mGameMode counts, and a value outside 0 to 3 is taken as single play.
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
    // Reset on each call, because a co-op level with player 2 driving leaves the order swapped.
    mPlayerInitOrder[0] = 0;
    mPlayerInitOrder[1] = 1;
    const cPlatformManager* platform = cPlatformManager::Instance();
    int mode = GetArrangementMode();
    // A co-op game takes the control type and the roles chosen on the sign-in page.
    if (mode == MODE_COOP && cMenuSubSignin::GetPage())
    {
        // The page's choices overwrite the stored ones. This must come before the test for a
        // refused arrangement, as an invalid control type sets -1 here.
        SetCoopInputArrangement(cMenuSubSignin::GetControlType());
        SetCoopDriverChoice(cMenuSubSignin::GetPlayerInput(0) == cPlayer::ROLE_DRIVER);
    }
    // A refused co-op arrangement keeps the single-player layout.
    if (mode == MODE_COOP && mCoopInputArrangement < 0)
        mode = MODE_SINGLE;
    switch (mode)
    {
    case MODE_COOP:
    {
        first.SetPadIndex(0);
        // Who holds the keyboard and who a pad, as chosen on the sign-in page.
        const int firstDevice = mCoopInputArrangement == 0 ? cPlayer::DEVICE_KEYBOARD : cPlayer::DEVICE_PAD;
        const int secondDevice = mCoopInputArrangement == 1 ? cPlayer::DEVICE_KEYBOARD : cPlayer::DEVICE_PAD;
        first.SetDevice(firstDevice);
        second.SetDevice(secondDevice);
        // Arrangement 2 needs two different pads, 0 and 1. In 0 and 1 one player has the keyboard,
        // so both carry pad index 0.
        second.SetPadIndex(mCoopInputArrangement == 2 ? 1 : 0);
        first.SetRole(mCoopPlayer1Drives ? cPlayer::ROLE_DRIVER : cPlayer::ROLE_GUNNER);
        // Weapon set 1 goes with the driver and set 0 with the gunner, whichever player that is.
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
        // The host, or a game without a network manager, gets weapon set 1; a joined client gets
        // set 0.
        first.SetWeaponSet(!network || network->IsHost() ? 1 : 0);
        second.SetRole(0);
        second.SetWeaponSet(0);
        return;
    }
    default:
        // Pads follow the platform's active and second user; without a platform manager they are 0
        // and 1.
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
    // Has to run before the loop, which reads the order it writes: with player 2 driving in co-op
    // that is 1, 0, so mPlayers[1] is initialised first.
    ArrangePlayersForLevel();
    for (const int index : mPlayerInitOrder)
        mPlayers[index].Init();
}
