/*
 * Runs the level-wide debug switches, the five editor camera slots and the one-shot editor buttons
 * of a level, and feeds the height-map list. Loading goes through Serialize or
 * OnSceneVariablesApplied, which both end in FinishLoading; OnDeserializationCallback then
 * collects the height maps in the game or decodes the camera slots in the editor. Property changes
 * arrive in MessageFunction, which starts the matching action, while EditorThinkFunction does the
 * work that spans ticks: watching a loaded camera, expiring a settings reset and drawing. The
 * camera slots exist twice, as records and as Base64 text in mCameraData, and SaveCamera rewrites
 * both together.
 */
#include "entities/cVornHelper.h"

#include "SkerrowModule.h"
#include "core/Base64.h"
#include "core/DebugLog.h"
#include "entities/cPhysXEntity.h"
#include "entities/cEntityTable.h"
#include "render/cHeightMapRegistry.h"
#include "mission/cMission.h"
#include "MyGameManager.h"
#include "ai/nav/cTrafficNode.h"
#include "player/cPathWalkerCamera.h"
#include "render/cWireNode.h"
#include "render/cHeightMap.h"

#include "Vision/VArchive.h"
#include "Vision/VDynamicMesh.h"
#include "Vision/IVFileOutStream.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/VisEditorManager_cl.h"
#include "Vision/VisError_cl.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

// The names in this table are also the strings that MessageFunction compares and SetEditorVariable
// passes, so a renamed variable has to change in all three places. The entries of mResetSettings
// must keep the order of the RESET_SETTINGS constants, and its first entry, "Nincs", is the text
// written back when a reset ends.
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

namespace
{
// The water height the mission found for the level; the fallback while it knows none.
float MissionWaterLevel(float fallback)
{
    // Both a missing mission and a mission without a valid height give the fallback. Callers pass
    // their own current level, so in those cases the value simply stays as it was.
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    return mission && mission->mWaterHeightValid ? mission->GetWaterHeight() : fallback;
}
} // namespace

cVornHelper::cVornHelper()
{
    // With no mission height yet, this keeps the 600 from the member's initialiser.
    mWaterLevel = MissionWaterLevel(mWaterLevel);
    sCurrent = this;
}

// mHeightMapsLinked is set only by FinishLoading, so a helper that was built but never loaded
// leaves the height-map list alone.
cVornHelper::~cVornHelper()
{
    // An older helper going away must not take the switches of the one built after it.
    if (sCurrent == this)
        sCurrent = nullptr;
    // The maps listed are this level's and go with it; the list itself is the game
    // manager's, freed at quit.
    if (mHeightMapsLinked && cHeightMapRegistry::Instance())
        cHeightMapRegistry::Instance()->Clear();
}

void cVornHelper::Serialize(VArchive& archive)
{
    cBaseEntity::Serialize(archive);
    // Cleared before the direction is even checked: a reset is a one-shot request and must not
    // survive either a save or a load.
    mResetSettings = RESET_SETTINGS_NONE;
    if (archive.IsSaving())
    {
        // Seven values in a fixed order, with the flags widened to 32 bits. The read below has to
        // take the same types in the same order, or every value after the mismatch shifts.
        archive << static_cast<int32_t>(mDrawWaterLevel) << mWaterLevel << static_cast<int32_t>(mEnableDebugDraw)
                << static_cast<int32_t>(mDrawTerrainSectors) << static_cast<int32_t>(mDrawTerrainGrid)
                << mTerrainGridX << mTerrainGridY;
        return;
    }
    if (archive.HasError())
        return;
    // Everything is read into locals first, so an archive that fails halfway leaves the members at
    // their old values instead of half loaded.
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
    // Only the water level is dropped when it is infinite or not a number; the other six values of
    // the record are still taken.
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

// The route for variables set from a scene. It needs the same clamping, hiding and list set-up as
// a record, hence the shared FinishLoading, which can run twice without harm because it creates
// the registry only when there is none.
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
        // Logged before clamping so the message shows the values that were loaded: 300x16 is
        // reported as such and then becomes 256x16.
        DebugLog("Editor helper %s: terrain grid %ux%u clamped to %u", GetObjectKey(), mTerrainGridX, mTerrainGridY,
                 MAX_TERRAIN_GRID_LINES);
        mTerrainGridX = std::min(mTerrainGridX, MAX_TERRAIN_GRID_LINES);
        mTerrainGridY = std::min(mTerrainGridY, MAX_TERRAIN_GRID_LINES);
    }
    // In the game the helper is hidden and draws nothing the level designer switched on.
    if (!Vision::IsInEditor())
    {
        // Clearing mEnableDebugDraw also makes AllowsDebugDraw false for everyone who asks while
        // this helper is current. ToggleDebugDraw can still switch it on later, since this runs
        // only at loading.
        SetVisibleBitmask(0);
        mDrawWaterLevel = 0;
        mEnableDebugDraw = 0;
        mDrawTerrainSectors = 0;
        mDrawTerrainGrid = 0;
    }
    if (!cHeightMapRegistry::Instance())
        new cHeightMapRegistry();      // registers itself; the game manager frees it at quit
    mHeightMapsLinked = true;
}

