// The rows of the menu interface: every wrapper of module "game"'s menu classes with its
// declared type texts, its defaults, its result and the operation it calls.
#include "script/ScriptModuleMenu.h"

#include "MyGameManager.h"
#include "net/cLobbyInfo.h"
#include "net/cNetworkManager.h"
#include "net/cPlatformManager.h"
#include "ui/cMenuControl.h"
#include "ui/cMenuGroup.h"
#include "ui/cMenuImage.h"
#include "ui/cMenuObject.h"
#include "ui/cMenuScene.h"
#include "ui/cMenuSubSignin.h"
#include "ui/cMenuSystem.h"
#include "ui/cMenuText.h"
#include "ui/cMenuValue.h"

#include "Vision/VisError_cl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <type_traits>

namespace
{
using Call = cMenuCall;
using Result = cMenuResult;

// Null only for rows flagged NO_OBJECT, since CheckAndConvert refuses nil as the object of the
// others. An operation may therefore use the result without a test only while its row lacks that
// flag.
cMenuSystem* System(const Call& c) { return static_cast<cMenuSystem*>(c.mObject[0]); }
// Slot 0 is the scene a method is called on; SetScene asks for slot 1, where the scene is an
// argument and may be null.
cMenuScene* Scene(const Call& c, int slot = 0) { return static_cast<cMenuScene*>(c.mObject[slot]); }
// The stored pointer comes from cMenuControl::FindBySerial, so it has to be read back as a
// cMenuControl first. The helpers for derived widgets go through this one and cast down from
// there, which lets the compiler apply any offset between base and derived class.
cMenuControl* Control(const Call& c, int slot = 0) { return static_cast<cMenuControl*>(c.mObject[slot]); }
// The downcast is unchecked and relies on the row: its first type text makes Convert refuse
// handles that are not of this class or one derived from it. An operation that uses this helper
// needs a row declared with "cMenuObject *" or a class below it.
cMenuObject* Object(const Call& c) { return static_cast<cMenuObject*>(Control(c)); }
cMenuText* Text(const Call& c) { return static_cast<cMenuText*>(Control(c)); }
cMenuImage* Image(const Call& c) { return static_cast<cMenuImage*>(Control(c)); }
cMenuValue* Value(const Call& c) { return static_cast<cMenuValue*>(Control(c)); }
// The object slot of a cLobbyInfo row. It is null when a setter is given nil, as setter rows let
// nil pass.
cLobbyInfo* Lobby(const Call& c) { return static_cast<cLobbyInfo*>(c.mObject[0]); }
// For a slot declared int or as an enumeration the value was brought into int range when it was
// stored, so nothing is lost here. A "long long" slot is read from mInt directly instead.
int I(const Call& c, int slot) { return static_cast<int>(c.mInt[slot]); }
// For a slot declared short StoreNumber has already wrapped the value to 16 bits, so the cast
// changes nothing: 70000 was stored as 4464 and is read as 4464.
int16_t S(const Call& c, int slot) { return static_cast<int16_t>(c.mInt[slot]); }

// The menu system a constructor is building: a script's `game.cMenuSystem()` in that
// time would run the constructor inside itself.
int gSystemsBuilding = 0;

// What the menus make for scripts has capacities: past one the script hears which.
bool Refuse(Result& r, const char* why)
{
    // RunOperation has set this name to the row's Lua name, so a full widget table met by a
    // constructor reads "cMenuText: ...; nothing is made". Outside such a call the word "menu"
    // stands in.
    const char* method = cMenuSystem::GetScriptMethod();
    // A non-empty mError is the whole signal: InvokeRow raises it as a script error and, for a
    // constructor row, first collects garbage and runs the operation once more. The false returned
    // below lets callers write the test and the refusal as one expression.
    std::snprintf(r.mError, sizeof(r.mError), "%s: %s; nothing is made", method ? method : "menu", why);
    return false;
}
// Room for one more widget under `parent` (null: at the top).
bool WidgetFits(Result& r, const cMenuControl* parent)
{
    char why[96];
    // With room the first half is true and Refuse is not called. Without room HasRoomFor has
    // written the reason into the buffer, and Refuse copies it into the result before the buffer
    // goes out of scope.
    return cMenuControl::HasRoomFor(parent, why, sizeof(why)) || Refuse(r, why);
}
// The counterpart for scenes, which have a limit of their own and no parent to count under.
bool SceneFits(Result& r)
{
    char why[96];
    return cMenuScene::HasRoom(why, sizeof(why)) || Refuse(r, why);
}

// ---- Module commands and constructors

void MainMenu(const Call&, Result& r) { r.mObject = cMenuSystem::MainMenu(); }
// A module command has no object, so its parameters start at slot 0. Called with one number it
// gets 0 for the float, the second token of the row's "0 0".
void Subtitle(const Call& c, Result&) { cMenuSystem::Subtitle(I(c, 0), c.mFloat[1]); }
// Has two ways to decline: while a system is under construction the script gets nil and a warning,
// and at the limit it gets an error.
void NewMenuSystem(const Call&, Result& r)
{
    // Checks both the counter kept here and the class's own flag, so systems that are being built
    // from elsewhere are covered too. No error is set, so mObject stays null and nil is pushed.
    if (gSystemsBuilding > 0 || cMenuSystem::IsBuilding())
    {
        VisError_cl::Get().Warning("cMenuSystem(): a menu system is being built; nil is given");
        return;
    }
    // Setting an error rather than giving nil matters: InvokeRow then collects dropped handles and
    // tries again, so a script that has let go of its old systems can still get a new one.
    if (cMenuSystem::GetScriptMenuSystemCount() >= cMenuSystem::MAX_SCRIPT_MENU_SYSTEMS)
    {
        char why[96];
        std::snprintf(why, sizeof(why), "scripts hold %d menu systems, their limit", cMenuSystem::MAX_SCRIPT_MENU_SYSTEMS);
        (void)Refuse(r, why);
        return;
    }
    // Raised only around the constructor, which may run script code that asks for another system.
    // That nested request sees a count of 1 and is answered with nil instead of recursing.
    ++gSystemsBuilding;
    // A failed allocation gives null, which reaches the script as nil.
    r.mObject = new (std::nothrow) cMenuSystem(false);
    --gSystemsBuilding;
}
// One constructor operation for scenes and for the widget classes; the rows instantiate it with
// the class they make.
template <class T>
void Construct(const Call&, Result& r)
{
    // Decided at compile time, so each instance keeps only the capacity test that suits its class.
    // The room is asked for with a null parent, since a widget made by a constructor has none.
    if constexpr (std::is_base_of_v<cMenuControl, T>)
    {
        if (!WidgetFits(r, nullptr))
            return;
    }
    else if (!SceneFits(r))
        return;
    // The row's constructor flag makes the handle own this object, so collecting the handle
    // deletes it unless it was destroyed before.
    r.mObject = new (std::nothrow) T();
}
// A lobby made by a script has no capacity test. It is reset before the script can see it, and a
// failed allocation is passed on as nil.
void NewLobbyInfo(const Call&, Result& r)
{
    auto* lobby = new (std::nothrow) cLobbyInfo();
    if (lobby)
        lobby->Reset();
    r.mObject = lobby;
}

// ---- cMenuSystem: scenes, time, input and flow

void IsQuitting(const Call&, Result& r) { r.mBool = MyGameManager::GlobalManager().IsAppQuitting(); }
// Without room the result carries an error and the system is not asked at all. The row is not a
// constructor, so no collection and second try follow, and the handle given on success does not
// own the scene.
void NewScene(const Call& c, Result& r)
{
    if (SceneFits(r))
        r.mObject = System(c)->NewScene(c.mText[1]);
}
// Only a scene of this menu system: the menus would keep a constructed one past its handle.
void SetScene(const Call& c, Result&)
{
    // May be null, because nil is accepted outside the object slot; a null scene skips the test
    // below and is handed on to the menu system.
    cMenuScene* scene = Scene(c, 1);
    // A scene from the constructor does not belong to this system and is turned away with a
    // warning. Its handle owns it, so a collection could delete it while the menus still showed
    // it.
    if (scene && scene->GetMenuSystem() != System(c))
    {
        VisError_cl::Get().Warning("SetScene: the scene belongs to another menu system or none; nothing changes");
        return;
    }
    System(c)->SetScene(scene);
}
// With no current scene the null pointer becomes nil. The handle does not own the scene, so
// dropping it in the script leaves the scene alone.
void GetScene(const Call& c, Result& r) { r.mObject = System(c)->GetScene(); }
// Works on the main menu system whatever object is given, which is why its row lets nil pass.
// Slots 2 and 3 are the two alignments, passed on as numbers.
void ConvertPositionX(const Call& c, Result& r)
{
    const cMenuSystem* menus = cMenuSystem::MainMenu();
    // Without a main menu system the position comes back unchanged: 100 gives 100.
    r.mNumber = menus ? menus->ConvertPositionX(c.mFloat[1], I(c, 2), I(c, 3)) : c.mFloat[1];
}
// The vertical twin of ConvertPositionX, with the same slots and the same unchanged answer when
// there is no main menu system.
void ConvertPositionY(const Call& c, Result& r)
{
    const cMenuSystem* menus = cMenuSystem::MainMenu();
    r.mNumber = menus ? menus->ConvertPositionY(c.mFloat[1], I(c, 2), I(c, 3)) : c.mFloat[1];
}
void SetTime(const Call& c, Result&) { System(c)->SetTime(c.mFloat[1]); }
void GetTime(const Call& c, Result& r) { r.mNumber = System(c)->GetTime(); }
void Pow(const Call& c, Result& r) { r.mNumber = System(c)->Pow(c.mFloat[1]); }
void Sin(const Call& c, Result& r) { r.mNumber = System(c)->Sin(); }
// A false answer from the menu system is taken to mean that its table of delayed calls is full. It
// is raised as a script error, since a lost call would otherwise go unnoticed by the script that
// counts on it.
void DelayedCall(const Call& c, Result& r)
{
    if (System(c)->DelayedCall(c.mFloat[1], c.mText[2]))
        return;
    // The text names the limit, and Refuse puts the method's name in front, giving "DelayedCall:
    // ... delayed calls wait, their limit; nothing is made".
    char why[96];
    std::snprintf(why, sizeof(why), "%d delayed calls wait, their limit", cMenuSystem::MAX_DELAYED_CALLS);
    (void)Refuse(r, why);
}
void FadeOut(const Call& c, Result&) { System(c)->FadeOut(c.mFloat[1]); }
void IsControllerDisconnected(const Call& c, Result& r) { r.mBool = System(c)->IsControllerDisconnected(); }
void ClearInputs(const Call& c, Result&) { System(c)->ClearInputs(); }
void GetMouseLeft(const Call& c, Result& r) { r.mBool = System(c)->GetMouseLeft(); }
void GetMouseX(const Call& c, Result& r) { r.mNumber = System(c)->GetMouseX(); }
void GetMouseY(const Call& c, Result& r) { r.mNumber = System(c)->GetMouseY(); }
void GetScreenWidth(const Call&, Result& r)
{
    const cMenuSystem* menus = cMenuSystem::MainMenu();
    // Without a main menu system the answer is a 1280 by 720 screen, so a script that divides by
    // the size does not meet zero.
    r.mNumber = menus ? menus->GetScreenWidth() : 1280.0f;
}
void GetScreenHeight(const Call&, Result& r)
{
    const cMenuSystem* menus = cMenuSystem::MainMenu();
    // Has to stay the partner of the 1280 above, or scripts would work out another aspect ratio
    // while no menu system exists.
    r.mNumber = menus ? menus->GetScreenHeight() : 720.0f;
}
void StartWinMenu(const Call& c, Result&) { System(c)->StartWinMenu(); }
void StartLoseMenu(const Call& c, Result&) { System(c)->StartLoseMenu(); }
// Uses the main menu system instead of its object, and does nothing when there is none.
void StartGame(const Call&, Result&)
{
    if (cMenuSystem* menus = cMenuSystem::MainMenu())
        menus->StartGame();
}
void Quit(const Call& c, Result&) { System(c)->Quit(); }

// ---- Level start and options

void StartLevel(const Call& c, Result&)
{
    cMenuSystem* menus = cMenuSystem::MainMenu();
    // A level that is not in the table only gives a warning, and the script goes on. Without a
    // main menu system the call passes silently, as the test stops at the null pointer.
    if (menus && !menus->StartLevel(I(c, 1)))
        VisError_cl::Get().Warning("StartLevel: level %d is not in the table of levels", I(c, 1));
}
// Writes to the game manager, not to a menu system, so it works with nil as the object. The
// boolean is turned into the 1 or 0 the manager takes.
void SetCoop(const Call& c, Result&) { MyGameManager::GlobalManager().SetCoopMode(c.mBool[1] ? 1 : 0); }
// Nil arrives as a null text and is replaced by a non-null literal before the request. The
// function is static, but the row lacks NO_OBJECT, so calling it on nil is still an error.
void LoadMenuScene(const Call& c, Result&) { cMenuSystem::RequestMenuScene(c.mText[1] ? c.mText[1] : ""); }
// Shared by rows whose method exists for scripts but has no effect, such as DebugPrint,
// QueryLeaderboard and LoadLevel. Their arguments are still checked: a negative third argument to
// DebugPrint raises an error as for any unsigned parameter.
void DoNothing(const Call&, Result&) {}

// ---- Multiplayer, lobby and statistics

cPlatformManager* Platform()
{
    // Null both without a network manager and when that manager has no platform, so callers need a
    // single test.
    cNetworkManager* network = cNetworkManager::Instance();
    return network ? network->GetPlatformManager() : nullptr;
}
void CreateSession(const Call& c, Result&) { System(c)->CreateSession(I(c, 1), I(c, 2), I(c, 3), I(c, 4)); }
void SearchSessions(const Call& c, Result&) { System(c)->SearchSessions(c.mBool[1]); }
// Hands out the address of the platform's own lobby record, not a copy. Attributes written through
// the handle therefore change that record, and as the handle is not owned, collecting it deletes
// nothing.
void GetLobbyInfo(const Call&, Result& r)
{
    cPlatformManager* platform = Platform();
    r.mObject = platform ? &platform->GetLobbyInfo() : nullptr;
}
void UpdateReadyStatus(const Call& c, Result&) { System(c)->UpdateReadyStatus(c.mBool[1]); }
void HostStartGame(const Call& c, Result&)
{
    cNetworkManager* network = cNetworkManager::Instance();
    // Without a network manager there is no host either, so that case gets the same warning and
    // the game is not started.
    if (!network || !network->IsHost())
    {
        VisError_cl::Get().Warning("HostStartGame: only the host starts the game");
        return;
    }
    System(c)->HostStartGame();
}
void DestroyMultiplayer(const Call& c, Result&) { System(c)->DestroyMultiplayer(); }
// The short form passes -1, the row's only default, in slot 1. The function is static, so the row
// accepts nil as the object.
void MachineGunShots(const Call& c, Result& r) { r.mNumber = cMenuSystem::Stats_GetNumMachineGunBulletsShooted(I(c, 1)); }
// Follows MachineGunShots in slot, default and use of a static function.
void RocketShots(const Call& c, Result& r) { r.mNumber = cMenuSystem::Stats_GetNumRocketsShooted(I(c, 1)); }
void SetCurrentControlPress(const Call& c, Result&) { System(c)->SetCurrentControlPress(I(c, 1)); }

// ---- Menu flow, armament, options and services that the menu system holds

#define SYSTEM_VOID(Name) \
    void Name(const Call& c, Result&) { System(c)->Name(); }
// Each line defines a function with the name of the cMenuSystem method it calls, and a row refers
// to it by that name. None of these rows has NO_OBJECT, so the object is used without a test.
SYSTEM_VOID(StartMainMenu)
SYSTEM_VOID(StartMissionsMenu)
SYSTEM_VOID(StartCampaignMenu)
SYSTEM_VOID(StartPauseMenu)
SYSTEM_VOID(StartNextLevel)
SYSTEM_VOID(RestartLevel)
SYSTEM_VOID(PauseResume)
SYSTEM_VOID(PauseQuit)
SYSTEM_VOID(OptionsQuit)
SYSTEM_VOID(PauseRestartLevel)
SYSTEM_VOID(PauseRestartCheckpoint)
SYSTEM_VOID(PlayMenuMusic)
SYSTEM_VOID(PlayCreditsMusic)
SYSTEM_VOID(ShowAchievements)
SYSTEM_VOID(ShowStatsOverlay)
SYSTEM_VOID(WriteScoreToLeaderboardFinished)
SYSTEM_VOID(QueryLeaderboardFinished)
SYSTEM_VOID(EnumResolutions)
#undef SYSTEM_VOID

// The operations that do not use their object run on the game's menu system when nil is given.
cMenuSystem* Any(const Call& c)
{
    // A given object wins over the main menu system. The result can still be null when nil is
    // given and no main menu exists, so every user tests it.
    cMenuSystem* menus = System(c);
    return menus ? menus : cMenuSystem::MainMenu();
}
// Without any menu system mNumber keeps its initial 0.0, so the script gets the number 0 rather
// than nil or an error.
#define ANY_NUMBER(Name)                                                                                     \
    void Name(const Call& c, Result& r)                                                                      \
    {                                                                                                        \
        if (const cMenuSystem* menus = Any(c))                                                               \
            r.mNumber = menus->Name();                                                                       \
    }
// As ANY_NUMBER, with the first script argument as the index. The index is passed on as it came;
// no range is tested here.
#define ANY_NUMBER_1(Name)                                                                                   \
    void Name(const Call& c, Result& r)                                                                      \
    {                                                                                                        \
        if (const cMenuSystem* menus = Any(c))                                                               \
            r.mNumber = menus->Name(I(c, 1));                                                                \
    }
// As ANY_NUMBER_1, with the second script argument from slot 2 as well. The rows that use it have
// to declare three types, the object and two ints.
#define ANY_NUMBER_2(Name)                                                                                   \
    void Name(const Call& c, Result& r)                                                                      \
    {                                                                                                        \
        if (const cMenuSystem* menus = Any(c))                                                               \
            r.mNumber = menus->Name(I(c, 1), I(c, 2));                                                       \
    }
// The Name and Desc getters answer numbers too, like the others here, and their rows say "number".
// A getter that answers text needs its own function and mText, as the weapon stat and icon getters
// below show.
ANY_NUMBER(GetNumArmamentHeli)
ANY_NUMBER_1(GetArmamentHeliID)
ANY_NUMBER_1(GetArmamentHeliName)
ANY_NUMBER_1(GetArmamentHeliDesc)
ANY_NUMBER_2(GetArmamentHeliDescValue)
ANY_NUMBER_1(GetArmamentHeliStatSpeed)
ANY_NUMBER_1(GetArmamentHeliStatShield)
ANY_NUMBER_1(GetArmamentHeliStatHandling)
ANY_NUMBER_1(GetNumArmamentWeapon)
ANY_NUMBER_2(GetArmamentWeaponName)
ANY_NUMBER_2(GetArmamentWeaponDesc)
ANY_NUMBER(GetDifficulty)
#undef ANY_NUMBER
#undef ANY_NUMBER_1
#undef ANY_NUMBER_2
void GetArmamentWeaponDescValue(const Call& c, Result& r)
{
    // Written out because it takes three indices, one more than the macros offer. Without a menu
    // system the answer stays 0.
    if (const cMenuSystem* menus = Any(c))
        r.mNumber = menus->GetArmamentWeaponDescValue(I(c, 1), I(c, 2), I(c, 3));
}
void GetArmamentHeliStatWeapon(const Call& c, Result& r)
{
    const cMenuSystem* menus = Any(c);
    // The fallback is a non-null text, so without a menu system the script still gets a string; a
    // null would be pushed as nil and break a script that joins it to other text.
    r.mText = menus ? menus->GetArmamentHeliStatWeapon(I(c, 1), I(c, 2)) : "";
}
void GetArmamentWeaponIcon(const Call& c, Result& r)
{
    const cMenuSystem* menus = Any(c);
    // Keeps to the same rule as GetArmamentHeliStatWeapon: a string even without a menu system.
    r.mText = menus ? menus->GetArmamentWeaponIcon(I(c, 1), I(c, 2)) : "";
}
void SetArmamentWeapon(const Call& c, Result&)
{
    // Without a menu system the choice is dropped silently, and the script gets no sign of it.
    if (cMenuSystem* menus = Any(c))
        menus->SetArmamentWeapon(I(c, 1), I(c, 2));
}
// Unlike SetArmamentWeapon this one uses its object directly, so its row has no NO_OBJECT and a
// nil object is an error. Adding the flag to the row would let a null pointer get here.
void SetArmamentHeli(const Call& c, Result&) { System(c)->SetArmamentHeli(I(c, 1)); }
void SetArmamentSkins(const Call& c, Result&) { System(c)->SetArmamentSkins(I(c, 1)); }
// The short form leaves out the boolean and gets the default "1", which StoreDefault reads as
// true. SetCameraPath(path) and SetCameraPath(path, true) are thus the same call.
void SetCameraPath(const Call& c, Result&) { System(c)->SetCameraPath(I(c, 1), c.mBool[2]); }
void IsCameraPath(const Call& c, Result& r) { r.mBool = System(c)->IsCameraPath(I(c, 1)); }
void IsCoop(const Call& c, Result& r)
{
    const cMenuSystem* menus = Any(c);
    // False without a menu system, as the null test comes first.
    r.mBool = menus && menus->IsCoop();
}
// Slot is the name of the cMenuCall array to read and has to fit the type declared in the row:
// mInt for int, mBool for bool, mFloat for float. Another array would compile but hold only its
// initial zero, because StoreNumber fills just the array of the declared kind.
#define ANY_VOID_1(Name, Slot)                                                                               \
    void Name(const Call& c, Result&)                                                                        \
    {                                                                                                        \
        if (cMenuSystem* menus = Any(c))                                                                     \
            menus->Name(c.Slot[1]);                                                                          \
    }
// With nil as the object these act on the main menu system, and without one they do nothing.
ANY_VOID_1(SetDifficulty, mInt)
ANY_VOID_1(SetCheckpoint, mInt)
ANY_VOID_1(SetInputLayout, mInt)
ANY_VOID_1(SetInputLayout2, mInt)
ANY_VOID_1(EnableVibration, mBool)
ANY_VOID_1(EnableSubtitle, mBool)
ANY_VOID_1(EnableAntialias, mBool)
ANY_VOID_1(EnableVsync, mBool)
ANY_VOID_1(SetMouseSpeed, mFloat)
#undef ANY_VOID_1
void SetLanguage(const Call& c, Result&) { System(c)->SetLanguage(I(c, 1)); }
// The volume is passed on as given; no range is tested at this level.
void SetMusicVolume(const Call& c, Result&) { System(c)->SetMusicVolume(c.mFloat[1]); }
void SetSoundVolume(const Call& c, Result&) { System(c)->SetSoundVolume(c.mFloat[1]); }
// Nil from the script arrives as a null text and is passed on as such.
void SetGraphicsResolution(const Call& c, Result&) { System(c)->SetGraphicsResolution(c.mText[1]); }
// The call is static, so the two numbers alone decide the answer and the row lets nil pass as the
// object.
void GetGraphicsResolution(const Call& c, Result& r) { r.mText = cMenuSystem::GetGraphicsResolution(I(c, 1), I(c, 2)); }
void GetResolutionWidth(const Call& c, Result& r) { r.mNumber = System(c)->GetResolutionWidth(); }
void GetResolutionHeight(const Call& c, Result& r) { r.mNumber = System(c)->GetResolutionHeight(); }
void GetNumResolution(const Call& c, Result& r) { r.mNumber = System(c)->GetNumResolution(); }
// The index is not tested here. A null answer would reach the script as nil, since PushResult
// pushes nil for a null text.
void GetResolution(const Call& c, Result& r) { r.mText = System(c)->GetResolution(I(c, 1)); }
void GetDisplayResolution(const Call&, Result& r) { r.mText = cMenuSystem::GetDisplayResolution(); }

void GetNumSessions(const Call& c, Result& r) { r.mNumber = System(c)->GetNumSessions(); }
// Takes a number in slot 1 and a text in slot 2. The text pointer is valid only during this call,
// because it belongs to the Lua string on the stack.
void GetFoundSessionInfo(const Call& c, Result& r) { r.mText = System(c)->GetFoundSessionInfo(I(c, 1), c.mText[2]); }
void JoinToSession(const Call& c, Result&) { System(c)->JoinToSession(I(c, 1)); }
void CheckSinglePlayerFeature(const Call& c, Result& r) { r.mBool = System(c)->CheckSinglePlayerFeature(); }
void CheckOnlineStatus(const Call& c, Result& r) { r.mBool = System(c)->CheckOnlineStatus(c.mBool[1]); }
void IsUserOnline(const Call& c, Result& r) { r.mBool = System(c)->IsUserOnline(); }
void ShowGamerCard(const Call& c, Result&) { System(c)->ShowGamerCard(I(c, 1)); }
void UnlockAchievement(const Call& c, Result&)
{
    constexpr int ACHIEVEMENT_COUNT = 20;
    // Accepts 0 to 19, so 20 and -1 give a warning and the script goes on. The bounds appear a
    // second time in the warning's text, which has to follow ACHIEVEMENT_COUNT if that changes.
    if (I(c, 1) < 0 || I(c, 1) >= ACHIEVEMENT_COUNT)
    {
        VisError_cl::Get().Warning("UnlockAchievement: achievement %d is not one of 0-19; nothing is unlocked", I(c, 1));
        return;
    }
    System(c)->UnlockAchievement(I(c, 1));
}
// Reads mInt directly instead of through I, so the four values keep their 64 bits: 3000000000
// arrives whole, where an int would not hold it.
void WriteScoreToLeaderboard(const Call& c, Result& r)
{
    // The script hears false whatever the post does.
    (void)System(c)->WriteScoreToLeaderboard(c.mInt[1], c.mInt[2], c.mInt[3], c.mInt[4]);
    r.mBool = false;
}
void GetMissionScore(const Call& c, Result& r) { r.mNumber = System(c)->GetMissionScore(); }
void GetTimeScore(const Call& c, Result& r) { r.mNumber = System(c)->GetTimeScore(); }
void GetOverallScore(const Call& c, Result& r) { r.mNumber = System(c)->GetOverallScore(); }
void GetMissionTimeInSeconds(const Call& c, Result& r) { r.mNumber = System(c)->GetMissionTimeInSeconds(); }
void GetMissionTime(const Call& c, Result& r) { r.mText = System(c)->GetMissionTime(); }
void QueryBestScore(const Call& c, Result&) { System(c)->QueryBestScore(I(c, 1)); }
// The platform's table answers "-" for a missing row or column and "" for column -1, as the
// menus print it; the menu system's own reading gives "" for both.
void GetLeaderboardQueryResult(const Call& c, Result& r)
{
    // Asks the platform rather than the menu system, although the row still requires an object.
    // The short form gives only the row number, and the column then defaults to -1.
    cPlatformManager* platform = Platform();
    const char* text = platform ? platform->GetLeaderboardQueryResult(I(c, 1), I(c, 2)) : nullptr;
    // No platform and a null answer both end as "-", so the script gets a string in either case.
    r.mText = text ? text : "-";
}
void GetTotalNumberOfRows(const Call& c, Result& r) { r.mNumber = System(c)->GetTotalNumberOfRows(); }
// The number is a short, so the script's value has wrapped to 16 bits before it gets here. The
// lookup is static and needs no object.
void GetControlName(const Call& c, Result& r) { r.mText = cMenuSystem::GetControlName(S(c, 1)); }
// A fixed answer, used by the IsFinalBuild row.
void AnswerTrue(const Call&, Result& r) { r.mBool = true; }
// A fixed answer, used by the IsCheckpointSelectionEnabled row.
void AnswerFalse(const Call&, Result& r) { r.mBool = false; }
void GetHeliID(const Call& c, Result& r) { r.mNumber = System(c)->GetHeliID(); }
void IsCooperative(const Call& c, Result& r) { r.mBool = System(c)->IsCooperative(); }
void IsGame(const Call& c, Result& r) { r.mBool = System(c)->IsGame(); }

// ---- Profile: the menu system's operations; a getter reads the field as a signed 16-bit value.

int16_t Signed(int value) { return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF)); }

