#pragma once
#include "ai/cDriver.h"

#include <cstdint>

// The helicopter's driver: besides the speed and route of every driver it flies one
// manoeuvre at a time (follow, winch up, drop the winch ...). The manoeuvres themselves fly
// with the helicopter unit; until then the driver keeps which one is current and counts the
// requests, so that behaviours and tests see what was asked.
class cHeliDriver : public cDriver
{
public:
    static constexpr int32_t NO_MANEUVER = -1;
    static constexpr int32_t MANEUVER_FOLLOW = 2;
    static constexpr int32_t MANEUVER_WINCH_UP = 8;
    static constexpr int32_t MANEUVER_DROP_WINCH = 9;

    explicit cHeliDriver(cAiUnit& owner) : cDriver(owner) {}

    // Makes the manoeuvre of the type current with the argument; the current one asked again
    // with the same argument stays as it is unless forced.
    void StartManeuver(int32_t type, int32_t argument, bool force);
    int32_t GetManeuverType() const { return mManeuverType; }
    int32_t GetManeuverArgument() const { return mManeuverArgument; }
    // Every request, and the ones that started a manoeuvre.
    uint32_t GetManeuverRequests() const { return mRequests; }
    uint32_t GetManeuverStarts() const { return mStarts; }

private:
    int32_t mManeuverType = NO_MANEUVER;
    int32_t mManeuverArgument = 0;
    uint32_t mRequests = 0;
    uint32_t mStarts = 0;
};
