#pragma once
#include <vector>

#include "Vision/VCompiledShaderPass.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VString.h"

// An entity's passes that take the constant "UVOffset", each with the surface it draws: the
// renderer shifts that surface's texture coordinates by the offset written into the pass.
class VisScrollingPasses_cl
{
public:
    static constexpr int MAX_PASSES = 40;   // a shader set holds at most 40 assignments
    static constexpr const char* UV_OFFSET = "UVOffset";

    // Appends the pass; false for null, a pass already listed or a full list.
    bool Add(VCompiledShaderPass* pass, const char* surfaceName);
    void Clear() { mPasses.clear(); }
    bool IsEmpty() const { return mPasses.empty(); }
    int GetCount() const { return static_cast<int>(mPasses.size()); }
    bool Contains(const VCompiledShaderPass* pass) const;
    // The first pass of that surface (case as written); -1 when none.
    int Find(const char* surfaceName) const;
    // (u, v, 0, 0) into the pass's "UVOffset", marked for upload; an index outside the list,
    // a pass without the constant or an offset that is not a number changes nothing.
    void SetOffset(int index, float u, float v);
    // 0 outside the list or without the constant.
    float GetOffsetU(int index) const;
    float GetOffsetV(int index) const;
    const char* GetSurfaceName(int index) const;   // "" outside the list
    VCompiledShaderPass* GetPass(int index) const;  // null outside the list

private:
    struct cPass
    {
        VSmartPtr<VCompiledShaderPass> mPass;
        VString mSurface;
    };
    const float* GetOffset(int index) const;
    std::vector<cPass> mPasses;
};
