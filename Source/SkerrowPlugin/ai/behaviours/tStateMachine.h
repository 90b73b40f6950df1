#pragma once
#include "ai/behaviours/cStateMachine.h"

#include <cstdint>

class cAiUnit;

// The frame of a cover machine T: its states are member functions of T that, on entry, clear
// the event handlers and register the ones they care about. Once a behaviour period the
// update watches the unit's target, its cover and its route and runs what is registered.
// The member bodies live in one source file, instantiated there for each machine.
template <class T>
class tStateMachine : public cStateMachine
{
public:
    using tHandler = void (T::*)();

    static constexpr uint32_t MAX_HANDLERS = 16;
    static constexpr uint32_t TIMER_COUNT = 4;

    struct cTimer
    {
        float mDuration = 0.0f;
        float mRemaining = 0.0f;   // runs while above 0
        tHandler mHandler = nullptr;
    };

    struct cHandlerList
    {
        tHandler mHandlers[MAX_HANDLERS] = {};
        uint32_t mCount = 0;
    };

    explicit tStateMachine(int32_t kind);
    ~tStateMachine() override;
    tStateMachine(const tStateMachine&) = delete;
    tStateMachine& operator=(const tStateMachine&) = delete;

    void Update() override;
    void OnRouteFinished() override { mRouteFinished = 1; }

    // The behaviour id that made the machine.
    int32_t GetKind() const { return mKind; }
    cAiUnit* GetOwner() const { return mOwner; }
    const cTimer& GetTimer(uint32_t index) const { return mTimers[index < TIMER_COUNT ? index : 0]; }
    uint32_t GetHandlerCount() const;
    bool IsDebugTraceOn() const { return mDebugTrace != 0; }
    void SetDebugTrace(bool on) { mDebugTrace = on ? 1 : 0; }

protected:
    // Every timer blank and every list empty.
    void ClearHandlers();
    // A list that is full takes no more.
    void AddHandler(cHandlerList& list, tHandler handler);
    // In insertion order; handlers a state entry adds to the list being run run in this pass.
    void RunHandlers(cHandlerList& list);
    void ArmTimer(uint32_t index, float seconds, tHandler handler);
    // The text goes to the engine's message output while tracing and debug drawing are on.
    void Trace(const char* format, ...) __attribute__((format(printf, 2, 3)));

    cAiUnit* mOwner = nullptr;   // the unit that owns the machine
    cHandlerList mTargetAcquired;
    cHandlerList mTargetLost;
    cHandlerList mTargetChanged;
    cHandlerList mCoverDestroyed;
    cHandlerList mRouteFinishedHandlers;

private:
    int32_t mKind;
    cTimer mTimers[TIMER_COUNT];
    uint8_t mDebugTrace = 0;
    // Compared by address only, never followed: a target that is gone still differs from none.
    const void* mRememberedTarget = nullptr;
    uint8_t mRouteFinished = 0;
};
