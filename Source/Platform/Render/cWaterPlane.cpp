#include "Render/cWaterPlane.h"

#include "Render/GLProgram.h"

#include "Vision/VTerrainSectorManager.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// Colour and opacity by depth are worked out at the corners; a pixel only fades in from the
// shore (depth runs linearly over a cell, as the ground does) and takes the fog and the sky haze
// of its view depth.
// The open sea is one colour, opaque: it costs what the flat colour of a face costs (the software
// rasteriser pays for every pixel's work).
const char* const WATER_VERTEX = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in float aDepth;
uniform mat4 uViewProj;
#ifndef OPEN
uniform vec3 uShallow;
uniform vec3 uDeep;
uniform vec2 uPerDepth;   // 1 / the shore's depth, 1 / open water's
out vec3 vColor;
out float vOpacity;
out float vShore;
#endif
#ifdef FOGGED
out float vViewDepth;
#endif
void main()
{
    gl_Position = uViewProj * vec4(aPos, 1.0);
#ifndef OPEN
    float open = clamp(aDepth * uPerDepth.y, 0.0, 1.0);
    vColor = mix(uShallow, uDeep, open);
    vOpacity = mix(0.72, 1.0, open);
    vShore = aDepth * uPerDepth.x;
#endif
#ifdef FOGGED
    vViewDepth = gl_Position.w;
#endif
}
)";
const char* const WATER_FRAGMENT = R"(
#ifdef OPEN
uniform vec3 uDeep;
#else
in vec3 vColor;
in float vOpacity;
in float vShore;
#endif
#ifdef FOGGED
in float vViewDepth;
uniform vec3 uFog;        // per unit of view depth, at none, the most
uniform vec3 uFogColor;
#endif
out vec4 oColor;
void main()
{
#ifdef OPEN
    vec3 color = uDeep;
    float alpha = 1.0;
#else
    vec3 color = vColor;
    float alpha = clamp(vShore, 0.0, 1.0) * vOpacity;
#endif
#ifdef FOGGED
    color = SkyHaze(mix(color, uFogColor, clamp(vViewDepth * uFog.x + uFog.y, 0.0, uFog.z)));
#endif
    oColor = vec4(color, alpha);
}
)";
constexpr float SHALLOW_RGB[3] = {0.16f, 0.36f, 0.44f};
constexpr float DEEP_RGB[3] = {0.05f, 0.19f, 0.33f};
// Off the terrain the ground lies this far below the water: the place is open sea, where a
// shot meets no ground and a unit stands on the water.
constexpr float OPEN_SEA_DEPTH = 5000.0f;

void PushCorner(std::vector<float>& out, float x, float y, float z, float depth)
{
    out.insert(out.end(), {x, y, z, depth});
}
// The part of a ground triangle (x, y and the water's depth over it at each corner) that lies
// under the water, as a fan: past the shore the surface shows nothing, and its faces would only
// cost the rasteriser their pixels. Depth runs linearly over a flat triangle, so the cut is exact.
void PushWetPart(std::vector<float>& out, const std::array<std::array<float, 3>, 3>& corners, float height)
{
    std::array<std::array<float, 3>, 4> wet;
    size_t count = 0;
    for (size_t i = 0; i < corners.size(); ++i)
    {
        const std::array<float, 3>& a = corners[i];
        const std::array<float, 3>& b = corners[(i + 1) % corners.size()];
        if (a[2] >= 0.0f)
            wet[count++] = a;
        if ((a[2] > 0.0f && b[2] < 0.0f) || (a[2] < 0.0f && b[2] > 0.0f))
        {
            const float t = a[2] / (a[2] - b[2]);
            wet[count++] = {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, 0.0f};
        }
    }
    for (size_t i = 1; i + 1 < count; ++i)
        for (const size_t k : {size_t(0), i, i + 1})
            PushCorner(out, wet[k][0], wet[k][1], height, wet[k][2]);
}
}  // namespace

