#pragma once
#include <cstdint>
#include <memory>

#include "Vision/VString.h"
#include "entities/cBaseEntity.h"

class cCoverData;

// A destructible building or object that never moves: a static body, the soldier cover
// points of its model, a building alarm, and a death that shakes the camera and frees its
// covers. Destroyed, it stays in the scene hidden and without a physics actor.
class cStaticBaseEntity : public cBaseEntity
{
    V_DECLARE_DYNCREATE(cStaticBaseEntity)
    V_DECLARE_VARTABLE(cStaticBaseEntity)

public:
    // The camera shakes for a collapse nearer than this times its base strength.
    static constexpr float SHAKE_RANGE_PER_STRENGTH = 1000.0f;
    static constexpr float DEBUG_DRAW_RANGE = 3000.0f;
    static constexpr int ACHIEVEMENT_BUILDING_DESTROYED = 6;

    cStaticBaseEntity();
    ~cStaticBaseEntity() override;

    void Serialize(VArchive& archive) override;
    void OnSceneVariablesApplied() override;
    void OnDeserializationCallback() override;
    void MessageFunction(int id, intptr_t paramA, intptr_t paramB) override;
    void InitFunction() override;
    void EditorThinkFunction() override;
    void DrawDebugText() override;
    cEntityClass* CreateRigidBody() override;
    void LoadPhysics() override;
    const char* GetDefaultSettingsKey() const override { return "StaticEntity"; }
    const char* GetEntityClassName() const override { return "Destructible_Static"; }
    void SetActive(bool active) override;
    void OnHit(const cDamageInfo& damage, float delaySeconds) override;
    cEntityClass* CreateEntityClass(const char* settingsKey) override;
    void OnContactEntity(VisBaseEntity_cl* partner, const vPhysXContactReport& contact) override;
    void OnKilled() override;

    // A building whose object key holds "friend" in any case belongs to the player's side:
    // the radio asks not to shoot friendly buildings.
    [[nodiscard]] static bool IsFriendlyObjectKey(const char* objectKey);
    bool IsFriendly() const { return mFriendly != 0; }

    cCoverData* GetCoverPoints() const { return mCoverSet.get(); }
    // Gives the entity its own copy of the cover table row of its custom cover type, or
    // else of its model path; false (the old copy kept) when the table has neither.
    [[nodiscard]] bool CreateCoverSet();
    void ReleaseCoverSet();

    // A unit's alarm: fills the building's alarm from now on. A running alarm is left as it is.
    void StartBuildingAlert(float fillRatePerSecond, float maximum);
    void StopBuildingAlert();
    bool HasBuildingAlert() const;

    const VString& GetCustomCoverType() const { return mCustomCoverType; }
    bool FollowsTerrainOnDebugDraw() const { return mFollowTerrainOnDebugDraw != 0; }
    bool IsMovedByParent() const { return mMovedByParent; }

    // Strength of the collapse shake for a camera of base strength s at distance d from an
    // entity whose box diagonal is g; 0 when the camera is out of range.
    [[nodiscard]] static float ComputeDeathShake(float baseStrength, float distance, float boxDiagonal,
                                                 float classFactor);

protected:
    // A level record's fields are in: the side from the object key, the cover points of the
    // cover type or model, and the lights of the model.
    void ApplyLoadedStaticFields(int32_t followTerrain, VString customCoverType);
    // Takes a new cover copy into the unit registry and places it; false without one.
    bool RegisterNewCoverSet();
    void UnregisterCoverSet();
    void PlaceCoverSet();
    bool ShouldDrawCoverPoints() const;

    int32_t mBuildingAlert = -1;               // slot in the building-alert manager
    uint8_t mFriendly = 0;
    int mFollowTerrainOnDebugDraw = 1;         // editor "mFollowTerrainOnDebugDraw"
    VString mCustomCoverType;                  // editor "mCustomCoverType"
    std::unique_ptr<cCoverData> mCoverSet;
    bool mSettingsKeyReported = false;
    bool mMovedByParent = false;
};
