#pragma once
#include "ai/nav/cAiArea.h"
#include "ai/nav/iPathAreaAnswers.h"

#include <string>
#include <vector>

// One node of a chain of path nodes placed by hand; the nodes that share an object key
// form one path whose corridor is the nodes' radius wide. The chain's order is the order in
// which its nodes registered; a node used as an area stands for the corridor from itself on,
// and its routes cover the whole chain. A path position is a float i + f: node i and the
// fraction f of the way to node i + 1.
class cAiPathAreaNode : public cAiArea, public iPathAreaAnswers
{
    V_DECLARE_DYNCREATE(cAiPathAreaNode)
    V_DECLARE_VARTABLE(cAiPathAreaNode)

public:
    // A route walk appends at most this many nodes before its final point.
    static constexpr unsigned MAX_WALK_POINTS = 127;
    // How far the final point of a route may be moved in x and in y.
    static constexpr float FINAL_OFFSET = 50.0f;

    cAiPathAreaNode() = default;
    ~cAiPathAreaNode() override;

    // The area's record, then the loop flag and the radius.
    void Serialize(VArchive& archive) override;
    // Joins the chain of the object key as the scene creates the node.
    void OnSceneVariablesApplied() override;
    void InitFunction() override;
    // Editor tick: re-registers, takes the editor's scaling as the chain's radius and copies
    // a node's changed debug settings to the whole chain.
    void EditorThinkFunction() override;
    // A changed debug setting marks the chain's first node to copy it from this node.
    void MessageFunction(int id, intptr_t paramA, intptr_t paramB) override;
    // Radius = the scale's length; the other nodes of the chain get the same scale.
    void ApplyEditorScale(const VisVector_cl& scale) override;
    // The chain's first node.
    VisVector_cl GetStartPoint() const override;
    // Within this node's radius (not uniform over the disc) of a random node of the chain;
    // false for an empty chain.
    [[nodiscard]] bool GetRandomPoint(VisVector_cl& point) const override;
    void SyncDebugSettings();

    // The chain of the name; empty (and made) when no node carries it.
    static std::vector<cAiPathAreaNode*>& GetGroup(const char* name);
    static void AddToGroup(const char* name, cAiPathAreaNode* node);
    static void RemoveFromGroup(const char* name, cAiPathAreaNode* node);
    // Joins (or moves to) the chain of the object key; an empty key changes nothing.
    void RegisterInGroup();
    // Index in the chain and the chain's radius (the first node's).
    void RefreshGroupIndex();
    const std::vector<cAiPathAreaNode*>& GetChain() const;
    int GetGroupIndex() const { return mGroupIndex; }
    const std::string& GetGroupName() const { return mGroupName; }

    // The path position nearest the point; 0 with fewer than 2 nodes.
    float FindNearestPathPosition(const VisVector_cl& point) const;
    // The node farthest from the point in the ground plane; -1 when none lies farther than 0.
    float FindFarthestNode(const VisVector_cl& point) const;
    bool IsNearPathEnd(const VisVector_cl& point, float margin) const;
    // The walk from one path position to another through the nodes between them, each
    // jittered inside the corridor, then the end (moved by up to 50 in x and y when that stays
    // inside). Direction +1, -1, or 0 for the shorter (looped) or the plain way.
    [[nodiscard]] bool PlanRouteBetween(float from, float to, cRoutePointList& route, int direction) const;
    // The route along the chain toward its last (forward) or first node, from the unit's
    // nearest place or from the chain's end.
    [[nodiscard]] bool PlanRouteFollowPath(cAiUnit& unit, bool forward, cRoutePointList& list, bool fromPathEnd);

    // Area queries on the corridor from this node on.
    float GetHeightAt(const VisVector_cl& point) const override;
    bool IsInside(const VisVector_cl& point) const override;
    // The margin is not used: the test is against the radius, in 3D.
    bool IsInsideWithMargin(const VisVector_cl& point, float margin) const override;
    // The nearest point of the chain's centre line; false on it or with fewer than 2 nodes.
    [[nodiscard]] bool GetNearestPointInside(const VisVector_cl& point, VisVector_cl& nearest) const override;
    // The chain's first node.
    [[nodiscard]] bool GetEndPoint(VisVector_cl& point) const override;
    [[nodiscard]] bool PlanRouteToRandomPoint(cAiUnit& unit, const VisVector_cl& unitPosition, cRoutePointList& list) override;
    [[nodiscard]] bool PlanRouteAwayFrom(cAiUnit& unit, const VisVector_cl& unitPosition,
                                               const VisVector_cl& threatPosition, cRoutePointList& list) override;
    [[nodiscard]] bool PlanRouteToPoint(cAiUnit& unit, const VisVector_cl& from, const VisVector_cl& goal,
                                       cRoutePointList& list, float spread) override;
    [[nodiscard]] bool PlanRouteAlongPath(cAiUnit& unit, cRoutePointList& list, uint8_t* direction) override;

    // Editor drawing: this node's circle and the corridor to the next node, then the rest
    // of the chain the same way.
    void DebugRender() override;
    // The facing of the first node whose way to the next climbs steeply against it; kept
    // once found, asked again while none is.
    VisVector_cl GetDirection() override;
    // An AUTOCOVER node: the cover entities with an entry node inside any node carrying its
    // object key, each once.
    void UpdateAutoCover() override;

    bool IsLoop() const override { return mLoop == 1; }
    int GetFarPathEnd(const VisVector_cl& position) const override;
    bool IsUnitAtPathEnd(const cAiUnit& unit, bool forward) const override;

    float mRadius = 1.0f;
    int mLoop = 0;

private:
    bool InsideFromHere(const VisVector_cl& point, bool in3d) const;

    std::string mGroupName;
    int mGroupIndex = -1;
    bool mDebugSyncPending = false;
    int mDebugSyncSource = -1;
};
