#pragma once
#include <cstdint>

#include "Vision/VString.h"
#include "entities/cBaseEntity.h"

// The level designer's control panel placed in every level: the level-wide debug switches,
// camera slots and one-shot editor buttons. The helper built last is the current one;
// other entities read its switches through GetCurrent.
class cVornHelper : public cBaseEntity
{
    V_DECLARE_DYNCREATE(cVornHelper)
    V_DECLARE_VARTABLE(cVornHelper)

public:
    // Entries of mResetSettings, in the order the editor lists them.
    static constexpr int RESET_SETTINGS_NONE = 0;
    static constexpr int RESET_SETTINGS_DESTRUCTIBLE_STATIC = 1;
    static constexpr int RESET_SETTINGS_DESTRUCTIBLE_DYNAMIC = 2;
    static constexpr int RESET_SETTINGS_UNIT_LAND_VEHICLE = 3;
    static constexpr int RESET_SETTINGS_COUNT = 4;
    // More grid lines per sector than this draw nothing useful and flood the line buffer.
    static constexpr uint32_t MAX_TERRAIN_GRID_LINES = 256;

    cVornHelper();
    ~cVornHelper() override;

    static cVornHelper* GetCurrent() { return sCurrent; }
    // Debug drawing, debug text and editor helper models show.
    static bool AllowsDebugDraw() { return !sCurrent || sCurrent->mEnableDebugDraw != 0; }

    void Serialize(VArchive& archive) override;
    void OnSceneVariablesApplied() override;
    const char* GetDefaultSettingsKey() const override { return "Editor_Helper"; }
    const char* GetEntityClassName() const override { return "Editor_Helper"; }

    // Whether this helper has linked the level's height-map list (done by loading).
    bool HasHeightMapList() const { return mHeightMapsLinked; }

    // Editor variables, in the editor's order.
    int mDrawWaterLevel = 0;
    float mWaterLevel = 600.0f;
    int mEnableDebugDraw = 0;
    int mConnectAreasAndUnits = 0;
    int mDrawTerrainSectors = 0;
    int mDrawTerrainGrid = 0;
    uint32_t mTerrainGridX = 16;
    uint32_t mTerrainGridY = 16;
    int mResetSettings = RESET_SETTINGS_NONE;     // one-shot settings-key reset, an entry index
    int mRebuildTrafficLinks = 0;
    int mRebuildWireLinks = 0;
    VString mCameraPathPos;
    VString mCameraPathTarget;
    float mPathCameraSpeed = 1.0f;
    int mStartPathCamera = 0;
    int mResetCamera = 0;
    int mLoadCam0 = 0;
    int mLoadCam1 = 0;
    int mLoadCam2 = 0;
    int mLoadCam3 = 0;
    int mLoadCam4 = 0;
    int mSaveCam0 = 0;
    int mSaveCam1 = 0;
    int mSaveCam2 = 0;
    int mSaveCam3 = 0;
    int mSaveCam4 = 0;
    VString mCameraData;                          // the camera slots as Base64 text
    int mLogEntityModelsAndSettingsKeys = 0;

    int mHeightMapType = -1;                      // height maps whose grid shows; -1 none
    int mResetSettingsTicks = -99;                // negative until the helper's first editor tick
    bool mReportSettingsByModel = false;          // static entities recompute their key once

private:
    // What loading a level does to the helper, from a record or from a scene file.
    void FinishLoading();

    static inline cVornHelper* sCurrent = nullptr;

    bool mHeightMapsLinked = false;
};
