/*
 * Keeps power-line poles linked by id and hangs, drops and redraws the cables between them. Each
 * pole registers itself in one shared list, through which link texts are resolved to pointers and
 * a destroyed pole is taken out of the others. Links come from saved references and link texts
 * after loading, or from an editor rebuild requested through a shared flag. The per-frame
 * component update builds a pole's cables once, then moves those that are falling. A cable belongs
 * to the pole with the lower id, so killing a pole has to mark cables in its own list and in its
 * neighbours'.
 */
#include "render/cWireNode.h"

#include "core/DebugDrawLine.h"
#include "core/DebugDrawText.h"

#include "MyGameManager.h"
#include "SkerrowModule.h"
#include "core/DebugLog.h"
#include "core/MathUtils.h"
#include "core/cSettingsDatabase.h"
#include "physics/cEffectSystem.h"
#include "render/cWireNodeClass.h"

#include "Vision/VArchive.h"
#include "Vision/VColorRef.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/VWallmarkManager.h"
#include "Vision/VisEditorManager_cl.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisTextureManager_cl.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

V_IMPLEMENT_SERIAL(cWireNode, cBaseEntity, 0, &gSkerrowModule)
V_START_VAR_TABLE(cWireNode, cBaseEntity, "cWireNode", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_UINT(cWireNode, mID, "Egyedi azonosito.", "0", 0, nullptr)
    V_DEFINE_VAR_VSTRING(cWireNode, mLinkList, "A kapcsolatok listaja vesszovel elvalasztva.", "", 0, nullptr)
V_END_VAR_TABLE

template class tComponentManager2<cWireComponent>;

namespace
{
std::vector<cWireNode*>& AllNodes()
{
    static std::vector<cWireNode*> nodes;
    return nodes;
}

// Shared by all nodes: the first one to think in the editor clears it and rebuilds the links for
// everyone, so many changes in a row cost one rebuild.
bool gLinksDirty = false;

// The ids a link text names: decimal integers between commas; other tokens are skipped.
std::vector<long> ParseLinkIds(const char* text)
{
    std::vector<long> ids;
    std::string token;
    const std::string all = text ? text : "";
    // Runs one step past the last character, so the end of the text closes the last token as a
    // comma would. "12, 7,9 ,x" gives 12 and 7: strtol skips the blank before the 7, but the blank
    // after the 9 and the x are left unread.
    for (size_t pos = 0; pos <= all.size(); ++pos)
    {
        if (pos < all.size() && all[pos] != ',')
        {
            token += all[pos];
            continue;
        }
        if (!token.empty())
        {
            // strtol reports an out-of-range number through errno and does not clear it on
            // success, so an older value must go first.
            errno = 0;
            char* end = nullptr;
            const long id = std::strtol(token.c_str(), &end, 10);
            if (end != token.c_str() && *end == '\0' && errno == 0)
                ids.push_back(id);
        }
        token.clear();
    }
    return ids;
}

void LinkFromOwnText(cWireNode& node)
{
    // Ids are compared as signed numbers, so "-1" finds the node with the unsigned id 4294967295.
    // Both nodes get the link, so it is enough for one text to name it; AddLink turns away repeats
    // and a node naming itself.
    for (long id : ParseLinkIds(node.mLinkList.AsChar()))
        for (cWireNode* other : AllNodes())
            if (static_cast<long>(static_cast<int>(other->mID)) == id)
            {
                node.AddLink(other);
                other->AddLink(&node);
            }
}

// (x, y, z) turned about the unit axis by the angle, right-handed.
VisVector_cl Rotate(const VisVector_cl& v, const VisVector_cl& axis, float degrees)
{
    VisMatrix3x3_cl turn;
    (void)Matrix3_FromAxisAngleDegrees(turn, axis, degrees);
    return turn * v;
}
}

void cWireComponent::Update(float dtSeconds)
{
    if (!mOwner)
        return;
    mOwner->BuildCablesOnce();
    mOwner->UpdateFallingCables(dtSeconds);
}

cWireNode::cWireNode()
{
    // A dead pole stays in the scene, hidden and without its body: its cables go on falling.
    AddRemovalFlags(REMOVAL_HIDE | REMOVAL_DROP_ACTOR);
    AllNodes().push_back(this);
    if (Vision::IsInEditor())
        gLinksDirty = true;
    // A full manager leaves the pole without falling cables (reported once by the manager).
    (void)mWireComponent.Create();
}

cWireNode::~cWireNode()
{
    std::vector<cWireNode*>& nodes = AllNodes();
    nodes.erase(std::remove(nodes.begin(), nodes.end(), this), nodes.end());
    if (Vision::IsInEditor())
        gLinksDirty = true;
    // A node that goes before the scene leaves no link or cable end behind pointing at it.
    for (cWireNode* node : nodes)
    {
        node->mLinks.erase(std::remove(node->mLinks.begin(), node->mLinks.end(), this), node->mLinks.end());
        // The cable stays with its owner. Its ends are stored as points, so it can still be drawn
        // and fall without the other pole.
        for (cCableSegment& cable : node->mCables)
            if (cable.mOtherNode == this)
                cable.mOtherNode = nullptr;
    }
    ForgetCables();
}

const std::vector<cWireNode*>& cWireNode::GetAllNodes() { return AllNodes(); }

const cWireNodeClass* cWireNode::GetWireNodeClass() const
{
    return dynamic_cast<const cWireNodeClass*>(GetEntityClass());
}

cEntityClass* cWireNode::CreateEntityClass(const char* settingsKey)
{
    return cEntityClass::LoadFromSettings(std::make_unique<cWireNodeClass>(settingsKey));
}

cEntityClass* cWireNode::CreateRigidBody()
{
    cEntityClass* configuration = cBaseEntity::CreateRigidBody();
    SetPhysicsType(PHYSICS_STATIC);
    return configuration;
}

void cWireNode::AddLink(cWireNode* node)
{
    if (node && node != this && std::find(mLinks.begin(), mLinks.end(), node) == mLinks.end())
        mLinks.push_back(node);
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
    // Read into locals and stored only after the last reference is in, so a short or broken record
    // leaves this node's id, text and links as they were.
    int32_t id = 0;
    VString linkList;
    int32_t linkCount = 0;
    archive >> id >> linkList >> linkCount;
    if (archive.HasError())
        return;
    // Checked before the vector is sized, so a bad count cannot ask for a huge allocation. The
    // cast to 64 bits keeps the product from overflowing an int.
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
    // Kept unresolved until OnDeserializationCallback, because an entity referred to may not be
    // loaded yet.
    mPendingLinks = std::move(links);
    mCablesBuilt = false;
}

bool cWireNode::WantsDeserializationCallback() const
{
    return !mPendingLinks.empty() || !mLinkList.IsEmpty() || cBaseEntity::WantsDeserializationCallback();
}

void cWireNode::OnDeserializationCallback()
{
    // This class may have asked for the callback on its own account, so the base gets it only when
    // it wants it too.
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
    // A level written as scene text names its links by id alone; every node exists by now.
    mAssignedID = static_cast<int>(mID);
    LinkFromOwnText(*this);
    mCablesBuilt = false;
}

void cWireNode::OnSceneVariablesApplied()
{
    cBaseEntity::OnSceneVariablesApplied();
    mAssignedID = static_cast<int>(mID);
}

void cWireNode::AssignID(unsigned int id)
{
    // Both fields agree before the editor is told, so a property message for mID that follows from
    // it finds nothing to revert.
    mID = id;
    mAssignedID = static_cast<int>(id);
    (void)VisEditorManager_cl::SetVariableInEditor(this, "mID", std::to_string(id).c_str());
}

void cWireNode::MessageFunction(int id, intptr_t paramA, intptr_t paramB)
{
    cBaseEntity::MessageFunction(id, paramA, paramB);
    if (id == VIS_MSG_EDITOR_PROPERTY_CHANGED && paramA != 0)
    {
        // paramA points to the name of the changed property. With an assigned id of 5, typing 8
        // makes mID differ, and "5" is sent back to the editor.
        const char* name = reinterpret_cast<const char*>(paramA);
        // "mID" and "mId" name one variable: an id edited by hand goes back to the assigned one.
        if (strcasecmp(name, "mID") == 0 && static_cast<int>(mID) != mAssignedID)
            (void)VisEditorManager_cl::SetVariableInEditor(this, "mID", std::to_string(mAssignedID).c_str());
        else if (strcasecmp(name, "mLinkList") == 0)
            gLinksDirty = true;
    }
    else if (id == VIS_MSG_EDITOR_RESET_SAVE_ID)
    {
        // A node that shares its id with another gives it up: 0 makes WireNodes_RebuildLinks hand
        // out a new id and empty the link text.
        for (const cWireNode* other : AllNodes())
            if (other != this && other->mID == mID)
            {
                mID = 0;
                break;
            }
    }
}

void cWireNode::EditorThinkFunction()
{
    cBaseEntity::EditorThinkFunction();
    DebugDraw();
    if (!gLinksDirty)
        return;
    // Cleared before the rebuild, so a request raised while it runs is kept for the next think.
    gLinksDirty = false;
    WireNodes_RebuildLinks();
}

void cWireNode::DebugDraw() const
{
    if (!Vision::IsInEditor())
        return;
    constexpr float LINE_LIFT = 10.0f;
    constexpr float PIECE_LENGTH = 100.0f;
    const MyGameManager& game = MyGameManager::GlobalManager();
    const std::vector<cWireNode*>& nodes = AllNodes();
    for (const cWireNode* link : mLinks)
    {
        // A node gone from the scene may still be listed here: only living nodes are drawn to.
        if (std::find(nodes.begin(), nodes.end(), link) == nodes.end())
            continue;
        const VisVector_cl from = GetPosition();
        const VisVector_cl to = link->GetPosition();
        const float distance = std::sqrt((to.x - from.x) * (to.x - from.x) + (to.y - from.y) * (to.y - from.y) +
                                         (to.z - from.z) * (to.z - from.z));
        game.DrawGroundLine(from, to, 1 + static_cast<int>(distance / PIECE_LENGTH), true, VColorRef(0, 0, 0, 255),
                            LINE_LIFT);
    }
    (void)DebugDrawText3D(GetDebugRenderInterface(), GetPosition(), std::to_string(mID).c_str(),
                          VColorRef(255, 255, 255, 255));
}

void WireNodes_RebuildLinks()
{
    std::vector<cWireNode*>& nodes = AllNodes();
    // Ends up one above the highest signed id: ids 0, 4, 7 and 0 give 8, and the two zeros become
    // 8 and 9. A node at 0 already raises it to 1, so the unnumbered mark 0 is not handed out.
    long next = 0;
    for (const cWireNode* node : nodes)
        next = std::max(next, static_cast<long>(static_cast<int>(node->mID)) + 1);
    for (cWireNode* node : nodes)
    {
        if (node->mID != 0)
            continue;
        node->AssignID(static_cast<unsigned int>(next++));
        (void)VisEditorManager_cl::SetVariableInEditor(node, "mLinkList", "");
        node->mLinkList = "";
    }
    // A separate pass, because a text can only be matched once every node has its final id.
    for (cWireNode* node : nodes)
        LinkFromOwnText(*node);
}

void cWireNode::OnKilled()
{
    cBaseEntity::OnKilled();
    DropCables();
}

bool cWireNode::CableQuad(const VisVector_cl& endA, const VisVector_cl& endB, VisVector_cl& centre,
                          VisMatrix3x3_cl& orientation)
{
    // side is the level part of half turned by a quarter circle, and normal is the cross product
    // of half and side, which does not point down. Ends 200 apart along x give half (100, 0, 0),
    // side (0, 100, 0) and, once scaled, normal (0, 0, 1). The sag is 0.1 * 100 = 10, so the
    // centre lies 10 below the middle.
    const VisVector_cl half((endB.x - endA.x) * 0.5f, (endB.y - endA.y) * 0.5f, (endB.z - endA.z) * 0.5f, 0.0f);
    const VisVector_cl middle((endA.x + endB.x) * 0.5f, (endA.y + endB.y) * 0.5f, (endA.z + endB.z) * 0.5f, 1.0f);
    const VisVector_cl side(-half.y, half.x, 0.0f, 0.0f);
    VisVector_cl normal(-half.x * half.z, -half.y * half.z, half.x * half.x + half.y * half.y, 0.0f);
    const float normalLength = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    // In a vertical cable side and normal are both zero. The test avoids a division by zero, and
    // the centre then stays at the middle.
    if (normalLength > 0.0f)
        normal = VisVector_cl(normal.x / normalLength, normal.y / normalLength, normal.z / normalLength, 0.0f);
    const float halfLength = std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z);
    const float sag = SAG_SHARE * halfLength;
    centre = VisVector_cl(middle.x - sag * normal.x, middle.y - sag * normal.y, middle.z - sag * normal.z, 1.0f);
    const VisVector_cl columns[3] = {side, half, VisVector_cl(sag * normal.x, sag * normal.y, sag * normal.z, 0.0f)};
    for (int column = 0; column < 3; ++column)
    {
        orientation(0, column) = columns[column].x;
        orientation(1, column) = columns[column].y;
        orientation(2, column) = columns[column].z;
    }
    // A cable of no length has no quad to draw.
    return halfLength > 0.0f && std::isfinite(centre.x + centre.y + centre.z);
}

