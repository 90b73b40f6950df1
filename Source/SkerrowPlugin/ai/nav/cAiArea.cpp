/*
 * Holds what all areas share: registration, the saved record, and conversion between world and
 * local space. Loading has two stages. Serialize reads the record into locals, checks it and keeps
 * entity references as pending, then OnDeserializationCallback resolves them into the handle
 * lists. Derived shapes save their sizes through SerializeShapeSizes. Reading must mirror writing
 * field for field, since the record carries no names.
 */
#include "ai/nav/cAiArea.h"

#include "MyGameManager.h"
#include "SkerrowModule.h"
#include "ai/nav/AreaGeometry.h"
#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitRegistry.h"
#include "core/DebugLog.h"
#include "entities/cStaticBaseEntity.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"

#include <algorithm>
#include <cmath>

V_IMPLEMENT_SERIAL(cAiArea, cRefTargetEntity, 0, &gSkerrowModule)
V_START_VAR_TABLE(cAiArea, cRefTargetEntity, "cAiArea", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_BOOL(cAiArea, mFollowTerrain, "FollowTerrain", "TRUE", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cAiArea, mHeightTreshold, "HeightTreshold", "10", 0, nullptr)
    V_DEFINE_VAR_COLOR(cAiArea, mDebugDisplayColor, "DebugDisplayColor", "0,0,0,255", 0, nullptr)
    V_DEFINE_VAR_VSTRING(cAiArea, mDebugText, "DebugText", "", 0, nullptr)
    V_DEFINE_VAR_BOOL(cAiArea, mDisplayDebugText, "DisplayDebugText", "TRUE", 0, nullptr)
    V_DEFINE_VAR_BOOL(cAiArea, mDebugDisplay, "DebugDisplay", "TRUE", 0, nullptr)
    V_DEFINE_VAR_BOOL(cAiArea, mIgnoreRandom, "mIgnoreRandom", "FALSE", 0, nullptr)
    V_DEFINE_VAR_ENUM(cAiArea, mAreaLandingBehavior, "AreaLandingBehavior", "None",
                      "None,Reload_Weapon,Restore_Hp,Reload_Weapon_Restore_Hp", 0, nullptr)
    V_DEFINE_VAR_ENUM(cAiArea, mAreaFunc, "Functionality", "None", "None,LOD,RVO,Action,AUTOCOVER,BurningMan", 0,
                      nullptr)
    V_DEFINE_VAR_VSTRING(cAiArea, mCoverObjectKeys, "Cover object keys", "", 0, nullptr)
V_END_VAR_TABLE

cAiArea::cAiArea()
{
    // An area made while no registry exists is simply not listed.
    if (cUnitRegistry* registry = cUnitRegistry::Instance())
        registry->AddArea(*this);
}

namespace
{
// The most sizes a shape records (the cross: two bars of two).
constexpr size_t MAX_SHAPE_SIZES = 4;

// Static entities among the children and the children's children: saved as cover entities,
// so after a reload the buildings placed under an area are its covers.
void GatherStaticChildren(const VisObject3D_cl& area, std::vector<const VisBaseEntity_cl*>& found)
{
    const VType* staticType = cStaticBaseEntity::GetClassTypeId();
    for (int i = 0; i < area.GetChildCount(); ++i)
    {
        const VisObject3D_cl* child = area.GetChild(i);
        if (!child)
            continue;
        // A match does not end the search: the children of a static child are looked at as well,
        // so a building and a static part below it are both found. Anything deeper than two levels
        // is not.
        if (child->IsOfType(staticType))
            found.push_back(static_cast<const VisBaseEntity_cl*>(child));
        for (int j = 0; j < child->GetChildCount(); ++j)
        {
            const VisObject3D_cl* grandChild = child->GetChild(j);
            if (grandChild && grandChild->IsOfType(staticType))
                found.push_back(static_cast<const VisBaseEntity_cl*>(grandChild));
        }
    }
}

void WriteHandles(VArchive& archive, const std::vector<cEntityHandle>& handles)
{
    // Gone entities must still take a place, because the count written before the list includes
    // them.
    for (const cEntityHandle& handle : handles)
        cEntityArchiveRef::Write(archive, handle.Get());    // a gone entity is written as none
}

[[nodiscard]] bool ReadRefs(VArchive& archive, uint32_t count, std::vector<cEntityArchiveRef>& refs)
{
    // Stops at the first reference that fails to read. The list is then only partly filled, and
    // the callers drop it by returning.
    refs.assign(count, cEntityArchiveRef());
    for (cEntityArchiveRef& ref : refs)
        if (!ref.Read(archive))
            return false;
    return true;
}

// A reference that names nothing of the wanted class stays in the list as an empty handle,
// as a reference to a removed entity does.
void ResolveRefs(const std::vector<cEntityArchiveRef>& refs, const VType* type, std::vector<cEntityHandle>& handles,
                 const char* areaKey, const char* what)
{
    // Clearing first means the result replaces the old list. Each reference adds exactly one
    // handle, so the list keeps the record's length and order.
    handles.clear();
    handles.reserve(refs.size());
    for (const cEntityArchiveRef& ref : refs)
    {
        VisBaseEntity_cl* entity = ref.Resolve(type);
        // Only a reference that named something is logged; one saved as none is expected to
        // resolve to null.
        if (!entity && !ref.IsNone())
            DebugLog("Area %s: saved %s #%d is gone or of another class", areaKey, what, ref.GetEntityIndex());
        handles.push_back(cEntityHandle(static_cast<cRefTargetEntity*>(entity)));
    }
}
}

void cAiArea::Serialize(VArchive& archive)
{
    cRefTargetEntity::Serialize(archive);
    SetThinkFunctionStatus(true);
    if (archive.IsSaving())
    {
        UpdateAutoCover();
        archive << static_cast<int32_t>(mAreaFunc) << mDebugDisplayColor << mDebugText
                << static_cast<int32_t>(mDisplayDebugText) << static_cast<int32_t>(mFollowTerrain) << mHeightTreshold
                << static_cast<uint32_t>(mAreaLandingBehavior) << mCoverObjectKeys;
        std::vector<const VisBaseEntity_cl*> staticChildren;
        GatherStaticChildren(*this, staticChildren);
        // A child already listed is written once: otherwise every save would grow the list.
        std::erase_if(staticChildren, [this](const VisBaseEntity_cl* child) {
            return std::any_of(mCoverEntities.begin(), mCoverEntities.end(),
                               [child](const cEntityHandle& handle) { return handle.Get() == child; });
        });
        // The count has to equal the references that follow. Three listed covers, one of them
        // gone, and two new static children give 5, and 5 references are written.
        archive << static_cast<uint32_t>(mCoverEntities.size() + staticChildren.size());
        WriteHandles(archive, mCoverEntities);
        for (const VisBaseEntity_cl* child : staticChildren)
            cEntityArchiveRef::Write(archive, child);
        // The unit list exists in the record only for this function. Loading decides by the
        // function value it has just read, so both sides must keep the same condition.
        if (mAreaFunc == AreaFunc_LOD)
        {
            // The units the area switches are those standing in it when it is saved.
            if (const cUnitRegistry* registry = cUnitRegistry::Instance())
            {
                // Rebuilt from the registry's units by position, so units that have left drop out.
                // Without a registry the list is written as it stands.
                mUnits.clear();
                for (const cEntityHandle& handle : registry->GetUnits())
                    if (const cRefTargetEntity* unit = handle.Get(); unit && IsInside(unit->GetPosition()))
                        mUnits.push_back(handle);
            }
            archive << static_cast<int32_t>(mUnits.size());
            WriteHandles(archive, mUnits);
        }
        return;
    }

    if (archive.HasError())
        return;
    // Everything goes into locals first, so a record that fails halfway leaves these members of
    // the area as they were.
    int32_t areaFunc = 0;
    VColorRef color;
    VString debugText;
    int32_t displayDebugText = 0;
    int32_t followTerrain = 0;
    float heightTreshold = 0.0f;
    uint32_t landingBehavior = 0;
    VString coverObjectKeys;
    archive >> areaFunc >> color >> debugText >> displayDebugText >> followTerrain >> heightTreshold
        >> landingBehavior >> coverObjectKeys;
    if (archive.HasError())
        return;
    // The record indexes fixed tables and sizes lists: a value no editor writes means the
    // record is broken, and the loader drops the area.
    if (areaFunc < 0 || areaFunc >= AreaFunc_Count || landingBehavior >= AreaLanding_Count ||
        !std::isfinite(heightTreshold))
    {
        // Logged before the error is set, with the values that can fail the test, so the broken
        // entity can be found by its key.
        DebugLog("Area %s: broken record (function %d, landing behaviour %u, height %g)", GetObjectKey(), areaFunc,
                 landingBehavior, heightTreshold);
        archive.SetError();
        return;
    }
    uint32_t coverCount = 0;
    std::vector<cEntityArchiveRef> covers;
    if (!archive.ReadCount(coverCount, cEntityArchiveRef::SAVED_BYTES) || !ReadRefs(archive, coverCount, covers))
        return;
    std::vector<cEntityArchiveRef> units;
    if (areaFunc == AreaFunc_LOD)
    {
        int32_t unitCount = 0;
        if (!archive.ReadS32(unitCount))
            return;
        // Checked before ReadRefs sizes a list from the count, so a broken number cannot ask for
        // huge memory. The product is taken in 64 bits because it could wrap in 32.
        if (unitCount < 0 || static_cast<uint64_t>(unitCount) * cEntityArchiveRef::SAVED_BYTES > archive.GetRemaining())
        {
            DebugLog("Area %s: unit count %d does not fit the record", GetObjectKey(), unitCount);
            archive.SetError();
            return;
        }
        if (!ReadRefs(archive, static_cast<uint32_t>(unitCount), units))
            return;
    }

    // From here nothing can fail any more, so the members are taken over together. The two flags
    // are reduced to 0 or 1, whatever non-zero number was saved.
    mAreaFunc = static_cast<eAreaFunc>(areaFunc);
    mDebugDisplayColor = color;
    mDebugText = debugText;
    mDisplayDebugText = displayDebugText != 0 ? 1 : 0;
    mFollowTerrain = followTerrain != 0 ? 1 : 0;
    mHeightTreshold = heightTreshold;
    mAreaLandingBehavior = static_cast<eAreaLandingBehavior>(landingBehavior);
    mCoverObjectKeys = coverObjectKeys;
    // The record's lists replace the area's, once their references resolve.
    mCoverEntities.clear();
    mUnits.clear();
    // The references stay unresolved for now, since the entities they name may not be loaded yet.
    // Until the callback runs, the handle lists are empty.
    mPendingCovers = std::move(covers);
    mPendingUnits = std::move(units);
    // Not stored: a loaded area starts with its editor display off.
    mDebugDisplay = 0;
    mIgnoreRandom = 0;
    // An area never shows a model of its own.
    SetModelFileName("");
}

bool cAiArea::WantsDeserializationCallback() const
{
    // An area whose record held neither covers nor units does not ask for the callback.
    return !mPendingCovers.empty() || !mPendingUnits.empty();
}

void cAiArea::OnDeserializationCallback()
{
    cRefTargetEntity::OnDeserializationCallback();
    // Each list is resolved against its own class: covers must be static entities and units must
    // be units, or their handles stay empty.
    if (!mPendingCovers.empty())
        ResolveRefs(mPendingCovers, cStaticBaseEntity::GetClassTypeId(), mCoverEntities, GetObjectKey(), "cover");
    if (!mPendingUnits.empty())
        ResolveRefs(mPendingUnits, cAiUnit::GetClassTypeId(), mUnits, GetObjectKey(), "unit");
    // Emptied once used, so the area no longer asks for the callback and a second call would not
    // resolve the same references again.
    mPendingCovers.clear();
    mPendingUnits.clear();
    // Comes last, when the cover and unit handles are already in place.
    CollectFleePaths();
}

bool cAiArea::SerializeShapeSizes(VArchive& archive, std::initializer_list<float*> sizes)
{
    if (archive.IsSaving())
    {
        // Sizes are written in the order given, so a shape must pass the same members in the same
        // order when loading. It may pass four at most: saving writes them all, but loading reads
        // no more than four.
        for (float* size : sizes)
            archive << *size;
        return true;
    }
    if (archive.HasError())
        return false;
    // Nothing is taken until every size has been read and found a number.
    float read[MAX_SHAPE_SIZES] = {};
    const size_t count = std::min(sizes.size(), MAX_SHAPE_SIZES);
    for (size_t i = 0; i < count; ++i)
        archive >> read[i];
    if (archive.HasError())
        return false;
    // One bad number rejects the whole set: a rectangle read as 100 and NaN keeps both its old
    // sizes, and the archive is left in error.
    for (size_t i = 0; i < count; ++i)
        if (!Area_CheckReadNumber(archive, read[i], "Area", GetObjectKey(), "size"))
            return false;
    size_t i = 0;
    for (float* size : sizes)
        if (i < count)
            *size = read[i++];
    return true;
}

VisVector_cl cAiArea::ToLocal(const VisVector_cl& point) const
{
    // The transpose of a rotation matrix is its inverse, so this undoes ToWorld. For an unturned
    // area at (100, 0, 0) the point (130, 10, 0) becomes (30, 10, 0).
    VisVector_cl local = GetRotationMatrix().TransformTransposed(point - GetPosition());
    local.w = 1.0f;
    return local;
}

VisVector_cl cAiArea::ToWorld(float x, float y, float z) const
{
    // The offset is turned first and moved second; the other way round, the area's position would
    // be rotated as well. Setting w to 1 marks the result as a point.
    VisVector_cl world = GetPosition() + GetRotationMatrix() * VisVector_cl(x, y, z, 0.0f);
    world.w = 1.0f;
    return world;
}

void cAiArea::Snap(VisVector_cl& point) const
{
    // With terrain following off, the point keeps the height it came with.
    if (mFollowTerrain)
        MyGameManager::GlobalManager().SnapToGround(point);
}
