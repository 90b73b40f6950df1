#pragma once
#include "Vision/VTypedObject.h"

class VARIABLE_LIST;

// The engine's typed object that is not placed in a scene: game-wide objects (the mission,
// menus, waves) that scripts and the type system reach by class.
class VisTypedEngineObject_cl : public VTypedObject
{
    V_DECLARE_DYNAMIC(VisTypedEngineObject_cl)

public:
    VisTypedEngineObject_cl() = default;
    ~VisTypedEngineObject_cl() override;

    // Adds nothing: the engine gives these objects no variables of their own.
    static void VisTypedEngineObject_cl_BuildVarList(VARIABLE_LIST* varList);
};
