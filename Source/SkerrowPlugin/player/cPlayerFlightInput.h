#pragma once

class cAiUnit;
class cPlayer;

// The stick of a local player flying a helicopter: each step the player's steering block is
// read from the keyboard (the first player) and the player's pad, scaled by the driver's
// control scale, and the turbo button goes to the driver. A player in no helicopter steers
// nothing.
//
// Keyboard: W/S forward and back, A/D sideways, R/F climb and sink, Q/E turn left and right,
// left shift turbo. Pad: the left stick moves, the triggers climb (right) and sink (left),
// the right stick turns, the left shoulder is the turbo.
class cPlayerFlightInput
{
public:
    enum eTrigger
    {
        TRIGGER_FORWARD,
        TRIGGER_SIDE,
        TRIGGER_CLIMB,
        TRIGGER_TURN,
        TRIGGER_TURBO,
        TRIGGER_COUNT,
    };

    // The step's stick into the player's steering block.
    static void Read(cPlayer& player);
    // A player took a unit, or left one: a helicopter takes or drops the player's settings.
    static void OnUnitTaken(const cPlayer& player, cAiUnit& unit);
    static void OnUnitLeft(cPlayer& player, cAiUnit& unit);
};
