#include "render/cMeshManager.h"

#include "Vision/VRecorder.h"

void cMeshManager::Step() { VRecorder::Record("MeshManager::Step"); }
