#pragma once
#include "entities/cBaseEntity.h"

// A tree that can be shot down and that bends in a rotor's wash: a destructible entity
// configured per settings key ("Tree" by default). The scene owns it.
class cTree : public cBaseEntity
{
    V_DECLARE_DYNCREATE(cTree)
    V_DECLARE_VARTABLE(cTree)

public:
    cTree();

    // The base entity's record; a tree adds nothing of its own.
    void Serialize(VArchive& archive) override;
    const char* GetDefaultSettingsKey() const override { return "Tree"; }
    const char* GetEntityClassName() const override { return "Tree_Dynamic"; }
};
