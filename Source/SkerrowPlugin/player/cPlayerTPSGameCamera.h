#pragma once
#include "Vision/VisVector_cl.h"

// The third-person camera of a local player, as the entities see it before cameras exist:
// its position, its shake base values, and the shakes it was asked for.
class cPlayerTPSGameCamera
{
public:
    const VisVector_cl& GetPosition() const { return mPosition; }
    void SetPosition(const VisVector_cl& position) { mPosition = position; }
    float GetShakeBaseStrength() const { return mShakeBaseStrength; }
    float GetShakeSecondValue() const { return mShakeSecondValue; }
    void SetShakeBase(float strength, float secondValue)
    {
        mShakeBaseStrength = strength;
        mShakeSecondValue = secondValue;
    }
    // The strongest shake asked for wins until the camera plays it.
    void AddShake(float strength, float secondValue)
    {
        if (strength > mPendingShake)
        {
            mPendingShake = strength;
            mPendingShakeSecond = secondValue;
        }
    }
    float GetPendingShake() const { return mPendingShake; }
    float GetPendingShakeSecond() const { return mPendingShakeSecond; }

private:
    VisVector_cl mPosition{0.0f, 0.0f, 0.0f};
    float mShakeBaseStrength = 1.0f;
    float mShakeSecondValue = 1.0f;
    float mPendingShake = 0.0f;
    float mPendingShakeSecond = 0.0f;
};
