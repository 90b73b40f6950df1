/*
 * Holds a pass's named four-float registers and tracks one span, from the lowest to the highest
 * index written, for an uploader to read and then reset. Clone copies the registers in order, so
 * an index found in one pass also fits its clone.
 */
#include "Vision/VCompiledShaderPass.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

VCompiledShaderPass::VCompiledShaderPass(const std::vector<VString>& registerNames)
{
    for (const VString& name : registerNames)
    {
        if (static_cast<int>(mRegisters.size()) >= MAX_REGISTERS)
            break;
        mRegisters.push_back(cRegister{name, {0.0f, 0.0f, 0.0f, 0.0f}});
    }
}

void VCompiledShaderPass::ComputeStateHash()
{
    // With no transparency, depth writes on and one side drawn, this gives 0 ^ 0x10 ^ 0 = 0x10.
    mStateHash = static_cast<uint32_t>(mTransparency) * 2654435761u ^ (mDepthWrite ? 0x10u : 0u) ^
                 (mDoubleSided ? 0x20u : 0u);
}

VCompiledShaderPass* VCompiledShaderPass::Clone() const
{
    // The hash is copied, not recomputed, so it is as current as the source's. The dirty range
    // keeps its empty default.
    auto* clone = new VCompiledShaderPass(mLibrary.AsChar(), mEffect.AsChar());
    clone->mTransparency = mTransparency;
    clone->mDepthWrite = mDepthWrite;
    clone->mDoubleSided = mDoubleSided;
    clone->mStateHash = mStateHash;
    clone->mRegisters = mRegisters;
    return clone;
}

int VCompiledShaderPass::FindRegister(const char* name) const
{
    if (!name)
        return -1;
    for (size_t i = 0; i < mRegisters.size(); ++i)
        if (strcasecmp(mRegisters[i].mName.AsChar(), name) == 0)
            return static_cast<int>(i);
    return -1;
}

bool VCompiledShaderPass::SetRegister(int index, float x, float y, float z, float w)
{
    if (index < 0 || index >= GetRegisterCount())
        return false;
    // Tested before the first write, so a rejected call leaves the old four values whole.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || !std::isfinite(w))
        return false;
    float* value = mRegisters[static_cast<size_t>(index)].mValue;
    value[0] = x;
    value[1] = y;
    value[2] = z;
    value[3] = w;
    // One span covers gaps too: writing 5 and then 2 gives 2 to 5, with 3 and 4 included.
    mDirtyFirst = mDirtyFirst < 0 ? index : std::min(mDirtyFirst, index);
    mDirtyLast = std::max(mDirtyLast, index);
    return true;
}

const float* VCompiledShaderPass::GetRegister(int index) const
{
    return index >= 0 && index < GetRegisterCount() ? mRegisters[static_cast<size_t>(index)].mValue : nullptr;
}

bool VCompiledShaderPass::GetDirtyRange(int& first, int& last) const
{
    if (mDirtyFirst < 0)
        return false;
    first = mDirtyFirst;
    last = mDirtyLast;
    return true;
}
