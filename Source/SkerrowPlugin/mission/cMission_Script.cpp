// The mission's level script: loading it, the step's order, the watches, the script
// events, delayed and remote calls, and the mission result.
#include "mission/cMission.h"

#include "MyGameManager.h"
#include "audio/cSoundManager.h"
#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitRegistry.h"
#include "states/cGameState.h"
#include "core/DebugWindows.h"
#include "core/ScriptText.h"
#include "entities/cBaseEntity.h"
#include "mission/ScriptNameLookup.h"
#include "mission/cLevelInfo.h"
#include "mission/cMissionScript.h"
#include "mission/cRemoteCallText.h"
#include "player/cGameStatistics.h"
#include "mission/cScriptEventQueue.h"
#include "msggen/msGenAddUnitEvent.h"
#include "msggen/msGenRemoteCall.h"
#include "msggen/msGenSetHealth.h"
#include "msggen/msGenSetMissionFailed.h"
#include "msggen/msGenSetMissionSuccessful.h"
#include "net/cNetEntityTable.h"
#include "net/cNetIdentity.h"
#include "net/cNetworkManager.h"
#include "player/cPlayer.h"
#include "ui/cGuiOverlay.h"
#include "ui/cHealthIndicator.h"
#include "ui/cMenuSystem.h"
#include "ui/cStatistics.h"
#include "ui/cTextIds.h"

#include "Vision/VInputControl.h"
#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VInputMap.h"
#include "Vision/VScriptErrorObserver.h"
#include "Vision/VScriptManager.h"
#include "Vision/VisError_cl.h"
#include "Vision/Vision.h"
#include "Vision/VPrintableText.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
// The game time one StepLevel call stands for: 20 calls make one second.
constexpr float STEP_SECONDS = 0.05f;
constexpr float WON_SOUND_FADE_BACK_SECONDS = 2.0f;
// Trigger numbers are laid out without gaps: 0 to 8 for the keys 0 to 8, 9 for key 9, 10 for
// skipping and 11 to 35 for A to Y. DebugKeyTrigger computes the same numbers, so the two must
// change together.
constexpr int DEBUG_DIGIT_TRIGGERS = 9;     // '0' .. '8'
constexpr int DIGIT_NINE_TRIGGER = 9;
constexpr int FIRST_LETTER_TRIGGER = 11;    // 'A' .. 'Y' follow
constexpr int SKIP_TRIGGER = 10;
// Indexed by game type, 0 to 3, so the order matters.
constexpr const char* SCRIPT_SUFFIXES[] = {"_mission.lua", "_survive.lua", "_race.lua", "_rocket.lua"};

const char* Text(const char* text) { return text ? text : ""; }

// A session with one player counts as no network game; there is nobody else to send to.
bool IsNetworkGame()
{
    const cNetworkManager* network = cNetworkManager::Instance();
    return network && network->GetPlayerCount() > 1;
}

// Script id and object key of an entity, as the callbacks pass them.
const char* ScriptIdOf(const VisBaseEntity_cl* entity)
{
    // The cast of a null pointer is null, so a missing entity and one that is not a base entity
    // both give an empty id.
    const cBaseEntity* base = dynamic_cast<const cBaseEntity*>(entity);
    return base ? base->GetScriptId().AsChar() : "";
}

// A name that is one of a ';'-list, compared exactly.
bool ScriptNameListContains(const char* list, const char* name)
{
    // Refused up front, because an empty name would match the empty part in a list such as "a;;b".
    if (!name || name[0] == '\0')
        return false;
    const size_t length = std::strlen(name);
    for (const char* part = list; part && *part;)
    {
        const char* end = std::strchr(part, ';');
        const size_t partLength = end ? static_cast<size_t>(end - part) : std::strlen(part);
        // The lengths are compared first, so "tank" does not match the part "tank1".
        if (partLength == length && std::strncmp(part, name, length) == 0)
            return true;
        part = end ? end + 1 : nullptr;
    }
    return false;
}
}

bool cMission::HasScript() const { return mScriptInstance && mScriptInstance->IsLoaded(); }

bool cMission::IsLevelRunning() const
{
    // A level for which no script was sought counts as running. One whose script was sought but is
    // missing or would not load falls through to the test below and does not.
    if (!mLevelScriptSought && !HasScript())
        return true;
    const cPlayer* driving = GetDrivingPlayer();
    return HasScript() && driving && driving->GetControlledUnit();
}

VString cMission::GetScriptPath(const cLevelInfo& level, int gameType)
{
    // A game type outside 0 to 3 is treated as 0, which picks the "_mission.lua" script.
    const int type = gameType >= 0 && gameType < 4 ? gameType : 0;
    VString folder = level.mScenePath;
    // Backslashes become slashes so that one search finds the folder. A scene "Maps\Bay\bay.scene"
    // with level name "Bay" and game type 1 gives "Maps/Bay/Bay_survive.lua"; without a folder the
    // path is just name and suffix.
    folder.ReplaceAll("\\", "/");
    const int slash = folder.FindLastChar('/');
    VString path = slash >= 0 ? folder.Left(slash + 1) : VString();
    path += level.mName;
    path += SCRIPT_SUFFIXES[type];
    return path;
}

// Loads the text and runs the script's start functions, ClientInit before Init. False means that
// the load failed; a start function that fails does not change the result.
bool cMission::LoadScript(const char* fileName, const char* text, size_t length)
{
    // The instance is made once and reused: ResetLevelScript unloads it but does not destroy it,
    // so HasScript has to ask whether it is loaded.
    if (!mScriptInstance)
        mScriptInstance = std::make_unique<cMissionScript>(VScriptManager::Global());
    if (!mScriptInstance->Load(fileName, text, length, this))
        return false;
    // ClientInit on every peer, applying its commands here only; Init once, on the host.
    const int saved = cMissionScript::sLocalOnly;
    cMissionScript::sLocalOnly = 1;
    (void)mScriptInstance->Call("ClientInit", "*");
    // The earlier value is put back rather than 0, so a load made while the flag was already set
    // leaves it set.
    cMissionScript::sLocalOnly = saved;
    if (!IsNetworkGame() || IsHost())
        (void)mScriptInstance->Call("Init", "*");
    return true;
}

