#pragma once

#include "Vision/IVisPlugin_cl.h"

// The game plug-in as the engine sees it.
class SkerrowPlugin_cl : public IVisPlugin_cl
{
public:
    void InitPlugin() override;
    void DeInitPlugin() override;
    const char* GetPluginName() override { return "SkerrowPlugin"; }
};

IVisPlugin_cl* GetEnginePlugin();
IVisPlugin_cl* GetEnginePlugin_SkerrowPlugin();
