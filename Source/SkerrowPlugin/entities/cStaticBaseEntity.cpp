/*
 * Gives static objects their physics actor, cover points, alarm and collapse shake. Loading from
 * an archive or from scene variables ends in one shared step, which derives the side, copies a
 * matching row of the shared cover table, registers the entity and places the points by its
 * transform. The entity owns that copy while the unit registry is given the entity itself, so
 * destruction and editor changes unregister before freeing the copy. The editor repeats the cover
 * steps on property changes and while thinking. Death stops the alarm, tells the cover set and
 * shakes the camera of player 0.
 */
#include "entities/cStaticBaseEntity.h"

#include "MyGameManager.h"
#include "render/cObjectGridCuller.h"
#include "SkerrowModule.h"
#include "ai/units/cAiUnit.h"
#include "ai/units/cBirthBuildingComponent.h"
#include "ai/units/cBuildingAlertComponent.h"
#include "ai/nav/cCoverData.h"
#include "ai/nav/cCoverDataExport.h"
#include "ai/nav/cCoverDataTable.h"
#include "ai/units/cUnitRegistry.h"
#include "audio/cMusicManager.h"
#include "core/DebugLog.h"
#include "core/cSettingsDatabase.h"
#include "entities/cComponentManagerBase.h"
#include "entities/cStaticBaseEntityClass.h"
#include "entities/cVornHelper.h"
#include "mission/cMission.h"
#include "net/cNetworkManager.h"
#include "net/cPlatformManager.h"
#include "physics/cBuildingParts.h"
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"

#include "Physics/vPhysXActor.h"
#include "Vision/VArchive.h"
#include "Vision/VDynamicMesh.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/Vision.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <vector>