// Brings the run's state back to its start, builds the key map if there is none, seats the players
// and then loads the level's script. Without a level, or with level scripts switched off, it stops
// before the players are seated.
void cMission::StartLevelScript(const cLevelInfo* level)
{
    mStepCounter = 0;
    mEndState = END_RUNNING;
    mEndDelay = 0.0f;
    mEndDelayTotal = 1.0f;
    mMissionTime = 0.0f;
    mKilledUnitsPending.clear();
    if (!mInputMap)
    {
        mInputMap = std::make_unique<VInputMap>(KEY_TRIGGERS, 4);
        VInputDeviceManagerPC& devices = VInputDeviceManagerPC::Get();
        const VInputOptions value = VInputOptions::Value(0.2f, 0);
        for (int digit = 0; digit < DEBUG_DIGIT_TRIGGERS; ++digit)
            (void)mInputMap->MapTrigger(digit, devices.GetKeyboard(), CT_KB_0 + digit, value);
        // Key 9 has no letter of its own: scripts reach it by its trigger number.
        (void)mInputMap->MapTrigger(DIGIT_NINE_TRIGGER, devices.GetKeyboard(), CT_KB_9, value);
        (void)mInputMap->MapTrigger(SKIP_TRIGGER, devices.GetKeyboard(), CT_KB_ENTER, value);
        if (VPadPC* pad = devices.GetPad(0))
            (void)mInputMap->MapTrigger(SKIP_TRIGGER, *pad, CT_PAD_A, VInputOptions::Value(0.2f, 1));
        // 'Y' - 'A' is 24, so the 25 letters A to Y fill triggers 11 to 35 and Z is not mapped.
        // The sum relies on the keyboard codes following one another.
        for (int letter = 0; letter <= 'Y' - 'A'; ++letter)
            (void)mInputMap->MapTrigger(FIRST_LETTER_TRIGGER + letter, devices.GetKeyboard(), CT_KB_A + letter, value);
    }
    mInputLatch = true;
    if (cNetworkManager* network = cNetworkManager::Instance())
        network->SetEndFlag(false);
    // Stays false when no script is wanted, which lets IsLevelRunning answer true for such a
    // level. It is set before the file is read, so a missing or refused script leaves the level
    // not running.
    mLevelScriptSought = false;
    if (!level || !sLevelScriptsEnabled)
        return;
    mLevelScriptSought = true;
    // The local players take their seats and cameras before the script's Init sees them.
    MyGameManager::GlobalManager().InitPlayersForLevel();
    const VString path = GetScriptPath(*level, MyGameManager::GlobalManager().GetGameType());
    std::vector<char> text;
    const eScriptTextRead read = ScriptText_Read(path.AsChar(), text);
    if (read == eScriptTextRead::MISSING)
    {
        VisError_cl::Get().SystemMessage("The level has no mission script %s", VPrintableText(path.AsChar()).c_str());
        return;
    }
    // A script there but refused was named by the reader: the level never plays without its mission.
    if (read == eScriptTextRead::REFUSED)
        return;
    // LoadScript creates the instance before it can fail, so its manager can be asked for the
    // error here.
    if (!LoadScript(path.AsChar(), text.data(), text.size()))
        ScriptText_RefuseLoad(path.AsChar(), mScriptInstance->GetManager().GetLastError().AsChar());
}

// Ends the script's run and clears what it set up, so that no watch, delayed call or queued event
// reaches the next level.
void cMission::ResetLevelScript()
{
    // A scripted run that is left undecided counts as lost. The result must be saved before the
    // unload below, because HasScript is false after it.
    if (mEndState == END_RUNNING && HasScript())
        mEndState = END_LOST;
    if (HasScript())
        mLastLevelResult = mEndState;
    if (mScriptInstance)
        mScriptInstance->Unload();
    mLevelScriptSought = false;
    mInputMap.reset();
    mStepCounter = 0;
    mTimers.clear();
    mScriptState.Reset();
    ClearDelayedCalls(mDelayedCalls);
    ClearDelayedCalls(mFineDelayedCalls);
    ResetCutscenes();
    mUnitKilledWatches.clear();
    mDebugKeyWatches.clear();
    mAreaWatches.clear();
    mLandingWatches.clear();
    mUnitHealthWatches.clear();
    mUnitCollisionEvents.clear();
    mPlayerArriveWatches.clear();
    mPlayerLeaveWatches.clear();
    mPlayerKeyWatches.clear();
    mCountDownTimer = cCountDown();
    mKilledUnitsPending.clear();
    mObjectives.clear();
    mExclusiveRootObjective.Reset();
    cScriptEventQueue::Instance().ClearAll();
    ResetUnitOrders();
    ResetControllers();
}

const char* cMission::GetResultName() const
{
    // After a reset the script is gone, so the result saved from the last run is given instead.
    const int result = HasScript() ? mEndState : mLastLevelResult;
    return result == END_WON ? "won" : result == END_LOST ? "lost" : "running";
}

const char* cMission::GetCurrentResultName()
{
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    return mission ? mission->GetResultName() : "running";
}

// The script gets three strings in each case: a missing area or unit, or one without a key,
// arrives as empty text rather than nil.
void cMission::RaisePlayerActionAreaEvent(const VisBaseEntity_cl* area, const VisBaseEntity_cl* unit)
{
    (void)CallScriptFunction("PlayerEnteredActionArea", "*sss", area ? Text(area->GetObjectKey()) : "",
                             unit ? Text(unit->GetObjectKey()) : "", ScriptIdOf(unit));
}

