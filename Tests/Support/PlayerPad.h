#pragma once
// A local player's hands on one of the platform's pads, bound as a level start binds pad
// layout 0: the right stick flies forward and turns, the left stick slides and climbs (and
// pitches the aim). The player's control step reads them into its steering. The pads are the
// process's own: a fixture that pushes them resets the devices when it ends.
#include "ai/units/cAiUnit.h"
#include "player/cPlayer.h"

#include "Vision/VInputDeviceManagerPC.h"

#include <gtest/gtest.h>

namespace PlayerPad
{
// Control steps that carry the steering across the stick's whole travel at the default
// rate limit of 0.2 a step.
constexpr int RAMP_STEPS = 10;

inline VPadPC& Pad(int index) { return *VInputDeviceManagerPC::Get().GetPad(index); }

// Stick positions in the steering's terms: side and turn are positive to the left.
inline void Push(int index, float forward, float side, float climb, float turn)
{
    EXPECT_TRUE(Pad(index).SetStick(VPadPC::STICK_RIGHT, -turn, forward));
    EXPECT_TRUE(Pad(index).SetStick(VPadPC::STICK_LEFT, -side, climb));
}

// The fire triggers: the right one fires the primary weapons, the left one the secondary.
inline void Fire(int index, bool primary, bool secondary)
{
    EXPECT_TRUE(Pad(index).SetTrigger(VPadPC::STICK_RIGHT, primary ? 1.0f : 0.0f));
    EXPECT_TRUE(Pad(index).SetTrigger(VPadPC::STICK_LEFT, secondary ? 1.0f : 0.0f));
}

// The player's input map on pad `index`; one control step with the sticks centred lets go of
// the level start's input block, as the first step of play does.
inline void Bind(cPlayer& player, int index)
{
    player.SetPadIndex(index);
    player.InitInputMap(cPlayer::DEVICE_PAD, 0, 0);
    Push(index, 0.0f, 0.0f, 0.0f, 0.0f);
    player.StepInput();
}

// The control steps of the players seated in the unit, each once, as the game's step runs them
// before the units think.
inline void StepSeated(const cAiUnit& unit)
{
    cPlayer* const* seats = unit.mLocalControllers;
    if (seats[0])
        seats[0]->StepInput();
    if (seats[1] && seats[1] != seats[0])
        seats[1]->StepInput();
}

// The player's control steps with the pad held as it is.
inline void Hold(cPlayer& player, int steps = RAMP_STEPS)
{
    for (int i = 0; i < steps; ++i)
        player.StepInput();
}
}  // namespace PlayerPad
