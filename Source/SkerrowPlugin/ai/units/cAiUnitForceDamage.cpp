/*
 * Lets a unit deal steady damage to entities named by script, and passes pushes on to a flying
 * helicopter. The damage records live in a shared manager and the unit keeps their slot numbers,
 * so adding and removing must keep both sides in step. A slot is looked up together with the unit
 * before its record is used. Impulses go to a component made when the first one arrives.
 */
#include "ai/units/cAiUnit.h"
#include "ai/units/cForceDamage.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliDriver.h"
#include "ai/units/cUnitImpulseComponent.h"
#include "core/DebugLog.h"
#include "mission/ScriptNameLookup.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr float LARGEST_IMPULSE = 1e10f;
constexpr float SMALLEST_IMPULSE = 1e-6f;

// Only the helicopter's flight takes pushes, and only while its driver flies them (not on
// the ground, taking off or landing, nor while a winch manoeuvre hovers).
bool FliesWithImpulses(const cAiUnit& unit)
{
    if (!unit.IsOfType(cHeliAI::GetClassTypeId()))
        return false;
    const cHeliDriver* driver = static_cast<const cHeliAI&>(unit).GetHeliDriver();
    return driver && driver->AcceptsImpulses();
}
}

bool cAiUnit::AddForceDamage(const char* targetNames, float damagePerSecond)
{
    if (!std::isfinite(damagePerSecond))
        return false;
    cBaseEntity* found[256] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames256(targetNames, found, count, "AddForceDamage (target)");
    for (int i = 0; i < count;)
    {
        // Invulnerable entities are swapped out against the last one, and i stays put so that the
        // moved entity is tested too. From A, X, C with X invulnerable, C takes X's place and the
        // count falls to 2.
        if (found[i] && found[i]->IsInvulnerable())
        {
            found[i] = found[count - 1];
            --count;
            continue;
        }
        ++i;
    }
    cForceDamageManager& manager = cForceDamageManager::Instance();
    const int32_t slot = manager.Add(this);
    cForceDamage* record = slot >= 0 ? manager.Find(slot, this) : nullptr;
    if (!record)
        return false;   // the manager reported it is full
    std::strncpy(record->mTargetNames, targetNames ? targetNames : "", cForceDamage::NAME_CHARS);
    // strncpy leaves a full-length name without a terminator, so the array needs one character
    // beyond NAME_CHARS.
    record->mTargetNames[cForceDamage::NAME_CHARS] = '\0';
    record->mDamagePerSecond = damagePerSecond;
    mForceDamageSlots.push_back(slot);
    record->mTargets.reserve(static_cast<size_t>(count));
    // Targets are fixed now, as handles; entities that take the name later are not added.
    for (int i = 0; i < count; ++i)
        record->mTargets.push_back(found[i] ? found[i]->GetHandle() : cEntityHandle());
    return true;
}

void cAiUnit::StopForceDamage(const char* targetNames)
{
    cForceDamageManager& manager = cForceDamageManager::Instance();
    for (size_t i = 0; i < mForceDamageSlots.size();)
    {
        int32_t slot = mForceDamageSlots[i];
        const cForceDamage* record = manager.Find(slot, this);
        // A slot whose record is gone counts as stopped and is erased below as well; only a live
        // record with other names is kept.
        if (record && !cForceDamage::SameNames(record->mTargetNames, targetNames))
        {
            ++i;
            continue;
        }
        if (record)
            manager.Remove(this, &slot, false);
        mForceDamageSlots.erase(mForceDamageSlots.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void cAiUnit::RemoveAllForceDamage()
{
    cForceDamageManager& manager = cForceDamageManager::Instance();
    for (int32_t slot : mForceDamageSlots)
        manager.Remove(this, &slot, false);
    mForceDamageSlots.clear();
}

cUnitImpulseComponent* cAiUnit::GetImpulseComponent() const { return mImpulse ? mImpulse->Get() : nullptr; }

void cAiUnit::AddImpulse(const VisVector_cl& impulse, float seconds, bool mode)
{
    if (!CanReceiveImpulse() || !FliesWithImpulses(*this) || !IsActive() || !IsAlive())
        return;
    // One infinite or NaN component rejects the whole impulse before it reaches the component.
    if (!std::isfinite(impulse.x) || !std::isfinite(impulse.y) || !std::isfinite(impulse.z) || !std::isfinite(seconds))
        return;
    (void)UnitImpulse_GetManager();
    if (!mImpulse)
        mImpulse = std::make_unique<tComponentHandle<cUnitImpulseComponent>>(this);
    cUnitImpulseComponent* component = mImpulse->Get();
    if (!component)
        component = mImpulse->Create();
    if (!component)
        return;   // the manager reported it is full
    component->AddImpulse(VisVector_cl(impulse.x, impulse.y, impulse.z, 1.0f), seconds, mode, nullptr,
                          LARGEST_IMPULSE, SMALLEST_IMPULSE);
}
