/*
 * Runs one animator over mValue, bound again before each use; a zero time clamps, so SetValue(1.5)
 * passes on 1 while SetValue(1.5, 2) aims at 1.5.
 */
#include "ui/cMenuValue.h"

#include "SkerrowModule.h"

#include <algorithm>

V_IMPLEMENT_SERIAL(cMenuValue, VisTypedEngineObject_cl, VTYPE_SCHEMA_NONE, &gSkerrowModule)

cMenuValue::cMenuValue() { mAnimator.Bind(nullptr, &mValue, 0.0f); }

void cMenuValue::Update()
{
    mAnimator.Bind(GetMenuSystem(), &mValue, 0.0f);
    mAnimator.Update();
    cMenuControl::Update();
}

void cMenuValue::SetValue(float value, float time, const char* script, int loop)
{
    mAnimator.Bind(GetMenuSystem(), &mValue, 0.0f);
    mAnimator.Set(time == 0.0f ? std::clamp(value, 0.0f, 1.0f) : value, time, script, loop);
}