void cWireNode::ReplaceWallmark(cCableSegment& cable)
{
    VWallmarkManager& manager = VWallmarkManager::GlobalManager();
    if (cable.mWallmark)
    {
        // The pointer is cleared before anything can return early, so a cable that gets no new
        // mark holds null and not a removed one.
        manager.RemoveWallmark(cable.mWallmark);
        cable.mWallmark = nullptr;
    }
    VisVector_cl centre;
    VisMatrix3x3_cl orientation;
    if (!CableQuad(cable.mEndA, cable.mEndB, centre, orientation))
        return;
    VProjectedWallmark* mark = manager.CreateWallmark(cable.mTexture.GetPtr(), CABLE_WALLMARK_KIND, centre, orientation,
                                                      VColorRef(255, 255, 255, 255), -1.0f, 0.0f);
    if (!mark)
        return;
    mark->SetGroupFlags(mark->GetGroupFlags() & ~CABLE_GROUP_FLAG_CLEARED);
    mark->SetVisibilityTestFlags(mark->GetVisibilityTestFlags() | CABLE_VISIBILITY_TEST_FLAG);
    mark->SetFadeMode(CABLE_FADE_MODE);
    cable.mWallmark = mark;
}

void cWireNode::ForgetCables()
{
    // The wallmarks would otherwise outlive their cables in the engine's fixed set.
    for (cCableSegment& cable : mCables)
        if (cable.mWallmark)
            VWallmarkManager::GlobalManager().RemoveWallmark(cable.mWallmark);
    mCables.clear();
}

