#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "Vision/VColorRef.h"
#include "Vision/VString.h"
#include "entities/cEntityArchiveRef.h"
#include "entities/cEntityHandle.h"
#include "entities/cRefTargetEntity.h"

class cAiUnit;
class cMersenneTwister;
class cBaseEntity;
class cRoutePointList;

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
    // Writes the sizes of a shape's own record in order, or reads them; a size that is not a
    // number drops the record (archive error). False when nothing was taken from the archive.
    bool SerializeShapeSizes(VArchive& archive, std::initializer_list<float*> sizes);
    // The shape's own frame: centred on the area's position and turned with it; w 1.
    VisVector_cl ToLocal(const VisVector_cl& point) const;
    VisVector_cl ToWorld(float x, float y, float z) const;
    // Onto the ground when the area follows the terrain.
    void Snap(VisVector_cl& point) const;

public:

    // Route queries of the shapes: each plans inside the area into the list and reports
    // success. The plain area plans nothing.
    // The crossing of the area's border on the line from the threat through the unit.
    [[nodiscard]] virtual bool PlanRouteAwayFrom(cAiUnit& unit, const VisVector_cl& unitPosition,
                                                       const VisVector_cl& threatPosition, cRoutePointList& list);
    [[nodiscard]] virtual bool PlanRouteToRandomPoint(cAiUnit& unit, const VisVector_cl& unitPosition, cRoutePointList& list);
    // One point near the goal; a negative spread asks for the area's own jitter.
    [[nodiscard]] virtual bool PlanRouteToPoint(cAiUnit& unit, const VisVector_cl& from, const VisVector_cl& goal,
                                               cRoutePointList& list, float spread);
    // Along a path area's path; the chosen direction (1 forward, 0 back) goes to the byte.
    [[nodiscard]] virtual bool PlanRouteAlongPath(cAiUnit& unit, cRoutePointList& list, uint8_t* direction);
    // A point beside the centre at the distance toward the unit, shifted sideways by the
    // offset and raised by the height: one inside the area, else the plan toward the second.
    [[nodiscard]] bool PlanRouteBesideTarget(cAiUnit& unit, const VisVector_cl& centre, cRoutePointList& list,
                                       float sideOffset, float distance, float heightOffset);
    // Whether the point lies inside the outline in the horizontal plane.
    virtual bool IsInside(const VisVector_cl& point) const { return false; }
    // Inside the outline grown by the margin (a negative margin shrinks it).
    virtual bool IsInsideWithMargin(const VisVector_cl& point, float margin) const { return false; }
    // The point itself inside, else the nearest point of the area; false for a shape
    // without one.
    [[nodiscard]] virtual bool GetNearestPointInside(const VisVector_cl& point, VisVector_cl& nearest) const
    {
        return false;
    }
    // A random point of the area; false for a shape without one.
    [[nodiscard]] virtual bool GetRandomPoint(VisVector_cl& point) const { return false; }
    // Appends count random points (w 1) drawn from the stream when enabled; false, nothing
    // appended, for a shape without them.
    virtual bool GetRandomPoints(int count, bool enabled, std::vector<VisVector_cl>& points,
                                 cMersenneTwister& random) const
    {
        return false;
    }
    // Moves the point by up to the radius in the ground plane, back inside the area when
    // it left it; nothing for an area that ignores randomness or a radius of 0 or less.
    void JitterPoint(float radius, VisVector_cl& point) const;
    // The path's end point; only path areas have one.
    [[nodiscard]] virtual bool GetEndPoint(VisVector_cl& point) const { return false; }
    // The height of the area at the point: its own height for flat shapes.
    virtual float GetHeightAt(const VisVector_cl& point) const { return GetPosition().z; }
    // Draws the area for the level editor.
    virtual void DebugRender();
    // The area's radius; a shape without one answers its x scale.
    virtual float GetRadius() const { return GetScaling().x; }
    // The first point of the area's path; the area's position for a shape without a path.
    virtual VisVector_cl GetStartPoint() const;
    // The editor's scale handles made into the shape's sizes; a shape without sizes ignores it.
    virtual void ApplyEditorScale(const VisVector_cl& scale) {}

    // The unit or plane carrying the area; null for none or a gone one.
    cRefTargetEntity* GetLinkedEntity() const { return mLinkedEntity.Get(); }
    void SetLinkedEntity(const cRefTargetEntity* entity) { mLinkedEntity.Set(entity); }

    // The path areas among the children whose object key holds "FleePath", gathered once the
    // scene exists.
    void CollectFleePaths();
    const std::vector<cEntityHandle>& GetFleePaths() const { return mFleePaths; }
    // The flee path whose end lies nearest to the position, its end point written; null for
    // none.
    cAiArea* FindNearestFleePath(const VisVector_cl& position, VisVector_cl& endPoint) const;

    // Switches the listed units off (keeping their active flag) or back on.
    void SetUnitsActive(bool active);
    // Removes from the scene every listed unit of that object key.
    void RemoveUnitsByObjectKey(const char* objectKey);

    // What the area does when the entity carrying it dies: a burning-man area sets the
    // infantry burning at the owner; any other kills the area's own children.
    virtual void RunAreaFunction();
    // Each area among the killed entity's children runs its function and is left in the
    // level without a parent.
    static void RunAreaFunctionsOfChildren(VisObject3D_cl& killed);
    // Level start: the named cover entities, cover pins and flee paths among the children,
    // and the objects an owning unit carries.
    void InitAfterMissionInit();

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
    std::vector<cEntityHandle> mFleePaths;
    cEntityHandle mLinkedEntity;
    // References read from the record, resolved in the deserialisation callback.
    std::vector<cEntityArchiveRef> mPendingCovers;
    std::vector<cEntityArchiveRef> mPendingUnits;
    cEntityHandle mMarkerEntity;                // the editor's marker of the area
    // One of the two candidates inside the area into the list, else the plan toward the
    // second; false when that plan fails.
    [[nodiscard]] bool TakeSideCandidate(cAiUnit& unit, const VisVector_cl (&candidates)[2], cRoutePointList& list);
    // The editor's marker, made, kept on the area or taken away (a chained path node has none).
    void UpdateEditorMarker();

public:
    cRefTargetEntity* GetEditorMarker() const { return mMarkerEntity.Get(); }
    // An AUTOCOVER area's cover: the registry's live cover entities with an entry point
    // inside, in the registry's order. Other areas keep their list.
    virtual void UpdateAutoCover();

    // Editor frame: with the debug display on and allowed, the outline, the named covers'
    // links, the text and, near the camera, an AUTOCOVER area's cover and its boxes (far off
    // or behind the camera such an area shows nothing more); the lines to the area's units
    // when the level asks for them.
    void EditorThinkFunction() override;
    // Lines from the static entities mCoverObjectKeys names to the area, in the editor.
    void DrawCover() const;
    // The area's main direction; zero for the plain shapes.
    virtual VisVector_cl GetDirection() { return mDirection; }

protected:
    void ClearCoverEntities() { mCoverEntities.clear(); }
    // Listed unless an equal handle is listed already.
    void AddCoverEntityOnce(const cRefTargetEntity* entity);
    // The static entities mCoverObjectKeys names (';' between names), in order, at most
    // `perName` of each name.
    void CollectNamedCovers(std::vector<cBaseEntity*>& covers, int perName) const;

    VisVector_cl mDirection{0.0f, 0.0f, 0.0f, 1.0f};
    bool mDirectionValid = false;   // mDirection holds a computed value
};