// Scripts define their callback under the exact spelling used below, so changing it here alone
// would leave them uncalled.
void cMission::RaisePlayerLeftActionAreaEvent(const VisBaseEntity_cl* area, const VisBaseEntity_cl* unit)
{
    (void)CallScriptFunction("PlayerLeavedActionArea", "*sss", area ? Text(area->GetObjectKey()) : "",
                             unit ? Text(unit->GetObjectKey()) : "", ScriptIdOf(unit));
}

// The format says what follows it: "*ss" takes two strings. The compiler does not check this, so
// pass const char* and not a VString. False comes back when no script is loaded as well as when
// the call fails.
bool cMission::CallScriptFunction(const char* name, const char* format, ...)
{
    if (!HasScript())
        return false;
    va_list arguments;
    va_start(arguments, format);
    const bool ran = mScriptInstance->CallV(name, format, arguments);
    va_end(arguments);
    return ran;
}

void cMission::RunScriptCommand(const char* code)
{
    // Commands that arrive while the game is leaving the level, or after the end delay has run
    // out, are skipped without a warning.
    if (cGameState::IsChangePending() || IsMissionEndDelayOver() || !HasScript())
        return;
    if (!mScriptInstance->Run(code, "script command"))
        VisError_cl::Get().Warning("A %s-hez nem talalom az esemenykezelo eljarast (vagy lehet hibas is)",
                                   VPrintableText(code).c_str());
}

VString cMission::FormatScriptTraceback() const
{
    if (!HasScript())
        return VString();
    return VScriptManager::FormatTraceback(mScriptInstance->GetManager().GetLuaState());
}

// The state is asked as well as the delay, because the delay is also 0 while the mission is
// undecided. A hidden overlay, as during a fly-by, keeps the end from counting as over.
bool cMission::IsMissionEndDelayOver() const
{
    const cGuiOverlay* overlay = cGuiOverlay::Instance();
    return mEndState != END_RUNNING && mEndDelay <= 0.0f && !(overlay && overlay->IsHidden());
}

// False only for a client while the local-only flag is 1.
bool cMission::MayActAsHost() const { return IsHost() || cMissionScript::sLocalOnly != 1; }

// ---- The step

void cMission::StepLevel()
{
    // A running level: its script, and a driving player with a unit to fly.
    if (!HasScript() || !IsLevelRunning())
        return;
    // The input latch: a key held when the level starts counts once it was released.
    if (mInputLatch && mInputMap)
    {
        bool anyDown = false;
        // All triggers are read, not just the watched ones, so any mapped key still held keeps the
        // latch on for another step.
        for (int trigger = 0; trigger < KEY_TRIGGERS; ++trigger)
            anyDown = anyDown || mInputMap->GetTrigger(trigger) != 0.0f;
        mInputLatch = anyDown;
    }
    // Controllers and fine delayed calls run in each step of a running level, also during the end
    // countdown, since they come before the test of the end state.
    StepControllers();
    ProcessDelayedCalls(mFineDelayedCalls, *mScriptInstance, STEP_SECONDS);
    // A skippable cutscene holds the mission time.
    if (!StepCutscene() && mEndDelay <= 0.0f)
    {
        // A countdown to the end stops the clock too, so the seconds between the result and the
        // end of its delay are not added.
        mMissionTime += STEP_SECONDS;
        CountPlayerMissionStep();
    }
    if (mEndState != END_RUNNING)
    {
        StepEndCountdown();
        // While the delay still runs, the watches below go on working; once it reaches 0 no more
        // of them are checked.
        if (mEndDelay <= 0.0f)
            return;
    }
    RaiseUnitKilledEvents();
    CheckDebugKeys();
    CheckPlayerKeys();
    StepRefuel();
    StepFireOnPath();
    // Tested before the counter moves, so a level's first full step ticks the watches at once and
    // then each STEPS_PER_TICK-th step does.
    const bool slow = mStepCounter == 0;
    mStepCounter = (mStepCounter + 1) % STEPS_PER_TICK;
    if (slow)
        TickWatches();
}

// Runs the slower checks in a fixed order. The delayed calls here get the whole tick's time, while
// the fine ones got a single step's in StepLevel.
void cMission::TickWatches()
{
    const float tick = STEP_SECONDS * STEPS_PER_TICK;
    UpdateTimers(tick);
    CheckPlayerArriveEvents();
    CheckAreaEvents();
    CheckLandingEvents();
    ProcessDelayedCalls(mDelayedCalls, *mScriptInstance, tick);
    CheckPlayerLeaveEvents();
    // Events queued by the checks above go out in this same tick; those queued by the checks below
    // wait for the next.
    cScriptEventQueue::Instance().Flush(*this);
    CheckUnitHealthEvents();
    CheckUnitCollisionEvents();
    UpdateCountDownTimer(tick);
    cHealthIndicator::Instance().Update();
    // Applied again in each tick while it is set, not just once when the script asks for it.
    if (!mExclusiveRootObjective.IsEmpty())
        SetExclusiveRootObjective(mExclusiveRootObjective.AsChar(), true);
    if (!mScriptState.IsEmpty())
    {
        // A state named "Attack" calls State_Attack in each tick until the script changes or
        // clears the state.
        const VString function = VString("State_") + mScriptState;
        (void)CallScriptFunction(function.AsChar(), "*");
    }
}

