#pragma once
#include <vector>

#include "Vision/VCompiledShaderPass.h"
#include "Vision/VPassType.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VString.h"

class VTextureObject;

// A pass of a post-processing technique as our shader library manifest declares it: its
// GLSL 330 vertex and pixel files, its samplers by name with the texture each holds, and its
// constants by stage (each a register of the pass). Counted.
class VPostProcessPass : public VCompiledShaderPass
{
public:
    static constexpr int STAGE_VERTEX = 0;
    static constexpr int STAGE_PIXEL = 1;

    VPostProcessPass(const std::vector<VString>& registerNames, const std::vector<int>& registerStages,
                     const std::vector<VString>& samplerNames, const char* vertexFile, const char* pixelFile);
    ~VPostProcessPass() override;

    // The record of the pass's class; a derived pass class declares its own (V_DECLARE_PASS_TYPE).
    static const VPassType classVPostProcessPass;
    static const VPassType* GetClassTypeId() { return &classVPostProcessPass; }
    virtual const VPassType* GetPassType() const;

    // Run once the library made the pass: a derived pass looks up what it needs.
    virtual void PostCompile() {}

    using VCompiledShaderPass::FindRegister;
    // -1 when the pass has no such constant in that stage.
    int FindRegister(int stage, const char* name) const;
    int GetRegisterStage(int index) const;
    int GetSamplerCount() const { return static_cast<int>(mSamplerNames.size()); }
    // Names match in any ASCII case; -1 when absent.
    int GetSamplerIndexByName(const char* name) const;
    const char* GetSamplerName(int index) const;
    // Takes a reference to the new texture and drops the old one; an index outside: nothing.
    void SetSamplerTexture(int index, VTextureObject* texture);
    VTextureObject* GetSamplerTexture(int index) const;
    const char* GetVertexFile() const { return mVertexFile.AsChar(); }
    const char* GetPixelFile() const { return mPixelFile.AsChar(); }
    // Set by whoever changed a render state or sampler; the renderer clears it.
    bool mRenderStateChanged = false;

private:
    std::vector<int> mRegisterStages;
    std::vector<VString> mSamplerNames;
    std::vector<VSmartPtr<VTextureObject>> mSamplerTextures;
    VString mVertexFile;
    VString mPixelFile;
};

// A named technique of a loaded library: its passes in order. Counted.
class VCompiledTechnique : public VRefCounter
{
public:
    explicit VCompiledTechnique(const char* name) : mName(name) {}
    const char* GetName() const { return mName.AsChar(); }
    int GetShaderCount() const { return static_cast<int>(mPasses.size()); }
    VPostProcessPass* GetShader(int index) const;   // null outside
    void AddShader(VPostProcessPass* pass) { mPasses.emplace_back(pass); }

private:
    VString mName;
    std::vector<VSmartPtr<VPostProcessPass>> mPasses;
};

// The engine's shader libraries. A library file is our JSON manifest:
//   {"techniques": {"NAME": [{"vertex": "file.glsl", "pixel": "file.glsl", "class": "PassClass",
//     "samplers": ["s0", ...], "vertexConstants": ["c", ...], "pixelConstants": ["c", ...],
//     "blend": "multiply" or "add"}]}}
// GLSL paths are relative to the library's folder. A library that cannot be read, or whose
// GLSL files are missing, is not loaded: one warning names the file.
class VisShaders_cl
{
public:
    // True when the library is loaded (again or already). One that cannot be read is read,
    // and warned about, once: it stays refused until UnloadAll.
    static bool LoadShaderLibrary(const char* path, int flags);
    static bool IsLibraryLoaded(const char* path);
    // A new technique from the loaded libraries, the newest library first; null when none
    // declares it. The parameters, configuration and flags are kept by the engine only.
    static VCompiledTechnique* CreateTechnique(const char* name, const char* parameters, const void* configuration,
                                               int flags, const char* library);
    // Passes that declare the record's class name are made by its factory (the engine's type
    // list for shader passes); a class name not registered makes a plain VPostProcessPass. False
    // for a record without a factory or a name another record has.
    [[nodiscard]] static bool RegisterPassType(const VPassType& type);
    // The registered record of that class name; null when none.
    static const VPassType* FindPassType(const char* className);
    // Forgets every library and refusal (a new program run).
    static void UnloadAll();
    // The GLSL text a loaded library read; null when not read.
    static const char* GetShaderSource(const char* file);
};
