/*
 * Builds a height map's 16-bit grid from the terrain and the map's child areas, and relinks loaded
 * obstacles to their entities. Generate first bakes bare ground into float heights, turns them
 * into samples over one base height and installs them through SetGrid. For one map type a second
 * pass then measures the listed objects against that installed grid, lifts the samples under them
 * and records the ones that stand too high. Those records start as one sector per object and are
 * merged last by MergeObstacleClusters. Both Generate and the loading callback size sector boxes
 * through Enclose, so entities must be resolved before boxes are made.
 */
#include "render/cHeightMap.h"

#include "MyGameManager.h"
#include "ai/nav/cAiArea.h"
#include "core/DebugLog.h"
#include "entities/cBaseEntity.h"
#include "entities/cEntityArchiveRef.h"
#include "entities/cEntityDestruction.h"
#include "mission/cMission.h"
#include "render/cHeightMapRegistry.h"

#include "Vision/VTerrainSectorManager.h"
#include "Vision/VisScene_cl.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float BASE_BELOW_WATER = 100.0f;
constexpr float TOP_SHARE = 0.55f;
constexpr float SMALLER_SIDE_SHARE = 0.7f;
constexpr float LARGER_SIDE_SHARE = 0.3f;
constexpr float SMALLEST_RADIUS_CELLS = 0.35f;
constexpr float CORNER_CELLS = 0.4f;
constexpr int SMALLEST_WINDOW = 3;
constexpr int SMALL_WINDOW = 5;

// Whether two objects stand closer than their radii together, in the plane.
bool Overlap(const cObstacleCluster::cObstacle& a, const cObstacleCluster::cObstacle& b)
{
    const cRefTargetEntity* ea = a.mEntity.Get();
    const cRefTargetEntity* eb = b.mEntity.Get();
    // A handle that no longer leads to an entity overlaps nothing, so its object is never the
    // reason for a merge.
    if (!ea || !eb)
        return false;
    const float dx = ea->GetPosition().x - eb->GetPosition().x;
    const float dy = ea->GetPosition().y - eb->GetPosition().y;
    const float reach = a.mRadius + b.mRadius;
    // Comparing squares avoids a root. Radii 30 and 40 reach 70, so objects 30 and 40 apart on the
    // axes overlap, 4900 against 2500; objects that exactly touch do not.
    return reach * reach > dx * dx + dy * dy;
}

// Our terrain keeps world heights in its samples: it stands on its lowest one.
float TerrainFloor(const VTerrainSectorManager& terrain)
{
    // Needs a terrain with at least one sample, which Generate ensures by checking HasGrid before
    // it calls this.
    float floor = terrain.GetSample(0, 0);
    for (int y = 0; y < terrain.GetSampleCountY(); ++y)
        for (int x = 0; x < terrain.GetSampleCountX(); ++x)
            floor = std::min(floor, terrain.GetSample(x, y));
    return floor;
}

// Fits the sector's box to the object's circle. With first set the old box is overwritten,
// otherwise it can only grow; an object without an entity leaves it untouched.
void Enclose(cObstacleCluster& sector, const cObstacleCluster::cObstacle& object, bool first)
{
    const cRefTargetEntity* entity = object.mEntity.Get();
    if (!entity)
        return;
    const VisVector_cl p = entity->GetPosition();
    const float r = object.mRadius;
    if (first)
    {
        sector.mMinX = p.x - r;
        sector.mMinY = p.y - r;
        sector.mMaxX = p.x + r;
        sector.mMaxY = p.y + r;
        return;
    }
    sector.mMinX = std::min(sector.mMinX, p.x - r);
    sector.mMinY = std::min(sector.mMinY, p.y - r);
    sector.mMaxX = std::max(sector.mMaxX, p.x + r);
    sector.mMaxY = std::max(sector.mMaxY, p.y + r);
}
}

