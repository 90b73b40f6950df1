/*
 * Runs four independent kinds of level atmosphere from per-step calls: a camera-bound particle
 * effect, one nature sound with three blended parameters, effects toggled by vision mode, and
 * timed spawns at points drawn in advance. Setters mostly store what is wanted, and the update
 * methods act on it. Flicker, effect spawns, area points and spawn intervals all draw from the one
 * generator, so adding or reordering a draw shifts every later one. StartLevel must run before the
 * nature heights mean anything, and Reset brings all four parts back to idle.
 */
#include "mission/cLevelAmbience.h"

#include "ai/nav/cAiArea.h"
#include "core/MathUtils.h"
#include "core/cSettingsGroup.h"
#include "physics/cEffectSystem.h"

#include "Vision/VisError_cl.h"
#include "Vision/VPrintableText.h"

#include <algorithm>
#include <cmath>

namespace
{
// Indexed by eNatureParameter, so the order must match the enumerators.
constexpr const char* NATURE_PARAMETER_NAMES[cLevelAmbience::NATURE_COUNT] = {"dust", "river", "ocean"};

// NaN fails the first comparison and comes out as 0, so a bad height silences a parameter instead
// of reaching the sound.
float Clamp01(float value) { return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f; }

// Where the height stands between the two bounds, unclamped; bounds that meet act as a
// step at that height instead of dividing by nothing.
float Ramp(float value, float low, float high)
{
    // With bounds 20 and 60 a value of 30 gives 0.25. Swapped bounds simply reverse the slope: 60
    // and 20 give 0.75 for the same value.
    const float span = high - low;
    if (span == 0.0f)
        return value >= low ? 1.0f : 0.0f;
    return (value - low) / span;
}

void ReadHeight(const cSettingsGroup* sound, const char* key, float& out)
{
    // A missing settings group, a missing key or a non-finite number leaves the caller's value in
    // place.
    float value = 0.0f;
    if (sound && sound->GetFloat(key, &value) && std::isfinite(value))
        out = value;
}
}

cLevelAmbience::cLevelAmbience() : mRandom(RANDOM_SEED)
{
    for (int i = 0; i < NATURE_COUNT; ++i)
        mNatureParameters[i] = cSoundParameter(NATURE_PARAMETER_NAMES[i], &mNatureSound);
}

void cLevelAmbience::StartLevel(const cSettingsGroup* sound)
{
    // The generator is seeded after the clean-up, so each level start begins the same random
    // sequence. The heights go back to zero before reading, so a key this level lacks does not
    // keep the previous level's number.
    Reset();
    mRandom.Seed(RANDOM_SEED);
    mNatureHeights = cNatureHeights();
    ReadHeight(sound, "DustMinVolumeHeight", mNatureHeights.mDustMin);
    ReadHeight(sound, "DustMaxVolumeHeight", mNatureHeights.mDustMax);
    ReadHeight(sound, "RiverMinVolumeHeight", mNatureHeights.mRiverMin);
    ReadHeight(sound, "RiverMaxVolumeHeight", mNatureHeights.mRiverMax);
    ReadHeight(sound, "OceanMinVolumeHeight", mNatureHeights.mOceanMin);
    ReadHeight(sound, "OceanMaxVolumeHeight", mNatureHeights.mOceanMax);
    ReadHeight(sound, "RiverDepth", mNatureHeights.mRiverDepth);
    ReadHeight(sound, "OceanDepth", mNatureHeights.mOceanDepth);
}

void cLevelAmbience::Reset()
{
    // With the name empty the next camera update spawns nothing, and the zero alpha further down
    // makes a later effect fade in from invisible.
    mCameraEffectName.Reset();
    EndCameraEffect();
    mCameraEffectFixedIntensity = mCameraEffectFixedDirection = mCameraEffectMeshEmitter = false;
    // A remainder by 1 is always 0, so period 1 with value 0 matches on every step and the flicker
    // colour, white here, is applied each time.
    mCameraEffectFlickerPeriod = 1;
    mCameraEffectFlickerValue = 0;
    mCameraEffectFlickerColor = mCameraEffectColor = VColorRef(255, 255, 255);
    mCameraEffectAlpha = 0.0f;
    mNatureSound.Stop();
    for (cSoundParameter& parameter : mNatureParameters)
        parameter.SetValue(0.0f);
    // The effects are told to finish before the list drops its references to them.
    for (cFlirEffect& flir : mFlirEffects)
        if (flir.mEffect)
            flir.mEffect->SetFinished();
    mFlirEffects.clear();
    mAreaEffects.clear();
}

// ---- Camera effect

