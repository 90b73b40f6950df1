#pragma once
#include "Vision/VColorRef.h"
#include "Vision/VString.h"
#include "Vision/VisBaseEntity_cl.h"
#include "entities/cEntityHandle.h"

// A level point that calls a mission script function once, when a player's unit first
// comes within its radius. Created only as the level shape Helper_EventActivator; the
// scene owns it.
class cEventActivator : public VisBaseEntity_cl
{
    V_DECLARE_DYNCREATE(cEventActivator)
    V_DECLARE_VARTABLE(cEventActivator)

public:
    cEventActivator() = default;

    // Once a step: fires when the driving player's unit is strictly closer than the radius
    // (horizontally unless 3-D distance is set), then never thinks again.
    void ThinkFunction() override;
    // The unit that set it off; null before it fired or once that unit is gone.
    VisBaseEntity_cl* GetActivatingPlayer() const;

    // Editor variables.
    int mActive = 0;
    VString mLuaFunctionName;                     // called as "EventActivator_" + this name
    float mRadius = 100.0f;
    VColorRef mDebugDisplayColor{0, 0, 0, 0};     // the editor proposes opaque black
    int mUse3DDistance = 0;                       // else the height difference is ignored, as areas do
    int mUseScriptRPC = 1;                        // kept with the level; every peer calls the function

    cEntityHandle mActivatingUnit;                // empty until the activator fires
};
