/*
 * Gives an entity private copies of the shader passes it needs to tint or scroll, leaving the
 * model's shared passes alone. PrepareScrollingPasses and SetColorShader can run in either order:
 * both take their passes from MakeOwnShaderSet and MakeOwnPass, and the lists mColorShaderPasses
 * and mScrollingPasses tell which passes are already private. A pass with both constants belongs
 * in both lists. ClearColorShader ends the tint and gives up the private set only if no scrolling
 * pass remains.
 */
#include "entities/cBaseEntity.h"

#include "Vision/VCompiledShaderPass.h"
#include "Vision/VisShaderSet_cl.h"

namespace
{
constexpr const char* BASE_ENTITY_MATERIAL_AMBIENT = "MaterialAmbient";

bool BaseEntity_AnyPassHas(const VisShaderSet_cl& set, const char* constant)
{
    for (int i = 0; i < set.GetCount(); ++i)
        if (const VCompiledShaderPass* pass = set.GetPass(i); pass && pass->HasConstant(constant))
            return true;
    return false;
}
}  // namespace

VisShaderSet_cl* cBaseEntity::MakeOwnShaderSet()
{
    if (VisShaderSet_cl* own = GetCustomShaderSet())
        return own;
    VisShaderSet_cl* model = VisShaderSet_cl::GetModelShaderSet(GetModelFileName());
    if (!model)
        return nullptr;
    // Cloning the set does not yet make its passes private; MakeOwnPass replaces those one at a
    // time, as they are needed.
    SetCustomShaderSet(model->Clone());
    return GetCustomShaderSet();
}

VCompiledShaderPass* cBaseEntity::MakeOwnPass(VisShaderSet_cl& set, int index)
{
    VCompiledShaderPass* pass = set.GetPass(index);
    if (!pass)
        return nullptr;
    // A pass in either list is already a copy. Cloning it again would leave that list pointing at
    // a pass the set no longer uses.
    bool own = mScrollingPasses.Contains(pass);
    for (const VSmartPtr<VCompiledShaderPass>& tinted : mColorShaderPasses)
        own = own || tinted == pass;
    if (own)
        return pass;
    // The model's pass is every entity's: writing into it would tint or scroll them all.
    set.SetPass(index, pass->Clone());
    return set.GetPass(index);
}

void cBaseEntity::PrepareScrollingPasses()
{
    // Once per entity that has scrolling passes, even when the tint listed some first: a
    // pass it did not take (one without "MaterialAmbient") must still scroll.
    if (mScrollingPrepared)
        return;
    const VisShaderSet_cl* current = GetActiveShaderSet();
    // Tested on the active set first, so an entity without scrolling passes does not get a set of
    // its own.
    if (!current || !BaseEntity_AnyPassHas(*current, VisScrollingPasses_cl::UV_OFFSET))
        return;
    VisShaderSet_cl* own = MakeOwnShaderSet();
    if (!own)
        return;
    for (int i = 0; i < own->GetCount(); ++i)
    {
        const VCompiledShaderPass* model = own->GetPass(i);
        if (!model || !model->HasConstant(VisScrollingPasses_cl::UV_OFFSET))
            continue;
        VCompiledShaderPass* pass = MakeOwnPass(*own, i);
        (void)mScrollingPasses.Add(pass, own->GetSurfaceName(i));
        // While a tint is active its list is not empty, and SetColorShader will not gather passes
        // again. A tintable pass therefore has to join here, or later colours would miss it.
        if (!mColorShaderPasses.empty() && pass->HasConstant(BASE_ENTITY_MATERIAL_AMBIENT))
        {
            bool listed = false;
            for (const VSmartPtr<VCompiledShaderPass>& tinted : mColorShaderPasses)
                listed = listed || tinted == pass;
            if (!listed)
                mColorShaderPasses.emplace_back(pass);
        }
    }
    // Stays false when no pass was taken, so a later call tries again.
    mScrollingPrepared = HasScrollingPasses();
}

void cBaseEntity::SetColorShader(const VisVector_cl& colour)
{
    // Only x, y and z decide: (0, 0, 0, 1) also removes the tint.
    if (colour.x == 0.0f && colour.y == 0.0f && colour.z == 0.0f)
    {
        ClearColorShader();
        return;
    }
    SetShaderColor(colour);
    // Passes are gathered for the first colour only; further colours just rewrite the registers
    // below.
    if (mColorShaderPasses.empty())
    {
        const VisShaderSet_cl* current = GetActiveShaderSet();
        VisShaderSet_cl* own = current && BaseEntity_AnyPassHas(*current, BASE_ENTITY_MATERIAL_AMBIENT)
                                   ? MakeOwnShaderSet()
                                   : nullptr;
        for (int i = 0; own && i < own->GetCount(); ++i)
        {
            const VCompiledShaderPass* model = own->GetPass(i);
            if (!model || !model->HasConstant(BASE_ENTITY_MATERIAL_AMBIENT))
                continue;
            VCompiledShaderPass* pass = MakeOwnPass(*own, i);
            mColorShaderPasses.emplace_back(pass);
            if (pass->HasConstant(VisScrollingPasses_cl::UV_OFFSET))
                (void)mScrollingPasses.Add(pass, own->GetSurfaceName(i));
        }
    }
    for (const VSmartPtr<VCompiledShaderPass>& pass : mColorShaderPasses)
        (void)pass->SetRegister(pass->FindRegister(BASE_ENTITY_MATERIAL_AMBIENT), colour.x, colour.y, colour.z,
                                colour.w);
}

void cBaseEntity::ClearColorShader()
{
    ClearShaderColor();
    // The registers are zeroed before the list is dropped, because a pass that also scrolls stays
    // in use and would keep the old colour.
    for (const VSmartPtr<VCompiledShaderPass>& pass : mColorShaderPasses)
        (void)pass->SetRegister(pass->FindRegister(BASE_ENTITY_MATERIAL_AMBIENT), 0.0f, 0.0f, 0.0f, 0.0f);
    mColorShaderPasses.clear();
    // The scrolling passes live in the entity's own set: dropping it would stop the tracks.
    if (mScrollingPasses.IsEmpty())
        SetCustomShaderSet(nullptr);
}
