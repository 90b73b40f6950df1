#include "entities/cPathTool.h"

#include "SkerrowModule.h"
#include "core/DebugLog.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/Vision.h"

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
constexpr cModelSet MODEL_SETS[cPathTool::MODEL_SET_COUNT] = {
    {NONE_SET, static_cast<int>(std::size(NONE_SET))},
    {RAILROAD_SET, static_cast<int>(std::size(RAILROAD_SET))},
    {ROAD_SET, static_cast<int>(std::size(ROAD_SET))}};

// Rotation as nine floats row by row, position as four, model index as one integer.
constexpr size_t SEGMENT_BYTES = 9 * 4 + 4 * 4 + 4;

bool IsFinite(const VisVector_cl& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

[[nodiscard]] bool ReadSegment(VArchive& archive, cPathTool::cSegment& segment)
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            float value = 0.0f;
            if (!archive.ReadFloat(value) || !std::isfinite(value))
                return false;
            segment.mRotation(row, column) = value;
        }
    int32_t modelIndex = 0;
    if (!archive.ReadVector(segment.mPosition) || !IsFinite(segment.mPosition) || !archive.ReadS32(modelIndex))
        return false;
    segment.mModelIndex = modelIndex;
    return true;
}
}

int cPathTool::GetModelSetSize(int modelSet)
{
    if (modelSet < 0 || modelSet >= MODEL_SET_COUNT)
        return 0;
    return MODEL_SETS[modelSet].mCount;
}

const char* cPathTool::GetModelFile(int modelSet, int index)
{
    if (index < 0 || index >= GetModelSetSize(modelSet))
        return nullptr;
    return MODEL_SETS[modelSet].mEntries[index].mModelFile;
}

void cPathTool::Serialize(VArchive& archive)
{
    cRefTargetEntity::Serialize(archive);
    if (archive.IsSaving())
    {
        archive << mPathKey << static_cast<int32_t>(mModelSet) << mError << static_cast<int32_t>(mSegments.size());
        for (const cSegment& segment : mSegments)
        {
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 3; ++column)
                    archive << segment.mRotation(row, column);
            archive << segment.mPosition << static_cast<int32_t>(segment.mModelIndex);
        }
        return;
    }

    if (archive.HasError())
        return;
    VString pathKey;
    int32_t modelSet = 0;
    float error = 0.0f;
    int32_t segmentCount = 0;
    archive >> pathKey >> modelSet >> error >> segmentCount;
    if (archive.HasError())
        return;
    if (modelSet < 0 || modelSet >= MODEL_SET_COUNT || !std::isfinite(error) || segmentCount < 0 ||
        static_cast<uint64_t>(segmentCount) * SEGMENT_BYTES > archive.GetRemaining())
    {
        DebugLog("Road tool %s: broken record (model set %d, tolerance %g, %d segments)", GetObjectKey(), modelSet,
                 error, segmentCount);
        archive.SetError();
        return;
    }
    std::vector<cSegment> segments(static_cast<size_t>(segmentCount));
    for (cSegment& segment : segments)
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
    mModelSet = modelSet;
    mError = error;
    mSegments = std::move(segments);
    if (!Vision::IsInEditor())
        mRecalculate = 1;
}
