/*
 * Lets numbered triggers be bound to device controls and turns the devices' current state into one
 * number per trigger. Binding checks the control, fills a slot in a flat table and records the
 * press counts of that moment. Reading walks a trigger's slots, asks each bound device for its
 * value or for a new press, and keeps the value of largest magnitude. Single hits depend on the
 * stored press counts, so each read changes what the next one sees.
 */
#include "Vision/VInputMap.h"

#include "Vision/IVInputDevice.h"

#include <algorithm>
#include <cmath>

namespace
{
// Generous beyond any map the game builds; keeps a wrong size from allocating gigabytes.
constexpr int MAX_TRIGGERS = 4096;
constexpr int MAX_ALTERNATIVES = 64;

// Callers may tag a control with 0xFF in the top byte; anything else above the code
// space is no control.
int ControlCode(unsigned int control)
{
    // 0xFF000005 becomes 5 and is then range checked like an untagged code.
    if ((control >> 24) == 0xFFu)
        control &= 0x00FFFFFFu;
    return control < static_cast<unsigned int>(VINPUT_CONTROL_COUNT) ? static_cast<int>(control) : -1;
}
}

// The table is sized from the clamped members, which works because they are declared before it.
// Negative counts become 0 and give a map that refuses every binding.
VInputMap::VInputMap(int triggerCount, int alternativeCount)
    : mTriggerCount(std::clamp(triggerCount, 0, MAX_TRIGGERS))
    , mAlternativeCount(std::clamp(alternativeCount, 0, MAX_ALTERNATIVES))
    , mBindings(static_cast<size_t>(mTriggerCount) * static_cast<size_t>(mAlternativeCount))
{
}

VInputMap::cBinding* VInputMap::Slot(int trigger, int alternative)
{
    if (trigger < 0 || trigger >= mTriggerCount || alternative < 0 || alternative >= mAlternativeCount)
        return nullptr;
    // With 3 alternatives per trigger, trigger 2 and alternative 1 land at 2 * 3 + 1 = 7.
    return &mBindings[static_cast<size_t>(trigger) * mAlternativeCount + alternative];
}

int VInputMap::MapTrigger(int trigger, IVInputDevice& device, unsigned int control, const VInputOptions& options)
{
    const int code = ControlCode(control);
    if (code < 0)
        return -1;
    return Bind(trigger, device, -1, code, options);
}

int VInputMap::MapTriggerAxis(int trigger, IVInputDevice& device, unsigned int negativeControl,
                              unsigned int positiveControl, const VInputOptions& options)
{
    const int negative = ControlCode(negativeControl);
    const int positive = ControlCode(positiveControl);
    // Only the negative control is looked up here; Bind does the same for the positive one.
    if (negative < 0 || positive < 0 || !device.HasControl(negative))
        return -1;
    return Bind(trigger, device, negative, positive, options);
}

int VInputMap::Bind(int trigger, IVInputDevice& device, int negative, int positive, const VInputOptions& options)
{
    // A NaN dead zone would make every comparison against it false, so it is refused before it can
    // be stored.
    if (!device.HasControl(positive) || !std::isfinite(options.mDeadZone))
        return -1;
    int alternative = options.mAlternative;
    if (alternative < 0)
    {
        // Takes the first free slot. If none is free, or the trigger is out of range, this stays
        // -1 and Slot below returns null. An alternative named by the caller is overwritten even
        // when it is in use.
        alternative = -1;
        for (int i = 0; i < mAlternativeCount && alternative < 0; ++i)
            if (const cBinding* slot = Slot(trigger, i); slot && !slot->mDevice)
                alternative = i;
    }
    cBinding* slot = Slot(trigger, alternative);
    if (!slot)
        return -1;
    slot->mDevice = &device;
    slot->mPositive = positive;
    slot->mNegative = negative;
    slot->mDeadZone = std::max(0.0f, options.mDeadZone);
    slot->mOnce = options.mOnce;
    // Only presses after the binding count, so a key still held from the screen
    // before does not fire at once.
    slot->mSeenPositivePresses = device.GetPressCount(positive);
    slot->mSeenNegativePresses = negative >= 0 ? device.GetPressCount(negative) : 0;
    return alternative;
}

void VInputMap::UnmapTrigger(int trigger)
{
    for (int i = 0; i < mAlternativeCount; ++i)
        if (cBinding* slot = Slot(trigger, i))
            *slot = cBinding{};
}

bool VInputMap::IsMapped(int trigger) const
{
    if (trigger < 0 || trigger >= mTriggerCount)
        return false;
    const size_t first = static_cast<size_t>(trigger) * mAlternativeCount;
    for (int i = 0; i < mAlternativeCount; ++i)
        if (mBindings[first + i].mDevice)
            return true;
    return false;
}

float VInputMap::ReadHit(const IVInputDevice& device, int control, uint32_t& seenPresses)
{
    // Counts are compared for inequality, not order, so a counter that wraps still shows a new
    // press. Several presses between two reads give one hit.
    const uint32_t presses = device.GetPressCount(control);
    const bool fires = presses != seenPresses && device.IsControlDown(control);
    // A press released before this read is dropped rather than kept for later.
    seenPresses = presses;
    return fires ? 1.0f : 0.0f;
}

float VInputMap::GetTrigger(int trigger)
{
    float strongest = 0.0f;
    for (int i = 0; i < mAlternativeCount; ++i)
    {
        cBinding* slot = Slot(trigger, i);
        if (!slot || !slot->mDevice)
            continue;
        const IVInputDevice& device = *slot->mDevice;
        float value = 0.0f;
        if (slot->mOnce)
        {
            // Both sides are read whenever they exist, so each count is brought up to date; two
            // new presses together give 1 - 1 = 0.
            value = ReadHit(device, slot->mPositive, slot->mSeenPositivePresses);
            if (slot->mNegative >= 0)
                value -= ReadHit(device, slot->mNegative, slot->mSeenNegativePresses);
        }
        else
        {
            value = device.GetControlValue(slot->mPositive);
            if (slot->mNegative >= 0)
                value -= device.GetControlValue(slot->mNegative);
            // The dead zone applies to the difference: 0.5 against 0.25 with a dead zone of 0.3
            // reads 0.
            if (std::fabs(value) <= slot->mDeadZone)
                value = 0.0f;
        }
        // Magnitudes are compared but the sign is kept, so -0.8 wins over 0.5. The loop does not
        // stop early, so hits on weaker alternatives are used up as well.
        if (std::fabs(value) > std::fabs(strongest))
            strongest = value;
    }
    return strongest;
}
