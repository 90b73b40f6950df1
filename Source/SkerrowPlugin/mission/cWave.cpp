/*
 * Drives two independent stage sequences, unit waves through Update and gate runs through
 * UpdateGates, each with its own index and delay timer. An index starts at -1, moves up by one
 * when a stage is won or skipped, and equals the list size when all are done. Each move goes
 * through WaitForNextStage; when the timer runs out, the script gets "Event_Wave" and the stage
 * begins. Both sequences share the mission's countdown and the same script event names. Script
 * callbacks can change the lists, so sizes are read again after each call.
 */
#include "mission/cWave.h"

#include "MyGameManager.h"
#include "SkerrowModule.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cDriver.h"
#include "entities/cBaseEntity.h"
#include "mission/MissionUtilities.h"
#include "mission/ScriptNameLookup.h"
#include "mission/cMission.h"
#include "mission/cRandomPosition.h"
#include "player/cPlayer.h"
#include "ui/cPlayerHud.h"

#include "Vision/VVarTableRegistration.h"
#include "Vision/VisMatrix3x3_cl.h"

#include <cmath>
#include <memory>

V_IMPLEMENT_SERIAL(cWave, VisTypedEngineObject_cl, 0, &gSkerrowModule)
V_START_VAR_TABLE(cWave, VisTypedEngineObject_cl, "cWave", 0, nullptr)
V_END_VAR_TABLE

namespace
{
std::unique_ptr<cWave>& Slot()
{
    static std::unique_ptr<cWave> controller;
    return controller;
}

cMission* Mission() { return MyGameManager::GlobalManager().GetMission(); }

// The entities of a name list, at most 32 per call.
int Collect(const char* names, cBaseEntity* (&found)[cWave::MAX_NAMES_PER_CALL], const char* label)
{
    // The lookup's own result is ignored: callers work from the count and check each entry
    // themselves.
    int count = 0;
    (void)FindEntitiesByScriptNames(names, found, count, cWave::MAX_NAMES_PER_CALL, label);
    return count;
}

template <class T>
void ResizeTo(std::vector<T>& list, int index)
{
    list.resize(static_cast<size_t>(index) + 1);
}

// Zero scalings flatten that axis instead of dividing by zero.
float DivideOrZero(float value, float scale) { return scale != 0.0f ? value / scale : 0.0f; }
}

cWave& cWave::Instance()
{
    std::unique_ptr<cWave>& controller = Slot();
    if (!controller)
    {
        controller = std::make_unique<cWave>();
        controller->Reset();
    }
    return *controller;
}

cWave* cWave::Existing() { return Slot().get(); }

void cWave::Destroy() { Slot().reset(); }

cWave* cWave::Cast(VTypedObject* object) { return dynamic_cast<cWave*>(object); }

// Because the list is cut to end at the index, stages have to be set in ascending order: after
// waves 0 to 4, a call for index 2 drops waves 3 and 4. Repeating the last index adds to that
// wave, which is how it gets more units than one call can name.
bool cWave::SetUnits(int index, const char* unitNames, const char* positionNames)
{
    if (index < 0 || index > MAX_STAGE_INDEX)
        return false;
    ResizeTo(mWaves, index);
    cWaveRecord& wave = mWaves[static_cast<size_t>(index)];
    static int refusals = 0;
    if (wave.mUnits.size() >= static_cast<size_t>(MAX_UNITS_PER_WAVE))
    {
        MissionUtilities_RefuseFull(refusals, "cWave:SetUnits: the wave", MAX_UNITS_PER_WAVE);
        // The result reports just whether the index was valid, so a full wave still returns true.
        return true;
    }
    cBaseEntity* found[MAX_NAMES_PER_CALL] = {};
    const int count = Collect(unitNames, found, "cWave:SetUnits");
    for (int i = 0; i < count; ++i)
        if (auto* unit = dynamic_cast<cAiUnit*>(found[i]))
        {
            if (wave.mUnits.size() >= static_cast<size_t>(MAX_UNITS_PER_WAVE))
            {
                MissionUtilities_RefuseFull(refusals, "cWave:SetUnits: the wave", MAX_UNITS_PER_WAVE);
                break;
            }
            wave.mUnits.push_back(unit->GetHandle());
            unit->SetActive(false);
        }
    // Counts all units of the wave, not just those added by this call, as unit and position are
    // matched by index.
    const int wanted = static_cast<int>(wave.mUnits.size());
    (void)PickRandomPositions(positionNames, wanted, wave.mPositions);
    return true;
}