// Works on the profile through a static function. The row nevertheless lacks NO_OBJECT, so a
// script has to call it on a live menu system handle.
void UnlockAll(const Call&, Result&) { cMenuSystem::Profile_UnlockAllLevelAndHeli(); }
void ResetAll(const Call&, Result&) { cMenuSystem::Profile_ResetAllLevelAndHeli(); }
// The result of loading is dropped and the row returns nothing, so a script cannot tell whether
// the load worked.
void ProfileLoad(const Call&, Result&) { (void)cMenuSystem::Profile_Load(); }
// Saving drops its result in the same way.
void ProfileSave(const Call&, Result&) { (void)cMenuSystem::Profile_Save(); }

// Makes the getter and setter for one 16-bit profile field. The getter reads the low 16 bits as
// signed, so a field that holds 65535 is given to the script as -1; the setter passes on the
// wrapped short.
#define PROFILE_FIELD(Name)                                                                               \
    void Profile_Get##Name(const Call&, Result& r) { r.mNumber = Signed(cMenuSystem::Profile_Get##Name()); } \
    void Profile_Set##Name(const Call& c, Result&) { cMenuSystem::Profile_Set##Name(S(c, 1)); }
// Each name has to exist as Profile_Get and Profile_Set in cMenuSystem and needs a PROFILE_ROWS
// entry further down to be visible to scripts.
PROFILE_FIELD(Version)
PROFILE_FIELD(Continue)
PROFILE_FIELD(Control)
PROFILE_FIELD(KeyboardLayout)
PROFILE_FIELD(ControllerLayout)
PROFILE_FIELD(ControllerLayout2)
PROFILE_FIELD(MouseSpeed)
PROFILE_FIELD(Vibration)
PROFILE_FIELD(Language)
PROFILE_FIELD(Subtitle)
PROFILE_FIELD(Music)
PROFILE_FIELD(Sound)
PROFILE_FIELD(Antialias)
PROFILE_FIELD(Vsync)
PROFILE_FIELD(GraphicsDetail)
PROFILE_FIELD(LostArkFound)
#undef PROFILE_FIELD

