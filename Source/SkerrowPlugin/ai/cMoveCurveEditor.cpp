/*
 * Registers an entity that names a unit and three paths by object key, together with the flight
 * numbers the editor shows for them. Its archive record is the base entity's followed by the four
 * keys, and saving and loading walk through it in the same order. Loading goes through local
 * strings, so the keys change together or not at all.
 */
#include "ai/cMoveCurveEditor.h"

#include "SkerrowModule.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"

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
        // The order is unit, move, look, up. The record has no field names, so a change here needs
        // the same change in the read below, or a key lands in the wrong member.
        archive << mUnitKey << mMovePathName << mLookPathName << mUpPathName;
        return;
    }
    if (archive.HasError())
        return;
    VString unitKey;
    VString movePathName;
    VString lookPathName;
    VString upPathName;
    // The four reads are chained and checked once afterwards; a failure in any of them leaves the
    // old keys in place.
    archive >> unitKey >> movePathName >> lookPathName >> upPathName;
    if (archive.HasError())
        return;
    mUnitKey = unitKey;
    mMovePathName = movePathName;
    mLookPathName = lookPathName;
    mUpPathName = upPathName;
}
