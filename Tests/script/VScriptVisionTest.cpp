// Module "Vision": the vectors scripts build and hand to the game, their fields, and the
// refusal of every value that is no finite float.
#include "Vision/VScriptBinding.h"
#include "Vision/VScriptManager.h"
#include "Vision/VColorRef.h"
#include "Vision/VScriptVision.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisVector_cl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace
{
// Opens the Vision module in a fresh state and loads a script whose global v is the vector (1, 2,
// 3, 1) that the tests read, change and try to spoil.
class VScriptVisionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The module must be open before the script loads, because the script's top level already
        // calls Vision.VisVector_cl.
        ASSERT_EQ(VScriptVision::Open(State()), 1);
        const char* text = "v = Vision.VisVector_cl(1, 2, 3)\n";
        mInstance = mManager.LoadScript("vectors.lua", text, std::strlen(text));
        ASSERT_NE(mInstance, nullptr) << mManager.GetLastError().AsChar();
    }
    lua_State* State() { return mManager.GetLuaState(); }
    bool Run(const std::string& code) { return mManager.RunString(mInstance, code.c_str(), "test"); }
    std::string Error() const { return mManager.GetLastError().AsChar(); }
    // The vector a script expression gives, read back through the binding.
    bool Vector(const char* expression, VisVector_cl& out)
    {
        // If the expression raises an error, out keeps its old value. On success the shared global
        // probe stays set after the helper returns, so a test can fetch the same value again to
        // look at its type or ownership.
        if (!Run(std::string("_G.probe = ") + expression))
            return false;
        lua_getglobal(State(), "probe");
        // Gives null for a value that is not a vector. What reaches out is a copy, so a later
        // write by the script shows up only after another call.
        const VisVector_cl* vector = VScriptVision::ToVector(State(), -1);
        if (vector)
            out = *vector;
        lua_pop(State(), 1);
        return vector != nullptr;
    }
    VScriptManager mManager;
    VScriptManager::cInstance* mInstance = nullptr;
};
}

TEST_F(VScriptVisionTest, ConstructorsGiveOwnedVectors)
{
    struct cCase
    {
        const char* expression;
        VisVector_cl expected;
    };
    // w is 1 unless a fourth number is given. Strings that read as numbers are accepted, spaces
    // around them included, so ' 5 ' gives 5. The last row lies just inside the float range, whose
    // limit is about 3.4028e38.
    const cCase cases[] = {
        {"Vision.VisVector_cl()", {0, 0, 0, 1}},
        {"Vision.VisVector_cl(1.5, -2, 3)", {1.5f, -2, 3, 1}},
        {"Vision.VisVector_cl(1, 2, 3, 0)", {1, 2, 3, 0}},
        {"Vision.VisVector_cl('4', ' 5 ', 6e2)", {4, 5, 600, 1}},
        {"Vision.VisVector_cl(-3.4e38, 0, 3.4e38)", {-3.4e38f, 0, 3.4e38f, 1}},
    };
    for (const cCase& test : cases)
    {
        // The nines match none of the expected vectors, so a helper that reported success without
        // writing would be noticed.
        VisVector_cl vector(9, 9, 9, 9);
        ASSERT_TRUE(Vector(test.expression, vector)) << test.expression << ": " << Error();
        EXPECT_EQ(vector, test.expected) << test.expression;
    }
    // probe still holds the vector from the last case.
    lua_getglobal(State(), "probe");
    const VScriptObject* object = VScriptBinding_ToObject(State(), -1);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->mOwn, 1) << "a new vector belongs to the script";
    EXPECT_STREQ(VScriptBinding_TypeName(State(), -1), "VisVector_cl *");
    lua_pop(State(), 1);
    // Many short-lived vectors are collected with their userdata.
    ASSERT_TRUE(Run("for i = 1, 20000 do local t = Vision.VisVector_cl(i, i, i) end collectgarbage()"));
}

