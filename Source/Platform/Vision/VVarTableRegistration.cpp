/*
 * Ties a class's variable table to a registration object's lifetime, filling it on construction
 * and freeing it on destruction.
 */
#include "Vision/VVarTableRegistration.h"

VVarTableRegistration::VVarTableRegistration(VType& type, VBuildVarListFn build, const char* description,
                                             int classFlags, const char* defaultModel)
    : mType(type)
{
    if (!type.GetVarList())
        type.SetVarList(std::make_unique<VARIABLE_LIST>(description, classFlags, defaultModel));
    // The category is a shared static, so one left by another table must not carry over.
    VisVariable_cl::s_szActiveCategory = nullptr;
    if (build)
        build(type.GetVarList());
}

VVarTableRegistration::~VVarTableRegistration()
{
    if (VARIABLE_LIST* varList = mType.GetVarList())
        mType.DeInitVarList(varList);
    mType.DestroyVarList();
}
