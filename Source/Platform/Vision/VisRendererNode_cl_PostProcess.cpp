/*
 * Manages a renderer node's post-processing components, its render contexts and the textures they
 * draw into. Components are owned outright, while contexts and targets are held by hand-counted
 * references that the node must give back. RenderContexts refreshes the main render context's
 * projection and then draws the contexts in ascending priority. Targets are made on first request
 * at the size of the main render context's viewport and replaced when that size changes.
 */
#include <algorithm>
#include <cstring>

#include "Vision/VPostProcessFrame.h"
#include "Vision/VisPostProcessContext.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisRendererNode_cl.h"

VisRendererNode_cl::~VisRendererNode_cl()
{
    // Components go first, so each DeInitializePostProcessor runs while the node still holds its
    // contexts and targets.
    RemoveAllComponents();
    for (VisPostProcessContext* context : mContexts)
        context->Release();
    mContexts.clear();
    for (VTextureObject*& target : mTargets)
        if (target)
        {
            target->Release();
            target = nullptr;
        }
}

// Takes ownership of the component. One already held is ignored, because a second unique_ptr to it
// would delete it twice.
void VisRendererNode_cl::AddComponent(VPostProcessingBaseComponent* component)
{
    if (!component)
        return;
    for (const auto& held : mComponents)
        if (held.get() == component)
            return;
    component->SetOwner(this);
    mComponents.emplace_back(component);
}

VPostProcessingBaseComponent* VisRendererNode_cl::GetComponentOfType(const char* typeName) const
{
    // Compares the exact class name, so asking for a base type does not find a derived one. A null
    // name finds nothing.
    for (const auto& component : mComponents)
        if (typeName && std::strcmp(component->GetTypeId()->GetClassName(), typeName) == 0)
            return component.get();
    return nullptr;
}

VPostProcessingBaseComponent* VisRendererNode_cl::GetComponent(int index) const
{
    return index >= 0 && index < GetComponentCount() ? mComponents[static_cast<size_t>(index)].get() : nullptr;
}

bool VisRendererNode_cl::RemoveComponent(VPostProcessingBaseComponent* component)
{
    const auto found = std::find_if(mComponents.begin(), mComponents.end(),
                                    [component](const auto& held) { return held.get() == component; });
    if (found == mComponents.end())
        return false;
    // Ownership moves out before the erase, which would otherwise destroy the component. It is off
    // the list while it deinitialises and is deleted on return.
    std::unique_ptr<VPostProcessingBaseComponent> owned = std::move(*found);
    mComponents.erase(found);
    owned->DeInitializePostProcessor();
    // What it asked of this frame goes with it.
    VPostProcessFrame::Begin();
    return true;
}

void VisRendererNode_cl::RemoveAllComponents()
{
    // The list is read afresh each turn, so a component that removes others while it deinitialises
    // does not upset the loop. The last added goes first.
    while (!mComponents.empty())
        RemoveComponent(mComponents.back().get());
}

void VisRendererNode_cl::AddContext(VisPostProcessContext* context)
{
    if (!context || std::find(mContexts.begin(), mContexts.end(), context) != mContexts.end())
        return;
    context->AddRef();
    // Equal priorities keep the order they were added in.
    const auto at = std::upper_bound(mContexts.begin(), mContexts.end(), context->GetPriority(),
                                     [](float priority, const VisPostProcessContext* held) {
                                         return priority < held->GetPriority();
                                     });
    // Goes before the first context of higher priority: a new 2 among 1, 2, 2, 5 lands at index 3.
    // The search relies on the list already being sorted.
    mContexts.insert(at, context);
}

bool VisRendererNode_cl::RemoveContext(VisPostProcessContext* context)
{
    const auto found = std::find(mContexts.begin(), mContexts.end(), context);
    if (found == mContexts.end())
        return false;
    // Off the list before the release, which may destroy the context.
    mContexts.erase(found);
    context->Release();
    return true;
}

VisPostProcessContext* VisRendererNode_cl::GetContext(int index) const
{
    return index >= 0 && index < GetContextCount() ? mContexts[static_cast<size_t>(index)] : nullptr;
}

void VisRendererNode_cl::RenderContexts()
{
    if (mContexts.empty())
        return;
    // The passes read the reference view's projection: it follows the view's field of view and
    // clip planes as they are drawn now, whoever set them.
    VisRenderContext_cl::GetMainRenderContext()->UpdateProjection();
    // A loop may remove contexts while it runs: draw from a counted copy.
    std::vector<VSmartPtr<VisPostProcessContext>> contexts(mContexts.begin(), mContexts.end());
    // A context removed by an earlier one is still drawn this time, and one added meanwhile waits
    // for the next call.
    for (const VSmartPtr<VisPostProcessContext>& context : contexts)
        context->Render();
}

int VisRendererNode_cl::GetReferenceWidth() const
{
    return VisRenderContext_cl::GetMainRenderContext()->GetViewportWidth();
}

int VisRendererNode_cl::GetReferenceHeight() const
{
    return VisRenderContext_cl::GetMainRenderContext()->GetViewportHeight();
}

// The slot is not checked here; the callers pass 0 to 4. The pointer is borrowed and can be
// released by a later call after a resize, so ask again rather than keep it.
VTextureObject* VisRendererNode_cl::GetTarget(int slot, const char* name)
{
    VTextureObject*& target = mTargets[slot];
    if (!target || target->GetWidth() != GetReferenceWidth() || target->GetHeight() != GetReferenceHeight())
    {
        VTextureObject* made = ScratchTexturePool_cl::CreateEmpty2DTextureObject(name, GetReferenceWidth(),
                                                                                 GetReferenceHeight());
        // The node's own reference, given back at the next size change or in the destructor.
        made->AddRef();
        if (target)
            target->Release();
        target = made;
    }
    return target;
}

VTextureObject* VisRendererNode_cl::GetColorTarget() { return GetTarget(0, "NodeColor"); }
VTextureObject* VisRendererNode_cl::GetDepthStencilTarget() { return GetTarget(1, "NodeDepthStencil"); }

VTextureObject* VisRendererNode_cl::GetGBuffer(int index)
{
    static const char* const NAMES[] = {"NodeTexture0", "NodeTexture1", "NodeTexture2"};
    // Slots 0 and 1 are colour and depth-stencil, so index 1 uses slot 3 and the name
    // "NodeTexture1".
    return index >= 0 && index < 3 ? GetTarget(2 + index, NAMES[index]) : nullptr;
}
