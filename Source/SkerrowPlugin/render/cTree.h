#pragma once
#include "entities/cBaseEntity.h"
#include "entities/tComponentHandle.h"
#include "render/cTreeComponent.h"

class cTreeClass;
class cRefTargetEntity;

// A tree that can be shot down and that bends in a rotor's wash: a destructible entity
// configured per settings key ("Tree" by default). The scene owns it.
class cTree : public cBaseEntity
{
    V_DECLARE_DYNCREATE(cTree)
    V_DECLARE_VARTABLE(cTree)

public:
    static constexpr int COLLISION_GROUP = 11;

    cTree();
    ~cTree() override;

    // The base entity's record; a tree adds nothing of its own.
    void Serialize(VArchive& archive) override;
    const char* GetDefaultSettingsKey() const override { return "Tree"; }
    const char* GetEntityClassName() const override { return "Tree_Dynamic"; }
    cEntityClass* CreateEntityClass(const char* settingsKey) override;
    void LoadPhysics() override;
    void OnVisibilityChanged(bool visible) override;
    void OnKilled() override;

    const cTreeClass* GetTreeClass() const;
    cTreeComponent* GetTreeComponent() const { return mTreeComponent.Get(); }
    // Turns every bone away from the unit by the wash's angle at this time; a tree whose
    // model has no skeleton loses its record and is never bent again. Answers the largest
    // bone turn in degrees.
    float Bend(const cRefTargetEntity& unit, float timeSeconds);
    // Band -1 hides the tree; 0 and 1 show its far and middle models where the model table
    // has them, 2 the full one.
    void ShowAtBand(int band);

private:
    tComponentHandle<cTreeComponent> mTreeComponent{this};
};