TEST_F(VScriptVisionTest, FieldsReadAndWriteAsNumbers)
{
    // The string '2.5' is converted on writing, so the sum is 10 + 2.5 + 3 = 15.5. Reading an
    // unknown field gives nil instead of an error, and names are case-sensitive: v.X is not v.x.
    ASSERT_TRUE(Run("v.x = 10; v.y = '2.5'; v.w = 0; sum = v.x + v.y + v.z; unknown = v.q; upper = v.X")) << Error();
    VisVector_cl vector;
    ASSERT_TRUE(Vector("v", vector));
    EXPECT_EQ(vector, VisVector_cl(10, 2.5f, 3, 0));
    ASSERT_TRUE(Run("assert(sum == 15.5 and unknown == nil and upper == nil)")) << Error();
    // Two names for one vector share it; a copy made from its fields does not.
    ASSERT_TRUE(Run("local same = v; local copy = Vision.VisVector_cl(v.x, v.y, v.z); same.z = 7; copy.z = 8")) << Error();
    // Fetched again because the earlier copy predates the write. Assigning same = v copies the
    // reference, so 7 lands in v, while the 8 goes to a separate vector.
    ASSERT_TRUE(Vector("v", vector));
    EXPECT_EQ(vector.z, 7.0f);
}

TEST_F(VScriptVisionTest, WrongValuesAreRefusedAndChangeNothing)
{
    struct cCase
    {
        const char* code;
        const char* error;  // exact, or the start of it where Lua adds more
    };
    // The constructor takes 0, 3 or 4 numbers, so 2 and 5 fit no form. 1e39 is finite as Lua's
    // double but too large for a float, and is refused like NaN and infinity. In a field write the
    // value counts as arg 2. Writing an unknown field is an error although reading one gives nil,
    // and v[1] is reported by the type of its key.
    const cCase cases[] = {
        {"Vision.VisVector_cl(1, 2)",
         "Wrong arguments for overloaded function 'new_VisVector_cl'\n  Possible C/C++ prototypes are:\n"
         "    VisVector_cl()\n    VisVector_cl(float,float,float,float)\n    VisVector_cl(float,float,float)\n"},
        {"Vision.VisVector_cl(1, 2, 3, 4, 5)", "Wrong arguments for overloaded function 'new_VisVector_cl'"},
        {"Vision.VisVector_cl(1, 'north', 3)", "Error in VisVector_cl (arg 2), expected 'float' got 'string'"},
        {"Vision.VisVector_cl(1, 2, {})", "Error in VisVector_cl (arg 3), expected 'float' got 'table'"},
        {"Vision.VisVector_cl(nil, 2, 3)", "Error in VisVector_cl (arg 1), expected 'float' got 'nil'"},
        {"Vision.VisVector_cl(v, 2, 3)", "Error in VisVector_cl (arg 1), expected 'float' got 'VisVector_cl *'"},
        {"Vision.VisVector_cl(0/0, 2, 3)", "number must be finite"},
        {"Vision.VisVector_cl(1, 1/0, 3)", "number must be finite"},
        {"Vision.VisVector_cl(1, 2, 1e39)", "number must be finite"},
        {"v.x = 0/0", "number must be finite"},
        {"v.y = -1/0", "number must be finite"},
        {"v.z = 'high'", "Error in z (arg 2), expected 'float' got 'string'"},
        {"v.w = nil", "Error in w (arg 2), expected 'float' got 'nil'"},
        {"v.q = 1", "VisVector_cl has no field 'q'"},
        {"v[1] = 1", "VisVector_cl has no field 'number'"},
    };
    for (const cCase& test : cases)
    {
        EXPECT_FALSE(Run(test.code)) << test.code;
        // Searched for as a part, since the manager's report may hold more than the wrapper's
        // message.
        EXPECT_NE(Error().find(test.error), std::string::npos) << test.code << ": " << Error();
    }
    // A wrapper's own error carries exactly its message.
    ASSERT_TRUE(Run("ok, message = pcall(Vision.VisVector_cl, 0/0, 0, 0)"));
    ASSERT_TRUE(Run("assert(not ok and message == 'number must be finite')")) << Error();
    VisVector_cl vector;
    ASSERT_TRUE(Vector("v", vector));
    // The refused writes touched all four fields of v, so a store made before its check would show
    // here.
    EXPECT_EQ(vector, VisVector_cl(1, 2, 3, 1));
}

