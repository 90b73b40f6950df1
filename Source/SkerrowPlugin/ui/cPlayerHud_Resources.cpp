// The masks and textures of the HUD's own displays.
#include "ui/cPlayerHudResources.h"

#include "ui/TextBlock.h"

#include <cstdio>
#include <cstring>

namespace
{
// Creates the screen masks and loads the picture sequences that the HUD's own displays work with.
// The masks start hidden and limited to one player's view by the context bits, so a display has to
// place and show its mask before anything appears. Animation pictures are loaded up front, and a
// display then changes frames by handing one to HudSetTexture and sizing the mask from
// HudTextureSize.
VTextureObject* HudLoadTexture(const char* name) { return VisTextureManager_cl::GlobalManager().Load2DTexture(name); }

VisScreenMask_cl* HudMakeMask(const char* texture, float x, float y, int alignment, int order, uint32_t contextBits)
{
    VisScreenMask_cl* mask = CreateScreenMask(texture, x, y, alignment, order, false);
    mask->SetVisibleBitmask(contextBits);
    mask->SetVisible(false);
    return mask;
}
}

// Both sizes come back as zero for a null, missing or still sizeless texture, so callers can
// multiply them without a check of their own.
void HudTextureSize(const VTextureObject* texture, float& width, float& height)
{
    const bool usable = texture && !texture->IsMissing() && texture->HasSize();
    width = usable ? static_cast<float>(texture->GetWidth()) : 0.0f;
    height = usable ? static_cast<float>(texture->GetHeight()) : 0.0f;
}

void HudSetTexture(VisScreenMask_cl& mask, const VTextureObject* texture)
{
    const char* name = texture ? texture->GetFileName() : "";
    // Comparing names first means the mask's texture is set on a change of picture, not on each
    // frame that calls this.
    if (std::strcmp(mask.GetTextureFileName(), name) != 0)
        mask.SetTextureFileName(name);
}

void cPlayerHud::cResources::Create(uint32_t contextBits)
{
    char name[96];
    for (int level = 0; level < TURBO_LEVELS; ++level)
    {
        // Radar levels are numbered from 00, unlike the marker and flame pictures below, whose
        // file numbers are the array index plus one.
        std::snprintf(name, sizeof(name), "data\\gui\\radar\\RadarFlare%02d.dds", level);
        mTurbo[level] = HudMakeMask(name, 211.0f, 161.0f, ALIGN_LEFT_TOP, 750, contextBits);
    }
    static const char* const NOISE[NOISE_MASKS] = {"data\\gui\\nightvision_noise.dds",
                                                   "data\\gui\\nightvision_sidebars.dds",
                                                   "data\\gui\\nightvision_bars.dds", "data\\gui\\flir_noise.dds"};
    // Entry i belongs to the path at the same index above, so both tables must be reordered
    // together.
    static const int NOISE_ORDER[NOISE_MASKS] = {2200, 2300, 2400, 2200};
    for (int i = 0; i < NOISE_MASKS; ++i)
        mNoise[i] = HudMakeMask(NOISE[i], 0.0f, 0.0f, ALIGN_CENTER_CENTER, NOISE_ORDER[i], contextBits);
    static const char* const COLOURS[MARKER_COLOURS] = {"red", "green", "white"};
    for (int colour = 0; colour < MARKER_COLOURS; ++colour)
    {
        for (int frame = 0; frame < ARROW_FRAMES; ++frame)
        {
            // Arrow numbers are padded to two digits while the rectangle numbers are not: index 0
            // loads objmarker_01.dds here but objmarker1.dds below.
            std::snprintf(name, sizeof(name), "data\\gui\\marker\\arrow_%s\\objmarker_%02d.dds", COLOURS[colour],
                          frame + 1);
            mArrowTextures[colour][frame] = HudLoadTexture(name);
        }
        for (int frame = 0; frame < RECTANGLE_FRAMES; ++frame)
        {
            std::snprintf(name, sizeof(name), "data\\gui\\marker\\rectangle_%s\\objmarker%d.dds", COLOURS[colour],
                          frame + 1);
            mRectangleTextures[colour][frame] = HudLoadTexture(name);
        }
    }
    for (int slot = 0; slot < MARKER_SLOTS; ++slot)
    {
        // Marker masks start without a picture, because colour and frame vary; the pictures are
        // the textures loaded above.
        mMarkerArrow[slot] = HudMakeMask(nullptr, 0.0f, 0.0f, ALIGN_CENTER_CENTER, 1000, contextBits);
        mMarkerRectangle[slot] = HudMakeMask(nullptr, 0.0f, 0.0f, ALIGN_CENTER_CENTER, 2000, contextBits);
    }
    for (VSmartPtr<VisScreenMask_cl>& bar : mFuryBars)
        bar = HudMakeMask("Textures\\plainwhite.dds", 440.0f, 54.0f, ALIGN_LEFT_TOP, 1000, contextBits);
    for (int frame = 0; frame < FLAME_FRAMES; ++frame)
    {
        std::snprintf(name, sizeof(name), "data\\gui\\fury_flame\\flame%02d.dds", frame + 1);
        mFlameTextures[frame] = HudLoadTexture(name);
    }
    // Starts on the same picture as mFlameTextures[0]; DrawFuryMeter swaps in the others as its
    // time advances.
    mFlame = HudMakeMask("data\\gui\\fury_flame\\flame01.dds", 240.0f, 35.0f, ALIGN_LEFT_TOP, 1000, contextBits);
}