// Follows the same index rules as SetUnits, but takes entities of any class and leaves their
// active state alone. Gates are flown in the order they are added.
bool cWave::SetGates(int index, const char* gateNames)
{
    if (index < 0 || index > MAX_STAGE_INDEX)
        return false;
    ResizeTo(mGates, index);
    std::vector<cEntityHandle>& gates = mGates[static_cast<size_t>(index)];
    static int refusals = 0;
    if (gates.size() >= static_cast<size_t>(MAX_GATES_PER_STAGE))
    {
        MissionUtilities_RefuseFull(refusals, "cWave:SetGates: the stage", MAX_GATES_PER_STAGE);
        return true;
    }
    cBaseEntity* found[MAX_NAMES_PER_CALL] = {};
    const int count = Collect(gateNames, found, "cWave:SetGates");
    for (int i = 0; i < count; ++i)
        if (found[i])
        {
            if (gates.size() >= static_cast<size_t>(MAX_GATES_PER_STAGE))
            {
                MissionUtilities_RefuseFull(refusals, "cWave:SetGates: the stage", MAX_GATES_PER_STAGE);
                break;
            }
            gates.push_back(found[i]->GetHandle());
        }
    return true;
}

// Without a mission the flag stays unset, so the first call that finds one still starts the
// countdown. Reset clears the flag again.
void cWave::AddTime(int seconds)
{
    cMission* mission = Mission();
    if (!mission)
        return;
    if (!mTimeStarted)
        mission->CountDownTimer(seconds, -1, "Event_TimeLeft", false, 0);
    else
        mission->AddCountDownTime(seconds);
    mTimeStarted = true;
}

// Leaves mGateOffset, mGateRadius and mDelay as the script set them; just the stages and their
// progress go back to the start.
void cWave::Reset()
{
    mWaves.clear();
    mGates.clear();
    mCurrentWave = -1;
    mCurrentGateWave = -1;
    mCurrentGate = -1;
    mGateSide = 0;
    mTimeStarted = false;
    mWaveTimer = 0.0f;
    mGateTimer = 0.0f;
}

void cWave::WaitForNextStage(int next, int count, float& timer)
{
    cMission* mission = Mission();
    if (next < count)
    {
        if (mission)
            mission->PauseCountDown();
        // The stage begins when this timer runs out, so mDelay has to be above 0. The default of 3
        // s lasts about 60 steps of 0.05 s.
        timer = mDelay;
    }
    else if (mission)
        mission->DisableCountDownTimer();
}

// Checks the index itself because the "Event_Wave" callback runs just before it and may have
// changed the waves.
void cWave::StartWave()
{
    if (mCurrentWave < 0 || mCurrentWave >= static_cast<int>(mWaves.size()))
        return;
    const cWaveRecord& wave = mWaves[static_cast<size_t>(mCurrentWave)];
    cMission* mission = Mission();
    for (size_t k = 0; k < wave.mUnits.size(); ++k)
    {
        auto* unit = dynamic_cast<cAiUnit*>(wave.mUnits[k].Get());
        if (!unit)
            continue;
        unit->SetActive(true);
        // With fewer positions than units, the remaining units are activated where they stand.
        if (k >= wave.mPositions.size())
            continue;
        const VisVector_cl& position = wave.mPositions[k];
        cDriver* driver = unit->GetDriver();
        if (driver)
            (void)driver->Activate();
        unit->Teleport(position);
        // The driver starts over from the new place: its own step positions would pull the
        // unit back, and its route restarts from there.
        if (driver)
        {
            driver->Teleport(position);
            driver->Stop(true);
        }
        // Comes after the teleport, so the mission is told about the unit at its new place.
        if (mission)
            mission->UpdateAreaWatchPositions(unit);
    }
}

