#pragma once
#include "entities/cControlCurve.h"
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"

#include "Vision/VisVector_cl.h"

#include <cstdint>

class cAiUnit;

// The fade every impulse slot starts with: full push at first, easing off towards the end.
inline constexpr cControlCurve IMPULSE_DEFAULT_CURVE({0.0f, 20.0f, 39.0f, 54.0f, 66.0f, 77.0f, 86.0f, 94.0f, 99.0f,
                                                      100.0f, 100.0f});

// One push of an impulse component.
struct cImpulseSlot
{
    bool IsActive() const { return mTimeLeft > 0.0f; }

    float mDuration = 1.0f;                     // seconds
    float mTimeLeft = 0.0f;                     // seconds; active while above 0
    float mDirection[3] = {0.0f, 0.0f, 0.0f};   // unit length; the raw vector when refused
    float mW = 1.0f;                            // fourth component of the start vector, kept only
    float mMagnitude = 0.0f;
    cControlCurve mCurve = IMPULSE_DEFAULT_CURVE;
    VisVector_cl mForce{0.0f, 0.0f, 0.0f, 1.0f};    // this step's push
    bool mKind = false;                         // which of the unit's two sums it feeds
};

// Pushes on a unit that fade out over a short time, up to six at once. The unit creates the
// component on its first push; the component removes itself in the first step that finds
// every push faded. The unit reads the two sums each step.
class cImpulseComponent : public tComponentRecord2<cAiUnit>
{
public:
    static constexpr int SLOT_COUNT = 6;

    // Starts a push in the first free slot; a seventh concurrent push is dropped. A vector
    // shorter than 0.001 or a duration not above 0 leaves the slot idle. The length is
    // clamped to [smallest, largest]. Without a curve the slot keeps the one it has.
    void AddImpulse(const VisVector_cl& vector, float duration, bool kind, const cControlCurve* curve,
                    float largestMagnitude, float smallestMagnitude);

    VisVector_cl GetForce(bool kind) const;     // summed over the active pushes of that kind
    bool HasFreshImpulse() const;               // a push started within the last step

    void Update(float dtSeconds);

    const cImpulseSlot& GetSlot(int slot) const { return mSlots[slot]; }

protected:
    // Fades the pushes by the step; true when the last one has just faded (the record goes).
    bool StepPushes(float dtSeconds);

private:
    cImpulseSlot mSlots[SLOT_COUNT];
    uint32_t mActiveCount = 0;      // active at the last update plus pushes since; 0 when fresh
};

extern template class tComponentManager2<cImpulseComponent>;
