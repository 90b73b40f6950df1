#pragma once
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

    unsigned int mID = 0;          // 0: not numbered yet
    VString mLinkList;             // ids of the linked nodes, separated by ","

private:
    int mAssignedID = 0;
    std::vector<cTrafficNode*> mLinks;                  // not owned
    std::vector<cEntityArchiveRef> mPendingLinks;
};