void cLevelAmbience::SetCameraEffect(const char* path, bool fixedIntensity, bool fixedDirection, bool meshEmitter)
{
    // Only the request is stored; spawning or ending happens in UpdateCameraEffect. A null path
    // counts as empty.
    mCameraEffectName = path ? path : "";
    mCameraEffectFixedIntensity = fixedIntensity;
    mCameraEffectFixedDirection = fixedDirection;
    mCameraEffectMeshEmitter = meshEmitter;
}

void cLevelAmbience::SetCameraEffectParameter(int flickerValue, int flickerPeriod, VColorRef flickerColour)
{
    // The colour is taken over only on a step whose random remainder equals flickerValue. With
    // period 10 and value 3 that is about one step in ten, and a value outside 0 to 9 never
    // matches. A colour taken over stays until a later match replaces it.
    mCameraEffectFlickerValue = flickerValue;
    mCameraEffectFlickerPeriod = flickerPeriod;
    mCameraEffectFlickerColor = flickerColour;
}

void cLevelAmbience::EndCameraEffect()
{
    // The emitter link is cut first, so an effect that is ending no longer refers to the player's
    // unit. Clearing the pointers lets the next update spawn afresh.
    for (VSmartPtr<VisParticleEffect_cl>* effect : {&mCameraEffect, &mCameraEffectMesh})
    {
        if (*effect)
        {
            (*effect)->SetMeshEmitter(nullptr);
            (*effect)->SetFinished();
        }
        *effect = nullptr;
    }
}

// One call is one step of the fade, whatever time has passed, so the caller's rate sets the fade's
// speed. Without a camera everything stays as it was, including the alpha.
void cLevelAmbience::UpdateCameraEffect(const cCameraView& view)
{
    if (!view.mHasCamera)
        return;
    if (mCameraEffectName.IsEmpty())
    {
        if (mCameraEffect || mCameraEffectMesh)
            EndCameraEffect();
        return;
    }
    // A period of 0 or less means no flicker (a remainder by it would be undefined).
    if (mCameraEffectFlickerPeriod > 0 &&
        static_cast<int>(mRandom.NextUInt32() % static_cast<uint32_t>(mCameraEffectFlickerPeriod)) ==
            mCameraEffectFlickerValue)
        mCameraEffectColor = mCameraEffectFlickerColor;

    const VisVector_cl orientation =
        DirectionToEuler(mCameraEffectFixedDirection ? VisVector_cl(1.0f, 0.0f, 0.0f) : view.mViewDirection);
    cEffectSystem& effects = cEffectSystem::Get();
    if (!mCameraEffect)
        mCameraEffect =
            effects.SpawnParticleEffect(mCameraEffectName.AsChar(), view.mPosition, orientation, 1.0f, mRandom);
    // The mesh variant is a second instance of the same effect that emits from the player's unit;
    // it runs beside the camera's instance, not instead of it.
    if (mCameraEffectMeshEmitter && !mCameraEffectMesh)
    {
        mCameraEffectMesh =
            effects.SpawnParticleEffect(mCameraEffectName.AsChar(), view.mPosition, orientation, 1.0f, mRandom);
        if (mCameraEffectMesh)
            mCameraEffectMesh->SetMeshEmitter(view.mPlayerUnit);
    }
    // When the spawn gave nothing the fade does not advance, and the next step tries again.
    if (!mCameraEffect)
        return;

    const float intensity = mCameraEffectFixedIntensity || view.mOverlayHidden
                                ? 100.0f
                                : std::clamp(std::isfinite(view.mSpeedPercent) ? view.mSpeedPercent : 0.0f, 0.0f, 100.0f);
    // Turns percent into alpha: 100 becomes 255 and 40 becomes 102.
    const float target = intensity * 2.55f;
    // The max and min stop the fade exactly on the target instead of swinging around it. A full
    // fade in from 0 to 255 takes 128 steps, a full fade out 64.
    if (mCameraEffectAlpha > target)
        mCameraEffectAlpha = std::max(target, mCameraEffectAlpha - FADE_OUT_PER_STEP);
    else if (mCameraEffectAlpha < target)
        mCameraEffectAlpha = std::min(target, mCameraEffectAlpha + FADE_IN_PER_STEP);
    // The cast below needs this range: converting a float that does not fit into uint8_t is
    // undefined.
    mCameraEffectAlpha = std::clamp(mCameraEffectAlpha, 0.0f, 255.0f);
    mCameraEffectColor.SetAlpha(static_cast<uint8_t>(mCameraEffectAlpha));
    for (VisParticleEffect_cl* effect : {mCameraEffect.GetPtr(), mCameraEffectMesh.GetPtr()})
    {
        if (!effect)
            continue;
        effect->SetPosition(view.mPosition);
        effect->SetOrientationAngles(orientation);
        effect->SetColor(mCameraEffectColor);
    }
    // The unit may have gone since the last step; the mesh follows whatever flies now.
    if (mCameraEffectMesh)
        mCameraEffectMesh->SetMeshEmitter(view.mPlayerUnit);
}

