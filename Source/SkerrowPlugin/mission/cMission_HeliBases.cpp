/*
 * Finds the mission's helicopter bases in the scene by their numbered keys and sets a landing
 * watch on each. Every key is looked up by a scan over the scene's entities; an area found is
 * first given to its parent as marker area, then appended to the watch list the mission keeps. The
 * numbers are tried upwards and the first failed lookup ends the collection. The same pass then
 * clears the settings' missing groups and sets the sound fade to zero.
 */
#include "mission/cMission.h"

#include "MyGameManager.h"
#include "ai/nav/cAiArea.h"
#include "audio/cSoundManager.h"
#include "core/cSettingsDatabase.h"
#include "entities/cBaseEntity.h"

#include "Vision/VisError_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VPrintableText.h"

#include <cstdio>
#include <cstring>

namespace
{
constexpr int HELI_BASE_KEYS = 99;

// The first entity of the scene under the key, as the engine's key search gives it.
VisBaseEntity_cl* SearchEntity(const char* key)
{
    VisGame_cl& game = Vision::Game();
    for (int i = 0; i < game.GetEntityCount(); ++i)
        if (VisBaseEntity_cl* entity = game.GetEntity(i);
            entity && !entity->IsRemoved() && std::strcmp(entity->GetEntityKey(), key) == 0)
            return entity;
    return nullptr;
}
} // namespace

void cMission::CollectHeliBases()
{
    for (int n = 0; n < HELI_BASE_KEYS; ++n)
    {
        char key[64] = {};
        std::snprintf(key, sizeof(key), "HeliBase%d", n);
        auto* area = dynamic_cast<cAiArea*>(SearchEntity(key));
        // The numbering must start at 0 and have no gap: with HeliBase0, HeliBase1 and HeliBase3
        // in the scene, the loop ends at 2.
        if (!area)
            break;
        if (auto* carrier = dynamic_cast<cBaseEntity*>(area->GetParent()))
            carrier->SetMarkerArea(area);
        if (mLandingWatches.size() >= static_cast<size_t>(MAX_WATCHES))
        {
            VisError_cl::Get().Warning("%s: %d landing watches already set; the base is not watched",
                                       VPrintableText(key).c_str(), MAX_WATCHES);
            // A full watch list does not end the loop, so later bases still reach their carriers
            // as marker areas.
            continue;
        }
        // No unit: the watch is the local player's helicopter's, kept after every landing.
        cAreaWatch watch;
        watch.mArea = cEntityHandle(area);
        watch.mUnitRecord = false;
        mLandingWatches.push_back(watch);
    }
    if (cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings())
        settings->ClearMissingGroups();
    GetSoundManager()->SetSoundFade(0.0f);
}
