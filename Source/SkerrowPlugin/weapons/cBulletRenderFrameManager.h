#pragma once
#include "entities/tComponentManager.h"
#include "entities/tComponentRecord.h"

#include "Vision/VSmartPtr.h"

#include <cstdint>

class cBullet;
class cPhysXEntity;
class VisMatrix3x3_cl;
class VisParticleEffect_cl;
class VisVector_cl;

// Where a flying bullet is drawn between two fixed steps: its model and trail placed at the
// blend of its last two positions and orientations. The bullet keeps the record from launch
// to death; the model offsets it names live in the bullet.
struct cBulletRenderFrame : tComponentRecord<cBullet>
{
    VSmartPtr<VisParticleEffect_cl> mTrail;
    const VisVector_cl* mModelOffsets = nullptr;   // previous, current; null: none
    float mTrailOffsetScale = 1.0f;                // share of the model offset the trail follows

    // The trail stops and is let go.
    void OnClear();
    // Placement at the render interpolation factor.
    void Place(float blend);
    void Update(float blend) { Place(blend); }
};

class cBulletRenderFrameManager final : public tComponentManager<cBulletRenderFrame, cBullet, 256>
{
public:
    cBulletRenderFrameManager() : tComponentManager("BulletRenderFrame") {}
    // Once a rendered frame; the frame time is not used, the game's interpolation factor is.
    void Update(float frameSeconds) override;

    static cBulletRenderFrameManager& Instance();
};

// The catalogue's getter for the manager.
cComponentManagerBase* BulletRenderFrame_GetManager();
// The bullet's record at launch; -1 when the manager is full, and the bullet then flies
// without smoothing. `modelOffsets` (previous, current) must live as long as the bullet.
[[nodiscard]] int32_t BulletRenderFrame_Add(cBullet& bullet, const VisVector_cl* modelOffsets,
                                            float trailOffsetScale);
void BulletRenderFrame_SetTrail(cBullet& bullet, int32_t slot, VisParticleEffect_cl* trail);
void BulletRenderFrame_Remove(cBullet& bullet, int32_t& slot);

// The orientation between the entity's last two steps at the blend factor.
VisMatrix3x3_cl InterpolateRotationMatrix(const cPhysXEntity& entity, float blend);
