/*
 * Defines the root record of the shader pass types and answers ancestry by walking the parent
 * pointers, comparing record addresses rather than class names.
 */
#include "Vision/VPassType.h"

#include "Vision/VCompiledShaderPass.h"

constinit const VPassType VPassType::classVCompiledShaderPass("VCompiledShaderPass", nullptr,
                                                              sizeof(VCompiledShaderPass), nullptr);

bool VPassType::IsDerivedFrom(const VPassType* other) const
{
    if (!other)
        return false;
    for (const VPassType* type = this; type; type = type->mParent)
        if (type == other)
            return true;
    return false;
}
