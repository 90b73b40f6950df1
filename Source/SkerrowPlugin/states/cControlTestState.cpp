/*
 * Runs a play session in which player 0 controls one keyed unit of the level. Init loads the
 * scene, finds that unit among the world's entities and hands it to the player, then sets up
 * overlay, mission and input. DeInit takes the unit back from the player before the state is
 * deleted.
 */
#include "states/cControlTestState.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "mission/cLevelInfo.h"
#include "mission/cMission.h"
#include "ui/cGuiOverlay.h"

#include "Vision/VInputControl.h"
#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VInputMap.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

#include <cstring>

namespace
{
// Indexed by game type: type 2 turns scene "a" into "a_race". Init appends only for 1 to 3, so a
// new suffix needs that range widened too.
const char* const GAME_MODE_SCENE_SUFFIXES[] = {"", "_survive", "_race", "_rocket"};

cAiUnit* FindPlayerUnit()
{
    VisGame_cl& game = Vision::Game();
    for (int i = 0; i < game.GetEntityCount(); ++i)
    {
        VisBaseEntity_cl* entity = game.GetEntity(i);
        // The first entity with the key decides: if it is no cAiUnit the result is null, and later
        // entities are not tried.
        if (entity && std::strcmp(entity->GetObjectKey(), cControlTestState::PLAYER_ENTITY_KEY) == 0)
            return entity->IsOfType(cAiUnit::GetClassTypeId()) ? static_cast<cAiUnit*>(entity) : nullptr;
    }
    return nullptr;
}
}

cControlTestState::cControlTestState() : cGameState(CONTROL_TEST) {}
cControlTestState::~cControlTestState() = default;

void cControlTestState::Init(bool inEditor)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    const cLevelInfo* level = GetCurrentLevel();
    if (!inEditor)
    {
        // The kind of game names the scene, as for a level's loading.
        const int gameType = game.GetGameType();
        mLevelScene = level ? level->mScenePath : "";
        if (gameType >= 1 && gameType <= 3)
            mLevelScene += GAME_MODE_SCENE_SUFFIXES[gameType];
        (void)LoadScene(mLevelScene.AsChar(), false, true);
    }
    cPlayer* player = game.GetPlayer(0);
    // Must follow LoadScene, which tears down the old world before loading. Without a unit, the
    // rest of Init still runs.
    if (cAiUnit* unit = FindPlayerUnit())
    {
        mPlayerUnit.Set(unit);
        if (player)
            player->SetControlledUnit(unit);
    }
    if (cGuiOverlay* overlay = cGuiOverlay::Instance())
        overlay->SetPlayer(player);
    if (cMission* mission = game.GetMission())
        mission->StartLevel(level);
    mInputMap = std::make_unique<VInputMap>(16, 2);
    VKeyboardPC& keyboard = VInputDeviceManagerPC::Get().GetKeyboard();
    (void)mInputMap->MapTrigger(0, keyboard, CT_KB_8, VInputOptions::Once());
    (void)mInputMap->MapTrigger(1, keyboard, CT_KB_9, VInputOptions::Once());
}

void cControlTestState::DeInit()
{
    if (cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0))
        player->SetControlledUnit(nullptr);
    mPlayerUnit.Clear();
    mInputMap.reset();
}
