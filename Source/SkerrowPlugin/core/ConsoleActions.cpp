/*
 * Turns typed console commands into changes of game state. A table at the end binds each command
 * name to a VAction class, and a static object's constructor registers the entries with the
 * plug-in's module. Do then works on the first local player, the mission or an engine singleton,
 * and leaves the game as it is when the one it needs is missing. Results go to the flags below,
 * which the getters expose, to fields of game objects, to network messages, or through the
 * function pointers in gServices. Do returns 1 on every path, so its result does not tell whether
 * anything changed.
 */
#include "core/ConsoleActions.h"

#include "MyGameManager.h"
#include "SkerrowModule.h"
#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/cRefTargetEntity.h"
#include "entities/cVornHelper.h"
#include "mission/cMission.h"
#include "msggen/msGenSetHP.h"
#include "player/cGameStatistics.h"
#include "msggen/msGenSetMissionSuccessful.h"
#include "net/cNetworkManager.h"
#include "player/cPlayer.h"

#include "Physics/vPhysXModule.h"

#include "Vision/VAction.h"
#include "Vision/VActionType.h"
#include "Vision/VArgList.h"
#include "Vision/VModule.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisRenderer_cl.h"

#include "core/iGameAppFrame.h"

#include <algorithm>

namespace
{
// Start of the "filter" cycle, which runs from here up to FILTER_ANISOTROPIC: the command applies
// 7, then 8, then 7 again. The lower modes have names in the table but are not reached.
constexpr int FIRST_TEXTURE_FILTER_MODE = VisRenderer_cl::FILTER_MIN_MAG_MIP_LINEAR;
// Inclusive: 0 to 9 pass. INPUT_CONFIG_COUNT below is a count instead, so its highest valid number
// is 3.
constexpr int MAX_ACTION_MODE = 9;
constexpr int INPUT_CONFIG_COUNT = 4;

bool gPlayerInvulnerable = false;
// Latches: "god 0" sets it as well as "god 1", and only ConsoleActions_ResetState clears it.
bool gInvulnerabilityUsed = false;
// Stays within FIRST_TEXTURE_FILTER_MODE to FILTER_ANISOTROPIC, which is what makes it usable as
// an index into the names without a check.
int gTextureFilterMode = FIRST_TEXTURE_FILTER_MODE;
cConsoleServices gServices;

// Indexed by the filter mode's value, so the order must follow the renderer's numbering. The
// assertion after the table checks the number of names, not their order.
const char* const TEXTURE_FILTER_NAMES[] = {
    "FILTER_MIN_MAG_MIP_POINT = 0",
    "FILTER_MIN_MAG_POINT_MIP_LINEAR = 1",
    "FILTER_MIN_POINT_MAG_LINEAR_MIP_POINT = 2",
    "FILTER_MIN_POINT_MAG_MIP_LINEAR = 3",
    "FILTER_MIN_LINEAR_MAG_MIP_POINT = 4",
    "FILTER_MIN_LINEAR_MAG_POINT_MIP_LINEAR = 5",
    "FILTER_MIN_MAG_LINEAR_MIP_POINT = 6",
    "FILTER_MIN_MAG_MIP_LINEAR = 7",
    "FILTER_ANISOTROPIC = 8",
};
}

// One name for every mode the renderer takes.
static_assert(sizeof(TEXTURE_FILTER_NAMES) / sizeof(TEXTURE_FILTER_NAMES[0]) == VisRenderer_cl::FILTER_ANISOTROPIC + 1);

