/*
 * Keeps the grid cell, viewing distance and detail band of the tree records.
 * TreeComponents_PlaceInGrid has to run before TreeComponents_ComputeBands, because bands are
 * measured from the position and far clip it notes in the record, not from the tree itself. Update
 * then hands the stored band to the tree, and OnClear takes the tree out of the grid again.
 */
#include "render/cTreeComponent.h"

#include "MyGameManager.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/cSpatialGrid.h"
#include "render/cTree.h"

template class tComponentManager2<cTreeComponent>;

namespace
{
cSpatialGrid* TreeGrid()
{
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    return registry ? registry->GetTreeGrid() : nullptr;
}

constexpr int RECORDS_PER_LOADING_REFRESH = 100;

// The manager hands out its array read-only; a record is written through its handle.
cTreeComponent& Writable(tComponentManager2<cTreeComponent>& manager, const cTreeComponent& record)
{
    return *manager.Find(record.mIndex, record.mSerial);
}
}

void cTreeComponent::OnClear()
{
    // A negative cell means the tree is in no cell; the reset below makes a second call do
    // nothing.
    if (mGridCell[0] < 0 || !mOwner)
        return;
    if (cSpatialGrid* grid = TreeGrid())
        grid->LeaveCell(mOwner, mGridCell);
    mGridCell[0] = mGridCell[1] = -1;
}

void cTreeComponent::Update(float)
{
    if (mOwner)
        mOwner->ShowAtBand(mLodBand);
}

int TreeComponents_BandFor(float distanceSq, float farDistanceSq)
{
    if (distanceSq <= TREE_BAND_NEAR_SQ)
        return 2;
    if (distanceSq <= TREE_BAND_MIDDLE_SQ)
        return 1;
    // The far clip counts only beyond 9000. At distance 10000 (squared 100000000) a far clip of
    // 12000 gives band 0 and one of 9500 gives -1; a far clip of 0 has no limit.
    if (farDistanceSq <= 0.0f || distanceSq <= farDistanceSq)
        return 0;
    return cTreeComponent::NO_BAND;
}

void TreeComponents_PlaceInGrid()
{
    auto& manager = tComponentManager2<cTreeComponent>::Instance();
    cSpatialGrid* grid = TreeGrid();
    const tComponentArray<cTreeComponent>& records = manager.GetRecords();
    for (uint32_t pos = 0; pos < records.GetCount(); ++pos)
    {
        if (records.At(pos).mIndex < 0)
            continue;
        cTreeComponent& record = Writable(manager, records.At(pos));
        cTree* tree = record.mOwner;
        if (!tree)
            continue;
        const VisVector_cl position = tree->GetPosition();
        if (grid)
            grid->UpdateCell(tree, position, record.mGridCell);
        const float farClip = tree->GetFarClipDistance();
        record.mFarDistanceSq = farClip * farClip;
        record.mPosition = position;
        if (record.mIndex % RECORDS_PER_LOADING_REFRESH == 0)
            MyGameManager::GlobalManager().RefreshLoadingScreen(true);
    }
}

void TreeComponents_ComputeBands(const VisVector_cl& reference, bool keepLarger)
{
    auto& manager = tComponentManager2<cTreeComponent>::Instance();
    const tComponentArray<cTreeComponent>& records = manager.GetRecords();
    for (uint32_t pos = records.GetFirstActive(); pos < records.GetCount(); ++pos)
    {
        if (records.At(pos).mIndex < 0)
            continue;
        cTreeComponent& record = Writable(manager, records.At(pos));
        const float dx = record.mPosition.x - reference.x;
        const float dy = record.mPosition.y - reference.y;
        const float dz = record.mPosition.z - reference.z;
        const int band = TreeComponents_BandFor(dx * dx + dy * dy + dz * dz, record.mFarDistanceSq);
        // Lets several reference points share one result: a stored 1 survives a new 0, so the
        // nearest point decides.
        record.mLodBand = keepLarger && record.mLodBand > band ? record.mLodBand : band;
        record.mBendDegrees = 0.0f;
    }
}
