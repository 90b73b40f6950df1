#pragma once
#include <cstdint>

#include "core/cStringKey64.h"
#include "entities/cEntityHandle.h"
#include "Vision/VisVector_cl.h"

#include <vector>

class cAiArea;
class cCoverRoute;
class cRefTargetEntity;
struct cCoverSearchRequest;

// Node kinds of a cover graph.
constexpr int32_t cnf_Flee = 1;
constexpr int32_t cnf_Shoot = 2;
constexpr int32_t cnf_Entry = 4;

struct cCoverNode
{
    int32_t mFlags = 0;
    int16_t mPos[3] = {};                      // owner's local frame, tenths of a unit
    cEntityHandle mReservedBy;                 // the unit sitting in the node, empty when free
    uint8_t mHasFacing = 0;
    VisVector_cl mFacing{0.0f, 0.0f, 0.0f, 1.0f};
    float mArmor = 0.0f;

    // The facing through the owner's transform, normalised (zero stays zero); (0, 0, 0, 1)
    // without a facing.
    VisVector_cl GetWorldFacing(const float transform[16]) const;
    // A node without facing shields from everything; one with a facing only from threats
    // within about 45 degrees of it in the ground plane.
    bool ShieldsFrom(const VisVector_cl& threatDirection, const float transform[16]) const;
};

// Nodes joined to one node; further edges of a busier node are not listed.
struct cCoverNeighbours
{
    static constexpr int32_t CAPACITY = 16;
    int32_t mNodes[CAPACITY] = {};
    int32_t mCount = 0;
};

struct cCoverEdge
{
    int32_t mKind = 0;
    int32_t mFrom = -1;
    int32_t mTo = -1;
};

// One cover graph around a building, object or vehicle. Rows of the static table are
// templates; a static entity owns a copy placed by its world matrix. Texts point to
// constant text shared by every copy.
class cCoverData
{
public:
    static constexpr int MAX_NODES = 14;
    static constexpr int MAX_EDGES = 19;

    cCoverData();

    void SetFileName(const char* fileName);
    void SetCustomType(const char* customType, const char* helperModel);
    const char* GetFileName() const { return mFileName; }
    const char* GetCustomType() const { return mCustomType; }
    const char* GetHelperModel() const { return mHelperModel; }
    const cStringKey64& GetFileNameKey() const { return mFileNameKey; }
    const cStringKey64& GetCustomTypeKey() const { return mCustomTypeKey; }

    // Full records ignore further nodes; AddEdge answers null when full.
    void AddNode(int32_t flags, float x, float y, float z, float armor);
    void AddFacingNode(int32_t flags, float x, float y, float z, float fx, float fy, float fz, float armor);
    // Null (nothing added) when full or when an end is not one of the nodes.
    cCoverEdge* AddEdge(int32_t kind, int32_t from, int32_t to);
    int32_t GetNodeCount() const { return mNodeCount; }
    int32_t GetEdgeCount() const { return mEdgeCount; }
    cCoverNode& GetNode(int32_t index) { return mNodes[index]; }
    const cCoverNode& GetNode(int32_t index) const { return mNodes[index]; }
    const cCoverEdge& GetEdge(int32_t index) const { return mEdges[index]; }

    // 16 floats row by row; the first three rows map a local point to the world.
    void SetTransform(const float matrix[16]);
    const float* GetTransform() const { return mTransform; }
    VisVector_cl GetNodeWorldPosition(int32_t index) const;

    // Searches (distances measured from the reference or the unit's position); -1 for none.
    // An entry node qualifies inside the area, or anywhere when the request accepts outer
    // entries; a cover node must be free, carry the requested kinds and shield from the threat.
    int32_t FindEntryNode(const VisVector_cl& unitPosition, const cAiArea* area,
                          const cCoverSearchRequest& request) const;
    int32_t FindCoverNode(const VisVector_cl& unitPosition, const cCoverSearchRequest& request) const;
    // The node nearest to the position, whatever its kind; -1 when none lies within 10000.
    int32_t FindNearestNode(const VisVector_cl& position) const;
    void GetNeighbours(int32_t node, cCoverNeighbours& list) const;
    // Fewest-edges path through the graph; written from the goal to the start, so the
    // route runs from goal to start. False (route unchanged) when there is none.
    [[nodiscard]] bool FindPath(int32_t start, int32_t goal, cCoverRoute& route) const;
    // The way from the node nearest to the unit to the best entry node; on success the
    // unit's reservations here are freed.
    [[nodiscard]] bool FindExitPath(const cRefTargetEntity& unit, const VisVector_cl& unitPosition,
                                    const cAiArea* area, const cCoverSearchRequest& request, cCoverRoute& route);
    bool IsReserved(int32_t node) const;
    void Reserve(int32_t node, const cRefTargetEntity* unit);
    void ReleaseReservations(const cRefTargetEntity* unit);
    // The owner dies: every reservation is freed and the units sitting inside are killed;
    // units still running toward it live.
    void OnOwnerDestroyed();
    bool HasEntryNodeInside(const cAiArea& area) const;
    void CollectEntryPositions(std::vector<VisVector_cl>& positions) const;
    // Node rings by kind, reservations, facings and edges in the editor; the node numbers in
    // the game too. Counts its calls.
    void DebugDraw();
    uint32_t GetDebugDrawCount() const { return mDebugDrawCount; }

    bool mAllowCivilians = true;
    bool mNoPhysics = false;                   // the owner keeps no physics actor
    bool mIgnoreFacing = false;
    bool mShootOver = false;

private:
    const char* mFileName = "";
    cStringKey64 mFileNameKey;
    const char* mCustomType = "";
    cStringKey64 mCustomTypeKey;
    const char* mHelperModel = "";
    float mTransform[16] = {};
    cCoverNode mNodes[MAX_NODES];
    int32_t mNodeCount = 0;
    cCoverEdge mEdges[MAX_EDGES];
    int32_t mEdgeCount = 0;
    uint32_t mDebugDrawCount = 0;
};
