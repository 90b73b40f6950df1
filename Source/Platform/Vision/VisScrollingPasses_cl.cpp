#include "Vision/VisScrollingPasses_cl.h"

#include "Vision/VModelTable.h"

#include <cmath>
#include <cstring>
#include <strings.h>

namespace
{
constexpr const char* UV_OFFSET = "UVOffset";

bool HasUVOffset(const VModelSurface& surface)
{
    for (const VString& parameter : surface.mParameters)
        if (strcasecmp(parameter.AsChar(), UV_OFFSET) == 0)
            return true;
    return false;
}
}  // namespace

void VisScrollingPasses_cl::Prepare(const char* modelFile)
{
    if (!mPasses.empty() || !modelFile)
        return;
    const VModelInfo* model = VModelTable::Global().FindModel(modelFile);
    if (!model)
        return;
    for (const VModelSurface& surface : model->mSurfaces)
    {
        if (static_cast<int>(mPasses.size()) >= MAX_PASSES)
            break;
        if (HasUVOffset(surface))
            mPasses.push_back(cPass{surface.mName.AsChar(), {0.0f, 0.0f}});
    }
}

int VisScrollingPasses_cl::Find(const char* surfaceName) const
{
    if (!surfaceName)
        return -1;
    for (size_t i = 0; i < mPasses.size(); ++i)
        if (mPasses[i].mSurface == surfaceName)
            return static_cast<int>(i);
    return -1;
}

const VisScrollingPasses_cl::cPass* VisScrollingPasses_cl::At(int index) const
{
    return index >= 0 && index < GetCount() ? &mPasses[static_cast<size_t>(index)] : nullptr;
}

void VisScrollingPasses_cl::SetOffset(int index, float u, float v)
{
    if (!At(index) || !std::isfinite(u) || !std::isfinite(v))
        return;
    cPass& pass = mPasses[static_cast<size_t>(index)];
    pass.mOffset[0] = u;
    pass.mOffset[1] = v;
}

float VisScrollingPasses_cl::GetOffsetU(int index) const
{
    const cPass* pass = At(index);
    return pass ? pass->mOffset[0] : 0.0f;
}

float VisScrollingPasses_cl::GetOffsetV(int index) const
{
    const cPass* pass = At(index);
    return pass ? pass->mOffset[1] : 0.0f;
}

const char* VisScrollingPasses_cl::GetSurfaceName(int index) const
{
    const cPass* pass = At(index);
    return pass ? pass->mSurface.c_str() : "";
}
