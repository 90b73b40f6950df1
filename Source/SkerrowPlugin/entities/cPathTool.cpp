/*
 * Lines a path with straight segment models, walking along it by a parameter that runs from 0 to
 * 1. For each segment RebuildModels projects the model's end ahead of the start, lets
 * FindPathPosNear find the closest path position and goes on from there. PlaceModel creates the
 * entities and records them in two parallel lists, which ReleasePlacedModels clears before new
 * ones are laid. Serialize stores the placed result and checks a loaded record before replacing
 * anything. EditorThinkFunction repeats the rebuild on a tick timer while one is wanted.
 */
#include "entities/cPathTool.h"

#include "SkerrowModule.h"
#include "core/DebugLog.h"

#include "Vision/VArchive.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cmath>
#include <iterator>

V_IMPLEMENT_SERIAL(cPathTool, cRefTargetEntity, 0, &gSkerrowModule)
V_START_VAR_TABLE(cPathTool, cRefTargetEntity, "cPathTool", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_VSTRING(cPathTool, mPathKey, "A felhasznalando path EntityKey-je", "", 0, nullptr)
    V_DEFINE_VAR_ENUM(cPathTool, mModelSet, "mModelSet", "None", "None,Railroad,Road", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cPathTool, mError, "mError", "1.0", 0, nullptr)
    V_DEFINE_VAR_BOOL(cPathTool, mRecalculate, "mRecalculate", "FALSE", 0, nullptr)
V_END_VAR_TABLE

namespace
{
struct cModelSetEntry
{
    float mStartX;                 // segment start and end along its own x axis
    float mEndX;
    const char* mModelFile;
};

// Railroad from the longest segment down, road from the shortest up: the order they are tried in.
constexpr cModelSetEntry NONE_SET[] = {{0.0f, 0.0f, nullptr}};
// Saved levels store a segment's index in this array, so a new order would change which model an
// older record loads as well as the order of trying.
constexpr cModelSetEntry RAILROAD_SET[] = {
    {0.0f, 800.0f, "data/level/asset/objects/track6.Model"}, {0.0f, 400.0f, "data/level/asset/objects/track5.Model"},
    {0.0f, 320.0f, "data/level/asset/objects/track4.Model"}, {0.0f, 240.0f, "data/level/asset/objects/track3.Model"},
    {0.0f, 160.0f, "data/level/asset/objects/track2.Model"}, {0.0f, 80.0f, "data/level/asset/objects/track1.Model"}};
constexpr cModelSetEntry ROAD_SET[] = {{0.0f, 50.0f, "data/level/asset/units/t55_desert.Model"},
                                       {0.0f, 100.0f, "data/level/asset/units/t72_desert.Model"},
                                       {0.0f, 150.0f, "data/level/asset/units/t72_jungle.Model"}};

struct cModelSet
{
    const cModelSetEntry* mEntries;
    int mCount;
};
// Indexed by the MODEL_SET constants, so the order must match them and the names in the editor's
// enumeration.
constexpr cModelSet MODEL_SETS[cPathTool::MODEL_SET_COUNT] = {
    {NONE_SET, static_cast<int>(std::size(NONE_SET))},
    {RAILROAD_SET, static_cast<int>(std::size(RAILROAD_SET))},
    {ROAD_SET, static_cast<int>(std::size(ROAD_SET))}};

// Rotation as nine floats row by row, position as four, model index as one integer.
constexpr size_t SEGMENT_BYTES = 9 * 4 + 4 * 4 + 4;
constexpr uint32_t SEGMENT_VISIBLE_MASK = 1;
constexpr uint32_t ALL_VISIBLE = 0xFFFFFFFFu;
// Seconds of editor ticks between rebuilds; an editor tick counts as one game step.
constexpr float REBUILD_INTERVAL = 1.0f;
constexpr float EDITOR_TICK_SECONDS = 0.05f;

struct cStoredSegment
{
    VisMatrix3x3_cl mRotation;
    VisVector_cl mPosition;
    int32_t mModelIndex = 0;
};

bool IsFinite(const VisVector_cl& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

[[nodiscard]] bool ReadSegment(VArchive& archive, cStoredSegment& segment)
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            float value = 0.0f;
            if (!archive.ReadFloat(value) || !std::isfinite(value))
                return false;
            segment.mRotation(row, column) = value;
        }
    return archive.ReadVector(segment.mPosition) && IsFinite(segment.mPosition) &&
           archive.ReadS32(segment.mModelIndex);
}

// Forward along x, left from the horizontal turn of x, and the world's up. The up axis is
// not tilted with the segment on a slope: track models stay upright.
VisMatrix3x3_cl FrameAlong(const VisVector_cl& forward)
{
    VisVector_cl x = forward;
    x.Normalize();
    VisVector_cl y(x.y, -x.x, 0.0f, 0.0f);
    y.Normalize();
    VisMatrix3x3_cl rotation;
    rotation.SetColumn(0, x);
    rotation.SetColumn(1, y);
    rotation.SetColumn(2, VisVector_cl(0.0f, 0.0f, 1.0f, 0.0f));
    return rotation;
}

VisVector_cl PathPoint(const VisPath_cl& path, float t)
{
    VisVector_cl point;
    if (!path.EvalPoint(t, point))
        return VisVector_cl();
    return point;
}
}

