#pragma once
#include "entities/cPhysXEntity.h"

#include "Vision/VSmartPtr.h"

class cAiUnit;
class cBullet;
class VolumetricCone_cl;

// A countermeasure flare a helicopter puts out: a short-lived physics entity that draws
// rockets away from its owner. Created by class name at each launch.
class cChaff : public cPhysXEntity
{
    V_DECLARE_DYNCREATE(cChaff)
    V_DECLARE_VARTABLE(cChaff)

public:
    cChaff();
    ~cChaff() override;

    // A chaff saves and loads exactly what any physics entity does.
    void Serialize(VArchive& archive) override;

    // Thrown: ejected along the launcher's frame at 0.8..1.2 of the start velocity, plus the
    // launcher's own velocity, turned by up to 20 degrees about the vertical. Nothing
    // without a launcher.
    void Launch(cAiUnit* owner, float lifeSeconds, float range, const VisVector_cl& startVelocity,
                const VisVector_cl& gravity);
    // Held: it stays where it is and shows a beam from its launcher. Nothing without one.
    void LaunchLaser(cAiUnit* owner, float lifeSeconds, float range);

    bool IsHoldOnly() const { return mHoldOnly; }
    float GetAge() const { return mAge; }
    float GetLife() const { return mLife; }
    float GetRange() const { return mRange; }
    float GetScanTimer() const { return mScanTimer; }
    float GetScanInterval() const { return mScanInterval; }
    cAiUnit* GetOwner() const { return mOwner; }
    const VisVector_cl& GetLaunchVelocity() const { return mLaunchVelocity; }
    const VisVector_cl& GetAcceleration() const { return mAcceleration; }
    // The world velocity the launch gave the body.
    const VisVector_cl& GetEjectVelocity() const { return mEjectVelocity; }
    VolumetricCone_cl* GetBeam() const;

private:
    bool mHoldOnly = false;
    float mAge = 0.0f;
    float mLife = 5.0f;
    float mRange = 1000.0f;
    float mScanTimer = 0.0f;
    float mScanInterval = 0.35f;
    cAiUnit* mOwner = nullptr;
    VisVector_cl mLaunchVelocity{100.0f, -200.0f, 300.0f, 1.0f};
    VisVector_cl mAcceleration{0.0f, 0.0f, -500.0f, 1.0f};
    VSmartPtr<VolumetricCone_cl> mBeam;
    cBullet* mHeldBullet = nullptr;
    VisVector_cl mEjectVelocity{0.0f, 0.0f, 0.0f, 1.0f};
};