// The state's type list holds each type once: a module opened later finds the record
// the first one entered.
TEST_F(VScriptVisionTest, TypesAreSharedThroughTheStatesTypeList)
{
    lua_getfield(State(), LUA_REGISTRYINDEX, "swig_runtime_data_type_pointer4");
    ASSERT_TRUE(lua_istable(State(), -1));
    lua_getfield(State(), -1, "_p_VisVector_cl");
    // Compares addresses, not names: the list must hold the module's own type record.
    EXPECT_EQ(lua_touserdata(State(), -1), &VScriptVision::VectorType());
    // Two values go, the record and the list it was read from.
    lua_pop(State(), 2);
    static const VScriptType other = {"VisVector_cl *", "VisVector_cl", "_p_VisVector_cl"};
    // other carries the same strings at a different address. Linking it must give back the record
    // entered first, so that both users of the type agree on one pointer.
    EXPECT_EQ(VScriptBinding_LinkType(State(), other), &VScriptVision::VectorType());
    ASSERT_EQ(VScriptVision::Open(State()), 1);
    ASSERT_TRUE(Run("assert(v.x == 1)")) << "reopening keeps the vectors made before: " << Error();

    // A userdata of the right size that no module made is no vector.
    auto* fake = static_cast<VScriptObject*>(lua_newuserdata(State(), sizeof(VScriptObject) + sizeof(VisVector_cl)));
    // The record names the true vector type, but lua_newuserdata attaches no metatable. The type
    // name asked for below must still be unknown, so the contents alone do not make a value one of
    // the binding's objects.
    fake->mType = &VScriptVision::VectorType();
    fake->mOwn = 0;
    fake->mPointer = nullptr;
    EXPECT_EQ(VScriptVision::ToVector(State(), -1), nullptr);
    EXPECT_STREQ(VScriptBinding_TypeName(State(), -1), "userdata (unknown type)");
    lua_pop(State(), 1);

    // Another library's userdata with a metatable of its own: its bytes are never read as a type.
    auto* foreign = static_cast<VScriptObject*>(lua_newuserdata(State(), sizeof(VScriptObject)));
    // Filled with a pattern so that the type field would be a meaningless pointer. Following it
    // could crash, so the value has to be turned down before its contents are used.
    std::memset(static_cast<void*>(foreign), 0xAB, sizeof(VScriptObject));
    lua_newtable(State());
    lua_setmetatable(State(), -2);
    EXPECT_EQ(VScriptBinding_ToObject(State(), -1), nullptr);
    EXPECT_STREQ(VScriptBinding_TypeName(State(), -1), "userdata (unknown type)");
    lua_pop(State(), 1);
}

