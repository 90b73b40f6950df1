#pragma once
#include <cstdint>
#include <vector>

#include "Vision/VString.h"
#include "Vision/VisBaseEntity_cl.h"
#include "entities/cEntityArchiveRef.h"

// A node of the road graph that traffic drives on: an id and the ids of the nodes it
// links to. The scene owns the nodes; the links are plain pointers that every node drops
// from the others when it goes.
class cTrafficNode : public VisBaseEntity_cl
{
    V_DECLARE_DYNCREATE(cTrafficNode)
    V_DECLARE_VARTABLE(cTrafficNode)

public:
    cTrafficNode();
    ~cTrafficNode() override;

    // The engine entity's record without the editor's marker model, then the id, the link
    // text and the links as references.
    void Serialize(VArchive& archive) override;
    bool WantsDeserializationCallback() const override;
    void OnDeserializationCallback() override;

    const std::vector<cTrafficNode*>& GetLinks() const { return mLinks; }
    int GetAssignedID() const { return mAssignedID; }
    // Every existing node, in creation order.
    static const std::vector<cTrafficNode*>& GetAllNodes();

    // Appends the node unless it is linked already.
    void AddLink(cTrafficNode* node);
    // The next node to drive to from here: a uniform pick among the links, never the node
    // the unit came from while there is another way. Null without links.
    cTrafficNode* PickNextLink(const cTrafficNode* previous) const;
    // Numbers the nodes without an id after the highest one, then links every node both ways
    // to the ids its link text names. Links only grow.
    static void RebuildLinks();
    // A scene file keeps the links as texts: they are rebuilt once the scene stands.
    void OnSceneVariablesApplied() override;
    // Editor: a hand-edited id is put back, a changed link text marks the links for a rebuild.
    void MessageFunction(int id, intptr_t paramA, intptr_t paramB) override;
    // Editor tick: a pending rebuild, then the links and the id drawn while allowed.
    void EditorThinkFunction() override;
    // A ground line to every linked node and the id at the node.
    void DrawLinks() const;
    static bool sLinksDirty;
    // A number no other node of this run carries: what holders of a node keep, so a gone
    // node is found gone instead of dangling.
    uint32_t GetSerial() const { return mSerial; }
    static cTrafficNode* FindBySerial(uint32_t serial);

    unsigned int mID = 0;          // 0: not numbered yet
    VString mLinkList;             // ids of the linked nodes, separated by ","

private:
    // The editor shows the id given, never one typed by hand.
    void WriteIdToEditor();

    int mAssignedID = 0;
    uint32_t mSerial = 0;
    std::vector<cTrafficNode*> mLinks;                  // not owned
    std::vector<cEntityArchiveRef> mPendingLinks;
};