void cWaterPlane::BuildMesh(const VTerrainSectorManager* terrain, int step, float height, std::vector<float>& out,
                            size_t& openFirst, float (&seaBounds)[4])
{
    out.clear();
    openFirst = 0;
    if (!terrain || !terrain->HasGrid() || step < 1)
    {
        const float reach = BEYOND_TERRAIN;
        seaBounds[0] = seaBounds[1] = -reach;
        seaBounds[2] = seaBounds[3] = reach;
        PushCorner(out, -reach, -reach, height, OPEN_SEA_DEPTH);
        PushCorner(out, reach, -reach, height, OPEN_SEA_DEPTH);
        PushCorner(out, -reach, reach, height, OPEN_SEA_DEPTH);
        PushCorner(out, reach, -reach, height, OPEN_SEA_DEPTH);
        PushCorner(out, reach, reach, height, OPEN_SEA_DEPTH);
        PushCorner(out, -reach, reach, height, OPEN_SEA_DEPTH);
        return;
    }
    // The cells of the terrain's mesh that reach below the water.
    const int countX = (terrain->GetSampleCountX() - 1) / step + 1;
    const int countY = (terrain->GetSampleCountY() - 1) / step + 1;
    const float spacing = terrain->GetSectorSize() / static_cast<float>(terrain->GetCellsPerSector()) *
                          static_cast<float>(step);
    const float west = terrain->GetOriginX();
    const float south = terrain->GetOriginY();
    auto depth = [&](int x, int y) { return height - terrain->GetSample(x * step, y * step); };
    for (int y = 0; y + 1 < countY; ++y)
        for (int x = 0; x + 1 < countX; ++x)
        {
            const float d00 = depth(x, y);
            const float d10 = depth(x + 1, y);
            const float d01 = depth(x, y + 1);
            const float d11 = depth(x + 1, y + 1);
            if (!(std::max({d00, d10, d01, d11}) > 0.0f))
                continue;
            const float x0 = west + spacing * static_cast<float>(x);
            const float x1 = x0 + spacing;
            const float y0 = south + spacing * static_cast<float>(y);
            const float y1 = y0 + spacing;
            // Split along the same diagonal as the terrain's cells, so depth runs as the ground does.
            PushWetPart(out, {{{x0, y0, d00}, {x1, y0, d10}, {x0, y1, d01}}}, height);
            PushWetPart(out, {{{x1, y0, d10}, {x1, y1, d11}, {x0, y1, d01}}}, height);
        }
    // The open sea in four broad bands around the mesh: few large faces cost the rasteriser least.
    openFirst = out.size() / FLOATS;
    const float east = west + spacing * static_cast<float>(countX - 1);
    const float north = south + spacing * static_cast<float>(countY - 1);
    const float reach = std::max(BEYOND_TERRAIN, 4.0f * std::max(east - west, north - south));
    seaBounds[0] = west - reach;
    seaBounds[1] = south - reach;
    seaBounds[2] = east + reach;
    seaBounds[3] = north + reach;
    const float bands[4][4] = {{west - reach, south - reach, east + reach, south},
                               {west - reach, north, east + reach, north + reach},
                               {west - reach, south, west, north},
                               {east, south, east + reach, north}};
    for (const auto& band : bands)
    {
        PushCorner(out, band[0], band[1], height, OPEN_SEA_DEPTH);
        PushCorner(out, band[2], band[1], height, OPEN_SEA_DEPTH);
        PushCorner(out, band[0], band[3], height, OPEN_SEA_DEPTH);
        PushCorner(out, band[2], band[1], height, OPEN_SEA_DEPTH);
        PushCorner(out, band[2], band[3], height, OPEN_SEA_DEPTH);
        PushCorner(out, band[0], band[3], height, OPEN_SEA_DEPTH);
    }
}

bool cWaterPlane::SeaFillsView(const cLook& look) const
{
    const float above = look.mEye[2] - mBuiltHeight;
    if (!(above > 0.0f))
        return false;
    for (const auto& corner : look.mCorners)
    {
        // Where the corner's ray meets the water, within the far clip and the sea.
        if (!(corner[2] < 0.0f))
            return false;
        const float depth = above / -corner[2];
        const float x = look.mEye[0] + corner[0] * depth;
        const float y = look.mEye[1] + corner[1] * depth;
        if (!(depth <= look.mFar) || look.mHaze.At(depth) > 0.0f || x < mSeaBounds[0] || y < mSeaBounds[1] || x > mSeaBounds[2] || y > mSeaBounds[3])
            return false;
    }
    return true;
}

bool cWaterPlane::Init(std::string& log)
{
    for (const bool open : {false, true})
        for (const bool fogged : {false, true})
        {
            const std::string head = std::string("#version 330 core\n") + (open ? "#define OPEN\n" : "") +
                                     (fogged ? "#define FOGGED\n" : "");
            GLuint& program = mPrograms[open ? 1 : 0][fogged ? 1 : 0];
            const std::string fragment = head + (fogged ? cSkyHaze::FRAGMENT_GLSL : "") + WATER_FRAGMENT;
            program = LinkGLProgram((head + WATER_VERTEX).c_str(), fragment.c_str(), log);
            if (!program)
                return false;
        }
    glGenVertexArrays(1, &mArray);
    glGenBuffers(1, &mBuffer);
    glBindVertexArray(mArray);
    glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, FLOATS * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, FLOATS * sizeof(float), reinterpret_cast<const void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    return true;
}

