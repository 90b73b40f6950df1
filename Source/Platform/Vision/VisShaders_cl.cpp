/*
 * Loads shader libraries, JSON manifests that name GLSL files, and builds techniques from them.
 * LoadShaderLibrary parses a manifest into pass descriptions and puts the GLSL text into a cache
 * shared by all libraries. CreateTechnique finds a description by technique name and makes its
 * passes through their registered pass types, and GetShaderSource hands out the cached text. All
 * of this shares one state keyed by normalised paths. A library must be loaded, and its special
 * pass types registered, before a technique that needs them is created.
 */
#include "Vision/VisShaders_cl.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <strings.h>

#include <nlohmann/json.hpp>

#include "Vision/IVFileInStream.h"
#include "Vision/VJsonFile.h"
#include "Vision/VLoadFailure.h"
#include "Vision/VRecorder.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisTextureManager_cl.h"
#include "Vision/VPrintableText.h"

namespace
{
// 1 << 20 is 1,048,576 bytes; a file of exactly that size is still read.
constexpr int64_t MAX_LIBRARY_BYTES = 1 << 20;
constexpr int64_t MAX_SHADER_BYTES = 1 << 20;
// Limits the names in one list and also the passes in one technique.
constexpr size_t MAX_SHADER_LIB_NAMES = 16;

// One pass as the manifest describes it. mRegisters and mStages run in parallel: entry i of one
// belongs to entry i of the other.
struct cShaderLibPass
{
    std::vector<VString> mRegisters;
    std::vector<int> mStages;
    std::vector<VString> mSamplers;
    std::string mVertex;
    std::string mPixel;
    std::string mClass;
    int mTransparency = VCompiledShaderPass::TRANSPARENCY_NONE;
};

// How a pass's colour meets the target's: "multiply" darkens it, "add" brightens it; by default
// it replaces it.
constexpr int TRANSPARENCY_MULTIPLICATIVE = 2;

struct cShaderLib
{
    std::string mPath;   // as asked, for warnings and lookups
    std::map<std::string, std::vector<cShaderLibPass>> mTechniques;
};

struct cShaderLibState
{
    std::vector<std::unique_ptr<cShaderLib>> mLibraries;
    // Libraries that could not be read: each effect, mask or post-process that asks again
    // would read and warn again. Only the code names libraries, so the list stays short.
    std::vector<std::string> mRefused;
    // GLSL text by normalised path; a file named by several passes or libraries is read once.
    std::map<std::string, std::string> mSources;
    // The types are borrowed, so a registered type must live as long as this state.
    std::map<std::string, const VPassType*> mPassTypes;
};

cShaderLibState& ShaderLibState()
{
    // Built on first use, so a call from another file's static initialiser finds it ready.
    static cShaderLibState state;
    return state;
}

// Paths are compared as the file system finds them: slashes one way, any letter case.
std::string ShaderLibPath(const char* path)
{
    std::string out;
    // Folds only the letters A to Z: "\Shaders\Post.JSON" becomes "shaders/post.json" once the
    // leading slash is stripped below. Null gives an empty path.
    for (const char* c = path ? path : ""; *c; ++c)
        out += *c == '\\' ? '/' : static_cast<char>(*c >= 'A' && *c <= 'Z' ? *c + 32 : *c);
    while (!out.empty() && out.front() == '/')
        out.erase(out.begin());
    return out;
}

// Succeeds only when the whole file was read. After a failure the text may already be resized, so
// its content must not be used.
bool ShaderLibReadText(const std::string& path, int64_t limit, std::string& text)
{
    IVFileInStream* in = VisFile_cl::Get().Open(path.c_str());
    if (!in)
        return false;
    const int64_t size = in->GetSize();
    // A negative size is refused here, before the cast to size_t would turn it into a huge one.
    bool whole = size >= 0 && size <= limit;
    if (whole)
    {
        text.resize(static_cast<size_t>(size));
        // An empty file counts as read without a Read call. The cast to int holds because both
        // limits passed in are far below its range.
        whole = size == 0 || in->Read(text.data(), static_cast<int>(size)) == size;
    }
    in->Close();
    return whole;
}

// The list is optional: a missing key succeeds and leaves the names alone. A value that is no
// array, has more than 16 entries or holds anything but strings fails.
bool ShaderLibReadNames(const nlohmann::json& pass, const char* key, std::vector<VString>& names)
{
    const auto found = pass.find(key);
    if (found == pass.end())
        return true;
    if (!found->is_array() || found->size() > MAX_SHADER_LIB_NAMES)
        return false;
    for (const nlohmann::json& name : *found)
    {
        if (!name.is_string())
            return false;
        names.emplace_back(name.get<std::string>().c_str());
    }
    return true;
}

bool ShaderLibReadPass(const nlohmann::json& pass, const std::string& folder, cShaderLibPass& desc)
{
    // The contains tests must come first, since operator[] on a const JSON object requires the key
    // to exist.
    if (!pass.is_object() || !pass.contains("vertex") || !pass.contains("pixel") || !pass["vertex"].is_string() ||
        !pass["pixel"].is_string())
        return false;
    // Shader paths are relative to the manifest: with the folder "shaders/", "Blur.vert" becomes
    // "shaders/blur.vert".
    desc.mVertex = folder + ShaderLibPath(pass["vertex"].get<std::string>().c_str());
    desc.mPixel = folder + ShaderLibPath(pass["pixel"].get<std::string>().c_str());
    if (pass.contains("class"))
    {
        if (!pass["class"].is_string())
            return false;
        desc.mClass = pass["class"].get<std::string>();
    }
    if (pass.contains("blend"))
    {
        // A blend that is not a string turns into an empty one and is refused below. To get the
        // default, the manifest leaves the key out.
        const std::string blend = pass["blend"].is_string() ? pass["blend"].get<std::string>() : std::string();
        if (blend == "multiply")
            desc.mTransparency = TRANSPARENCY_MULTIPLICATIVE;
        else if (blend == "add")
            desc.mTransparency = VCompiledShaderPass::TRANSPARENCY_ADDITIVE;
        else
            return false;
    }
    std::vector<VString> vertexConstants;
    std::vector<VString> pixelConstants;
    if (!ShaderLibReadNames(pass, "samplers", desc.mSamplers) || !ShaderLibReadNames(pass, "vertexConstants", vertexConstants) ||
        !ShaderLibReadNames(pass, "pixelConstants", pixelConstants))
        return false;
    // Vertex constants come first and pixel constants follow in the same numbering: two vertex and
    // three pixel constants take registers 0 to 1 and 2 to 4.
    for (const VString& name : vertexConstants)
    {
        desc.mRegisters.push_back(name);
        desc.mStages.push_back(VPostProcessPass::STAGE_VERTEX);
    }
    for (const VString& name : pixelConstants)
    {
        desc.mRegisters.push_back(name);
        desc.mStages.push_back(VPostProcessPass::STAGE_PIXEL);
    }
    // The limit covers both stages together, while each list alone may bring up to 16 names.
    return desc.mRegisters.size() <= VCompiledShaderPass::MAX_REGISTERS;
}

// Reads the manifest and every GLSL file it names; the first fault names its file.
bool ShaderLibRead(const std::string& path, cShaderLib& library, std::string& faultFile)
{
    // Every early return blames the manifest; only a GLSL file that cannot be read replaces this
    // name.
    faultFile = path;
    std::string text;
    if (!ShaderLibReadText(path, MAX_LIBRARY_BYTES, text))
        return false;
    nlohmann::json root;
    std::string error;
    if (!VJsonFile::Parse(text.data(), text.size(), root, error) || !root.is_object() ||
        !root.contains("techniques") || !root["techniques"].is_object())
        return false;
    const size_t slash = path.rfind('/');
    // Keeps the slash: "shaders/post.json" gives "shaders/", and a path without a slash gives an
    // empty folder.
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    for (const auto& [name, passes] : root["techniques"].items())
    {
        if (!passes.is_array() || passes.empty() || passes.size() > MAX_SHADER_LIB_NAMES)
            return false;
        // Filled in place, so a fault leaves the library incomplete; LoadShaderLibrary then throws
        // it away.
        std::vector<cShaderLibPass>& descs = library.mTechniques[name];
        for (const nlohmann::json& pass : passes)
            if (!ShaderLibReadPass(pass, folder, descs.emplace_back()))
                return false;
    }
    // GLSL files are read only after the whole manifest has parsed, so a malformed manifest adds
    // nothing to the cache.
    cShaderLibState& state = ShaderLibState();
    for (const auto& [name, descs] : library.mTechniques)
        for (const cShaderLibPass& desc : descs)
            for (const std::string* file : {&desc.mVertex, &desc.mPixel})
            {
                if (state.mSources.count(*file))
                    continue;
                std::string source;
                if (!ShaderLibReadText(*file, MAX_SHADER_BYTES, source))
                {
                    faultFile = *file;
                    return false;
                }
                state.mSources[*file] = std::move(source);
            }
    return true;
}

// The library stays owned by the list; the pointer holds until UnloadAll.
cShaderLib* ShaderLibFind(const std::string& path)
{
    for (const std::unique_ptr<cShaderLib>& library : ShaderLibState().mLibraries)
        if (library->mPath == path)
            return library.get();
    return nullptr;
}
}  // namespace

