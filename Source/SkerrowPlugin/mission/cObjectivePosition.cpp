/*
 * Puts a keyed, invisible point of the level into the current mission's name cache and takes it
 * out when the point is destroyed. Loading an archive ends in the same registration step as
 * OnSceneVariablesApplied. Without a mission, nothing is registered or removed.
 */
#include "mission/cObjectivePosition.h"

#include "MyGameManager.h"
#include "SkerrowModule.h"
#include "mission/cMission.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"

V_IMPLEMENT_SERIAL(cObjectivePosition, VisBaseEntity_cl, 0, &gSkerrowModule)
V_START_VAR_TABLE(cObjectivePosition, VisBaseEntity_cl,
                  "ObjectivePosition, ezzel lehet objektivakhoz tartozo helyeket megadni a palyan. Az azonosito "
                  "(ObjectiveKey) legyen egyedi!",
                  VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_VSTRING(cObjectivePosition, mKey, "Egyedi objektiva azonosito", "", 0, nullptr)
V_END_VAR_TABLE

void cObjectivePosition::Serialize(VArchive& archive)
{
    VisBaseEntity_cl::Serialize(archive);
    if (archive.IsSaving())
    {
        archive << mKey;
        return;
    }
    if (archive.HasError())
        return;
    // Read into a local first: when the archive fails here, mKey keeps its old value and nothing
    // is registered.
    VString key;
    archive >> key;
    if (archive.HasError())
        return;
    mKey = key;
    OnSceneVariablesApplied();
}

void cObjectivePosition::OnSceneVariablesApplied()
{
    VisBaseEntity_cl::OnSceneVariablesApplied();
    SetVisibleBitmask(0);
    // A point without a key is still hidden, but stays out of the cache.
    if (mKey.IsEmpty())
        return;
    if (cMission* mission = MyGameManager::GlobalManager().GetMission())
        mission->RegisterNamedEntity(mKey.AsChar(), this);
}

cObjectivePosition::~cObjectivePosition()
{
    if (cMission* mission = MyGameManager::GlobalManager().GetMission())
        mission->UnregisterNamedEntity(this);
}