// Takes one step off the end delay and, when it reaches 0, leads on: to the main menu after a
// level from the command line, to the statistics after a win, to the lose menu after a loss.
void cMission::StepEndCountdown()
{
    const bool commandLineLevel = MyGameManager::GlobalManager().GetStartLevel() != -1;
    const cGuiOverlay* overlay = cGuiOverlay::Instance();
    // A hidden overlay stops the countdown where it is, so the end does not cut into a cutscene. A
    // level from the command line counts on regardless.
    if (!commandLineLevel && overlay && overlay->IsHidden())
        return;
    mEndDelay -= STEP_SECONDS;
    MyGameManager& game = MyGameManager::GlobalManager();
    if (mEndDelay > 0.0f)
    {
        // Repeated in each step of the countdown, so a bullet that a player starts to follow
        // meanwhile is let go as well.
        for (int index = 0; index < MyGameManager::PLAYER_COUNT; ++index)
            if (cPlayer* player = game.GetPlayer(index); player && player->GetFollowedBullet())
                player->FollowBullet(nullptr, false);
        return;
    }
    // Set to exactly 0, because the result handlers compare the delay with 0.0f to tell whether a
    // countdown is running.
    mEndDelay = 0.0f;
    StopAllRumbles();
    mLastLevelResult = mEndState;
    if (commandLineLevel)
    {
        // No statistics screen follows a level started from the command line: the win posts here.
        if (mEndState == END_WON)
            (void)cStatistics::PostWonMissionScore();
        cGameState::RequestGameState(cGameState::MENU_MAIN);
        return;
    }
    cMenuSystem* menus = cMenuSystem::MainMenu();
    if (mEndState == END_WON)
    {
        // The won countdown held the game sound down; it comes back over the statistics.
        GetSoundManager()->FadeGameVolume(1.0f, WON_SOUND_FADE_BACK_SECONDS);
        if (menus)
        {
            cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
            // The time is passed as whole seconds after a factor of 1.1: 100 seconds go in as 110.
            // Without a player 0 the score is 0.
            menus->SetScore(player ? player->GetScoreCounter() : 0, static_cast<int>(mMissionTime * 1.1f));
        }
        cGameState::RequestGameState(cGameState::MENU_STATISTICS);
        return;
    }
    // StartLevelScript clears this flag again when the next level begins. Unlike a win, a loss
    // requests no new game state here.
    if (cNetworkManager* network = cNetworkManager::Instance())
        network->SetEndFlag(true);
    if (menus)
        menus->StartLoseMenu();
}

// ---- Timers, watches, keys

void cMission::StartTimer(const char* name, float seconds)
{
    if (!name || !std::isfinite(seconds))
        return;
    // Restarting a timer that already has an entry adds nothing to the map, so it is allowed even
    // at the limit.
    if (mTimers.find(VString(name)) == mTimers.end() && mTimers.size() >= static_cast<size_t>(MAX_WATCHES))
    {
        VisError_cl::Get().Warning("StartTimer: %d timers already run; %s is not started", MAX_WATCHES,
                                   VPrintableText(name).c_str());
        return;
    }
    mTimers[VString(name)] = seconds;
}

void cMission::ResetTimer(const char* name) { mTimers.erase(VString(Text(name))); }

void cMission::UpdateTimers(float tick)
{
    // Timers count down on the host alone; a client's entries keep their values and raise no
    // callback.
    if (!IsHost())
        return;
    // Collected first: a timer callback may start or reset timers.
    std::vector<VString> expired;
    for (auto& [name, seconds] : mTimers)
    {
        // A spent timer stays in the map at or below 0 and is skipped, so it fires once and not in
        // each later tick. It still counts towards the limit until ResetTimer erases it. One
        // started with 0 seconds or less does not fire at all.
        if (seconds <= 0.0f)
            continue;
        seconds -= tick;
        if (seconds <= 0.0f)
            expired.push_back(name);
    }
    for (const VString& name : expired)
    {
        // A timer named "Bomb" calls the script function Timer_Bomb.
        const VString function = VString("Timer_") + name;
        (void)CallScriptFunction(function.AsChar(), "*");
    }
}

void cMission::CheckUnitKilled(const char* name, const char* units, int count, bool countRespawning)
{
    const VString watchName = Text(name);
    const VString watchUnits = Text(units);
    // The same name, list and count is taken as the same watch, so repeating the call does not
    // reset its progress. countRespawning is not compared: a repeat that changes just that has no
    // effect.
    for (const cUnitKilledWatch& watch : mUnitKilledWatches)
        if (watch.mName == watchName && watch.mUnits == watchUnits && watch.mCount == count)
            return;
    if (mUnitKilledWatches.size() >= static_cast<size_t>(MAX_WATCHES))
    {
        VisError_cl::Get().Warning("CheckUnitKilled: %d watches already set; %s is not", MAX_WATCHES,
                                   VPrintableText(watchName.AsChar()).c_str());
        return;
    }
    cUnitKilledWatch watch;
    watch.mName = watchName;
    watch.mUnits = watchUnits;
    // A count above 0 waits for that many kills; 0 stands for "all units of the list are dead" and
    // is worked out anew at each kill.
    watch.mCount = std::max(count, 0);
    watch.mRemaining = watch.mCount;
    watch.mCountRespawning = countRespawning;
    mUnitKilledWatches.push_back(watch);
}

void cMission::UncheckUnitKilled(const char* name, const char* units, int count)
{
    const VString watchName = Text(name);
    const VString watchUnits = Text(units);
    std::erase_if(mUnitKilledWatches, [&](const cUnitKilledWatch& watch) {
        return watch.mName == watchName && watch.mUnits == watchUnits && watch.mCount == count;
    });
}