// ---- Nature sound

void cLevelAmbience::ComputeNatureParameters(const cNatureHeights& heights, float height, float ground, float water,
                                             float (&out)[NATURE_COUNT])
{
    // Dust is measured from the ground, river and ocean from the water surface. The ramps stay
    // unclamped because the branches below weight them first. The sign and size of aboveWater pick
    // the zone: positive is dry land, negative is ground under water, so the two depth settings
    // are negative numbers.
    const float dust = Ramp(height - ground, heights.mDustMin, heights.mDustMax);
    const float river = Ramp(height - water, heights.mRiverMin, heights.mRiverMax);
    const float ocean = Ramp(height - water, heights.mOceanMin, heights.mOceanMax);
    const float aboveWater = ground - water;
    // Dry land, and also the fallback when the ground or water height is not finite.
    if (!std::isfinite(aboveWater) || aboveWater > 0.0f)
    {
        out[NATURE_DUST] = Clamp01(dust);
        out[NATURE_RIVER] = 0.0f;
        out[NATURE_OCEAN] = 0.0f;
    }
    else if (aboveWater > heights.mRiverDepth)
    {
        // f runs from 0 at the shore to 1 at RiverDepth. With RiverDepth -4 and aboveWater -1 it
        // is 0.25, so a dust ramp of 0.4 gives 0.25 + 0.4 * 0.75 = 0.55 and a river ramp of 0.8
        // gives 0.2. RiverDepth is below 0 whenever this branch is reached, so the division has no
        // zero case.
        const float f = aboveWater / heights.mRiverDepth;
        out[NATURE_DUST] = f + Clamp01(dust * (1.0f - f));
        out[NATURE_RIVER] = Clamp01(f * river);
        out[NATURE_OCEAN] = 0.0f;
    }
    else if (aboveWater > heights.mOceanDepth)
    {
        // Here f moves the weight from river to ocean: with depths -4 and -10 and aboveWater -7 it
        // is 0.5, so each ramp counts half. The branch needs OceanDepth strictly below RiverDepth,
        // which keeps the divisor from being 0.
        const float f = (aboveWater - heights.mRiverDepth) / (heights.mOceanDepth - heights.mRiverDepth);
        out[NATURE_DUST] = f;
        out[NATURE_RIVER] = Clamp01((1.0f - f) * river);
        out[NATURE_OCEAN] = Clamp01(f * ocean);
    }
    else
    {
        out[NATURE_DUST] = 1.0f;
        out[NATURE_RIVER] = 0.0f;
        out[NATURE_OCEAN] = Clamp01(ocean);
    }
}

void cLevelAmbience::UpdateNatureSound(const char* eventName, const VisVector_cl* reference, float ground, float water,
                                       const VisVector_cl& listener)
{
    // Starting is tried on every call until the sound runs; once it does, a different event name
    // has no effect here.
    if (!mNatureSound.IsStarted() && eventName && eventName[0] != '\0')
        mNatureSound.Start(eventName);
    float values[NATURE_COUNT] = {0.0f, 0.0f, 0.0f};
    if (reference)
        ComputeNatureParameters(mNatureHeights, reference->z, ground, water, values);
    // The sound sits at the listener, while its parameters come from the reference's height.
    mNatureSound.SetPosition(listener);
    for (int i = 0; i < NATURE_COUNT; ++i)
        mNatureParameters[i].SetValue(values[i]);
}

float cLevelAmbience::GetNatureParameter(int parameter) const
{
    return parameter >= 0 && parameter < NATURE_COUNT ? mNatureParameters[parameter].GetValue() : 0.0f;
}

// ---- Vision-mode effects

void cLevelAmbience::AddFlirEffect(VisParticleEffect_cl* effect, int visionMask, int topMode)
{
    if (!effect)
        return;
    if (static_cast<int>(mFlirEffects.size()) >= MAX_FLIR_EFFECTS)
    {
        VisError_cl::Get().Warning("PlayFlirEffect: %d vision-mode effects already run; %s is not kept",
                                   MAX_FLIR_EFFECTS, VPrintableText(effect->GetFileName()).c_str());
        // An effect that cannot be listed is finished, because nothing would switch its visibility
        // when the mode changes.
        effect->SetFinished();
        return;
    }
    cFlirEffect flir;
    flir.mEffect = effect;
    flir.mVisionMask = visionMask;
    mFlirEffects.push_back(flir);
    // Mask 5 has bits 0 and 2, so it shows in modes 0 and 2. The range check comes first because
    // shifting by a negative amount or by 32 and more is undefined.
    effect->SetVisible(topMode >= 0 && topMode < 32 && (visionMask & (1 << topMode)) != 0);
}

