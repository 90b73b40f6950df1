/*
 * Passes a named text value to an object's SetVariable, recording it first; null arguments return
 * false unrecorded.
 */
#include "Vision/VisEditorManager_cl.h"

#include "Vision/VRecorder.h"
#include "Vision/VTypedObject.h"

bool VisEditorManager_cl::SetVariableInEditor(VTypedObject* object, const char* name, const char* value)
{
    if (!object || !name || !value)
        return false;
    VRecorder::Record("SetVariableInEditor %s %s", name, value);
    return object->SetVariable(name, value);
}