namespace
{
// The float and count copies below use the machine's own byte order, and the result is kept as
// text in mCameraData. On a big-endian machine the same text would decode to different numbers.
static_assert(std::endian::native == std::endian::little, "camera records are stored little-endian");

constexpr char MARKER_MODEL[] = "data\\helper\\excl_mark.Model";

// Copies the bits unchanged and moves the caller's pointer on by four bytes. memcpy is used
// because the target is a plain byte buffer with no promise of float alignment.
void PutFloat(uint8_t*& out, float value)
{
    std::memcpy(out, &value, sizeof(value));
    out += sizeof(value);
}

// The counterpart of PutFloat, with no bounds check of its own: the caller must have checked the
// length first, as DecodeCameraSlots does.
float TakeFloat(const uint8_t*& in)
{
    float value = 0.0f;
    std::memcpy(&value, in, sizeof(value));
    in += sizeof(value);
    return value;
}

// Case is ignored because the flag texts vary in this code: the table and the rebuild buttons use
// "FALSE", the camera switches "False". Neither argument may be null.
bool IsEqualNoCase(const char* a, const char* b) { return strcasecmp(a, b) == 0; }
}

const cVornHelper::cCameraRecord& cVornHelper::GetCameraSlot(int slot) const
{
    // Static because the method returns a reference, which has to outlive the call. Its mValid is
    // false, so a caller can tell it from a saved slot.
    static const cCameraRecord empty;
    if (slot < 0 || slot >= mCameraSlotCount)
        return empty;
    return mCameraSlots[slot];
}

// Each record takes 13 floats, 52 bytes, plus the valid byte and three zero bytes, which makes 56.
// Five records fill 280 bytes and the count takes the last 4, for 284 in all, so the buffer is
// filled exactly.
void cVornHelper::EncodeCameraSlots(uint8_t (&bytes)[CAMERA_SLOTS_BYTES]) const
{
    uint8_t* out = bytes;
    for (const cCameraRecord& camera : mCameraSlots)
    {
        PutFloat(out, camera.mPosition.x);
        PutFloat(out, camera.mPosition.y);
        PutFloat(out, camera.mPosition.z);
        PutFloat(out, camera.mPosition.w);
        for (float element : camera.mRotation.m)
            PutFloat(out, element);
        *out++ = camera.mValid ? 1 : 0;
        *out++ = 0;
        *out++ = 0;
        *out++ = 0;
    }
    const int32_t count = mCameraSlotCount;
    std::memcpy(out, &count, sizeof(count));
}

// The exact length test comes first because the reads that follow rely on it: they walk all 284
// bytes without checking again.
bool cVornHelper::DecodeCameraSlots(const uint8_t* bytes, size_t length)
{
    if (!bytes || length != CAMERA_SLOTS_BYTES)
        return false;
    // Decoding fills this local set, and the members are touched only after the last check, so a
    // bad fourth record cannot leave three new slots beside two old ones.
    cCameraRecord slots[CAMERA_SLOT_COUNT];
    const uint8_t* in = bytes;
    for (cCameraRecord& camera : slots)
    {
        camera.mPosition.x = TakeFloat(in);
        camera.mPosition.y = TakeFloat(in);
        camera.mPosition.z = TakeFloat(in);
        camera.mPosition.w = TakeFloat(in);
        for (float& element : camera.mRotation.m)
            element = TakeFloat(in);
        // Only the value 1 marks a slot as saved; any other byte leaves it empty. The placement is
        // still checked for finite numbers, so one bad number in an empty slot rejects the whole
        // set.
        camera.mValid = in[0] == 1;
        in += 4;
        bool finite = camera.mPosition.IsValid();
        for (float element : camera.mRotation.m)
            finite = finite && std::isfinite(element);
        // A camera at NaN would leave the editor view unusable.
        if (!finite)
            return false;
    }
    int32_t count = 0;
    std::memcpy(&count, in, sizeof(count));
    if (count != CAMERA_SLOT_COUNT)
        return false;
    std::copy(std::begin(slots), std::end(slots), std::begin(mCameraSlots));
    mCameraSlotCount = count;
    return true;
}

