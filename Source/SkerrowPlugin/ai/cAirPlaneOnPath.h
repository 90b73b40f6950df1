#pragma once
#include "entities/cBaseEntity.h"

// A scenery or strike aircraft flying its model along one of the level's paths. It is no
// unit: no team, no behaviour, no driver.
class cAirPlaneOnPath : public cBaseEntity
{
    V_DECLARE_DYNCREATE(cAirPlaneOnPath)
    V_DECLARE_VARTABLE(cAirPlaneOnPath)

public:
    // Engine types: "Airplane", "Jet", "Rotor", "ShipTrail".
    static constexpr int ENGINE_TYPE_COUNT = 4;

    cAirPlaneOnPath();

    void Serialize(VArchive& archive) override;
    void OnSceneVariablesApplied() override;
    const char* GetDefaultSettingsKey() const override { return "AirplaneBase"; }
    const char* GetEntityClassName() const override { return "Unit_Airplane"; }

    const VString& GetPathKey() const { return mPathKey; }
    float GetSpeed() const { return mSpeed; }
    int GetEngineType() const { return mEngineType; }
    bool IsLoopEnabled() const { return mLoopEnabled != 0; }
    bool IsAnimationLooped() const { return mLoopAnimation != 0; }

protected:
    VString mPathKey;                          // editor "mPathKey": the engine path to fly
    float mRollSmoothing = 0.8f;               // editor "mRollSmoothing", 0.01 to 0.99
    float mZAddon = 200.0f;                    // editor "mZAddon"
    float mSpeed = 0.01f;                      // editor "mSpeed": path progress per second
    float mLookAhead = 1.5f;                   // editor "mLookAhead", seconds
    float mPositionSmoothing = 0.75f;          // editor "mPositionSmoothing", 0.01 to 0.99
    int mLoopEnabled = 1;                      // editor "mLoopEnabled"
    int mEngineType = 0;                       // editor "mEngineType"
    VString mSequenceName;                     // editor "mSequenceName"
    VString mSwayConfigName;                   // editor "mSwayConfigName": settings key of the sway
    int mLoopAnimation = 0;                    // editor "mLoopAnimation"; not in the level record

private:
    // What loading derives from the level's values, from a record or from a scene's texts.
    void ApplyLoadedPlaneFields();
};
