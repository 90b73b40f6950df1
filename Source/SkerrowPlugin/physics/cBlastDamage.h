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
    static constexpr float CELL_MARGIN = 150.0f;
    static constexpr float DEFAULT_BLAST_SPEED = 300.0f;

    cBlastDamage() { Reset(); }

    void Reset();
    // Prepares one blast of the class; with a source the blast stands at the source's position.
    void Set(const cEntityClass* entityClass, cBaseEntity* source);
    void SetPosition(const VisVector_cl& position);
    // The damage radius R of the class.
    float GetDamageRadius() const;
    // Appends the entities whose body reaches within `reach` of the point, and the directly hit one.
    void CollectTargets(const VisVector_cl& position, float reach, cBaseEntity* directHit);
    // The class's own blast over its surroundings; the source is spared.
    void ApplyEntityBlast(cBaseEntity* directHit);

    // Bullet blasts: the damage description comes from the bullet (or a copy), then either
    // the area blast or the blast on one entity.
    void SetSource(cBaseEntity* source);
    void SetDirectHit(cBaseEntity* entity);
    void SetDamageInfo(const cDamageInfo& info) { mDamageInfo = info; }
    void SetDamageInfoFromBullet(const cBullet& bullet);
    const cDamageInfo& GetDamageInfo() const { return mDamageInfo; }
    void Apply(cBaseEntity* directHit);
    void ApplyToEntity(cBaseEntity* entity);

    int GetHitCount() const { return mHitCount; }
    const cEntityHandle& GetHit(int index) const { return mHits[index]; }

    // Units per second of the blast wave: a target at distance d is hit d / speed later.
    static void SetBlastSpeed(float unitsPerSecond);
    static float GetBlastSpeed();

    float mDamageScale = 1.0f;
    float mExtraReach = 0.0f;
    float mRangeScale = 1.0f;

private:
    cEntityHandle mHits[MAX_HITS];
    int mHitCount = 0;
    VisVector_cl mPosition{0.0f, 0.0f, 0.0f, 1.0f};
    const cEntityClass* mClass = nullptr;
    cEntityHandle mSource;
    cEntityHandle mDirectHit;
    cDamageInfo mDamageInfo;
};
