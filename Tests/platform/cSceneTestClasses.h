#pragma once
#include "Vision/VString.h"
#include "Vision/VisBaseEntity_cl.h"

#include <string>
#include <vector>

// A unit as a level places it: editor variables of several kinds, a model, and a log
// of the calls the engine makes on it while and after the scene loads.
class cSceneTestUnit : public VisBaseEntity_cl
{
    V_DECLARE_DYNCREATE(cSceneTestUnit)
    V_DECLARE_VARTABLE(cSceneTestUnit)

public:
    cSceneTestUnit() { ++sLiveCount; }
    ~cSceneTestUnit() override { --sLiveCount; }

    void SetModelFileName(const char* fileName) override;
    bool WantsDeserializationCallback() const override { return mWantsCallback != 0; }
    void OnSceneVariablesApplied() override;
    void OnDeserializationCallback() override;
    void InitFunction() override;

    static int sLiveCount;
    // "variables KEY TEAM", "deserialize KEY", "init KEY", in call order
    static std::vector<std::string> sEvents;

    int mTeam = 0;
    float mHitPoints = 0.0f;
    int mWantsCallback = 0;
    VString mSettingsKey;
    int mModelCalls = 0;
    bool mParentKnownAtInit = false;           // InitFunction already saw the parent link
};

// The same unit under the editor's name for a second shape.
class cSceneTestTower : public cSceneTestUnit
{
    V_DECLARE_DYNCREATE(cSceneTestTower)
    V_DECLARE_VARTABLE(cSceneTestTower)
};
