#pragma once

class VTypedObject;

// The level editor's side of an object's variables. Headless there is no editor window: a
// value pushed to the editor is set on the object as the editor would and logged.
class VisEditorManager_cl
{
public:
    // Sets the named variable from its editor text, as if typed into the editor's property
    // list; false for a null object or a variable the object refuses.
    static bool SetVariableInEditor(VTypedObject* object, const char* name, const char* value);
};
