#pragma once
#include "entities/cDamageInfo.h"
#include "entities/cEntityHandle.h"

#include "Vision/VisVector_cl.h"

#include <cstdint>

class cEntityClass;
class cBaseEntity;
class cBullet;

// One area explosion: the entities around a point, each damaged with a falloff over distance.
// Its parameters come from the class it points to; it holds no allocation of its own.
class cBlastDamage
{
public:
    static constexpr int MAX_HITS = 128;
    static constexpr int MAX_PUSHED_UNITS = 64;
    static constexpr float CELL_MARGIN = 150.0f;
    static constexpr float DEFAULT_BLAST_SPEED = 300.0f;
    // Units of another team that the attacker does not fight take this share.
    static constexpr float FRIENDLY_SHARE = 0.3f;
    static constexpr float SHAKE_SECONDS = 1.0f;

    cBlastDamage() { Reset(); }

    void Reset();
    // Prepares one blast of the class; with a source the blast stands at the source's position.
    void Set(const cEntityClass* entityClass, cBaseEntity* source);
    // The blast centre, also the hit position of the damage description.
    void SetPosition(const VisVector_cl& position);
    void SetDamageInfo(const cDamageInfo& damage);
    const cDamageInfo& GetDamageInfo() const { return mDamage; }
    // The damage radius R: the class's, widened by the attacker's damage-range modifier.
    float GetDamageRadius() const;
    // Appends the entities whose body reaches within `reach` of the point, and the directly hit one.
    void CollectTargets(const VisVector_cl& position, float reach, cBaseEntity* directHit);
    // The class's own blast over its surroundings; the source is spared.
    void ApplyEntityBlast(cBaseEntity* directHit);
    // A bullet's blast: every target around, then helicopter pushes (broken-control mode
    // only) and the panic report.
    void Apply(cBaseEntity* directHit);
    // The bullet-blast damage to one entity, with falloff and the team share.
    void ApplyToEntity(cBaseEntity* entity);

    // Bullet blasts: the damage description comes from the bullet (or a copy), then either
    // the area blast or the blast on one entity.
    void SetSource(cBaseEntity* source);
    void SetDirectHit(cBaseEntity* entity);
    void SetDamageInfoFromBullet(const cBullet& bullet);

    int GetHitCount() const { return mHitCount; }
    const cEntityHandle& GetHit(int index) const { return mHits[index]; }

    // Units per second of the blast wave: a target at distance d is hit d / speed later. The
    // mission's value; one that is not above 0 keeps the default.
    static void SetBlastSpeed(float unitsPerSecond);
    static float GetBlastSpeed();

    float mDamageScale = 1.0f;
    float mExtraReach = 0.0f;
    float mRangeScale = 1.0f;

private:
    void PushHelicopters() const;
    void ReportPanic() const;

    cEntityHandle mHits[MAX_HITS];
    int mHitCount = 0;
    VisVector_cl mPosition{0.0f, 0.0f, 0.0f, 1.0f};
    const cEntityClass* mClass = nullptr;
    cEntityHandle mSource;
    cEntityHandle mDirectHit;
    cDamageInfo mDamage;
};
