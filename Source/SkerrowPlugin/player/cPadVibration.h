#pragma once

#include "core/tGlobalInstance.h"

// Pad vibration as the game flow sees it before pads exist: one global object
// outside the editor, updated once a step.
class cPadVibration : public tGlobalInstance<cPadVibration>
{
public:
    void Update()
    {
        if (mTimeLeft > 0.0f)
            mTimeLeft -= 0.05f;
    }
    // Both motors at these strengths (0..1) for `seconds`; the last request wins.
    void Start(float lowMotor, float highMotor, float seconds)
    {
        mLowMotor = lowMotor;
        mHighMotor = highMotor;
        mTimeLeft = seconds;
        ++mStartCount;
    }
    float GetLowMotor() const { return mLowMotor; }
    float GetHighMotor() const { return mHighMotor; }
    bool IsRunning() const { return mTimeLeft > 0.0f; }
    int GetStartCount() const { return mStartCount; }

private:
    float mLowMotor = 0.0f;
    float mHighMotor = 0.0f;
    float mTimeLeft = 0.0f;
    int mStartCount = 0;
};