cPathTool::~cPathTool() { ReleasePlacedModels(); }

int cPathTool::GetModelSetSize(int modelSet)
{
    if (modelSet < 0 || modelSet >= MODEL_SET_COUNT)
        return 0;
    return MODEL_SETS[modelSet].mCount;
}

const char* cPathTool::GetModelFile(int modelSet, int index)
{
    // A set outside the table has size 0, so this one test refuses a bad set as well as a bad
    // index.
    if (index < 0 || index >= GetModelSetSize(modelSet))
        return nullptr;
    return MODEL_SETS[modelSet].mEntries[index].mModelFile;
}

float cPathTool::GetModelLength(int modelSet, int index)
{
    if (index < 0 || index >= GetModelSetSize(modelSet))
        return 0.0f;
    const cModelSetEntry& entry = MODEL_SETS[modelSet].mEntries[index];
    return std::fabs(entry.mEndX - entry.mStartX);
}

VisBaseEntity_cl* cPathTool::GetPlacedModel(int index) const
{
    if (index < 0 || index >= GetPlacedModelCount())
        return nullptr;
    return mPlacedModels[static_cast<size_t>(index)];
}

int cPathTool::GetPlacedModelIndex(int index) const
{
    if (index < 0 || index >= GetPlacedModelCount())
        return -1;
    return mPlacedModelIndices[static_cast<size_t>(index)];
}

void cPathTool::Serialize(VArchive& archive)
{
    cRefTargetEntity::Serialize(archive);
    if (archive.IsSaving())
    {
        RebuildModels();
        archive << mPathKey << static_cast<int32_t>(mModelSet) << mError << static_cast<int32_t>(mPlacedModels.size());
        for (size_t i = 0; i < mPlacedModels.size(); ++i)
        {
            const VisMatrix3x3_cl& rotation = mPlacedModels[i]->GetRotationMatrix();
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 3; ++column)
                    archive << rotation(row, column);
            archive << mPlacedModels[i]->GetPosition() << static_cast<int32_t>(mPlacedModelIndices[i]);
        }
        return;
    }

    if (archive.HasError())
        return;
    // Everything is read into locals first, so a record that fails a check leaves the tool's own
    // members and its placed segments as they were.
    VString pathKey;
    int32_t modelSet = 0;
    float error = 0.0f;
    int32_t segmentCount = 0;
    archive >> pathKey >> modelSet >> error >> segmentCount;
    if (archive.HasError())
        return;
    // The count is checked against the bytes left before memory is taken for it: 10 segments need
    // 560 bytes. The negative test comes before the cast, which would turn -1 into a huge number.
    if (modelSet < 0 || modelSet >= MODEL_SET_COUNT || !std::isfinite(error) || segmentCount < 0 ||
        segmentCount > MAX_SEGMENTS || static_cast<uint64_t>(segmentCount) * SEGMENT_BYTES > archive.GetRemaining())
    {
        DebugLog("Road tool %s: broken record (model set %d, tolerance %g, %d segments)", GetObjectKey(), modelSet,
                 error, segmentCount);
        archive.SetError();
        return;
    }
    std::vector<cStoredSegment> segments(static_cast<size_t>(segmentCount));
    for (cStoredSegment& segment : segments)
    {
        if (!ReadSegment(archive, segment) || segment.mModelIndex < 0 ||
            segment.mModelIndex >= GetModelSetSize(modelSet))
        {
            DebugLog("Road tool %s: broken segment record (model index %d in set %d)", GetObjectKey(),
                     segment.mModelIndex, modelSet);
            archive.SetError();
            return;
        }
    }
    mPathKey = pathKey;
    // PlaceModel looks its file up in mModelSet, so the set must be stored before the loop below
    // places anything.
    mModelSet = modelSet;
    mError = error;
    if (!Vision::IsInEditor())
        mRecalculate = 1;
    ApplyEditorVisibility();
    ReleasePlacedModels();
    // The set None names no model: what an older level stored for it is dropped.
    if (modelSet == MODEL_SET_NONE)
        return;
    for (const cStoredSegment& segment : segments)
        PlaceModel(segment.mPosition, segment.mRotation, segment.mModelIndex, ALL_VISIBLE);
}