namespace
{
// Null when there is no such player; callers test for it.
cPlayer* FirstLocalPlayer() { return MyGameManager::GlobalManager().GetPlayer(0); }

// The unit the first local player flies; a vehicle that is no unit counts as none.
cAiUnit* FirstPlayerUnit()
{
    cPlayer* player = FirstLocalPlayer();
    cRefTargetEntity* vehicle = player ? player->GetControlledUnit() : nullptr;
    // The type test has to come before the cast: static_cast checks nothing at run time, and a
    // vehicle of another class would be read as a cAiUnit.
    if (!vehicle || !vehicle->IsOfType(cAiUnit::GetClassTypeId()))
        return nullptr;
    return static_cast<cAiUnit*>(vehicle);
}

cMission* Mission() { return MyGameManager::GlobalManager().GetMission(); }

// A missing application counts as paused: there is no game to switch cameras in.
bool IsGamePaused()
{
    iGameAppFrame* frame = iGameAppFrame::Get();
    return !frame || frame->GamePaused();
}

// The command's service belongs to a part of the game not in this build: say so rather
// than claim a change that never happens.
int ReportNotAvailable(const VAction& action, const char* command)
{
    action.Print("%s: not available in this build", command);
    return 1;
}

// Shared by "freecam" and "moviecam", which use the same mission flag, so either command switches
// off what the other switched on: "freecam" followed by "moviecam" prints "Movie camera OFF" and
// leaves no forced camera. The movie argument matters only when switching on.
void ToggleForcedFreeCamera(const VAction& action, bool movie, const char* onText, const char* offText)
{
    cMission* mission = Mission();
    if (!mission)
        return;
    if (mission->mFreeCameraForced)
    {
        action.Print("%s", offText);
        mission->mFreeCameraForced = false;
        // While paused, only the flag and the printed text change; the camera itself is left as it
        // is.
        if (!IsGamePaused())
            mission->ActivateFreeCamera(false, false);
        return;
    }
    action.Print("%s", onText);
    mission->mFreeCameraForced = true;
    if (!IsGamePaused())
        mission->ActivateFreeCamera(true, movie);
}
}

bool ConsoleActions_IsPlayerInvulnerable() { return gPlayerInvulnerable; }
bool ConsoleActions_WasInvulnerabilityUsed() { return gInvulnerabilityUsed; }
bool ConsoleActions_IsGameStatisticsShown() { return IsGameStatisticsShown(); }
int ConsoleActions_GetTextureFilterMode() { return gTextureFilterMode; }
cConsoleServices& ConsoleActions_Services() { return gServices; }

// Resets what the commands switch here, plus the statistics display and the physics drawing. The
// services in gServices stay connected, and the renderer keeps its current filter: only the mode
// that the next "filter" applies goes back to the first.
void ConsoleActions_ResetState()
{
    gPlayerInvulnerable = false;
    gInvulnerabilityUsed = false;
    SetShowGameStatistics(false);
    gTextureFilterMode = FIRST_TEXTURE_FILTER_MODE;
    if (vPhysXModule* physics = vPhysXModule::GetInstance())
        physics->SetDebugRender(false);
}

// One class a command. The type record names the plug-in's module; the action record
// below binds the command name to it.
#define VALDRAKE_CONSOLE_ACTION(Class)                                                  \
    class Class : public VAction                                                        \
    {                                                                                   \
        V_DECLARE_DYNCREATE(Class)                                                      \
                                                                                        \
    public:                                                                             \
        int Do(const VArgList& args) override;                                          \
    };                                                                                  \
    V_IMPLEMENT_DYNCREATE(Class, VAction, &gSkerrowModule)