void cWireNode::BuildCablesOnce()
{
    if (mCablesBuilt)
        return;
    mCablesBuilt = true;
    BuildCables();
}

void cWireNode::BuildCables()
{
    ForgetCables();
    mCablesBuilt = true;
    VSmartPtr<VTextureObject> texture(VisTextureManager_cl::GlobalManager().Load2DTexture(CABLE_TEXTURE));
    const cWireNodeClass* ownClass = GetWireNodeClass();
    const VisVector_cl ownPosition = GetPosition();
    const VisMatrix3x3_cl ownRotation = GetRotationMatrix();
    for (cWireNode* other : mLinks)
    {
        // Only one pole of a pair builds: of poles 3 and 7, pole 3 does and pole 7 skips. Two
        // poles with equal ids get no cable.
        if (!other || static_cast<int>(other->mID) <= static_cast<int>(mID))
            continue;
        const cWireNodeClass* otherClass = other->GetWireNodeClass();
        if (!ownClass || !otherClass)
            continue;
        const VisVector_cl otherPosition = other->GetPosition();
        const VisMatrix3x3_cl otherRotation = other->GetRotationMatrix();
        for (int i = 0; i < ownClass->mPointCount; ++i)
        {
            // Points are paired by index. Load sets mPointCount to the full array size, so the
            // test for a zero point is what leaves out unused slots.
            const VisVector_cl& p = ownClass->mPoints[i];
            if (i >= otherClass->mPointCount)
                continue;
            const VisVector_cl& q = otherClass->mPoints[i];
            if ((p.x == 0.0f && p.y == 0.0f && p.z == 0.0f) || (q.x == 0.0f && q.y == 0.0f && q.z == 0.0f))
                continue;
            cCableSegment cable;
            cable.mTexture = texture;
            cable.mOtherNode = other;
            cable.mEndA = ownPosition + ownRotation * p;
            cable.mEndA.w = 1.0f;
            cable.mEndB = otherPosition + otherRotation * q;
            cable.mEndB.w = 1.0f;
            const VisVector_cl span = cable.mEndB - cable.mEndA;
            // The full length is kept because a falling cable is shortened from it, not from its
            // length in the last frame.
            cable.mLength = std::sqrt(span.x * span.x + span.y * span.y + span.z * span.z);
            // Must come before push_back: the copy in the list has to carry the wallmark pointer,
            // through which the mark is removed later.
            ReplaceWallmark(cable);
            mCables.push_back(cable);
        }
    }
}

