#pragma once
#include "ai/units/cAiUnit.h"
#include "entities/cEntityHandle.h"

#include "Vision/VSmartPtr.h"
#include "Vision/VisPath_cl.h"

class cTrainDriver;
class VisParticleEffect_cl;

// A locomotive or a wagon running along a rail path. Wagons placed under a locomotive (or
// under one another) couple into a chain at load: each follows the car in front of it.
class cTrainAI : public cAiUnit
{
    V_DECLARE_DYNCREATE(cTrainAI)
    V_DECLARE_VARTABLE(cTrainAI)

public:
    static constexpr float SMOKE_PAUSE_DISTANCE = 3500.0f;

    explicit cTrainAI(int team = TEAM_ENEMY, float range = 1000.0f);
    ~cTrainAI() override;

    void Serialize(VArchive& archive) override;
    // Couples the chain: the car takes its rail (its parent path or the path of its key), or
    // the car it was placed under as the car in front; its train children follow it in order.
    void OnDeserializationCallback() override;
    cEntityClass* CreateEntityClass(const char* settingsKey) override;
    const char* GetDefaultSettingsKey() const override { return "TrainBase"; }
    const char* GetEntityClassName() const override { return "Unit_Train"; }
    // Trains have no area.
    void EnsureArea() override {}
    // Off: no body and no model; on: the model (and its bones) back, the body rebuilt where
    // the car stands.
    void SetActive(bool active) override;
    // The plain engine entities under the car (not bodies of their own) show and hide with it.
    void OnModelChanged(bool shown) override;

    bool GetReverseAtInit() const { return mReverseAtInit != 0; }
    const VString& GetPathKey() const { return mPathKey; }

    // The rail the car runs on (shared along a chain); not owned by the car.
    VisPath_cl* GetRail() const { return mRail.GetPtr(); }
    void SetRail(VisPath_cl* rail) { mRail = rail; }
    // Runs the rail by itself (a locomotive, or a wagon set free).
    bool IsPathHead() const { return mPathHead; }
    // Free of its leader, stopping at the rail's end when asked.
    void BecomePathHead(bool stopAtEnd);
    // The car in front and the car behind; null for none or one gone.
    cTrainAI* GetNextWagon() const;
    cTrainAI* GetRearWagon() const;
    // Couples this car behind the one in front (both links set; a null front changes nothing).
    void CoupleBehind(cTrainAI* front);
    // Uncouples from the car in front: both links cleared, the driver told. Nothing without one.
    void DetachWagon();
    cTrainDriver* GetTrainDriver() const;

    // Smoke intensity for the driven speed: 0 at rest or unseen, rising to 1 at 0.55 of top speed.
    static float SmokeIntensity(float speed, float speedMax, bool modelShown);
    // The smoke shown: intensity, and whether it runs (not at 0 or beyond the pause distance).
    void UpdateSmoke(float cameraDistance);
    float GetSmokeIntensity() const { return mSmokeIntensity; }
    bool IsSmokeRunning() const { return mSmokeRunning; }

    // Each step alive: the smoke follows the speed and the view.
    void ThinkAlive() override;

    // Game state: the entity's, then the halt flag.
    void SerializeGameState(VArchive& archive) override;
    bool IsHalted() const { return mHalt != 0; }
    void SetHalted(bool halted) { mHalt = halted ? 1 : 0; }
    // Bones "base" and "turret" of the model's skeleton, a skeletal pose for the model, and the
    // class's ground dust effect attached to a living car (the smoke).
    void InitFunction() override;
    void SetupBones();
    int GetBaseBone() const { return mBaseBone; }
    int GetTurretBone() const { return mTurretBone; }
    VisParticleEffect_cl* GetSmokeEffect() const;

protected:
    // Uncoupled on both sides.
    void OnKilled() override;

    int mReverseAtInit = 0;                    // editor "mReverseAtInit"
    VString mPathKey;                          // editor "mPathKey": object key of the rail path

private:
    // Resets the driver onto the car's rail.
    void ResetDriverOnRail();

    uint8_t mHalt = 0;
    float mDriverValue = 0.0f;
    cEntityHandle mRearCoupling;
    cEntityHandle mFrontCoupling;
    bool mPathHead = false;
    VSmartPtr<VisPath_cl> mRail;
    float mSmokeIntensity = 0.0f;
    bool mSmokeRunning = false;
    VSmartPtr<VisParticleEffect_cl> mSmokeEffect;
    int mBaseBone = -1;
    int mTurretBone = -1;
};
