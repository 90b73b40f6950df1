/*
 * Drives a preview flight from the values edited on this entity. The think function resolves the
 * helicopter by object key, keeps a handle to it and gives it one path order while no path move is
 * active. Property messages then pass later edits to the running move, or, for a changed key or
 * path name, reset the move and drop the handle so that the next think builds a new order. The
 * handle and the helicopter's own path move are the state both sides work on.
 */
#include "ai/nav/cMoveCurveEditor.h"

#include "SkerrowModule.h"
#include "ai/heli/cHeliAI.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

V_IMPLEMENT_SERIAL(cMoveCurveEditor, VisBaseEntity_cl, 0, &gSkerrowModule)
V_START_VAR_TABLE(cMoveCurveEditor, VisBaseEntity_cl, "cMoveCurveEditor", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_BOOL(cMoveCurveEditor, mActive, "Ezzel lehet bekapcsolni", "FALSE", 0, nullptr)
    V_DEFINE_VAR_VSTRING(cMoveCurveEditor, mUnitKey, "Helikopter ObjectKey-e", "", 0, nullptr)
    V_DEFINE_VAR_VSTRING(cMoveCurveEditor, mMovePathName, "Move path ObjectKey-e", "", 0, nullptr)
    V_DEFINE_VAR_VSTRING(cMoveCurveEditor, mLookPathName, "Look path ObjectKey-e", "", 0, nullptr)
    V_DEFINE_VAR_VSTRING(cMoveCurveEditor, mUpPathName, "Up path ObjectKey-e", "", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cMoveCurveEditor, mStartPos, "start pozicio 0-1 kozott", "0", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cMoveCurveEditor, mMoveSpeed, "atlagos repulesi sebesseg", "300", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cMoveCurveEditor, mAccelSpeed, "maximalis gyorsulas,lassulas", "250", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cMoveCurveEditor, mFlyTime, "Ennyi masodperc alatt fog vegigrepulni a gorben, ha ez pozitiv",
                       "-1", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cMoveCurveEditor, mSmoothTime, "Ha meg van adva a FlyTime, akkor annak a finomitasa", "0", 0,
                       nullptr)
    V_DEFINE_VAR_FLOAT(cMoveCurveEditor, mLookAngle,
                       "A helikopter az orrahoz kepest relativ ennyi fokkal fog rafordulni a celpontra", "0", 0,
                       nullptr)
    V_DEFINE_VAR_BOOL(cMoveCurveEditor, mLook3D, "3D-ben fodruljon, vagy csak 2D-ben", "TRUE", 0, nullptr)
V_END_VAR_TABLE

void cMoveCurveEditor::Serialize(VArchive& archive)
{
    VisBaseEntity_cl::Serialize(archive);
    if (archive.IsSaving())
    {
        archive << mUnitKey << mMovePathName << mLookPathName << mUpPathName;
        return;
    }
    if (archive.HasError())
        return;
    // Reading into locals first means an archive that fails halfway leaves all four members as
    // they were. The reading order has to match the order in which the saving branch writes.
    VString unitKey;
    VString movePathName;
    VString lookPathName;
    VString upPathName;
    archive >> unitKey >> movePathName >> lookPathName >> upPathName;
    if (archive.HasError())
        return;
    mUnitKey = unitKey;
    mMovePathName = movePathName;
    mLookPathName = lookPathName;
    mUpPathName = upPathName;
}

// Null while no handle is set, and also when it resolves to something other than a helicopter.
cHeliAI* cMoveCurveEditor::GetHeli() const { return dynamic_cast<cHeliAI*>(mHeli.Get()); }

void cMoveCurveEditor::EditorThinkFunction()
{
    VisBaseEntity_cl::EditorThinkFunction();
    if (!Vision::IsInEditor())
        return;
    mInitialised = 1;
    cHeliAI* heli = GetHeli();
    // Switching off ends only the preview. The handle and the path move stay, so switching on
    // again needs no new search.
    if (!mActive)
    {
        if (heli)
            heli->SetEditorPreview(false);
        return;
    }
    // The search through the entities runs only while no helicopter is held; the first entity with
    // the key wins.
    if (!heli)
    {
        if (mUnitKey.IsEmpty())
            return;
        VisGame_cl& game = Vision::Game();
        VisBaseEntity_cl* found = nullptr;
        for (int i = 0; i < game.GetEntityCount() && !found; ++i)
        {
            VisBaseEntity_cl* entity = game.GetEntity(i);
            const char* key = entity ? entity->GetObjectKey() : nullptr;
            if (key && std::strcmp(key, mUnitKey.AsChar()) == 0)
                found = entity;
        }
        // An entity of another class that carries the key ends the search too, and the cast then
        // turns it into null.
        heli = dynamic_cast<cHeliAI*>(found);
        if (!heli)
        {
            // A key that names no helicopter is let go rather than searched every frame.
            mUnitKey = "";
            return;
        }
        mHeli.Set(heli);
    }
    const int mode = Vision::GetEditorMode();
    if (mode == 2 || mode == 3)
        heli->SetEditorPreview(true);
    // This makes the order below a single start: while a move is active, later thinks stop here
    // and edits arrive through MessageFunction instead.
    if (heli->IsPathMoveActive() || mMovePathName.IsEmpty())
        return;
    const VisScene_cl& scene = VisScene_cl::Get();
    // An empty name gives a null path without a scene search. The move path's name has been tested
    // above, so this matters for the look and up paths, which may be left out.
    const auto path = [&scene](const VString& name) { return name.IsEmpty() ? nullptr : scene.SearchPath(name.AsChar()); };
    cHeliAI::cPathMoveOrder order;
    order.mMove = path(mMovePathName);
    order.mLook = path(mLookPathName);
    order.mUp = path(mUpPathName);
    order.mStart = mStartPos;
    order.mMoveSpeed = mMoveSpeed;
    order.mAcceleration = mAccelSpeed;
    // The order takes the angle in degrees, as edited, while SetLookDirection in MessageFunction
    // is given radians.
    order.mLookDirectionDegrees = mLookAngle;
    order.mLookMode = mLook3D != 0;
    order.mTurnPhysicsOff = true;
    order.mFlyTime = mFlyTime;
    order.mSmoothTime = mSmoothTime;
    order.mCurveBlendTime = -1.0f;
    heli->StartMoveOnPath(order);
    heli->SetPreviewParameter(std::clamp(mStartPos, 0.0f, 1.0f));
    heli->SetEditorPreview(true);
}

void cMoveCurveEditor::MessageFunction(int id, intptr_t paramA, intptr_t paramB)
{
    VisBaseEntity_cl::MessageFunction(id, paramA, paramB);
    cHeliAI* heli = GetHeli();
    // For this message paramA carries the address of the property's name, so zero has to be ruled
    // out before the cast. Without a helicopter the edit needs no forwarding: the next order reads
    // the fields anyway.
    if (id != VIS_MSG_EDITOR_PROPERTY_CHANGED || paramA == 0 || !heli)
        return;
    const char* name = reinterpret_cast<const char*>(paramA);
    // Names are compared without regard to case, unlike the object keys in the think function.
    const auto is = [name](const char* property) { return strcasecmp(name, property) == 0; };
    if (is("mUnitKey") || is("mMovePathName") || is("mLookPathName") || is("mUpPathName"))
    {
        // The next think starts anew with the new helicopter or paths.
        heli->GetPathMove().Reset();
        heli->SetEditorPreview(false);
        // Clearing the handle makes the next think search by mUnitKey again. Without that, a
        // changed key would go on steering the old helicopter.
        mHeli.Clear();
        return;
    }
    cHeliPathMove& move = heli->GetPathMove();
    // With no move running, the edited value simply waits in its field until the think function
    // builds an order.
    if (!move.IsActive())
        return;
    // Only the property that changed is passed on, so the running flight goes on with its other
    // settings. Fly time and smooth time go together, whichever was edited. An angle of 90 degrees
    // is passed as about 1.5708.
    if (is("mMoveSpeed"))
        move.SetSpeed(mMoveSpeed, 0.0f);
    else if (is("mAccelSpeed"))
        move.SetAcceleration(mAccelSpeed);
    else if (is("mStartPos"))
        heli->SetPreviewParameter(std::isfinite(mStartPos) ? std::clamp(mStartPos, 0.0f, 1.0f) : 0.0f);
    else if (is("mFlyTime") || is("mSmoothTime"))
        move.SetFlyTime(mFlyTime, mSmoothTime);
    else if (is("mLook3D"))
        move.SetLookMode(mLook3D != 0);
    else if (is("mLookAngle"))
        move.SetLookDirection(mLookAngle * 0.017453292519943295f);
}
