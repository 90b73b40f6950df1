#pragma once
#include "Physics/VisPhysicsRaycastBase_cl.h"

#include <cstdint>

class cAiUnit;
class cPhysXEntity;
class cRaycastScene;
class VisBaseEntity_cl;

// The closest hit that counts: hits on the ignored entity never do, hits on physics entities
// only when their collision group's bit is in the mask, out-of-play hits only with bit 13.
// Hits may be reported in any order.
class cRaycastClosestResult : public VisPhysicsRaycastBase_cl
{
public:
    static constexpr float NO_HIT = 2.0f;

    explicit cRaycastClosestResult(uint32_t mask = 0xFFFFFFFFu, const VisBaseEntity_cl* ignored = nullptr);
    // A reused query sets mask and ignored entity again afterwards.
    void Reset() override;
    bool onHit(VisPhysicsHit_cl& hit) override;

    bool mHit = false;
    VisPhysicsHit_cl mClosest;
    uint32_t mMask = 0xFFFFFFFFu;
    const VisBaseEntity_cl* mIgnored = nullptr;

protected:
    bool Counts(const VisPhysicsHit_cl& hit) const;
};

// As the closest result, except that the first static-geometry hit reported wins outright.
class cRaycastClosestResultStaticGeometryCollision : public cRaycastClosestResult
{
public:
    using cRaycastClosestResult::cRaycastClosestResult;
    void Reset() override;
    bool onHit(VisPhysicsHit_cl& hit) override;

    bool mStaticGeometryTaken = false;
};

// Whether a shooter sees its target: the first accepted obstacle nearer than the target.
class cLineOfSightReport : public VisPhysicsRaycastBase_cl
{
public:
    static constexpr int MAX_IGNORED = 4;
    static constexpr float TARGET_NOT_MET = 1.2f;

    cLineOfSightReport(const cPhysXEntity* shooter, const cPhysXEntity* target);
    void Reset() override;
    bool onHit(VisPhysicsHit_cl& hit) override;
    // False when the list is full.
    bool AddIgnored(const cPhysXEntity* entity);
    // The target was met before any obstacle.
    bool IsTargetVisible() const { return mBlocking.fHitFraction > mTargetFraction; }

    const cPhysXEntity* mShooter = nullptr;
    const cPhysXEntity* mTarget = nullptr;
    float mTargetFraction = TARGET_NOT_MET;
    VisPhysicsHit_cl mBlocking;
    bool mShooterIsPlayer = false;
    const cAiUnit* mTargetUnit = nullptr;
    const cPhysXEntity* mIgnoredEntities[MAX_IGNORED] = {};
    uint32_t mIgnoredCount = 0;
};

// Every game ray goes through here; the scene argument is not used.
void PerformRaycast(cRaycastScene* scene, VisPhysicsRaycastBase_cl& query);
