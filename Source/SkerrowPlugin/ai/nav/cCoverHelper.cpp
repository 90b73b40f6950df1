/*
 * Runs one node of a cover graph in the editor. Each editor frame gives the helper its arrow model
 * if it has none, then sees to its number, then draws the number, a ring and the links to its
 * neighbours. Links are kept as sibling numbers rather than pointers, and FindSibling turns a
 * number into a helper by searching the children of the same static parent. Without such a parent
 * a helper has neither number nor links.
 */
#include "ai/nav/cCoverHelper.h"

#include "MyGameManager.h"
#include "SkerrowModule.h"
#include "core/DebugDrawLine.h"
#include "core/DebugDrawText.h"
#include "core/DebugLog.h"
#include "entities/cStaticBaseEntity.h"

#include <climits>
#include <cstdio>

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/VisEditorManager_cl.h"

// Shared help text, in Hungarian, for the neighbour fields: a number there links the two points,
// and both need the same parent.
#define NEIGHBOUR_HELP                                                                                        \
    "Allitsd be valami ertelmesre es a rendszer osszekoti ellel a ket pontot (mindkettonek uaz kell legyen a " \
    "parentje, nyilvan)"

// The table lists mIndex because AssignIndex sets it through the editor by that name; its help
// text asks designers to leave it alone.
V_IMPLEMENT_SERIAL(cCoverHelper, VisBaseEntity_cl, 0, &gSkerrowModule)
V_START_VAR_TABLE(cCoverHelper, VisBaseEntity_cl, "cCoverHelper", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_INT(cCoverHelper, mIndex, "Ne piszkalj hozza, koszi.", "-1", 0, nullptr)
    V_DEFINE_VAR_BOOL(cCoverHelper, mEntry, "Ha TRUE akkor a node belepesi pontkent (is) szolgal.", "FALSE", 0,
                      nullptr)
    V_DEFINE_VAR_BOOL(cCoverHelper, mShoot, "Ha TRUE akkor a node-bol lehet loni (is)", "FALSE", 0, nullptr)
    V_DEFINE_VAR_BOOL(cCoverHelper, mFlee, "Ha TRUE akkor a node felhasznalhato menekulesi pontkent (is).", "FALSE",
                      0, nullptr)
    V_DEFINE_VAR_BOOL(cCoverHelper, mAllowCivilians, "Ha TRUE akkor a node felhasznalhato a civilek szamara.",
                      "FALSE", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cCoverHelper, mArmor, "A node armor erteke.", "0", 0, nullptr)
    V_DEFINE_VAR_INT(cCoverHelper, mNeighbour1, NEIGHBOUR_HELP, "-1", 0, nullptr)
    V_DEFINE_VAR_INT(cCoverHelper, mNeighbour2, NEIGHBOUR_HELP, "-1", 0, nullptr)
    V_DEFINE_VAR_INT(cCoverHelper, mNeighbour3, NEIGHBOUR_HELP, "-1", 0, nullptr)
    V_DEFINE_VAR_INT(cCoverHelper, mNeighbour4, NEIGHBOUR_HELP, "-1", 0, nullptr)
    V_DEFINE_VAR_INT(cCoverHelper, mNeighbour5, NEIGHBOUR_HELP, "-1", 0, nullptr)
    V_DEFINE_VAR_INT(cCoverHelper, mNeighbour6, NEIGHBOUR_HELP, "-1", 0, nullptr)
V_END_VAR_TABLE

void cCoverHelper::Serialize(VArchive& archive)
{
    VisBaseEntity_cl::Serialize(archive);
    if (archive.IsLoading())
        SetModelFileName("");
}

void cCoverHelper::EditorThinkFunction()
{
    if (GetModelFileName() == nullptr || GetModelFileName()[0] == '\0')
        SetModelFileName("data\\helper\\cover_arrow.Model");
    // Comes before the drawing, so that a new number shows in the same frame.
    AssignIndex();
    DrawDebug();
}

namespace
{
constexpr float RING_RADIUS = 6.0f;
constexpr float LINE_OFFSET = 1.5f;
constexpr int LINK_SEGMENTS = 2;
const VColorRef LINE_COLOR(255, 255, 255, 0);
const VColorRef TEXT_COLOR(255, 255, 255, 255);
}  // namespace

void cCoverHelper::DrawDebug() const
{
    const VisVector_cl position = GetPosition();
    char text[16];
    std::snprintf(text, sizeof(text), "%d", mIndex);
    (void)DebugDrawText3D(GetDebugRenderInterface(), position, text, TEXT_COLOR);
    MyGameManager::GlobalManager().DrawGroundCircle(position, RING_RADIUS, false, LINE_COLOR, LINE_OFFSET);
    if (!dynamic_cast<const cStaticBaseEntity*>(GetParent()))
        return;
    for (const int neighbour : {mNeighbour1, mNeighbour2, mNeighbour3, mNeighbour4, mNeighbour5, mNeighbour6})
        DrawLinkTo(neighbour);
}

void cCoverHelper::DrawLinkTo(int neighbourIndex) const
{
    const cCoverHelper* sibling = FindSibling(neighbourIndex);
    if (!sibling)
        return;
    MyGameManager::GlobalManager().DrawGroundLine(GetPosition(), sibling->GetPosition(), LINK_SEGMENTS, false,
                                                  LINE_COLOR, LINE_OFFSET);
}

void cCoverHelper::AssignIndex()
{
    const VisObject3D_cl* parent = GetParent();
    if (!dynamic_cast<const cStaticBaseEntity*>(parent))
    {
        // Forgetting the number lets the helper take a new one when it later comes under another
        // static entity.
        mIndex = -1;
        return;
    }
    // A number once given stays, because the neighbour fields of siblings refer to it.
    if (mIndex >= 0)
        return;
    // Climbs to one above the largest sibling number: with siblings 0, 4 and 2 it goes from -1 to
    // 1, then to 5, and 2 is skipped as smaller.
    int index = mIndex;
    for (int i = 0; i < parent->GetChildCount(); ++i)
    {
        const auto* sibling = dynamic_cast<const cCoverHelper*>(parent->GetChild(i));
        if (!sibling || sibling == this || sibling->mIndex < index)
            continue;
        // A level record can hold any number: after the largest int there is no next one.
        if (sibling->mIndex == INT_MAX)
        {
            if (!mNoNumberReported)
                DebugLog("Cover helper under %s: a sibling is numbered %d, no number follows it; this one keeps none",
                         parent->GetObjectKey(), INT_MAX);
            mNoNumberReported = true;
            return;
        }
        index = sibling->mIndex + 1;
    }
    if (index == mIndex)
        return;
    mIndex = index;
    char text[16];
    std::snprintf(text, sizeof(text), "%d", mIndex);
    (void)VisEditorManager_cl::SetVariableInEditor(this, "mIndex", text);
}

cCoverHelper* cCoverHelper::FindSibling(int index) const
{
    const VisObject3D_cl* parent = GetParent();
    // A neighbour field of -1 means no link; without this check it would match a sibling that has
    // no number yet.
    if (index < 0 || !dynamic_cast<const cStaticBaseEntity*>(parent))
        return nullptr;
    // If two siblings share a number, the first in child order is taken.
    for (int i = 0; i < parent->GetChildCount(); ++i)
        if (auto* sibling = dynamic_cast<cCoverHelper*>(parent->GetChild(i)); sibling && sibling->mIndex == index)
            return sibling;
    return nullptr;
}
