/*
 * Keeps the graph of nodes that traffic drives along. Each node enters a shared list when
 * constructed and leaves it when destroyed, and lookups, numbering and linking walk that list.
 * Links come from two sources: RebuildLinks turns the id texts into two-way links, while a loaded
 * level brings saved references that are resolved in the deserialization callback. The shared flag
 * sLinksDirty asks for a rebuild, and the first node to see it does the work for all. The serial
 * identifies a node at run time; mID is the number that is saved and that link texts name.
 */
#include "ai/nav/cTrafficNode.h"

#include "MyGameManager.h"
#include "SkerrowModule.h"
#include "core/DebugDrawLine.h"
#include "core/DebugDrawText.h"
#include "core/DebugLog.h"
#include "entities/cVornHelper.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/VisEditorManager_cl.h"
#include "Vision/Vision.h"

#include "core/cMersenneTwister.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <strings.h>

V_IMPLEMENT_SERIAL(cTrafficNode, VisBaseEntity_cl, 0, &gSkerrowModule)
V_START_VAR_TABLE(cTrafficNode, VisBaseEntity_cl, "cTrafficNode", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_UINT(cTrafficNode, mID, "Egyedi azonosito.", "0", 0, nullptr)
    V_DEFINE_VAR_VSTRING(cTrafficNode, mLinkList, "A kapcsolatok listaja vesszovel elvalasztva.", "", 0, nullptr)
V_END_VAR_TABLE

namespace
{
constexpr const char* MARKER_MODEL = "data\\level\\asset\\objects\\afghan_sign2.Model";
constexpr float LINK_HEIGHT_OFFSET = 10.0f;

// Never torn down: nodes may still leave the list while the program ends.
std::vector<cTrafficNode*>& AllNodes()
{
    static auto* nodes = new std::vector<cTrafficNode*>();
    return *nodes;
}
}

cTrafficNode::cTrafficNode()
{
    static uint32_t lastSerial = 0;
    // Counting starts at 1, which leaves 0 free to mean no node in FindBySerial and in the records
    // that store serials.
    mSerial = ++lastSerial;
    AllNodes().push_back(this);
    if (Vision::IsInEditor())
    {
        SetModelFileName(MARKER_MODEL);
        sLinksDirty = true;
    }
}

void cTrafficNode::WriteIdToEditor()
{
    if (!Vision::IsInEditor())
        return;
    char text[16];
    // The text is made from mAssignedID, not mID, so callers must set mAssignedID first.
    std::snprintf(text, sizeof(text), "%d", mAssignedID);
    (void)VisEditorManager_cl::SetVariableInEditor(this, "mID", text);
}

cTrafficNode* cTrafficNode::FindBySerial(uint32_t serial)
{
    if (serial == 0)
        return nullptr;
    for (cTrafficNode* node : AllNodes())
        if (node->mSerial == serial)
            return node;
    return nullptr;
}

cTrafficNode::~cTrafficNode()
{
    // The node takes itself off the list first, so the loop below visits only the nodes that
    // remain.
    std::vector<cTrafficNode*>& nodes = AllNodes();
    nodes.erase(std::remove(nodes.begin(), nodes.end(), this), nodes.end());
    if (Vision::IsInEditor())
        sLinksDirty = true;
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
        // The name is blanked only while the base class writes its record, then put back so the
        // marker stays visible in the editor.
        SetModelFileName("");
        VisBaseEntity_cl::Serialize(archive);
        SetModelFileName(model.AsChar());
        // Loading reads the same order: id, link text, link count, then one reference per link.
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
    // Everything is read into locals first, so a reference that fails to read leaves this node's
    // id, text and pending links unchanged.
    std::vector<cEntityArchiveRef> links(linkCount);
    for (cEntityArchiveRef& link : links)
        if (!link.Read(archive))
            return;
    mID = id;
    mAssignedID = static_cast<int>(id);
    mLinkList = linkList;
    // The references wait here because the nodes they name may not be loaded yet;
    // OnDeserializationCallback resolves them.
    mPendingLinks = std::move(links);
    WriteIdToEditor();
}

bool cTrafficNode::WantsDeserializationCallback() const
{
    // In the editor the links are rebuilt from the link texts instead.
    return !Vision::IsInEditor() && (!mPendingLinks.empty() || sLinksDirty);
}

void cTrafficNode::OnDeserializationCallback()
{
    VisBaseEntity_cl::OnDeserializationCallback();
    if (sLinksDirty)
    {
        // The flag is shared, so clearing it before the rebuild makes one node rebuild the whole
        // graph and the others skip it.
        sLinksDirty = false;
        RebuildLinks();
    }
    for (const cEntityArchiveRef& ref : mPendingLinks)
    {
        // A missing node would be a hole in the graph that traffic drives into: skip it.
        if (auto* node = static_cast<cTrafficNode*>(ref.Resolve(cTrafficNode::GetClassTypeId())))
            mLinks.push_back(node);
        else if (!ref.IsNone())
            DebugLog("Traffic node %u: saved link #%d is no traffic node, dropped", mID, ref.GetEntityIndex());
    }
    // Emptied so that a further callback does not add the same links again.
    mPendingLinks.clear();
}

bool cTrafficNode::sLinksDirty = false;

void cTrafficNode::AddLink(cTrafficNode* node)
{
    // Refusing duplicates lets RebuildLinks add a pair from both ends, and run repeatedly, without
    // a link counting twice in the random pick.
    if (node && std::find(mLinks.begin(), mLinks.end(), node) == mLinks.end())
        mLinks.push_back(node);
}

cTrafficNode* cTrafficNode::PickNextLink(const cTrafficNode* previous) const
{
    const auto count = static_cast<uint32_t>(mLinks.size());
    if (count == 0)
        return nullptr;
    cMersenneTwister& random = cMersenneTwister::Global();
    const uint32_t i = random.NextBelow(count);
    // The first draw stands unless it leads back to the previous node. With a single link, turning
    // back is the only way on, so a dead end does not stop traffic.
    if (mLinks[i] != previous || count == 1)
        return mLinks[i];
    // Uniform among the other links.
    uint32_t j = random.NextBelow(count - 1);
    // Stepping over index i leaves out the previous node. With three links and i = 1, a draw of 0
    // stays 0 and a draw of 1 becomes 2.
    if (j >= i)
        ++j;
    return mLinks[j];
}

namespace
{
// The ids a link text names; parts that are no integer are skipped.
std::vector<int> ParseLinkIds(const char* text)
{
    std::vector<int> ids;
    std::string part;
    auto flush = [&]()
    {
        // Empty parts are dropped, so "3,,7" gives 3 and 7.
        if (!part.empty())
        {
            int value = 0;
            if (VString(part.c_str()).NumericParse(value))
                ids.push_back(value);
        }
        part.clear();
    };
    for (const char* c = text ? text : ""; *c; ++c)
    {
        if (*c == ',')
            flush();
        else
            part.push_back(*c);
    }
    // The last id has no comma after it and would be lost without this.
    flush();
    return ids;
}
}

void cTrafficNode::RebuildLinks()
{
    std::vector<cTrafficNode*>& nodes = AllNodes();
    unsigned int nextId = 0;
    // New ids start one above the highest in use: ids 0, 4 and 2 give 5. When all are 0 the first
    // becomes 1, so 0 keeps meaning not yet numbered.
    for (const cTrafficNode* node : nodes)
        nextId = std::max(nextId, node->mID + 1);
    for (cTrafficNode* node : nodes)
    {
        if (node->mID != 0)
            continue;
        node->mID = nextId++;
        node->mAssignedID = static_cast<int>(node->mID);
        // A freshly numbered node starts without links in its text.
        node->mLinkList = "";
        node->WriteIdToEditor();
        if (Vision::IsInEditor())
            (void)VisEditorManager_cl::SetVariableInEditor(node, "mLinkList", "");
    }
    // Linking waits until numbering is done, because the texts refer to nodes by id. Naming a link
    // at one end is enough: "2" in the text of node 1 links 1 to 2 and 2 to 1.
    for (cTrafficNode* node : nodes)
        for (const int id : ParseLinkIds(node->mLinkList.AsChar()))
            for (cTrafficNode* other : nodes)
                if (static_cast<int>(other->mID) == id)
                {
                    node->AddLink(other);
                    other->AddLink(node);
                }
}

void cTrafficNode::OnSceneVariablesApplied()
{
    VisBaseEntity_cl::OnSceneVariablesApplied();
    // The scene variables write mID directly, so the assigned copy must follow or a later edit
    // check would restore an outdated number.
    mAssignedID = static_cast<int>(mID);
    sLinksDirty = true;
}

void cTrafficNode::MessageFunction(int id, intptr_t paramA, intptr_t paramB)
{
    VisBaseEntity_cl::MessageFunction(id, paramA, paramB);
    if (id == VIS_MSG_EDITOR_PROPERTY_CHANGED)
    {
        const char* name = reinterpret_cast<const char*>(paramA);
        if (!name)
            return;
        // mAssignedID holds the last accepted number, so a differing mID means it was typed in and
        // is put back.
        if (strcasecmp(name, "mID") == 0 && mAssignedID != static_cast<int>(mID))
        {
            mID = static_cast<unsigned int>(mAssignedID);    // ids are never edited by hand
            WriteIdToEditor();
        }
        else if (strcasecmp(name, "mLinkList") == 0)
            sLinksDirty = true;
    }
    else if (id == VIS_MSG_EDITOR_RESET_SAVE_ID)
    {
        // A copied node arrives with its original's id. Setting it to 0 makes the next
        // RebuildLinks give it a new number and an empty link text.
        for (const cTrafficNode* node : AllNodes())
            if (node != this && node->mID == mID)
            {
                mID = 0;    // a copy is numbered afresh
                break;
            }
    }
}

void cTrafficNode::EditorThinkFunction()
{
    if (sLinksDirty)
    {
        sLinksDirty = false;
        RebuildLinks();
    }
    if (GetVisibleBitmask() != 0 && cVornHelper::AllowsDebugDraw())
        DrawLinks();
}

void cTrafficNode::DrawLinks() const
{
    const MyGameManager& manager = MyGameManager::GlobalManager();
    const VisVector_cl& position = GetPosition();
    for (const cTrafficNode* link : mLinks)
    {
        const VisVector_cl& to = link->GetPosition();
        const float distance = position.GetDistanceTo(to);
        // One segment plus one for each full 100 units, so 250 gives 3. The finite check and the
        // cap keep the conversion to int in range, at most 10001 segments.
        const int segments = 1 + (std::isfinite(distance) ? static_cast<int>(std::min(distance, 1.0e6f) / 100.0f) : 0);
        manager.DrawGroundLine(position, to, segments, true, VColorRef(0, 0, 0, 255), LINK_HEIGHT_OFFSET);
    }
    char text[16];
    std::snprintf(text, sizeof(text), "%u", mID);
    (void)DebugDrawText3D(GetDebugRenderInterface(), position, text, VColorRef(255, 255, 255, 255));
}
