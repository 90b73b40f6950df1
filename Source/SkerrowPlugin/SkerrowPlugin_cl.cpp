#include "SkerrowPlugin_cl.h"

#include "MyGameManager.h"

namespace
{
SkerrowPlugin_cl gPlugin;
}

void SkerrowPlugin_cl::InitPlugin() { MyGameManager::GlobalManager().OneTimeInit(); }
void SkerrowPlugin_cl::DeInitPlugin() { MyGameManager::GlobalManager().OneTimeDeInit(); }

IVisPlugin_cl* GetEnginePlugin() { return &gPlugin; }
IVisPlugin_cl* GetEnginePlugin_SkerrowPlugin() { return &gPlugin; }
