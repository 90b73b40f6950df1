// Which local player flies, which guns, and the script's hand-over of the player units.
#include "mission/cMission.h"

#include "MyGameManager.h"
#include "ai/cAiUnit.h"
#include "entities/cBaseEntity.h"
#include "mission/ScriptNameLookup.h"
#include "player/cPlayer.h"

#include <cstring>

namespace
{
constexpr int COOP_PLAY_MODE = 1;

const char* Text(const char* text) { return text ? text : ""; }

// An empty key matches nothing.
bool SameKey(const char* objectKey, const char* key)
{
    return key && key[0] != '\0' && std::strcmp(Text(objectKey), key) == 0;
}
}

cPlayer* cMission::GetGunningPlayer() const
{
    MyGameManager& game = MyGameManager::GlobalManager();
    cPlayer* first = game.GetPlayer(0);
    if (game.GetPlayerMode() == COOP_PLAY_MODE && first && (first->GetControlRole() & cPlayer::ROLE_GUNNER) != 0)
        return first;
    return game.GetPlayer(1);
}

void cMission::SetPlayerUnit2(const char* names, const char* firstKey, const char* secondKey)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    const bool coop = game.GetPlayerMode() == COOP_PLAY_MODE;
    cBaseEntity* found[4] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames4(Text(names), found, count, "SetPlayerUnit2");
    for (int i = 0; i < count; ++i)
    {
        auto* unit = dynamic_cast<cAiUnit*>(found[i]);
        if (!unit || !unit->IsAlive())
            continue;
        const char* key = unit->GetObjectKey();
        const bool secondPlayers = !SameKey(key, firstKey) && SameKey(key, secondKey);
        if (!secondPlayers)
        {
            if (cPlayer* first = game.GetPlayer(0))
                first->SetControlledUnit(unit, cPlayer::ROLE_ALL);
            continue;
        }
        if (!coop)
        {
            // Nobody flies the second helicopter alone: it leaves the level.
            unit->Free();
            continue;
        }
        cPlayer* second = game.GetPlayer(1);
        if (second && second != game.GetPlayer(0))
            second->SetControlledUnit(unit, cPlayer::ROLE_ALL);
    }
}
