#pragma once

class cAiUnit;
class cPlayer;

// A local player takes a helicopter or leaves it: the driver takes the player's winch and zoom
// settings, or drops them. The stick itself comes from the player's input map.
class cPlayerFlightInput
{
public:
    // A player took a unit, or left one: a helicopter takes or drops the player's settings.
    static void OnUnitTaken(const cPlayer& player, cAiUnit& unit);
    static void OnUnitLeft(cPlayer& player, cAiUnit& unit);
};