// Takes one killed unit from the queue in each step, the oldest first, and checks it against the
// watches. Three kills in one step are therefore raised over three steps.
void cMission::RaiseUnitKilledEvents()
{
    if (mKilledUnitsPending.empty())
        return;
    // With no watch set, the waiting kills are thrown away, so a watch set later does not count
    // them.
    if (mUnitKilledWatches.empty())
    {
        mKilledUnitsPending.clear();
        return;
    }
    // Two 32-bit handle values travel in one 64-bit number: 0x0000000500000007 gives 5 from the
    // upper half and 7 from the lower.
    const int64_t packed = mKilledUnitsPending.front();
    mKilledUnitsPending.erase(mKilledUnitsPending.begin());
    const cEntityHandle handle(static_cast<int32_t>(packed >> 32), static_cast<int32_t>(packed & 0xffffffff));
    cRefTargetEntity* entity = handle.Get();
    // The entity may be gone by the time its turn comes; its kill has left the queue and is not
    // counted.
    if (!entity)
        return;
    const char* scriptId = ScriptIdOf(entity);
    const char* objectKey = entity->GetObjectKey();
    const cAiUnit* killedUnit = dynamic_cast<const cAiUnit*>(entity);
    // A unit that can still respawn is not finally dead, so it counts only for watches that ask
    // for respawning ones. Anything that is not a unit counts in each case.
    const bool counted = !killedUnit || !killedUnit->CanRespawn();
    std::vector<VString> fired;
    for (cUnitKilledWatch& watch : mUnitKilledWatches)
    {
        if (!ScriptNameListContains(watch.mUnits.AsChar(), scriptId)
            && !ScriptNameListContains(watch.mUnits.AsChar(), objectKey))
            continue;
        if (watch.mCount > 0)
        {
            // The decrement stands last, so a kill that does not count leaves the remainder alone.
            // With a count of 3, the third counted kill brings it from 1 to 0 and fires the watch.
            if ((watch.mCountRespawning || counted) && --watch.mRemaining <= 0)
                watch.mFired = true;
            continue;
        }
        cBaseEntity* list[256];
        int found = 0;
        (void)FindEntitiesByScriptNames256(watch.mUnits.AsChar(), list, found, "CheckUnitKilled");
        // Starts as true, so a list that no longer finds any entity counts as all dead and fires.
        bool allDead = true;
        for (int i = 0; i < found && allDead; ++i)
        {
            if (list[i]->IsAlive())
                allDead = false;
            const cAiUnit* unit = dynamic_cast<const cAiUnit*>(list[i]);
            // A dead unit that may come back keeps the watch open, unless respawning units were
            // asked for.
            if (!watch.mCountRespawning && unit && unit->CanRespawn())
                allDead = false;
        }
        watch.mFired = allDead;
    }
    for (const cUnitKilledWatch& watch : mUnitKilledWatches)
        if (watch.mFired)
            fired.push_back(watch.mName);
    // Fired watches are removed and their names copied before the script is called, because a
    // callback may itself add or remove watches.
    std::erase_if(mUnitKilledWatches, [](const cUnitKilledWatch& watch) { return watch.mFired; });
    for (const VString& name : fired)
    {
        const VString function = VString("UnitKilled_") + name;
        (void)CallScriptFunction(function.AsChar(), "*ss", scriptId, objectKey);
    }
}

int cMission::DebugKeyTrigger(char key)
{
    if (key >= '0' && key <= '8')
        return key - '0';
    if (key >= 'a' && key <= 'y')
        key = static_cast<char>(key - 'a' + 'A');
    // 'A' is 65 and gives 11, 'Y' is 89 and gives 35, matching the key map built in
    // StartLevelScript. '9' and 'Z' fall through to -1.
    if (key >= 'A' && key <= 'Y')
        return key - 54;
    return -1;
}

// The -1 that DebugKeyTrigger gives for an unknown key is refused here, so its result can be
// passed straight on. False also means that the list is full.
bool cMission::DebugKeyPress(int trigger, const char* code, const char* where)
{
    if (trigger < 0 || trigger >= KEY_TRIGGERS || mDebugKeyWatches.size() >= static_cast<size_t>(MAX_WATCHES))
        return false;
    cKeyWatch watch;
    watch.mControl = trigger;
    watch.mCommand = Text(code);
    watch.mWhere = Text(where);
    mDebugKeyWatches.push_back(watch);
    return true;
}

void cMission::CheckDebugKeys()
{
    if (!mInputMap || mInputLatch || Vision::IsConsoleActive())
        return;
    // Walked by index, because the command run below may add a watch and so move the vector's
    // storage.
    for (size_t i = 0; i < mDebugKeyWatches.size(); ++i)
    {
        if (mDebugKeyWatches[i].mDone || mInputMap->GetTrigger(mDebugKeyWatches[i].mControl) == 0.0f)
            continue;
        // Marked before the command runs, and erased after the loop, so each watch runs its
        // command once.
        mDebugKeyWatches[i].mDone = true;
        // Copied out of the list, since a command that adds a watch could invalidate a reference
        // to its own text while it runs.
        const VString command = mDebugKeyWatches[i].mCommand;
        const VString where = VString("DebugKeyPress at ") + mDebugKeyWatches[i].mWhere;
        (void)mScriptInstance->Run(command.AsChar(), where.AsChar());
        // One command a step: when two watched keys are down together, the second has its turn in
        // a later step if it is still held.
        break;
    }
    std::erase_if(mDebugKeyWatches, [](const cKeyWatch& watch) { return watch.mDone; });
}

// ---- Delayed and remote calls

void cMission::DelayedCall(float delaySeconds, const char* statement, bool fine, const char* where)
{
    // Fine calls are advanced in each step of 0.05 seconds, the others once a tick, so a delay in
    // the ordinary list is rounded up to whole ticks.
    std::vector<cDelayedCall>& list = fine ? mFineDelayedCalls : mDelayedCalls;
    if (!statement || !std::isfinite(delaySeconds))
        return;
    if (list.size() >= static_cast<size_t>(MAX_DELAYED_CALLS))
    {
        VisError_cl::Get().Warning("DelayedCall: %d calls already wait; \"%s\" is dropped", MAX_DELAYED_CALLS,
                                   VPrintableText(statement).c_str());
        return;
    }
    cDelayedCall call;
    call.mDelay = delaySeconds;
    call.mCommand = statement;
    // The flag is stored with the call, because it may have changed by the time the statement
    // runs.
    call.mLocalOnly = cMissionScript::sLocalOnly;
    call.mWhere = VString("DelayedCall at ") + Text(where);
    list.push_back(call);
}

