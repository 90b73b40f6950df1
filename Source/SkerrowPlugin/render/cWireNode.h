#pragma once
#include <cstdint>
#include <vector>

#include "Vision/VSmartPtr.h"
#include "Vision/VString.h"
#include "Vision/VisVector_cl.h"
#include "entities/cBaseEntity.h"
#include "entities/cEntityArchiveRef.h"
#include "entities/tComponentHandle.h"
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"

class cWireNode;
class cWireNodeClass;
class VProjectedWallmark;
class VTextureObject;

// One cable between two poles: a flat textured quad sagging between its ends. When a pole
// dies its end swings down about the other end until it lies on the ground.
struct cCableSegment
{
    static constexpr int FLAG_A_FALLS = 1;
    static constexpr int FLAG_B_FALLS = 2;
    static constexpr int FLAG_A_DOWN = 4;
    static constexpr int FLAG_B_DOWN = 8;
    static constexpr int FLAGS_BOTH_DOWN = FLAG_A_DOWN | FLAG_B_DOWN;

    VSmartPtr<VTextureObject> mTexture;
    VProjectedWallmark* mWallmark = nullptr;   // the engine's; null while not drawn
    cWireNode* mOtherNode = nullptr;           // end B's pole; null once it is gone
    VisVector_cl mEndA;
    VisVector_cl mEndB;
    float mLength = 0.0f;
    float mFallTime = 0.0f;
    int mFlags = 0;
};

// A pole's record in the "Wire" manager: each rendered frame its falling cables move.
struct cWireComponent : tComponentRecord2<cWireNode>
{
    static constexpr eComponentGroup UPDATE_GROUP = eComponentGroup::B;
    static constexpr uint32_t CAPACITY = 1024;

    void Update(float dtSeconds);
};

extern template class tComponentManager2<cWireComponent>;

// A power-line pole: an id and the ids of the poles it is wired to. Each pole hangs one cable
// per shared attachment point to every linked pole of a higher id. The scene owns the nodes;
// the links are plain pointers that every node drops from the others when it goes.
class cWireNode : public cBaseEntity
{
    V_DECLARE_DYNCREATE(cWireNode)
    V_DECLARE_VARTABLE(cWireNode)

public:
    static constexpr const char* CABLE_TEXTURE = "data\\level\\asset\\objects\\Textures\\electric_cable.dds";
    static constexpr const char* DIE_EFFECT = "data\\effect\\die_lamp.xml";
    static constexpr float SAG_SHARE = 0.1f;              // of the half length
    static constexpr float FALL_DEGREES_PER_SECOND = 10.0f;
    static constexpr float SHRINK_PER_SECOND = 0.1f;
    static constexpr float SHORTEST_SHARE = 0.5f;
    static constexpr float HANGING_Z = 0.9f;              // |d.z| above it: the cable hangs
    static constexpr int CABLE_WALLMARK_KIND = 2;
    static constexpr uint32_t CABLE_GROUP_FLAG_CLEARED = 4u;
    static constexpr uint32_t CABLE_VISIBILITY_TEST_FLAG = 2u;
    static constexpr int CABLE_FADE_MODE = 1;

    cWireNode();
    ~cWireNode() override;

    // The base entity's record, then the id, the link text and the links as references.
    void Serialize(VArchive& archive) override;
    bool WantsDeserializationCallback() const override;
    void OnDeserializationCallback() override;
    void OnSceneVariablesApplied() override;
    void MessageFunction(int id, intptr_t paramA, intptr_t paramB) override;
    void EditorThinkFunction() override;
    // Editor only: a ground line to every linked node and the id at the node.
    void DebugDraw() const;

    const char* GetEntityClassName() const override { return "Wire_Node"; }
    cEntityClass* CreateEntityClass(const char* settingsKey) override;
    cEntityClass* CreateRigidBody() override;
    void OnKilled() override;

    const std::vector<cWireNode*>& GetLinks() const { return mLinks; }
    const std::vector<cCableSegment>& GetCables() const { return mCables; }
    int GetAssignedID() const { return mAssignedID; }
    bool HasWireComponent() const { return mWireComponent.Get() != nullptr; }
    const cWireNodeClass* GetWireNodeClass() const;
    // Every existing node, in creation order.
    static const std::vector<cWireNode*>& GetAllNodes();

    // Appends the node unless it is listed already or is this node.
    void AddLink(cWireNode* node);
    // One cable per shared attachment point to every linked node of a higher id, replacing
    // the cables built before.
    void BuildCables();
    // Both ends of every cable touching this node start to fall, each with the die effect.
    void DropCables();
    // Moves every falling cable on by the frame's time.
    void UpdateFallingCables(float dtSeconds);
    // The id and the assigned id, pushed to the editor.
    void AssignID(unsigned int id);
    // Builds the cables once the class configurations are known (first frame after loading).
    void BuildCablesOnce();

    // The quad between the ends: its centre, and the columns side, half length and sag.
    [[nodiscard]] static bool CableQuad(const VisVector_cl& endA, const VisVector_cl& endB, VisVector_cl& centre,
                                        VisMatrix3x3_cl& orientation);

    unsigned int mID = 0;          // 0: not numbered yet
    VString mLinkList;             // ids of the linked nodes, separated by ","

private:
    void ReplaceWallmark(cCableSegment& cable);
    void ForgetCables();

    int mAssignedID = 0;
    bool mCablesBuilt = false;
    std::vector<cCableSegment> mCables;
    std::vector<cWireNode*> mLinks;                     // not owned
    std::vector<cEntityArchiveRef> mPendingLinks;
    tComponentHandle<cWireComponent> mWireComponent{this};
};

// Numbers the nodes still at id 0 after the highest id, then links every node with the ids
// its link text names (both ways, never removing a link). The editor runs it after a node
// was made, removed or had its link text edited.
void WireNodes_RebuildLinks();
