/*
 * Enters fixed scenery in one shared table and sets it up so that it stays in place. The
 * constructor adds the entity or refuses it when the table is full, and the destructor takes it
 * out of the table and the object grid; ResetTable may empty the table in between. The lights are
 * set up after a clean load and after scene variables are applied, the body in CreateRigidBody and
 * LoadPhysics.
 */
#include "entities/cIndestructibleStatic.h"

#include "MyGameManager.h"
#include "render/cObjectGridCuller.h"
#include "SkerrowModule.h"
#include "core/DebugLog.h"
#include "core/cSettingsDatabase.h"
#include "entities/cIndestructibleStaticClass.h"
#include "entities/cVornHelper.h"

#include "Physics/vPhysXActor.h"
#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/Vision.h"

#include <memory>

namespace
{
struct cIndestructibleTable
{
    cIndestructibleStatic* entries[cIndestructibleStatic::TABLE_CAPACITY] = {};
    int count = 0;
};

// A function-local static is built on first use, so the table exists even for an entity made
// during static initialisation.
cIndestructibleTable& Table()
{
    static cIndestructibleTable table;
    return table;
}
} // namespace

V_IMPLEMENT_SERIAL(cIndestructibleStatic, cPhysXEntity, 0, &gSkerrowModule)
V_START_VAR_TABLE(cIndestructibleStatic, cPhysXEntity, "cIndestructibleStatic", VCLASS_FLAG_HIDE, "")
V_END_VAR_TABLE

cIndestructibleStatic::cIndestructibleStatic() : cPhysXEntity(true)
{
    mRemovalFlags = (mRemovalFlags & ~REMOVAL_REMOVE) | REMOVAL_HIDE | REMOVAL_DROP_ACTOR;
    cIndestructibleTable& table = Table();
    if (table.count >= TABLE_CAPACITY)
    {
        DebugLog("Indestructible static at (%g, %g, %g) refused: all %d table entries are in use", GetPosition().x,
                 GetPosition().y, GetPosition().z, TABLE_CAPACITY);
        RefuseCreation();
        return;
    }
    table.entries[table.count++] = this;
}

cIndestructibleStatic::~cIndestructibleStatic()
{
    // An entity that was refused, or entered before a reset, is not found here, and the loop
    // changes nothing.
    cIndestructibleTable& table = Table();
    for (int i = 0; i < table.count; ++i)
    {
        if (table.entries[i] != this)
            continue;
        // The last entry fills the gap: taking A from A, B, C leaves C, B and a null. An index
        // held across a destruction may therefore name another entity.
        table.entries[i] = table.entries[--table.count];
        table.entries[table.count] = nullptr;
        break;
    }
    ObjectGrid_Remove(this);
}

int cIndestructibleStatic::GetTableCount() { return Table().count; }

cIndestructibleStatic* cIndestructibleStatic::GetTableEntry(int index)
{
    const cIndestructibleTable& table = Table();
    return index >= 0 && index < table.count ? table.entries[index] : nullptr;
}

void cIndestructibleStatic::ResetTable()
{
    cIndestructibleTable& table = Table();
    for (int i = 0; i < table.count; ++i)
        table.entries[i] = nullptr;
    table.count = 0;
}

void cIndestructibleStatic::Serialize(VArchive& archive)
{
    cPhysXEntity::Serialize(archive);
    // Lights are set up only from loaded values, so saving and a broken record skip them.
    if (archive.IsSaving() || archive.HasError())
        return;
    SetUpLights();
}

void cIndestructibleStatic::OnSceneVariablesApplied()
{
    cPhysXEntity::OnSceneVariablesApplied();
    SetUpLights();
}

void cIndestructibleStatic::SetUpLights()
{
    SetUpSpotlights();
    SetUpModelLights();
}

void cIndestructibleStatic::OnDeserializationCallback() { cPhysXEntity::OnDeserializationCallback(); }

void cIndestructibleStatic::EditorThinkFunction()
{
    if (mKeyResolvedByModel)
        return;
    const cVornHelper* helper = cVornHelper::GetCurrent();
    // The key is resolved again only while the helper's tick count is not negative and its mode is
    // the one for this scenery.
    if (!helper || helper->mResetSettingsTicks < 0 || helper->mResetSettings != RESET_SETTINGS_DESTRUCTIBLE_STATIC)
        return;
    ResolveSettingsKeyByModel();
    if (Vision::IsInEditor())
        (void)SetVariable("mSettingsKey", mSettingsKey.AsChar());
}

cEntityClass* cIndestructibleStatic::CreateRigidBody()
{
    cEntityClass* configuration = cPhysXEntity::CreateRigidBody();
    SetPhysicsType(PHYSICS_STATIC);
    return configuration;
}

void cIndestructibleStatic::LoadPhysics()
{
    cPhysXEntity::LoadPhysics();
    if (!mActor)
        return;
    // Only a dynamic PhysX actor has a body to freeze; a static one does not move anyway.
    if (mActor->IsDynamic())
        mActor->RaiseBodyFlag(V_PHYSX_BF_FROZEN);
    SetCollisionGroup(DEFAULT_COLLISION_GROUP, true);
    StopThinking();
}

// Scenery takes no damage. A player's hit would notify the music manager, which ignores it.
void cIndestructibleStatic::OnHit(const cDamageInfo&, float) {}

cEntityClass* cIndestructibleStatic::CreateEntityClass(const char* settingsKey)
{
    return cEntityClass::LoadFromSettings(std::make_unique<cIndestructibleStaticClass>(settingsKey));
}
