#pragma once
#include "Vision/VString.h"
#include "Vision/VisBaseEntity_cl.h"

class VArchive;

// An editor entity placed as the child of a destructible entity: the particle effect its
// parent shows when it dies. The scene owns it.
class DestructibleChild_KillEffect : public VisBaseEntity_cl
{
    V_DECLARE_DYNCREATE(DestructibleChild_KillEffect)
    V_DECLARE_VARTABLE(DestructibleChild_KillEffect)

public:
    // Not attached until told: the editor's "TRUE" comes from the variable table.
    DestructibleChild_KillEffect() = default;
    ~DestructibleChild_KillEffect() override;

    // The engine entity's record, then the effect name and the attach flag (32-bit).
    void Serialize(VArchive& archive) override;
    // Once the level is loaded: files the kill effect on the parent entity.
    bool WantsDeserializationCallback() const override { return true; }
    void OnDeserializationCallback() override;

    const VString& GetEffectName() const { return mEffectName; }
    bool IsAttachedToEntity() const { return mAttachToEntity != 0; }

private:
    VString mEffectName;                // editor "mEffectName": the effect file
    int mAttachToEntity = 0;            // editor "mAttachToEntity": the effect follows the parent
};