// A handle that no longer leads to an entity counts as defeated, and so does a wave without units,
// which is won at its first check.
bool cWave::IsWaveDefeated(const cWaveRecord& wave) const
{
    for (const cEntityHandle& handle : wave.mUnits)
    {
        const auto* unit = dynamic_cast<const cBaseEntity*>(handle.Get());
        if (unit && unit->IsAlive())
            return false;
    }
    return true;
}

// With three waves the index runs -1, 0, 1, 2, 3. The first call with waves present moves it to 0
// without a win event and starts the delay; each defeated wave then reports its win and moves on.
// At 3 the method returns early.
void cWave::Update()
{
    cMission* mission = Mission();
    if (mWaveTimer > 0.0f)
    {
        mWaveTimer -= STEP_SECONDS;
        if (mWaveTimer > 0.0f)
            return;
        mWaveTimer = 0.0f;
        if (mission)
        {
            // The countdown resumes and the script is told before the units appear, so the
            // callback can still change the wave that is about to start.
            mission->ResumeCountDown();
            (void)mission->CallScriptFunction("Event_Wave", "*i", mCurrentWave);
        }
        StartWave();
    }
    const int count = static_cast<int>(mWaves.size());
    if (count == 0 || mCurrentWave >= count)
        return;
    if (mCurrentWave >= 0)
    {
        if (!IsWaveDefeated(mWaves[static_cast<size_t>(mCurrentWave)]))
            return;
        if (mission)
            (void)mission->CallScriptFunction("Event_WaveWin", "*i", mCurrentWave);
    }
    // The script's callback may have redefined or reset the waves.
    if (mCurrentWave >= static_cast<int>(mWaves.size()))
        return;
    ++mCurrentWave;
    WaitForNextStage(mCurrentWave, static_cast<int>(mWaves.size()), mWaveTimer);
}

// Detects a crossing by comparing the side of the gate's local y plane in this step with the side
// in the last one; either direction counts. Both indices must be valid, which UpdateGates checks
// first.
bool cWave::GatePassed(int gateIndex)
{
    const auto& stage = mGates[static_cast<size_t>(mCurrentGateWave)];
    const auto* gate = dynamic_cast<const VisObject3D_cl*>(stage[static_cast<size_t>(gateIndex)].Get());
    const cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    const cRefTargetEntity* unit = player ? player->GetControlledUnit() : nullptr;
    if (!gate || !unit)
        return false;
    const VisVector_cl& scale = gate->GetScaling();
    // Undoes the gate's position, rotation and scale in that order. The radius therefore applies
    // in the gate's own units: at scale 2, a unit 200 away along y has a local y of 100, inside
    // the default 150.
    const VisVector_cl turned = gate->GetRotationMatrix().TransformTransposed(unit->GetPosition() - gate->GetPosition());
    const VisVector_cl local(DivideOrZero(turned.x, scale.x) - mGateOffset.x,
                             DivideOrZero(turned.y, scale.y) - mGateOffset.y,
                             DivideOrZero(turned.z, scale.z) - mGateOffset.z);
    if (local.GetLength() > mGateRadius)
    {
        // Forgetting the side out of range means that flying around the gate outside the radius is
        // no pass.
        mGateSide = 0;
        return false;
    }
    // A local y of exactly 0 falls on side 2. Going from y = 30 to y = -20 turns side 1 into 2 and
    // passes; the first step in range has previous 0 and cannot.
    const int side = local.y > 0.0f ? 1 : 2;
    const int previous = mGateSide;
    mGateSide = side;
    return previous != 0 && previous != side;
}