// A counter holds 16 unsigned bits: the profile screen shows 60000 kills as 60000, not as the
// negative number its bits make when read signed.
#define PROFILE_COUNTER(Name)                                                                                          \
    void Profile_Get##Name(const Call&, Result& r) { r.mNumber = cMenuSystem::Profile_Get##Name(); }                   \
    void Profile_Set##Name(const Call& c, Result&) { cMenuSystem::Profile_Set##Name(S(c, 1)); }
PROFILE_COUNTER(HeliKillCount)
PROFILE_COUNTER(UnitKillCount)
PROFILE_COUNTER(BuildingKillCount)
PROFILE_COUNTER(SmashCount)
#undef PROFILE_COUNTER

#define PROFILE_ARRAY(Name)                                                                                        \
    void Profile_Get##Name(const Call& c, Result& r) { r.mNumber = Signed(cMenuSystem::Profile_Get##Name(S(c, 1))); } \
    void Profile_Set##Name(const Call& c, Result&) { cMenuSystem::Profile_Set##Name(S(c, 2), S(c, 1)); }
PROFILE_ARRAY(Heli)
PROFILE_ARRAY(UsedHeli)
PROFILE_ARRAY(Skin)
PROFILE_ARRAY(HiddenCrate)
PROFILE_ARRAY(OndoKill)
#undef PROFILE_ARRAY

