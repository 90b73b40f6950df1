#pragma once

#include <cstdint>
#include <vector>

class IVInputDevice;

// How one binding reads its control.
struct VInputOptions
{
    float mDeadZone = 0.0f;     // value bindings: a magnitude at or below it reads 0
    bool mOnce = false;         // single hit: reads 1 once per press, at the first read while held
    int mAlternative = -1;      // -1: the next free alternative

    static VInputOptions Value(float deadZone, int alternative = -1) { return {deadZone, false, alternative}; }
    static VInputOptions Once(int alternative = -1) { return {0.0f, true, alternative}; }
};

// Numbered triggers, each bound to up to a fixed number of alternative controls.
// A trigger's value is that of its strongest alternative (the first on a tie). The
// map reads devices it does not own: they must outlive it.
class VInputMap
{
public:
    VInputMap(int triggerCount, int alternativeCount);

    int GetTriggerCount() const { return mTriggerCount; }
    int GetAlternativeCount() const { return mAlternativeCount; }

    // Binds a control of the device; a control value may carry 0xFF in its top byte.
    // Returns the alternative used, or -1 when refused: trigger or alternative out of
    // range, every alternative taken, or a control the device does not have. A press
    // held while the binding is made does not count as a single hit.
    int MapTrigger(int trigger, IVInputDevice& device, unsigned int control, const VInputOptions& options = {});
    // Two controls read as one axis: the positive control's value minus the negative's.
    int MapTriggerAxis(int trigger, IVInputDevice& device, unsigned int negativeControl, unsigned int positiveControl,
                       const VInputOptions& options = {});
    void UnmapTrigger(int trigger);
    bool IsMapped(int trigger) const;

    // The trigger's value now; 0 for a trigger out of range or without bindings.
    // Reading consumes single hits, so it is not const.
    float GetTrigger(int trigger);

private:
    struct cBinding
    {
        IVInputDevice* mDevice = nullptr;   // null: the alternative is free
        int mPositive = -1;
        int mNegative = -1;                 // -1 unless an axis
        float mDeadZone = 0.0f;
        bool mOnce = false;
        uint32_t mSeenPositivePresses = 0;  // press counts at the last read
        uint32_t mSeenNegativePresses = 0;
    };

    int Bind(int trigger, IVInputDevice& device, int negative, int positive, const VInputOptions& options);
    static float ReadHit(const IVInputDevice& device, int control, uint32_t& seenPresses);
    cBinding* Slot(int trigger, int alternative);

    int mTriggerCount = 0;
    int mAlternativeCount = 0;
    std::vector<cBinding> mBindings;    // trigger-major: all alternatives of trigger 0 first
};
