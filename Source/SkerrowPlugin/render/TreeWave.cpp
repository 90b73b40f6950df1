/*
 * Makes trees sway around chosen units. TreeWave_RenderPass works out the detail bands from the
 * active camera, then calls TreeWave_Apply for the first player's unit and for each listed entity,
 * and finally updates the tree components. TreeWave_Apply finds trees through the unit registry's
 * grid, and the radius set by TreeWave_SetRadius is shared by all these calls.
 */
#include "render/TreeWave.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitRegistry.h"
#include "states/cSplitScreenState.h"
#include "entities/cSpatialGrid.h"
#include "mission/cMission.h"
#include "player/cGameCamera.h"
#include "player/cPlayer.h"
#include "render/cTree.h"
#include "render/cTreeClass.h"
#include "render/cTreeComponent.h"

#include "Vision/IVTimer.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cmath>

namespace
{
float gTreeWaveRadius = TREE_WAVE_DEFAULT_RADIUS;
}

bool TreeWave_SetRadius(float radius)
{
    if (!std::isfinite(radius))
        return false;
    gTreeWaveRadius = radius < 0.0f ? 0.0f : radius;
    return true;
}

int TreeWave_Apply(const cRefTargetEntity* unit, float timeSeconds)
{
    if (!unit)
        return 0;
    // The life check concerns AI units alone; an entity of another type goes on to the search.
    if (const auto* aiUnit = dynamic_cast<const cAiUnit*>(unit); aiUnit && aiUnit->GetLifeState() != 0)
        return 0;
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    cSpatialGrid* grid = registry ? registry->GetTreeGrid() : nullptr;
    if (!grid)
        return 0;
    const VisVector_cl position = unit->GetPosition();
    cSpatialGrid::cQueryResult found;
    (void)grid->CollectInRadius(position, gTreeWaveRadius, found.mHandles, found.mCount,
                                  cSpatialGrid::cQueryResult::CAPACITY, TREE_WAVE_MAX_TREES);
    int bent = 0;
    for (int i = 0; i < found.mCount; ++i)
    {
        // A handle that gives no tree, or a tree hidden by an empty bitmask, is passed over and
        // not counted.
        auto* tree = dynamic_cast<cTree*>(found.mHandles[i].Get());
        const cTreeClass* treeClass = tree ? tree->GetTreeClass() : nullptr;
        if (!tree || tree->GetVisibleBitmask() == 0 || !treeClass)
            continue;
        const VisVector_cl d = tree->GetPosition() - position;
        // The smaller of the two distances decides: with a radius of 1500 and a wind distance of
        // 800, a tree offset by (600, 800, 0) is 1000 away and stays still.
        if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) > treeClass->mWindDistance)
            continue;
        const float degrees = tree->Bend(*unit, timeSeconds);
        // Several units may reach one tree in a pass, and the record keeps the strongest bend: 3
        // degrees and then 5 leave 5.
        if (cTreeComponent* record = tree->GetTreeComponent())
            record->mBendDegrees = std::max(record->mBendDegrees, degrees);
        ++bent;
    }
    return bent;
}

void TreeWave_RenderPass(const cSplitScreenState& play)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    cMission* mission = game.GetMission();
    const cGameCamera* camera = mission ? mission->mActiveCamera : nullptr;
    if (!camera)
        return;
    TreeComponents_ComputeBands(camera->GetPosition(), false);
    const float now = Vision::GetTimer() ? Vision::GetTimer()->GetTime() : 0.0f;
    if (cPlayer* player = game.GetPlayer(0))
        (void)TreeWave_Apply(player->GetControlledUnit(), now);
    for (int row = 0; row < play.GetTreeWaveCount(); ++row)
        (void)TreeWave_Apply(play.GetTreeWaveHandle(row).Get(), now);
    tComponentManager2<cTreeComponent>::Instance().UpdateAll(0.0f);
}