void cPathTool::ApplyEditorVisibility() { SetVisibleBitmask(Vision::IsInEditor() ? ALL_VISIBLE : 0u); }

void cPathTool::InitFunction()
{
    if (!Vision::IsInEditor())
        mRecalculate = 1;
    ApplyEditorVisibility();
    RebuildModels();
}

void cPathTool::EditorThinkFunction()
{
    if (!mPath)
        mPath = VisScene_cl::Get().SearchPath(mPathKey.AsChar());
    if (!mPath)
        return;
    // In the editor a hidden tool, with mask 0, does not rebuild. Outside it ApplyEditorVisibility
    // itself sets the mask to 0, so the mask is not asked there.
    if ((!mRecalculate && !mDirty) || (Vision::IsInEditor() && GetVisibleBitmask() == 0))
        return;
    // Counted in ticks, not frame time, so a slow editor frame does not rebuild more often.
    mRebuildTimer -= EDITOR_TICK_SECONDS;
    if (mRebuildTimer > 0.0f)
        return;
    // Adding the interval keeps the remainder of the last tick. From its initial 2.0 the timer
    // takes about 40 ticks to the first rebuild and about 20 to each further one.
    mRebuildTimer += REBUILD_INTERVAL;
    RebuildModels();
    mDirty = 0;
}

void cPathTool::ReleasePlacedModels()
{
    if (!mPlacedModels.empty())
    {
        // Only segments the engine still lists are freed: one the world already took is gone.
        VisGame_cl& game = Vision::Game();
        // Only pointer values are compared, so no segment is touched before it is known to be
        // listed. Sorting once makes each of the up to 1001 lookups a binary search.
        std::vector<VisBaseEntity_cl*> listed;
        listed.reserve(static_cast<size_t>(game.GetEntityCount()));
        for (int i = 0; i < game.GetEntityCount(); ++i)
            listed.push_back(game.GetEntity(i));
        std::sort(listed.begin(), listed.end());
        for (VisBaseEntity_cl* segment : mPlacedModels)
            if (std::binary_search(listed.begin(), listed.end(), segment))
                segment->Free();
    }
    mPlacedModels.clear();
    mPlacedModelIndices.clear();
}

void cPathTool::PlaceModel(const VisVector_cl& position, const VisMatrix3x3_cl& rotation, int modelIndex,
                           uint32_t visibleMask)
{
    VisBaseEntity_cl* segment = Vision::Game().CreateEntity("VisBaseEntity_cl", position);
    if (!segment)
        return;
    segment->SetModelFileName(GetModelFile(mModelSet, modelIndex));
    segment->SetRotationMatrix(rotation);
    segment->SetVisibleBitmask(visibleMask);
    // Both lists grow together, so one index names a segment and its model; a failed creation adds
    // to neither.
    mPlacedModels.push_back(segment);
    mPlacedModelIndices.push_back(modelIndex);
}

