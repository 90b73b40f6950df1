#include "render/cWireNode.h"

#include "SkerrowModule.h"
#include "core/DebugLog.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"

#include <algorithm>

V_IMPLEMENT_SERIAL(cWireNode, cBaseEntity, 0, &gSkerrowModule)
V_START_VAR_TABLE(cWireNode, cBaseEntity, "cWireNode", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_UINT(cWireNode, mID, "Egyedi azonosito.", "0", 0, nullptr)
    V_DEFINE_VAR_VSTRING(cWireNode, mLinkList, "A kapcsolatok listaja vesszovel elvalasztva.", "", 0, nullptr)
V_END_VAR_TABLE

namespace
{
std::vector<cWireNode*>& AllNodes()
{
    static std::vector<cWireNode*> nodes;
    return nodes;
}
}

cWireNode::cWireNode()
{
    AllNodes().push_back(this);
}

cWireNode::~cWireNode()
{
    std::vector<cWireNode*>& nodes = AllNodes();
    nodes.erase(std::remove(nodes.begin(), nodes.end(), this), nodes.end());
    // A node that goes before the scene leaves no link behind pointing at it.
    for (cWireNode* node : nodes)
        node->mLinks.erase(std::remove(node->mLinks.begin(), node->mLinks.end(), this), node->mLinks.end());
}

const std::vector<cWireNode*>& cWireNode::GetAllNodes()
{
    return AllNodes();
}

void cWireNode::Serialize(VArchive& archive)
{
    cBaseEntity::Serialize(archive);
    if (archive.IsSaving())
    {
        archive << static_cast<int32_t>(mID) << mLinkList << static_cast<int32_t>(mLinks.size());
        for (const cWireNode* link : mLinks)
            cEntityArchiveRef::Write(archive, link);
        return;
    }
    if (archive.HasError())
        return;
    int32_t id = 0;
    VString linkList;
    int32_t linkCount = 0;
    archive >> id >> linkList >> linkCount;
    if (archive.HasError())
        return;
    if (linkCount < 0 || static_cast<uint64_t>(linkCount) * cEntityArchiveRef::SAVED_BYTES > archive.GetRemaining())
    {
        DebugLog("Wire node %s: link count %d does not fit the record", GetObjectKey(), linkCount);
        archive.SetError();
        return;
    }
    std::vector<cEntityArchiveRef> links(static_cast<size_t>(linkCount));
    for (cEntityArchiveRef& link : links)
        if (!link.Read(archive))
            return;
    // The id travels as a signed word; the editor shows it unsigned.
    mID = static_cast<unsigned int>(id);
    mAssignedID = id;
    mLinkList = linkList;
    mPendingLinks = std::move(links);
}

bool cWireNode::WantsDeserializationCallback() const
{
    return !mPendingLinks.empty() || cBaseEntity::WantsDeserializationCallback();
}

void cWireNode::OnDeserializationCallback()
{
    if (cBaseEntity::WantsDeserializationCallback())
        cBaseEntity::OnDeserializationCallback();
    for (const cEntityArchiveRef& ref : mPendingLinks)
    {
        // A missing pole would leave a cable with no end: skip it.
        if (auto* node = static_cast<cWireNode*>(ref.Resolve(cWireNode::GetClassTypeId())))
            mLinks.push_back(node);
        else if (!ref.IsNone())
            DebugLog("Wire node %u: saved link #%d is no wire node, dropped", mID, ref.GetEntityIndex());
    }
    mPendingLinks.clear();
}
