/*
 * Gives objects run-time class checks and text access to their members through the class's
 * variable table. Lookups start from the virtual GetTypeId, so code in this base works on the
 * record and table of the object's actual class. Setting a value runs from the name lookup through
 * the variable's SetValue to the change callback.
 */
#include "Vision/VTypedObject.h"

#include "Vision/VARIABLE_LIST.h"
#include "Vision/VModule.h"
#include "Vision/VisVariable_cl.h"

// Written out by hand because the implementing macros need a parent record, and this root has
// none.
constinit VType VTypedObject::classVTypedObject("VTypedObject", nullptr, sizeof(VTypedObject), VTYPE_SCHEMA_NONE,
                                                nullptr, &gEngineModule);

namespace
{
V_REGISTER_CLASS gRegisterVTypedObject(VTypedObject::classVTypedObject);
}

VTypedObject::~VTypedObject() = default;

VType* VTypedObject::GetTypeId() const
{
    return &classVTypedObject;
}

bool VTypedObject::IsOfType(const VType* type) const
{
    return GetTypeId()->IsDerivedFrom(type);
}

void VTypedObject::VTypedObject_BuildVarList(VARIABLE_LIST*)
{
}

VisVariable_cl* VTypedObject::FindVariable(const char* name) const
{
    const VARIABLE_LIST* varList = GetTypeId()->GetVarList();
    return varList ? varList->FindVariable(name) : nullptr;
}

bool VTypedObject::SetVariable(const char* name, const char* value)
{
    VisVariable_cl* variable = FindVariable(name);
    if (!variable || !variable->SetValue(this, value))
        return false;
    OnVariableValueChanged(variable, value);
    return true;
}

bool VTypedObject::TrySetVariable(const char* name, const char* value, const char** reason)
{
    const VisVariable_cl* variable = FindVariable(name);
    if (!variable)
    {
        if (reason)
            *reason = "no variable of that name in the class's table";
        return false;
    }
    if (!variable->CheckValue(value, reason))
        return false;
    // Goes through the virtual SetVariable so that overrides can react or refuse; a false from
    // there carries no reason, hence the general text.
    if (!SetVariable(name, value))
    {
        if (reason)
            *reason = "refused by the object";
        return false;
    }
    return true;
}

bool VTypedObject::GetVariableValue(const char* name, VString& value) const
{
    const VisVariable_cl* variable = FindVariable(name);
    return variable && variable->GetValue(this, value);
}

bool VTypedObject::ApplyVariableDefaults()
{
    const VARIABLE_LIST* varList = GetTypeId()->GetVarList();
    if (!varList)
        return true;
    bool allApplied = true;
    // The &= does not short-circuit, so later variables still get their defaults after one is
    // refused.
    for (int i = 0; i < varList->GetCount(); ++i)
        allApplied &= varList->GetAt(i)->ApplyDefault(this);
    return allApplied;
}
