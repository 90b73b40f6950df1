#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Vision/VString.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisVector_cl.h"
#include "entities/cBaseEntity.h"
#include "entities/cEntityHandle.h"

// The level designer's control panel placed in every level: the level-wide debug switches,
// camera slots and one-shot editor buttons. The helper built last is the current one;
// other entities read its switches through GetCurrent.
class cHeightMap;
class cHeightMapRegistry;
class cPathWalkerCamera;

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

    static constexpr int CAMERA_SLOT_COUNT = 5;
    // A camera record: position (4 floats), rotation (9 floats), valid byte, 3 spare bytes.
    static constexpr size_t CAMERA_RECORD_BYTES = 56;
    // The five records and the slot count: what mCameraData holds as Base64.
    static constexpr size_t CAMERA_SLOTS_BYTES = CAMERA_SLOT_COUNT * CAMERA_RECORD_BYTES + 4;

    // An editor camera placement as the helper stores it.
    struct cCameraRecord
    {
        VisVector_cl mPosition{0.0f, 0.0f, 0.0f, 1.0f};
        VisMatrix3x3_cl mRotation;
        bool mValid = false;
    };

    cVornHelper();
    ~cVornHelper() override;
    cVornHelper(const cVornHelper&) = delete;
    cVornHelper& operator=(const cVornHelper&) = delete;

    static cVornHelper* GetCurrent() { return sCurrent; }
    // Debug drawing, debug text and editor helper models show.
    static bool AllowsDebugDraw() { return !sCurrent || sCurrent->mEnableDebugDraw != 0; }

    void Serialize(VArchive& archive) override;
    void OnSceneVariablesApplied() override;
    const char* GetDefaultSettingsKey() const override { return "Editor_Helper"; }
    const char* GetEntityClassName() const override { return "Editor_Helper"; }

    bool WantsDeserializationCallback() const override { return true; }
    // Refills the camera slots from the level in the editor; the helper cannot be damaged.
    void OnDeserializationCallback() override;
    // Hidden in the game, the helper has no body there: nothing may meet what nobody sees.
    void LoadPhysics() override;
    // The editor's buttons and switches.
    void MessageFunction(int id, intptr_t paramA, intptr_t paramB) override;
    void EditorThinkFunction() override;

    // Whether this helper has linked the level's height-map list (done by loading).
    bool HasHeightMapList() const { return mHeightMapsLinked; }

    // Stores the main camera in the slot (0 to 4) and the slots in mCameraData.
    void SaveCamera(int slot);
    // Moves the main camera to a saved slot, remembering where it was before the first load.
    void LoadCamera(int slot);
    // Puts the main camera back where it was before a slot load or the path camera.
    void RestoreCamera();
    // Flies the main camera along mCameraPathPos looking at mCameraPathTarget; a missing
    // path switches the request back off.
    void StartPathCamera();
    bool IsPathCameraRunning() const { return mStartPathCamera != 0; }
    // The water grid, terrain sectors and grid, and the chosen height maps' grids: once an
    // editor tick, and once a rendered frame in the game.
    void DrawDebug();
    // One height map's grid within GRID_RADIUS cells of the point.
    static void DrawHeightMapGrid(const cHeightMap& map, const VisVector_cl& around);
    static constexpr int GRID_RADIUS = 92;
    // The play step's debug toggle (no edge detection: every step it is held).
    void ToggleDebugDraw() { mEnableDebugDraw = mEnableDebugDraw ? 0 : 1; }
    const cCameraRecord& GetCameraSlot(int slot) const;   // an empty record outside 0..4
    bool IsCameraOverridden() const { return mCameraOverridden; }

    // A physics entity built while this helper exists; one without a model gets a marker model.
    void RegisterModelLessEntity(const cEntityHandle& entity);
    // Once per helper: the height maps among its scene children join the height-map list.
    void CollectHeightMaps();
    // Writes every entity's settings key, model and position to "_entity_modell_settings_key.txt";
    // nothing when the file cannot be made.
    void WriteEntityModelLog() const;

    // The slot set as bytes and back; decoding takes only a payload of exactly the slot
    // set's size with finite placements and the full slot count, and otherwise changes nothing.
    void EncodeCameraSlots(uint8_t (&bytes)[CAMERA_SLOTS_BYTES]) const;
    [[nodiscard]] bool DecodeCameraSlots(const uint8_t* bytes, size_t length);
    // The slots from Base64 text; false (slots unchanged) unless it decodes to a whole slot set.
    [[nodiscard]] bool ReadCameraData(const char* text);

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

    void SetEditorVariable(const char* name, const char* value);
    // The main camera, read back as the helper compares it.
    static cCameraRecord ReadMainCamera();
    static VString CameraText(const cCameraRecord& camera);

    static inline cVornHelper* sCurrent = nullptr;

    bool mHeightMapsLinked = false;
    bool mHeightMapsCollected = false;
    cCameraRecord mCameraSlots[CAMERA_SLOT_COUNT];
    int mCameraSlotCount = CAMERA_SLOT_COUNT;
    bool mCameraOverridden = false;
    cCameraRecord mPreviousCamera;
    cCameraRecord mCurrentCamera;
    VString mCurrentCameraText;
    std::vector<cEntityHandle> mPendingModelCheck;
    std::unique_ptr<cPathWalkerCamera> mPathCamera;
    // The path camera's editor step.
    void StepPathCamera();
};

// The n-th height map (from 0) of that type in the list; an empty list first has the
// current helper collect. Null when there is none.
cHeightMap* HeightMapList_Find(cHeightMapRegistry* list, int type, int n);
