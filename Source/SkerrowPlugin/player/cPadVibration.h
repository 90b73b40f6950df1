#pragma once

#include "core/tGlobalInstance.h"

#include <cstdint>

// The local players' pad rumble: timed events per pad; once a step every pad's two motors
// take the strongest values of its running events. One object from the plug-in's start
// until the game quits (outside the editor).
class cPadVibration : public tGlobalInstance<cPadVibration>
{
public:
    static constexpr int PAD_COUNT = 4;
    static constexpr int EVENT_COUNT = 32;
    static constexpr uint8_t FREE_SLOT = 255;
    static constexpr int MOTOR_MAX = 65535;
    static constexpr float MAX_SECONDS = 1000.0f;
    static constexpr float MIN_SECONDS = 0.01f;

    cPadVibration();
    ~cPadVibration();
    cPadVibration(const cPadVibration&) = delete;
    cPadVibration& operator=(const cPadVibration&) = delete;

    static void Create();
    static void Destroy();

    // Motor values 0..65535 for the driving player's pad (and the other local player's in
    // co-op). Nothing while disabled, for less than 0.01 s or outside play.
    void Start(int lowMotor, int highMotor, float seconds);
    // Only damage above 50000 rumbles: 100 up to 65000 for 0.2 s.
    void StartDamageRumble(float damage);
    void StopAll();
    void SetEnabled(bool on);
    bool IsEnabled() const { return mEnabled; }
    void Update();

    // A share 0..1 as a motor value.
    static int MotorValue(float share);

    // What the pads were last told (0 outside 0..3) and the events still running.
    int GetPadLow(int pad) const { return pad >= 0 && pad < PAD_COUNT ? mPadMotors[pad].mLow : 0; }
    int GetPadHigh(int pad) const { return pad >= 0 && pad < PAD_COUNT ? mPadMotors[pad].mHigh : 0; }
    int GetEventCount() const;
    // Every request handed in and the last one's values, whether it rumbled or not.
    int GetStartCount() const { return mStartCount; }
    int GetLowMotor() const { return mLastLow; }
    int GetHighMotor() const { return mLastHigh; }

private:
    struct cEvent
    {
        uint8_t mPad = FREE_SLOT;
        int mStepsLeft = 0;   // the time left in whole steps, so long rumbles do not drift
        int mLow = 0;
        int mHigh = 0;
    };
    struct cMotors
    {
        int mLow = 0;
        int mHigh = 0;
    };
    void AddEvent(int pad, float seconds, int low, int high);
    static void SendToPad(int pad, int low, int high);

    bool mEnabled = false;
    cMotors mPadMotors[PAD_COUNT];
    cEvent mEvents[EVENT_COUNT];
    int mStartCount = 0;
    int mLastLow = 0;
    int mLastHigh = 0;
};

// The global pad vibration; null before creation and after destruction.
cPadVibration* GetPadVibration();
