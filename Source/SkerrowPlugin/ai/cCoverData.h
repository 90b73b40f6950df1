#pragma once
#include <cstdint>

#include "core/cStringKey64.h"
#include "entities/cEntityHandle.h"
#include "Vision/VisVector_cl.h"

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
    cCoverEdge* AddEdge(int32_t kind, int32_t from, int32_t to);
    int32_t GetNodeCount() const { return mNodeCount; }
    int32_t GetEdgeCount() const { return mEdgeCount; }
    cCoverNode& GetNode(int32_t index) { return mNodes[index]; }

    // 16 floats row by row; the first three rows map a local point to the world.
    void SetTransform(const float matrix[16]);
    const float* GetTransform() const { return mTransform; }
    VisVector_cl GetNodeWorldPosition(int32_t index) const;

    // Units holding a node of a dying owner lose their reservation.
    void OnOwnerDestroyed();
    // The graph is drawn only through the editor's debug renderer; counts calls meanwhile.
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