void cWireNode::DropCables()
{
    cEffectSystem& effects = cEffectSystem::Get();
    const VisVector_cl noTurn(0.0f, 0.0f, 0.0f);
    // This pole is end A of the cables it owns and end B of those its lower-numbered neighbours
    // own, hence the two loops.
    for (cCableSegment& cable : mCables)
    {
        cable.mFlags |= cCableSegment::FLAG_A_FALLS;
        (void)effects.SpawnParticleEffect(DIE_EFFECT, cable.mEndA, noTurn, 1.0f);
    }
    // Only live links are walked: a pole that went is out of every list.
    for (cWireNode* other : mLinks)
        for (cCableSegment& cable : other->mCables)
            if (cable.mOtherNode == this)
            {
                cable.mFlags |= cCableSegment::FLAG_B_FALLS;
                (void)effects.SpawnParticleEffect(DIE_EFFECT, cable.mEndB, noTurn, 1.0f);
            }
}

void cWireNode::UpdateFallingCables(float dtSeconds)
{
    // mFallTime and the ends carry over from frame to frame, so one bad time step would spoil them
    // for good.
    if (!std::isfinite(dtSeconds) || dtSeconds < 0.0f)
        return;
    const MyGameManager& game = MyGameManager::GlobalManager();
    for (cCableSegment& cable : mCables)
    {
        const int falling = cable.mFlags & (cCableSegment::FLAG_A_FALLS | cCableSegment::FLAG_B_FALLS);
        if (!cable.mWallmark || falling == 0)
            continue;
        // ReplaceWallmark below makes a new mark at the new place. Once both ends are down that
        // step is skipped, and the cable is no longer drawn.
        VWallmarkManager::GlobalManager().RemoveWallmark(cable.mWallmark);
        cable.mWallmark = nullptr;
        cable.mFallTime += dtSeconds;
        // The cable loses a tenth of its full length per second: after 2 s the share is 0.8, and
        // from 5 s on it stays at 0.5.
        const float share = std::max(SHORTEST_SHARE, 1.0f - SHRINK_PER_SECOND * cable.mFallTime);
        VisVector_cl d = cable.mEndB - cable.mEndA;
        d.w = 0.0f;
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (length > 0.0f)
            d = VisVector_cl(d.x / length, d.y / length, d.z / length, 0.0f);
        const bool hanging = std::fabs(d.z) > HANGING_Z;
        // A level axis square to the cable. For d = (1, 0, 0) it is (0, -1, 0), and a positive
        // turn about it tips reach upwards, so end A, at B minus reach, goes down. End B is at A
        // plus reach and needs the negative turn.
        const VisVector_cl axis(d.y, -d.x, 0.0f, 0.0f);
        const float step = FALL_DEGREES_PER_SECOND * dtSeconds;
        const VisVector_cl reach(d.x * cable.mLength * share, d.y * cable.mLength * share,
                                 d.z * cable.mLength * share, 0.0f);
        // Moves a falling end to where it swings; true once it lands and the other end lies too.
        auto swingTo = [&](VisVector_cl& end, const VisVector_cl& to, int fallsFlag, int downFlag) {
            end = to;
            end.w = 1.0f;
            // An end above the terrain swings on. At or below it, the end is set on the ground and
            // its falling bit is exchanged for the down bit.
            const float ground = game.GetTerrainHeight(end);
            if (ground < end.z)
                return false;
            end.z = ground;
            cable.mFlags = (cable.mFlags & ~fallsFlag) | downFlag;
            return cable.mFlags == cCableSegment::FLAGS_BOTH_DOWN;
        };
        // When both ends fall, A moves first and B then swings about A's new place. A landing that
        // leaves the other end up returns false, so the cable is still redrawn.
        if ((cable.mFlags & cCableSegment::FLAG_A_FALLS) &&
            swingTo(cable.mEndA, cable.mEndB - Rotate(reach, axis, step), cCableSegment::FLAG_A_FALLS,
                    cCableSegment::FLAG_A_DOWN))
            continue;
        if ((cable.mFlags & cCableSegment::FLAG_B_FALLS) &&
            swingTo(cable.mEndB, cable.mEndA + Rotate(reach, axis, -step), cCableSegment::FLAG_B_FALLS,
                    cCableSegment::FLAG_B_DOWN))
            continue;
        ReplaceWallmark(cable);
        // A cable steeper than about 64 degrees with no end on the ground stops where it hangs.
        // Multiplying by 4 turns falling bits into down bits (1 to 4, 2 to 8, 3 to 12), so later
        // updates skip it and its wallmark stays.
        if (hanging && (cable.mFlags & cCableSegment::FLAGS_BOTH_DOWN) == 0)
            cable.mFlags = (cable.mFlags & 3) * 4;
    }
}