bool cVornHelper::ReadCameraData(const char* text)
{
    uint8_t bytes[CAMERA_SLOTS_BYTES];
    size_t written = 0;
    // The short circuit matters: DecodeCameraSlots sees the buffer only when the Base64 step has
    // succeeded and set the written length.
    if (!Base64Decode(text, bytes, sizeof(bytes), written) || !DecodeCameraSlots(bytes, written))
    {
        DebugLog("Editor helper %s: camera data is no camera slot set, slots kept", GetObjectKey());
        return false;
    }
    return true;
}

cVornHelper::cCameraRecord cVornHelper::ReadMainCamera()
{
    cCameraRecord camera;
    camera.mPosition = Vision::GetMainCameraPosition();
    // w is part of the text CameraText builds, so pinning it to 1 keeps it from ever making two
    // readings of the same placement differ.
    camera.mPosition.w = 1.0f;
    camera.mRotation = Vision::GetMainCameraRotation();
    camera.mValid = true;
    return camera;
}

VString cVornHelper::CameraText(const cCameraRecord& camera)
{
    // Zeroed first because the three spare bytes are never written; left uninitialised, they could
    // make equal cameras give different texts. The comparison is of exact bits, with no tolerance,
    // so even the smallest change to a float counts as a move.
    uint8_t bytes[CAMERA_RECORD_BYTES] = {};
    uint8_t* out = bytes;
    PutFloat(out, camera.mPosition.x);
    PutFloat(out, camera.mPosition.y);
    PutFloat(out, camera.mPosition.z);
    PutFloat(out, camera.mPosition.w);
    for (float element : camera.mRotation.m)
        PutFloat(out, element);
    *out = camera.mValid ? 1 : 0;
    return Base64Encode(bytes, sizeof(bytes));
}

void cVornHelper::SetEditorVariable(const char* name, const char* value)
{
    if (!VisEditorManager_cl::SetVariableInEditor(this, name, value))
        DebugLog("Editor helper %s: the editor refused %s = %s", GetObjectKey(), name, value);
}

void cVornHelper::SaveCamera(int slot)
{
    if (slot < 0 || slot >= mCameraSlotCount)
        return;
    // The slot is overwritten without asking, and all five slots are then encoded again, since
    // mCameraData holds the set as one text.
    mCameraSlots[slot] = ReadMainCamera();
    VisError_cl::Get().SystemMessage("Camera SAVED to %d", slot);
    uint8_t bytes[CAMERA_SLOTS_BYTES];
    EncodeCameraSlots(bytes);
    mCameraData = Base64Encode(bytes, sizeof(bytes));
    // A separate copy is handed over, so the text being passed does not depend on mCameraData
    // staying unchanged while the editor sets that very variable.
    const VString text = mCameraData;
    SetEditorVariable("mCameraData", text.AsChar());
}

void cVornHelper::LoadCamera(int slot)
{
    // A slot that was never saved is ignored, and so is any load while the path camera is on,
    // because both would be moving the same camera.
    if (slot < 0 || slot >= mCameraSlotCount || mStartPathCamera || !mCameraSlots[slot].mValid)
        return;
    // Remembered only on the first load of a series. Loading slot 0 and then slot 3 still lets
    // RestoreCamera return to the view from before slot 0.
    if (!mCameraOverridden)
    {
        mPreviousCamera = ReadMainCamera();
        mCameraOverridden = true;
    }
    Vision::SetMainCameraPosition(mCameraSlots[slot].mPosition);
    Vision::SetMainCameraRotation(mCameraSlots[slot].mRotation);
    // Read back from the engine rather than copied from the slot: EditorThinkFunction compares
    // later readings with this text bit by bit, and any rounding in the engine's setters would
    // otherwise look like a move by hand.
    mCurrentCamera = ReadMainCamera();
    mCurrentCameraText = CameraText(mCurrentCamera);
    VisError_cl::Get().SystemMessage("Camera LOADED from %d", slot);
    // Turns the switch on so that the designer can turn it off again: the "False" message is what
    // leads to RestoreCamera.
    if (!mResetCamera)
        SetEditorVariable("mResetCamera", "True");
}

