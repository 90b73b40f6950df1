/*
 * Keeps the process-wide list of class records and answers lookups by name against it. The list is
 * doubly linked through the records themselves, so linking one in allocates nothing and taking one
 * out needs no search. Creating an object by name goes from FindType through CreateInstance to the
 * record's factory. Replacing a record's variable table or destroying the record frees the table.
 */
#include "Vision/VType.h"

#include "Vision/VARIABLE_LIST.h"
#include "Vision/VisError_cl.h"

#include <cstring>

namespace
{
// Constant-initialised: plug-ins register from their static initialisers, in
// whatever order the loader runs them.
constinit VType* gFirstType = nullptr;
constinit VType* gLastType = nullptr;
constinit int gTypeCount = 0;
}

VType::~VType()
{
    UnregisterType(this);
    DestroyVarList();
}

bool VType::IsDerivedFrom(const VType* other) const
{
    if (!other)
        return false;
    // The hop limit guards against a parent loop made through SetParentType.
    int hops = 0;
    // At most 1024 records are compared; a match further up the chain gives false.
    for (const VType* type = this; type && hops < 1024; type = type->mParent, ++hops)
        if (type == other)
            return true;
    return false;
}

VTypedObject* VType::CreateInstance() const
{
    return mFactory ? mFactory() : nullptr;
}

void VType::SetVarList(std::unique_ptr<VARIABLE_LIST> varList)
{
    delete mVarList;
    mVarList = varList.release();
}

void VType::DestroyVarList()
{
    delete mVarList;
    mVarList = nullptr;
}

bool VType::IsClassHidden() const
{
    return !mVarList || mVarList->IsClassHidden();
}

void VType::DeInitVarList(VARIABLE_LIST* varList)
{
    if (varList)
    {
        varList->ClearVarList();
        return;
    }
    if (mVarList)
    {
        mVarList->ClearVarList();
        DestroyVarList();
    }
}

bool VType::RegisterType(VType* type)
{
    if (!type || type->mRegistered)
        return false;
    // Lookups stop at the first match, so a second record of the same name could not be found by
    // name.
    if (FindType(type->GetClassName()))
    {
        VisError_cl::Get().Warning("Type '%s' is registered already; the second record is ignored",
                                   type->GetClassName());
        return false;
    }
    type->mPrevRegistered = gLastType;
    type->mNextRegistered = nullptr;
    if (gLastType)
        gLastType->mNextRegistered = type;
    else
        gFirstType = type;
    gLastType = type;
    type->mRegistered = true;
    ++gTypeCount;
    return true;
}

bool VType::UnregisterType(VType* type)
{
    if (!type || !type->mRegistered)
        return false;
    // A record without a predecessor is the head and one without a successor the tail, so removing
    // the sole record leaves both ends null.
    if (type->mPrevRegistered)
        type->mPrevRegistered->mNextRegistered = type->mNextRegistered;
    else
        gFirstType = type->mNextRegistered;
    if (type->mNextRegistered)
        type->mNextRegistered->mPrevRegistered = type->mPrevRegistered;
    else
        gLastType = type->mPrevRegistered;
    // The links are cleared, so a loop that unregisters as it walks must read the next record
    // first.
    type->mPrevRegistered = nullptr;
    type->mNextRegistered = nullptr;
    type->mRegistered = false;
    --gTypeCount;
    return true;
}

VType* VType::FindType(const char* className)
{
    if (!className)
        return nullptr;
    for (VType* type = gFirstType; type; type = type->mNextRegistered)
        if (std::strcmp(type->GetClassName(), className) == 0)
            return type;
    return nullptr;
}

VTypedObject* VType::CreateObject(const char* className)
{
    const VType* type = FindType(className);
    return type ? type->CreateInstance() : nullptr;
}

int VType::GetRegisteredTypeCount()
{
    return gTypeCount;
}

VType* VType::GetFirstRegisteredType()
{
    return gFirstType;
}

V_REGISTER_CLASS::V_REGISTER_CLASS(VType& type)
    : mType(type), mRegistered(VType::RegisterType(&type))
{
}

V_REGISTER_CLASS::~V_REGISTER_CLASS()
{
    // A refused registration must not remove the record: another V_REGISTER_CLASS may have put it
    // in the list.
    if (mRegistered)
        VType::UnregisterType(&mType);
}
