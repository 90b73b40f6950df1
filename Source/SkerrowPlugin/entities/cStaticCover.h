#pragma once
#include "entities/cStaticBaseEntity.h"

// An editor-placed soldier cover: cover points and nothing else in the game, no model and
// no physics actor; in the editor a helper arrow marks it.
class cStaticCover : public cStaticBaseEntity
{
    V_DECLARE_DYNCREATE(cStaticCover)
    V_DECLARE_VARTABLE(cStaticCover)

public:
    static constexpr const char* HELPER_MODEL = "data\\helper\\cover_arrow.Model";
    static constexpr const char* DEFAULT_COVER_TYPE = "Soldier Static Cover";

    void Serialize(VArchive& archive) override;
    void OnSceneVariablesApplied() override;
    void InitFunction() override;
    void EditorThinkFunction() override;
    void LoadPhysics() override {}
    const char* GetDefaultSettingsKey() const override { return "StaticCover"; }
    const char* GetEntityClassName() const override { return "Cover_Static"; }
    cEntityClass* CreateEntityClass(const char* settingsKey) override;

private:
    void DropMesh();
};