void cVornHelper::RestoreCamera()
{
    // Without this check, a "False" message with no override active would throw the camera to a
    // stale or never filled mPreviousCamera.
    if (!mCameraOverridden && !mStartPathCamera)
        return;
    Vision::SetMainCameraPosition(mPreviousCamera.mPosition);
    Vision::SetMainCameraRotation(mPreviousCamera.mRotation);
    mCameraOverridden = false;
    if (mResetCamera)
        SetEditorVariable("mResetCamera", "False");
    if (mStartPathCamera)
    {
        // Cleared before the editor is told, so if that change comes back as a "False" message,
        // the nested RestoreCamera finds nothing active and returns at once.
        mStartPathCamera = 0;
        if (mPathCamera)
            mPathCamera->Release();
        SetEditorVariable("mStartPathCamera", "False");
    }
}

// Only queues the entity; the mesh is checked on the next editor tick. A handle is kept rather
// than a pointer because the entity may be gone by then.
void cVornHelper::RegisterModelLessEntity(const cEntityHandle& entity) { mPendingModelCheck.push_back(entity); }

namespace
{
// Appends text to a 512-byte line, tracking the column; tabs stop every 8 columns.
class cTabbedLine
{
public:
    void Append(const char* text)
    {
        // Stops at 511 characters, leaving room for the terminator, and drops the rest. The column
        // counts bytes, so a letter of two UTF-8 bytes counts as two columns.
        for (; *text && mLength < LINE_BYTES - 1; ++text)
        {
            mText[mLength++] = *text;
            ++mColumn;
        }
        mText[mLength] = '\0';
    }
    void TabTo(int column)
    {
        // Each tab moves to the next multiple of 8, so the line can end up past the column asked
        // for: from 20, TabTo(44) writes four tabs by way of 24, 32 and 40 and stops at 48. Text
        // already at or past the column gets no tab.
        while (mColumn < column && mLength < LINE_BYTES - 1)
        {
            mText[mLength++] = '\t';
            mColumn = (mColumn / 8 + 1) * 8;
        }
        mText[mLength] = '\0';
    }
    const char* GetText() const { return mText; }
    int GetLength() const { return mLength; }

private:
    static constexpr int LINE_BYTES = 512;
    char mText[LINE_BYTES] = {};
    int mLength = 0;
    int mColumn = 0;
};

// The mesh's model path as the list shows it: no single leading slash, no asset folder.
std::string ListedModelName(const char* fileName)
{
    std::string name = fileName ? fileName : "";
    // A double backslash is kept, because it starts a network path and removing one would change
    // its meaning.
    if (!name.empty() && (name[0] == '\\' || name[0] == '/') && name.compare(0, 2, "\\\\") != 0)
        name.erase(0, 1);
    static const std::string ASSET_FOLDER = "data\\level\\asset\\";
    // The folder is cut out wherever it first occurs, not just at the front, so
    // data\level\asset\trees\oak.Model is listed as trees\oak.Model. The match is case-sensitive
    // and expects backslashes.
    if (const size_t at = name.find(ASSET_FOLDER); at != std::string::npos)
        name.erase(at, ASSET_FOLDER.size());
    return name;
}
} // namespace

void cVornHelper::WriteEntityModelLog() const
{
    IVFileOutStream* out = VisFile_cl::Get().Create("_entity_modell_settings_key.txt");
    if (!out)
        return;
    const cEntityTable& table = EntityTable_Get();
    // Goes through the whole table by slot and skips the empty ones, so the list follows slot
    // order.
    for (int slot = 0; slot < cEntityTable::CAPACITY; ++slot)
    {
        const cRefTargetEntity* entity = table.GetAt(slot);
        if (!entity)
            continue;
        cTabbedLine line;
        // Entities that are not physics entities have neither settings key nor mesh here. They are
        // still listed, with a placeholder text and an empty model column, so that their position
        // shows.
        const auto* physics = dynamic_cast<const cPhysXEntity*>(entity);
        if (!physics)
            line.Append("(nincs settings key)");
        else if (physics->GetSettingsKey().IsEmpty())
            line.Append("(\xc3\xbcres settings key)");
        else
            line.Append(physics->GetSettingsKey().AsChar());
        line.TabTo(44);
        const VDynamicMesh* mesh = physics ? physics->GetMesh() : nullptr;
        line.Append(ListedModelName(mesh ? mesh->GetFilename() : "").c_str());
        line.TabTo(96);
        const VisVector_cl& position = entity->GetPosition();
        const float coordinates[3] = {position.x, position.y, position.z};
        const int stops[3] = {112, 128, 142};
        for (int axis = 0; axis < 3; ++axis)
        {
            // Large enough for any float: the longest has a sign, 39 digits, the point and 6
            // decimals, 47 characters in all.
            char number[64];
            std::snprintf(number, sizeof(number), "%5f", coordinates[axis]);
            line.Append(number);
            line.TabTo(stops[axis]);
        }
        line.Append("\n");
        (void)out->Write(line.GetText(), line.GetLength());
    }
    (void)out->Close();
}