// The fine list also holds remote calls that wait for their frame, so those are dropped too.
void cMission::RemoveAllDelayedCalls()
{
    mDelayedCalls.clear();
    mFineDelayedCalls.clear();
}

// Has a script function called on all peers. The text is parsed before anything is sent, so a bad
// call returns false with the reason and leaves no message behind.
bool cMission::RemoteCall(float delaySeconds, const char* call, VString& error)
{
    cRemoteCallText parsed;
    if (!parsed.Parse(call, error))
        return false;
    cNetworkManager* network = cNetworkManager::Instance();
    const float delay = std::isfinite(delaySeconds) && delaySeconds > 0.0f ? delaySeconds : 0.0f;
    cMsgRemoteCall* msg = CreateMsgRemoteCall();
    if (!msg || !network)
    {
        // No send will take this message over, so it must be released here.
        if (msg)
            msg->Release();
        // No network: the call runs here, at the same delay.
        if (mFineDelayedCalls.size() < static_cast<size_t>(MAX_DELAYED_CALLS))
        {
            cDelayedCall local;
            local.mDelay = delay;
            local.mLocalOnly = 1;
            local.mWhere = "RemoteCall";
            local.mCommand = call;
            local.mCallParsed = true;
            mFineDelayedCalls.push_back(local);
        }
        return true;
    }
    msg->mLuaFunctionName = call;
    // The delay is turned into steps and rounded to the nearest: 1 second gives 20 frames ahead,
    // 0.12 seconds (2.4 steps) gives 2. Naming a frame lets each receiver work out its own
    // remaining wait.
    msg->mTargetGameFrame = network->GetFrameNumber() + static_cast<uint32_t>(delay / STEP_SECONDS + 0.5f);
    network->SendDelayed(nullptr, msg, cNetworkManager::TARGET_ALL, delay);
    return true;
}

void cMission::OnMsgRemoteCall(const cMsgRemoteCall& msg)
{
    // A peer sends a function name and plain values, never code: anything else is dropped.
    cRemoteCallText parsed;
    VString error;
    if (!parsed.Parse(msg.mLuaFunctionName.AsChar(), error))
    {
        VisError_cl::Get().Warning("RemoteCall from peer %u dropped: %s", msg.mSenderPeer,
                                   VPrintableText(error.AsChar()).c_str());
        return;
    }
    if (!HasScript())
        return;
    const cNetworkManager* network = cNetworkManager::Instance();
    // Without a network the target frame stands in for the present one, which makes the delay 0.
    const uint32_t now = network ? network->GetFrameNumber() : msg.mTargetGameFrame;
    // A sender's frame may lie: no call waits longer than a minute, and received calls keep to
    // a quarter of the list so the script's own delayed calls always find room.
    constexpr float MAX_REMOTE_DELAY_SECONDS = 60.0f;
    constexpr size_t MAX_WAITING_REMOTE_CALLS = MAX_DELAYED_CALLS / 4;
    // The comparison guards the subtraction: the frames are unsigned, so a target already past
    // would wrap to a huge wait. A target 30 frames ahead gives 1.5 seconds; 5000 frames would
    // give 250 and are cut to 60.
    const float delay = msg.mTargetGameFrame > now
                            ? std::min(STEP_SECONDS * static_cast<float>(msg.mTargetGameFrame - now), MAX_REMOTE_DELAY_SECONDS)
                            : 0.0f;
    // mCallParsed marks the calls that came through RemoteCall; DelayedCall leaves it unset, so
    // the script's own calls are not counted here.
    const auto waiting = static_cast<size_t>(std::count_if(mFineDelayedCalls.begin(), mFineDelayedCalls.end(),
                                                           [](const cDelayedCall& call) { return call.mCallParsed; }));
    if (mFineDelayedCalls.size() >= static_cast<size_t>(MAX_DELAYED_CALLS) || waiting >= MAX_WAITING_REMOTE_CALLS)
    {
        VisError_cl::Get().Warning("RemoteCall from peer %u dropped: too many calls wait", msg.mSenderPeer);
        return;
    }
    cDelayedCall call;
    call.mDelay = delay;
    call.mLocalOnly = 1;
    call.mWhere = "RemoteCall";
    call.mCommand = msg.mLuaFunctionName;
    call.mCallParsed = true;
    mFineDelayedCalls.push_back(call);
}

// ---- Script events

void cMission::PostScriptEvent(VisBaseEntity_cl* entity, const char* eventName, const char* parameter)
{
    // Nothing is queued or sent unless play is the requested state and the mission's end delay is
    // not yet over.
    if (cGameState::GetRequestedGameState() != cGameState::PLAY || IsMissionEndDelayOver())
        return;
    cScriptEventQueue& queue = cScriptEventQueue::Instance();
    const char* objectKey = entity ? entity->GetObjectKey() : "";
    const char* scriptId = ScriptIdOf(entity);
    // Without a level script the events stay queued for whoever reads them, until the reset.
    if (HasScript() && !queue.HasEventFunction(*this, eventName))
        return;
    // In a network game the event goes to the host, also when this peer is the host, and reaches
    // the queue in OnMsgAddUnitEvent. Otherwise it is pushed straight into the queue below.
    if (HasScript() && IsNetworkGame())
    {
        cMsgAddUnitEvent* msg = CreateMsgAddUnitEvent();
        cNetworkManager* network = cNetworkManager::Instance();
        if (!msg || !network)
        {
            if (msg)
                msg->Release();
            return;
        }
        msg->mEntity = cEntityHandle(dynamic_cast<const cRefTargetEntity*>(entity));
        msg->mUnitScriptId = scriptId;
        msg->mUnitObjectKey = objectKey;
        msg->mEvent = Text(eventName);
        msg->mParam = Text(parameter);
        network->Send(nullptr, msg, cNetworkManager::TARGET_HOST);
        return;
    }
    if (!queue.Push(scriptId, objectKey, eventName, parameter))
        VisError_cl::Get().Warning("Script event %s dropped: the event queue is full",
                                   VPrintableText(eventName).c_str());
}

