#pragma once
#include "ai/cAiUnit.h"
#include "ai/cTankTurret.h"

#include <memory>

// The land vehicle unit: tanks, carriers, cars, trucks, swimming vehicles and parked aircraft.
class cTankAI : public cAiUnit
{
    V_DECLARE_DYNCREATE(cTankAI)
    V_DECLARE_VARTABLE(cTankAI)

public:
    // Gunner types: "None" and the 22 infantry models of the editor's list.
    static constexpr int GUNNER_TYPE_COUNT = 23;

    explicit cTankAI(int team = TEAM_ENEMY, float range = DEFAULT_RANGE);

    void Serialize(VArchive& archive) override;
    const char* GetDefaultSettingsKey() const override { return "Bmp3Normal"; }
    const char* GetEntityClassName() const override { return "Unit_LandVehicle"; }

    int GetGunnerType() const { return mGunnerType; }
    float GetForcedReachThreshold() const { return mForcedReachThreshold; }
    // The crew figure in the hatch: shown while a soldier sits in the tank.
    void SetCrewVisible(bool visible);
    bool IsCrewVisible() const { return mCrewVisible; }

protected:
    float mForcedReachThreshold = -1.0f;       // editor "mForcedReachThreshold"; not above 0 keeps the driver's
    int mGunnerType = 0;                       // editor "mGunnerType"

private:
    bool mCrewVisible = false;

    // ---- Turrets, wheel bones and the gunner (cTankAITurrets.cpp) ----
public:
    static constexpr int MAX_TURRETS = cTankTurretClassValues::MAX_TURRETS;
    // The turret records from the model's skeleton (one bone-less record without a mesh,
    // skeleton or skeleton use), and the wheel bones; runs at setup and activation.
    void FindTurretBones();
    // The gunner figure on the first turret, at the end of loading.
    void CreateGunner();
    // One step of turret motion; the alive-think runs it.
    void UpdateTurrets();
    // True outside the turret table; otherwise the yaw is within 0.05 rad of the request.
    bool IsAimedToFire(int turret) const;
    // A negative turret index aims them all.
    void AimTurretsAt(const VisVector_cl& point, int turret);
    void ResetTurretAim(int turret);
    // The barrel pitch as given, held for 5 steps against aiming.
    void SetTurretPitch(float angle, int turret);
    using cAiUnit::GetCachedWorldMatrix;
    // The barrel's world matrix (the turret bone's without a barrel), once a frame; the
    // unit's own for a bone-less turret and past the table.
    const VisMatrix4x4_cl& GetCachedWorldMatrix(int turret) override;
    void SetGunnerVisible(bool visible);
    // The gunner figure leaves the scene (the vehicle's end).
    void ReleaseGunner();
    // Render frame: turret and barrel bones turned by the current angles, then the gunner
    // placed with the body's swing (x, y).
    void UpdateTurretBones(const VisVector_cl& bodySwing);
    void PlaceGunner(const VisVector_cl& bodySwing);
    VisVector_cl GetTurretPointInWorld(int turret, const VisVector_cl& localPoint) const;
    int GetTurretCount() const { return mTurretCount; }
    // Null past the table.
    const cTankTurret* GetTurret(int turret) const;
    int GetBaseBone() const { return mBaseBone; }
    const cTankWheelBones* GetWheelBones() const { return mWheelBones.get(); }
    cTankWheelBones* GetWheelBones() { return mWheelBones.get(); }
    VisBaseEntity_cl* GetGunnerEntity() const { return mGunner.mEntity; }
    const VString& GetGunnerModelPath() const { return mGunnerModelPath; }
    const VisVector_cl& GetGunnerWorldPosition() const { return mGunnerWorldPos; }
    // The class's turret values; until the class hands them over, they are read from the
    // settings group of the unit's class key.
    void SetTurretClassValues(const cTankTurretClassValues& values);
    const cTankTurretClassValues& GetTurretClassValues();
    // The weapons aim through the turrets.
    bool IsWeaponAttachPointAimed(int attachPoint) const override { return IsAimedToFire(attachPoint); }
    void AimWeaponAttachPoint(const VisVector_cl& point, int attachPoint) override { AimTurretsAt(point, attachPoint); }
    void ReleaseWeaponAttachPoint(int attachPoint) override { ResetTurretAim(attachPoint); }

private:
    cTankTurret mTurrets[MAX_TURRETS];
    int mTurretCount = 0;
    int32_t mBaseBone = -1;
    std::unique_ptr<cTankWheelBones> mWheelBones;
    cTankGunnerFigure mGunner;
    VString mGunnerModelPath;
    VisVector_cl mGunnerWorldPos{0.0f, 0.0f, 0.0f, 1.0f};
    cTankTurretClassValues mTurretClass;
    bool mTurretClassSet = false;
};
