#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "Vision/VisBaseEntity_cl.h"
#include "entities/cEntityArchiveRef.h"
#include "entities/cEntityHandle.h"

// A cluster of overlapping obstacles: its box in the plane and the objects standing in it.
struct cObstacleCluster
{
    struct cObstacle
    {
        cEntityHandle mEntity;
        float mRadius = 0.0f;
        float mTop = 1.0e30f;   // height of the object's top; unknown tops stand above any flight
    };
    float mMinX = 0.0f;
    float mMinY = 0.0f;
    float mMaxX = 0.0f;
    float mMaxY = 0.0f;
    std::vector<cObstacle> mObjects;
};

// The level's ground baked into a grid of 16-bit height samples, generated in the level
// editor and loaded by the game, so that a ground height is one bilinear lookup. The
// scene owns it; the level's height-map list only points at it.
class cHeightMap : public VisBaseEntity_cl
{
    V_DECLARE_DYNCREATE(cHeightMap)
    V_DECLARE_VARTABLE(cHeightMap)

public:
    // Entries of mType, in the editor's order.
    static constexpr int TYPE_LANDSCAPE = 0;
    static constexpr int TYPE_TREES_AND_SMALL_BUILDINGS = 1;
    static constexpr int TYPE_RAYCAST = 2;
    static constexpr int TYPE_ALL = 3;
    static constexpr int TYPE_NONE = 4;
    static constexpr int TYPE_COUNT = 5;
    // Marks a record with 16-bit samples, base height and obstacle limit.
    static constexpr int32_t RECORD_VERSION_MARKER = -99;
    // A sample s stands for s / 8 above the base height.
    static constexpr float SAMPLE_STEP = 0.125f;
    static constexpr float SAMPLE_RANGE = 6553.5f;
    // Old records kept float heights; the band below their highest point that survives.
    static constexpr float OLD_RECORD_BAND = 8100.0f;

    cHeightMap() = default;

    // The grid with its samples, then the obstacle clusters. A record that is not whole,
    // or whose grid or type cannot be, puts the archive in error and keeps the map as it was.
    void Serialize(VArchive& archive) override;

    int GetWidth() const { return mWidth; }        // cells along x; samples = width + 1
    int GetHeight() const { return mHeight; }
    float GetCellSizeX() const { return mCellSizeX; }
    float GetCellSizeY() const { return mCellSizeY; }
    float GetInvCellSizeX() const { return mInvCellSizeX; }
    float GetInvCellSizeY() const { return mInvCellSizeY; }
    float GetOriginX() const { return mOriginX; }
    float GetOriginY() const { return mOriginY; }
    float GetBaseHeight() const { return mBaseHeight; }
    // Sample (ix, iy) is element ix * (height + 1) + iy.
    const std::vector<uint16_t>& GetSamples() const { return mSamples; }
    // Ground height at (x, y), bilinear between the four samples around it, never below the
    // default. With clamping a point off the grid takes the height at the nearest grid edge;
    // without, it gets the default, as do a point on the far edge, a map without samples and
    // a point that is no number.
    static constexpr float NO_HEIGHT = -350000.0f;
    float GetHeight(float x, float y, float defaultHeight = NO_HEIGHT, bool clampToGrid = true) const;
    // Takes a grid built in code: (width + 1) x (height + 1) samples as GetSamples orders
    // them. False, keeping the map, for a size that does not fit or cells that are not above 0.
    [[nodiscard]] bool SetGrid(int width, int height, float cellSizeX, float cellSizeY, float originX, float originY,
                               float baseHeight, std::vector<uint16_t> samples);
    // Whether (x, y) falls in a cell numbered 0..width, 0..height once truncated: up to a
    // cell beyond either edge counts.
    bool IsInside(float x, float y) const;
    // The sample value standing for `height` over `baseHeight`, clamped into the band.
    [[nodiscard]] static uint16_t QuantiseHeight(float height, float baseHeight);

    // The map's object sectors, filled as the level's world data loads.
    void AddSector(cObstacleCluster sector) { mSectors.push_back(std::move(sector)); }
    const std::vector<cObstacleCluster>& GetSectors() const { return mSectors; }
    // The sectors holding a live object within `reach` of the point (plus the object's radius),
    // each once, in map order; `out` is emptied first.
    void CollectSectorsNear(const VisVector_cl& point, float reach, std::vector<const cObstacleCluster*>& out) const;
    // The same sectors copied out, for a flier that keeps them between queries.
    void FindObstacles(const VisVector_cl& point, float reach, std::vector<cObstacleCluster>& out) const;

    // The obstacle records of the objects pass, written and read with the map.
    static constexpr float OBSTACLE_MARGIN = 10.0f;
    static constexpr int MAX_AREAS = 32;
    static constexpr int64_t MAX_SAMPLES = int64_t(1) << 24;
    // Bakes the grid from the terrain, raised by the map's child areas; a map of type
    // TreesAndSmallBuildings also raises it by the objects the height-map list holds (at most
    // mObstacleMaxAddon), and records those standing higher as obstacles, overlapping ones
    // merged into one sector. False, the samples kept, without a mission, terrain or detail.
    bool Generate();
    // Every sector whose objects overlap another's (radii summed) joins it, in any order of
    // the sectors; the joined sector's box encloses both.
    void MergeObstacleClusters();
    void FreeObstacles() { mSectors.clear(); }
    bool WantsDeserializationCallback() const override { return !mPendingObstacles.empty() || mDisplayHeightmap; }
    void OnDeserializationCallback() override;

    // The grid as white lines and each obstacle as a star of lines at its ground, when forced
    // or "mDisplayHeightmap" is on.
    void DebugDraw(bool force) const;
    // The editor's "mGenerateNow" button generates the map and springs back.
    void MessageFunction(int id, intptr_t paramA, intptr_t paramB) override;
    // In the game the grid is drawn while the level's helper shows its debug drawing.
    void ThinkFunction() override;
    void EditorThinkFunction() override;

    // Editor variables.
    int mDetailInSector = 48;                     // cells per terrain sector; the editor proposes 16
    float mHeightAddon = 0.0f;
    float mObstacleMaxAddon = 100.0f;
    bool mGenerateNow = false;
    bool mDisplayHeightmap = false;
    int mType = TYPE_NONE;

private:
    // Sample values of a width x height grid; old float records also set the base height.
    [[nodiscard]] bool ReadSamples(VArchive& archive, bool quantised, int width, int height, float& baseHeight,
                                   std::vector<uint16_t>& samples) const;

    int mWidth = 0;
    int mHeight = 0;
    float mCellSizeX = 1.0f;
    float mCellSizeY = 1.0f;
    float mInvCellSizeX = 1.0f;
    float mInvCellSizeY = 1.0f;
    float mOriginX = 0.0f;
    float mOriginY = 0.0f;
    float mBaseHeight = 0.0f;
    std::vector<uint16_t> mSamples;
    std::vector<cObstacleCluster> mSectors;
    // Read obstacles waiting for the scene: (sector, object) and the saved entity reference.
    struct cPendingObstacle
    {
        size_t mSector = 0;
        size_t mObject = 0;
        cEntityArchiveRef mRef;
    };
    std::vector<cPendingObstacle> mPendingObstacles;
};