void Profile_GetResolutionWidth(const Call&, Result& r) { r.mNumber = Signed(cMenuSystem::Profile_GetResolutionWidth()); }
// Read as signed 16 bits like the other fields, so a height such as 1080 comes back unchanged.
void Profile_GetResolutionHeight(const Call&, Result& r) { r.mNumber = Signed(cMenuSystem::Profile_GetResolutionHeight()); }
// Width and height have separate getters but are set together by this one call.
void Profile_SetResolution(const Call& c, Result&) { cMenuSystem::Profile_SetResolution(S(c, 1), S(c, 2)); }
// Slots 1 and 2 together pick the entry; Profile_SetLevel takes the same pair in the same slots.
void Profile_GetLevel(const Call& c, Result& r) { r.mNumber = Signed(cMenuSystem::Profile_GetLevel(S(c, 1), S(c, 2))); }
// The script gives the pair first and the value last, but cMenuSystem takes the value first:
// Profile_SetLevel(2, 1, 5) in a script calls the function with 5, 2, 1. Keep this order when
// editing, as the arguments are all shorts and a swap would still compile.
void Profile_SetLevel(const Call& c, Result&) { cMenuSystem::Profile_SetLevel(S(c, 3), S(c, 1), S(c, 2)); }
// Given without the 16-bit reading of the other profile getters, since the setter stores an int.
void Profile_GetRefineControl(const Call& c, Result& r) { r.mNumber = cMenuSystem::Profile_GetRefineControl(S(c, 1)); }
// The order is turned around here too: the script's (3, 100) becomes (100, 3), with the value as
// an int and the index as a short.
void Profile_SetRefineControl(const Call& c, Result&) { cMenuSystem::Profile_SetRefineControl(I(c, 2), S(c, 1)); }
// Another plain int field, so Signed is not applied.
void Profile_GetInvertY(const Call&, Result& r) { r.mNumber = cMenuSystem::Profile_GetInvertY(); }
void Profile_SetInvertY(const Call& c, Result&) { cMenuSystem::Profile_SetInvertY(I(c, 1)); }

// ---- cLobbyInfo

void LobbyReset(const Call& c, Result&) { Lobby(c)->Reset(); }
// 63 bytes at most, the rest of the name zeroed; a longer field keeps its bytes after it.
void StoreName(char* name, const char* text)
{
    // With the terminator this makes 64 bytes, the size in the "char [64]" type text. The field
    // that is passed in has to be at least that long, because the loop below writes up to index
    // 63.
    constexpr int KEPT = 63;
    // Nil empties the name by its first byte alone; the bytes after it keep their old content.
    if (!text)
    {
        name[0] = '\0';
        return;
    }
    int used = 0;
    // The limit is tested before the character is read, so a long text stops after index 62 and a
    // short one at its own terminator.
    for (; used < KEPT && text[used]; ++used)
        name[used] = text[used];
    // Includes index 63, so the name always ends in a zero: for "Bob" indices 3 to 63 are cleared,
    // and for a text of 63 bytes or more only index 63 is.
    for (int i = used; i <= KEPT; ++i)
        name[i] = '\0';
}
// The getter uses the object without a test because GET rows refuse nil. SET rows carry NO_OBJECT
// and let nil through, so the setter has to test it and then does nothing.
#define LOBBY_BOOL(Field)                                                     \
    void Get_##Field(const Call& c, Result& r) { r.mBool = Lobby(c)->Field; } \
    void Set_##Field(const Call& c, Result&)                                   \
    {                                                                          \
        if (Lobby(c))                                                          \
            Lobby(c)->Field = c.mBool[1];                                      \
    }
// The same pair for an int field. The setter stores the number as given, with no range test for
// modes, roles or map indices.
#define LOBBY_INT(Field)                                                        \
    void Get_##Field(const Call& c, Result& r) { r.mNumber = Lobby(c)->Field; } \
    void Set_##Field(const Call& c, Result&)                                     \
    {                                                                            \
        if (Lobby(c))                                                            \
            Lobby(c)->Field = I(c, 1);                                           \
    }
// The getter gives a pointer into the lobby record itself; Lua copies the text when PushResult
// pushes it, so a later change of the name does not alter the script's string. The setter goes
// through StoreName for its length limit.
#define LOBBY_NAME(Field)                                                     \
    void Get_##Field(const Call& c, Result& r) { r.mText = Lobby(c)->Field; } \
    void Set_##Field(const Call& c, Result&)                                   \
    {                                                                          \
        if (Lobby(c))                                                          \
            StoreName(Lobby(c)->Field, c.mText[1]);                            \
    }
// The field name becomes part of the functions' names and, through LOBBY_ROWS, the attribute's
// name in Lua. Renaming a field therefore changes what scripts have to write.
LOBBY_BOOL(mIsHost)
LOBBY_NAME(mMe)
LOBBY_NAME(mOther)
LOBBY_INT(mGameType)
LOBBY_INT(mGameMode)
LOBBY_INT(mMapIndex)
LOBBY_INT(mRole)
LOBBY_INT(mDifficulty)
LOBBY_BOOL(mIsReady)
LOBBY_BOOL(mIsOtherReady)
#undef LOBBY_BOOL
#undef LOBBY_INT
#undef LOBBY_NAME

// ---- cMenuScene

void SceneSetFirstRender(const Call& c, Result&) { Scene(c)->SetFirstRenderCallback(c.mText[1]); }
// The object is used untested, as for the other scene operations; their rows refuse nil and
// destroyed scenes.
void SceneSetVisible(const Call& c, Result&) { Scene(c)->SetVisible(c.mBool[1]); }
void SceneIsVisible(const Call& c, Result& r) { r.mBool = Scene(c)->IsVisible(); }
// Made at the top of a scene, or under a control.
template <class T, T* (cMenuScene::*MAKE)()>
void SceneNew(const Call& c, Result& r)
{
    // The room is asked for with a null parent because the new widget goes to the top of the
    // scene. MAKE is a template argument, so each instance is a plain function that fits
    // tMenuOperation, which has no place for extra data.
    if (WidgetFits(r, nullptr))
        r.mObject = (Scene(c)->*MAKE)();
}
// The twin of SceneNew for widgets made under a control.
template <class T, T* (cMenuControl::*MAKE)()>
void ControlNew(const Call& c, Result& r)
{
    // Passes the control itself as the parent, so limits that depend on the parent are applied as
    // well. If the room is missing, MAKE is not called and the script gets the error.
    if (WidgetFits(r, Control(c)))
        r.mObject = (Control(c)->*MAKE)();
}
void SceneNewControlImage(const Call& c, Result& r)
{
    // An index out of range gives a warning and nil, not an error, and is tested before the room
    // so that a wrong index is reported as such even when the widgets are used up.
    if (I(c, 1) < 0 || I(c, 1) >= cMenuScene::IMAGE_BUTTON_COUNT)
    {
        VisError_cl::Get().Warning("NewControlImage: control image %d is not one of 0-%d; no image is made", I(c, 1),
                                   cMenuScene::IMAGE_BUTTON_COUNT - 1);
        return;
    }
    if (WidgetFits(r, nullptr))
        r.mObject = Scene(c)->NewControlImage(I(c, 1));
}
// Only a control of this scene: the scene forgets its own when they go, not others.
void SceneSetControl(const Call& c, Result&)
{
    // Null when the script passes nil; it skips the owner test and goes on to SetControl.
    cMenuControl* control = Control(c, 1);
    // A control made by its constructor, or by another scene, has another owner and is refused
    // with a warning. The scene keeps a pointer, and it would not hear of the end of a control
    // that is not its own.
    if (control && control->GetOwner() != Scene(c))
    {
        VisError_cl::Get().Warning("SetControl: the control belongs to another scene or none; nothing changes");
        return;
    }
    Scene(c)->SetControl(control);
}
// The handle is pushed as the class named in the row, cMenuControl, whatever the widget really is.
// If the current control is a text, the handle still offers only cMenuControl's methods, and
// cMenuText methods refuse it.
void SceneGetControl(const Call& c, Result& r) { r.mObject = Scene(c)->GetControl(); }

// ---- cMenuControl, cMenuValue

void ControlSetEnabled(const Call& c, Result&) { Control(c)->SetEnabled(c.mBool[1]); }
// Its row declares "cMenuControl const *", which parses to the same class as the form without
// const, so the same handles are accepted.
void ControlIsEnabled(const Call& c, Result& r) { r.mBool = Control(c)->IsEnabled(); }
// Called without arguments it passes 0 and a null text, the row's defaults. Afterwards a handle to
// a destroyed control no longer converts, so later calls on it raise an error.
void ControlDelete(const Call& c, Result&) { Control(c)->Delete(c.mFloat[1], c.mText[2]); }
// Both arguments are required by the row, though the text may be nil, which arrives as null.
void ControlSetNav(const Call& c, Result&) { Control(c)->SetNav(I(c, 1), c.mText[2]); }
void ControlNavigate(const Call& c, Result&) { Control(c)->Navigate(I(c, 1)); }
// All four arguments may be left out from the end. A script's SetValue(5) fills slot 1 with 5 and
// the rest with 0, null and 0.
void ValueSet(const Call& c, Result&) { Value(c)->SetValue(c.mFloat[1], c.mFloat[2], c.mText[3], I(c, 4)); }
// The value passes through a double and is pushed as a single float.
void ValueGet(const Call& c, Result& r) { r.mNumber = Value(c)->GetValue(); }

// ---- cMenuObject

void ObjectSetFlag(const Call& c, Result&) { Object(c)->SetFlag(I(c, 1)); }
// The enumeration arrives as a plain number; the row's "eAlign" shows only in messages and is not
// a range test.
void ObjectSetAlign(const Call& c, Result&) { Object(c)->SetAlign(I(c, 1)); }
void ObjectSetColorMode(const Call& c, Result&) { Object(c)->SetColorMode(I(c, 1)); }
void ObjectGetFlag(const Call& c, Result& r) { r.mNumber = Object(c)->GetFlag(); }
// The property index is a template argument, so one body serves a getter for each property while
// the rows still hold plain function pointers.
template <int P>
void ObjectGet(const Call& c, Result& r)
{
    r.mNumber = Object(c)->GetProperty(P);
}
// Differs from ObjectGet only in asking for the world value; scripts see it under names such as
// WorldPositionX.
template <int P>
void ObjectWorld(const Call& c, Result& r)
{
    r.mNumber = Object(c)->GetWorld(P);
}
// Sets one property from a value, a second float, a text and a loop number. Missing ones come from
// the row's "0 0 null 0", so SetSizeX() sets the property to 0.
template <int P>
void ObjectSet(const Call& c, Result&)
{
    Object(c)->SetProperty(P, c.mFloat[1], c.mFloat[2], c.mText[3], I(c, 4));
}
// Two values share one second float, text and loop number, so slots 3 to 5 hold what ObjectSet
// reads from 2 to 4.
void ObjectSetSizeXY(const Call& c, Result&) { Object(c)->SetSizeXY(c.mFloat[1], c.mFloat[2], c.mFloat[3], c.mText[4], I(c, 5)); }
void ObjectSetPositionXY(const Call& c, Result&)
{
    // Same slots as ObjectSetSizeXY, and its row gives the same defaults.
    Object(c)->SetPositionXY(c.mFloat[1], c.mFloat[2], c.mFloat[3], c.mText[4], I(c, 5));
}
// The row's defaults begin with "1 1" where size and position have zeros, so SetScaleXY() without
// arguments passes a scale of 1 in both directions, not 0.
void ObjectSetScaleXY(const Call& c, Result&) { Object(c)->SetScaleXY(c.mFloat[1], c.mFloat[2], c.mFloat[3], c.mText[4], I(c, 5)); }
void ObjectSetColorRGB(const Call& c, Result&)
{
    // Three colour values in slots 1 to 3, then the shared float, text and loop number. Missing
    // colours default to 255, so SetColorRGB(10) passes 10, 255, 255.
    Object(c)->SetColorRGB(c.mFloat[1], c.mFloat[2], c.mFloat[3], c.mFloat[4], c.mText[5], I(c, 6));
}
void ObjectSetColorRGBA(const Call& c, Result&)
{
    // One slot longer than the RGB form, with the fourth colour value in slot 4. With the object
    // it takes eight arguments, which still fits MENU_MAX_ARGS.
    Object(c)->SetColorRGBA(c.mFloat[1], c.mFloat[2], c.mFloat[3], c.mFloat[4], c.mFloat[5], c.mText[6], I(c, 7));
}

