#pragma once

#include "Vision/IVisPlugin_cl.h"
#include "Vision/VisParticleGroup_cl.h"

class VModule;

// The game plug-in as the engine sees it: one static object, initialised once
// per engine start.
class SkerrowPlugin_cl : public IVisPlugin_cl
{
public:
    void InitPlugin() override;
    void DeInitPlugin() override;
    const char* GetPluginName() override { return "SkerrowPlugin"; }
};

// Draws far particle groups first; among groups at about the same distance, the
// lower priority value first.
class MySorter : public IVisParticleGroupSorter_cl
{
public:
    static constexpr int MAX_GROUPS = 32768;

    // Groups past MAX_GROUPS keep their places after the sorted ones.
    void SortParticleGroups(int count, VisParticleGroup_cl** groups) override;
    // The order key of one group seen from the camera.
    static int SortKey(const VisParticleGroup_cl& group, const VisVector_cl& cameraPosition);
};

VModule& GetSkerrowModule();
IVisPlugin_cl* GetEnginePlugin();
IVisPlugin_cl* GetEnginePlugin_SkerrowPlugin();
