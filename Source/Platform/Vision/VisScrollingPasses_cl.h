#pragma once
#include <string>
#include <vector>

// An entity's own copies of its model's shader passes that take the constant "UVOffset",
// each with the surface it draws and the offset last written into it. Headless nothing
// draws them: the offsets are kept so tests and traces read what the renderer would.
class VisScrollingPasses_cl
{
public:
    static constexpr int MAX_PASSES = 40;   // a shader set holds at most 40 assignments

    // Once per entity, while empty: the passes of the model's surfaces with "UVOffset", in
    // the model's order. A model the table does not list, or without such surfaces, gives none.
    void Prepare(const char* modelFile);
    void Clear() { mPasses.clear(); }
    bool IsEmpty() const { return mPasses.empty(); }
    int GetCount() const { return static_cast<int>(mPasses.size()); }
    // The first pass of that surface (case as written); -1 when none.
    int Find(const char* surfaceName) const;
    // (u, v, 0, 0) into the pass's "UVOffset"; an index outside the list, or an offset that
    // is not a number, changes nothing.
    void SetOffset(int index, float u, float v);
    // 0 outside the list.
    float GetOffsetU(int index) const;
    float GetOffsetV(int index) const;
    const char* GetSurfaceName(int index) const;   // "" outside the list

private:
    struct cPass
    {
        std::string mSurface;
        float mOffset[2] = {0.0f, 0.0f};
    };
    const cPass* At(int index) const;
    std::vector<cPass> mPasses;
};
