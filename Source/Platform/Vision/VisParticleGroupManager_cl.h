#pragma once
#include "Vision/VSmartPtr.h"

#include <vector>

class VisParticleEffect_cl;
class VisParticleEffectFile_cl;

// The scene's particle effects: it holds a reference to every effect made from a file, ages
// them with the scene and lets go of those flagged to go once they have finished.
class VisParticleGroupManager_cl
{
public:
    static VisParticleGroupManager_cl& GlobalManager();

    void AddInstance(VisParticleEffect_cl* effect);
    int GetInstanceCount() const { return static_cast<int>(mInstances.size()); }
    VisParticleEffect_cl* GetInstance(int index) const;   // null outside
    // Ages every effect by the seconds times the time scale; removed ones and finished ones
    // flagged so are let go.
    void Tick(float seconds);
    // Not finite or below 0: ignored.
    void SetTimeScale(float scale);
    float GetTimeScale() const { return mTimeScale; }
    // A scene unload: every effect is removed and let go.
    void RemoveAllInstances();

    // Reads an effect file through the engine's file manager; null when it cannot be read.
    [[nodiscard]] VisParticleEffectFile_cl* LoadFromFile(const char* path, bool forceUnique = false);

private:
    std::vector<VSmartPtr<VisParticleEffect_cl>> mInstances;
    float mTimeScale = 1.0f;
};