namespace
{
// Engine message: an editor variable changed. First parameter its name, second its value.

// A building's own falling parts (and its neighbours') must not damage it again.
bool IsBuildingParts(const VisBaseEntity_cl* entity)
{
    return entity && entity->IsOfType(cBuildingParts::GetClassTypeId());
}

void RemoveLinked(cComponentLink& link)
{
    if (link.mManager && link.mSlot >= 0)
        link.mManager->Remove(link.mOwner, &link.mSlot, false);
    link.mSlot = -1;
}

// Rejects boxes with NaN or infinite corners and boxes whose minimum lies above their maximum; a
// box of zero size passes.
bool HasValidBox(const VisVector_cl& min, const VisVector_cl& max)
{
    return std::isfinite(min.x) && std::isfinite(min.y) && std::isfinite(min.z) && std::isfinite(max.x) &&
           std::isfinite(max.y) && std::isfinite(max.z) && min.x <= max.x && min.y <= max.y && min.z <= max.z;
}

float Distance(const VisVector_cl& a, const VisVector_cl& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float FiniteOrZero(float value) { return std::isfinite(value) ? value : 0.0f; }
} // namespace

V_IMPLEMENT_SERIAL(cStaticBaseEntity, cBaseEntity, 0, &gSkerrowModule)
V_START_VAR_TABLE(cStaticBaseEntity, cBaseEntity, "cStaticBaseEntity", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_BOOL(cStaticBaseEntity, mFollowTerrainOnDebugDraw, "FollowTerrainOnDebugDraw", "TRUE", 0, nullptr)
    V_DEFINE_VAR_VSTRING(cStaticBaseEntity, mCustomCoverType,
                         "A cover rendszer alapbol a modell neve alapjan teszi be a fedezekpontokat; itt lehet ezt "
                         "felulbiralni. Amit itt megadsz, annak benne kell lennie a CoverData-ben.",
                         "", 0, "dropdown(mCustomCoverType)")
V_END_VAR_TABLE

cStaticBaseEntity::cStaticBaseEntity() : cBaseEntity(false)
{
    // Death hides the entity and drops its actor but does not remove it, so these two flags
    // replace the removal flag and the other bits stay as they were.
    mRemovalFlags = (mRemovalFlags & ~REMOVAL_REMOVE) | REMOVAL_HIDE | REMOVAL_DROP_ACTOR;
}

cStaticBaseEntity::~cStaticBaseEntity()
{
    // The registry was given this entity, so it is told first, while the cover copy still exists.
    UnregisterCoverSet();
    ObjectGrid_Remove(this);
    ReleaseCoverSet();
    StopBuildingAlert();
}

bool cStaticBaseEntity::IsFriendlyObjectKey(const char* objectKey)
{
    if (!objectKey)
        return false;
    static constexpr char FRIEND[] = "friend";
    const size_t wanted = sizeof(FRIEND) - 1;
    // Tries a match from each character in turn, ignoring case: "Base_FRIEND_2" matches from its
    // sixth character. The terminator ends the inner loop, and the cast keeps tolower defined for
    // characters above 127.
    for (const char* start = objectKey; *start; ++start)
    {
        size_t matched = 0;
        while (matched < wanted && start[matched] &&
               std::tolower(static_cast<unsigned char>(start[matched])) == FRIEND[matched])
            ++matched;
        if (matched == wanted)
            return true;
    }
    return false;
}

void cStaticBaseEntity::Serialize(VArchive& archive)
{
    cBaseEntity::Serialize(archive);
    if (archive.IsSaving())
    {
        archive << static_cast<int32_t>(mFollowTerrainOnDebugDraw);
        archive.WriteString(mCustomCoverType);
        // A level saved in the editor writes out the cover graphs authored under its buildings.
        if (Vision::IsInEditor())
            CoverData_ExportEntity(*this);
        return;
    }
    if (archive.HasError())
        return;
    // Both are read into locals, in the order they were written, so a short record leaves these
    // two members untouched.
    int32_t followTerrain = 1;
    VString customCoverType;
    if (!archive.ReadS32(followTerrain) || !archive.ReadString(customCoverType))
        return;  // the loader drops the entity with the broken record
    ApplyLoadedStaticFields(followTerrain, customCoverType);
}

void cStaticBaseEntity::OnSceneVariablesApplied()
{
    // Copies are taken before the base step, so that the level's values are put back whatever that
    // step does to the members.
    const int32_t followTerrain = mFollowTerrainOnDebugDraw;
    const VString customCoverType = mCustomCoverType;
    cBaseEntity::OnSceneVariablesApplied();
    ApplyLoadedStaticFields(followTerrain, customCoverType);
}

void cStaticBaseEntity::ApplyLoadedStaticFields(int32_t followTerrain, VString customCoverType)
{
    mFollowTerrainOnDebugDraw = followTerrain;
    mCustomCoverType = customCoverType;

    mFriendly = IsFriendlyObjectKey(GetObjectKey()) ? 1 : 0;
    // The lookup reads mCustomCoverType, which is why that is set first. Without a matching row
    // nothing is registered here.
    if (CreateCoverSet())
        RegisterNewCoverSet();
    SetUpSpotlights();
    SetUpModelLights();
}

void cStaticBaseEntity::OnDeserializationCallback()
{
    cBaseEntity::OnDeserializationCallback();
    if (!IsActive())
        SetActive(false);
}

void cStaticBaseEntity::MessageFunction(int id, intptr_t paramA, intptr_t paramB)
{
    cBaseEntity::MessageFunction(id, paramA, paramB);
    if (id == VIS_MSG_EDITOR_GET_DROPDOWN)
    {
        const char* listName = reinterpret_cast<const char*>(paramA);
        auto* values = reinterpret_cast<std::vector<VString>*>(paramB);
        if (!listName || !values || std::strcmp(listName, "mCustomCoverType") != 0)
            return;
        const cCoverDataTable& table = CoverData_GetTable();
        for (int32_t row = 0; row < table.GetCount(); ++row)
            if (table.GetRow(row).GetCustomType()[0] != '\0')
                values->push_back(VString(table.GetRow(row).GetCustomType()));
        return;
    }
    if (id != VIS_MSG_EDITOR_PROPERTY_CHANGED || paramA == 0)
        return;
    const char* name = reinterpret_cast<const char*>(paramA);
    const bool modelChanged = strcasecmp(name, "ModelFile") == 0;
    if (!modelChanged && strcasecmp(name, "mCustomCoverType") != 0)
        return;
    // CreateCoverSet keeps the old copy when it finds no row, so the copy is dropped here first;
    // otherwise a model without covers would keep the points of the previous one.
    UnregisterCoverSet();
    ReleaseCoverSet();
    if (CreateCoverSet())
        RegisterNewCoverSet();
    if (modelChanged)
    {
        SetUpSpotlights();
        SetUpModelLights();
    }
}

void cStaticBaseEntity::InitFunction()
{
    // The base set-up already made the lights once; buildings make them a second time,
    // which also draws the random spotlight choice again.
    cBaseEntity::InitFunction();
    SetUpSpotlights();
    SetUpModelLights();
}

void cStaticBaseEntity::EditorThinkFunction()
{
    if (!mCoverSet && CreateCoverSet())
        RegisterNewCoverSet();
    DrawDebugText();
    // Placed on each think, so the points follow an entity that is moved in the editor.
    if (mCoverSet)
        PlaceCoverSet();
    cBaseEntity::EditorThinkFunction();

    const cVornHelper* helper = cVornHelper::GetCurrent();
    if (!mSettingsKeyReported && helper && helper->mReportSettingsByModel)
    {
        mSettingsKeyReported = true;
        ResolveSettingsKeyByModel();
        if (Vision::IsInEditor())
            (void)SetVariable("mSettingsKey", mSettingsKey.AsChar());
    }
}

bool cStaticBaseEntity::ShouldDrawCoverPoints() const
{
    return mCoverSet && cVornHelper::AllowsDebugDraw() && IsDebugDisplayOn() && GetVisibleBitmask() != 0 &&
           Distance(Vision::GetMainCameraPosition(), GetPosition()) < DEBUG_DRAW_RANGE;
}

void cStaticBaseEntity::DrawDebugText()
{
    cBaseEntity::DrawDebugText();
    if ((GetDebugFlags() & 2) != 0 && ShouldDrawCoverPoints())
        mCoverSet->DebugDraw();
}

cEntityClass* cStaticBaseEntity::CreateRigidBody()
{
    cEntityClass* configuration = cBaseEntity::CreateRigidBody();
    // The choice is made whenever the rigid body is created: an object attached to a unit has to
    // move with it and so is kinematic, and anything else is static, whether it has a parent or
    // not.
    mMovedByParent = dynamic_cast<const cAiUnit*>(GetParent()) != nullptr;
    SetPhysicsType(mMovedByParent ? PHYSICS_KINEMATIC : PHYSICS_STATIC);
    return configuration;
}

void cStaticBaseEntity::LoadPhysics()
{
    cBaseEntity::LoadPhysics();
    if (mActor)
        SetCollisionGroup(DEFAULT_COLLISION_GROUP, true);
    // A static has nothing to do per frame; OnKilled turns thinking on again.
    StopThinking();
    // Pure cover markers keep no collision.
    if (mCoverSet && mCoverSet->mNoPhysics)
        RemovePhysicsActor();
    RemoveLinked(mCopyPhysicsToRender);
    RemoveLinked(mNoPhysics);
    // Tested again because a cover set with mNoPhysics has just dropped the actor.
    if (mActor)
    {
        mActor->SetPosition(GetPosition());
        mActor->SetRotation(GetRotationMatrix(), false);
        // A kinematic body counts as dynamic in PhysX; the frozen flag keeps the simulation from
        // moving or turning it.
        if (mActor->IsDynamic())
            mActor->RaiseBodyFlag(V_PHYSX_BF_FROZEN);
    }
}

void cStaticBaseEntity::SetActive(bool active)
{
    cBaseEntity::SetActive(active);
    if (active)
        LoadPhysics();
    else
        SetActors(nullptr, nullptr);
}

void cStaticBaseEntity::OnHit(const cDamageInfo& damage, float delaySeconds)
{
    cBaseEntity::OnHit(damage, delaySeconds);
    const auto* attacker = dynamic_cast<const cAiUnit*>(damage.mAttacker.Get());
    if (attacker && attacker->IsControlledByLocalPlayer())
        if (cMission* mission = MyGameManager::GlobalManager().GetMission())
            (void)mission->GetMusicManager();  // its combat notice has no effect in this game
}

// OnKilled casts the class object to cStaticBaseEntityClass to read the shake factor, so an
// override has to create that class or one derived from it, or the configured factor is lost.
cEntityClass* cStaticBaseEntity::CreateEntityClass(const char* settingsKey)
{
    return cEntityClass::LoadFromSettings(std::make_unique<cStaticBaseEntityClass>(settingsKey));
}

void cStaticBaseEntity::OnContactEntity(VisBaseEntity_cl* partner, const vPhysXContactReport& contact)
{
    if (IsBuildingParts(partner))
        return;
    cBaseEntity::OnContactEntity(partner, contact);
}

// The strength shifts slightly with the box size against the distance. With a base of 2 the range
// is 2000; at distance 500, diagonal 1500 and class factor 1 the result is 2 * (1 + 1000 * 0.0001)
// = 2.2. The negated test also gives 0 for a NaN distance.
float cStaticBaseEntity::ComputeDeathShake(float baseStrength, float distance, float boxDiagonal, float classFactor)
{
    if (!(distance < SHAKE_RANGE_PER_STRENGTH * baseStrength))
        return 0.0f;
    return baseStrength * (1.0f + (boxDiagonal - distance) * 0.0001f) * classFactor;
}

void cStaticBaseEntity::OnKilled()
{
    cPlatformManager* platform = cPlatformManager::Instance();
    if (platform)
        platform->ReportAchievementEvent(ACHIEVEMENT_BUILDING_DESTROYED, 1);
    // LoadPhysics stopped the thinking, so it is switched on again before the base class handles
    // the death.
    SetThinkFunctionStatus(true);
    StopBuildingAlert();
    cBaseEntity::OnKilled();
    if (IsBirthBuilding())
        BirthBuildings_OnBuildingDestroyed(*this);
    // The set is told but kept, since the destroyed entity stays in the scene.
    if (mCoverSet)
        mCoverSet->OnOwnerDestroyed();

    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    cPlayerTPSGameCamera* camera = player ? player->GetTPSCamera() : nullptr;
    if (!camera)
        return;
    VisVector_cl boxMin = mModelBoxMin;
    VisVector_cl boxMax = mModelBoxMax;
    if (VDynamicMesh* mesh = GetMesh())
        mesh->GetBoundingBox(boxMin, boxMax);
    if (!HasValidBox(boxMin, boxMax))
        return;
    const float diagonal = Distance(boxMax, boxMin);
    const auto* configuration = dynamic_cast<const cStaticBaseEntityClass*>(GetEntityClass());
    const float factor = configuration ? configuration->mCameraShakeFactor : 1.0f;
    float baseStrength = 0.0f;
    float seconds = 0.0f;
    camera->GetShakePreset(cPlayerTPSGameCamera::SHAKE_BUILDING_DEATH, baseStrength, seconds);
    const float strength =
        ComputeDeathShake(baseStrength, Distance(camera->GetRenderPosition(), GetPosition()), diagonal, factor);
    camera->AddCameraShake(strength, seconds, 0, 0);
}

bool cStaticBaseEntity::CreateCoverSet()
{
    VString path;
    bool hasPath = false;
    VDynamicMesh* mesh = GetMesh();
    if (Vision::IsInEditor() && mesh)
    {
        const char* name = mesh->GetFilename();
        if (name && name[0] != '\0')
        {
            // One leading slash is cut, so "\data\house.Model" is looked up as "data\house.Model";
            // a name that starts with two backslashes keeps both.
            if ((name[0] == '\\' || name[0] == '/') && name[1] != '\\')
                ++name;
            path = name;
            hasPath = true;
        }
    }
    else
    {
        path = mModelFile;
        // An empty path would match the custom rows, whose file name is empty too.
        hasPath = !path.IsEmpty();
    }
    // With nothing to look up by, the old copy goes as well; a failed lookup further down leaves
    // it in place.
    if (!hasPath && mCustomCoverType.IsEmpty())
    {
        ReleaseCoverSet();
        return false;
    }

    const cCoverDataTable& table = CoverData_GetTable();
    // A type that the table lacks falls through to the model path below.
    if (!mCustomCoverType.IsEmpty())
    {
        if (const cCoverData* row = table.FindByCustomType(mCustomCoverType.AsChar()))
        {
            ReleaseCoverSet();
            // The entity needs its own copy because PlaceCoverSet writes a transform into it,
            // which must not reach the table row that other entities copy from.
            mCoverSet = std::make_unique<cCoverData>(*row);
            if (!hasPath && row->GetHelperModel()[0] != '\0')
                SetModelFile(row->GetHelperModel());
            return true;
        }
    }
    const cCoverData* row = hasPath ? table.FindByFileName(path.AsChar()) : nullptr;
    if (!row)
        return false;
    ReleaseCoverSet();
    mCoverSet = std::make_unique<cCoverData>(*row);
    return true;
}

void cStaticBaseEntity::ReleaseCoverSet() { mCoverSet.reset(); }

bool cStaticBaseEntity::RegisterNewCoverSet()
{
    if (!mCoverSet)
        return false;
    if (cUnitRegistry* registry = cUnitRegistry::Instance())
        registry->AddCoverEntity(this);
    PlaceCoverSet();
    return true;
}

void cStaticBaseEntity::UnregisterCoverSet()
{
    // Also called when no set was registered, as by the destructor of an entity without covers.
    if (cUnitRegistry* registry = cUnitRegistry::Instance())
        registry->RemoveCoverEntity(this);
}

void cStaticBaseEntity::PlaceCoverSet()
{
    if (!mCoverSet)
        return;
    const VisMatrix3x3_cl& rotation = GetRotationMatrix();
    const VisVector_cl& position = GetPosition();
    const float scale[3] = {GetScaling().x, GetScaling().y, GetScaling().z};
    float matrix[16] = {};
    for (int row = 0; row < 3; ++row)
    {
        // Scale multiplies the columns, so it acts along the entity's own axes before the
        // rotation: row 1, column 2 goes to index 6 with the z scale. The position fills the
        // fourth column, at indices 3, 7 and 11.
        for (int column = 0; column < 3; ++column)
            matrix[row * 4 + column] = rotation(row, column) * scale[column];
    }
    matrix[3] = position.x;
    matrix[7] = position.y;
    matrix[11] = position.z;
    matrix[15] = 1.0f;
    mCoverSet->SetTransform(matrix);
}

void cStaticBaseEntity::StartBuildingAlert(float fillRatePerSecond, float maximum)
{
    cBuildingAlertComponentManager& manager = cBuildingAlertComponentManager::Instance();
    if (manager.Find(mBuildingAlert, this))
        return;
    // A full manager gives no usable slot, so the component is looked up again before it is
    // written to.
    mBuildingAlert = manager.Add(this);
    cBuildingAlertComponent* alert = manager.Find(mBuildingAlert, this);
    if (!alert)
        return;  // the full manager has reported itself
    alert->mFillRatePerSecond = FiniteOrZero(fillRatePerSecond);
    alert->mMaximum = FiniteOrZero(maximum);
    if (cMission* mission = MyGameManager::GlobalManager().GetMission())
        mission->RaiseStartBuildingAlert(GetObjectKey(), GetScriptId().AsChar());
}

void cStaticBaseEntity::StopBuildingAlert()
{
    // A slot of -1 means no alarm, so a repeated call, as on death and later in the destructor,
    // removes nothing twice.
    if (mBuildingAlert >= 0)
        cBuildingAlertComponentManager::Instance().Remove(this, &mBuildingAlert, false);
    mBuildingAlert = -1;
}

bool cStaticBaseEntity::HasBuildingAlert() const
{
    // Asks the manager for the slot with this entity as owner, instead of testing the slot number
    // alone.
    return cBuildingAlertComponentManager::Instance().Find(mBuildingAlert, this) != nullptr;
}