VPostProcessPass::VPostProcessPass(const std::vector<VString>& registerNames, const std::vector<int>& registerStages,
                                   const std::vector<VString>& samplerNames, const char* vertexFile,
                                   const char* pixelFile)
    : VCompiledShaderPass(registerNames), mRegisterStages(registerStages), mSamplerNames(samplerNames),
      mSamplerTextures(samplerNames.size()), mVertexFile(vertexFile), mPixelFile(pixelFile)
{
    // Gives each register exactly one stage, so a register index is also valid in this list. With
    // two stages for three registers the third counts as pixel; surplus stages are dropped.
    mRegisterStages.resize(static_cast<size_t>(GetRegisterCount()), STAGE_PIXEL);
}

VPostProcessPass::~VPostProcessPass() = default;

namespace
{
// Stands in for the constructor, whose address cannot be taken, as the factory in the type
// description below.
VPostProcessPass* CreatePostProcessPass(const std::vector<VString>& registerNames,
                                        const std::vector<int>& registerStages,
                                        const std::vector<VString>& samplerNames, const char* vertexFile,
                                        const char* pixelFile)
{
    return new VPostProcessPass(registerNames, registerStages, samplerNames, vertexFile, pixelFile);
}
}

// constinit has the description ready before any dynamic initialiser runs, so registrations made
// at start-up can refer to it.
constinit const VPassType VPostProcessPass::classVPostProcessPass("VPostProcessPass", &CreatePostProcessPass,
                                                                  sizeof(VPostProcessPass),
                                                                  &VPassType::classVCompiledShaderPass);

