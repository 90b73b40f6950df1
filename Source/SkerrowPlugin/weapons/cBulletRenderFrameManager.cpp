/*
 * Draws flying bullets smoothly between fixed steps by blending their last two tracked positions
 * and orientations. A bullet takes a record with BulletRenderFrame_Add, may hand it a trail with
 * BulletRenderFrame_SetTrail and gives it back with BulletRenderFrame_Remove; the slot number ties
 * these calls together. Update reads the game's interpolation factor and has the records placed
 * with it.
 */
#include "weapons/cBulletRenderFrameManager.h"

#include "MyGameManager.h"
#include "core/MathUtils.h"
#include "weapons/cBullet.h"

#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VisQuaternion_cl.h"

cBulletRenderFrameManager& cBulletRenderFrameManager::Instance()
{
    static cBulletRenderFrameManager manager;
    return manager;
}

cComponentManagerBase* BulletRenderFrame_GetManager() { return &cBulletRenderFrameManager::Instance(); }

VisMatrix3x3_cl InterpolateRotationMatrix(const cPhysXEntity& entity, float blend)
{
    return QuaternionSlerp(entity.GetPreviousTrackedRotation(), entity.GetTrackedRotation(), blend).GetMatrix();
}

void cBulletRenderFrame::OnClear()
{
    if (VisParticleEffect_cl* trail = mTrail.GetPtr())
    {
        trail->SetFinished();
        trail->SetHandleWhenVisible(false);
    }
    mTrail = nullptr;
}

// A blend of 0 gives the previous step and 1 the current one; 0.25 gives three quarters of the
// previous position plus a quarter of the current.
void cBulletRenderFrame::Place(float blend)
{
    cBullet& bullet = *mOwner;
    const VisVector_cl position =
        bullet.GetPreviousTrackedPosition() * (1.0f - blend) + bullet.GetTrackedPosition() * blend;
    const VisMatrix3x3_cl rotation = InterpolateRotationMatrix(bullet, blend);
    VisVector_cl offset(0.0f, 0.0f, 0.0f);
    if (mModelOffsets)
        offset = mModelOffsets[0] * (1.0f - blend) + mModelOffsets[1] * blend;
    // The engine placement only: the bullet's tracked flight path stays as its step left it.
    VisObject3D_cl& model = bullet;
    VisVector_cl modelPosition = position + offset;
    modelPosition.w = 1.0f;
    model.SetPosition(modelPosition);
    model.SetRotationMatrix(rotation);
    if (VisParticleEffect_cl* trail = mTrail.GetPtr())
    {
        // The trail takes only its share of the model offset: at a scale of 0 it stays on the
        // flight path, at 1 it moves with the model.
        VisVector_cl trailPosition = position + offset * mTrailOffsetScale;
        trailPosition.w = 1.0f;
        trail->SetPosition(trailPosition);
        trail->SetRotationMatrix(rotation);
    }
}

void cBulletRenderFrameManager::Update(float)
{
    const float blend = MyGameManager::GlobalManager().GetInterpolationFactor();
    mRecords.UpdateAll(blend);
}

int32_t BulletRenderFrame_Add(cBullet& bullet, const VisVector_cl* modelOffsets, float trailOffsetScale)
{
    cBulletRenderFrameManager& manager = cBulletRenderFrameManager::Instance();
    const int32_t slot = manager.Add(&bullet);
    // A negative slot skips the lookup, so a full manager still returns its -1 to the bullet.
    if (cBulletRenderFrame* record = slot >= 0 ? manager.Find(slot, &bullet) : nullptr)
    {
        record->mModelOffsets = modelOffsets;
        record->mTrailOffsetScale = trailOffsetScale;
    }
    return slot;
}

void BulletRenderFrame_SetTrail(cBullet& bullet, int32_t slot, VisParticleEffect_cl* trail)
{
    if (cBulletRenderFrame* record = slot >= 0 ? cBulletRenderFrameManager::Instance().Find(slot, &bullet) : nullptr)
        record->mTrail = trail;
}

void BulletRenderFrame_Remove(cBullet& bullet, int32_t& slot)
{
    if (slot >= 0)
        cBulletRenderFrameManager::Instance().Remove(&bullet, &slot, false);
    // With the slot at -1, a second call removes nothing.
    slot = -1;
}
