#pragma once

// File-system profiler hooks the program calls; profiling is not part of this build.
class cFSProfiler
{
public:
    static void Install() {}
    static void Uninstall() {}
    static void AddComment(const char* comment) {}
    static void Destroy() {}
};