const VPassType* VPostProcessPass::GetPassType() const { return &classVPostProcessPass; }

int VPostProcessPass::FindRegister(int stage, const char* name) const
{
    for (int i = 0; i < GetRegisterCount(); ++i)
        if (mRegisterStages[static_cast<size_t>(i)] == stage && VCompiledShaderPass::FindRegister(name) == i)
            return i;
    return -1;
}

int VPostProcessPass::GetRegisterStage(int index) const
{
    return index >= 0 && index < GetRegisterCount() ? mRegisterStages[static_cast<size_t>(index)] : -1;
}

// Ignores letter case, unlike the lookup of technique names.
int VPostProcessPass::GetSamplerIndexByName(const char* name) const
{
    for (size_t i = 0; i < mSamplerNames.size(); ++i)
        if (name && strcasecmp(mSamplerNames[i].AsChar(), name) == 0)
            return static_cast<int>(i);
    return -1;
}

const char* VPostProcessPass::GetSamplerName(int index) const
{
    return index >= 0 && index < GetSamplerCount() ? mSamplerNames[static_cast<size_t>(index)].AsChar() : "";
}

void VPostProcessPass::SetSamplerTexture(int index, VTextureObject* texture)
{
    // The -1 that GetSamplerIndexByName gives for an unknown name is ignored here, so its result
    // can be passed on unchecked.
    if (index >= 0 && index < GetSamplerCount())
        mSamplerTextures[static_cast<size_t>(index)] = texture;
}

VTextureObject* VPostProcessPass::GetSamplerTexture(int index) const
{
    return index >= 0 && index < GetSamplerCount() ? mSamplerTextures[static_cast<size_t>(index)].GetPtr() : nullptr;
}

VPostProcessPass* VCompiledTechnique::GetShader(int index) const
{
    return index >= 0 && index < GetShaderCount() ? mPasses[static_cast<size_t>(index)].GetPtr() : nullptr;
}

