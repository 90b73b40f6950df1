#pragma once
#include <cstddef>
#include <type_traits>

#include "Vision/VARIABLE_LIST.h"
#include "Vision/VType.h"
#include "Vision/VisVariable_cl.h"

class VColorRef;
class VisVector_cl;

using VBuildVarListFn = void (*)(VARIABLE_LIST* varList);

// Builds a class's variable table into its type record when constructed and cleans it
// up when destroyed. Defined after the class's V_REGISTER_CLASS (V_IMPLEMENT_xxx before
// V_START_VAR_TABLE in the .cpp), so at unload the table goes before the record.
class VVarTableRegistration
{
public:
    VVarTableRegistration(VType& type, VBuildVarListFn build, const char* description, int classFlags,
                          const char* defaultModel);
    ~VVarTableRegistration();
    VVarTableRegistration(const VVarTableRegistration&) = delete;
    VVarTableRegistration& operator=(const VVarTableRegistration&) = delete;

private:
    VType& mType;
};

// Offsets of members of classes that are not standard layout: well defined for the
// single-inheritance engine classes this is used on, which GCC accepts with a warning.
#define V_MEMBER_OFFSET_(Class, member)                                            \
    ([]() -> size_t {                                                              \
        _Pragma("GCC diagnostic push")                                             \
        _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")                   \
        return offsetof(Class, member);                                            \
        _Pragma("GCC diagnostic pop")                                              \
    }())

#define V_MEMBER_TYPE_(Class, member) std::remove_cv_t<decltype(Class::member)>

// In the class's .cpp, after its V_IMPLEMENT_xxx. Parent needs a table build too
// (VTypedObject's adds nothing). The description, flags (VCLASS_FLAG_HIDE or 0) and
// default model (null for none) describe the table; the V_DEFINE_VAR_xxx lines
// between START and END append the class's own variables in order.
#define V_START_VAR_TABLE(Class, Parent, description, classFlags, defaultModel)    \
    void Class::Class##_DeInitVarList(VARIABLE_LIST* varList)                     \
    {                                                                             \
        Class::class##Class.DeInitVarList(varList);                               \
    }                                                                             \
    static VVarTableRegistration gVarTable_##Class(Class::class##Class,           \
        &Class::Class##_BuildVarList, description, classFlags, defaultModel);     \
    void Class::Class##_BuildVarList(VARIABLE_LIST* varList)                      \
    {                                                                             \
        Parent::Parent##_BuildVarList(varList);                                   \
        VisVariable_cl::s_szActiveCategory = nullptr;

#define V_END_VAR_TABLE }

// Sets the editor category of the variables defined after it, up to the next one.
#define V_VAR_CATEGORY(category) VisVariable_cl::s_szActiveCategory = (category);

#define V_DEFINE_VAR_(Class, member, kind, description, defaultValue, flags, editorHint, entries) \
    static_assert(std::is_base_of_v<VTypedObject, Class>, "variables belong to typed objects");  \
    varList->AddVariable(#member, description, kind, V_MEMBER_OFFSET_(Class, member),           \
                         sizeof(Class::member), defaultValue, flags, editorHint, entries);

#define V_DEFINE_VAR_INT(Class, member, description, defaultValue, flags, editorHint)             \
    static_assert(std::is_same_v<V_MEMBER_TYPE_(Class, member), int>, "int member expected");     \
    V_DEFINE_VAR_(Class, member, VVK_INT, description, defaultValue, flags, editorHint, nullptr)

#define V_DEFINE_VAR_UINT(Class, member, description, defaultValue, flags, editorHint)            \
    static_assert(std::is_same_v<V_MEMBER_TYPE_(Class, member), unsigned int>,                   \
                  "unsigned int member expected");                                               \
    V_DEFINE_VAR_(Class, member, VVK_UINT, description, defaultValue, flags, editorHint, nullptr)

#define V_DEFINE_VAR_FLOAT(Class, member, description, defaultValue, flags, editorHint)           \
    static_assert(std::is_same_v<V_MEMBER_TYPE_(Class, member), float>, "float member expected"); \
    V_DEFINE_VAR_(Class, member, VVK_FLOAT, description, defaultValue, flags, editorHint, nullptr)

// A 32-bit boolean (int) or a C++ bool.
#define V_DEFINE_VAR_BOOL(Class, member, description, defaultValue, flags, editorHint)            \
    static_assert(std::is_same_v<V_MEMBER_TYPE_(Class, member), int> ||                         \
                      std::is_same_v<V_MEMBER_TYPE_(Class, member), bool>,                      \
                  "int or bool member expected");                                                \
    V_DEFINE_VAR_(Class, member, VVK_BOOL, description, defaultValue, flags, editorHint, nullptr)

// The member holds the chosen entry's index: an int or a 4-byte enum.
#define V_DEFINE_VAR_ENUM(Class, member, description, defaultValue, entries, flags, editorHint)  \
    static_assert(std::is_same_v<V_MEMBER_TYPE_(Class, member), int> ||                         \
                      (std::is_enum_v<V_MEMBER_TYPE_(Class, member)> &&                          \
                       sizeof(V_MEMBER_TYPE_(Class, member)) == 4),                              \
                  "int or 4-byte enum member expected");                                         \
    V_DEFINE_VAR_(Class, member, VVK_ENUM, description, defaultValue, flags, editorHint, entries)

#define V_DEFINE_VAR_VECTOR(Class, member, description, defaultValue, flags, editorHint)          \
    static_assert(std::is_same_v<V_MEMBER_TYPE_(Class, member), VisVector_cl> ||                \
                      std::is_same_v<V_MEMBER_TYPE_(Class, member), float[3]>,                   \
                  "VisVector_cl or float[3] member expected");                                   \
    V_DEFINE_VAR_(Class, member, VVK_VECTOR, description, defaultValue, flags, editorHint, nullptr)

#define V_DEFINE_VAR_VSTRING(Class, member, description, defaultValue, flags, editorHint)         \
    static_assert(std::is_same_v<V_MEMBER_TYPE_(Class, member), VString>,                       \
                  "VString member expected");                                                    \
    V_DEFINE_VAR_(Class, member, VVK_VSTRING, description, defaultValue, flags, editorHint, nullptr)

#define V_DEFINE_VAR_CHARARRAY(Class, member, description, defaultValue, flags, editorHint)       \
    static_assert(std::is_array_v<V_MEMBER_TYPE_(Class, member)> &&                             \
                      std::is_same_v<std::remove_extent_t<V_MEMBER_TYPE_(Class, member)>, char>, \
                  "char array member expected");                                                 \
    V_DEFINE_VAR_(Class, member, VVK_CHARARRAY, description, defaultValue, flags, editorHint, nullptr)

#define V_DEFINE_VAR_COLOR(Class, member, description, defaultValue, flags, editorHint)           \
    static_assert(std::is_same_v<V_MEMBER_TYPE_(Class, member), VColorRef>,                     \
                  "VColorRef member expected");                                                  \
    V_DEFINE_VAR_(Class, member, VVK_COLOR, description, defaultValue, flags, editorHint, nullptr)
