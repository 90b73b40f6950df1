#pragma once
#include "Render/cSkyHaze.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <vector>

class VTerrainSectorManager;

// The scene's water: a level surface at the water height over every cell of the terrain's mesh
// that reaches below it, and open sea past the terrain's edges as far as any view sees (there a
// shot meets no ground and falls to the water). Each corner carries how deep the ground lies
// under it, so the surface fades into the ground at the shore exactly where the drawn terrain
// meets it.
class cWaterPlane
{
public:
    // How far past the terrain's edges the surface reaches at least: beyond any view's far clip
    // over the level (and four times the terrain's size, what its overview shows). Faces much
    // larger than that cost the software rasteriser dearly.
    static constexpr float BEYOND_TERRAIN = 30000.0f;
    // Depths over which the surface fades in from the shore and darkens to open water.
    static constexpr float SHORE_DEPTH = 30.0f;
    static constexpr float OPEN_DEPTH = 200.0f;
    static constexpr int FLOATS = 4;   // position, depth of the ground below

    // The view's light and fog for the surface's colour.
    struct cLook
    {
        const float* mViewProjection = nullptr;   // column-major 4 x 4
        float mSunLight[3] = {};   // the sun's colour times how square it falls on a level face
        float mAmbient[3] = {};
        float mFogRange[2] = {};   // start, end; an end not beyond the start draws no fog
        float mFogColor[4] = {};   // alpha: how much of the colour the far end takes
        cSkyHaze mHaze;            // a camera's view fades into the sky
        // The camera: its place, the directions through the view's four corners (one unit of
        // view depth long) and its far clip.
        float mEye[3] = {};
        float mCorners[4][3] = {};
        float mFar = 0.0f;
    };

    // False with the compiler's log; the context must be current.
    [[nodiscard]] bool Init(std::string& log);
    void Shutdown();
    // Draws the surface at that height (a terrain drawn from every step-th sample; none: open
    // water all round). The mesh is made again when the terrain or the height changes. The open
    // sea is drawn first, as a backdrop that all else covers; the water over the terrain's cells
    // after the ground, depth tested and written, blended over it.
    void Draw(const VTerrainSectorManager* terrain, int step, uint32_t terrainGeneration, float height,
              const cLook& look, bool openSea);

private:
    // The triangles of the surface, FLOATS a corner: those over the terrain first, then the open
    // sea's from the corner openFirst on.
    static void BuildMesh(const VTerrainSectorManager* terrain, int step, float height, std::vector<float>& out,
                          size_t& openFirst, float (&seaBounds)[4]);
    // Whether the open sea (or the terrain drawn over it) lies behind every pixel of the view,
    // nowhere faded into the sky.
    bool SeaFillsView(const cLook& look) const;

    GLuint mPrograms[2][2] = {};   // [open sea][fogged]
    GLuint mArray = 0;
    GLuint mBuffer = 0;
    GLsizei mVertexCount = 0;
    GLsizei mOpenFirst = 0;
    bool mBuilt = false;
    const VTerrainSectorManager* mBuiltTerrain = nullptr;
    uint64_t mBuiltRevision = 0;
    uint32_t mBuiltGeneration = 0;
    int mBuiltStep = 0;
    float mBuiltHeight = 0.0f;
    float mSeaBounds[4] = {};   // west, south, east, north
    std::vector<float> mScratch;
};
