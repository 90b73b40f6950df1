#include "Render/cWaterPlane.h"

#include "Render/GLProgram.h"

#include "Vision/VTerrainSectorManager.h"

#include <algorithm>
#include <cmath>

namespace
{
const char* const WATER_VERTEX = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in float aDepth;
uniform mat4 uViewProj;
out vec3 vWorld;
out float vDepth;
void main()
{
    gl_Position = uViewProj * vec4(aPos, 1.0);
    vWorld = aPos;
    vDepth = aDepth;
}
)";
// The ground shows through shallow water and fades out with depth; a flat view of the surface
// mirrors the sky.
const char* const WATER_FRAGMENT = R"(#version 330 core
in vec3 vWorld;
in float vDepth;
uniform vec3 uEye;
uniform vec3 uShallow;
uniform vec3 uDeep;
uniform vec3 uSky;
uniform vec2 uDepths;     // shore, open water
uniform vec2 uFogRange;
uniform vec4 uFogColor;
out vec4 oColor;
void main()
{
    float open = clamp(vDepth / uDepths.y, 0.0, 1.0);
    vec3 toEye = uEye - vWorld;
    float distance = length(toEye);
    float grazing = 1.0 - abs(toEye.z) / max(distance, 0.001);
    float mirrored = 0.6 * grazing * grazing * grazing * grazing;
    vec3 color = mix(mix(uShallow, uDeep, open), uSky, mirrored);
    float alpha = smoothstep(0.0, uDepths.x, vDepth) * max(mix(0.72, 0.94, open), mirrored);
    if (uFogRange.y > uFogRange.x)
        color = mix(color, uFogColor.rgb,
                    clamp((distance - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0) * uFogColor.a);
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
}  // namespace

void cWaterPlane::BuildMesh(const VTerrainSectorManager* terrain, int step, float height, std::vector<float>& out)
{
    out.clear();
    if (!terrain || !terrain->HasGrid() || step < 1)
    {
        const float reach = BEYOND_TERRAIN;
        PushCorner(out, -reach, -reach, height, OPEN_SEA_DEPTH);
        PushCorner(out, reach, -reach, height, OPEN_SEA_DEPTH);
        PushCorner(out, reach, reach, height, OPEN_SEA_DEPTH);
        PushCorner(out, -reach, -reach, height, OPEN_SEA_DEPTH);
        PushCorner(out, reach, reach, height, OPEN_SEA_DEPTH);
        PushCorner(out, -reach, reach, height, OPEN_SEA_DEPTH);
        return;
    }
    // The terrain mesh's corners with one more ring far outside: cell (x, y) of this grid is the
    // mesh's cell (x - 1, y - 1), and the ring's cells are open sea.
    const int countX = (terrain->GetSampleCountX() - 1) / step + 1;
    const int countY = (terrain->GetSampleCountY() - 1) / step + 1;
    const float spacing = terrain->GetSectorSize() / static_cast<float>(terrain->GetCellsPerSector()) *
                          static_cast<float>(step);
    auto along = [spacing](float origin, int count, int i) {
        if (i <= 0)
            return origin - BEYOND_TERRAIN;
        if (i > count)
            return origin + spacing * static_cast<float>(count - 1) + BEYOND_TERRAIN;
        return origin + spacing * static_cast<float>(i - 1);
    };
    auto depth = [&](int x, int y) { return height - terrain->GetSample((x - 1) * step, (y - 1) * step); };
    for (int y = 0; y + 1 < countY + 2; ++y)
        for (int x = 0; x + 1 < countX + 2; ++x)
        {
            const bool open = x == 0 || y == 0 || x == countX || y == countY;
            const float d00 = open ? OPEN_SEA_DEPTH : depth(x, y);
            const float d10 = open ? OPEN_SEA_DEPTH : depth(x + 1, y);
            const float d01 = open ? OPEN_SEA_DEPTH : depth(x, y + 1);
            const float d11 = open ? OPEN_SEA_DEPTH : depth(x + 1, y + 1);
            if (!(std::max({d00, d10, d01, d11}) > 0.0f))
                continue;
            const float x0 = along(terrain->GetOriginX(), countX, x);
            const float x1 = along(terrain->GetOriginX(), countX, x + 1);
            const float y0 = along(terrain->GetOriginY(), countY, y);
            const float y1 = along(terrain->GetOriginY(), countY, y + 1);
            // Split along the same diagonal as the terrain's cells, so depth runs as the ground does.
            PushCorner(out, x0, y0, height, d00);
            PushCorner(out, x1, y0, height, d10);
            PushCorner(out, x0, y1, height, d01);
            PushCorner(out, x1, y0, height, d10);
            PushCorner(out, x1, y1, height, d11);
            PushCorner(out, x0, y1, height, d01);
        }
}

bool cWaterPlane::Init(std::string& log)
{
    mProgram = LinkGLProgram(WATER_VERTEX, WATER_FRAGMENT, log);
    if (!mProgram)
        return false;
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
    glDeleteProgram(mProgram);
    glDeleteBuffers(1, &mBuffer);
    glDeleteVertexArrays(1, &mArray);
    mProgram = mBuffer = mArray = 0;
    mBuilt = false;
}

void cWaterPlane::Draw(const VTerrainSectorManager* terrain, int step, uint32_t terrainGeneration, float height,
                       const cLook& look)
{
    if (!mProgram)
        return;
    const uint64_t revision = terrain ? terrain->GetRevision() : 0;
    if (!mBuilt || terrain != mBuiltTerrain || revision != mBuiltRevision || terrainGeneration != mBuiltGeneration ||
        step != mBuiltStep || height != mBuiltHeight)
    {
        BuildMesh(terrain, step, height, mScratch);
        glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mScratch.size() * sizeof(float)), mScratch.data(),
                     GL_STATIC_DRAW);
        mVertexCount = static_cast<GLsizei>(mScratch.size() / FLOATS);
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
    glUseProgram(mProgram);
    glUniformMatrix4fv(glGetUniformLocation(mProgram, "uViewProj"), 1, GL_FALSE, look.mViewProjection);
    glUniform3fv(glGetUniformLocation(mProgram, "uEye"), 1, look.mEye);
    glUniform3fv(glGetUniformLocation(mProgram, "uShallow"), 1, shallow);
    glUniform3fv(glGetUniformLocation(mProgram, "uDeep"), 1, deep);
    glUniform3fv(glGetUniformLocation(mProgram, "uSky"), 1, look.mSky);
    glUniform2f(glGetUniformLocation(mProgram, "uDepths"), SHORE_DEPTH, OPEN_DEPTH);
    glUniform2fv(glGetUniformLocation(mProgram, "uFogRange"), 1, look.mFogRange);
    glUniform4fv(glGetUniformLocation(mProgram, "uFogColor"), 1, look.mFogColor);
    // Seen from above and below alike.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(mArray);
    glDrawArrays(GL_TRIANGLES, 0, mVertexCount);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}
