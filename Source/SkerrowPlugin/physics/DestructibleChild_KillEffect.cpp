/*
 * Lets a level designer hang a death effect on a destructible entity by placing a child entity
 * under it. Serialize stores the effect name and attach flag with the level; after loading,
 * OnDeserializationCallback looks up the parent and hands both values to the kill effect manager,
 * so this entity itself plays nothing.
 */
#include "physics/DestructibleChild_KillEffect.h"

#include "SkerrowModule.h"
#include "core/DebugLog.h"
#include "entities/cBaseEntity.h"
#include "physics/cKillEffect.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"

V_IMPLEMENT_SERIAL(DestructibleChild_KillEffect, VisBaseEntity_cl, 0, &gSkerrowModule)
// Offered to the editor under its own name: it has no shape.
V_START_VAR_TABLE(DestructibleChild_KillEffect, VisBaseEntity_cl, "DestructibleChild_KillEffect", 0, "")
    V_DEFINE_VAR_VSTRING(DestructibleChild_KillEffect, mEffectName, "Az effekt fajl neve", "", 0, nullptr)
    V_DEFINE_VAR_BOOL(DestructibleChild_KillEffect, mAttachToEntity, "Hozza kell-e parentolni az entity-hez", "TRUE",
                      0, nullptr)
V_END_VAR_TABLE

DestructibleChild_KillEffect::~DestructibleChild_KillEffect() = default;

void DestructibleChild_KillEffect::Serialize(VArchive& archive)
{
    VisBaseEntity_cl::Serialize(archive);
    if (archive.IsSaving())
    {
        archive << mEffectName << static_cast<int32_t>(mAttachToEntity);
        return;
    }
    if (archive.HasError())
        return;
    // Read into locals first, so a record that breaks off halfway leaves both members as they
    // were.
    VString effectName;
    int32_t attach = 0;
    archive >> effectName >> attach;
    if (archive.HasError())
        return;  // the loader drops the entity with the broken record
    mEffectName = effectName;
    mAttachToEntity = attach != 0 ? 1 : 0;
}

void DestructibleChild_KillEffect::OnDeserializationCallback()
{
    // The parent is looked up here and not in Serialize, where it may not be loaded yet.
    auto* owner = dynamic_cast<cBaseEntity*>(GetParent());
    if (!owner)
    {
        DebugLog("Kill effect %s has no game entity as its parent: it shows nothing", GetObjectKey());
        return;
    }
    (void)cKillEffectManager::Instance().Register(*owner, mEffectName.AsChar(), IsAttachedToEntity());
}
