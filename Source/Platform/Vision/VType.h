#pragma once
#include <cstddef>
#include <memory>
#include <new>

class VModule;
class VTypedObject;
class VARIABLE_LIST;

using VCreateObjectFn = VTypedObject* (*)();

// Schema of a type that the engine does not serialise.
constexpr unsigned short VTYPE_SCHEMA_NONE = 0xFFFF;

// A class's run-time type record: its name as levels and the editor use it, its
// factory, parent, owning module and editor variable table. Each class keeps one as
// a constant-initialised static, so parent links hold before any constructor runs;
// the registry (V_REGISTER_CLASS) makes it findable and creatable by name.
class VType
{
public:
    constexpr VType(const char* className, VCreateObjectFn factory, size_t instanceSize,
                    unsigned short schema, VType* parent, VModule* module)
        : mClassName(className), mFactory(factory), mInstanceSize(instanceSize), mSchema(schema),
          mParent(parent), mModule(module)
    {
    }
    ~VType();                                   // leaves the registry and frees the table
    VType(const VType&) = delete;
    VType& operator=(const VType&) = delete;

    const char* GetClassName() const { return mClassName ? mClassName : ""; }
    VCreateObjectFn GetFactory() const { return mFactory; }
    size_t GetInstanceSize() const { return mInstanceSize; }
    unsigned short GetSchema() const { return mSchema; }
    VType* GetParentType() const { return mParent; }
    void SetParentType(VType* parent) { mParent = parent; }
    VModule* GetModule() const { return mModule; }

    // True for this type and every type it derives from; false for null.
    bool IsDerivedFrom(const VType* other) const;

    // A new object of this class, or null when it has no factory or allocation fails.
    VTypedObject* CreateInstance() const;

    // The editor variable table (null until built); the record owns it.
    VARIABLE_LIST* GetVarList() const { return mVarList; }
    void SetVarList(std::unique_ptr<VARIABLE_LIST> varList);
    void DestroyVarList();
    // Hidden classes are not offered for placement: no table, or the table's hide flag.
    bool IsClassHidden() const;

    // Clean-up of a class's table as every class's _DeInitVarList does it: with a
    // table, its variables are deleted and the table stays; with null, the record's
    // own table loses its variables and is destroyed.
    void DeInitVarList(VARIABLE_LIST* varList);

    // Registry. Registration fails for null, a record already registered, or a name
    // that another registered record has (case-sensitive, as levels name classes).
    [[nodiscard]] static bool RegisterType(VType* type);
    static bool UnregisterType(VType* type);                 // false when not registered
    bool IsRegistered() const { return mRegistered; }
    static VType* FindType(const char* className);           // case-sensitive; null when unknown
    static VTypedObject* CreateObject(const char* className); // null when unknown or not creatable
    static int GetRegisteredTypeCount();
    static VType* GetFirstRegisteredType();                   // registration order
    VType* GetNextRegisteredType() const { return mNextRegistered; }

private:
    const char* mClassName;
    VCreateObjectFn mFactory;
    size_t mInstanceSize;
    unsigned short mSchema;
    VType* mParent;
    VModule* mModule;
    VARIABLE_LIST* mVarList = nullptr;           // owned; raw so the record stays constexpr
    VType* mPrevRegistered = nullptr;
    VType* mNextRegistered = nullptr;
    bool mRegistered = false;
};

// The registration object: constructing it registers the record, destroying it
// takes the record out again. As statics of a plug-in they are destroyed in
// reverse order at unload, so later classes leave first.
class V_REGISTER_CLASS
{
public:
    explicit V_REGISTER_CLASS(VType& type);
    ~V_REGISTER_CLASS();
    V_REGISTER_CLASS(const V_REGISTER_CLASS&) = delete;
    V_REGISTER_CLASS& operator=(const V_REGISTER_CLASS&) = delete;

    bool IsRegistered() const { return mRegistered; }   // false when the name was taken

private:
    VType& mType;
    bool mRegistered;
};

#define V_RUNTIME_CLASS(Class) (Class::GetClassTypeId())

// Inside a class body. Every class with a record answers GetClassTypeId (never null)
// and the virtual GetTypeId with that record.
#define V_DECLARE_DYNAMIC(Class)                                                   \
public:                                                                           \
    static VType class##Class;                                                    \
    static VType* GetClassTypeId() { return &class##Class; }                      \
    virtual VType* GetTypeId() const;

// As V_DECLARE_DYNAMIC, for a class that can be created by name.
#define V_DECLARE_DYNCREATE(Class)                                                 \
    V_DECLARE_DYNAMIC(Class)                                                      \
    static VTypedObject* CreateObject();

// Inside a class body, for a class with an editor variable table: its build (the
// parent's variables, then its own) and its clean-up (see VType::DeInitVarList).
// The definitions come from V_START_VAR_TABLE (VVarTableRegistration.h).
#define V_DECLARE_VARTABLE(Class)                                                  \
public:                                                                           \
    static void Class##_BuildVarList(VARIABLE_LIST* varList);                     \
    static void Class##_DeInitVarList(VARIABLE_LIST* varList);

// In the class's .cpp. `module` is a VModule* (or nullptr); Parent must have a record.
#define V_IMPLEMENT_TYPE_RECORD_(Class, Parent, factory, schema, module)           \
    constinit VType Class::class##Class(#Class, factory, sizeof(Class), schema,   \
                                        &Parent::class##Parent, module);          \
    VType* Class::GetTypeId() const { return &class##Class; }                     \
    static V_REGISTER_CLASS gRegister_##Class(Class::class##Class);

#define V_IMPLEMENT_DYNAMIC(Class, Parent, module)                                 \
    V_IMPLEMENT_TYPE_RECORD_(Class, Parent, nullptr, VTYPE_SCHEMA_NONE, module)

// The class writes its own CreateObject (constructor arguments, set-up).
#define V_IMPLEMENT_CREATABLE(Class, Parent, schema, module)                       \
    V_IMPLEMENT_TYPE_RECORD_(Class, Parent, &Class::CreateObject, schema, module)

// CreateObject default-constructs; a failed allocation gives null.
#define V_IMPLEMENT_SERIAL(Class, Parent, schema, module)                          \
    VTypedObject* Class::CreateObject() { return new (std::nothrow) Class(); }    \
    V_IMPLEMENT_CREATABLE(Class, Parent, schema, module)

#define V_IMPLEMENT_DYNCREATE(Class, Parent, module)                               \
    V_IMPLEMENT_SERIAL(Class, Parent, VTYPE_SCHEMA_NONE, module)
