#pragma once
#include "ai/units/cAiUnit.h"

class cArtilleryClass;

// A stationary gun emplacement: it never follows a behaviour and never moves by a driver;
// its turret turns where the weapons aim and its barrel rises toward the target.
class cArtilleryAI : public cAiUnit
{
    V_DECLARE_DYNCREATE(cArtilleryAI)
    V_DECLARE_VARTABLE(cArtilleryAI)

public:
    explicit cArtilleryAI(int team = TEAM_ENEMY, float range = DEFAULT_RANGE);

    void Serialize(VArchive& archive) override;
    void OnSceneVariablesApplied() override;
    void InitFunction() override;
    void OnDeserializationCallback() override;
    void ReloadPhysics() override;
    void SetActive(bool active) override;
    void LoadPhysics() override;
    cEntityClass* CreateEntityClass(const char* settingsKey) override;
    const char* GetDefaultSettingsKey() const override { return "ArtilleryBase"; }
    const char* GetEntityClassName() const override { return "Unit_Artillery"; }
    // Null while the unit has no gun class.
    const cArtilleryClass* GetArtilleryClass() const;

    // The model's bones and pose, the fire switches and the turret at its rest angle.
    virtual void SetupFromModel();
    // "base" (else "root"), "turret" and "barrel", and the pose that turns them.
    void FindBones();

    // Aiming, for the weapons. The yaw is measured from the body's forward axis toward
    // its left; a limited turret stops at the edge of its arc.
    void AimTurretsAt(const VisVector_cl& point);
    // True when the last aim point's bearing is within 0.05 rad of the turret's yaw: a
    // target outside the arc never counts.
    bool IsAimedToFire() const;
    // Back to the rest angle: the body's forward axis may lie outside a limited arc.
    void ResetTurretAim();
    // A set pitch ends the automatic pitch for good.
    void SetTurretPitch(float angle);
    void SetTurretPitch(float angle, int) override { SetTurretPitch(angle); }
    bool IsWeaponAttachPointAimed(int) const override { return IsAimedToFire(); }
    void AimWeaponAttachPoint(const VisVector_cl& point, int) override { AimTurretsAt(point); }
    void ReleaseWeaponAttachPoint(int) override { ResetTurretAim(); }
    // The turret bone's world matrix (the base bone's without one), once a frame.
    const VisMatrix4x4_cl& GetTurretWorldMatrix();
    const VisMatrix4x4_cl& GetCachedWorldMatrix(int) override { return GetTurretWorldMatrix(); }

    // One step: the turret turns while a selected weapon is enabled, the barrel follows.
    void ThinkAlive() override;
    // Render frame: the base bone turns by the yaw, the turret bone by the shown pitch.
    void UpdateTurretBones();

    float GetCurrentYaw() const { return mCurrentYaw; }
    float GetTargetYaw() const { return mTargetYaw; }
    float GetRequestedYaw() const { return mRequestedYaw; }
    float GetCurrentPitch() const { return mCurrentPitch; }
    float GetRequestedPitch() const { return mRequestedPitch; }
    bool IsAutomaticPitch() const { return mAutomaticPitch != 0; }
    int GetBaseBone() const { return mBaseBone; }
    int GetTurretBone() const { return mTurretBone; }
    int GetBarrelBone() const { return mBarrelBone; }

protected:
    void OnRespawned() override;

private:
    void ResetTurretAngles();
    // Primary fire on, or every weapon silent for a gun that needs its crew.
    void ApplyFireSwitches();

    float mCurrentYaw = 0.0f;
    float mTargetYaw = 0.0f;
    float mRequestedYaw = 0.0f;
    float mPreviousYaw = 0.0f;
    float mCurrentPitch = 0.0f;
    float mRequestedPitch = 0.0f;
    float mPreviousPitch = 0.0f;
    int32_t mAutomaticPitch = 1;
    int32_t mBaseBone = -1;
    int32_t mTurretBone = -1;
    int32_t mBarrelBone = -1;
    int32_t mMatrixFrame = -1;
    VisMatrix4x4_cl mTurretWorld;
    // ---- The wreck.
public:
    // Dies as any unit; a gun left standing gets the body of its model's shape.
    void Die() override;
    // A shown model without a pose finds its bones (which makes the pose).
    void OnModelChanged(bool shown) override;
};
