#pragma once
#include "Vision/VBaseObject.h"
#include "Vision/VType.h"

class VARIABLE_LIST;
class VisVariable_cl;
class VString;

// An engine object with a type record: asked for its class at run time, created by
// name, and edited through its class's variable table. Classes with a variable table
// keep this base at the start of the object (a single-inheritance chain of engine
// bases first), since variables address members by their offset from it.
class VTypedObject : public VBaseObject
{
    V_DECLARE_DYNAMIC(VTypedObject)

public:
    VTypedObject() = default;
    ~VTypedObject() override;

    // True when this object's class is `type` or derives from it.
    bool IsOfType(const VType* type) const;

    // The root of every variable table build: adds nothing, so any class's table
    // can start from here.
    static void VTypedObject_BuildVarList(VARIABLE_LIST* varList);

    // Sets a variable of this object's class from its editor text (the name is matched
    // exactly first, then without regard to case). False, with the member unchanged,
    // for an unknown name or a text the variable's kind refuses. Overrides call this
    // first and react to the new value after it.
    virtual bool SetVariable(const char* name, const char* value);
    // As SetVariable (through it), with the reason for a refusal for the caller's log.
    [[nodiscard]] bool TrySetVariable(const char* name, const char* value, const char** reason);
    // The member's value as editor text; false for an unknown name.
    [[nodiscard]] bool GetVariableValue(const char* name, VString& value) const;
    // Applies every variable's default text, base class first; false if any was refused.
    bool ApplyVariableDefaults();
    // Called after a variable was set through SetVariable.
    virtual void OnVariableValueChanged(VisVariable_cl* variable, const char* value) {}

    // The variable of this object's class, or null.
    VisVariable_cl* FindVariable(const char* name) const;
};
