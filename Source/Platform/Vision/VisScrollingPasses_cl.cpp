/*
 * Lists shader passes with the surfaces they draw and reads or writes the "UVOffset" constant of
 * each. The offsets live in the passes themselves, so anything else that writes the constant shows
 * up in the getters here.
 */
#include "Vision/VisScrollingPasses_cl.h"

#include <cstring>

bool VisScrollingPasses_cl::Add(VCompiledShaderPass* pass, const char* surfaceName)
{
    // With 39 passes listed one more fits; at 40 the next is refused.
    if (!pass || Contains(pass) || GetCount() >= MAX_PASSES)
        return false;
    mPasses.push_back(cPass{pass, surfaceName ? surfaceName : ""});
    return true;
}

bool VisScrollingPasses_cl::Contains(const VCompiledShaderPass* pass) const
{
    for (const cPass& listed : mPasses)
        if (listed.mPass == pass)
            return true;
    return false;
}

// Several passes may share a surface name; only the first can be found by it.
int VisScrollingPasses_cl::Find(const char* surfaceName) const
{
    if (!surfaceName)
        return -1;
    for (size_t i = 0; i < mPasses.size(); ++i)
        if (strcmp(mPasses[i].mSurface.AsChar(), surfaceName) == 0)
            return static_cast<int>(i);
    return -1;
}

VCompiledShaderPass* VisScrollingPasses_cl::GetPass(int index) const
{
    return index >= 0 && index < GetCount() ? mPasses[static_cast<size_t>(index)].mPass.GetPtr() : nullptr;
}

void VisScrollingPasses_cl::SetOffset(int index, float u, float v)
{
    // The register is looked up by name on each call. The result of the write is dropped, so the
    // caller is not told whether it took place.
    if (VCompiledShaderPass* pass = GetPass(index))
        (void)pass->SetRegister(pass->FindRegister(UV_OFFSET), u, v, 0.0f, 0.0f);
}

const float* VisScrollingPasses_cl::GetOffset(int index) const
{
    const VCompiledShaderPass* pass = GetPass(index);
    // Element 0 is u and element 1 is v, as SetOffset writes them. Null becomes 0 in GetOffsetU
    // and GetOffsetV.
    return pass ? pass->GetRegister(pass->FindRegister(UV_OFFSET)) : nullptr;
}

float VisScrollingPasses_cl::GetOffsetU(int index) const
{
    const float* offset = GetOffset(index);
    return offset ? offset[0] : 0.0f;
}

float VisScrollingPasses_cl::GetOffsetV(int index) const
{
    const float* offset = GetOffset(index);
    return offset ? offset[1] : 0.0f;
}

const char* VisScrollingPasses_cl::GetSurfaceName(int index) const
{
    return index >= 0 && index < GetCount() ? mPasses[static_cast<size_t>(index)].mSurface.AsChar() : "";
}
