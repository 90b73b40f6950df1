#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "Vision/VSmartPtr.h"

class VisLightSource_cl;
class VisPath_cl;
class VisStaticMeshInstance_cl;
class VTerrainSectorManager;

// What the loaded scene holds besides its entities: its light sources, paths and terrain,
// each found by object key. One per process; the scene loader fills it and empties it
// when the next scene loads.
class VisScene_cl
{
public:
    static VisScene_cl& Get();

    VisScene_cl();
    ~VisScene_cl();
    VisScene_cl(const VisScene_cl&) = delete;
    VisScene_cl& operator=(const VisScene_cl&) = delete;

    int GetLightCount() const { return static_cast<int>(mLights.size()); }
    VisLightSource_cl* GetLight(int index) const;                 // null outside
    VisLightSource_cl* SearchLightSource(const char* key) const;  // first with the key, case-sensitive
    int GetPathCount() const { return static_cast<int>(mPaths.size()); }
    VisPath_cl* GetPath(int index) const;                         // null outside
    VisPath_cl* SearchPath(const char* key) const;                // first with the key, case-sensitive
    const VTerrainSectorManager* GetTerrain() const { return mTerrain.get(); }  // null: no terrain
    // Counts every change of any scene's terrain, so what was built from one can tell it is stale.
    static uint32_t GetTerrainGeneration();
    // The world's sky, a colour (0xAARRGGBB) behind everything; a scene may have none.
    bool HasSky() const { return mHasSky; }
    uint32_t GetSkyColor() const { return mSkyColor; }
    bool IsSkyVisible() const { return mHasSky && mSkyVisible; }
    // Nothing without a sky.
    void SetSkyVisible(bool visible) { mSkyVisible = visible; }
    void SetSky(uint32_t color)
    {
        mHasSky = true;
        mSkyColor = color;
        mSkyVisible = true;
    }

    // The world's water: one level surface at a height, drawn wherever the ground lies below
    // it; a scene may have none. A height that is no number leaves the water as it was.
    bool HasWater() const { return mHasWater; }
    float GetWaterHeight() const { return mWaterHeight; }
    void SetWater(float height);
    void ClearWater() { mHasWater = false; }

    // The scene holds a reference to each light and path it lists.
    void AddLight(VisLightSource_cl* light);
    void AddPath(VisPath_cl* path);
    void SetTerrain(std::unique_ptr<VTerrainSectorManager> terrain);
    void Clear();
    void Swap(VisScene_cl& other);

private:
    std::vector<VSmartPtr<VisLightSource_cl>> mLights;
    std::vector<VSmartPtr<VisPath_cl>> mPaths;
    std::unique_ptr<VTerrainSectorManager> mTerrain;
    bool mHasSky = false;
    bool mSkyVisible = true;
    uint32_t mSkyColor = 0;
    bool mHasWater = false;
    float mWaterHeight = 0.0f;
    // ---- The scene's placed static meshes, owned by the scene.
public:
    int GetStaticMeshInstanceCount() const { return static_cast<int>(mStaticMeshes.size()); }
    VisStaticMeshInstance_cl* GetStaticMeshInstance(int index) const;   // null outside
    void AddStaticMeshInstance(std::unique_ptr<VisStaticMeshInstance_cl> instance);

private:
    std::vector<std::unique_ptr<VisStaticMeshInstance_cl>> mStaticMeshes;
};
