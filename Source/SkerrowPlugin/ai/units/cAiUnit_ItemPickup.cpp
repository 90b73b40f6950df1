// What a unit gains from an item it collects.
#include "ai/units/cAiUnit.h"

#include "MyGameManager.h"
#include "core/DebugLog.h"
#include "entities/cEntityClass.h"
#include "mission/cMission.h"
#include "player/cCollectibleManager.h"
#include "player/cPlayer.h"

#include <charconv>
#include <cstring>

namespace
{
// A longer "_set_group" text is no group reference anyone wrote on purpose.
constexpr size_t MAX_GROUP_TEXT = 300;
constexpr int PICKUP_AMMO = 1;
constexpr int PICKUP_HEALTH = 2;
constexpr int PICKUP_SCORE = 7;
}

// The pickup type picks the gain, and the item class supplies its text and number. An unlisted
// type gains nothing but still reaches the script event at the end; an item without a class stops
// before it.
void cAiUnit::OnItemCollected(cPhysXEntity* item)
{
    if (!item || !item->GetEntityClass())
        return;
    const cEntityClass& itemClass = *item->GetEntityClass();
    const char* text = itemClass.mPickupParamString.AsChar();
    const int number = itemClass.mPickupParamInt;
    switch (item->GetPickupType())
    {
    case PICKUP_AMMO:
        // The text is tried in a fixed order: the word "ALL", then a leading underscore for a
        // group reference, then a weapon name. A group text of 300 characters or more adds no
        // ammo.
        if (std::strcmp(text, "ALL") == 0)
            GetWeapons().RefillAll(false);
        else if (text[0] == '_')
        {
            if (std::strlen(text) < MAX_GROUP_TEXT)
            {
                // "_<set>_<group>", each number read whole: one past an int's range stays unset
                // (-1), never wrapped into a group nor overflowing the group's index below.
                int set = -1;
                int group = -1;
                const char* end = text + std::strlen(text);
                const std::from_chars_result first = std::from_chars(text + 1, end, set);
                if (first.ec == std::errc() && first.ptr < end && *first.ptr == '_')
                    (void)std::from_chars(first.ptr + 1, end, group);
                // Groups count from 1 in the text and from 0 here: "_1_3" with number 30 becomes
                // AddGroupAmmo(true, 2, 30).
                GetWeapons().AddGroupAmmo(set == 1, group - 1, number);
            }
        }
        else if (!GetWeapons().AddPickupWeapon(text, number))
            DebugLog("Unit %s has no free group for the picked-up weapon %s", GetObjectKey(), text);
        break;
    case PICKUP_HEALTH:
    {
        // With "Percent", 25 on a maximum of 200 HP is worth 50; any other text makes the number
        // plain HP.
        const float amount = std::strcmp(text, "Percent") == 0 ? static_cast<float>(number) * GetMaxHP() / 100.0f
                                                              : static_cast<float>(number);
        const float hp = GetHPToChange() + amount;
        // Capped at the maximum: 170 HP plus 50 sends 200, not 220.
        SendSetHPMessage(hp < GetMaxHP() ? hp : GetMaxHP());
        break;
    }
    case PICKUP_SCORE:
        // Without a first local controller the score is dropped, yet the event below is still
        // posted.
        if (mLocalControllers[0])
            mLocalControllers[0]->AddScorePoints(number);
        break;
    case cPhysXEntity::PICKUP_COLLECTIBLE:
        if (cPlayer* driving = MyGameManager::GlobalManager().GetPlayer(0))
            driving->GetCollectibleManager().MarkCollected(item->GetObjectKey());
        break;
    default:
        break;
    }
    if (cMission* mission = MyGameManager::GlobalManager().GetMission())
        mission->PostScriptEvent(item, "ItemCollected", item->GetObjectKey());
}