namespace
{
// A map of a type the game searches joins the list; one left without a key takes its type's name.
void AddHeightMap(cHeightMapRegistry& list, cHeightMap* map)
{
    // This range check also keeps out types below TYPE_LANDSCAPE or above TYPE_ALL. An accepted
    // map is listed before its key is looked at, so having a key or not does not affect whether it
    // can be found.
    if (!map || map->mType < cHeightMap::TYPE_LANDSCAPE || map->mType > cHeightMap::TYPE_ALL)
        return;
    list.mSearched.push_back(map);
    const char* key = map->GetObjectKey();
    if (key && key[0] != '\0')
        return;
    // Only these two types have a default key; an accepted map of another type stays without one.
    if (map->mType == cHeightMap::TYPE_LANDSCAPE)
        map->SetObjectKey("hm_Landscape");
    else if (map->mType == cHeightMap::TYPE_TREES_AND_SMALL_BUILDINGS)
        map->SetObjectKey("hm_Objects");
}
}

void cVornHelper::CollectHeightMaps()
{
    cHeightMapRegistry* list = cHeightMapRegistry::Instance();
    if (mHeightMapsCollected || !list)
        return;
    // Set before the scan and regardless of what it finds, so a helper without height maps is not
    // searched again on each lookup and no map is listed twice. With no registry the flag stays
    // clear, and a later call can still collect.
    mHeightMapsCollected = true;
    for (int i = 0; i < GetChildCount(); ++i)
        AddHeightMap(*list, dynamic_cast<cHeightMap*>(GetChild(i)));
}

cHeightMap* HeightMapList_Find(cHeightMapRegistry* list, int type, int n)
{
    if (!list || n < 0)
        return nullptr;
    // Collecting fills the registry instance, not the list passed in, so the caller has to pass
    // that instance to see the new maps.
    if (list->mSearched.empty())
        if (cVornHelper* helper = cVornHelper::GetCurrent())
            helper->CollectHeightMaps();
    // n counts down only on maps of the right type, because the type test comes first. With types
    // A, B, A and n = 1 for type A, the first map lowers n to 0, the second is skipped and the
    // third is returned.
    for (cHeightMap* map : list->mSearched)
        if (map && map->mType == type && n-- == 0)
            return map;
    return nullptr;
}

void cVornHelper::OnDeserializationCallback()
{
    cBaseEntity::OnDeserializationCallback();
    SetInvulnerable(true);
    if (!Vision::IsInEditor())
    {
        // Done here in the game, when the scene children can be looked through; in the editor the
        // list is filled on the first HeightMapList_Find that meets it empty.
        CollectHeightMaps();
        return;
    }
    // Empty text means nothing was saved yet and is passed over, which avoids the log line
    // ReadCameraData writes for text it cannot decode.
    if (!mCameraData.IsEmpty())
        (void)ReadCameraData(mCameraData.AsChar());
    if (mResetCamera)
        SetEditorVariable("mResetCamera", "False");
    if (mStartPathCamera)
        SetEditorVariable("mStartPathCamera", "False");
}

void cVornHelper::LoadPhysics()
{
    if (Vision::IsInEditor())
        cBaseEntity::LoadPhysics();
    else
        RemovePhysicsActor();
}

