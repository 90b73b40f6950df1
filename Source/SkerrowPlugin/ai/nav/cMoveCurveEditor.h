#pragma once
#include "Vision/VString.h"
#include "Vision/VisBaseEntity_cl.h"
#include "entities/cEntityHandle.h"

#include <cstdint>

class cHeliAI;

// The level editor's tester of scripted path flight: flies a helicopter along a move,
// a look and an up path to preview a flight. The scene owns it.
class cMoveCurveEditor : public VisBaseEntity_cl
{
    V_DECLARE_DYNCREATE(cMoveCurveEditor)
    V_DECLARE_VARTABLE(cMoveCurveEditor)

public:
    cMoveCurveEditor() = default;

    // The object keys of the helicopter and its paths; the flight values are the editor's.
    void Serialize(VArchive& archive) override;

    // Editor variables.
    int mActive = 0;
    VString mUnitKey;
    VString mMovePathName;
    VString mLookPathName;
    VString mUpPathName;
    float mStartPos = 0.0f;                       // on the curve, 0 to 1
    float mMoveSpeed = 300.0f;
    float mAccelSpeed = 250.0f;
    float mFlyTime = -1.0f;                       // seconds for the whole curve when positive
    float mSmoothTime = 0.0f;
    float mLookAngle = 0.0f;                      // degrees off the nose towards the target
    int mLook3D = 1;

    // Inside the editor: finds the helicopter by its key and starts the preview flight; the
    // flight values apply at once as they are edited.
    void EditorThinkFunction() override;
    void MessageFunction(int id, intptr_t paramA, intptr_t paramB) override;
    cHeliAI* GetHeli() const;

private:
    uint8_t mInitialised = 0;
    cEntityHandle mHeli;
};
