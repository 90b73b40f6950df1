/*
 * Stores ground heights as 16-bit steps above a base on a regular grid, with clusters of obstacles
 * beside it, and answers height and obstacle queries for points in the x-y plane. SetGrid and
 * Serialize both check a complete new grid before they replace the current one. The grid counts
 * cells, while samples sit on the cell corners, one more along each axis, stored column by column.
 * Loading accepts two record layouts and leaves the obstacles' entity references pending; the
 * obstacle queries skip an obstacle whose handle gives no entity.
 */
#include "render/cHeightMap.h"

#include "SkerrowModule.h"
#include "core/DebugLog.h"
#include "entities/cBaseEntity.h"
#include "entities/cRefTargetEntity.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

V_IMPLEMENT_SERIAL(cHeightMap, VisBaseEntity_cl, 0, &gSkerrowModule)
V_START_VAR_TABLE(cHeightMap, VisBaseEntity_cl, "cHeightMap", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_INT(cHeightMap, mDetailInSector, "mDetailInSector", "16", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cHeightMap, mHeightAddon, "mHeightAddon", "0.0", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cHeightMap, mObstacleMaxAddon, "mObstacleMaxAddon", "100.0", 0, nullptr)
    V_DEFINE_VAR_BOOL(cHeightMap, mGenerateNow, "mGenerateNow", "False", 0, nullptr)
    V_DEFINE_VAR_BOOL(cHeightMap, mDisplayHeightmap, "mDisplayHeightmap", "False", 0, nullptr)
    V_DEFINE_VAR_ENUM(cHeightMap, mType, "\"Heightmap's Type\"", "NONE",
                      "Landscape,TreesAndSmallBuildings,Raycast,All,NONE", 0, nullptr)
V_END_VAR_TABLE

namespace
{
bool AllFinite(std::initializer_list<float> values)
{
    return std::all_of(values.begin(), values.end(), [](float value) { return std::isfinite(value); });
}
} // namespace

// Rounds to the nearest eighth of a unit: with a base of 100, a height of 110.3 gives 82.4 + 0.5,
// cut to 82. Heights at or below the base give 0, and SAMPLE_RANGE caps the rest.
uint16_t cHeightMap::QuantiseHeight(float height, float baseHeight)
{
    float above = 0.0f;
    if (height > baseHeight)                       // false for NaN: the base
        above = std::min(height - baseHeight, SAMPLE_RANGE);
    return static_cast<uint16_t>(above * 8.0f + 0.5f);
}

// Nothing is stored until the checks pass, so a false return keeps the earlier grid. A grid of 4
// by 3 cells needs 5 * 4 = 20 samples.
bool cHeightMap::SetGrid(int width, int height, float cellSizeX, float cellSizeY, float originX, float originY,
                         float baseHeight, std::vector<uint16_t> samples)
{
    if (width < 1 || height < 1 || !(cellSizeX > 0.0f) || !(cellSizeY > 0.0f) ||
        !AllFinite({cellSizeX, cellSizeY, originX, originY, baseHeight}) ||
        samples.size() != (static_cast<size_t>(width) + 1) * (static_cast<size_t>(height) + 1))
        return false;
    mWidth = width;
    mHeight = height;
    mCellSizeX = cellSizeX;
    mCellSizeY = cellSizeY;
    // Queries multiply by these inverses, so they must change together with the cell sizes.
    mInvCellSizeX = 1.0f / cellSizeX;
    mInvCellSizeY = 1.0f / cellSizeY;
    mOriginX = originX;
    mOriginY = originY;
    mBaseHeight = baseHeight;
    mSamples = std::move(samples);
    return true;
}

bool cHeightMap::IsInside(float x, float y) const
{
    if (mSamples.empty())
        return false;
    // With 10 cells of size 2 from origin 0, x = -1.5 gives -0.75 and x = 21 gives 10.5, both
    // inside; x = 22 gives 11 and is out. GetHeight without clamping answers its default in these
    // margins.
    const float gx = (x - mOriginX) * mInvCellSizeX;
    const float gy = (y - mOriginY) * mInvCellSizeY;
    // Cell numbers truncate toward zero: less than a cell before the origin or past the far
    // edge still counts. NaN fails every comparison.
    return gx > -1.0f && gy > -1.0f && gx < static_cast<float>(mWidth) + 1.0f &&
           gy < static_cast<float>(mHeight) + 1.0f;
}

namespace
{
// The cell along one axis and the fraction within it; false when the point is off the grid
// and no clamping was asked for.
bool CellAlong(float g, int cells, bool clampToGrid, int& cell, float& fraction)
{
    if (g < 0.0f)
    {
        cell = 0;
        fraction = 0.0f;
        return clampToGrid;
    }
    // The far edge itself belongs here: with 10 cells, g = 10 becomes cell 9 with fraction 1, so
    // the sample at cell + 1 is still the last one. Without clamping it counts as off the grid.
    if (g >= static_cast<float>(cells))
    {
        cell = cells - 1;
        fraction = 1.0f;
        return clampToGrid;
    }
    cell = static_cast<int>(g);
    fraction = g - static_cast<float>(cell);
    return true;
}

// An obstacle stands while its entity does: a destroyed or dead one is no longer in the way.
bool IsActiveObstacle(const cObstacleCluster::cObstacle& object)
{
    const cRefTargetEntity* entity = object.mEntity.Get();
    // An entity that is not a cBaseEntity has no life state to ask for and stands as long as it
    // exists.
    const auto* destructible = dynamic_cast<const cBaseEntity*>(entity);
    return entity && (!destructible || destructible->GetLifeState() == cBaseEntity::LIFE_ALIVE);
}
}

float cHeightMap::GetHeight(float x, float y, float defaultHeight, bool clampToGrid) const
{
    const size_t rows = static_cast<size_t>(mHeight) + 1;
    if (mSamples.empty() || mWidth < 1 || mHeight < 1 || mSamples.size() != (static_cast<size_t>(mWidth) + 1) * rows)
        return defaultHeight;
    const float gx = (x - mOriginX) * mInvCellSizeX;
    const float gy = (y - mOriginY) * mInvCellSizeY;
    // This must come before CellAlong, where a NaN would pass both comparisons and reach the cast
    // to int.
    if (!std::isfinite(gx) || !std::isfinite(gy))
        return defaultHeight;
    int ix = 0;
    int iy = 0;
    float u = 0.0f;
    float v = 0.0f;
    if (!CellAlong(gx, mWidth, clampToGrid, ix, u) || !CellAlong(gy, mHeight, clampToGrid, iy, v))
        return defaultHeight;
    // A column holds mHeight + 1 samples, so with 3 cells in y the sample (2, 1) is at 2 * 4 + 1 =
    // 9.
    auto sample = [&](int sx, int sy) {
        return static_cast<float>(mSamples[static_cast<size_t>(sx) * rows + static_cast<size_t>(sy)]) * SAMPLE_STEP +
               mBaseHeight;
    };
    const float h00 = sample(ix, iy);
    const float h10 = sample(ix + 1, iy);
    const float h01 = sample(ix, iy + 1);
    const float h11 = sample(ix + 1, iy + 1);
    // Bilinear blend of the four corners: 10, 14, 12 and 20 for h00, h10, h01 and h11 at the
    // cell's middle give 10 + 2 + 1 + 0.25 * 4 = 14, their average.
    const float h = h00 + u * (h10 - h00) + v * (h01 - h00) + u * v * (h11 - h01 - h10 + h00);
    // The default is also a floor under the ground.
    return std::max(h, defaultHeight);
}

// Saving and loading must keep the same field order. Loading reads into locals and replaces the
// members only at the end, so a record that fails partway leaves the grid and the obstacles as
// they were.
void cHeightMap::Serialize(VArchive& archive)
{
    VisBaseEntity_cl::Serialize(archive);
    if (archive.IsSaving())
    {
        // The editor generates a map it is about to save without samples.
        if (mSamples.empty() && mType < TYPE_NONE && Vision::IsInEditor())
            (void)Generate();
        const bool present = !mSamples.empty();
        archive << static_cast<int32_t>(present ? 1 : 0);
        if (!present)
            return;
        archive << RECORD_VERSION_MARKER << static_cast<int32_t>(mWidth) << static_cast<int32_t>(mHeight)
                << mCellSizeX << mCellSizeY << static_cast<int32_t>(mDetailInSector) << mHeightAddon << mOriginX
                << mOriginY << mBaseHeight << mObstacleMaxAddon << static_cast<int32_t>(mType);
        for (uint16_t sample : mSamples)
            archive << sample;
        archive << static_cast<int32_t>(mSectors.size());
        for (const cObstacleCluster& sector : mSectors)
        {
            archive << static_cast<int32_t>(sector.mObjects.size());
            for (const cObstacleCluster::cObstacle& object : sector.mObjects)
            {
                archive << object.mRadius << object.mTop;
                cEntityArchiveRef::Write(archive, object.mEntity.Get());
            }
        }
        return;
    }
    if (archive.HasError())
        return;

    int32_t present = 0;
    archive >> present;
    if (archive.HasError() || present == 0)
        return;
    // The first number tells the two layouts apart: it is either the marker, followed by the
    // width, or the width itself. The marker must therefore stay a value that no valid width can
    // take.
    int32_t first = 0;
    archive >> first;
    const bool quantised = first == RECORD_VERSION_MARKER;
    int32_t width = first;
    if (quantised)
        archive >> width;
    int32_t height = 0;
    float cellSizeX = 0.0f;
    float cellSizeY = 0.0f;
    int32_t detailInSector = 0;
    float heightAddon = 0.0f;
    float originX = 0.0f;
    float originY = 0.0f;
    // The layout without the marker carries neither this value nor the next: ReadSamples then
    // derives the base from the heights, and the obstacle addon keeps its current value.
    float baseHeight = mBaseHeight;
    float obstacleMaxAddon = mObstacleMaxAddon;
    int32_t type = 0;
    archive >> height >> cellSizeX >> cellSizeY >> detailInSector >> heightAddon >> originX >> originY;
    if (quantised)
        archive >> baseHeight >> obstacleMaxAddon;
    archive >> type;
    if (archive.HasError())
        return;
    // Lookups index samples (width - 1, height - 1) and divide by the cell sizes.
    if (width < 1 || height < 1 || !(cellSizeX > 0.0f) || !(cellSizeY > 0.0f) ||
        !AllFinite({cellSizeX, cellSizeY, heightAddon, originX, originY, baseHeight, obstacleMaxAddon}))
    {
        DebugLog("Height map %s: grid %dx%d with cells %gx%g cannot be, record dropped", GetObjectKey(), width, height,
                 cellSizeX, cellSizeY);
        archive.SetError();
        return;
    }
    if (type < 0 || type >= TYPE_COUNT)
    {
        DebugLog("Height map %s: type %d is not one of the %d types, record dropped", GetObjectKey(), type, TYPE_COUNT);
        archive.SetError();
        return;
    }
    std::vector<uint16_t> samples;
    // The samples are read even for the type that drops them below, because the clusters follow
    // them in the record.
    if (!ReadSamples(archive, quantised, width, height, baseHeight, samples))
        return;
    int32_t clusterCount = 0;
    archive >> clusterCount;
    if (archive.HasError())
        return;
    // Every cluster takes at least its count, every obstacle two floats and a reference.
    constexpr uint64_t OBSTACLE_BYTES = 2 * sizeof(float) + cEntityArchiveRef::SAVED_BYTES;
    // The count is held against the bytes left before anything is allocated: with 1000 bytes left,
    // at most 250 clusters can follow. The negative test comes first, as the cast would turn -1
    // into a huge number.
    if (clusterCount < 0 || static_cast<uint64_t>(clusterCount) * sizeof(int32_t) > archive.GetRemaining())
    {
        DebugLog("Height map %s: %d obstacle clusters do not fit the record, record dropped", GetObjectKey(),
                 clusterCount);
        archive.SetError();
        return;
    }
    std::vector<cObstacleCluster> sectors(static_cast<size_t>(clusterCount));
    std::vector<cPendingObstacle> pending;
    for (size_t c = 0; c < sectors.size(); ++c)
    {
        int32_t objectCount = 0;
        archive >> objectCount;
        if (archive.HasError())
            return;
        if (objectCount < 0 || static_cast<uint64_t>(objectCount) * OBSTACLE_BYTES > archive.GetRemaining())
        {
            DebugLog("Height map %s: cluster %zu's %d obstacles do not fit the record, record dropped",
                     GetObjectKey(), c, objectCount);
            archive.SetError();
            return;
        }
        sectors[c].mObjects.resize(static_cast<size_t>(objectCount));
        for (size_t o = 0; o < sectors[c].mObjects.size(); ++o)
        {
            cObstacleCluster::cObstacle& object = sectors[c].mObjects[o];
            // The reference is set aside with the obstacle's two indices, which still hold after
            // the vectors are moved into the members.
            cPendingObstacle waiting;
            waiting.mSector = c;
            waiting.mObject = o;
            archive >> object.mRadius >> object.mTop;
            if (!waiting.mRef.Read(archive) || archive.HasError())
                return;
            if (!AllFinite({object.mRadius, object.mTop}))
            {
                DebugLog("Height map %s: an obstacle's radius or top is not a number, record dropped", GetObjectKey());
                archive.SetError();
                return;
            }
            object.mEntity = cEntityHandle(-1, -1);
            pending.push_back(waiting);
        }
    }
    mSectors = std::move(sectors);
    mPendingObstacles = std::move(pending);

    mWidth = width;
    mHeight = height;
    mCellSizeX = cellSizeX;
    mCellSizeY = cellSizeY;
    mInvCellSizeX = 1.0f / cellSizeX;
    mInvCellSizeY = 1.0f / cellSizeY;
    mDetailInSector = detailInSector;
    mHeightAddon = heightAddon;
    mOriginX = originX;
    mOriginY = originY;
    mObstacleMaxAddon = obstacleMaxAddon;
    mType = type;
    mBaseHeight = baseHeight;
    // A ray-cast map is found by its grid alone; its samples are not kept.
    if (type == TYPE_RAYCAST)
        samples.clear();
    mSamples = std::move(samples);
}

bool cHeightMap::ReadSamples(VArchive& archive, bool quantised, int width, int height, float& baseHeight,
                             std::vector<uint16_t>& samples) const
{
    // Adding 1ll widens before the addition, so a width of 2147483647 does not overflow. The test
    // below divides the bytes left instead of multiplying the count, for the same reason.
    const uint64_t count = static_cast<uint64_t>(width + 1ll) * static_cast<uint64_t>(height + 1ll);
    const uint64_t bytesEach = quantised ? sizeof(uint16_t) : sizeof(float);
    if (count > archive.GetRemaining() / bytesEach)
    {
        DebugLog("Height map %s: %dx%d grid is longer than its record", GetObjectKey(), width, height);
        archive.SetError();
        return false;
    }
    samples.resize(static_cast<size_t>(count));
    if (quantised)
    {
        for (uint16_t& sample : samples)
            archive >> sample;
        return !archive.HasError();
    }
    // This layout holds plain floats. They are checked as finite before the search for the
    // extremes, because a NaN would upset its comparisons.
    std::vector<float> heights(samples.size());
    for (float& value : heights)
        archive >> value;
    if (archive.HasError())
        return false;
    if (!std::all_of(heights.begin(), heights.end(), [](float value) { return std::isfinite(value); }))
    {
        DebugLog("Height map %s: a height is not a number, record dropped", GetObjectKey());
        archive.SetError();
        return false;
    }
    const auto [lowest, highest] = std::minmax_element(heights.begin(), heights.end());
    // The base is the lowest height unless the heights span more than OLD_RECORD_BAND. Then it
    // moves up to the band's lower end, and QuantiseHeight raises whatever lies below to the base.
    baseHeight = std::max(*lowest, *highest - OLD_RECORD_BAND);
    for (size_t i = 0; i < heights.size(); ++i)
        samples[i] = QuantiseHeight(heights[i], baseHeight);
    return true;
}

// Finds the sectors with at least one obstacle in reach, ignoring z. The pointers lead into
// mSectors and hold until that list changes. Dead obstacles still count here; FindObstacles sorts
// them out.
void cHeightMap::CollectSectorsNear(const VisVector_cl& point, float reach,
                                    std::vector<const cObstacleCluster*>& out) const
{
    out.clear();
    for (const cObstacleCluster& sector : mSectors)
    {
        if (point.x + reach < sector.mMinX || point.y + reach < sector.mMinY || sector.mMaxX < point.x - reach ||
            sector.mMaxY < point.y - reach)
            continue;
        for (const cObstacleCluster::cObstacle& object : sector.mObjects)
        {
            const cRefTargetEntity* entity = object.mEntity.Get();
            if (!entity)
                continue;
            const VisVector_cl position = entity->GetPosition();
            // The distance is taken from the entity's present position: radius 3 and reach 2
            // accept 4.9 but not 5. One hit is enough, and the break keeps the sector from being
            // listed twice.
            if (std::hypot(position.x - point.x, position.y - point.y) < object.mRadius + reach)
            {
                out.push_back(&sector);
                break;
            }
        }
    }
}

// Gives copies, so the filtering leaves the map's own clusters untouched. Obstacles outside the
// reach stay in a copied cluster; only inactive ones go, and a cluster left empty is taken out
// again.
void cHeightMap::FindObstacles(const VisVector_cl& point, float reach, std::vector<cObstacleCluster>& out) const
{
    std::vector<const cObstacleCluster*> near;
    CollectSectorsNear(point, reach, near);
    out.clear();
    out.reserve(near.size());
    for (const cObstacleCluster* sector : near)
    {
        out.push_back(*sector);
        std::vector<cObstacleCluster::cObstacle>& objects = out.back().mObjects;
        objects.erase(std::remove_if(objects.begin(), objects.end(),
                                     [](const cObstacleCluster::cObstacle& object) { return !IsActiveObstacle(object); }),
                      objects.end());
        if (objects.empty())
            out.pop_back();
    }
}