// Each line declares a command class and defines its type record. A new command needs a line here,
// a Do body, and an entry in gConsoleActions, without which no name leads to it.
VALDRAKE_CONSOLE_ACTION(ConsoleCheat_PlayerInvulnerable)
VALDRAKE_CONSOLE_ACTION(ConsoleCheat_PlayerKill)
VALDRAKE_CONSOLE_ACTION(ConsoleCheat_Win)
VALDRAKE_CONSOLE_ACTION(ConsoleCheat_InfiniteAmmo)
VALDRAKE_CONSOLE_ACTION(ConsoleCheat_SelectInput)
VALDRAKE_CONSOLE_ACTION(ConsoleCheat_ForceFreeCam)
VALDRAKE_CONSOLE_ACTION(ConsoleCheat_ForceMovieCam)
VALDRAKE_CONSOLE_ACTION(ConsoleCheat_ActionMode)
VALDRAKE_CONSOLE_ACTION(ConsoleCheat_SelectUnit)
VALDRAKE_CONSOLE_ACTION(ConsoleCheat_WaveWin)
VALDRAKE_CONSOLE_ACTION(Console_ShowGameStatistics)
VALDRAKE_CONSOLE_ACTION(Console_ExportVPFX)
VALDRAKE_CONSOLE_ACTION(Console_AllConfigReload)
VALDRAKE_CONSOLE_ACTION(Console_UnitConfigChange)
VALDRAKE_CONSOLE_ACTION(ConsoleCheat_WeaponDebug)
VALDRAKE_CONSOLE_ACTION(ConsoleCheat_WeaponDebugName)
VALDRAKE_CONSOLE_ACTION(ConsoleCheat_HeightmapDebug)
VALDRAKE_CONSOLE_ACTION(ConsoleCheat_TextureFilter)
VALDRAKE_CONSOLE_ACTION(ConsoleCheat_TextureMipMapBias)
VALDRAKE_CONSOLE_ACTION(Console_PhysicsDebugRender)

#undef VALDRAKE_CONSOLE_ACTION

int ConsoleCheat_PlayerInvulnerable::Do(const VArgList& args)
{
    if (!args.IsInt(1))
    {
        Print("god <0|1>: player unit invulnerability OFF or ON");
        return 1;
    }
    // Any number other than 0 switches it on, so "god 5" acts like "god 1".
    gPlayerInvulnerable = args.AsInt(1) != 0;
    gInvulnerabilityUsed = true;
    Print("// OK");
    return 1;
}

// Kills the player's vehicle by sending it a hit-point value below zero rather than changing the
// entity directly. Without a controlled vehicle or a network manager nothing is sent.
int ConsoleCheat_PlayerKill::Do(const VArgList&)
{
    cPlayer* player = FirstLocalPlayer();
    cRefTargetEntity* vehicle = player ? player->GetControlledUnit() : nullptr;
    cNetworkManager* network = cNetworkManager::Instance();
    if (!vehicle || !network)
        return 1;
    // Through the network like every hit-point change, to every peer, this one included.
    cMsgSetHP* msg = CreateMsgSetHP();
    if (msg)
        msg->mHP = -100.0f;
    network->SendDelayed(vehicle, msg, cNetworkManager::TARGET_ALL, 0.0f);
    return 1;
}

int ConsoleCheat_Win::Do(const VArgList&)
{
    cMission* mission = Mission();
    cNetworkManager* network = cNetworkManager::Instance();
    // Only the host may declare the mission won, since the message goes to every peer; on a client
    // the command does nothing.
    if (!mission || !network || !mission->IsHost())
        return 1;
    cMsgSetMissionSuccessful* msg = CreateMsgSetMissionSuccessful();
    if (msg)
    {
        msg->mTimer = 5.0f;
        msg->mShowText = true;
    }
    network->Send(nullptr, msg, cNetworkManager::TARGET_ALL);
    return 1;
}

int ConsoleCheat_InfiniteAmmo::Do(const VArgList& args)
{
    if (!args.IsInt(1))
    {
        Print("ammo <0|1>: player unit infinite ammo OFF or ON");
        return 1;
    }
    // The service is tested before the unit, so a missing service is reported even when no unit is
    // being flown, while a missing unit ends the command without a word.
    if (!gServices.SetInfiniteAmmo)
        return ReportNotAvailable(*this, "ammo");
    cAiUnit* unit = FirstPlayerUnit();
    if (!unit)
        return 1;
    const bool on = args.AsInt(1) != 0;
    gServices.SetInfiniteAmmo(*unit, on);
    Print("%s", on ? "infinite ammo" : "normal ammo");
    return 1;
}

