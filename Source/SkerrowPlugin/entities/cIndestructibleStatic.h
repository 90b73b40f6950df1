#pragma once
#include "entities/cPhysXEntity.h"

// Fixed scenery that collides but never breaks: rocks, walls, fences. Every live one is in
// one table, from which the static object grid is built at level start.
class cIndestructibleStatic : public cPhysXEntity
{
    V_DECLARE_DYNCREATE(cIndestructibleStatic)
    V_DECLARE_VARTABLE(cIndestructibleStatic)

public:
    static constexpr int TABLE_CAPACITY = 2048;
    static constexpr int RESET_SETTINGS_DESTRUCTIBLE_STATIC = 1;

    // With the table full the entity is refused: creation by class name answers null.
    cIndestructibleStatic();
    ~cIndestructibleStatic() override;

    void Serialize(VArchive& archive) override;
    void OnSceneVariablesApplied() override;
    void OnDeserializationCallback() override;
    void EditorThinkFunction() override;
    cEntityClass* CreateRigidBody() override;
    void LoadPhysics() override;
    const char* GetDefaultSettingsKey() const override { return "IndestructibleEntity"; }
    const char* GetEntityClassName() const override { return "Indestructible_Static"; }
    void OnHit(const cDamageInfo& damage, float delaySeconds) override;
    cEntityClass* CreateEntityClass(const char* settingsKey) override;

    // The table of live indestructible statics, in no particular order.
    static int GetTableCount();
    static cIndestructibleStatic* GetTableEntry(int index);
    // A level change forgets every entry; entities destroyed later find themselves gone.
    static void ResetTable();

private:
    void SetUpLights();
};
