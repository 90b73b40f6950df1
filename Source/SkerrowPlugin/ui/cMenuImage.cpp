/*
 * Resolves a texture path to a texture and draws it as one quad in the frame's draw list. Update
 * animates the path and order, looks the texture up and fills in the size on axes that were never
 * set, then lets the base class compose the world rectangle. Render scales that rectangle from
 * virtual units to pixels and works out the texture coordinates, so it relies on an Update having
 * run first.
 */
#include "ui/cMenuImage.h"

#include "SkerrowModule.h"
#include "ui/cMenuSystem.h"

#include "Vision/VisDrawList_cl.h"

#include <algorithm>
#include <cmath>

V_IMPLEMENT_SERIAL(cMenuImage, VisTypedEngineObject_cl, VTYPE_SCHEMA_NONE, &gSkerrowModule)

namespace
{
// 0, 0.5, 1 from the tile mode's column (LEFT, CENTER, RIGHT) or row (TOP, CENTER, BOTTOM).
float TileAnchor(int tile, bool column)
{
    if (tile < TILE_LEFT_TOP || tile > TILE_RIGHT_BOTTOM)
        return 0.0f;
    // TILE_RIGHT_CENTER (6) has index 5: column 5 % 3 = 2 gives 1, row 5 / 3 = 1 gives 0.5.
    const int index = tile - TILE_LEFT_TOP;
    return 0.5f * static_cast<float>(column ? index % 3 : index / 3);
}

// A script's 0/0 reaches here as NaN, which clamp would pass through to the cast.
uint8_t Channel(float value)
{
    if (!(value > 0.0f))
        return 0;
    // Capped before the cast, because converting a float beyond the target's range is undefined.
    // 127.9 becomes 127 and 300 becomes 255.
    return static_cast<uint8_t>(std::min(std::trunc(value), 255.0f));
}
}

cMenuImage::cMenuImage() = default;

cMenuImage::~cMenuImage() = default;

VTextureObject* cMenuImage::LookUpTexture()
{
    VTextureObject* texture = VisTextureManager_cl::GlobalManager().Load2DTexture(mTexturePath.AsChar());
    if (texture != mTexture.GetPtr())
        mTexture = texture;
    return texture;
}

void cMenuImage::ApplyTextureSize()
{
    const VTextureObject* texture = mTexture.GetPtr();
    if (!texture)
        return;
    mTextureWidth = static_cast<float>(texture->GetWidth());
    mTextureHeight = static_cast<float>(texture->GetHeight());
    // SetSize bypasses OnSizeSet, so an axis filled in here keeps following the texture. A 256 by
    // 64 texture with the width set to 100 gives 100 by 64.
    SetSize(mSizeXSet ? GetProperty(PROP_SIZE_X) : mTextureWidth, mSizeYSet ? GetProperty(PROP_SIZE_Y) : mTextureHeight);
    mTextureSizeApplied[0] = mTextureSizeApplied[1] = true;
}

void cMenuImage::SetTexture(const char* path, float time, const char* script, int loop)
{
    mTextureAnimator.Bind(GetMenuSystem(), &mTexturePath);
    mTextureAnimator.Set(VString(path ? path : ""), time, script, loop);
}

void cMenuImage::SetOrder(int order, float time, const char* script, int loop)
{
    mOrderAnimator.Bind(GetMenuSystem(), &mOrder);
    mOrderAnimator.Set(order, time, script, loop);
}

void cMenuImage::OnSizeSet(bool x, bool y)
{
    // The flags only accumulate: SetSizeXY reports x and y in two calls, and the second must not
    // undo the first.
    mSizeXSet = mSizeXSet || x;
    mSizeYSet = mSizeYSet || y;
}

float cMenuImage::GetSizeX()
{
    // Lets a script read the size before the first Update. ApplyTextureSize marks both axes, so
    // one successful read serves the other getter too.
    if (!mTextureSizeApplied[0])
    {
        (void)LookUpTexture();
        ApplyTextureSize();
    }
    return GetProperty(PROP_SIZE_X);
}

float cMenuImage::GetSizeY()
{
    if (!mTextureSizeApplied[1])
    {
        (void)LookUpTexture();
        ApplyTextureSize();
    }
    return GetProperty(PROP_SIZE_Y);
}

void cMenuImage::Update()
{
    mTextureAnimator.Bind(GetMenuSystem(), &mTexturePath);
    mOrderAnimator.Bind(GetMenuSystem(), &mOrder);
    mTextureAnimator.Update();
    mOrderAnimator.Update();
    // Looked up every frame, so a texture change or a release is followed at once.
    (void)LookUpTexture();
    // Must precede the base Update, which multiplies these sizes into the world rectangle.
    ApplyTextureSize();
    cMenuObject::Update();
}

void cMenuImage::Render()
{
    const VTextureObject* texture = LookUpTexture();
    // An own alpha of 0 skips just this quad; the children are still drawn.
    if (!texture || GetProperty(PROP_COLOR_A) == 0.0f)
    {
        RenderChildren();
        return;
    }
    float width = 0.0f, height = 0.0f;
    const float s = cMenuSystem::GetVirtualScale(width, height);
    const float x0 = GetWorld(PROP_POSITION_X) * s - 0.5f;
    const float y0 = GetWorld(PROP_POSITION_Y) * s - 0.5f;
    const float textureWidth = static_cast<float>(texture->GetWidth());
    const float textureHeight = static_cast<float>(texture->GetHeight());
    // Tiled, one texel a virtual unit of the image's own size, anchored at the tile point.
    const bool tiled = mTile != TILE_NONE;
    // Uses the image's own scale, not the parent's, so a scaled parent enlarges the tiles instead
    // of adding more. Untiled, the shown size equals the texture's and the coordinates run from 0
    // to 1.
    const float shownX = tiled ? GetProperty(PROP_SCALE_X) * GetProperty(PROP_SIZE_X) : textureWidth;
    const float shownY = tiled ? GetProperty(PROP_SCALE_Y) * GetProperty(PROP_SIZE_Y) : textureHeight;
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
    if (textureWidth > 0.0f && textureHeight > 0.0f)
    {
        // A 64-wide texture shown 160 wide with a centred column gives u0 = (64 - 160) * 0.5 / 64
        // = -0.75 and u1 = -0.75 + 2.5 = 1.75: two and a half repeats, centred.
        u0 = (textureWidth - shownX) * TileAnchor(mTile, true) / textureWidth;
        v0 = (textureHeight - shownY) * TileAnchor(mTile, false) / textureHeight;
        u1 = u0 + shownX / textureWidth;
        v1 = v0 + shownY / textureHeight;
    }
    const VColorRef colour(Channel(GetWorld(PROP_COLOR_R)), Channel(GetWorld(PROP_COLOR_G)),
                           Channel(GetWorld(PROP_COLOR_B)), Channel(GetWorld(PROP_COLOR_A)));
    (void)VisDrawList_cl::Frame().AddQuad(x0, y0, GetWorld(PROP_SIZE_X) * s, GetWorld(PROP_SIZE_Y) * s,
                                          mTexturePath.AsChar(), u0, v0, u1, v1, colour);
    RenderChildren();
}

void cMenuImage::ReleaseResources()
{
    if (!mTexture)
        return;
    // The reference is dropped before the purge, as a texture still held here counts as used. The
    // next Update or Render looks it up again.
    mTexture = nullptr;
    VisTextureManager_cl::GlobalManager().PurgeUnused();
}
