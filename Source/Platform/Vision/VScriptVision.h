#pragma once

#include "Vision/VScriptBinding.h"

class VisVector_cl;

// The engine's script module "Vision": the engine types scripts build and hand to the
// game's wrappers. `Vision.VisVector_cl()`, `(x, y, z)` or `(x, y, z, w)` makes a vector
// the script owns; its fields x, y, z and w read and write as numbers. Every component
// must be a finite float.
class VScriptVision
{
public:
    // Opens module "Vision" in the state; opening it again refreshes it. Returns 1.
    static int Open(lua_State* state);

    // The vector type, "VisVector_cl *".
    static const VScriptType& VectorType();
    // The vector a wrapped object at the index holds, or null for any other value.
    static const VisVector_cl* ToVector(lua_State* state, int index);
    // Pushes a copy of the vector that the script owns.
    static void PushVector(lua_State* state, const VisVector_cl& vector);
};
