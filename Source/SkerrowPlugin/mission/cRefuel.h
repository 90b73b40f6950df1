#pragma once
#include "Vision/VSmartPtr.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisTypedEngineObject_cl.h"
#include "Vision/VisVector_cl.h"
#include "ai/heli/cHeliRefuelGuidance.h"
#include "entities/cEntityHandle.h"

#include <cstdint>
#include <vector>

class cHeliAI;
class VisBaseEntity_cl;
class cMsgRefuelStart;
class VProjectedWallmark;
class VTextureObject;

// In-air refuelling: a tanker flies ahead trailing a hose, the player's helicopter burns fuel
// and is steered toward the hose end; held close enough for a moment it couples, fills up and
// fights a random drift that can tear the hose off. The mission script starts and ends the
// run and hears of its stages as script events. One controller for the whole run, made on
// first use; the mission steps it.
class cRefuel : public VisTypedEngineObject_cl
{
    V_DECLARE_DYNCREATE(cRefuel)

public:
    static constexpr int32_t STATE_APPROACH = 0;
    static constexpr int32_t STATE_COUPLED = 1;
    static constexpr int32_t STATE_RELEASED = 2;
    static constexpr int32_t STATE_FULL = 3;
    static constexpr float STEP = 0.05f;
    static constexpr float DETACH_FUEL = 0.95f;   // from here on the drift can no longer tear the hose off
    static constexpr const char* PARTS_KEY = "RefuelParts";
    static constexpr const char* HOSE_BONE_PATTERN = "*joint10*";

    cRefuel();
    ~cRefuel() override;

    // The run's controller; Get makes it on first use, Find never does.
    static cRefuel& Get();
    static cRefuel* Find();
    // The scene goes: the controller with it.
    static void Destroy();
    static cRefuel* Cast(VTypedObject* object);
    // Each message's effect on this peer.
    static void RegisterMessageHandlers();

    // ---- The script's commands.
    void Start(const char* tankerName, float attachDistance, float holdTime, bool refill);
    void Stop();
    void ForceDetach();
    void Complete() { mState = STATE_RELEASED; }
    void SetFuelOutTime(float seconds);
    float GetRefuelPercent() const { return mFuel * 100.0f; }

    // ---- The program's side.
    bool HasTarget() const;
    bool IsActive() const;
    // The hose end in the world; zero while there is no tanker or no hose.
    VisVector_cl GetAttachPointPosition() const;
    // The helicopter's probe tip in the world.
    VisVector_cl GetProbePosition() const;
    // Once a fixed step.
    void Update();
    void UpdateGuidance();
    // Every rendered frame: while coupled the helicopter is hidden and the tanker's rotors
    // are drawn as two spinning discs on the first refuel part.
    void RenderRotors(float frameSeconds);
    int GetRotorMarkCount() const;
    float GetRotorAngle() const { return mRotorAngle; }
    // Probe to hose end with the height counting one sixth.
    static float CouplingDistance(const VisVector_cl& attach, const VisVector_cl& probe);

    // ---- Message effects on the receiving peer.
    void Detach();
    void OnMsgRefuelEnd();
    void OnMsgRefuelForceDetach();

    int32_t GetState() const { return mState; }
    float GetFuel() const { return mFuel; }
    void SetFuel(float fuel) { mFuel = fuel; }
    const VisVector_cl& GetOffset() const { return mOffset; }
    const VisVector_cl& GetDriftVelocity() const { return mDriftVelocity; }
    float GetOutOfFuelTime() const { return mOutOfFuelTime; }
    float GetHoldTimer() const { return mHoldTimer; }
    float GetDrainRate() const { return mDrainRate; }
    const cControlInputs& GetControls() const { return mControls; }
    float GetControlWeight() const { return mControlWeight; }
    cHeliAI* GetHelicopter() const;
    VisBaseEntity_cl* GetTanker() const;
    int GetHoseBone() const { return mHoseBone; }
    size_t GetRefuelPartCount() const { return mRefuelParts.size(); }

private:
    void UpdateApproach(cHeliAI& heli);
    void UpdateCoupled(cHeliAI& heli);
    void UpdateReleased();
    void Couple(cHeliAI& heli);
    void TearOff(cHeliAI& heli);
    void Forget();
    void ShowCoupled(bool coupled);
    void FindHose(VisBaseEntity_cl& tanker);
    void Publish();
    void RemoveRotorMarks();

    cEntityHandle mRefuelPlane;
    cEntityHandle mHelicopter;
    std::vector<cEntityHandle> mRefuelParts;
    float mAttachDistance = 0.0f;
    float mFuel = 0.2f;
    float mFillRate = 0.02f;
    float mHoldTimer = 0.0f;
    float mHoldTime = 0.18f;
    float mCooldown = 0.0f;
    float mCooldownTime = 1.0f;
    float mDriftDelay = 0.0f;
    float mOutOfFuelTime = 0.0f;
    float mDrainRate = 0.01f;
    VisVector_cl mOffset{0.0f, 0.0f, 0.0f, 0.0f};
    VisVector_cl mDriftVelocity{0.0f, 0.0f, 0.0f, 0.0f};
    cEntityHandle mHose;
    int mHoseBone = -1;
    cControlInputs mControls;
    float mControlWeight = 0.0f;
    int32_t mState = STATE_APPROACH;
    cHeliRefuelGuidance mGuidance;   // what the player's helicopter driver reads while there is a tanker
    // The rotor discs: textures, this frame's marks (with their numbers, so a mark slot the
    // manager handed on is never taken back), centres on the first refuel part, sizes, spin.
    VSmartPtr<VTextureObject> mRotorTextures[2];
    VProjectedWallmark* mRotorWallmarks[2] = {nullptr, nullptr};
    int mRotorWallmarkNumbers[2] = {0, 0};
    VisVector_cl mRotorCenter[2] = {VisVector_cl(0.0f, 0.0f, 16.646452f * 1.1f),
                                    VisVector_cl(-88.286896f * 1.1f, 7.126131f * 1.1f, 18.824642f * 1.1f)};
    VisMatrix3x3_cl mRotorOrientation[2];
    float mRotorSize[2] = {74.1134f * 1.1f, 14.312836f * 1.1f};
    float mRotorAngle = 0.0f;
    float mRotorSpin = 1.0f;
};
