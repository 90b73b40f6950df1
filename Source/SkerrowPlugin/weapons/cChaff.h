#pragma once
#include "entities/cEntityHandle.h"
#include "entities/cPhysXEntity.h"

#include "Vision/VSmartPtr.h"

#include <cstdint>

class cAiUnit;
class cBullet;
class VisParticleEffect_cl;
class VolumetricCone_cl;

// A countermeasure flare a helicopter puts out: a short-lived physics entity that draws
// rockets away from its owner. Created by class name at each launch; never pooled.
// Owner and held rocket are kept as handles, the rocket with the network id of its flight:
// a pooled rocket flying again is another rocket.
class cChaff : public cPhysXEntity
{
    V_DECLARE_DYNCREATE(cChaff)
    V_DECLARE_VARTABLE(cChaff)

public:
    static constexpr float STEP = 0.05f;
    static constexpr int COLLISION_GROUP = 19;
    static constexpr const char* DEFAULT_EFFECT = "data\\effect\\chaff.xml";

    cChaff();
    ~cChaff() override;

    // A chaff saves and loads exactly what any physics entity does.
    void Serialize(VArchive& archive) override;
    // Outside the editor: a body without gravity in the chaff's collision group.
    void InitFunction() override;
    // Age, scans, the held rocket's end, the thrown flight and the flare effect.
    void ThinkFunction() override;
    // The flare follows the body between steps; a held chaff's beam points at its rocket.
    void UpdateVisuals(float interpolation);

    // Thrown: ejected along the launcher's frame at 0.8..1.2 of the start velocity, plus the
    // launcher's own velocity, turned by up to 20 degrees about the vertical. Nothing
    // without a launcher.
    void Launch(cAiUnit* owner, float lifeSeconds, float range, const VisVector_cl& startVelocity,
                const VisVector_cl& gravity);
    // Held: it stays where it is and shows a beam from its launcher. Nothing without one.
    void LaunchLaser(cAiUnit* owner, float lifeSeconds, float range);
    // Remembers the rocket when none is held yet; a held chaff keeps its first one.
    void HoldBullet(cBullet* bullet);
    // The held rocket while its flight lasts, else null.
    cBullet* GetHeldBullet() const;
    // The rocket scan now, as each scan interval runs it.
    void RunScan();

    bool IsHoldOnly() const { return mHoldOnly; }
    float GetAge() const { return mAge; }
    float GetLife() const { return mLife; }
    float GetRange() const { return mRange; }
    float GetScanTimer() const { return mScanTimer; }
    float GetScanInterval() const { return mScanInterval; }
    // The launching unit while it lives, else null.
    cAiUnit* GetOwner() const;
    const VisVector_cl& GetLaunchVelocity() const { return mLaunchVelocity; }
    const VisVector_cl& GetAcceleration() const { return mAcceleration; }
    // The world velocity the launch gave the body.
    const VisVector_cl& GetEjectVelocity() const { return mEjectVelocity; }
    VolumetricCone_cl* GetBeam() const;
    VisParticleEffect_cl* GetEffect() const;

    // The chaffs alive now, for the frame pass and the tests.
    static int GetLiveCount();
    static cChaff* GetLive(int index);

private:
    void End();

    bool mHoldOnly = false;
    float mAge = 0.0f;
    float mLife = 5.0f;
    float mRange = 1000.0f;
    float mScanTimer = 0.0f;
    float mScanInterval = 0.35f;
    cEntityHandle mOwner;
    VisVector_cl mLaunchVelocity{100.0f, -200.0f, 300.0f, 1.0f};
    VisVector_cl mAcceleration{0.0f, 0.0f, -500.0f, 1.0f};
    VSmartPtr<VisParticleEffect_cl> mEffect;
    VSmartPtr<VolumetricCone_cl> mBeam;
    cEntityHandle mHeldBullet;
    uint32_t mHeldFlightId = 0;
    VisVector_cl mEjectVelocity{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mStepPositions[2];
};

// Once a rendered frame while a level plays: every live chaff's visual update.
void Chaff_FramePass(float interpolation);
