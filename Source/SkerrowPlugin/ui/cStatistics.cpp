/*
 * Closes a mission by turning its result and the profile's level table into one follow-up menu.
 * Activation reads both input triggers, gathers the mission's result, the first player's deaths,
 * the network's level index and the recorded levels, and hands them to a static chooser that
 * touches no other state. A win or the final credits also posts the score before the menu starts.
 * Two file-level variables outlive the screen object, so repeated showings neither post the same
 * level start again nor repeat the store warning.
 */
#include "ui/cStatistics.h"

#include "MyGameManager.h"
#include "core/cProfile.h"
#include "mission/cMission.h"
#include "net/cNetworkManager.h"
#include "net/cNetwork.h"
#include "net/cPlatformManager.h"
#include "player/cPlayer.h"
#include "ui/cMenuSystem.h"

#include "Vision/VInputControl.h"
#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VInputMap.h"
#include "Vision/VisError_cl.h"

namespace
{
// The level start whose win was posted; a replayed screen posts nothing more.
int gPostedLevelStart = 0;
bool gStoreWarned = false;
}

cStatistics::cStatistics() : mInputMap(std::make_unique<VInputMap>(TRIGGER_COUNT, ALTERNATIVES))
{
    // The pad belongs to the platform's active user, or to index 0 without a network or platform
    // manager. The pad is bound here once, so a later change of active user does not move the
    // triggers to another pad.
    VInputDeviceManagerPC& devices = VInputDeviceManagerPC::Get();
    const cNetworkManager* network = cNetworkManager::Instance();
    const cPlatformManager* platform = network ? network->GetPlatformManager() : nullptr;
    VPadPC* pad = devices.GetPad(platform ? platform->GetActiveUserIndex() : 0);
    if (!pad)
        pad = devices.GetPad(0);
    VKeyboardPC& keyboard = devices.GetKeyboard();
    (void)mInputMap->MapTrigger(0, *pad, CT_PAD_START, VInputOptions::Once(0));
    (void)mInputMap->MapTrigger(0, *pad, CT_PAD_A, VInputOptions::Once(1));
    (void)mInputMap->MapTrigger(0, keyboard, CT_KB_SPACE, VInputOptions::Once(2));
    (void)mInputMap->MapTrigger(0, keyboard, CT_KB_ENTER, VInputOptions::Once(3));
    (void)mInputMap->MapTrigger(1, *pad, CT_PAD_BACK, VInputOptions::Once(0));
    (void)mInputMap->MapTrigger(1, *pad, CT_PAD_B, VInputOptions::Once(1));
    (void)mInputMap->MapTrigger(1, keyboard, CT_KB_ESC, VInputOptions::Once(2));
}

// Defined here because the header only forward-declares VInputMap, and unique_ptr needs the
// complete type to delete it.
cStatistics::~cStatistics() = default;

cStatistics::eNextMenu cStatistics::ChooseNextMenu(int endState, int deaths, int levelIndex,
                                                   const short (&levels)[3][13])
{
    // Any result other than a win counts as lost, including a mission still running, and so does a
    // win with a single death.
    if (endState != cMission::END_WON || deaths != 0)
        return eNextMenu::Lose;
    // A level counts as done when any of the three rows holds a non-zero entry in its column.
    // Columns 0 to 11 are the other levels and column 12 is the final one, while levelIndex
    // follows a different numbering in which the final level is 8.
    bool othersDone = true;
    for (int entry = 0; entry < 12 && othersDone; ++entry)
        othersDone = levels[0][entry] != 0 || levels[1][entry] != 0 || levels[2][entry] != 0;
    const bool finalRecorded = levels[0][12] != 0 || levels[1][12] != 0 || levels[2][12] != 0;
    return othersDone && !finalRecorded && levelIndex == FINAL_LEVEL_INDEX ? eNextMenu::FinalCredits : eNextMenu::Win;
}

bool cStatistics::PostWonMissionScore()
{
    MyGameManager& game = MyGameManager::GlobalManager();
    const cMission* mission = game.GetMission();
    // The start count identifies one playing of a level. Since the remembered value begins at 0, a
    // mission whose count is still 0 posts nothing.
    if (!mission || mission->GetLastLevelResult() != cMission::END_WON ||
        mission->GetLevelStartCount() == gPostedLevelStart)
        return false;
    // Remembered before the store is looked up, so one level start gets one attempt, whether or
    // not the store can be reached.
    gPostedLevelStart = mission->GetLevelStartCount();
    cPlatformManager* platform = cPlatformManager::Instance();
    if (!platform || !platform->GetNetwork() || !platform->GetNetwork()->GetPlatform())
    {
        if (!gStoreWarned)
            VisError_cl::Get().Warning("The store is not reachable: the mission's score is not kept");
        gStoreWarned = true;
        return false;
    }
    const cPlayer* driving = game.GetPlayer(0);
    (void)platform->WriteScoreToLeaderboard(driving ? driving->GetScoreCounter() : 0, 0, 0, 0);
    return true;
}

void cStatistics::SetActivate(bool active)
{
    mActive = active;
    if (!active)
        return;
    // A press that opened the screen does not also leave it.
    (void)mInputMap->GetTrigger(0);
    (void)mInputMap->GetTrigger(1);
    MyGameManager& game = MyGameManager::GlobalManager();
    const cMission* mission = game.GetMission();
    const cPlayer* driving = game.GetPlayer(0);
    cMenuSystem* menus = cMenuSystem::MainMenu();
    if (!menus)
        return;
    // Without a profile the table stays zero, so no other level counts as done and a clean win
    // leads to the win menu, not the credits.
    short levels[3][13] = {};
    if (const cProfile* profile = GetProfile())
        for (int row = 0; row < 3; ++row)
            for (int entry = 0; entry < 13; ++entry)
                levels[row][entry] = profile->Get(cProfile::Field::Level, row * cProfile::LEVEL_COUNT + entry);
    const cNetworkManager* network = cNetworkManager::Instance();
    // Missing objects fall back to neutral inputs: no mission reads as still running and therefore
    // loses, no player means no deaths, and no network gives level -1, which cannot match the
    // final level.
    mLastChoice = ChooseNextMenu(mission ? mission->GetLastLevelResult() : cMission::END_RUNNING,
                                 driving ? driving->GetStatistics().mDeaths : 0, network ? network->GetLevelIndex() : -1,
                                 levels);
    switch (mLastChoice)
    {
    case eNextMenu::Lose: menus->StartLoseMenu(); break;
    case eNextMenu::Win:
        (void)PostWonMissionScore();
        menus->StartWinMenu();
        break;
    case eNextMenu::FinalCredits:
        (void)PostWonMissionScore();
        menus->StartFinalCredits();
        break;
    case eNextMenu::None: break;
    }
}
