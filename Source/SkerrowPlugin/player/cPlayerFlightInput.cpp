#include "player/cPlayerFlightInput.h"

#include "ai/cAiUnit.h"
#include "ai/cHeliAI.h"
#include "ai/cHeliDriver.h"
#include "player/cPlayer.h"

#include "Vision/VInputControl.h"
#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VInputMap.h"

#include <algorithm>
#include <memory>

namespace
{
constexpr int PLAYER_COUNT = 2;
constexpr int ALTERNATIVES = 2;
constexpr float STICK_DEAD_ZONE = 0.15f;

// Built on first use; the devices are the program's and outlive the maps.
VInputMap* MapFor(int playerIndex)
{
    static std::unique_ptr<VInputMap> maps[PLAYER_COUNT];
    if (playerIndex < 0 || playerIndex >= PLAYER_COUNT)
        return nullptr;
    std::unique_ptr<VInputMap>& map = maps[playerIndex];
    if (map)
        return map.get();
    map = std::make_unique<VInputMap>(cPlayerFlightInput::TRIGGER_COUNT, ALTERNATIVES);
    VInputDeviceManagerPC& devices = VInputDeviceManagerPC::Get();
    if (playerIndex == 0)
    {
        VKeyboardPC& keys = devices.GetKeyboard();
        (void)map->MapTriggerAxis(cPlayerFlightInput::TRIGGER_FORWARD, keys, CT_KB_S, CT_KB_W);
        (void)map->MapTriggerAxis(cPlayerFlightInput::TRIGGER_SIDE, keys, CT_KB_D, CT_KB_A);
        (void)map->MapTriggerAxis(cPlayerFlightInput::TRIGGER_CLIMB, keys, CT_KB_F, CT_KB_R);
        (void)map->MapTriggerAxis(cPlayerFlightInput::TRIGGER_TURN, keys, CT_KB_E, CT_KB_Q);
        (void)map->MapTrigger(cPlayerFlightInput::TRIGGER_TURBO, keys, CT_KB_LSHIFT);
    }
    if (VPadPC* pad = devices.GetPad(playerIndex))
    {
        const VInputOptions stick = VInputOptions::Value(STICK_DEAD_ZONE);
        (void)map->MapTriggerAxis(cPlayerFlightInput::TRIGGER_FORWARD, *pad, CT_PAD_LEFT_THUMB_STICK_DOWN,
                                  CT_PAD_LEFT_THUMB_STICK_UP, stick);
        (void)map->MapTriggerAxis(cPlayerFlightInput::TRIGGER_SIDE, *pad, CT_PAD_LEFT_THUMB_STICK_RIGHT,
                                  CT_PAD_LEFT_THUMB_STICK_LEFT, stick);
        (void)map->MapTriggerAxis(cPlayerFlightInput::TRIGGER_CLIMB, *pad, CT_PAD_LEFT_TRIGGER,
                                  CT_PAD_RIGHT_TRIGGER, stick);
        (void)map->MapTriggerAxis(cPlayerFlightInput::TRIGGER_TURN, *pad, CT_PAD_RIGHT_THUMB_STICK_RIGHT,
                                  CT_PAD_RIGHT_THUMB_STICK_LEFT, stick);
        (void)map->MapTrigger(cPlayerFlightInput::TRIGGER_TURBO, *pad, CT_PAD_LEFT_SHOULDER);
    }
    return map.get();
}

cHeliDriver* HeliDriverOf(cAiUnit* unit)
{
    auto* heli = dynamic_cast<cHeliAI*>(unit);
    return heli ? heli->GetHeliDriver() : nullptr;
}
}

void cPlayerFlightInput::Read(cPlayer& player)
{
    player.ClearSteering();
    auto* unit = dynamic_cast<cAiUnit*>(player.GetControlledUnit());
    cHeliDriver* driver = HeliDriverOf(unit);
    VInputMap* map = driver ? MapFor(player.GetIndex()) : nullptr;
    if (!map)
        return;
    const float scale = driver->GetControlScale();
    for (int axis = TRIGGER_FORWARD; axis <= TRIGGER_TURN; ++axis)
        player.SetSteering(axis, std::clamp(map->GetTrigger(axis), -1.0f, 1.0f) * scale);
    // The turbo is the pilot's: the first controller slot's player.
    const bool turbo = map->GetTrigger(TRIGGER_TURBO) > 0.5f;
    if (unit->mLocalControllers[0] == &player)
        driver->RequestTurbo(turbo);
}

void cPlayerFlightInput::OnUnitTaken(const cPlayer& player, cAiUnit& unit)
{
    if (cHeliDriver* driver = HeliDriverOf(&unit))
        driver->OnPlayerTakeOver(player.GetHeliWinchBrake(), player.GetHeliZoomBrake(), player.GetHeliWinchAccelMul(),
                                 player.GetHeliWinchSpeedMul());
}

void cPlayerFlightInput::OnUnitLeft(cPlayer& player, cAiUnit& unit)
{
    player.ClearSteering();
    // A helicopter the other local player still flies keeps that player's settings.
    if (cHeliDriver* driver = HeliDriverOf(&unit); driver && !unit.IsPlayerControlled())
        driver->OnPlayerLeave();
}