int ConsoleCheat_SelectInput::Do(const VArgList& args)
{
    if (!args.IsInt(1))
    {
        Print("control <0|1|2|3>: player control layout select");
        return 1;
    }
    // The number picks a layout: anything outside the four ("Player.Control.Win32.ConfigN" and
    // "Player.Control.XBox360.ConfigN") is ignored.
    const int config = args.AsInt(1);
    cPlayer* player = FirstLocalPlayer();
    if (config < 0 || config >= INPUT_CONFIG_COUNT || !player)
        return 1;
    // The player's current device is kept; the same number is passed for both layout arguments.
    player->InitInputMap(player->GetDevice(), config, config);
    return 1;
}

int ConsoleCheat_ForceFreeCam::Do(const VArgList&)
{
    ToggleForcedFreeCamera(*this, false, "Free camera ON", "Free camera OFF");
    return 1;
}

int ConsoleCheat_ForceMovieCam::Do(const VArgList&)
{
    ToggleForcedFreeCamera(*this, true, "Movie camera ON", "Movie camera OFF");
    return 1;
}

int ConsoleCheat_ActionMode::Do(const VArgList& args)
{
    // The mode selects per-group behaviour: only the ten modes there are get through.
    if (!args.IsInt(1) || args.AsInt(1) < 0 || args.AsInt(1) > MAX_ACTION_MODE)
    {
        Print("action <0|1|2|...|9>: player unit action mode SET");
        return 1;
    }
    if (!gServices.ApplyActionMode)
        return ReportNotAvailable(*this, "action");
    cAiUnit* unit = FirstPlayerUnit();
    if (!unit)
        return 1;
    const int mode = args.AsInt(1);
    // Weapon groups are updated only on a real change; asking for the mode already set still
    // prints the confirmation.
    if (mode != unit->GetActionMode())
    {
        // Must be stored before the service runs: ApplyActionMode receives only the unit and has
        // to take the mode from it.
        unit->mActionMode = mode;
        gServices.ApplyActionMode(*unit);
    }
    Print("Action mode changed!");
    return 1;
}

int ConsoleCheat_SelectUnit::Do(const VArgList& args)
{
    if (!args.IsString(1))
    {
        Print("unit <object_key>: select player unit");
        return 1;
    }
    const char* objectKey = args.AsString(1);
    // An empty key is dropped without the usage text, before the service is looked at.
    if (objectKey[0] == '\0')
        return 1;
    if (!gServices.SetPlayerUnit)
        return ReportNotAvailable(*this, "unit");
    gServices.SetPlayerUnit(objectKey);
    Print("Player unit changed!");
    return 1;
}

int ConsoleCheat_WaveWin::Do(const VArgList&)
{
    // Only a HasWave that is set and answers false stops the command. With HasWave unset the
    // question is skipped and WinCurrentWave is called if it is set.
    if (gServices.HasWave && !gServices.HasWave())
    {
        Print("No wave!");
        return 1;
    }
    if (gServices.WinCurrentWave)
        gServices.WinCurrentWave();
    return 1;
}

int Console_ShowGameStatistics::Do(const VArgList& args)
{
    if (!args.IsInt(1))
    {
        Print("showstat <0|1>: show game statistics OFF or ON");
        return 1;
    }
    SetShowGameStatistics(args.AsInt(1) != 0);
    return 1;
}

int Console_ExportVPFX::Do(const VArgList&)
{
    if (gServices.ExportVPFX)
        gServices.ExportVPFX();
    return 1;
}

int Console_AllConfigReload::Do(const VArgList&)
{
    if (cMission* mission = Mission())
        mission->ReloadAllConfig();
    Print("All settings reloaded!");
    return 1;
}