void cPathTool::RebuildModels()
{
    // Looked up afresh, so a changed mPathKey takes effect here although EditorThinkFunction keeps
    // the path it found.
    mPath = VisScene_cl::Get().SearchPath(mPathKey.AsChar());
    if (!mPath)
        return;
    VisPath_cl& path = *mPath;
    const float length = path.GetLen() < 0.0f ? path.CalcLen() : path.GetLen();
    // Done once the path is known but before the checks below: a missing path keeps the old
    // segments, while the set None or a path without length clears them.
    ReleasePlacedModels();
    // The set None places nothing: its single entry has neither length nor model.
    const int setSize = GetModelSetSize(mModelSet);
    if (mModelSet == MODEL_SET_NONE || setSize == 0 || !(length > 0.0f))
        return;

    // About 30 units stay free at both ends. A path of 300 units is walked from 0.1 to 0.9; at 50
    // units the start 0.6 lies beyond the end 0.4, and nothing is placed.
    const float startStep = length > 30.0f ? 30.0f / length : 0.01f;
    // How far ahead a segment's end is searched for: three lengths of the set's first entry. That
    // is 2400 units for the railroad and 150 for the road, just the length of its longest segment.
    const float window = 3.0f * GetModelLength(mModelSet, 0) / length;
    float t = startStep;
    const float end = 1.0f - startStep;
    if (end <= t)
        return;
    VisMatrix3x3_cl rotation;
    for (int placed = 0;;)
    {
        VisVector_cl start;
        VisVector_cl tangent;
        if (!path.EvalPointAndTangent(t, start, tangent))
            return;
        // A tangent of length 1 or less is not used for a direction; the frame of the segment
        // before is kept.
        if (tangent.GetLength() > 1.0f)
            rotation = FrameAlong(tangent);
        const VisVector_cl forward = rotation.GetColumn(0);

        // The longest segment in trying order whose end still lies on the path; the set's
        // last entry when none does.
        int chosen = setSize - 1;
        for (int i = 0; i < setSize; ++i)
        {
            const VisVector_cl segmentEnd = start + forward * GetModelLength(mModelSet, i);
            const float next = FindPathPosNear(segmentEnd, 1.0f, 16, t, t + window);
            const float miss = PathPoint(path, next).GetDistanceTo(segmentEnd);
            // The first fit wins. Where the 800 unit track misses a bend by 12 and the 400 unit
            // one by 0.5, an mError of 1 takes the 400. The road set tries 50 first, so a longer
            // piece is taken only when that one misses.
            if (miss < mError || i == setSize - 1)
            {
                chosen = i;
                t = next;
                break;
            }
        }

        // The end was tried along the tangent, but the model is laid along the line to the path
        // point really reached, where the next segment starts.
        const VisVector_cl chord = PathPoint(path, t) - start;
        if (chord.GetLength() > 1.0f)
            rotation = FrameAlong(chord);
        PlaceModel(start, rotation, chosen, SEGMENT_VISIBLE_MASK);

        if (++placed >= MAX_SEGMENTS)
        {
            VisError_cl::Get().SystemMessage(
                "cPathTool::EditorThinkFunction: tul sok iteracio (pathPos %f), goto programmer", t);
            return;
        }
        // Tested after placing, so the last segment may reach into the free stretch at the end.
        if (end <= t)
            return;
    }
}

// Closes in from both ends of the range: each pass measures how far both lie from the target and
// moves the farther one. On a straight path of 1000 units with the target at 0.5 and a range of
// 0.2 to 0.6, the low end moves to 0.4, then the high end to 0.5, and the third pass returns 0.5.
float cPathTool::FindPathPosNear(const VisVector_cl& target, float tolerance, int iterations, float from,
                                 float to) const
{
    if (!mPath)
        return from;
    VisPath_cl& path = *mPath;
    const float length = path.GetLen() < 0.0f ? path.CalcLen() : path.GetLen();
    float lo = std::max(from, 0.0f);
    float hi = std::min(to, 1.0f);
    for (int pass = 0; pass < iterations; ++pass)
    {
        const bool lastPass = pass == iterations - 1;
        const float distanceLo = PathPoint(path, lo).GetDistanceTo(target);
        const float distanceHi = PathPoint(path, hi).GetDistanceTo(target);
        const float half = (hi - lo) * 0.5f;
        // Each pass moves the far end in by the share of the gap its distance accounts for.
        if (distanceLo > distanceHi)
        {
            if (distanceHi < tolerance || lastPass)
                return hi;
            // The step is the distance turned into path parameter, at most half the gap. When both
            // ends have met, half is 0, the comparison fails and the division is not reached.
            lo = distanceLo < half * length ? lo + (distanceLo / (half * length)) * half : lo + half;
        }
        else
        {
            if (distanceLo < tolerance || lastPass)
                return lo;
            hi = distanceHi < half * length ? hi - (distanceHi / (half * length)) * half : hi - half;
        }
    }
    // Reached only when no passes were asked for, since the last pass returns the nearer end.
    return lo;
}
