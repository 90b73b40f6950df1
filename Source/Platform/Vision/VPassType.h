#pragma once
#include <cstddef>
#include <vector>

class VPostProcessPass;
class VString;

// The run-time type record of a shader pass class: the class name a shader library's pass
// declares, its factory, its size and its parent's record. Passes are counted objects that a
// library makes from its declarations, not typed engine objects (VType), so their records are
// of this kind of their own; the root, the engine's shader pass, has no factory.
class VPassType
{
public:
    using Factory = VPostProcessPass* (*)(const std::vector<VString>& registerNames,
                                          const std::vector<int>& registerStages,
                                          const std::vector<VString>& samplerNames, const char* vertexFile,
                                          const char* pixelFile);

    constexpr VPassType(const char* className, Factory factory, size_t instanceSize, const VPassType* parent)
        : mClassName(className), mFactory(factory), mInstanceSize(instanceSize), mParent(parent)
    {
    }
    VPassType(const VPassType&) = delete;
    VPassType& operator=(const VPassType&) = delete;

    const char* GetClassName() const { return mClassName ? mClassName : ""; }
    Factory GetFactory() const { return mFactory; }
    size_t GetInstanceSize() const { return mInstanceSize; }
    const VPassType* GetParentType() const { return mParent; }
    // Passes are never saved: the schema of a type the engine does not serialise.
    unsigned short GetSchema() const { return 0xFFFF; }
    // True for this record and every record it derives from; false for null.
    bool IsDerivedFrom(const VPassType* other) const;

    // The engine's shader pass, the root of every pass class.
    static const VPassType classVCompiledShaderPass;

private:
    const char* mClassName;
    Factory mFactory;
    size_t mInstanceSize;
    const VPassType* mParent;
};

// Inside the body of a class derived from VPostProcessPass.
#define V_DECLARE_PASS_TYPE(Class)                                                 \
public:                                                                           \
    static const VPassType class##Class;                                          \
    static const VPassType* GetClassTypeId() { return &class##Class; }            \
    const VPassType* GetPassType() const override;

// In the class's .cpp; `factory` makes the class from a library's declaration.
#define V_IMPLEMENT_PASS_TYPE(Class, Parent, factory)                              \
    constinit const VPassType Class::class##Class(#Class, factory, sizeof(Class), \
                                                  &Parent::class##Parent);        \
    const VPassType* Class::GetPassType() const { return &class##Class; }
