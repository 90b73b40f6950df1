#pragma once
#include <vector>

#include "Vision/VCompiledShaderPass.h"
#include "Vision/VRefCounter.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VString.h"

// The passes a model's surfaces are drawn with, one assignment a surface in the model's
// order. The model's own set is shared by its entities; an entity that writes constants of
// its own draws with a clone (VisBaseEntity_cl::SetCustomShaderSet).
class VisShaderSet_cl : public VRefCounter
{
public:
    static constexpr int MAX_ASSIGNMENTS = 40;

    // The model table's set for the model, made once per table load; null for a model the
    // table does not list or one without surfaces.
    static VisShaderSet_cl* GetModelShaderSet(const char* modelFile);

    // A new set holding the same passes (a pass is cloned only when it is to be written).
    VisShaderSet_cl* Clone() const;

    int GetCount() const { return static_cast<int>(mAssignments.size()); }
    // "" and null outside the set.
    const char* GetSurfaceName(int index) const;
    VCompiledShaderPass* GetPass(int index) const;
    // Puts the pass in the assignment's place; nothing outside the set or for null.
    void SetPass(int index, VCompiledShaderPass* pass);
    // The first assignment of the surface (exact name); -1 when none.
    int FindSurface(const char* surfaceName) const;
    // Appends an assignment; false when the set is full or the pass is null.
    bool Add(const char* surfaceName, VCompiledShaderPass* pass);

private:
    struct cAssignment
    {
        VString mSurface;
        VSmartPtr<VCompiledShaderPass> mPass;
    };
    std::vector<cAssignment> mAssignments;
};
