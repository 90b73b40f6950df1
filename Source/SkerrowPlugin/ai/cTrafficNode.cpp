#include "ai/cTrafficNode.h"

#include "SkerrowModule.h"
#include "core/DebugLog.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/Vision.h"

#include <algorithm>

V_IMPLEMENT_SERIAL(cTrafficNode, VisBaseEntity_cl, 0, &gSkerrowModule)
V_START_VAR_TABLE(cTrafficNode, VisBaseEntity_cl, "cTrafficNode", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_UINT(cTrafficNode, mID, "Egyedi azonosito.", "0", 0, nullptr)
    V_DEFINE_VAR_VSTRING(cTrafficNode, mLinkList, "A kapcsolatok listaja vesszovel elvalasztva.", "", 0, nullptr)
V_END_VAR_TABLE

namespace
{
std::vector<cTrafficNode*>& AllNodes()
{
    static std::vector<cTrafficNode*> nodes;
    return nodes;
}
}

cTrafficNode::cTrafficNode()
{
    AllNodes().push_back(this);
}

cTrafficNode::~cTrafficNode()
{
    std::vector<cTrafficNode*>& nodes = AllNodes();
    nodes.erase(std::remove(nodes.begin(), nodes.end(), this), nodes.end());
    // A node that goes before the scene leaves no link behind pointing at it.
    for (cTrafficNode* node : nodes)
        node->mLinks.erase(std::remove(node->mLinks.begin(), node->mLinks.end(), this), node->mLinks.end());
}

const std::vector<cTrafficNode*>& cTrafficNode::GetAllNodes()
{
    return AllNodes();
}

void cTrafficNode::Serialize(VArchive& archive)
{
    if (archive.IsSaving())
    {
        // The marker model is the editor's; the level keeps none for the node.
        const VString model = GetModelFileName();
        SetModelFileName("");
        VisBaseEntity_cl::Serialize(archive);
        SetModelFileName(model.AsChar());
        archive << static_cast<uint32_t>(mID) << mLinkList << static_cast<uint32_t>(mLinks.size());
        for (const cTrafficNode* link : mLinks)
            cEntityArchiveRef::Write(archive, link);
        return;
    }

    VisBaseEntity_cl::Serialize(archive);
    if (archive.HasError())
        return;
    uint32_t id = 0;
    VString linkList;
    uint32_t linkCount = 0;
    archive >> id >> linkList;
    if (!archive.ReadCount(linkCount, cEntityArchiveRef::SAVED_BYTES))
        return;
    std::vector<cEntityArchiveRef> links(linkCount);
    for (cEntityArchiveRef& link : links)
        if (!link.Read(archive))
            return;
    mID = id;
    mAssignedID = static_cast<int>(id);
    mLinkList = linkList;
    mPendingLinks = std::move(links);
}

bool cTrafficNode::WantsDeserializationCallback() const
{
    // In the editor the links are rebuilt from the link texts instead.
    return !Vision::IsInEditor() && !mPendingLinks.empty();
}

void cTrafficNode::OnDeserializationCallback()
{
    VisBaseEntity_cl::OnDeserializationCallback();
    for (const cEntityArchiveRef& ref : mPendingLinks)
    {
        // A missing node would be a hole in the graph that traffic drives into: skip it.
        if (auto* node = static_cast<cTrafficNode*>(ref.Resolve(cTrafficNode::GetClassTypeId())))
            mLinks.push_back(node);
        else if (!ref.IsNone())
            DebugLog("Traffic node %u: saved link #%d is no traffic node, dropped", mID, ref.GetEntityIndex());
    }
    mPendingLinks.clear();
}