// Works like Update, with an inner index for the gate within the stage. The stage is won when that
// index reaches the stage's size, so a stage without gates is won at its first check.
void cWave::UpdateGates()
{
    cMission* mission = Mission();
    if (mGateTimer > 0.0f)
    {
        mGateTimer -= STEP_SECONDS;
        if (mGateTimer > 0.0f)
            return;
        mGateTimer = 0.0f;
        if (mission)
        {
            mission->ResumeCountDown();
            (void)mission->CallScriptFunction("Event_Wave", "*i", mCurrentGateWave);
        }
        ShowGateMarker();
    }
    const int count = static_cast<int>(mGates.size());
    if (count == 0 || mCurrentGateWave >= count)
        return;
    if (mCurrentGateWave >= 0)
    {
        const auto& stage = mGates[static_cast<size_t>(mCurrentGateWave)];
        const bool gateLives = mCurrentGate >= 0 && mCurrentGate < static_cast<int>(stage.size()) &&
                               stage[static_cast<size_t>(mCurrentGate)].Get() != nullptr;
        // A missing or removed gate is skipped.
        if (gateLives && !GatePassed(mCurrentGate))
            return;
        ++mCurrentGate;
        // A pass is a crossing of that gate: the side seen at the last one does not count.
        mGateSide = 0;
        if (mCurrentGate < static_cast<int>(stage.size()))
        {
            ShowGateMarker();
            return;
        }
    }
    ClearGateMarker();
    if (mCurrentGateWave >= 0 && mission)
        (void)mission->CallScriptFunction("Event_WaveWin", "*i", mCurrentGateWave);
    // The win callback may have shortened the gate list.
    if (mCurrentGateWave >= static_cast<int>(mGates.size()))
        return;
    ++mCurrentGateWave;
    mCurrentGate = 0;
    mGateSide = 0;
    WaitForNextStage(mCurrentGateWave, static_cast<int>(mGates.size()), mGateTimer);
}

void cWave::ShowGateMarker()
{
    if (mCurrentGateWave < 0 || mCurrentGateWave >= static_cast<int>(mGates.size()))
        return;
    const auto& stage = mGates[static_cast<size_t>(mCurrentGateWave)];
    if (mCurrentGate < 0 || mCurrentGate >= static_cast<int>(stage.size()))
        return;
    const auto* gate = dynamic_cast<const VisObject3D_cl*>(stage[static_cast<size_t>(mCurrentGate)].Get());
    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    if (!gate || !player)
        return;
    const VisVector_cl& scale = gate->GetScaling();
    // Applies scale, rotation and position, the reverse of GatePassed, so the marker sits at the
    // centre of the pass radius. An offset of 1 along x at scale 2 lies 2 units from the gate.
    const VisVector_cl offset(mGateOffset.x * scale.x, mGateOffset.y * scale.y, mGateOffset.z * scale.z);
    const VisVector_cl marker = gate->GetPosition() + gate->GetRotationMatrix() * offset;
    if (cPlayerHud* hud = player->GetHud())
        hud->SetMarker(marker.x, marker.y, marker.z, GATE_MARKER_TYPE, HUD_GATE_SLOT, -1);
}

// All gate markers share one HUD slot, so this removes whichever gate is shown.
void cWave::ClearGateMarker()
{
    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    if (cPlayerHud* hud = player ? player->GetHud() : nullptr)
        hud->ClearMarker(HUD_GATE_SLOT);
}

// Moves on both sequences if they have stages. During a delay the index already names the waiting
// stage, so that stage is skipped without starting. An index at the end stays there, and
// WaitForNextStage then disables the countdown.
void cWave::WinCurrentWave()
{
    if (!mGates.empty())
    {
        ClearGateMarker();
        if (mCurrentGateWave < static_cast<int>(mGates.size()))
            ++mCurrentGateWave;
        mCurrentGate = 0;
        mGateSide = 0;
        WaitForNextStage(mCurrentGateWave, static_cast<int>(mGates.size()), mGateTimer);
    }
    if (!mWaves.empty())
    {
        if (mCurrentWave < static_cast<int>(mWaves.size()))
            ++mCurrentWave;
        WaitForNextStage(mCurrentWave, static_cast<int>(mWaves.size()), mWaveTimer);
    }
}
