#pragma once
// The masks and textures of a HUD's own displays: made once, reused every frame.
#include "ui/cPlayerHud.h"

#include "Vision/VSmartPtr.h"
#include "Vision/VisScreenMask_cl.h"
#include "Vision/VisTextureManager_cl.h"

struct cPlayerHud::cResources
{
    static constexpr int MARKER_COLOURS = 3;   // red, green, white
    static constexpr int RECTANGLE_FRAMES = 8;
    static constexpr int ARROW_FRAMES = 16;
    static constexpr int FLAME_FRAMES = 12;

    VSmartPtr<VisScreenMask_cl> mTurbo[TURBO_LEVELS];
    VSmartPtr<VisScreenMask_cl> mNoise[NOISE_MASKS];
    VSmartPtr<VisScreenMask_cl> mFuryBars[2];
    VSmartPtr<VisScreenMask_cl> mFlame;
    VSmartPtr<VisScreenMask_cl> mMarkerArrow[MARKER_SLOTS];
    VSmartPtr<VisScreenMask_cl> mMarkerRectangle[MARKER_SLOTS];
    VSmartPtr<VTextureObject> mRectangleTextures[MARKER_COLOURS][RECTANGLE_FRAMES];
    VSmartPtr<VTextureObject> mArrowTextures[MARKER_COLOURS][ARROW_FRAMES];
    VSmartPtr<VTextureObject> mFlameTextures[FLAME_FRAMES];

    // Every mask hidden, shown only in the context bits given.
    void Create(uint32_t contextBits);
};

// A texture's pixel size; 0 x 0 for none.
void HudTextureSize(const VTextureObject* texture, float& width, float& height);
// Puts the texture on the mask when it differs (untextured for none).
void HudSetTexture(VisScreenMask_cl& mask, const VTextureObject* texture);
