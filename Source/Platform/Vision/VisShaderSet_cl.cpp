#include "Vision/VisShaderSet_cl.h"

#include "Vision/VModelTable.h"

#include <cstring>
#include <string>
#include <unordered_map>

namespace
{
// The model sets made from the current table, by the table's path key.
struct cModelShaderSets
{
    uint32_t mGeneration = 0;
    std::unordered_map<std::string, VSmartPtr<VisShaderSet_cl>> mSets;
};

cModelShaderSets& ModelShaderSets()
{
    static cModelShaderSets sets;   // the renderer and the game use it on the main thread
    return sets;
}
}  // namespace

VisShaderSet_cl* VisShaderSet_cl::GetModelShaderSet(const char* modelFile)
{
    if (!modelFile || !modelFile[0])
        return nullptr;
    const VModelTable& table = VModelTable::Global();
    cModelShaderSets& cache = ModelShaderSets();
    if (cache.mGeneration != table.GetGeneration())
    {
        cache.mSets.clear();
        cache.mGeneration = table.GetGeneration();
    }
    const std::string key = VModelTable::NormalisePath(modelFile);
    if (auto found = cache.mSets.find(key); found != cache.mSets.end())
        return found->second.GetPtr();
    const VModelInfo* model = table.FindModel(modelFile);
    VSmartPtr<VisShaderSet_cl> set;
    if (model && !model->mSurfaces.empty())
    {
        set = new VisShaderSet_cl();
        for (const VModelSurface& surface : model->mSurfaces)
            (void)set->Add(surface.mName.AsChar(), new VCompiledShaderPass(surface.mParameters));
    }
    // A model without a set is remembered too, so the renderer asks the table once.
    cache.mSets.emplace(key, set);
    return set.GetPtr();
}

VisShaderSet_cl* VisShaderSet_cl::Clone() const
{
    auto* clone = new VisShaderSet_cl();
    clone->mAssignments = mAssignments;
    return clone;
}

const char* VisShaderSet_cl::GetSurfaceName(int index) const
{
    return index >= 0 && index < GetCount() ? mAssignments[static_cast<size_t>(index)].mSurface.AsChar() : "";
}

VCompiledShaderPass* VisShaderSet_cl::GetPass(int index) const
{
    return index >= 0 && index < GetCount() ? mAssignments[static_cast<size_t>(index)].mPass.GetPtr() : nullptr;
}

void VisShaderSet_cl::SetPass(int index, VCompiledShaderPass* pass)
{
    if (index >= 0 && index < GetCount() && pass)
        mAssignments[static_cast<size_t>(index)].mPass = pass;
}

int VisShaderSet_cl::FindSurface(const char* surfaceName) const
{
    if (!surfaceName)
        return -1;
    for (size_t i = 0; i < mAssignments.size(); ++i)
        if (strcmp(mAssignments[i].mSurface.AsChar(), surfaceName) == 0)
            return static_cast<int>(i);
    return -1;
}

bool VisShaderSet_cl::Add(const char* surfaceName, VCompiledShaderPass* pass)
{
    // Take the reference first: a refused pass made by the caller is released here.
    VSmartPtr<VCompiledShaderPass> held(pass);
    if (!pass || GetCount() >= MAX_ASSIGNMENTS)
        return false;
    mAssignments.push_back(cAssignment{surfaceName ? surfaceName : "", held});
    return true;
}
