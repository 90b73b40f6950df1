#pragma once

#include "ui/cMenuControl.h"
#include "ui/tMenuAnimator.h"

// A number from 0 to 1 for the script (a slider's position), animated like a property.
class cMenuValue : public cMenuControl
{
    V_DECLARE_DYNCREATE(cMenuValue)

public:
    cMenuValue();
    void Update() override;
    // Set at once it is kept within [0, 1]; an animated target is not.
    void SetValue(float value, float time = 0.0f, const char* script = nullptr, int loop = LOOP_NONE);
    float GetValue() const { return mValue; }

private:
    float mValue = 0.0f;
    tMenuAnimator<float> mAnimator;
};
