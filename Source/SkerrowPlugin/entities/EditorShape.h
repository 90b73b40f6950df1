#pragma once
#include "SkerrowModule.h"

#include "Vision/VVarTableRegistration.h"

// An editor shape: the name under which the editor offers a game class for placement and
// under which levels name it. It adds nothing to the game class but its own type record
// and a variable table offered to the editor (the game class's variables, flag 0).
// Used once per shape, at namespace scope of a .cpp.
#define V_EDITOR_SHAPE(Shape, GameClass)                                           \
    class Shape final : public GameClass                                          \
    {                                                                             \
        V_DECLARE_DYNCREATE(Shape)                                                \
        V_DECLARE_VARTABLE(Shape)                                                 \
    };                                                                            \
    V_IMPLEMENT_SERIAL(Shape, GameClass, 0, &gSkerrowModule)                      \
    V_START_VAR_TABLE(Shape, GameClass, #Shape, 0, "")                            \
    V_END_VAR_TABLE