// ---- cMenuText

void TextSetFont(const Call& c, Result&) { Text(c)->SetFont(c.mText[1], c.mFloat[2], c.mText[3], I(c, 4)); }
// The text pointer belongs to the Lua string and is valid only until the call returns. A missing
// text is null by the row's default.
void TextSetText(const Call& c, Result&) { Text(c)->SetText(c.mText[1], c.mFloat[2], c.mText[3], I(c, 4)); }
// The same form with a number in place of the text; the number is not tested here.
void TextSetTextId(const Call& c, Result&) { Text(c)->SetTextId(I(c, 1), c.mFloat[2], c.mText[3], I(c, 4)); }
void TextSetTextIdText(const Call& c, Result&)
{
    // Takes both a number and a text, so the float, the second text and the loop number move one
    // slot up, to 3, 4 and 5.
    Text(c)->SetTextIdText(I(c, 1), c.mText[2], c.mFloat[3], c.mText[4], I(c, 5));
}
// Up to 1023 units of two bytes each.
void TextSetTextUnicode(const Call& c, Result&)
{
    // 2046 bytes, so the limit is always a whole number of two-byte units.
    constexpr size_t MAX_BYTES = 1023 * 2;
    // The length comes from Lua and not from strlen, since two-byte text usually contains zero
    // bytes and would end at the first one. A string of 3000 bytes is cut to 2046, one of 10 stays
    // at 10, and nil gives 0.
    const int bytes = c.mText[1] ? static_cast<int>(std::min(c.mTextBytes[1], MAX_BYTES)) : 0;
    Text(c)->SetTextUnicode(c.mText[1], bytes, c.mFloat[2], c.mText[3], I(c, 4));
}
// The first argument is an int in slot 1, although the name suggests a switch; the row declares
// "int const", so a Lua boolean is refused.
void TextSetCapital(const Call& c, Result&) { Text(c)->SetCapital(I(c, 1), c.mFloat[2], c.mText[3], I(c, 4)); }
// Takes two floats before the shared float, so the text is in slot 4 and the loop number in slot
// 5.
void TextSetFade(const Call& c, Result&) { Text(c)->SetFade(c.mFloat[1], c.mFloat[2], c.mFloat[3], c.mText[4], I(c, 5)); }
void TextSetOutlineFont(const Call& c, Result&) { Text(c)->SetOutlineFont(c.mText[1], c.mFloat[2], c.mText[3], I(c, 4)); }
// The component number comes from the row: 0, 1, 2 and 3 for SetOutlineColorR, G, B and A.
template <int COMPONENT>
void TextSetOutline(const Call& c, Result&)
{
    Text(c)->SetOutlineColor(COMPONENT, c.mFloat[1], c.mFloat[2], c.mText[3], I(c, 4));
}
void TextSetOutlineRGB(const Call& c, Result&)
{
    // There is one call for each component, as SetOutlineColor takes one at a time. Slots 1 to 3
    // hold the colours, and the float, text and loop number in slots 4 to 6 go with each of the
    // three calls.
    for (int component = 0; component < 3; ++component)
        Text(c)->SetOutlineColor(component, c.mFloat[1 + component], c.mFloat[4], c.mText[5], I(c, 6));
}
void TextSetOutlineRGBA(const Call& c, Result&)
{
    // One component more moves the shared arguments to slots 5 to 7. Missing values default to 255
    // for all four components.
    for (int component = 0; component < 4; ++component)
        Text(c)->SetOutlineColor(component, c.mFloat[1 + component], c.mFloat[5], c.mText[6], I(c, 7));
}

// ---- cMenuImage

void ImageSetTexture(const Call& c, Result&) { Image(c)->SetTexture(c.mText[1], c.mFloat[2], c.mText[3], I(c, 4)); }
// Without an argument the order is 1000, the first of the row's defaults, not 0 as for most
// setters.
void ImageSetOrder(const Call& c, Result&) { Image(c)->SetOrder(I(c, 1), c.mFloat[2], c.mText[3], I(c, 4)); }
// Has no short form: the row demands exactly the object and the tile number.
void ImageSetTile(const Call& c, Result&) { Image(c)->SetTile(I(c, 1)); }
// Calls the image's own method instead of GetProperty. The row has the same Lua name as
// cMenuObject's, and as bases are registered first, this one replaces it for images.
void ImageGetSizeX(const Call& c, Result& r) { r.mNumber = Image(c)->GetSizeX(); }
// Replaces cMenuObject's GetSizeY for images in the same way.
void ImageGetSizeY(const Call& c, Result& r) { r.mNumber = Image(c)->GetSizeY(); }
void ImageGetOrder(const Call& c, Result& r) { r.mNumber = Image(c)->GetOrder(); }

// ---- cMenuSubSignin

cMenuSubSignin* Signin(const Call& c) { return static_cast<cMenuSubSignin*>(Control(c)); }
// A page the constructor made has no scene to build its panel in: it would only take the menus' input.
void SigninActivate(const Call& c, Result&)
{
    // The test for a menu system tells the two origins apart: a page from the constructor has
    // none, one made by a scene or control is expected to have it.
    if (!Signin(c)->GetMenuSystem())
    {
        VisError_cl::Get().Warning("Activate: the sign-in page belongs to no scene; nothing is shown");
        return;
    }
    Signin(c)->Activate();
}
// Needs no test for a scene; it is passed straight on even for a page that was never activated.
void SigninDeactivate(const Call& c, Result&) { Signin(c)->Deactivate(); }

// Short names keep the table's lines readable; they stand for the flags described in the header.
constexpr int NO_OBJECT = MENU_ROW_NO_OBJECT;
// Sends the row to the class's getters. Nil is refused for these, so a getter may use its object
// at once.
constexpr int GET = MENU_ROW_ATTRIBUTE_GET;
// Sends the row to the setters and also lets nil pass, so a setter operation has to test its
// object itself.
constexpr int SET = MENU_ROW_ATTRIBUTE_SET | MENU_ROW_NO_OBJECT;
// Marks the handle as owned and earns the operation a second try after a collection. It belongs
// only on operations that give a newly made object, since HandleCollect deletes what an owned
// handle holds.
constexpr int NEW = MENU_ROW_CONSTRUCTOR;

