/*
 * Holds the settings of a headless light: an accepted change is stored in a field and then written
 * to VRecorder under the light's number, so log lines can be matched to one light. Lights come
 * from VisGame_cl::CreateLight, join a shared live list in the constructor and leave it in the
 * destructor; GetLiveCount and GetLive read that list. Setters for amounts such as radius or
 * intensity test the value first and return before both the store and the record, so a refused
 * call leaves no trace in the log.
 */
#include "Vision/VisLightSource_cl.h"

#include "Vision/VLiveList.h"

#include "Vision/VModule.h"
#include "Vision/VRecorder.h"
#include "Vision/VisGame_cl.h"

#include <atomic>
#include <cmath>

V_IMPLEMENT_DYNAMIC(VisLightSource_cl, VisObject3D_cl, &gEngineModule)

namespace
{
// Built on first use, so a light constructed during another file's static initialisation still
// finds a working list.
VLiveList<VisLightSource_cl>& LiveList()
{
    // Never destroyed: objects held by other statics leave it during exit.
    static auto* list = new VLiveList<VisLightSource_cl>();
    return *list;
}
// Only counts up, so a destroyed light's number is not handed out again; atomic, so lights made on
// two threads get different numbers.
std::atomic<int> gLightsMade{0};

// NaN and infinity fail the first test, negatives the second. 0 passes, so a radius or intensity
// of 0 is accepted.
bool IsUsableAmount(float value) { return std::isfinite(value) && value >= 0.0f; }

}

VisLightSource_cl* VisGame_cl::CreateLight(const VisVector_cl& position, int type, float radius)
{
    return new VisLightSource_cl(type, position, radius);
}

// A refused radius falls back to 0 here, while SetRadius keeps the old value: at this point there
// is none to keep.
VisLightSource_cl::VisLightSource_cl(int type, const VisVector_cl& position, float radius)
    : mType(type)
    , mNumber(++gLightsMade)
    , mRadius(IsUsableAmount(radius) ? radius : 0.0f)
{
    SetPosition(position);
    LiveList().Add(this);
    VRecorder::Record("Light %d Create type %d at (%.2f %.2f %.2f) radius %.2f", mNumber, mType, position.x, position.y,
                      position.z, mRadius);
}

VisLightSource_cl::~VisLightSource_cl()
{
    // Unlisted first, so GetLive no longer finds this light while its fields and base are torn
    // down.
    LiveList().Remove(this);
    VRecorder::Record("Light %d Destroy", mNumber);
}

void VisLightSource_cl::SetColor(VColorRef color)
{
    mColor = color;
    VRecorder::Record("Light %d SetColor %u %u %u %u", mNumber, color.GetRed(), color.GetGreen(), color.GetBlue(),
                      color.GetAlpha());
}

void VisLightSource_cl::SetRadius(float radius)
{
    if (!IsUsableAmount(radius))
        return;
    mRadius = radius;
    VRecorder::Record("Light %d SetRadius %.2f", mNumber, radius);
}

void VisLightSource_cl::SetIntensity(float intensity)
{
    if (!IsUsableAmount(intensity))
        return;
    mIntensity = intensity;
    VRecorder::Record("Light %d SetIntensity %.2f", mNumber, intensity);
}

void VisLightSource_cl::SetVisibleBitmask(uint32_t mask)
{
    mVisibleBitmask = mask;
    VRecorder::Record("Light %d SetVisibleBitmask 0x%08X", mNumber, mask);
}

void VisLightSource_cl::SetMultiplier(float multiplier)
{
    if (!IsUsableAmount(multiplier))
        return;
    mMultiplier = multiplier;
    VRecorder::Record("Light %d SetMultiplier %.2f", mNumber, multiplier);
}

void VisLightSource_cl::SetUseCorona(bool on)
{
    mUseCorona = on;
    VRecorder::Record("Light %d SetUseCorona %d", mNumber, on ? 1 : 0);
}

