/*
 * Holds at most one tone-mapping and one depth-of-field component, each owned by a file-level
 * pointer that the static functions create, find and release. The setters store their arguments as
 * given and count the calls.
 */
#include "Vision/VPostProcessToneMapping.h"

#include <memory>

namespace
{
std::unique_ptr<VPostProcessToneMapping> gToneMapping;
std::unique_ptr<VPostProcessDepthOfField> gDepthOfField;
}

VPostProcessToneMapping::VPostProcessToneMapping(int type, float first, float second, float third, float last)
    : mType(type), mValues{first, second, third}, mLast(last)
{
}

VPostProcessToneMapping* VPostProcessToneMapping::FindOnRendererNode() { return gToneMapping.get(); }

VPostProcessToneMapping* VPostProcessToneMapping::CreateOnRendererNode(int type, float first, float second, float third,
                                                                       float last)
{
    // Replaces and destroys any earlier component, so pointers obtained before this call dangle.
    // The new one starts active, with a set count of 0, since construction is not counted.
    gToneMapping = std::make_unique<VPostProcessToneMapping>(type, first, second, third, last);
    return gToneMapping.get();
}

void VPostProcessToneMapping::ReleaseFromRendererNode() { gToneMapping.reset(); }

void VPostProcessToneMapping::SetToneMapping(int type, float first, float second, float third, VColorRef colour,
                                             float last)
{
    mType = type;
    mValues[0] = first;
    mValues[1] = second;
    mValues[2] = third;
    mColour = colour;
    mLast = last;
    ++mSetCount;
}

// Leaves the three values and the colour from an earlier call in place, just as the other overload
// leaves the matrix; the getters can therefore return settings from different calls.
void VPostProcessToneMapping::SetToneMapping(int type, const VisMatrix4x4_cl& matrix, float last)
{
    mType = type;
    mMatrix = matrix;
    mLast = last;
    ++mSetCount;
}

VPostProcessDepthOfField* VPostProcessDepthOfField::FindOnRendererNode() { return gDepthOfField.get(); }

VPostProcessDepthOfField* VPostProcessDepthOfField::CreateOnRendererNode()
{
    gDepthOfField = std::make_unique<VPostProcessDepthOfField>();
    return gDepthOfField.get();
}

void VPostProcessDepthOfField::ReleaseFromRendererNode() { gDepthOfField.reset(); }

void VPostProcessDepthOfField::SetParams(float focusDistance, float second, float third)
{
    mParams[0] = focusDistance;
    mParams[1] = second;
    mParams[2] = third;
    ++mSetCount;
}
