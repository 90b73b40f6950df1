#pragma once

// The mesh manager as the game flow sees it before background preloading exists.
class cMeshManager
{
public:
    static void Step();
};