// Fills two fields at once, the function and its name as text. An argument with a comma in it,
// such as SceneNew<cMenuGroup, &cMenuScene::NewGroup>, would be split by the preprocessor, so
// those rows write both fields out.
#define OP(f) f, #f
// A string literal that joins with the one after it: MS ", short" becomes "cMenuSystem *, short".
// The comma and blank have to be in the second part, because Parse splits at exactly those two
// characters.
#define MS "cMenuSystem *"
// Accepts the same handles as MS, since the class is the word before the first blank. Only the
// message for an argument that is no handle at all shows the const.
#define MSC "cMenuSystem const *"
// One getter and one setter row for a field that takes no index. The kill counters use these rows
// too, although their getters skip the signed reading.
#define PROFILE_ROWS(Name)                                                                                       \
    {"cMenuSystem", "Profile_Get" #Name, MSC, 1, "", "number", OP(Profile_Get##Name)},                           \
    {"cMenuSystem", "Profile_Set" #Name, MS ", short", 2, "", "none", OP(Profile_Set##Name)}
// For fields with an index. In the script the index comes first and the value second, and the
// operation swaps them, so Profile_SetHeli(3, 1) calls the cMenuSystem function with 1, 3.
#define PROFILE_ARRAY_ROWS(Name)                                                                                 \
    {"cMenuSystem", "Profile_Get" #Name, MSC ", short", 2, "", "number", OP(Profile_Get##Name)},                 \
    {"cMenuSystem", "Profile_Set" #Name, MS ", short, short", 3, "", "none", OP(Profile_Set##Name)}
// Both rows have the same Lua name; the flags send one to the getters and the other to the
// setters, so a script reads and writes a plain attribute. Type is the text for the assigned
// value, and "char [64]" counts as text there.
#define LOBBY_ROWS(Field, Type, Result)                                                                          \
    {"cLobbyInfo", #Field, "cLobbyInfo *", 1, "", Result, OP(Get_##Field), GET},                                 \
    {"cLobbyInfo", #Field, "cLobbyInfo *, " Type, 2, "", "none", OP(Set_##Field), SET}
// The minimum of 1 counts only the object, so forms with one to five arguments are accepted. The
// four default tokens stand for the four parameters after the object.
#define ANIMATED(Property, Index)                                                                                \
    {"cMenuObject", "Set" #Property, "cMenuObject *, float const, float const, char const *, eLoop const", 1,    \
     "0 0 null 0", "none", OP(ObjectSet<Index>)}
// The adjacent literals join into the Lua name, so OBJECT_GET(SizeX, PROP_SIZE_X) gives a row
// called "GetSizeX" that runs ObjectGet<PROP_SIZE_X>.
#define OBJECT_GET(Property, Index) {"cMenuObject", "Get" #Property, "cMenuObject *", 1, "", "number", OP(ObjectGet<Index>)}
// Builds "WorldSizeX" and the like; together with OBJECT_GET and ANIMATED it gives each property
// three rows.
#define OBJECT_WORLD(Property, Index) {"cMenuObject", "World" #Property, "cMenuObject *", 1, "", "number", OP(ObjectWorld<Index>)}
// Takes the name of a row macro and applies it to the eleven properties, so its three uses in the
// table make 33 rows. A property added here gets its getter, world getter and setter at once.
#define EACH_PROPERTY(M)                                                                                         \
    M(SizeX, PROP_SIZE_X), M(SizeY, PROP_SIZE_Y), M(PositionX, PROP_POSITION_X), M(PositionY, PROP_POSITION_Y),  \
        M(ScaleX, PROP_SCALE_X), M(ScaleY, PROP_SCALE_Y), M(RotationAngle, PROP_ROTATION_ANGLE),                 \
        M(ColorR, PROP_COLOR_R), M(ColorG, PROP_COLOR_G), M(ColorB, PROP_COLOR_B), M(ColorA, PROP_COLOR_A)

// A row's position is its identity, carried by its closure and shared with the parsed table. Types
// list the longest form and the next number is the shortest count, object included; if the two
// differ, the row accepts the counts in between and needs one default token for each parameter
// that can be left out. A type text must stay under 32 characters, and a row may have at most nine
// types. Fields left off at the end keep flags of 0 and null names.
const cMenuRow ROWS[] = {
    // Module commands and constructors
    {nullptr, "cMenuSystem_MainMenu", "", 0, "", "cMenuSystem", OP(MainMenu), 0, "cMenuSystem::MainMenu"},
    {nullptr, "cMenuSystem_Subtitle", "int, float", 1, "0 0", "none", OP(Subtitle), 0, "cMenuSystem::Subtitle",
     "    Subtitle(int,float)\n    cMenuSystem::Subtitle(int)\n"},
    {nullptr, "cMenuSystem", "", 0, "", "cMenuSystem", OP(NewMenuSystem), NEW, "cMenuSystem::cMenuSystem"},
    {nullptr, "cMenuScene", "", 0, "", "cMenuScene", OP(Construct<cMenuScene>), NEW, "cMenuScene::cMenuScene"},
    {nullptr, "cMenuControl", "", 0, "", "cMenuControl", OP(Construct<cMenuControl>), NEW, "cMenuControl::cMenuControl"},
    {nullptr, "cMenuValue", "", 0, "", "cMenuValue", OP(Construct<cMenuValue>), NEW, "cMenuValue::cMenuValue"},
    {nullptr, "cMenuObject", "", 0, "", "cMenuObject", OP(Construct<cMenuObject>), NEW, "cMenuObject::cMenuObject"},
    {nullptr, "cMenuText", "", 0, "", "cMenuText", OP(Construct<cMenuText>), NEW, "cMenuText::cMenuText"},
    {nullptr, "cMenuImage", "", 0, "", "cMenuImage", OP(Construct<cMenuImage>), NEW, "cMenuImage::cMenuImage"},
    {nullptr, "cMenuGroup", "", 0, "", "cMenuGroup", OP(Construct<cMenuGroup>), NEW, "cMenuGroup::cMenuGroup"},
    {nullptr, "cMenuSubSignin", "", 0, "", "cMenuSubSignin", OP(Construct<cMenuSubSignin>), NEW,
     "cMenuSubSignin::cMenuSubSignin"},
    {nullptr, "cLobbyInfo", "", 0, "", "cLobbyInfo", OP(NewLobbyInfo), NEW, "cLobbyInfo"},

    // cMenuSystem: scenes, time, input and flow
    {"cMenuSystem", "IsQuitting", MSC, 1, "", "bool", OP(IsQuitting), NO_OBJECT},
    {"cMenuSystem", "NewScene", MS ", char const *", 2, "", "cMenuScene", OP(NewScene)},
    {"cMenuSystem", "SetScene", MS ", cMenuScene *", 2, "", "none", OP(SetScene)},
    {"cMenuSystem", "GetScene", MS, 1, "", "cMenuScene", OP(GetScene)},
    {"cMenuSystem", "ConvertPositionX", MS ", float, eAlign, eAlign", 4, "", "number", OP(ConvertPositionX), NO_OBJECT},
    {"cMenuSystem", "ConvertPositionY", MS ", float, eAlign, eAlign", 4, "", "number", OP(ConvertPositionY), NO_OBJECT},
    {"cMenuSystem", "SetTime", MS ", float", 2, "", "none", OP(SetTime)},
    {"cMenuSystem", "GetTime", MS, 1, "", "number", OP(GetTime)},
    {"cMenuSystem", "Pow", MS ", float", 2, "", "number", OP(Pow)},
    {"cMenuSystem", "Sin", MS, 1, "", "number", OP(Sin)},
    {"cMenuSystem", "DelayedCall", MS ", float, char const *", 3, "", "none", OP(DelayedCall)},
    {"cMenuSystem", "FadeOut", MS ", float", 2, "", "none", OP(FadeOut)},
    {"cMenuSystem", "IsControllerDisconnected", MS, 1, "", "bool", OP(IsControllerDisconnected)},
    {"cMenuSystem", "ClearInputs", MS, 1, "", "none", OP(ClearInputs)},
    {"cMenuSystem", "GetMouseLeft", MS, 1, "", "bool", OP(GetMouseLeft)},
    {"cMenuSystem", "GetMouseX", MS, 1, "", "number", OP(GetMouseX)},
    {"cMenuSystem", "GetMouseY", MS, 1, "", "number", OP(GetMouseY)},
    {"cMenuSystem", "GetScreenWidth", MS, 1, "", "number", OP(GetScreenWidth), NO_OBJECT},
    {"cMenuSystem", "GetScreenHeight", MS, 1, "", "number", OP(GetScreenHeight), NO_OBJECT},
    {"cMenuSystem", "StartWinMenu", MS, 1, "", "none", OP(StartWinMenu)},
    {"cMenuSystem", "StartLoseMenu", MS, 1, "", "none", OP(StartLoseMenu)},
    {"cMenuSystem", "StartGame", MS, 1, "", "none", OP(StartGame), NO_OBJECT},
    {"cMenuSystem", "Quit", MS, 1, "", "none", OP(Quit)},

    // Level start and options
    {"cMenuSystem", "StartLevel", MS ", int", 2, "", "none", OP(StartLevel), NO_OBJECT},
    {"cMenuSystem", "SetCoop", MS ", bool", 2, "", "none", OP(SetCoop), NO_OBJECT},
    {"cMenuSystem", "LoadMenuScene", MS ", char const *", 2, "", "none", OP(LoadMenuScene)},
    {"cMenuSystem", "DebugPrint", MS ", char const *, unsigned int const", 2, "null 0", "none", OP(DoNothing),
     NO_OBJECT},

    // Multiplayer, lobby, statistics and key capture
    {"cMenuSystem", "CreateSession", MS ", ePlayerRole const, int const, eDifficulty const, eRankedMode const", 5, "",
     "none", OP(CreateSession)},
    {"cMenuSystem", "SearchSessions", MS ", bool", 2, "", "none", OP(SearchSessions)},
    {"cMenuSystem", "GetLobbyInfo", MS, 1, "", "cLobbyInfo", OP(GetLobbyInfo), NO_OBJECT},
    {"cMenuSystem", "UpdateReadyStatus", MS ", bool", 2, "", "none", OP(UpdateReadyStatus)},
    {"cMenuSystem", "HostStartGame", MS, 1, "", "none", OP(HostStartGame)},
    {"cMenuSystem", "DestroyMultiplayer", MS, 1, "", "none", OP(DestroyMultiplayer)},
    {"cMenuSystem", "QueryLeaderboard", MS ", int, int, int, int", 5, "", "none", OP(DoNothing), NO_OBJECT},
    {"cMenuSystem", "Stats_GetNumMachineGunBulletsShooted", MSC ", short", 1, "-1", "number", OP(MachineGunShots),
     NO_OBJECT},
    {"cMenuSystem", "Stats_GetNumRocketsShooted", MSC ", short", 1, "-1", "number", OP(RocketShots), NO_OBJECT},
    {"cMenuSystem", "SetCurrentControlPress", MS ", int", 2, "", "none", OP(SetCurrentControlPress)},

    // Menu flow
    {"cMenuSystem", "StartMainMenu", MS, 1, "", "none", OP(StartMainMenu)},
    {"cMenuSystem", "StartMissionsMenu", MS, 1, "", "none", OP(StartMissionsMenu)},
    {"cMenuSystem", "StartCampaignMenu", MS, 1, "", "none", OP(StartCampaignMenu)},
    {"cMenuSystem", "StartPauseMenu", MS, 1, "", "none", OP(StartPauseMenu)},
    {"cMenuSystem", "StartNextLevel", MS, 1, "", "none", OP(StartNextLevel)},
    {"cMenuSystem", "RestartLevel", MS, 1, "", "none", OP(RestartLevel)},
    {"cMenuSystem", "PauseResume", MS, 1, "", "none", OP(PauseResume)},
    {"cMenuSystem", "PauseQuit", MS, 1, "", "none", OP(PauseQuit)},
    {"cMenuSystem", "OptionsQuit", MS, 1, "", "none", OP(OptionsQuit)},
    {"cMenuSystem", "PauseRestartLevel", MS, 1, "", "none", OP(PauseRestartLevel)},
    {"cMenuSystem", "PauseRestartCheckpoint", MS, 1, "", "none", OP(PauseRestartCheckpoint)},

    // Armament
    {"cMenuSystem", "GetNumArmamentHeli", MS, 1, "", "number", OP(GetNumArmamentHeli), NO_OBJECT},
    {"cMenuSystem", "GetArmamentHeliID", MS ", int", 2, "", "number", OP(GetArmamentHeliID), NO_OBJECT},
    {"cMenuSystem", "GetArmamentHeliName", MS ", int", 2, "", "number", OP(GetArmamentHeliName), NO_OBJECT},
    {"cMenuSystem", "GetArmamentHeliDesc", MS ", int", 2, "", "number", OP(GetArmamentHeliDesc), NO_OBJECT},
    {"cMenuSystem", "GetArmamentHeliDescValue", MS ", int, int", 3, "", "number", OP(GetArmamentHeliDescValue),
     NO_OBJECT},
    {"cMenuSystem", "GetArmamentHeliStatSpeed", MS ", int", 2, "", "number", OP(GetArmamentHeliStatSpeed), NO_OBJECT},
    {"cMenuSystem", "GetArmamentHeliStatShield", MS ", int", 2, "", "number", OP(GetArmamentHeliStatShield), NO_OBJECT},
    {"cMenuSystem", "GetArmamentHeliStatHandling", MS ", int", 2, "", "number", OP(GetArmamentHeliStatHandling),
     NO_OBJECT},
    {"cMenuSystem", "GetArmamentHeliStatWeapon", MS ", int, int", 3, "", "string", OP(GetArmamentHeliStatWeapon),
     NO_OBJECT},
    {"cMenuSystem", "SetArmamentHeli", MS ", int", 2, "", "none", OP(SetArmamentHeli)},
    {"cMenuSystem", "SetArmamentSkins", MS ", int", 2, "", "none", OP(SetArmamentSkins)},
    {"cMenuSystem", "GetNumArmamentWeapon", MS ", int", 2, "", "number", OP(GetNumArmamentWeapon), NO_OBJECT},
    {"cMenuSystem", "GetArmamentWeaponName", MS ", int, int", 3, "", "number", OP(GetArmamentWeaponName), NO_OBJECT},
    {"cMenuSystem", "GetArmamentWeaponDesc", MS ", int, int", 3, "", "number", OP(GetArmamentWeaponDesc), NO_OBJECT},
    {"cMenuSystem", "GetArmamentWeaponDescValue", MS ", int, int, int", 4, "", "number",
     OP(GetArmamentWeaponDescValue), NO_OBJECT},
    {"cMenuSystem", "GetArmamentWeaponIcon", MS ", int, int", 3, "", "string", OP(GetArmamentWeaponIcon), NO_OBJECT},
    {"cMenuSystem", "SetArmamentWeapon", MS ", int, int", 3, "", "none", OP(SetArmamentWeapon), NO_OBJECT},

    // Camera paths and options
    {"cMenuSystem", "SetCameraPath", MS ", eMenuCameraPath, bool", 2, "0 1", "none", OP(SetCameraPath)},
    {"cMenuSystem", "IsCameraPath", MS ", eMenuCameraPath", 2, "", "bool", OP(IsCameraPath)},
    {"cMenuSystem", "LoadLevel", MS, 1, "", "none", OP(DoNothing), NO_OBJECT},
    {"cMenuSystem", "IsCoop", MS, 1, "", "bool", OP(IsCoop), NO_OBJECT},
    {"cMenuSystem", "SetDifficulty", MS ", int", 2, "", "none", OP(SetDifficulty), NO_OBJECT},
    {"cMenuSystem", "GetDifficulty", MS, 1, "", "number", OP(GetDifficulty), NO_OBJECT},
    {"cMenuSystem", "SetCheckpoint", MS ", int", 2, "", "none", OP(SetCheckpoint), NO_OBJECT},
    {"cMenuSystem", "SetInputLayout", MS ", int", 2, "", "none", OP(SetInputLayout), NO_OBJECT},
    {"cMenuSystem", "SetInputLayout2", MS ", int", 2, "", "none", OP(SetInputLayout2), NO_OBJECT},
    {"cMenuSystem", "EnableVibration", MS ", bool", 2, "", "none", OP(EnableVibration), NO_OBJECT},
    {"cMenuSystem", "SetLanguage", MS ", int", 2, "", "none", OP(SetLanguage)},
    {"cMenuSystem", "EnableSubtitle", MS ", bool", 2, "", "none", OP(EnableSubtitle), NO_OBJECT},
    {"cMenuSystem", "SetMusicVolume", MS ", float", 2, "", "none", OP(SetMusicVolume)},
    {"cMenuSystem", "SetSoundVolume", MS ", float", 2, "", "none", OP(SetSoundVolume)},
    {"cMenuSystem", "SetGraphicsResolution", MS ", char const *", 2, "", "none", OP(SetGraphicsResolution)},
    {"cMenuSystem", "GetGraphicsResolution", MS ", int, int", 3, "", "string", OP(GetGraphicsResolution), NO_OBJECT},
    {"cMenuSystem", "GetResolutionWidth", MS, 1, "", "number", OP(GetResolutionWidth)},
    {"cMenuSystem", "GetResolutionHeight", MS, 1, "", "number", OP(GetResolutionHeight)},
    {"cMenuSystem", "GetNumResolution", MS, 1, "", "number", OP(GetNumResolution)},
    {"cMenuSystem", "GetResolution", MS ", int", 2, "", "string", OP(GetResolution)},
    {"cMenuSystem", "GetDisplayResolution", MS, 1, "", "string", OP(GetDisplayResolution), NO_OBJECT},
    {"cMenuSystem", "EnableAntialias", MS ", bool", 2, "", "none", OP(EnableAntialias), NO_OBJECT},
    {"cMenuSystem", "EnableVsync", MS ", bool", 2, "", "none", OP(EnableVsync), NO_OBJECT},
    {"cMenuSystem", "SetMouseSpeed", MS ", float", 2, "", "none", OP(SetMouseSpeed), NO_OBJECT},
    {"cMenuSystem", "PlayMenuMusic", MS, 1, "", "none", OP(PlayMenuMusic)},
    {"cMenuSystem", "PlayCreditsMusic", MS, 1, "", "none", OP(PlayCreditsMusic)},

    // Sessions, scores and leaderboards
    {"cMenuSystem", "GetNumSessions", MS, 1, "", "number", OP(GetNumSessions)},
    {"cMenuSystem", "GetFoundSessionInfo", MS ", int const, char const *", 3, "", "string", OP(GetFoundSessionInfo)},
    {"cMenuSystem", "JoinToSession", MS ", int const", 2, "", "none", OP(JoinToSession)},
    {"cMenuSystem", "CheckSinglePlayerFeature", MS, 1, "", "bool", OP(CheckSinglePlayerFeature)},
    {"cMenuSystem", "CheckOnlineStatus", MS ", bool", 2, "", "bool", OP(CheckOnlineStatus)},
    {"cMenuSystem", "IsUserOnline", MS, 1, "", "bool", OP(IsUserOnline)},
    {"cMenuSystem", "ShowGamerCard", MS ", int", 2, "", "none", OP(ShowGamerCard)},
    {"cMenuSystem", "ShowAchievements", MS, 1, "", "none", OP(ShowAchievements)},
    {"cMenuSystem", "ShowStatsOverlay", MS, 1, "", "none", OP(ShowStatsOverlay)},
    {"cMenuSystem", "UnlockAchievement", MS ", int const", 2, "", "none", OP(UnlockAchievement)},
    {"cMenuSystem", "WriteScoreToLeaderboard", MS ", long long, long long, long long, long long", 5, "", "bool",
     OP(WriteScoreToLeaderboard)},
    {"cMenuSystem", "WriteScoreToLeaderboardFinished", MS, 1, "", "none", OP(WriteScoreToLeaderboardFinished)},
    {"cMenuSystem", "GetMissionScore", MS, 1, "", "number", OP(GetMissionScore)},
    {"cMenuSystem", "GetTimeScore", MS, 1, "", "number", OP(GetTimeScore)},
    {"cMenuSystem", "GetOverallScore", MS, 1, "", "number", OP(GetOverallScore)},
    {"cMenuSystem", "GetMissionTimeInSeconds", MS, 1, "", "number", OP(GetMissionTimeInSeconds)},
    {"cMenuSystem", "GetMissionTime", MS, 1, "", "string", OP(GetMissionTime)},
    {"cMenuSystem", "QueryBestScore", MS ", int", 2, "", "none", OP(QueryBestScore)},
    {"cMenuSystem", "QueryLeaderboardFinished", MS, 1, "", "none", OP(QueryLeaderboardFinished)},
    {"cMenuSystem", "GetLeaderboardQueryResult", MS ", int, int", 2, "0 -1", "string", OP(GetLeaderboardQueryResult)},
    {"cMenuSystem", "GetTotalNumberOfRows", MS, 1, "", "number", OP(GetTotalNumberOfRows)},
    {"cMenuSystem", "GetControlName", MS ", short", 2, "", "string", OP(GetControlName), NO_OBJECT},
    {"cMenuSystem", "IsFinalBuild", MS, 1, "", "bool", OP(AnswerTrue), NO_OBJECT},
    {"cMenuSystem", "IsCheckpointSelectionEnabled", MSC, 1, "", "bool", OP(AnswerFalse), NO_OBJECT},
    {"cMenuSystem", "GetHeliID", MS, 1, "", "number", OP(GetHeliID)},
    {"cMenuSystem", "IsCooperative", MS, 1, "", "bool", OP(IsCooperative)},
    {"cMenuSystem", "IsGame", MS, 1, "", "bool", OP(IsGame)},
    {"cMenuSystem", "EnumResolutions", MS, 1, "", "none", OP(EnumResolutions)},

    // Profile, in the order of the method table
    {"cMenuSystem", "Profile_UnlockAllLevelAndHeli", MS, 1, "", "none", OP(UnlockAll)},
    {"cMenuSystem", "Profile_ResetAllLevelAndHeli", MS, 1, "", "none", OP(ResetAll)},
    {"cMenuSystem", "Profile_Load", MS, 1, "", "none", OP(ProfileLoad)},
    {"cMenuSystem", "Profile_Save", MS, 1, "", "none", OP(ProfileSave)},
    PROFILE_ROWS(Version), PROFILE_ROWS(Continue), PROFILE_ROWS(Control), PROFILE_ROWS(KeyboardLayout),
    PROFILE_ROWS(ControllerLayout), PROFILE_ROWS(ControllerLayout2), PROFILE_ROWS(MouseSpeed),
    PROFILE_ROWS(Vibration), PROFILE_ROWS(Language), PROFILE_ROWS(Subtitle), PROFILE_ROWS(Music),
    PROFILE_ROWS(Sound), PROFILE_ROWS(Antialias), PROFILE_ROWS(Vsync),
    {"cMenuSystem", "Profile_GetResolutionWidth", MSC, 1, "", "number", OP(Profile_GetResolutionWidth)},
    {"cMenuSystem", "Profile_GetResolutionHeight", MSC, 1, "", "number", OP(Profile_GetResolutionHeight)},
    {"cMenuSystem", "Profile_SetResolution", MS ", short, short", 3, "", "none", OP(Profile_SetResolution)},
    PROFILE_ROWS(GraphicsDetail),
    {"cMenuSystem", "Profile_GetLevel", MSC ", short, short", 3, "", "number", OP(Profile_GetLevel)},
    {"cMenuSystem", "Profile_SetLevel", MS ", short, short, short", 4, "", "none", OP(Profile_SetLevel)},
    PROFILE_ARRAY_ROWS(Heli), PROFILE_ARRAY_ROWS(UsedHeli), PROFILE_ARRAY_ROWS(Skin),
    PROFILE_ROWS(HeliKillCount), PROFILE_ROWS(UnitKillCount), PROFILE_ROWS(BuildingKillCount),
    PROFILE_ROWS(SmashCount), PROFILE_ARRAY_ROWS(HiddenCrate), PROFILE_ARRAY_ROWS(OndoKill),
    PROFILE_ROWS(LostArkFound),
    {"cMenuSystem", "Profile_SetRefineControl", MS ", short, int", 3, "", "none", OP(Profile_SetRefineControl)},
    {"cMenuSystem", "Profile_GetRefineControl", MSC ", short", 2, "", "number", OP(Profile_GetRefineControl)},
    {"cMenuSystem", "Profile_SetInvertY", MS ", int const", 2, "", "none", OP(Profile_SetInvertY)},
    {"cMenuSystem", "Profile_GetInvertY", MSC, 1, "", "number", OP(Profile_GetInvertY)},

    // cLobbyInfo
    LOBBY_ROWS(mIsHost, "bool", "bool"), LOBBY_ROWS(mMe, "char [64]", "string"),
    LOBBY_ROWS(mOther, "char [64]", "string"), LOBBY_ROWS(mGameType, "int", "number"),
    LOBBY_ROWS(mGameMode, "int", "number"), LOBBY_ROWS(mMapIndex, "int", "number"),
    LOBBY_ROWS(mRole, "int", "number"), LOBBY_ROWS(mDifficulty, "int", "number"),
    LOBBY_ROWS(mIsReady, "bool", "bool"), LOBBY_ROWS(mIsOtherReady, "bool", "bool"),
    {"cLobbyInfo", "Reset", "cLobbyInfo *", 1, "", "none", OP(LobbyReset)},

    // cMenuScene
    {"cMenuScene", "SetFirstRenderCallback", "cMenuScene *, char const *", 2, "", "none", OP(SceneSetFirstRender)},
    {"cMenuScene", "SetVisible", "cMenuScene *, bool", 2, "", "none", OP(SceneSetVisible)},
    {"cMenuScene", "IsVisible", "cMenuScene *", 1, "", "bool", OP(SceneIsVisible)},
    {"cMenuScene", "NewGroup", "cMenuScene *", 1, "", "cMenuGroup", SceneNew<cMenuGroup, &cMenuScene::NewGroup>, "SceneNewGroup"},
    {"cMenuScene", "NewImage", "cMenuScene *", 1, "", "cMenuImage", SceneNew<cMenuImage, &cMenuScene::NewImage>, "SceneNewImage"},
    {"cMenuScene", "NewControlImage", "cMenuScene *, eControlImage", 2, "", "cMenuImage", OP(SceneNewControlImage)},
    {"cMenuScene", "NewText", "cMenuScene *", 1, "", "cMenuText", SceneNew<cMenuText, &cMenuScene::NewText>, "SceneNewText"},
    {"cMenuScene", "NewValue", "cMenuScene *", 1, "", "cMenuValue", SceneNew<cMenuValue, &cMenuScene::NewValue>, "SceneNewValue"},
    {"cMenuScene", "NewSubSignin", "cMenuScene *", 1, "", "cMenuSubSignin", SceneNew<cMenuSubSignin, &cMenuScene::NewSubSignin>, "SceneNewSubSignin"},
    {"cMenuScene", "SetControl", "cMenuScene *, cMenuControl *", 2, "", "none", OP(SceneSetControl)},
    {"cMenuScene", "GetControl", "cMenuScene *", 1, "", "cMenuControl", OP(SceneGetControl)},

    // cMenuControl
    {"cMenuControl", "SetEnabled", "cMenuControl *, bool", 2, "", "none", OP(ControlSetEnabled)},
    {"cMenuControl", "IsEnabled", "cMenuControl const *", 1, "", "bool", OP(ControlIsEnabled)},
    {"cMenuControl", "NewGroup", "cMenuControl *", 1, "", "cMenuGroup", ControlNew<cMenuGroup, &cMenuControl::NewGroup>, "ControlNewGroup"},
    {"cMenuControl", "NewImage", "cMenuControl *", 1, "", "cMenuImage", ControlNew<cMenuImage, &cMenuControl::NewImage>, "ControlNewImage"},
    {"cMenuControl", "NewText", "cMenuControl *", 1, "", "cMenuText", ControlNew<cMenuText, &cMenuControl::NewText>, "ControlNewText"},
    {"cMenuControl", "NewValue", "cMenuControl *", 1, "", "cMenuValue", ControlNew<cMenuValue, &cMenuControl::NewValue>, "ControlNewValue"},
    {"cMenuControl", "NewSubSignin", "cMenuControl *", 1, "", "cMenuSubSignin", ControlNew<cMenuSubSignin, &cMenuControl::NewSubSignin>, "ControlNewSubSignin"},
    {"cMenuControl", "Delete", "cMenuControl *, float const, char const *", 1, "0 null", "none", OP(ControlDelete)},
    {"cMenuControl", "SetNav", "cMenuControl *, eNav const, char const *", 3, "", "none", OP(ControlSetNav)},
    {"cMenuControl", "Navigate", "cMenuControl *, eNav const", 2, "", "none", OP(ControlNavigate)},

    // cMenuValue
    {"cMenuValue", "SetValue", "cMenuValue *, float const, float const, char const *, eLoop const", 1, "0 0 null 0",
     "none", OP(ValueSet)},
    {"cMenuValue", "GetValue", "cMenuValue *", 1, "", "number", OP(ValueGet)},

    // cMenuObject
    {"cMenuObject", "SetFlag", "cMenuObject *, int", 2, "", "none", OP(ObjectSetFlag)},
    {"cMenuObject", "SetAlign", "cMenuObject *, eAlign", 2, "", "none", OP(ObjectSetAlign)},
    {"cMenuObject", "SetColorMode", "cMenuObject *, eColorMode", 2, "", "none", OP(ObjectSetColorMode)},
    {"cMenuObject", "GetFlag", "cMenuObject *", 1, "", "number", OP(ObjectGetFlag)},
    EACH_PROPERTY(OBJECT_GET),
    EACH_PROPERTY(OBJECT_WORLD),
    EACH_PROPERTY(ANIMATED),
    {"cMenuObject", "SetSizeXY", "cMenuObject *, float const, float const, float const, char const *, eLoop const", 1,
     "0 0 0 null 0", "none", OP(ObjectSetSizeXY)},
    {"cMenuObject", "SetPositionXY", "cMenuObject *, float const, float const, float const, char const *, eLoop const",
     1, "0 0 0 null 0", "none", OP(ObjectSetPositionXY)},
    {"cMenuObject", "SetScaleXY", "cMenuObject *, float const, float const, float const, char const *, eLoop const", 1,
     "1 1 0 null 0", "none", OP(ObjectSetScaleXY)},
    {"cMenuObject", "SetColorRGB",
     "cMenuObject *, float const, float const, float const, float const, char const *, eLoop const", 1,
     "255 255 255 0 null 0", "none", OP(ObjectSetColorRGB)},
    {"cMenuObject", "SetColorRGBA",
     "cMenuObject *, float const, float const, float const, float const, float const, char const *, eLoop const", 1,
     "255 255 255 255 0 null 0", "none", OP(ObjectSetColorRGBA)},

    // cMenuText
    {"cMenuText", "SetFont", "cMenuText *, char const *, float, char const *, eLoop", 1, "null 0 null 0", "none",
     OP(TextSetFont)},
    {"cMenuText", "SetText", "cMenuText *, char const *, float, char const *, eLoop", 1, "null 0 null 0", "none",
     OP(TextSetText)},
    {"cMenuText", "SetTextId", "cMenuText *, eText const, float const, char const *, eLoop const", 1, "0 0 null 0",
     "none", OP(TextSetTextId)},
    {"cMenuText", "SetTextIdText", "cMenuText *, eText const, char const *, float const, char const *, eLoop const", 1,
     "0 null 0 null 0", "none", OP(TextSetTextIdText)},
    {"cMenuText", "SetTextUnicode", "cMenuText *, char const *, float, char const *, eLoop", 1, "null 0 null 0",
     "none", OP(TextSetTextUnicode)},
    {"cMenuText", "SetCapital", "cMenuText *, int const, float const, char const *, eLoop const", 1, "0 0 null 0",
     "none", OP(TextSetCapital)},
    {"cMenuText", "SetFade", "cMenuText *, float const, float const, float const, char const *, eLoop const", 1,
     "0 0 0 null 0", "none", OP(TextSetFade)},
    {"cMenuText", "SetOutlineFont", "cMenuText *, char const *, float, char const *, eLoop", 1, "null 0 null 0",
     "none", OP(TextSetOutlineFont)},
    {"cMenuText", "SetOutlineColorR", "cMenuText *, float const, float const, char const *, eLoop const", 1,
     "0 0 null 0", "none", OP(TextSetOutline<0>)},
    {"cMenuText", "SetOutlineColorG", "cMenuText *, float const, float const, char const *, eLoop const", 1,
     "0 0 null 0", "none", OP(TextSetOutline<1>)},
    {"cMenuText", "SetOutlineColorB", "cMenuText *, float const, float const, char const *, eLoop const", 1,
     "0 0 null 0", "none", OP(TextSetOutline<2>)},
    {"cMenuText", "SetOutlineColorA", "cMenuText *, float const, float const, char const *, eLoop const", 1,
     "0 0 null 0", "none", OP(TextSetOutline<3>)},
    {"cMenuText", "SetOutlineColorRGB",
     "cMenuText *, float const, float const, float const, float const, char const *, eLoop const", 1,
     "255 255 255 0 null 0", "none", OP(TextSetOutlineRGB)},
    {"cMenuText", "SetOutlineColorRGBA",
     "cMenuText *, float const, float const, float const, float const, float const, char const *, eLoop const", 1,
     "255 255 255 255 0 null 0", "none", OP(TextSetOutlineRGBA)},

    // cMenuImage (its own size setters replace the object's)
    {"cMenuImage", "SetTexture", "cMenuImage *, char const *, float const, char const *, eLoop const", 1,
     "null 0 null 0", "none", OP(ImageSetTexture)},
    {"cMenuImage", "SetOrder", "cMenuImage *, int const, float const, char const *, eLoop const", 1, "1000 0 null 0",
     "none", OP(ImageSetOrder)},
    {"cMenuImage", "SetSizeX", "cMenuImage *, float const, float const, char const *, eLoop const", 1, "0 0 null 0",
     "none", OP(ObjectSet<PROP_SIZE_X>)},
    {"cMenuImage", "SetSizeY", "cMenuImage *, float const, float const, char const *, eLoop const", 1, "0 0 null 0",
     "none", OP(ObjectSet<PROP_SIZE_Y>)},
    {"cMenuImage", "SetSizeXY", "cMenuImage *, float const, float const, float const, char const *, eLoop const", 1,
     "0 0 0 null 0", "none", OP(ObjectSetSizeXY)},
    {"cMenuImage", "SetTile", "cMenuImage *, eTile", 2, "", "none", OP(ImageSetTile)},
    {"cMenuImage", "GetSizeX", "cMenuImage *", 1, "", "number", OP(ImageGetSizeX)},
    {"cMenuImage", "GetSizeY", "cMenuImage *", 1, "", "number", OP(ImageGetSizeY)},
    {"cMenuImage", "GetOrder", "cMenuImage *", 1, "", "number", OP(ImageGetOrder)},
    {"cMenuSubSignin", "Activate", "cMenuSubSignin *", 1, "", "none", OP(SigninActivate)},
    {"cMenuSubSignin", "Deactivate", "cMenuSubSignin *", 1, "", "none", OP(SigninDeactivate)},
};
}

// Used by registration, by the parser and by each call, which all rely on getting the same array
// in the same order.
const cMenuRow* ScriptModuleMenu_GetRows(int& count)
{
    // Counted from the array itself, so a new row needs no change here.
    count = static_cast<int>(sizeof(ROWS) / sizeof(ROWS[0]));
    // The array lasts as long as the program, so callers may keep the pointer and references to
    // its rows.
    return ROWS;
}