int Console_UnitConfigChange::Do(const VArgList& args)
{
    // The count includes the command name as argument 0, so two keys make three: "changeconfig a
    // b" passes and "changeconfig a" prints the usage.
    if (args.GetArgCount() < 3 || !args.IsString(1) || !args.IsString(2))
    {
        Print("changeconfig <object_key> <new_settings_key>: change the unit's settings key");
        return 1;
    }
    const char* objectKey = args.AsString(1);
    const char* settingsKey = args.AsString(2);
    if (objectKey[0] == '\0' || settingsKey[0] == '\0')
        return 1;
    if (!gServices.ChangeHeliConfig)
        return ReportNotAvailable(*this, "changeconfig");
    gServices.ChangeHeliConfig(objectKey, settingsKey, 1);
    Print("Heli settings changed!");
    return 1;
}

// Sets the weapon debug level, and works as a toggle when no number is given: at level 0 a bare
// "weapondebug" gives 1, and the next one gives 0 again. "weapondebug 300" stores 255, and a
// negative number counts as 0.
int ConsoleCheat_WeaponDebug::Do(const VArgList& args)
{
    cUnitRegistry* registry = cUnitRegistry::Instance();
    if (!registry)
        return 1;
    // The level is one byte: larger numbers stop at its top instead of wrapping.
    int level = args.IsInt(1) ? std::clamp(args.AsInt(1), 0, 255) : 0;
    // A resulting 0 while the level is already 0 means switch on, so an explicit "weapondebug 0"
    // at level 0 also enables it.
    if (registry->mWeaponDebugLevel == 0 && level == 0)
        level = 1;
    registry->mWeaponDebugLevel = static_cast<uint8_t>(level);
    Print("%s", level >= 1 ? "Weapon Line Of Sight debug enabled!" : "Weapon Line Of Sight debug disabled!");
    return 1;
}

int ConsoleCheat_WeaponDebugName::Do(const VArgList& args)
{
    cUnitRegistry* registry = cUnitRegistry::Instance();
    if (!registry)
        return 1;
    // A name selects the weapon to debug; without one the stored name is cleared.
    if (args.IsString(1))
    {
        registry->mDebugWeaponName = args.AsString(1);
        Print("EZt a fegyvert kulon debuggoljuk, ha latszik: %s", args.AsString(1));
    }
    else
    {
        registry->mDebugWeaponName = "";
        Print("Nincs olyan fegyvernev, akit kulon debuggolnank!");
    }
    return 1;
}

int ConsoleCheat_HeightmapDebug::Do(const VArgList& args)
{
    if (cVornHelper* helper = cVornHelper::GetCurrent())
        helper->mHeightMapType = args.IsInt(1) ? args.AsInt(1) : -1;
    return 1;
}

// Applies the stored mode and then steps to the next one. The name must be printed before the
// step, or the text would show the mode of the next call.
int ConsoleCheat_TextureFilter::Do(const VArgList&)
{
    VisRenderer_cl::SetDefaultTextureFilterMode(gTextureFilterMode);
    Print("Texture Filter Mode: %s", TEXTURE_FILTER_NAMES[gTextureFilterMode]);
    ++gTextureFilterMode;
    // Wraps right after the increment, so the index is back in range before anything else reads
    // it: 8 becomes 9 and then 7.
    if (gTextureFilterMode > VisRenderer_cl::FILTER_ANISOTROPIC)
        gTextureFilterMode = FIRST_TEXTURE_FILTER_MODE;
    return 1;
}

int ConsoleCheat_TextureMipMapBias::Do(const VArgList& args)
{
    if (!args.IsFloat(1))
        return 1;
    const float bias = args.AsFloat(1);
    VisRenderer_cl::SetTextureLODBias(bias);
    Print("Texture LOD Bias : %f", bias);
    return 1;
}

