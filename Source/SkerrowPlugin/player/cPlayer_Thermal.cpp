// The thermal glow of units and listed entities in the player's vision modes.
#include "player/cPlayer.h"

#include "MyGameManager.h"
#include "ai/units/cAiActorClass.h"
#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/BaseEntityLists.h"
#include "entities/cBaseEntity.h"

#include <cmath>
#include <vector>

namespace
{
// In these modes UpdateThermalList adds units to the list instead of removing them, and a unit
// whose blink runs out keeps its row. ApplyVisionMode sets mThermalView for the same four numbers,
// so the two tests must stay in step.
bool ListsEveryUnit(int mode) { return mode == 1 || mode == 2 || mode == 6 || mode == 7; }

// Normal views show no glow, the thermal ones a soft one, night vision a bright one.
float GlowOfMode(int mode)
{
    switch (mode)
    {
    case 0: case 5: case 8: return 0.0f;
    case 2: case 7: case 10: return 2.0f;
    default: return 10.0f;
    }
}

// A dead unit stays warm until its body has cooled, while any other entity turns cold as soon as
// it is no longer alive.
bool LooksCold(const cBaseEntity& entity)
{
    if (const auto* unit = dynamic_cast<const cAiUnit*>(&entity))
        return unit->IsDeadBodyCooled();
    return !entity.IsAlive();
}
}

// A body cools only while its removal is both enabled and pending. The timer must pass the limit,
// 5 without an actor class; at exactly the limit the body is still warm.
bool cAiUnit::IsDeadBodyCooled() const
{
    if (IsAlive() || !mBodyRemovalEnabled || !mBodyRemovalPending)
        return false;
    const cAiActorClass* actorClass = GetActorClass();
    const float limit = actorClass ? actorClass->mBodyFadeOutWaitTime : 5.0f;
    return mDeadBodyTimer > limit;
}

void cPlayer::UpdateThermalList(int mode) const
{
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    if (!registry)
        return;
    const bool all = ListsEveryUnit(mode);
    // Removal may touch the registry's entities only, never its list: walk a copy anyway.
    const std::vector<cEntityHandle> units = registry->GetUnits();
    for (const cEntityHandle& handle : units)
    {
        const auto* unit = dynamic_cast<const cBaseEntity*>(handle.Get());
        if (!unit)
            continue;
        // A unit that still blinks keeps its row when the mode lists no units; ApplyThermalColours
        // can drop it once the counter reaches 0.
        if (all)
        {
            if (!FlirColorEntities_Add(handle))
                continue;   // listed already, or the list is full
        }
        else if (unit->GetFlirBlinkCounter() == 0.0f)
            FlirColorEntities_Remove(handle);
    }
}

// Colours only entities already listed. ApplyVisionMode passes a run-down of 0 to repaint without
// using up the blink counters; UpdateFlirColors passes the frame's share.
void cPlayer::ApplyThermalColours(int mode, float blinkRunDown) const
{
    const cPlayer& owner = VisionOwner();
    const float glow = GlowOfMode(mode);
    // Folds the phase 0..2 into a rise and fall between 0 and 1: 0.4 stays 0.4, 1.5 becomes 0.5.
    const float phase = owner.mFlirPhase > 1.0f ? 2.0f - owner.mFlirPhase : owner.mFlirPhase;
    const auto* own = dynamic_cast<const cAiUnit*>(GetControlledUnit());
    const float runDown = std::isfinite(blinkRunDown) && blinkRunDown > 0.0f ? blinkRunDown : 0.0f;
    // Walks from the last row down, since a removal inside the loop could shift the rows after it.
    for (int row = FlirColorEntities_GetCount() - 1; row >= 0; --row)
    {
        const cEntityHandle handle = FlirColorEntities_GetHandle(row);
        auto* entity = dynamic_cast<cBaseEntity*>(handle.Get());
        if (!entity)
            continue;
        const float blink = entity->GetFlirBlinkCounter();
        if (blink != 0.0f)
        {
            // The counter's fraction sets the flash: 3.7 gives 2, 3.2 gives 0.
            const float k = blink - std::floor(blink) > 0.5f ? 2.0f : 0.0f;
            entity->SetColorShader(VisVector_cl(k, k, k, 1.0f));
            if (runDown > 0.0f)
            {
                const float left = blink - runDown > 0.0f ? blink - runDown : 0.0f;
                entity->SetFlirBlinkCounter(left);
                if (left == 0.0f && entity->GetFlirColorKind() == 0 && !ListsEveryUnit(mode))
                    FlirColorEntities_Remove(handle);
            }
            continue;
        }
        float level = glow * phase;
        const auto* unit = dynamic_cast<const cAiUnit*>(entity);
        // This test comes first, so a cooled enemy stays dark. Living enemies and colour kind 2
        // then hold the full glow, and the rest pulse.
        if (LooksCold(*entity) || (own && entity == own))
            level = 0.0f;
        else if ((unit && own && unit->IsEnemyOf(*own)) || entity->GetFlirColorKind() == 2)
            level = glow;
        entity->SetColorShader(VisVector_cl(level, level, level, 1.0f));
    }
}

void cPlayer::UpdateFlirColors(float frameSeconds)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    cPlayer* player = game.GetPlayer(0);
    if (!player || !(player->GetControllerAssignmentFlags() & 1))
        player = game.GetPlayer(1);
    if (!player || !(player->GetControllerAssignmentFlags() & 1))
        return;
    // Only one player paints a frame, so a blink counter runs down once: 0.02 seconds take off
    // 0.1.
    player->ApplyThermalColours(player->GetTopVisionMode(), 5.0f * frameSeconds);
}
