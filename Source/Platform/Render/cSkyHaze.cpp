/*
 * Fades colours by view depth along one clamped, smoothed ramp written twice, in GLSL and in At;
 * the two must stay alike.
 */
#include "Render/cSkyHaze.h"

#include <algorithm>

// gl_FragCoord.w holds 1 / clip w, so dividing by it gives the view depth back.
const char* const cSkyHaze::FRAGMENT_GLSL = R"(
uniform vec2 uHaze;   // the fade per unit of view depth, and at none
uniform vec3 uSky;
vec3 SkyHaze(vec3 color)
{
    float t = clamp(uHaze.x / gl_FragCoord.w + uHaze.y, 0.0, 1.0);
    return mix(color, uSky, t * t * (3.0 - 2.0 * t));
}
)";

cSkyHaze cSkyHaze::ForFarClip(float farClip)
{
    cSkyHaze haze;
    const float start = START_OF_FAR_CLIP * farClip;
    if (farClip - start > 1e-3f)
    {
        haze.mPerDepth = 1.0f / (farClip - start);
        // With a far clip of 1000 the start is 500: slope 0.002, offset -1, so depth 750 gives t =
        // 0.5.
        haze.mAtEye = -start * haze.mPerDepth;
    }
    return haze;
}

float cSkyHaze::At(float viewDepth) const
{
    const float t = std::clamp(viewDepth * mPerDepth + mAtEye, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

void cSkyHaze::Apply(GLuint program) const
{
    glUniform2f(glGetUniformLocation(program, "uHaze"), mPerDepth, mAtEye);
    glUniform3fv(glGetUniformLocation(program, "uSky"), 1, SKY_RGB);
}
