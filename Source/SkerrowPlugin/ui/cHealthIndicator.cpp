/*
 * Turns the health of a named group of entities into the percentage on the overlay's second bar
 * and runs a script statement when nothing is left of the group. Start stores the names and the
 * statement, Update resolves the names afresh at each step so that no entity pointer is kept
 * between steps, and Stop empties the names, which is what makes Update idle. mFinished keeps the
 * statement from running again at every step after the group has fallen.
 */
#include "ui/cHealthIndicator.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "entities/cBaseEntity.h"
#include "mission/ScriptNameLookup.h"
#include "mission/cMission.h"
#include "ui/cGuiOverlay.h"

#include "Vision/VisError_cl.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int LIST_CAPACITY = 128;

// A broken or negative term adds nothing.
float Term(float value) { return std::isfinite(value) && value > 0.0f ? value : 0.0f; }
}

cHealthIndicator& cHealthIndicator::Instance()
{
    static cHealthIndicator indicator;
    return indicator;
}

void cHealthIndicator::Start(const char* names, int barTextId, const char* statement, int barMode)
{
    // A name list longer than a message carries is refused.
    if (names && std::strlen(names) > MAX_NAMES_LENGTH)
    {
        VisError_cl::Get().Warning("cHealthIndicator::Start: the name list is longer than %d characters",
                                   MAX_NAMES_LENGTH);
        // The refusal leaves a running indicator with its old names and statement; exactly 255
        // characters still pass.
        return;
    }
    if (cGuiOverlay* overlay = cGuiOverlay::Instance())
    {
        overlay->SetBar2Visible(barMode);
        overlay->SetBar2Text(barTextId);
    }
    mNames = names ? names : "";
    mStatement = statement ? statement : "";
    mFinished = false;
    // Resolved once now for its messages about names that find nothing.
    cBaseEntity* list[LIST_CAPACITY] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames128(mNames.AsChar(), list, count, "cHealthIndicator::Start");
}

void cHealthIndicator::Stop()
{
    mTotal = 0.0f;
    mNames = VString();
    if (cGuiOverlay* overlay = cGuiOverlay::Instance())
        overlay->SetBar2Visible(false);
}

void cHealthIndicator::Update()
{
    if (mNames.IsEmpty())
        return;
    cBaseEntity* list[LIST_CAPACITY] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames128(mNames.AsChar(), list, count, "cHealthIndicator::Update");
    float total = 0.0f;
    float sum = 0.0f;
    for (int i = 0; i < count && i < LIST_CAPACITY; ++i)
    {
        const cBaseEntity* entity = list[i];
        if (!entity)
            continue;
        const float full = entity->GetMaxHP();
        const auto* unit = dynamic_cast<const cAiUnit*>(entity);
        // The life in play counts as one: 100 maximum hit points with 2 respawns left add 300 to
        // the total.
        const float lives = unit ? static_cast<float>(unit->GetRespawnsLeft()) + 1.0f : 1.0f;
        total += Term(full * lives);
        float spare = 0.0f;
        if (unit)
        {
            spare = static_cast<float>(unit->mRespawnCount > 0 ? unit->mRespawnCount : 0);
            // A dead unit waiting to respawn has no hit points now, so its coming life is counted
            // as a full one.
            if (!unit->IsAlive() && unit->HasRespawnRecord())
                spare += 1.0f;
        }
        const float hp = entity->GetHP();
        const float current = hp < 0.0f ? 0.0f : hp > full ? full : hp;
        sum += Term(current) + Term(full * spare);
    }
    mTotal = total;
    // With nobody found the total is 0 and neither bar nor statement is touched, so an empty group
    // does not count as a fallen one.
    if (!(total > 0.0f))
        return;
    cGuiOverlay* overlay = cGuiOverlay::Instance();
    if (sum > 0.0f)
    {
        // Health above zero arms the statement again. A total of 300 with 50 hit points and 2
        // spare lives of 100 gives 250 / 300, a bar of 83.3.
        mFinished = false;
        if (overlay)
            overlay->SetBar2Value(sum / total * 100.0f);
        return;
    }
    if (!mFinished)
    {
        cMission* mission = MyGameManager::GlobalManager().GetMission();
        if (mission && mission->IsHost() && !mStatement.IsEmpty())
            mission->RunScriptCommand(mStatement.AsChar());
        // Set on clients and without a statement too, so the fall is handled once either way.
        mFinished = true;
    }
    if (overlay)
        overlay->SetBar2Value(0.0f);
}