void VisLightSource_cl::SetCoronaScale(float scale)
{
    if (!IsUsableAmount(scale))
        return;
    mCoronaScale = scale;
    VRecorder::Record("Light %d SetCoronaScale %.2f", mNumber, scale);
}

void VisLightSource_cl::SetCoronaScaleMode(int mode)
{
    mCoronaScaleMode = mode;
    VRecorder::Record("Light %d SetCoronaScaleMode %d", mNumber, mode);
}

void VisLightSource_cl::SetProjectionAngle(float angleDeg)
{
    // 0 and 179.9 are accepted; 180 is refused and the previous angle stays.
    if (!IsUsableAmount(angleDeg) || angleDeg >= 180.0f)
        return;
    mProjectionAngleDeg = angleDeg;
    VRecorder::Record("Light %d SetProjectionAngle %.2f", mNumber, angleDeg);
}

void VisLightSource_cl::SetFadeDistances(float nearDistance, float farDistance)
{
    // The pair is taken or refused as a whole: (10, 5) changes neither distance, while (5, 5) is
    // accepted.
    if (!IsUsableAmount(nearDistance) || !IsUsableAmount(farDistance) || nearDistance > farDistance)
        return;
    mFadeNear = nearDistance;
    mFadeFar = farDistance;
    VRecorder::Record("Light %d SetFadeDistances %.2f %.2f", mNumber, nearDistance, farDistance);
}

void VisLightSource_cl::SetProjectionTexture(const char* textureName)
{
    // Null is stored as the empty name, and the record prints the stored copy, so a null pointer
    // never reaches %s.
    mProjectionTexture = textureName ? textureName : "";
    VRecorder::Record("Light %d SetProjectionTexture %s", mNumber, mProjectionTexture.AsChar());
}

void VisLightSource_cl::SetInfluenceFlags(uint32_t flags)
{
    mInfluenceFlags = flags;
    VRecorder::Record("Light %d SetInfluenceFlags %u", mNumber, flags);
}

void VisLightSource_cl::SetUseLensFlares(bool on)
{
    mUseLensFlares = on;
    VRecorder::Record("Light %d SetUseLensFlares %d", mNumber, on ? 1 : 0);
}

void VisLightSource_cl::SetAttenuationTexture(const char* textureName)
{
    mAttenuationTexture = textureName ? textureName : "";
    VRecorder::Record("Light %d SetAttenuationTexture %s", mNumber, mAttenuationTexture.AsChar());
}

void VisLightSource_cl::SetColorAnimation(const char* curveName, float curveLength, float phase)
{
    mColorCurve = curveName ? curveName : "";
    // Unlike the amount setters, a non-finite number is replaced by its default and the call still
    // takes effect. Only finiteness is tested, so a zero or negative length is stored as given.
    mColorCurveLength = std::isfinite(curveLength) ? curveLength : 1.0f;
    mColorCurvePhase = std::isfinite(phase) ? phase : 0.0f;
    VRecorder::Record("Light %d SetColorAnimation %s %.2f %.2f", mNumber, mColorCurve.AsChar(), mColorCurveLength,
                      mColorCurvePhase);
}

bool VisLightSource_cl::AttachToObject(VisObject3D_cl* parent, const VisVector_cl& localPosition,
                                       const VisMatrix3x3_cl& localRotation)
{
    // The base class decides whether the link is allowed; a refused attachment returns before the
    // record, so it does not show in the log.
    if (!AttachAtLocalPlacement(parent, localPosition, localRotation))
        return false;
    VRecorder::Record("Light %d Attach at (%.2f %.2f %.2f)", mNumber, localPosition.x, localPosition.y, localPosition.z);
    return true;
}

int VisLightSource_cl::GetLiveCount() { return LiveList().GetCount(); }
VisLightSource_cl* VisLightSource_cl::GetLive(int index) { return LiveList().Get(index); }
