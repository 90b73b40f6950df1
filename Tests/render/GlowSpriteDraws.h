#pragma once
// The level's glow sprites as the renderer reads them: the frame's instanced draws of the glow
// picture, each sprite a quad centred on its place, its first edge along its own x axis.
#include "render/cFakeLightBatch.h"

#include "Vision/VisCallbackData.h"
#include "Vision/VisMeshBuffer_cl.h"
#include "Vision/VisVector_cl.h"
#include "Vision/Vision.h"

#include <cmath>
#include <cstring>
#include <vector>

struct cDrawnGlow
{
    VisVector_cl mCentre;
    VisVector_cl mAxisX;   // unit length
};

// The glows among the frame's draws so far, in draw order.
inline std::vector<cDrawnGlow> DrawnGlows()
{
    constexpr size_t CORNER_FLOATS = 5;
    constexpr size_t SPRITE_CORNERS = 6;   // two triangles
    std::vector<cDrawnGlow> glows;
    for (const VisFrameMeshDraw& draw : VisRenderLoopHelper_cl::GetFrameDraws())
    {
        if (!std::strstr(draw.mTexture.AsChar(), "light_texture1.dds"))
            continue;
        const std::vector<float>& c = draw.mCorners;
        for (size_t at = 0; at + SPRITE_CORNERS * CORNER_FLOATS <= c.size(); at += SPRITE_CORNERS * CORNER_FLOATS)
        {
            cDrawnGlow glow;
            for (size_t k = 0; k < SPRITE_CORNERS; ++k)
                glow.mCentre += VisVector_cl(c[at + k * CORNER_FLOATS], c[at + k * CORNER_FLOATS + 1],
                                             c[at + k * CORNER_FLOATS + 2]);
            glow.mCentre = VisVector_cl(glow.mCentre.x / SPRITE_CORNERS, glow.mCentre.y / SPRITE_CORNERS,
                                        glow.mCentre.z / SPRITE_CORNERS);
            glow.mAxisX = VisVector_cl(c[at + CORNER_FLOATS] - c[at], c[at + CORNER_FLOATS + 1] - c[at + 1],
                                       c[at + CORNER_FLOATS + 2] - c[at + 2]);
            (void)glow.mAxisX.Normalize();
            glows.push_back(glow);
        }
    }
    return glows;
}

// A new frame's sprite stages of the render hook, as the application ends its frame; the glows
// they drew.
inline std::vector<cDrawnGlow> DrawFrameGlows()
{
    VisRenderLoopHelper_cl::ClearFrameDraws();
    for (unsigned int stage : {VIS_RENDERHOOK_SPRITES, VIS_RENDERHOOK_PLAYER_SPRITES})
    {
        VisRenderHookData_cl hook(&Vision::Callbacks().OnRenderHook, stage);
        Vision::Callbacks().OnRenderHook.TriggerCallbacks(&hook);
    }
    return DrawnGlows();
}

// The glow batch's draw as the level editor shows it (in play only a player flying a unit sees
// it); the glows it drew.
inline std::vector<cDrawnGlow> DrawEditorGlows()
{
    const bool inEditor = Vision::IsInEditor();
    const int mode = Vision::GetEditorMode();
    Vision::SetEditorState(true, 1);
    VisRenderLoopHelper_cl::ClearFrameDraws();
    FakeLights_Render();
    Vision::SetEditorState(inEditor, mode);
    return DrawnGlows();
}

// How many of the glows sit within the distance of the place along each axis.
inline int GlowsAt(const std::vector<cDrawnGlow>& glows, const VisVector_cl& place, float within)
{
    int count = 0;
    for (const cDrawnGlow& glow : glows)
        count += std::fabs(glow.mCentre.x - place.x) <= within && std::fabs(glow.mCentre.y - place.y) <= within &&
                 std::fabs(glow.mCentre.z - place.z) <= within;
    return count;
}
