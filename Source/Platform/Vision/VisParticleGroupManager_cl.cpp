/*
 * Keeps the live particle effects in one list of counted references and ages them together.
 * AddInstance leaves null out, so Tick and RemoveAllInstances use the entries without a check. An
 * effect leaves the list when Tick finds it removed, or when RemoveAllInstances empties the whole
 * list.
 */
#include "Vision/VisParticleGroupManager_cl.h"

#include <cmath>

#include "Vision/VisParticleEffectFile_cl.h"
#include "Vision/VisParticleEffect_cl.h"

VisParticleGroupManager_cl& VisParticleGroupManager_cl::GlobalManager()
{
    // Never destroyed: the effects it holds outlive the other statics during exit.
    static auto* manager = new VisParticleGroupManager_cl();
    return *manager;
}

void VisParticleGroupManager_cl::AddInstance(VisParticleEffect_cl* effect)
{
    if (effect)
        mInstances.emplace_back(effect);
}

VisParticleEffect_cl* VisParticleGroupManager_cl::GetInstance(int index) const
{
    if (index < 0 || index >= GetInstanceCount())
        return nullptr;
    return mInstances[static_cast<size_t>(index)].GetPtr();
}

void VisParticleGroupManager_cl::Tick(float seconds)
{
    for (size_t i = 0; i < mInstances.size();)
    {
        VisParticleEffect_cl* effect = mInstances[i].GetPtr();
        effect->Advance(seconds * mTimeScale);
        // Finishing alone does not drop an effect: without the flag it stays in the list and is
        // advanced again on the next tick.
        if (effect->IsFinished() && effect->GetRemoveWhenFinished())
            effect->Remove();
        if (effect->IsRemoved())
        {
            mInstances.erase(mInstances.begin() + static_cast<std::ptrdiff_t>(i));
            // The next effect has slid into place i, so stepping on would skip it for this tick.
            continue;
        }
        ++i;
    }
}

void VisParticleGroupManager_cl::RemoveAllInstances()
{
    std::vector<VSmartPtr<VisParticleEffect_cl>> instances;
    // The list is already empty while the effects are being removed; the local one holds their
    // references until the end.
    instances.swap(mInstances);
    for (VSmartPtr<VisParticleEffect_cl>& effect : instances)
        effect->Remove();
}

VisParticleEffectFile_cl* VisParticleGroupManager_cl::LoadFromFile(const char* path, bool)
{
    return VisParticleEffectFile_cl::LoadFromFile(path);
}

void VisParticleGroupManager_cl::SetTimeScale(float scale)
{
    if (std::isfinite(scale) && scale >= 0.0f)
        mTimeScale = scale;
}
