#pragma once
#include "Vision/VisVector_cl.h"
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"

#include <cstdint>

class cTree;

// A tree's record in the "Tree" manager: its cell in the unit registry's tree grid, its
// detail band and the bend the last rendered frame gave it. No update group: the play
// state's render pass computes the bands and applies them.
struct cTreeComponent : tComponentRecord2<cTree>
{
    static constexpr eComponentGroup UPDATE_GROUP = eComponentGroup::NONE;
    static constexpr uint32_t CAPACITY = 4096;
    static constexpr int NO_BAND = -1;

    int32_t mGridCell[2] = {-1, -1};
    int32_t mLodBand = NO_BAND;
    float mFarDistanceSq = 0.0f;        // 0: the tree has no far clip
    VisVector_cl mPosition;
    float mBendDegrees = 0.0f;          // largest bone turn of this frame

    // Takes the owner out of its grid cell, so no cell lists a tree without a record.
    void OnClear();
    // Band -1 hides the tree; the others show it at that level of detail.
    void Update(float dtSeconds);
};

extern template class tComponentManager2<cTreeComponent>;

// Level start: every record's owner into the tree grid's cell of its position, with its far
// clip and position noted.
void TreeComponents_PlaceInGrid();
// The detail band of every active record from its squared distance to the point: 2 within
// 5000, 1 within 9000, 0 within the tree's far clip, else -1. keepLarger keeps the larger
// of the stored and the new band. The bends of the frame start at 0.
void TreeComponents_ComputeBands(const VisVector_cl& reference, bool keepLarger);
// The band distances, squared.
constexpr float TREE_BAND_NEAR_SQ = 25000000.0f;
constexpr float TREE_BAND_MIDDLE_SQ = 81000000.0f;
[[nodiscard]] int TreeComponents_BandFor(float distanceSq, float farDistanceSq);