// Loading a library again succeeds at once, without a second read or log entry. The flags are only
// logged.
bool VisShaders_cl::LoadShaderLibrary(const char* path, int flags)
{
    const std::string key = ShaderLibPath(path);
    if (ShaderLibFind(key))
        return true;
    std::vector<std::string>& refused = ShaderLibState().mRefused;
    // A refused path keeps failing silently until UnloadAll, even if the file has become readable
    // since.
    if (std::find(refused.begin(), refused.end(), key) != refused.end())
        return false;
    auto library = std::make_unique<cShaderLib>();
    library->mPath = key;
    std::string faultFile;
    const bool loaded = !key.empty() && ShaderLibRead(key, *library, faultFile);
    VRecorder::Record("Shaders LoadLibrary %s flags %d %s", key.c_str(), flags, loaded ? "ok" : "failed");
    if (!loaded)
    {
        // Without its library an effect stays off; a library there that does not load is refused.
        if (faultFile == key && !VisFile_cl::Get().Exists(key.c_str()))
            VisError_cl::Get().Warning("Shader library %s not loaded: cannot read %s",
                                       VPrintableText(key.c_str()).c_str(), VPrintableText(faultFile.c_str()).c_str());
        else
            VLoadFailure::FileRefused("Shader library %s not loaded: cannot read %s",
                                      VPrintableText(key.c_str()).c_str(), VPrintableText(faultFile.c_str()).c_str());
        refused.push_back(key);
        return false;
    }
    // Only a completely read library gets this far, so CreateTechnique does not meet a partial
    // one.
    ShaderLibState().mLibraries.push_back(std::move(library));
    return true;
}

bool VisShaders_cl::IsLibraryLoaded(const char* path) { return ShaderLibFind(ShaderLibPath(path)) != nullptr; }

VCompiledTechnique* VisShaders_cl::CreateTechnique(const char* name, const char* parameters,
                                                   const void* configuration, int flags, const char* library)
{
    (void)parameters;
    (void)configuration;
    cShaderLibState& state = ShaderLibState();
    const std::string wanted = name ? name : "";
    const std::string libraryKey = library ? ShaderLibPath(library) : std::string();
    // Searches the newest library first: if A and then B were loaded and both hold "Blur", B's is
    // made unless the caller names A.
    for (auto it = state.mLibraries.rbegin(); it != state.mLibraries.rend(); ++it)
    {
        // Without a library name every library is searched.
        if (!libraryKey.empty() && (*it)->mPath != libraryKey)
            continue;
        const auto found = (*it)->mTechniques.find(wanted);
        if (found == (*it)->mTechniques.end())
            continue;
        auto* technique = new VCompiledTechnique(wanted.c_str());
        for (const cShaderLibPass& desc : found->second)
        {
            // A class that is not registered is no error; the pass is made as a plain
            // VPostProcessPass.
            const VPassType* type = FindPassType(desc.mClass.c_str());
            if (!type)
                type = VPostProcessPass::GetClassTypeId();
            // RegisterPassType admits only types with a factory that derive from VPostProcessPass,
            // which this call relies on.
            VPostProcessPass* pass = type->GetFactory()(desc.mRegisters, desc.mStages, desc.mSamplers,
                                                        desc.mVertex.c_str(), desc.mPixel.c_str());
            pass->mTransparency = desc.mTransparency;
            technique->AddShader(pass);
            // Called last, so an override finds the transparency set and the pass already in its
            // technique.
            pass->PostCompile();
        }
        VRecorder::Record("Shaders CreateTechnique %s flags %d ok", wanted.c_str(), flags);
        return technique;
    }
    VRecorder::Record("Shaders CreateTechnique %s flags %d missing", wanted.c_str(), flags);
    return nullptr;
}

bool VisShaders_cl::RegisterPassType(const VPassType& type)
{
    if (!type.GetFactory() || !type.IsDerivedFrom(VPostProcessPass::GetClassTypeId()))
        return false;
    // emplace keeps an existing entry. Registering the same type twice therefore returns true,
    // while another type under a taken name returns false and the first stays.
    const auto [at, added] = ShaderLibState().mPassTypes.emplace(type.GetClassName(), &type);
    return added || at->second == &type;
}

const VPassType* VisShaders_cl::FindPassType(const char* className)
{
    if (!className)
        return nullptr;
    const auto& types = ShaderLibState().mPassTypes;
    const auto found = types.find(className);
    return found != types.end() ? found->second : nullptr;
}

// Pass types stay registered. Clearing the refused list lets failed paths be tried again, and
// pointers from GetShaderSource become invalid.
void VisShaders_cl::UnloadAll()
{
    ShaderLibState().mLibraries.clear();
    ShaderLibState().mSources.clear();
    ShaderLibState().mRefused.clear();
}

const char* VisShaders_cl::GetShaderSource(const char* file)
{
    const auto found = ShaderLibState().mSources.find(ShaderLibPath(file));
    // The text belongs to the cache. Loading more libraries neither moves nor replaces it, so the
    // pointer holds until UnloadAll; null means no loaded manifest brought the file in.
    return found != ShaderLibState().mSources.end() ? found->second.c_str() : nullptr;
}
