/*
 * Places one muzzle flash in the batch that belongs to its texture. Show takes a slot there,
 * Update rewrites the slot's matrix with fresh random values, and Hide gives the slot back; the
 * texture must be loaded before Show can find a batch. The batch is looked up anew on each use
 * rather than kept, because FakeMuzzles_DestroyAll can remove it in between.
 */
#include "render/cFakeMuzzleSprite.h"

#include "core/cMersenneTwister.h"
#include "core/cSettingsGroup.h"
#include "entities/cEntityHandle.h"
#include "render/cFakeMuzzleBatch.h"

#include "Vision/VisTextureManager_cl.h"

#include <cmath>

namespace
{
constexpr float TWO_PI = 6.28318530718f;

bool IsFiniteVector(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The w part is dropped so that it cannot add to the length. A zero or non-finite vector gives the
// zero vector, which Update tests for.
VisVector_cl Normalized(const VisVector_cl& v)
{
    VisVector_cl d(v.x, v.y, v.z, 0.0f);
    const float length = d.GetLength();
    if (!(length > 0.0f) || !std::isfinite(length))
        return VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
    return d / length;
}
}

cFakeMuzzleSprite::cFakeMuzzleSprite(const cEntityHandle& owner) : mOwner(owner) {}

cFakeMuzzleSprite::~cFakeMuzzleSprite() { Hide(); }

void cFakeMuzzleSprite::LoadSettings(const cSettingsGroup& group)
{
    (void)group.GetBool("FakeMuzzleEffect_Enable", &mEnabled);
    const char* texture = group.GetString("FakeMuzzleEffect_TextureFileName");
    if (*texture)
        mTextureFileName = texture;
    // Each vector is read into a local first, so one with a NaN or infinite part leaves the member
    // as it was.
    VisVector_cl read;
    if (group.GetVector3("FakeMuzzleEffect_BaseScale", &read) && IsFiniteVector(read))
        mBaseScale = read;
    if (group.GetVector3("FakeMuzzleEffect_RandomScale", &read) && IsFiniteVector(read))
        mRandomScale = read;
    if (group.GetVector3("FakeMuzzleEffect_RandomPositionOffset", &read) && IsFiniteVector(read))
        mRandomPositionOffset = read;
}

void cFakeMuzzleSprite::LoadTexture()
{
    // The slot belongs to the batch of the texture it was taken with.
    Hide();
    mTexture = VisTextureManager_cl::GlobalManager().Load2DTexture(mTextureFileName.AsChar());
}

void cFakeMuzzleSprite::Show()
{
    if (mSlot >= 0)
        return;
    // A full batch leaves mSlot at -1, so a later Show tries again.
    if (cFakeMuzzleBatch* batch = FakeMuzzles_FindOrCreate(mTexture.GetPtr()))
        mSlot = batch->AllocateSlot();
}

void cFakeMuzzleSprite::Hide()
{
    if (mSlot >= 0 && mTexture)
        if (cFakeMuzzleBatch* batch = FakeMuzzles_Find(mTexture.GetPtr()))
            batch->ReleaseSlot(mSlot);
    mSlot = -1;
}

void cFakeMuzzleSprite::Update(const VisVector_cl& fireDirection, const VisVector_cl& previousMuzzle,
                               const VisVector_cl& muzzle, float interpolation, cMersenneTwister& random)
{
    if (!mOwner.Get())
    {
        Hide();
        return;
    }
    cFakeMuzzleBatch* batch = mTexture ? FakeMuzzles_Find(mTexture.GetPtr()) : nullptr;
    VisMatrix4x4_cl* transform = batch ? batch->GetTransform(mSlot) : nullptr;
    if (!transform)
        return;
    const VisVector_cl d = Normalized(fireDirection);
    if (d.GetLength() == 0.0f)
        return;
    VisVector_cl b = Normalized(d.Cross(VisVector_cl(0.0f, 1.0f, 0.0f, 0.0f)));
    // A shot straight along y has no cross product with y, so x serves instead: d = (0, 1, 0) then
    // gives b = (0, 0, -1).
    if (b.GetLength() == 0.0f)
        b = Normalized(d.Cross(VisVector_cl(1.0f, 0.0f, 0.0f, 0.0f)));
    const VisVector_cl c = Normalized(b.Cross(d));
    // At roll 0 the two cross axes are c and b, at a quarter turn b and -c; they stay
    // perpendicular to d and to each other.
    const float roll = TWO_PI * random.NextFloat();
    const VisVector_cl rolledB = c * std::cos(roll) + b * std::sin(roll);
    const VisVector_cl rolledC = c * -std::sin(roll) + b * std::cos(roll);
    // Interpolation 0 gives the previous muzzle, 1 the current one; 0.25 between x = 8 and x = 12
    // gives 9.
    const VisVector_cl p = previousMuzzle * (1.0f - interpolation) + muzzle * interpolation;
    const float ox = random.NextFloat() * mRandomPositionOffset.x;
    const float oy = random.NextFloat() * mRandomPositionOffset.y;
    const float oz = random.NextFloat() * mRandomPositionOffset.z;
    VisVector_cl translation = p + d * ox + rolledB * oy + rolledC * oz;
    translation.w = 1.0f;
    VisMatrix3x3_cl axes;
    axes.SetColumn(0, d);
    axes.SetColumn(1, rolledB);
    axes.SetColumn(2, rolledC);
    transform->SetRotation(axes * mLocalRotation);
    transform->SetTranslation(translation);
    const float sx = mBaseScale.x + random.NextFloat() * mRandomScale.x;
    const float sy = mBaseScale.y + random.NextFloat() * mRandomScale.y;
    const float sz = mBaseScale.z + random.NextFloat() * mRandomScale.z;
    // Scaling comes last because it resizes the columns that SetRotation has written. With the
    // default x scales, a draw of 0.5 gives a length of 20 + 0.5 * 5 = 22.5.
    SetMatrixAxisScale(*transform, sx, sy, sz);
}