void cMission::OnMsgAddUnitEvent(const cMsgAddUnitEvent& msg)
{
    // Only the host runs event handlers, and only for events its script handles.
    cScriptEventQueue& queue = cScriptEventQueue::Instance();
    // The name's form is checked before the script is asked for a function of that name, because
    // the text comes from a peer.
    if (!IsHost() || !HasScript() || !cScriptEventQueue::IsEventName(msg.mEvent.AsChar()) ||
        !queue.HasEventFunction(*this, msg.mEvent.AsChar()))
        return;
    // A peer speaks only for the entities it runs, and they are named as they are named here.
    const cRefTargetEntity* about = msg.mEntity.Get();
    if (!msg.mIsLocal && msg.mSenderPeer != 0)
    {
        const auto* identity = dynamic_cast<const cNetIdentity*>(about);
        // An entity without a net identity, or with id 0, has no owner to compare with, so its
        // event passes.
        if (identity && identity->GetNetId() != 0 && NetIdOwnerPeer(identity->GetNetId()) != msg.mSenderPeer)
        {
            VisError_cl::Get().Warning("Script event %s from peer %u dropped: it does not run the entity",
                                       VPrintableText(msg.mEvent.AsChar()).c_str(), msg.mSenderPeer);
            return;
        }
    }
    // For a known entity the names are read from this peer's copy, not from the message. The
    // message's own names are used only when it is local; a remote event without a known entity is
    // queued with empty names.
    const char* scriptId = about ? ScriptIdOf(about) : (msg.mIsLocal ? msg.mUnitScriptId.AsChar() : "");
    const char* objectKey = about ? (about->GetObjectKey() ? about->GetObjectKey() : "")
                                  : (msg.mIsLocal ? msg.mUnitObjectKey.AsChar() : "");
    if (!queue.Push(scriptId, objectKey, msg.mEvent.AsChar(), msg.mParam.AsChar()))
        VisError_cl::Get().Warning("Script event %s dropped: the event queue is full",
                                   VPrintableText(msg.mEvent.AsChar()).c_str());
}

void cMission::RaiseStartBuildingAlert(const char* objectKey, const char* scriptId)
{
    (void)CallScriptFunction("Event_StartBuildingAlert", "*ss", Text(objectKey), Text(scriptId));
}

// ---- Units

int cMission::GetLivingCount(const char* names) const
{
    // Room for 128 matches, so this is meant for short lists; a list that finds nothing gives a
    // count of 0.
    cBaseEntity* list[128];
    int found = 0;
    (void)FindEntitiesByScriptNames128(names, list, found, "GetLivingCount");
    int living = 0;
    for (int i = 0; i < found; ++i)
        living += list[i]->IsAlive() ? 1 : 0;
    return living;
}

void cMission::SetHealth(const char* names, int percent, bool score)
{
    // The host decides health; a client's call does nothing.
    if (IsNetworkGame() && !IsHost())
        return;
    // The message leaves the sender out, so the change is applied here separately below. With the
    // local-only flag set it is applied here and not sent.
    if (cMissionScript::sLocalOnly != 1)
        if (cMsgSetHealth* msg = CreateMsgSetHealth())
        {
            msg->mString = Text(names);
            msg->mHealth = percent;
            msg->mScore = score;
            SendToOthers(msg);
        }
    ApplySetHealth(Text(names), percent, score);
}

void cMission::ApplySetHealth(const char* names, int percent, bool score)
{
    cBaseEntity* list[256];
    int found = 0;
    (void)FindEntitiesByScriptNames256(names, list, found, "SetHealth");
    for (int i = 0; i < found; ++i)
    {
        // Cleared before the health changes, so that a death caused by the change finds no score
        // value left.
        if (!score)
            list[i]->ClearScoreValueRecursive();
        list[i]->SetHPPercent(percent);
    }
}

void cMission::OnMsgSetHealth(const cMsgSetHealth& msg) { ApplySetHealth(msg.mString.AsChar(), msg.mHealth, msg.mScore); }

// Takes the message over in each case: it is either released here, when nobody else is playing, or
// handed to the network. Callers must not touch it afterwards.
void cMission::SendToOthers(cMsgBase* msg)
{
    cNetworkManager* network = cNetworkManager::Instance();
    if (!network || !IsNetworkGame())
    {
        msg->Release();
        return;
    }
    network->Send(nullptr, msg, cNetworkManager::TARGET_OTHERS);
}

// ---- Result

void cMission::SetMissionSuccessful(float delaySeconds, bool showText)
{
    if (!IsHost())
        return;
    cMsgSetMissionSuccessful* msg = CreateMsgSetMissionSuccessful();
    cNetworkManager* network = cNetworkManager::Instance();
    if (!msg)
        return;
    // A negative, NaN or infinite delay becomes 0, which ends the mission at the next countdown
    // step.
    msg->mTimer = std::isfinite(delaySeconds) && delaySeconds > 0.0f ? delaySeconds : 0.0f;
    msg->mShowText = showText;
    // Sending to all peers includes this one, so the host's own result comes in through the
    // handler. Without a network the handler is called directly, and the message is still ours to
    // release.
    if (!network)
    {
        OnMsgSetMissionSuccessful(*msg);
        msg->Release();
        return;
    }
    network->Send(nullptr, msg, cNetworkManager::TARGET_ALL);
}