// Must be called again at each mode change: AddFlirEffect sets the visibility only for the mode at
// the time of adding.
void cLevelAmbience::ApplyFlirEffectVisibility(int topMode)
{
    const bool inRange = topMode >= 0 && topMode < 32;
    for (cFlirEffect& flir : mFlirEffects)
        if (flir.mEffect)
            flir.mEffect->SetVisible(inRange && (flir.mVisionMask & (1 << topMode)) != 0);
}

// ---- Area effects

bool cLevelAmbience::AddAreaEffect(const char* path, const cRefTargetEntity* area, int count, float minInterval,
                                   float maxInterval, const VisVector_cl& orientation, bool flag)
{
    if (!path || path[0] == '\0')
        return false;
    if (static_cast<int>(mAreaEffects.size()) >= MAX_AREA_EFFECTS)
    {
        VisError_cl::Get().Warning("CreateEffectsInArea: %d area effects already run; %s refused", MAX_AREA_EFFECTS,
                                   VPrintableText(path).c_str());
        return false;
    }
    if (count > MAX_AREA_EFFECT_POINTS)
    {
        VisError_cl::Get().Warning("CreateEffectsInArea: %d effects asked, at most %d spawn", count,
                                   MAX_AREA_EFFECT_POINTS);
        count = MAX_AREA_EFFECT_POINTS;
    }
    cAreaEffect record;
    record.mEffectName = path;
    record.mArea = area ? cEntityHandle(area) : cEntityHandle(-1, -1);
    record.mCount = count;
    // A non-finite maximum falls back to the minimum, which makes the interval constant.
    record.mMinInterval = std::isfinite(minInterval) ? minInterval : 0.0f;
    record.mMaxInterval = std::isfinite(maxInterval) ? maxInterval : record.mMinInterval;
    record.mOrientation = orientation;
    record.mFlag = flag;
    // With no area, or a count of 0 or less, no points are drawn. The record is still added and
    // the call returns true; UpdateAreaEffects then sweeps it out.
    record.mRemaining = count;
    if (area && count > 0)
        DrawAreaPoints(*area, count, record.mPoints);
    mAreaEffects.push_back(std::move(record));
    return true;
}

// The area's own random points; a shape without them (cross, rings, paths) gives none, so the
// record ends without a spawn. An entity that is no area stands for its own place. Drawn from
// the ambience's stream: a level's smoke leaves the units' random choices as they were.
void cLevelAmbience::DrawAreaPoints(const cRefTargetEntity& entity, int count, std::vector<VisVector_cl>& points)
{
    if (const auto* area = dynamic_cast<const cAiArea*>(&entity))
    {
        (void)area->GetRandomPoints(count, true, points, mRandom);
        return;
    }
    points.assign(static_cast<size_t>(count), entity.GetPosition());
}

void cLevelAmbience::UpdateAreaEffects(float stepSeconds)
{
    // Each record spawns at most one effect per call, taking its points from the back of the list.
    for (cAreaEffect& record : mAreaEffects)
    {
        if (!record.mArea.Get())
        {
            record.mRemaining = -1;   // marked: swept below
            continue;
        }
        // The timer starts at 0, so the first update with a positive step already spawns.
        record.mTimeToNext -= stepSeconds;
        if (record.mTimeToNext >= 0.0f)
            continue;
        // Points are checked as well as the counter, since an area may yield fewer than asked. The
        // test comes after the timer, so a used-up record waits out one more interval before it
        // goes.
        if (record.mRemaining <= 0 || record.mPoints.empty())
        {
            record.mRemaining = -1;
            continue;
        }
        (void)cEffectSystem::Get().SpawnParticleEffect(record.mEffectName.AsChar(), record.mPoints.back(),
                                                       record.mOrientation, 1.0f, mRandom);
        record.mPoints.pop_back();
        --record.mRemaining;
        // With intervals 2 and 5 a draw of 0.5 gives 3.5 seconds. The timer is set anew, so time
        // overrun by the last step is not carried over.
        record.mTimeToNext = record.mMinInterval + mRandom.NextFloat() * (record.mMaxInterval - record.mMinInterval);
    }
    // Erasing waits until the loop is over, as removing inside it would invalidate its iterators.
    // A record at 0 stays; only negative counters are swept.
    mAreaEffects.erase(std::remove_if(mAreaEffects.begin(), mAreaEffects.end(),
                                      [](const cAreaEffect& record) { return record.mRemaining < 0; }),
                       mAreaEffects.end());
}

int cLevelAmbience::GetAreaEffectPointsLeft(int index) const
{
    return index >= 0 && index < GetAreaEffectCount() ? static_cast<int>(mAreaEffects[index].mPoints.size()) : 0;
}
