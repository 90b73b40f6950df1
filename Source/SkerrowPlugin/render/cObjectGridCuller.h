#pragma once
#include "render/cObjectGrid.h"

#include "Vision/VisVector_cl.h"

#include <cstdint>
#include <memory>

class cRefTargetEntity;

// Takes the small static entities of cells far beyond the level's far clip out of the
// engine's visibility zones, a slice of cells per step, and puts them back as their cell
// comes near the camera again. One instance; it holds a grid only while a level runs.
class cObjectGridCuller
{
public:
    static constexpr uint32_t SLICE_CELLS = 192;
    static constexpr uint32_t SLICE_CELLS_OVERLAY_HIDDEN = 256;
    static constexpr float CAMERA_JUMP_SQ = 300.0f * 300.0f;   // beyond it every cell is looked at
    static constexpr float FAR_FACTOR = 1.25f;
    static constexpr float LARGE_MODEL_SIZE = 400.0f;          // models this size or larger stay
    static constexpr float NO_MODEL_SIZE = 200.0f;

    static cObjectGridCuller& Instance();

    // The level's grid from its corners, with every unattached static base entity and
    // indestructible static that has a model or is loading one. An earlier grid goes first.
    void Build(const VisVector_cl& minCorner, const VisVector_cl& maxCorner);
    // One step's slice of cells, or all of them.
    void Update(bool allCells);
    // No cell keeps the entity afterwards.
    void Remove(const cRefTargetEntity& entity);
    void Destroy();

    cObjectGrid* GetGrid() const { return mGrid.get(); }
    uint32_t GetNextCell() const { return mNextCell; }
    const VisVector_cl& GetCameraPosition() const { return mCameraPosition; }

private:
    cObjectGridCuller() = default;
    void UpdateCell(cObjectGridCell& cell, const VisVector_cl& camera, float farLimit);

    std::unique_ptr<cObjectGrid> mGrid;
    uint32_t mNextCell = 0;
    VisVector_cl mCameraPosition{0.0f, 0.0f, 0.0f, 0.0f};
};

// What the mission, the play state and the static entities call.
void ObjectGrid_Build(const VisVector_cl& minCorner, const VisVector_cl& maxCorner);
void ObjectGrid_Update(bool allCells);
void ObjectGrid_Remove(const cRefTargetEntity* entity);
void ObjectGrid_Destroy();
