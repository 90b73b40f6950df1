#pragma once

#include <epoxy/gl.h>

// A camera's view fades into the sky over the far part of its far clip, whatever the level's fog:
// the ground reaches the sky's colour before the far clip cuts it off, so it never ends in a hard
// line under the horizon. The fade runs on view depth, the far clip's own measure, worked out
// for each pixel: a corner's share would leave a cut face's edge short of the sky.
class cSkyHaze
{
public:
    // The sky behind everything: the view's clear colour.
    static constexpr float SKY_RGB[3] = {0.55f, 0.68f, 0.85f};
    // Where the fade starts, as a share of the far clip; it eases in and out, whole at the far
    // clip, so no row of a picture takes much of it.
    static constexpr float START_OF_FAR_CLIP = 0.5f;
    // GLSL for a fragment stage: `vec3 SkyHaze(vec3 color)`, the colour faded as far as the pixel's
    // view depth takes it (uniforms uHaze and uSky, set by Apply).
    static const char* const FRAGMENT_GLSL;

    // The fade of a view with that far clip; none (the default) leaves every colour as it is.
    static cSkyHaze ForFarClip(float farClip);
    [[nodiscard]] bool IsActive() const { return mPerDepth > 0.0f; }
    // The fade reached at that view depth, 0 to 1.
    [[nodiscard]] float At(float viewDepth) const;
    // Sets the program's uniforms; the program must be in use.
    void Apply(GLuint program) const;

private:
    float mPerDepth = 0.0f;
    float mAtEye = 0.0f;
};
