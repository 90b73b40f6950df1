#include "Vision/VScriptVision.h"

#include "Vision/VColorRef.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisVector_cl.h"

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <new>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

// Lua raises errors by longjmp: the wrappers check into plain values first and raise
// only from frames that own no C++ object.
namespace
{
const VScriptType VECTOR_TYPE = {"VisVector_cl *", "VisVector_cl", "_p_VisVector_cl"};
const VScriptType COLOR_TYPE = {"VColorRef *", "VColorRef", "_p_VColorRef"};
const VScriptType MATRIX_TYPE = {"VisMatrix3x3_cl *", "VisMatrix3x3_cl", "_p_VisMatrix3x3_cl"};

// A vector the script owns lives in its own userdata, behind the wrapped-object header,
// so the interpreter's memory cap counts it and collection frees it.
struct cVectorBox
{
    VScriptObject mHeader;
    VisVector_cl mVector;
};

struct cColorBox
{
    VScriptObject mHeader;
    VColorRef mColor;
};

struct cMatrixBox
{
    VScriptObject mHeader;
    VisMatrix3x3_cl mMatrix;
};

// The object of that type (by its shared name, so another module's record counts) at the index.
void* ObjectOf(lua_State* state, int index, const VScriptType& type)
{
    const VScriptObject* object = VScriptBinding_ToObject(state, index);
    if (!object || !object->mType || !object->mType->mMangled || std::strcmp(object->mType->mMangled, type.mMangled) != 0)
        return nullptr;
    return object->mPointer;
}

int Fail(lua_State* state, const char* text)
{
    lua_pushstring(state, text);
    return lua_error(state);
}

// A component from a script: a number (or numeric text) that fits a finite float.
// Returns 0 when taken, else the error to raise.
const char* ReadComponent(lua_State* state, int index, const char* name, float& out, char* text, size_t size)
{
    if (!lua_isnumber(state, index))
    {
        std::snprintf(text, size, "Error in %s (arg %d), expected '%s' got '%s'", name, index, "float",
                      VScriptBinding_TypeName(state, index));
        return text;
    }
    const double number = lua_tonumber(state, index);
    const float value = static_cast<float>(number);
    if (!std::isfinite(number) || !std::isfinite(value))
        return "number must be finite";
    out = value;
    return nullptr;
}

int NewVector(lua_State* state)
{
    const int count = lua_gettop(state);
    if (count != 0 && count != 3 && count != 4)
        return Fail(state, "Wrong arguments for overloaded function 'new_VisVector_cl'\n"
                           "  Possible C/C++ prototypes are:\n"
                           "    VisVector_cl()\n"
                           "    VisVector_cl(float,float,float,float)\n"
                           "    VisVector_cl(float,float,float)\n");
    float values[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    char text[160];
    for (int arg = 1; arg <= count; ++arg)
        if (const char* error = ReadComponent(state, arg, "VisVector_cl", values[arg - 1], text, sizeof(text)))
            return Fail(state, error);
    VScriptVision::PushVector(state, VisVector_cl(values[0], values[1], values[2], values[3]));
    return 1;
}

// The component a field name stands for, or -1.
int ComponentOf(lua_State* state, int index)
{
    if (lua_type(state, index) != LUA_TSTRING || lua_objlen(state, index) != 1)
        return -1;
    const char* name = lua_tostring(state, index);
    const char* found = std::strchr("xyzw", name[0]);
    return found && name[0] ? static_cast<int>(found - "xyzw") : -1;
}

VisVector_cl* SelfVector(lua_State* state)
{
    const VScriptObject* object = VScriptBinding_ToObject(state, 1);
    return object && object->mType == &VECTOR_TYPE ? static_cast<VisVector_cl*>(object->mPointer) : nullptr;
}

int VectorIndex(lua_State* state)
{
    const VisVector_cl* vector = SelfVector(state);
    const int component = ComponentOf(state, 2);
    if (!vector || component < 0)
    {
        lua_pushnil(state);
        return 1;
    }
    lua_pushnumber(state, (*vector)[component]);
    return 1;
}

int VectorNewIndex(lua_State* state)
{
    VisVector_cl* vector = SelfVector(state);
    const int component = ComponentOf(state, 2);
    char text[160];
    if (!vector || component < 0)
    {
        // A misspelt field would otherwise vanish silently.
        std::snprintf(text, sizeof(text), "VisVector_cl has no field '%s'",
                      lua_type(state, 2) == LUA_TSTRING ? lua_tostring(state, 2) : lua_typename(state, lua_type(state, 2)));
        return Fail(state, text);
    }
    const char names[4][2] = {"x", "y", "z", "w"};
    float value = 0.0f;
    lua_remove(state, 2);  // the value becomes argument 2, as a setter's
    if (const char* error = ReadComponent(state, 2, names[component], value, text, sizeof(text)))
        return Fail(state, error);
    (*vector)[component] = value;
    return 0;
}

// A colour component: a number, truncated and held to a byte (NaN 0).
const char* ReadByte(lua_State* state, int index, const char* name, uint8_t& out, char* text, size_t size)
{
    if (!lua_isnumber(state, index))
    {
        std::snprintf(text, size, "Error in %s (arg %d), expected '%s' got '%s'", name, index, "int",
                      VScriptBinding_TypeName(state, index));
        return text;
    }
    const double number = std::trunc(lua_tonumber(state, index));
    out = std::isnan(number) ? 0 : static_cast<uint8_t>(number < 0.0 ? 0.0 : (number > 255.0 ? 255.0 : number));
    return nullptr;
}

int NewColor(lua_State* state)
{
    const int count = lua_gettop(state);
    if (count != 0 && count != 3 && count != 4)
        return Fail(state, "Wrong arguments for overloaded function 'new_VColorRef'\n"
                           "  Possible C/C++ prototypes are:\n"
                           "    VColorRef()\n"
                           "    VColorRef(UBYTE,UBYTE,UBYTE,UBYTE)\n"
                           "    VColorRef(UBYTE,UBYTE,UBYTE)\n");
    uint8_t values[4] = {0, 0, 0, 255};
    char text[160];
    for (int arg = 1; arg <= count; ++arg)
        if (const char* error = ReadByte(state, arg, "VColorRef", values[arg - 1], text, sizeof(text)))
            return Fail(state, error);
    VScriptVision::PushColor(state, VColorRef(values[0], values[1], values[2], values[3]));
    return 1;
}

int ColorField(lua_State* state, int index)
{
    if (lua_type(state, index) != LUA_TSTRING || lua_objlen(state, index) != 1)
        return -1;
    const char* name = lua_tostring(state, index);
    const char* found = std::strchr("rgba", name[0]);
    return found && name[0] ? static_cast<int>(found - "rgba") : -1;
}

int ColorIndex(lua_State* state)
{
    const auto* colour = static_cast<const VColorRef*>(ObjectOf(state, 1, COLOR_TYPE));
    const int field = ColorField(state, 2);
    if (!colour || field < 0)
    {
        lua_pushnil(state);
        return 1;
    }
    const uint8_t values[4] = {colour->GetRed(), colour->GetGreen(), colour->GetBlue(), colour->GetAlpha()};
    lua_pushinteger(state, values[field]);
    return 1;
}

int ColorNewIndex(lua_State* state)
{
    auto* colour = static_cast<VColorRef*>(ObjectOf(state, 1, COLOR_TYPE));
    const int field = ColorField(state, 2);
    char text[160];
    if (!colour || field < 0)
    {
        std::snprintf(text, sizeof(text), "VColorRef has no field '%s'",
                      lua_type(state, 2) == LUA_TSTRING ? lua_tostring(state, 2) : lua_typename(state, lua_type(state, 2)));
        return Fail(state, text);
    }
    const char names[4][2] = {"r", "g", "b", "a"};
    uint8_t value = 0;
    lua_remove(state, 2);  // the value becomes argument 2, as a setter's
    if (const char* error = ReadByte(state, 2, names[field], value, text, sizeof(text)))
        return Fail(state, error);
    switch (field)
    {
    case 0: colour->SetRed(value); break;
    case 1: colour->SetGreen(value); break;
    case 2: colour->SetBlue(value); break;
    default: colour->SetAlpha(value); break;
    }
    return 0;
}

int NewMatrix(lua_State* state)
{
    const int count = lua_gettop(state);
    if (count != 0 && count != 9)
        return Fail(state, "Wrong arguments for overloaded function 'new_VisMatrix3x3_cl'\n"
                           "  Possible C/C++ prototypes are:\n"
                           "    VisMatrix3x3_cl()\n"
                           "    VisMatrix3x3_cl(float,float,float,float,float,float,float,float,float)\n");
    VisMatrix3x3_cl matrix;
    char text[160];
    for (int arg = 1; arg <= count; ++arg)
    {
        float value = 0.0f;
        if (const char* error = ReadComponent(state, arg, "VisMatrix3x3_cl", value, text, sizeof(text)))
            return Fail(state, error);
        matrix((arg - 1) / 3, (arg - 1) % 3) = value;
    }
    VScriptVision::PushMatrix(state, matrix);
    return 1;
}

// Row and column from arguments 2 and 3: whole numbers 0..2. False with the error in text.
bool ReadCell(lua_State* state, const char* method, int& row, int& column, char* text, size_t size)
{
    for (int arg = 2; arg <= 3; ++arg)
    {
        const bool number = lua_isnumber(state, arg) != 0;
        const double value = number ? lua_tonumber(state, arg) : -1.0;
        if (!number || !(value >= 0.0 && value <= 2.0) || value != std::trunc(value))
        {
            std::snprintf(text, size, "Error in VisMatrix3x3_cl::%s (arg %d): row and column run from 0 to 2", method, arg);
            return false;
        }
        (arg == 2 ? row : column) = static_cast<int>(value);
    }
    return true;
}

int MatrixGet(lua_State* state)
{
    const auto* matrix = static_cast<const VisMatrix3x3_cl*>(ObjectOf(state, 1, MATRIX_TYPE));
    char text[160];
    int row = 0;
    int column = 0;
    if (!matrix)
        return Fail(state, "Error in VisMatrix3x3_cl::Get (arg 1), expected 'VisMatrix3x3_cl const *'");
    if (!ReadCell(state, "Get", row, column, text, sizeof(text)))
        return Fail(state, text);
    lua_pushnumber(state, (*matrix)(row, column));
    return 1;
}

int MatrixSet(lua_State* state)
{
    auto* matrix = static_cast<VisMatrix3x3_cl*>(ObjectOf(state, 1, MATRIX_TYPE));
    char text[160];
    int row = 0;
    int column = 0;
    float value = 0.0f;
    if (!matrix)
        return Fail(state, "Error in VisMatrix3x3_cl::Set (arg 1), expected 'VisMatrix3x3_cl *'");
    if (!ReadCell(state, "Set", row, column, text, sizeof(text)))
        return Fail(state, text);
    if (const char* error = ReadComponent(state, 4, "VisMatrix3x3_cl::Set", value, text, sizeof(text)))
        return Fail(state, error);
    (*matrix)(row, column) = value;
    return 0;
}

}

const VScriptType& VScriptVision::ColorType() { return COLOR_TYPE; }
const VScriptType& VScriptVision::MatrixType() { return MATRIX_TYPE; }

const VColorRef* VScriptVision::ToColor(lua_State* state, int index)
{
    return static_cast<const VColorRef*>(ObjectOf(state, index, COLOR_TYPE));
}

const VisMatrix3x3_cl* VScriptVision::ToMatrix(lua_State* state, int index)
{
    return static_cast<const VisMatrix3x3_cl*>(ObjectOf(state, index, MATRIX_TYPE));
}

void VScriptVision::PushColor(lua_State* state, const VColorRef& colour)
{
    auto* box = static_cast<cColorBox*>(lua_newuserdata(state, sizeof(cColorBox)));
    box->mHeader.mType = &COLOR_TYPE;
    box->mHeader.mOwn = 1;
    box->mColor = colour;
    box->mHeader.mPointer = &box->mColor;
    luaL_getmetatable(state, COLOR_TYPE.mClassName);
    lua_setmetatable(state, -2);
}

void VScriptVision::PushMatrix(lua_State* state, const VisMatrix3x3_cl& matrix)
{
    auto* box = static_cast<cMatrixBox*>(lua_newuserdata(state, sizeof(cMatrixBox)));
    box->mHeader.mType = &MATRIX_TYPE;
    box->mHeader.mOwn = 1;
    new (&box->mMatrix) VisMatrix3x3_cl(matrix);
    box->mHeader.mPointer = &box->mMatrix;
    luaL_getmetatable(state, MATRIX_TYPE.mClassName);
    lua_setmetatable(state, -2);
}

const VScriptType& VScriptVision::VectorType() { return VECTOR_TYPE; }

const VisVector_cl* VScriptVision::ToVector(lua_State* state, int index)
{
    const VScriptObject* object = VScriptBinding_ToObject(state, index);
    if (!object || !object->mType || !object->mType->mMangled ||
        std::strcmp(object->mType->mMangled, VECTOR_TYPE.mMangled) != 0)
        return nullptr;
    return static_cast<const VisVector_cl*>(object->mPointer);
}

void VScriptVision::PushVector(lua_State* state, const VisVector_cl& vector)
{
    auto* box = static_cast<cVectorBox*>(lua_newuserdata(state, sizeof(cVectorBox)));
    box->mHeader.mType = &VECTOR_TYPE;
    box->mHeader.mOwn = 1;
    box->mVector = vector;
    box->mHeader.mPointer = &box->mVector;
    luaL_getmetatable(state, VECTOR_TYPE.mClassName);
    lua_setmetatable(state, -2);
}

int VScriptVision::Open(lua_State* state)
{
    if (!state)
        return 1;
    const int top = lua_gettop(state);
    (void)VScriptBinding_LinkType(state, VECTOR_TYPE);
    VScriptBinding_PushClassTable(state, VECTOR_TYPE);
    lua_pushcfunction(state, VectorIndex);
    lua_setfield(state, -2, "__index");
    lua_pushcfunction(state, VectorNewIndex);
    lua_setfield(state, -2, "__newindex");
    lua_pop(state, 1);

    (void)VScriptBinding_LinkType(state, COLOR_TYPE);
    VScriptBinding_PushClassTable(state, COLOR_TYPE);
    lua_pushcfunction(state, ColorIndex);
    lua_setfield(state, -2, "__index");
    lua_pushcfunction(state, ColorNewIndex);
    lua_setfield(state, -2, "__newindex");
    lua_pop(state, 1);

    (void)VScriptBinding_LinkType(state, MATRIX_TYPE);
    VScriptBinding_PushClassTable(state, MATRIX_TYPE);
    lua_newtable(state);
    lua_pushcfunction(state, MatrixGet);
    lua_setfield(state, -2, "Get");
    lua_pushcfunction(state, MatrixSet);
    lua_setfield(state, -2, "Set");
    lua_setfield(state, -2, "__index");
    lua_pop(state, 1);

    lua_newtable(state);
    lua_pushcfunction(state, NewVector);
    lua_setfield(state, -2, "VisVector_cl");
    lua_pushcfunction(state, NewColor);
    lua_setfield(state, -2, "VColorRef");
    lua_pushcfunction(state, NewMatrix);
    lua_setfield(state, -2, "VisMatrix3x3_cl");
    lua_setglobal(state, "Vision");
    lua_settop(state, top);
    return 1;
}