// Takes the same way as SetMissionSuccessful: host only, delay cleaned, then sent to all or
// applied directly.
void cMission::SetMissionFailed(float delaySeconds, bool showText)
{
    if (!IsHost())
        return;
    cMsgSetMissionFailed* msg = CreateMsgSetMissionFailed();
    cNetworkManager* network = cNetworkManager::Instance();
    if (!msg)
        return;
    msg->mTimer = std::isfinite(delaySeconds) && delaySeconds > 0.0f ? delaySeconds : 0.0f;
    msg->mShowText = showText;
    if (!network)
    {
        OnMsgSetMissionFailed(*msg);
        msg->Release();
        return;
    }
    network->Send(nullptr, msg, cNetworkManager::TARGET_ALL);
}

namespace
{
// The result's line in the player's language: a won mission in the completed green, a lost
// one in the failed red. The log keeps the id's name.
void ShowResultMessage(const char* textName, int kind)
{
    if (cGuiOverlay* overlay = cGuiOverlay::Instance())
        overlay->AddMessageId(cTextIds::Find(textName), kind);
    VisError_cl::Get().SystemMessage("%s", VPrintableText(textName).c_str());
}
}

void cMission::OnMsgSetMissionSuccessful(const cMsgSetMissionSuccessful& msg)
{
    // A delay of 0 means that no countdown is running. A result that arrives during one neither
    // restarts the delay nor shows a second text.
    if (mEndDelay == 0.0f)
    {
        if (cSoundManager* sound = GetSoundManager())
            sound->FadeGameVolume(0.0f, msg.mTimer);
        mEndDelay = mEndDelayTotal = msg.mTimer;
        if (msg.mShowText)
            ShowResultMessage("INGAME_MISSION_COMPLETED", cGuiOverlay::KIND_MISSION_COMPLETED);
    }
    mEndState = END_WON;
    // A won mission is not lost any more to what still flies at the player.
    if (const cPlayer* driving = GetDrivingPlayer())
        if (auto* unit = dynamic_cast<cBaseEntity*>(driving->GetControlledUnit()))
            unit->SetInvulnerable(true);
}

void cMission::OnMsgSetMissionFailed(const cMsgSetMissionFailed& msg)
{
    // Set outside the delay test, so the latest result wins: a failure during a win's countdown
    // turns the result to lost but keeps the remaining delay and shows no new text.
    mEndState = END_LOST;
    StopAllRumbles();
    if (mEndDelay == 0.0f)
    {
        mEndDelay = mEndDelayTotal = msg.mTimer;
        if (msg.mShowText)
            ShowResultMessage("INGAME_MISSION_FAILED", cGuiOverlay::KIND_FAILED);
    }
}

// ---- Message handlers

namespace
{
cMission* Mission() { return MyGameManager::GlobalManager().GetMission(); }
}

// The host (peer 0) decides results, health and objectives; the same types from anyone else
// are dropped. Where a peer's own changes apply where they are made, `ownToo` takes them.
bool cMission::AcceptFromHost(const cMsgBase& msg, bool ownToo)
{
    if (msg.mSenderPeer == 0 || (ownToo && msg.mIsLocal))
        return true;
    VisError_cl::Get().Warning("Message %d from peer %u dropped: only the host sends it", static_cast<int>(msg.mMsgType),
                               msg.mSenderPeer);
    return false;
}

// Sets the handlers of the script's messages and calls the other groups' registrations. Remote
// calls and unit events are taken from any peer and checked in their own handlers; health and
// results pass AcceptFromHost first.
void cMission::RegisterMissionHandlers()
{
    cMsgRemoteCall::sHandler = [](cMsgRemoteCall& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgRemoteCall(msg);
    };
    cMsgAddUnitEvent::sHandler = [](cMsgAddUnitEvent& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgAddUnitEvent(msg);
    };
    cMsgSetHealth::sHandler = [](cMsgSetHealth& msg, VisBaseEntity_cl*) {
        // ownToo is false here: SetHealth has already applied the host's change directly, and
        // clients have no say in it.
        if (cMission* mission = Mission(); mission && AcceptFromHost(msg, false))
            mission->OnMsgSetHealth(msg);
    };
    cMsgSetMissionSuccessful::sHandler = [](cMsgSetMissionSuccessful& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission(); mission && AcceptFromHost(msg, false))
            mission->OnMsgSetMissionSuccessful(msg);
    };
    cMsgSetMissionFailed::sHandler = [](cMsgSetMissionFailed& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission(); mission && AcceptFromHost(msg, false))
            mission->OnMsgSetMissionFailed(msg);
    };
    RegisterObjectiveHandlers();
    RegisterPresentationMessageHandlers();
    RegisterUnitMessageHandlers();
    RegisterEffectMessageHandlers();
    RegisterFlowMessageHandlers();
    RegisterRefuelMessageHandlers();
    RegisterUnitOrderHandlers();
    RegisterCommandMessageHandlers();
    RegisterControllerHandlers();
    RegisterCutsceneHandlers();
    // A script error shows the developer's error window, with the mission script's call stack
    // taken while the failing frames still stand.
    debug::SetScriptTracebackSource([](VString& traceback) {
        const cMission* mission = Mission();
        // Without a mission there is no script stack to show, and false says so.
        if (!mission)
            return false;
        traceback = mission->FormatScriptTraceback();
        return true;
    });
    // The script's message is passed as an argument to "%s" and not as the format, because it may
    // itself contain percent signs.
    VScriptManager_SetErrorObserver([](lua_State*, const char* message) {
        (void)debug::DisplayErrorWindow("Script error", "%s", message);
    });
}
