/*
 * Stores what a loaded scene holds: lights and paths by counted reference, terrain and static
 * meshes by sole ownership, sky and water as plain values. Swap exchanges the contents of two
 * scenes without copying objects. SetTerrain, Clear and Swap all raise one terrain counter, by
 * which users of terrain data notice a change.
 */
#include "Vision/VisScene_cl.h"

#include <utility>

#include "Vision/VTerrainSectorManager.h"
#include "Vision/VisLightSource_cl.h"
#include "Vision/VisPath_cl.h"
#include "Vision/VisStaticMeshInstance_cl.h"

#include <cmath>
#include <cstring>

namespace
{
// Walks the list in the order added, so of two objects with one key the earlier hides the later.
// The returned pointer is borrowed.
template <class T>
T* FindByKey(const std::vector<VSmartPtr<T>>& objects, const char* key)
{
    if (!key)
        return nullptr;
    for (const VSmartPtr<T>& object : objects)
        if (std::strcmp(object->GetObjectKey(), key) == 0)
            return object.GetPtr();
    return nullptr;
}

// One count for all scenes: with a count in each, two different terrains could show the same
// number after a Swap.
uint32_t gTerrainGeneration = 0;
}

VisScene_cl& VisScene_cl::Get()
{
    static VisScene_cl scene;
    return scene;
}

// Defined here because the header only declares the types that its members delete or release.
VisScene_cl::VisScene_cl() = default;
VisScene_cl::~VisScene_cl() = default;

VisLightSource_cl* VisScene_cl::GetLight(int index) const
{
    return index >= 0 && index < GetLightCount() ? mLights[static_cast<size_t>(index)].GetPtr() : nullptr;
}

VisLightSource_cl* VisScene_cl::SearchLightSource(const char* key) const { return FindByKey(mLights, key); }

VisPath_cl* VisScene_cl::GetPath(int index) const
{
    return index >= 0 && index < GetPathCount() ? mPaths[static_cast<size_t>(index)].GetPtr() : nullptr;
}

VisPath_cl* VisScene_cl::SearchPath(const char* key) const { return FindByKey(mPaths, key); }

void VisScene_cl::AddLight(VisLightSource_cl* light)
{
    if (light)
        mLights.emplace_back(light);
}

void VisScene_cl::AddPath(VisPath_cl* path)
{
    if (path)
        mPaths.emplace_back(path);
}

uint32_t VisScene_cl::GetTerrainGeneration() { return gTerrainGeneration; }

void VisScene_cl::SetTerrain(std::unique_ptr<VTerrainSectorManager> terrain)
{
    mTerrain = std::move(terrain);
    // Raised for a null terrain too, since data built from the old one is stale either way.
    ++gTerrainGeneration;
}

void VisScene_cl::Clear()
{
    mLights.clear();
    mPaths.clear();
    mTerrain.reset();
    mStaticMeshes.clear();
    mHasSky = false;
    mSkyVisible = true;
    mSkyColor = 0;
    // The height keeps its old value, so check HasWater before using it.
    mHasWater = false;
    ++gTerrainGeneration;
}

void VisScene_cl::Swap(VisScene_cl& other)
{
    mLights.swap(other.mLights);
    mPaths.swap(other.mPaths);
    mTerrain.swap(other.mTerrain);
    mStaticMeshes.swap(other.mStaticMeshes);
    std::swap(mHasSky, other.mHasSky);
    std::swap(mSkyVisible, other.mSkyVisible);
    std::swap(mSkyColor, other.mSkyColor);
    std::swap(mHasWater, other.mHasWater);
    std::swap(mWaterHeight, other.mWaterHeight);
    // Both scenes changed terrain, but one step is enough for a shared counter.
    ++gTerrainGeneration;
}

void VisScene_cl::SetWater(float height)
{
    if (!std::isfinite(height))
        return;
    mHasWater = true;
    mWaterHeight = height;
}

VisStaticMeshInstance_cl* VisScene_cl::GetStaticMeshInstance(int index) const
{
    return index >= 0 && index < GetStaticMeshInstanceCount() ? mStaticMeshes[static_cast<size_t>(index)].get()
                                                               : nullptr;
}

void VisScene_cl::AddStaticMeshInstance(std::unique_ptr<VisStaticMeshInstance_cl> instance)
{
    // Null is dropped, so a null from GetStaticMeshInstance means the index was outside the list.
    if (instance)
        mStaticMeshes.push_back(std::move(instance));
}
