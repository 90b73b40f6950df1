#pragma once
#include <vector>

#include "Vision/VString.h"
#include "entities/cBaseEntity.h"
#include "entities/cEntityArchiveRef.h"

// A power-line pole: an id and the ids of the poles it is wired to. The scene owns the
// nodes; the links are plain pointers that every node drops from the others when it goes.
class cWireNode : public cBaseEntity
{
    V_DECLARE_DYNCREATE(cWireNode)
    V_DECLARE_VARTABLE(cWireNode)

public:
    cWireNode();
    ~cWireNode() override;

    // The base entity's record, then the id, the link text and the links as references.
    void Serialize(VArchive& archive) override;
    bool WantsDeserializationCallback() const override;
    void OnDeserializationCallback() override;

    const char* GetEntityClassName() const override { return "Wire_Node"; }

    const std::vector<cWireNode*>& GetLinks() const { return mLinks; }
    int GetAssignedID() const { return mAssignedID; }
    // Every existing node, in creation order.
    static const std::vector<cWireNode*>& GetAllNodes();

    unsigned int mID = 0;          // 0: not numbered yet
    VString mLinkList;             // ids of the linked nodes, separated by ","

private:
    int mAssignedID = 0;
    std::vector<cWireNode*> mLinks;                     // not owned
    std::vector<cEntityArchiveRef> mPendingLinks;
};
