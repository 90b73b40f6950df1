#pragma once

#include "Vision/VScriptBinding.h"

class VColorRef;
class VisMatrix3x3_cl;
class VisVector_cl;

// The engine's script module "Vision": the engine types scripts build and hand to the
// game's wrappers. `Vision.VisVector_cl()`, `(x, y, z)` or `(x, y, z, w)` makes a vector
// the script owns; its fields x, y, z and w read and write as numbers. Every component
// must be a finite float. `Vision.VColorRef()`, `(r, g, b)` or `(r, g, b, a)` makes a
// colour (components truncated and held to 0..255, alpha 255 unless given; fields r, g, b,
// a). `Vision.VisMatrix3x3_cl()` (identity) or nine numbers row by row makes a rotation
// matrix; `m:Get(row, column)` and `m:Set(row, column, value)` take indices 0..2.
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

    // The colour type, "VColorRef *".
    static const VScriptType& ColorType();
    static const VColorRef* ToColor(lua_State* state, int index);
    static void PushColor(lua_State* state, const VColorRef& colour);
    // The matrix type, "VisMatrix3x3_cl *".
    static const VScriptType& MatrixType();
    static const VisMatrix3x3_cl* ToMatrix(lua_State* state, int index);
    static void PushMatrix(lua_State* state, const VisMatrix3x3_cl& matrix);
};