bool cHeightMap::Generate()
{
    // The obstacles go before any check, so a call that returns false keeps the old samples but no
    // sectors.
    mSectors.clear();
    const VTerrainSectorManager* terrain = VisScene_cl::Get().GetTerrain();
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    if (!mission)
        return false;
    std::vector<const cAiArea*> areas;
    for (int i = 0; i < GetChildCount(); ++i)
        if (const auto* area = dynamic_cast<const cAiArea*>(GetChild(i)))
        {
            if (static_cast<int>(areas.size()) < MAX_AREAS)
                areas.push_back(area);
            else
                DebugLog("Height map %s: area %s beyond the first %d is not baked", GetObjectKey(), area->GetObjectKey(),
                         MAX_AREAS);
        }
    // The mission looks its water up again by name; the height map starts below it.
    mission->SetWaterName("Ocean");
    // Read only after the name is set, since that lookup decides whether the water height counts.
    const bool waterFound = mission->mWaterHeightValid;
    float baseHeight = mission->GetWaterHeight() - BASE_BELOW_WATER;
    // A detail of zero or less must stop here, because the sector size is divided by it below.
    if (!terrain || !terrain->HasGrid() || mDetailInSector <= 0)
        return false;
    // The editor's value is any int: two ints multiply within 64 bits, but the two sides of
    // the grid may not, so each is held to the limit before they are.
    const int64_t width = static_cast<int64_t>(terrain->GetSectorCountX()) * mDetailInSector;
    const int64_t height = static_cast<int64_t>(terrain->GetSectorCountY()) * mDetailInSector;
    // Dividing the limit instead of multiplying the sides keeps the test from overflowing. With
    // 3072 cells one way there are 3073 samples, and 16777216 / 3073 allows at most 5459 samples
    // the other way.
    if (width < 1 || height < 1 || width + 1 > MAX_SAMPLES || height + 1 > MAX_SAMPLES / (width + 1))
    {
        DebugLog("Height map %s: %lld x %lld cells are more than it holds", GetObjectKey(), static_cast<long long>(width),
                 static_cast<long long>(height));
        return false;
    }
    // Without water the terrain's own floor is the base, so ground below zero keeps its depth.
    if (!waterFound)
        baseHeight = TerrainFloor(*terrain);
    const float cellX = terrain->GetSectorSize() / static_cast<float>(mDetailInSector);
    const float cellY = cellX;
    const float originX = terrain->GetOriginX();
    const float originY = terrain->GetOriginY();
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    const size_t rows = static_cast<size_t>(h) + 1;
    std::vector<uint16_t> samples((static_cast<size_t>(w) + 1) * rows);
    // Heights stay floats until every area has been applied, so rounding to sample steps happens
    // once per point.
    std::vector<float> heights(samples.size());
    for (int ix = 0; ix <= w; ++ix)
        for (int iy = 0; iy <= h; ++iy)
        {
            const VisVector_cl point(static_cast<float>(ix) * cellX + originX, static_cast<float>(iy) * cellY + originY,
                                     0.0f);
            float ground = 0.0f;
            // A point for which the terrain gives no height counts as ground at 0.
            if (!terrain->GetHeightAtWorldPos(point, ground))
                ground = 0.0f;
            // The point is tested at the area's own height, so the ground level there plays no
            // part. An area only lifts the ground to its height and never lowers it; where areas
            // overlap, the highest wins.
            for (const cAiArea* area : areas)
                if (area->IsInside(VisVector_cl(point.x, point.y, area->GetPosition().z)) &&
                    !(ground > area->GetPosition().z))
                    ground = area->GetPosition().z;
            heights[static_cast<size_t>(ix) * rows + static_cast<size_t>(iy)] = ground + mHeightAddon;
        }
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = QuantiseHeight(heights[i], baseHeight);
    // Must come before the objects pass, which reads the inverse cell sizes, the base height and
    // the samples from the members.
    if (!SetGrid(w, h, cellX, cellY, originX, originY, baseHeight, std::move(samples)))
        return false;
    if (mType != TYPE_TREES_AND_SMALL_BUILDINGS)
        return true;

    const cHeightMapRegistry* list = cHeightMapRegistry::Instance();
    std::vector<float> extra(mSamples.size(), 0.0f);
    for (const cEntityHandle& handle : list ? list->mEntities : std::vector<cEntityHandle>{})
    {
        const auto* entity = dynamic_cast<const cBaseEntity*>(handle.Get());
        if (!entity)
            continue;
        VisVector_cl boxMin;
        VisVector_cl boxMax;
        cEntityDestruction::GetWorldBoundingBox(*entity, boxMin, boxMax);
        const float cx = (boxMin.x + boxMax.x) * 0.5f;
        const float cy = (boxMin.y + boxMax.y) * 0.5f;
        const float cz = (boxMin.z + boxMax.z) * 0.5f;
        // Lies a twentieth of the box's height above its real top: a box from 0 to 100 gives 55 +
        // 50 = 105.
        const float top = (boxMax.z - boxMin.z) * TOP_SHARE + cz;
        const float sizeX = boxMax.x - boxMin.x;
        const float sizeY = boxMax.y - boxMin.y;
        // Sides of 100 and 200 give 70 + 60 = 130. The floor of 0.35 cells keeps a thin object
        // from shrinking to nothing on a coarse grid.
        const float radius = std::max(SMALLER_SIDE_SHARE * std::min(sizeX, sizeY) + LARGER_SIDE_SHARE * std::max(sizeX, sizeY),
                                      SMALLEST_RADIUS_CELLS * cellX);
        const float lowX = (cx - radius - originX) * mInvCellSizeX;
        const float lowY = (cy - radius - originY) * mInvCellSizeY;
        const float highX = (cx + radius - originX) * mInvCellSizeX;
        const float highY = (cy + radius - originY) * mInvCellSizeY;
        // Rejects objects reaching outside the grid and boxes that are not finite before the casts
        // to int, which would be undefined for such values. It also keeps the first index within
        // 0..w and 0..h.
        if (!std::isfinite(lowX + lowY + highX + highY) || lowX < 0.0f || lowY < 0.0f || highX >= w + 1.0f ||
            highY >= h + 1.0f)
            continue;
        const int ix0 = static_cast<int>(lowX);
        const int iy0 = static_cast<int>(lowY);
        // At least three samples a side, cut off at the last one. With w = 48 and a first index of
        // 47 only samples 47 and 48 remain.
        const int nx = std::min(std::max(static_cast<int>(2.0f * radius / cellX) + 1, SMALLEST_WINDOW), w - ix0 + 1);
        const int ny = std::min(std::max(static_cast<int>(2.0f * radius / cellY) + 1, SMALLEST_WINDOW), h - iy0 + 1);
        const float grow = std::max(cellX, cellY);
        // In a window under five samples on either side every sample counts as covered, as the box
        // test could miss a small object between samples.
        const bool small = nx < SMALL_WINDOW || ny < SMALL_WINDOW;
        // Keeps an object listed twice from being recorded twice.
        bool recorded = false;
        for (const cObstacleCluster& sector : mSectors)
            for (const cObstacleCluster::cObstacle& object : sector.mObjects)
                recorded = recorded || object.mEntity == handle;
        for (int ix = ix0; ix < ix0 + nx; ++ix)
            for (int iy = iy0; iy < iy0 + ny; ++iy)
            {
                const float x = static_cast<float>(ix) * cellX + originX;
                const float y = static_cast<float>(iy) * cellY + originY;
                bool covered = small;
                // The sample itself, then four points 0.4 cells off it diagonally; one of them
                // within the grown box is enough.
                const float offsets[5][2] = {{0, 0}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
                for (int k = 0; k < 5 && !covered; ++k)
                {
                    const float px = x + offsets[k][0] * CORNER_CELLS * cellX;
                    const float py = y + offsets[k][1] * CORNER_CELLS * cellY;
                    covered = px >= boxMin.x - grow && px <= boxMax.x + grow && py >= boxMin.y - grow &&
                              py <= boxMax.y + grow && cz >= boxMin.z - grow && cz <= boxMax.z + grow;
                }
                if (!covered)
                    continue;
                const size_t index = static_cast<size_t>(ix) * rows + static_cast<size_t>(iy);
                // Measured from the baked ground, which already holds the full height addon; half
                // of it is added again here.
                float rise = top - (mBaseHeight + mSamples[index] * SAMPLE_STEP) + mHeightAddon * 0.5f;
                if (!(rise > 0.0f))
                    continue;
                // With a limit of 100, a top at 400 over ground at 250 would rise 150: the sample
                // gets 100 and the object becomes an obstacle with its true top.
                if (rise > mObstacleMaxAddon)
                {
                    rise = mObstacleMaxAddon;
                    if (!recorded)
                    {
                        recorded = true;
                        cObstacleCluster sector;
                        cObstacleCluster::cObstacle object;
                        object.mEntity = handle;
                        object.mRadius = radius + OBSTACLE_MARGIN;
                        object.mTop = top;
                        sector.mObjects.push_back(object);
                        Enclose(sector, object, true);
                        mSectors.push_back(std::move(sector));
                    }
                }
                // Overlapping objects do not add up; the largest rise wins. The samples stay
                // unchanged until the loop ends, so the order of the list does not matter.
                extra[index] = std::max(extra[index], rise);
            }
    }
    for (size_t i = 0; i < mSamples.size(); ++i)
        if (extra[i] > 0.0f)
            mSamples[i] = QuantiseHeight(mBaseHeight + mSamples[i] * SAMPLE_STEP + extra[i], mBaseHeight);
    MergeObstacleClusters();
    return true;
}

void cHeightMap::MergeObstacleClusters()
{
    // Once p moves on, no later sector overlaps it, so sectors joined afterwards cannot touch an
    // earlier one and one sweep is enough.
    for (size_t p = 0; p < mSectors.size(); ++p)
    {
        size_t q = p + 1;
        while (q < mSectors.size())
        {
            bool overlaps = false;
            for (const cObstacleCluster::cObstacle& a : mSectors[p].mObjects)
                for (const cObstacleCluster::cObstacle& b : mSectors[q].mObjects)
                    overlaps = overlaps || Overlap(a, b);
            if (!overlaps)
            {
                ++q;
                continue;
            }
            // Appending to sector p leaves this reference valid, since q is always another sector.
            // The erase has to wait until all objects are copied.
            for (const cObstacleCluster::cObstacle& moved : mSectors[q].mObjects)
            {
                mSectors[p].mObjects.push_back(moved);
                Enclose(mSectors[p], moved, false);
            }
            mSectors.erase(mSectors.begin() + static_cast<std::ptrdiff_t>(q));
            // The grown sector may now reach one that was passed over before. If A meets only C
            // and C meets B, B is found on this second look.
            q = p + 1;
        }
    }
}

void cHeightMap::OnDeserializationCallback()
{
    // A loaded map starts hidden, whatever the editor showed when it was saved.
    mDisplayHeightmap = false;
    for (const cPendingObstacle& pending : mPendingObstacles)
    {
        // Indices that no longer fit the sectors are skipped.
        if (pending.mSector >= mSectors.size() || pending.mObject >= mSectors[pending.mSector].mObjects.size())
            continue;
        auto* entity = dynamic_cast<cRefTargetEntity*>(pending.mRef.Resolve(cRefTargetEntity::GetClassTypeId()));
        cObstacleCluster::cObstacle& object = mSectors[pending.mSector].mObjects[pending.mObject];
        // A reference to nothing, or to what is no game entity, is the empty handle.
        object.mEntity = entity ? cEntityHandle(entity) : cEntityHandle(-1, -1);
    }
    // With this list empty and the display flag off, WantsDeserializationCallback answers false.
    mPendingObstacles.clear();
    // Each sector's box comes from its objects' places, now that they are known.
    for (cObstacleCluster& sector : mSectors)
        for (size_t i = 0; i < sector.mObjects.size(); ++i)
            Enclose(sector, sector.mObjects[i], i == 0);
}