void cVornHelper::MessageFunction(int id, intptr_t paramA, intptr_t paramB)
{
    cBaseEntity::MessageFunction(id, paramA, paramB);
    if (id != VIS_MSG_EDITOR_PROPERTY_CHANGED || paramA == 0)
        return;
    const char* name = reinterpret_cast<const char*>(paramA);
    // A missing value becomes an empty string, since the comparisons below must not get a null. It
    // matches neither "True" nor "False", so the camera switches then do nothing.
    const char* value = paramB ? reinterpret_cast<const char*>(paramB) : "";
    static constexpr const char* SAVE_NAMES[CAMERA_SLOT_COUNT] = {"mSaveCam0", "mSaveCam1", "mSaveCam2", "mSaveCam3",
                                                                  "mSaveCam4"};
    static constexpr const char* LOAD_NAMES[CAMERA_SLOT_COUNT] = {"mLoadCam0", "mLoadCam1", "mLoadCam2", "mLoadCam3",
                                                                  "mLoadCam4"};
    // Acts on any change of the variable, whatever the new value, and writes the whole list again.
    if (IsEqualNoCase(name, "mLogEntityModelsAndSettingsKeys"))
        WriteEntityModelLog();
    if (IsEqualNoCase(name, "mResetCamera"))
    {
        if (IsEqualNoCase(value, "False"))
            RestoreCamera();
        return;
    }
    if (IsEqualNoCase(name, "mStartPathCamera"))
    {
        if (IsEqualNoCase(value, "True"))
            StartPathCamera();
        else if (IsEqualNoCase(value, "False"))
            RestoreCamera();
        return;
    }
    if (IsEqualNoCase(name, "mRebuildTrafficLinks") && mRebuildTrafficLinks)
    {
        cTrafficNode::RebuildLinks();
        // Cleared before the editor is told, so that a message caused by the next call fails the
        // test above and does not start a second rebuild. The wire links below work the same way.
        mRebuildTrafficLinks = 0;
        SetEditorVariable("mRebuildTrafficLinks", "FALSE");
        return;
    }
    if (IsEqualNoCase(name, "mRebuildWireLinks") && mRebuildWireLinks)
    {
        WireNodes_RebuildLinks();
        mRebuildWireLinks = 0;
        SetEditorVariable("mRebuildWireLinks", "FALSE");
        return;
    }
    // The slot switches act as buttons: the value is not looked at, and the position of the name
    // in the array is the slot number.
    for (int slot = 0; slot < CAMERA_SLOT_COUNT; ++slot)
    {
        if (IsEqualNoCase(name, SAVE_NAMES[slot]))
            SaveCamera(slot);
        else if (IsEqualNoCase(name, LOAD_NAMES[slot]))
            LoadCamera(slot);
    }
}

void cVornHelper::EditorThinkFunction()
{
    cBaseEntity::EditorThinkFunction();
    // Once the mission has a valid height, it replaces a level typed in by hand on every editor
    // tick.
    mWaterLevel = MissionWaterLevel(mWaterLevel);
    for (const cEntityHandle& handle : mPendingModelCheck)
    {
        // The cast gives null for an entity that is no longer there or is not a physics entity,
        // and such entries are dropped. One that has gained a mesh since it was queued is left as
        // it is.
        auto* entity = dynamic_cast<cPhysXEntity*>(handle.Get());
        if (entity && !entity->GetMesh())
        {
            entity->SetModelFileName(MARKER_MODEL);
            (void)entity->SetMeshFromModelFile();
            VisEditorManager_cl::SetVariableInEditor(entity, "ModelFile", MARKER_MODEL);
        }
    }
    mPendingModelCheck.clear();

    // A camera moved by hand after a slot load ends the override.
    if (mCameraOverridden)
    {
        mCurrentCamera = ReadMainCamera();
        if (!(CameraText(mCurrentCamera) == mCurrentCameraText))
            RestoreCamera();
    }
    StepPathCamera();

    // A chosen reset stays visible to the static entities for three helper ticks.
    if (mResetSettingsTicks < 0)
    {
        // Runs once, on the first tick, as the counter starts at -99. A reset still set at that
        // point was not chosen in this session, so it is dropped before it is counted.
        mResetSettingsTicks = 0;
        const bool wasSet = mResetSettings != RESET_SETTINGS_NONE;
        mResetSettings = RESET_SETTINGS_NONE;
        if (Vision::IsInEditor() && wasSet)
            SetEditorVariable("mResetSettings", "Nincs");
    }
    if (mResetSettings != RESET_SETTINGS_NONE)
    {
        // The counter reaches 1 and 2 on the first two ticks and 3 on the third, which ends the
        // reset. Starting again from 0 gives the next choice the same three ticks.
        if (++mResetSettingsTicks > 2)
        {
            mResetSettings = RESET_SETTINGS_NONE;
            mResetSettingsTicks = 0;
            if (Vision::IsInEditor())
                SetEditorVariable("mResetSettings", "Nincs");
        }
    }
    // Drawn last, so it uses this tick's water level and camera.
    DrawDebug();
}
