/*
 * Implements the checked setters of a screen mask and the process-wide list of live masks. A mask
 * joins the list in its constructor and leaves it in its destructor, and GetLiveCount and GetLive
 * read that list.
 */
#include "Vision/VisScreenMask_cl.h"

#include "Vision/VLiveList.h"
#include "Vision/VisShaders_cl.h"

#include <algorithm>
#include <cmath>

namespace
{
VLiveList<VisScreenMask_cl>& LiveMasks()
{
    // Never destroyed: objects held by other statics leave it during exit.
    static auto* masks = new VLiveList<VisScreenMask_cl>();
    return *masks;
}

// Lets a setter refuse its values as a group, so one NaN cannot leave a mask half moved.
bool AllFinite(std::initializer_list<float> values)
{
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}
}

VisScreenMask_cl::VisScreenMask_cl(const char* textureFileName)
    : mTextureFileName(textureFileName ? textureFileName : "")
{
    // Paired with the Remove in the destructor, without which GetLive could return a destroyed
    // mask.
    LiveMasks().Add(this);
}

VisScreenMask_cl::~VisScreenMask_cl() { LiveMasks().Remove(this); }

void VisScreenMask_cl::SetTechnique(VCompiledTechnique* technique) { mTechnique = technique; }

void VisScreenMask_cl::SetPos(float x, float y)
{
    if (!AllFinite({x, y}))
        return;
    mX = x;
    mY = y;
}

void VisScreenMask_cl::SetTargetSize(float width, float height)
{
    if (!AllFinite({width, height}))
        return;
    // A size of (-5, 20) is stored as 0 by 20.
    mWidth = std::max(width, 0.0f);
    mHeight = std::max(height, 0.0f);
}

void VisScreenMask_cl::SetTextureRange(float u0, float v0, float u1, float v1)
{
    if (!AllFinite({u0, v0, u1, v1}))
        return;
    mU0 = u0;
    mV0 = v0;
    mU1 = u1;
    mV1 = v1;
}

void VisScreenMask_cl::GetTextureRange(float& u0, float& v0, float& u1, float& v1) const
{
    u0 = mU0;
    v0 = mV0;
    u1 = mU1;
    v1 = mV1;
}

int VisScreenMask_cl::GetLiveCount() { return LiveMasks().GetCount(); }
VisScreenMask_cl* VisScreenMask_cl::GetLive(int index) { return LiveMasks().Get(index); }