int Console_PhysicsDebugRender::Do(const VArgList& args)
{
    static const char* const VIEWS[cPlayer::PHYSICS_DEBUG_MODES] = {
        "Physics debug drawing OFF", "Physics debug drawing: shapes", "Physics debug drawing: bounds and contacts"};
    cPlayer* player = FirstLocalPlayer();
    vPhysXModule* physics = vPhysXModule::GetInstance();
    if (!player || !physics)
        return 1;
    // Without an argument the command toggles: 0 becomes 1, while 1 or 2 becomes 0. View 2 is
    // reached only by asking for it.
    int mode = player->GetPhysicsDebugMode() == 0 ? 1 : 0;
    if (args.IsInt(1))
        mode = args.AsInt(1);
    // This check also guards the index into VIEWS below.
    if (mode < 0 || mode >= cPlayer::PHYSICS_DEBUG_MODES)
    {
        Print("physdebug [0|1|2]: physics debug drawing OFF, shapes, or bounds and contacts");
        return 1;
    }
    player->SetPhysicsDebugMode(mode);
    // The physics module is told only on or off; which view to draw stays with the player.
    physics->SetDebugRender(mode != 0);
    Print("%s", VIEWS[mode]);
    return 1;
}

namespace
{
// Binds the command names to the classes with the plug-in's module, in the command
// table's order, as the plug-in loads (after the class records above, same file).
constinit VActionType gConsoleActions[] = {
    {"god", &ConsoleCheat_PlayerInvulnerable::classConsoleCheat_PlayerInvulnerable},
    {"kill", &ConsoleCheat_PlayerKill::classConsoleCheat_PlayerKill},
    {"win", &ConsoleCheat_Win::classConsoleCheat_Win},
    {"ammo", &ConsoleCheat_InfiniteAmmo::classConsoleCheat_InfiniteAmmo},
    {"control", &ConsoleCheat_SelectInput::classConsoleCheat_SelectInput},
    {"freecam", &ConsoleCheat_ForceFreeCam::classConsoleCheat_ForceFreeCam},
    {"moviecam", &ConsoleCheat_ForceMovieCam::classConsoleCheat_ForceMovieCam},
    {"action", &ConsoleCheat_ActionMode::classConsoleCheat_ActionMode},
    {"unit", &ConsoleCheat_SelectUnit::classConsoleCheat_SelectUnit},
    {"wavewin", &ConsoleCheat_WaveWin::classConsoleCheat_WaveWin},
    {"showstat", &Console_ShowGameStatistics::classConsole_ShowGameStatistics},
    {"exportvpfx", &Console_ExportVPFX::classConsole_ExportVPFX},
    {"reconfigall", &Console_AllConfigReload::classConsole_AllConfigReload},
    {"changeconfig", &Console_UnitConfigChange::classConsole_UnitConfigChange},
    {"weapondebug", &ConsoleCheat_WeaponDebug::classConsoleCheat_WeaponDebug},
    {"weapondebugname", &ConsoleCheat_WeaponDebugName::classConsoleCheat_WeaponDebugName},
    {"hm", &ConsoleCheat_HeightmapDebug::classConsoleCheat_HeightmapDebug},
    {"filter", &ConsoleCheat_TextureFilter::classConsoleCheat_TextureFilter},
    {"lodbias", &ConsoleCheat_TextureMipMapBias::classConsoleCheat_TextureMipMapBias},
    {"physdebug", &Console_PhysicsDebugRender::classConsole_PhysicsDebugRender},
};

// Its constructor registers the whole table. A command that fails to register gives a warning and
// the loop goes on, so the others still work.
struct cConsoleActionRegistration
{
    cConsoleActionRegistration()
    {
        for (VActionType& action : gConsoleActions)
            if (!gSkerrowModule.RegisterScriptAction(&action))
                VisError_cl::Get().Warning("SkerrowPlugin: console command %s not registered",
                                           action.GetCommandName());
    }
};
// Constructed during static initialisation. The table is constinit, so its entries are ready by
// then, and it lives as long as the program, which keeps the registered addresses valid.
cConsoleActionRegistration gConsoleActionRegistration;
}
