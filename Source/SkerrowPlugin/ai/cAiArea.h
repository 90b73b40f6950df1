#pragma once
#include <cstdint>
#include <vector>

#include "Vision/VColorRef.h"
#include "Vision/VString.h"
#include "entities/cEntityArchiveRef.h"
#include "entities/cEntityHandle.h"
#include "entities/cRefTargetEntity.h"

// What an area does besides being a place: the index the editor's enumeration stores.
enum eAreaFunc : int32_t
{
    AreaFunc_None = 0,
    AreaFunc_LOD = 1,
    AreaFunc_RVO = 2,
    AreaFunc_Action = 3,
    AreaFunc_AUTOCOVER = 4,
    AreaFunc_BurningMan = 5,
    AreaFunc_Count
};

// What a helicopter gets after landing inside the area.
enum eAreaLandingBehavior : int32_t
{
    AreaLanding_None = 0,
    AreaLanding_ReloadWeapon = 1,
    AreaLanding_RestoreHp = 2,
    AreaLanding_ReloadWeaponRestoreHp = 3,
    AreaLanding_Count
};

// A stretch of ground placed in the editor in which units act; the base of every area
// shape. The scene owns it; the lists hold only handles.
class cAiArea : public cRefTargetEntity
{
    V_DECLARE_DYNCREATE(cAiArea)
    V_DECLARE_VARTABLE(cAiArea)

public:
    // Listed with the unit registry from construction on.
    cAiArea();

    // Level record after the reference target's; thinking is switched on both ways.
    void Serialize(VArchive& archive) override;
    bool WantsDeserializationCallback() const override;
    // Turns the references the record named into handles once the whole scene exists.
    void OnDeserializationCallback() override;

protected:
    // Reads the sizes of a shape's own record; a size that is not a number drops the
    // record (archive error). False when nothing may be taken from the archive.
    [[nodiscard]] bool ReadShapeSizes(VArchive& archive, float* sizes, int count) const;

public:

    eAreaFunc GetAreaFunc() const { return mAreaFunc; }
    int GetLandingBehavior() const { return mAreaLandingBehavior; }
    const std::vector<cEntityHandle>& GetCoverEntities() const { return mCoverEntities; }
    const std::vector<cEntityHandle>& GetUnits() const { return mUnits; }
    void AddUnit(const cRefTargetEntity* unit) { mUnits.push_back(cEntityHandle(unit)); }
    void AddCoverEntity(const cRefTargetEntity* cover) { mCoverEntities.push_back(cEntityHandle(cover)); }

    // Editor variables; the construction values differ from the editor's defaults where
    // a placed area and a loaded one must differ (debug display, colour).
    VColorRef mDebugDisplayColor;
    VString mDebugText;
    int mDisplayDebugText = 1;
    int mDebugDisplay = 0;
    int mIgnoreRandom = 0;
    VString mCoverObjectKeys;              // ';'-separated names of the area's cover entities
    eAreaFunc mAreaFunc = AreaFunc_None;
    int mFollowTerrain = 1;
    float mHeightTreshold = 10.0f;
    eAreaLandingBehavior mAreaLandingBehavior = AreaLanding_None;

private:
    std::vector<cEntityHandle> mUnits;          // kept in the record by LOD areas only
    std::vector<cEntityHandle> mCoverEntities;
    // References read from the record, resolved in the deserialisation callback.
    std::vector<cEntityArchiveRef> mPendingCovers;
    std::vector<cEntityArchiveRef> mPendingUnits;
};