// Colours and rotation matrices are the other engine types the game's wrappers take and give.
TEST_F(VScriptVisionTest, ColoursHoldBytesAndMatricesTheirNineCells)
{
    struct cColorCase
    {
        const char* expression;
        VColorRef expected;
    };
    // Alpha is 255 unless given. Where a vector refuses NaN, a colour takes it as 0, and numbers
    // outside 0 to 255 are held to the nearer end, so -4 becomes 0 and 300 becomes 255.
    const cColorCase colours[] = {
        {"Vision.VColorRef()", VColorRef(0, 0, 0, 255)},
        {"Vision.VColorRef(255, 128, 0)", VColorRef(255, 128, 0, 255)},
        {"Vision.VColorRef(10.9, -4, 300, 7)", VColorRef(10, 0, 255, 7)},  // truncated, held to a byte
        {"Vision.VColorRef(0/0, 1, 2)", VColorRef(0, 1, 2, 255)},
    };
    for (const cColorCase& test : colours)
    {
        ASSERT_TRUE(Run(std::string("_G.probe = ") + test.expression)) << test.expression << ": " << Error();
        lua_getglobal(State(), "probe");
        const VColorRef* colour = VScriptVision::ToColor(State(), -1);
        ASSERT_NE(colour, nullptr) << test.expression;
        EXPECT_EQ(colour->GetARGB(), test.expected.GetARGB()) << test.expression;
        // A value of one engine type must not convert to another, even though both come from the
        // same module.
        EXPECT_EQ(VScriptVision::ToVector(State(), -1), nullptr) << "a colour is no vector";
        EXPECT_STREQ(VScriptBinding_TypeName(State(), -1), "VColorRef *");
        lua_pop(State(), 1);
    }
    // c stays a global of the script, because the refusals at the end of this test try to change
    // it.
    ASSERT_TRUE(Run("c = Vision.VColorRef(1, 2, 3); c.g = 200; c.a = 9; assert(c.r == 1 and c.g == 200 and c.b == 3 "
                    "and c.a == 9 and c.x == nil)"))
        << Error();

    // The nine numbers fill the matrix row by row, with indices from 0 instead of Lua's usual 1:
    // Get(0, 2) is the third number, 3. Set(2, 0) replaces the 7. Without arguments the result is
    // the identity, 1 on the diagonal and 0 beside it.
    ASSERT_TRUE(Run("m = Vision.VisMatrix3x3_cl(1, 2, 3, 4, 5, 6, 7, 8, 9); i = Vision.VisMatrix3x3_cl(); "
                    "m:Set(2, 0, -1.5); assert(m:Get(0, 2) == 3 and m:Get(2, 0) == -1.5 and i:Get(1, 1) == 1 "
                    "and i:Get(0, 1) == 0); _G.probe = m"))
        << Error();
    lua_getglobal(State(), "probe");
    const VisMatrix3x3_cl* matrix = VScriptVision::ToMatrix(State(), -1);
    ASSERT_NE(matrix, nullptr);
    // Row 1, column 2 is number 1 * 3 + 2 + 1 = 6 in the list, so C++ and script agree on the
    // order of the indices.
    EXPECT_EQ((*matrix)(1, 2), 6.0f);
    EXPECT_EQ((*matrix)(2, 0), -1.5f);
    lua_pop(State(), 1);
    // A matrix the game hands over is the script's own copy.
    VisMatrix3x3_cl given;
    given(0, 0) = 4.0f;
    VScriptVision::PushMatrix(State(), given);
    // Takes the pushed matrix off the stack and names it in the shared globals, where the script
    // finds it.
    lua_setglobal(State(), "given");
    ASSERT_TRUE(Run("given:Set(0, 0, 5); assert(given:Get(0, 0) == 5)")) << Error();
    // The script's copy now holds 5, while the C++ matrix must still hold its 4.
    EXPECT_EQ(given(0, 0), 4.0f);

    struct cCase
    {
        const char* code;
        const char* error;
    };
    // An index must be a whole number: 1.5 is refused, whereas a colour channel of 10.9 is cut to
    // 10. A matrix takes no numbers or nine. m.Get(v, 0, 0) passes a vector as self, which is
    // reported as arg 1 with class and method named.
    const cCase cases[] = {
        {"Vision.VColorRef(1, 2)", "Wrong arguments for overloaded function 'new_VColorRef'"},
        {"Vision.VColorRef(1, 'red', 3)", "Error in VColorRef (arg 2), expected 'int' got 'string'"},
        {"c.r = 'red'", "Error in r (arg 2), expected 'int' got 'string'"},
        {"c.x = 1", "VColorRef has no field 'x'"},
        {"Vision.VisMatrix3x3_cl(1, 2, 3)", "Wrong arguments for overloaded function 'new_VisMatrix3x3_cl'"},
        {"Vision.VisMatrix3x3_cl(1, 2, 3, 4, 5, 6, 7, 8, 0/0)", "number must be finite"},
        {"m:Get(3, 0)", "row and column run from 0 to 2"},
        {"m:Set(0, 1.5, 2)", "row and column run from 0 to 2"},
        {"m:Set(0, 0, 1/0)", "number must be finite"},
        {"m.Get(v, 0, 0)", "Error in VisMatrix3x3_cl::Get (arg 1)"},
    };
    for (const cCase& test : cases)
    {
        EXPECT_FALSE(Run(test.code)) << test.code;
        EXPECT_NE(Error().find(test.error), std::string::npos) << test.code << ": " << Error();
    }
    // c.r and cell (0, 0) were both targets of refused writes and must keep the 1 they were built
    // with.
    ASSERT_TRUE(Run("assert(c.r == 1 and m:Get(0, 0) == 1)")) << "a refused change changes nothing: " << Error();
}
