#pragma once
#include "Vision/VisTypedEngineObject_cl.h"
#include "Vision/VisVector_cl.h"
#include "entities/cEntityHandle.h"

#include <vector>

class cMission;

// Timed stages a mission script sets up: unit waves that stay inactive until their wave
// starts and then appear at random points, and gate runs the player flies through in
// order. Between stages it waits and pauses the mission's countdown. One controller for
// the game, made on first use and reset with the mission; everything is local.
class cWave : public VisTypedEngineObject_cl
{
    V_DECLARE_DYNCREATE(cWave)
    V_DECLARE_VARTABLE(cWave)

public:
    static constexpr int MAX_STAGE_INDEX = 63;
    static constexpr int MAX_NAMES_PER_CALL = 32;
    // A wave's units and a gate stage's gates are checked every step: past these the adds
    // are refused.
    static constexpr int MAX_UNITS_PER_WAVE = 256;
    static constexpr int MAX_GATES_PER_STAGE = 256;
    static constexpr int HUD_GATE_SLOT = 53;
    static constexpr int GATE_MARKER_TYPE = 3;
    static constexpr float STEP_SECONDS = 0.05f;

    struct cWaveRecord
    {
        std::vector<cEntityHandle> mUnits;
        std::vector<VisVector_cl> mPositions;   // unit k starts at position k
    };

    cWave() = default;

    static cWave& Instance();
    // The controller when one was made, else null (the console asks without making one).
    static cWave* Existing();
    static void Destroy();
    static cWave* Cast(VTypedObject* object);

    // Stage indices run 0..63; another is refused (false). The stage list is cut or grown
    // to end at the index.
    [[nodiscard]] bool SetUnits(int index, const char* unitNames, const char* positionNames);
    [[nodiscard]] bool SetGates(int index, const char* gateNames);
    // Starts the mission's countdown the first time, extends it after that.
    void AddTime(int seconds);

    void Reset();
    void Update();
    void UpdateGates();
    // Ends the current stages at once, without "Event_WaveWin"; their units stay as they are.
    void WinCurrentWave();
    void ShowGateMarker();

    const std::vector<cWaveRecord>& GetWaves() const { return mWaves; }
    const std::vector<std::vector<cEntityHandle>>& GetGates() const { return mGates; }
    int GetCurrentWave() const { return mCurrentWave; }
    int GetCurrentGateWave() const { return mCurrentGateWave; }
    int GetCurrentGate() const { return mCurrentGate; }
    int GetGateSide() const { return mGateSide; }
    float GetWaveTimer() const { return mWaveTimer; }
    float GetGateTimer() const { return mGateTimer; }
    bool IsTimeStarted() const { return mTimeStarted; }

    VisVector_cl mGateOffset{1.0f, 0.0f, 0.0f, 1.0f};
    float mGateRadius = 150.0f;
    float mDelay = 3.0f;

private:
    void StartWave();
    bool IsWaveDefeated(const cWaveRecord& wave) const;
    // The next stage after the delay with the countdown paused, or the countdown stopped
    // when none is left.
    void WaitForNextStage(int next, int count, float& timer);
    // The gate's local offset of the player's point, false when the gate or the player's
    // unit is gone.
    bool GatePassed(int gateIndex);
    static void ClearGateMarker();

    std::vector<cWaveRecord> mWaves;
    int mCurrentWave = -1;
    std::vector<std::vector<cEntityHandle>> mGates;
    int mCurrentGateWave = -1;
    int mCurrentGate = -1;
    int mGateSide = 0;              // 0 out of range, 1 positive local y, 2 otherwise
    bool mTimeStarted = false;
    float mWaveTimer = 0.0f;
    float mGateTimer = 0.0f;
};
