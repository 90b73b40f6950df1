#include "entities/cVornHelper.h"

#include "SkerrowModule.h"
#include "core/DebugLog.h"
#include "render/cHeightMapList.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cmath>

V_IMPLEMENT_SERIAL(cVornHelper, cBaseEntity, 0, &gSkerrowModule)
V_START_VAR_TABLE(cVornHelper, cBaseEntity, "cVornHelper", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_BOOL(cVornHelper, mDrawWaterLevel, "Ha TRUE, akkor a kamera korul kirajzoljuk a vizszintet", "FALSE",
                      0, nullptr)
    V_DEFINE_VAR_FLOAT(cVornHelper, mWaterLevel, "WaterLevel", "600.0f", 0, nullptr)
    V_DEFINE_VAR_BOOL(cVornHelper, mEnableDebugDraw,
                      "Ha FALSE, akkor az egesz palyan nem lesz debug kiiras es kirajzolas", "FALSE", 0, nullptr)
    V_DEFINE_VAR_BOOL(cVornHelper, mConnectAreasAndUnits,
                      "Ha TRUE, akkor az area-kat es a unit-jaikat osszekotjuk vonallal.", "FALSE", 0, nullptr)
    V_DEFINE_VAR_BOOL(cVornHelper, mDrawTerrainSectors,
                      "Ha TRUE, akkor kirajzoljuk a terrain szektorok altalunk feltetelezett hatarait.", "FALSE", 0,
                      nullptr)
    V_DEFINE_VAR_BOOL(cVornHelper, mDrawTerrainGrid, "Kapcsold be ha a terrain grid-et latni akarod", "FALSE", 0,
                      nullptr)
    V_DEFINE_VAR_UINT(cVornHelper, mTerrainGridX,
                      "Egy szektoron belul ennyi vonalat rajzolunk ki (pl. tile-ok, heightmap felbontas kijelzesere). "
                      "A vonalak csak akkor latszanak, ha mDrawTerrainGrid=True",
                      "16", 0, nullptr)
    V_DEFINE_VAR_UINT(cVornHelper, mTerrainGridY,
                      "Egy szektoron belul ennyi vonalat rajzolunk ki (pl. tile-ok, heightmap felbontas kijelzesere). "
                      "A vonalak csak akkor latszanak, ha mDrawTerrainGrid=True",
                      "16", 0, nullptr)
    V_DEFINE_VAR_ENUM(cVornHelper, mResetSettings, "SettingsKey resetelo", "Nincs",
                      "Nincs,Destructible_Static,Destructible_Dynamic,Unit_LandVehicle", 0, nullptr)
    V_DEFINE_VAR_BOOL(cVornHelper, mRebuildTrafficLinks, "Ha TRUE, akkor ujraepitjuk a forgalom szimulacio utjait.",
                      "FALSE", 0, nullptr)
    V_DEFINE_VAR_BOOL(cVornHelper, mRebuildWireLinks, "Ha TRUE, akkor ujraepitjuk a villany vezetekeket.", "FALSE", 0,
                      nullptr)
    V_DEFINE_VAR_VSTRING(cVornHelper, mCameraPathPos, "A path ObjectKey-je amin a kamera mozogjon", "", 0, nullptr)
    V_DEFINE_VAR_VSTRING(cVornHelper, mCameraPathTarget, "A path ObjectKey-je amire a kamera nezzen", "", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cVornHelper, mPathCameraSpeed, "A relativ sebesseg", "1.0f", 0, nullptr)
    V_DEFINE_VAR_BOOL(cVornHelper, mStartPathCamera, "Kamera inditasa a path-on", "FALSE", 0, nullptr)
    V_DEFINE_VAR_BOOL(cVornHelper, mResetCamera, "mResetCamera", "FALSE", 0, nullptr)
    V_DEFINE_VAR_BOOL(cVornHelper, mLoadCam0, "mLoadCam0", "FALSE", 0, nullptr)
    V_DEFINE_VAR_BOOL(cVornHelper, mLoadCam1, "mLoadCam1", "FALSE", 0, nullptr)
    V_DEFINE_VAR_BOOL(cVornHelper, mLoadCam2, "mLoadCam2", "FALSE", 0, nullptr)
    V_DEFINE_VAR_BOOL(cVornHelper, mLoadCam3, "mLoadCam3", "FALSE", 0, nullptr)
    V_DEFINE_VAR_BOOL(cVornHelper, mLoadCam4, "mLoadCam4", "FALSE", 0, nullptr)
    V_DEFINE_VAR_BOOL(cVornHelper, mSaveCam0, "mSaveCam0", "FALSE", 0, nullptr)
    V_DEFINE_VAR_BOOL(cVornHelper, mSaveCam1, "mSaveCam1", "FALSE", 0, nullptr)
    V_DEFINE_VAR_BOOL(cVornHelper, mSaveCam2, "mSaveCam2", "FALSE", 0, nullptr)
    V_DEFINE_VAR_BOOL(cVornHelper, mSaveCam3, "mSaveCam3", "FALSE", 0, nullptr)
    V_DEFINE_VAR_BOOL(cVornHelper, mSaveCam4, "mSaveCam4", "FALSE", 0, nullptr)
    V_DEFINE_VAR_VSTRING(cVornHelper, mCameraData, "!!! NE IRJ BELE KEZZEL !!!", "", 0, nullptr)
    V_DEFINE_VAR_BOOL(cVornHelper, mLogEntityModelsAndSettingsKeys, "mLogEntityModelsAndSettingsKeys", "FALSE", 0,
                      nullptr)
V_END_VAR_TABLE

cVornHelper::cVornHelper() { sCurrent = this; }

cVornHelper::~cVornHelper()
{
    // An older helper going away must not take the switches of the one built after it.
    if (sCurrent == this)
        sCurrent = nullptr;
    // The maps listed are this level's and go with it; the list itself is the game
    // manager's, freed at quit.
    if (mHeightMapsLinked && cHeightMapList::Instance())
        cHeightMapList::Instance()->Clear();
}

void cVornHelper::Serialize(VArchive& archive)
{
    cBaseEntity::Serialize(archive);
    mResetSettings = RESET_SETTINGS_NONE;
    if (archive.IsSaving())
    {
        archive << static_cast<int32_t>(mDrawWaterLevel) << mWaterLevel << static_cast<int32_t>(mEnableDebugDraw)
                << static_cast<int32_t>(mDrawTerrainSectors) << static_cast<int32_t>(mDrawTerrainGrid)
                << mTerrainGridX << mTerrainGridY;
        return;
    }
    if (archive.HasError())
        return;
    int32_t drawWaterLevel = 0;
    float waterLevel = 0.0f;
    int32_t enableDebugDraw = 0;
    int32_t drawTerrainSectors = 0;
    int32_t drawTerrainGrid = 0;
    uint32_t gridX = 0;
    uint32_t gridY = 0;
    archive >> drawWaterLevel >> waterLevel >> enableDebugDraw >> drawTerrainSectors >> drawTerrainGrid >> gridX >>
        gridY;
    if (archive.HasError())
        return;
    mDrawWaterLevel = drawWaterLevel != 0;
    if (std::isfinite(waterLevel))
        mWaterLevel = waterLevel;
    else
        DebugLog("Editor helper %s: water level is not a number, kept %g", GetObjectKey(), mWaterLevel);
    mEnableDebugDraw = enableDebugDraw != 0;
    mDrawTerrainSectors = drawTerrainSectors != 0;
    mDrawTerrainGrid = drawTerrainGrid != 0;
    mTerrainGridX = gridX;
    mTerrainGridY = gridY;
    FinishLoading();
}

void cVornHelper::OnSceneVariablesApplied()
{
    cBaseEntity::OnSceneVariablesApplied();
    FinishLoading();
}

void cVornHelper::FinishLoading()
{
    mResetSettings = RESET_SETTINGS_NONE;
    if (mTerrainGridX > MAX_TERRAIN_GRID_LINES || mTerrainGridY > MAX_TERRAIN_GRID_LINES)
    {
        DebugLog("Editor helper %s: terrain grid %ux%u clamped to %u", GetObjectKey(), mTerrainGridX, mTerrainGridY,
                 MAX_TERRAIN_GRID_LINES);
        mTerrainGridX = std::min(mTerrainGridX, MAX_TERRAIN_GRID_LINES);
        mTerrainGridY = std::min(mTerrainGridY, MAX_TERRAIN_GRID_LINES);
    }
    // In the game the helper is hidden and draws nothing the level designer switched on.
    if (!Vision::IsInEditor())
    {
        SetVisibleBitmask(0);
        mDrawWaterLevel = 0;
        mEnableDebugDraw = 0;
        mDrawTerrainSectors = 0;
        mDrawTerrainGrid = 0;
    }
    if (!cHeightMapList::Instance())
        new cHeightMapList();      // registers itself; the game manager frees it at quit
    mHeightMapsLinked = true;
}
