/*
 * Turns rumble requests into motor values for up to four pads. Start puts a timed event into a
 * free slot for each pad concerned. Update, meant to run once per fixed step, combines the running
 * events of a pad, counts them down and sends the result only if it differs from what that pad was
 * last told. Disabling clears the events and stops the motors first.
 */
#include "player/cPadVibration.h"

#include "MyGameManager.h"
#include "states/cGameState.h"
#include "player/cPlayer.h"

#include "Vision/VInputDeviceManagerPC.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float STEP_SECONDS = 0.05f;
constexpr int COOP_PLAY_MODE = 1;

// A missing player gives -1, which AddEvent turns away with its range check.
int PadOf(const cPlayer* player) { return player ? player->GetPadIndex() : -1; }

// Held as the motors see them: a negative value is a huge unsigned one.
int ClampMotor(uint32_t value)
{
    // The top bit marks a value that was negative as an int and stops the motor; 70000 is cut to
    // 65535.
    if (value & 0x80000000u)
        return 0;
    return value > static_cast<uint32_t>(cPadVibration::MOTOR_MAX) ? cPadVibration::MOTOR_MAX : static_cast<int>(value);
}
}

cPadVibration::cPadVibration()
{
    StopAll();
    mEnabled = true;
}

cPadVibration::~cPadVibration()
{
    StopAll();
    for (cEvent& event : mEvents)
        event = cEvent();
    for (cMotors& motors : mPadMotors)
        motors = cMotors();
}

void cPadVibration::Create()
{
    if (!Instance())
        new cPadVibration();
}

void cPadVibration::Destroy() { delete Instance(); }

cPadVibration* GetPadVibration() { return cPadVibration::Instance(); }

int cPadVibration::MotorValue(float share)
{
    // NaN, infinities and negative shares give 0, so the cast below sees only values in range; 0.5
    // becomes 32767.
    if (!std::isfinite(share) || share <= 0.0f)
        return 0;
    return share >= 1.0f ? MOTOR_MAX : static_cast<int>(share * static_cast<float>(MOTOR_MAX));
}

void cPadVibration::Start(int lowMotor, int highMotor, float seconds)
{
    ++mStartCount;
    mLastLow = lowMotor;
    mLastHigh = highMotor;
    // Written as a negated comparison so that a NaN duration is refused too. The request was
    // already recorded above, whatever happens here.
    if (!mEnabled || !(seconds >= MIN_SECONDS) || !cGameState::IsPlayState())
        return;
    seconds = std::min(seconds, MAX_SECONDS);
    MyGameManager& game = MyGameManager::GlobalManager();
    const int first = PadOf(game.GetPlayer(0));
    AddEvent(first, seconds, lowMotor, highMotor);
    if (game.GetPlayerMode() != COOP_PLAY_MODE)
        return;
    const int second = PadOf(game.GetPlayer(1));
    // Two players on one pad get a single event, which saves a slot.
    if (second != first)
        AddEvent(second, seconds, lowMotor, highMotor);
}

void cPadVibration::StartDamageRumble(float damage)
{
    if (!(damage > 50000.0f))
        return;
    // Grows in a straight line from 50000 and is full at about 2000000 damage: 1000000 gives a
    // share of about 0.487 and a strength of about 31717.
    const float share = std::min((damage - 50000.0f) * 5.128205e-7f, 1.0f);
    const int strength = static_cast<int>(share * 64900.0f + 100.0f);
    Start(strength, strength, 0.2f);
}

void cPadVibration::AddEvent(int pad, float seconds, int low, int high)
{
    if (pad < 0 || pad >= PAD_COUNT)
        return;
    // The first free slot takes the event; with all 32 in use the request is dropped.
    for (cEvent& event : mEvents)
        if (event.mPad == FREE_SLOT)
        {
            // A part of a step counts as a whole one.
            const int steps = std::max(1, static_cast<int>(std::ceil(seconds / STEP_SECONDS - 1e-3f)));
            // The small amount taken off before rounding up keeps a float error from adding a
            // step: 0.2 s gives 4 steps, 0.12 s gives 3.
            event = cEvent{static_cast<uint8_t>(pad), steps, low, high};
            return;
        }
}

int cPadVibration::GetEventCount() const
{
    return static_cast<int>(std::count_if(std::begin(mEvents), std::end(mEvents),
                                          [](const cEvent& event) { return event.mPad != FREE_SLOT; }));
}

void cPadVibration::Update()
{
    if (!mEnabled)
        return;
    for (int pad = 0; pad < PAD_COUNT; ++pad)
    {
        uint32_t low = 0;
        uint32_t high = 0;
        for (cEvent& event : mEvents)
        {
            if (event.mPad != pad || event.mStepsLeft <= 0)
                continue;
            low = std::max(low, static_cast<uint32_t>(event.mLow));
            high = std::max(high, static_cast<uint32_t>(event.mHigh));
            // An event still counts in the step that ends it, so 4 steps drive the motors for four
            // updates, and the fifth sends the stop if nothing else runs.
            if (--event.mStepsLeft <= 0)
                event = cEvent();
        }
        const int lowMotor = ClampMotor(low);
        const int highMotor = ClampMotor(high);
        if (lowMotor != mPadMotors[pad].mLow || highMotor != mPadMotors[pad].mHigh)
        {
            mPadMotors[pad] = cMotors{lowMotor, highMotor};
            SendToPad(pad, lowMotor, highMotor);
        }
    }
}

void cPadVibration::StopAll()
{
    if (!mEnabled)
        return;
    for (int pad = 0; pad < PAD_COUNT; ++pad)
    {
        for (cEvent& event : mEvents)
            if (event.mPad == pad)
                event = cEvent();
        if (mPadMotors[pad].mLow != 0 || mPadMotors[pad].mHigh != 0)
        {
            mPadMotors[pad] = cMotors();
            SendToPad(pad, 0, 0);
        }
    }
}

void cPadVibration::SetEnabled(bool on)
{
    // Must come before the flag changes, because StopAll does nothing once disabled.
    if (mEnabled && !on)
        StopAll();
    mEnabled = on;
}

void cPadVibration::SendToPad(int pad, int low, int high)
{
    if (VPadPC* device = VInputDeviceManagerPC::Get().GetPad(pad))
        device->SetVibration(low, high);
}