void cWaterPlane::Shutdown()
{
    for (auto& programs : mPrograms)
        for (GLuint& program : programs)
        {
            glDeleteProgram(program);
            program = 0;
        }
    glDeleteBuffers(1, &mBuffer);
    glDeleteVertexArrays(1, &mArray);
    mBuffer = mArray = 0;
    mBuilt = false;
}

void cWaterPlane::Draw(const VTerrainSectorManager* terrain, int step, uint32_t terrainGeneration, float height,
                       const cLook& look, bool openSea)
{
    if (!mPrograms[0][0])
        return;
    const uint64_t revision = terrain ? terrain->GetRevision() : 0;
    if (!mBuilt || terrain != mBuiltTerrain || revision != mBuiltRevision || terrainGeneration != mBuiltGeneration ||
        step != mBuiltStep || height != mBuiltHeight)
    {
        size_t openFirst = 0;
        BuildMesh(terrain, step, height, mScratch, openFirst, mSeaBounds);
        glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mScratch.size() * sizeof(float)), mScratch.data(),
                     GL_STATIC_DRAW);
        mVertexCount = static_cast<GLsizei>(mScratch.size() / FLOATS);
        mOpenFirst = static_cast<GLsizei>(openFirst);
        mBuilt = true;
        mBuiltTerrain = terrain;
        mBuiltRevision = revision;
        mBuiltGeneration = terrainGeneration;
        mBuiltStep = step;
        mBuiltHeight = height;
    }
    if (mVertexCount == 0)
        return;
    float shallow[3];
    float deep[3];
    for (int i = 0; i < 3; ++i)
    {
        const float light = look.mAmbient[i] + look.mSunLight[i];
        shallow[i] = std::min(SHALLOW_RGB[i] * light, 1.0f);
        deep[i] = std::min(DEEP_RGB[i] * light, 1.0f);
    }
    // Fog over view depth: none before its start, its most at its end; a camera's view is fogged
    // for its sky haze, fog or none.
    const float fogRange = look.mFogRange[1] - look.mFogRange[0];
    const bool fogged = fogRange > 0.0f || look.mHaze.IsActive();
    const float fogScale = fogRange > 0.0f ? 1.0f / fogRange : 0.0f;
    const bool open = openSea;
    const GLint first = open ? mOpenFirst : 0;
    const GLsizei count = open ? mVertexCount - mOpenFirst : mOpenFirst;
    if (count == 0)
        return;
    const GLuint program = mPrograms[open ? 1 : 0][fogged ? 1 : 0];
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "uViewProj"), 1, GL_FALSE, look.mViewProjection);
    glUniform3fv(glGetUniformLocation(program, "uDeep"), 1, deep);
    if (!open)
    {
        glUniform3fv(glGetUniformLocation(program, "uShallow"), 1, shallow);
        glUniform2f(glGetUniformLocation(program, "uPerDepth"), 1.0f / SHORE_DEPTH, 1.0f / OPEN_DEPTH);
    }
    if (fogged)
    {
        glUniform3f(glGetUniformLocation(program, "uFog"), fogScale, -look.mFogRange[0] * fogScale,
                    fogRange > 0.0f ? look.mFogColor[3] : 0.0f);
        glUniform3fv(glGetUniformLocation(program, "uFogColor"), 1, look.mFogColor);
        look.mHaze.Apply(program);
    }
    glDisable(GL_CULL_FACE);   // seen from above and below alike
    glBindVertexArray(mArray);
    if (open && !(fogRange > 0.0f) && SeaFillsView(look))
    {
        // One colour behind every pixel: the view's clear is the cheapest way to lay it.
        GLfloat sky[4];
        glGetFloatv(GL_COLOR_CLEAR_VALUE, sky);
        glClearColor(deep[0], deep[1], deep[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(sky[0], sky[1], sky[2], sky[3]);
    }
    else if (open)
    {
        // Behind everything, as the sky is: drawn over the bare picture, unblended and untested.
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDrawArrays(GL_TRIANGLES, first, count);
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
    }
    else
    {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDrawArrays(GL_TRIANGLES, first, count);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
}
