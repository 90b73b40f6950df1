#pragma once
#include <cstdint>
#include <vector>

#include "Vision/VSmartPtr.h"
#include "Vision/VString.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisPath_cl.h"
#include "Vision/VisVector_cl.h"
#include "entities/cRefTargetEntity.h"

// The road tool: lines an engine path with track or road segment models from a fixed
// model set. The scene owns the tool; the level keeps the segments it placed.
class cPathTool : public cRefTargetEntity
{
    V_DECLARE_DYNCREATE(cPathTool)
    V_DECLARE_VARTABLE(cPathTool)

public:
    // Model sets, the index the editor's enumeration stores.
    static constexpr int MODEL_SET_NONE = 0;
    static constexpr int MODEL_SET_RAILROAD = 1;
    static constexpr int MODEL_SET_ROAD = 2;
    static constexpr int MODEL_SET_COUNT = 3;

    // A rebuild that does not get along the path ends after this many segments.
    static constexpr int MAX_SEGMENTS = 1001;

    cPathTool() = default;
    ~cPathTool() override;

    // The reference target's record, then the path key, model set, tolerance and the placed
    // segments. Saving rebuilds first, so the record matches the path; outside the editor a
    // loaded tool rebuilds once more at initialisation.
    void Serialize(VArchive& archive) override;
    void InitFunction() override;
    // Rebuilds now and then while the level designer asks for it.
    void EditorThinkFunction() override;

    // Lines the named path with the set's segments, replacing those placed before; without
    // the path the placed segments stay.
    void RebuildModels();
    // The path parameter between from and to whose point lies nearest the target, found in
    // at most the given number of halving passes.
    [[nodiscard]] float FindPathPosNear(const VisVector_cl& target, float tolerance, int iterations, float from,
                                        float to) const;

    // Entries of a model set; 0 for a set outside the table.
    static int GetModelSetSize(int modelSet);
    // The model file of an entry; null for none or an index outside the set.
    static const char* GetModelFile(int modelSet, int index);
    // Length of an entry's segment; 0 outside the set.
    static float GetModelLength(int modelSet, int index);

    int GetPlacedModelCount() const { return static_cast<int>(mPlacedModels.size()); }
    VisBaseEntity_cl* GetPlacedModel(int index) const;   // null outside the list
    int GetPlacedModelIndex(int index) const;            // -1 outside the list

    VString mPathKey;
    int mModelSet = MODEL_SET_NONE;
    float mError = 1.0f;           // how far a segment's end may miss the path
    int mRecalculate = 0;

    VSmartPtr<VisPath_cl> mPath;
    int mDirty = 1;                // a rebuild is due even without mRecalculate
    float mRebuildTimer = 2.0f;    // seconds of editor ticks to the next rebuild

private:
    void ReleasePlacedModels();
    void PlaceModel(const VisVector_cl& position, const VisMatrix3x3_cl& rotation, int modelIndex,
                    uint32_t visibleMask);
    void ApplyEditorVisibility();

    std::vector<VisBaseEntity_cl*> mPlacedModels;     // ours to free, in path order
    std::vector<int> mPlacedModelIndices;
};
