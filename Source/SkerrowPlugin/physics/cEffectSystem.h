#pragma once

// The effect system as the game flow sees it before effects exist: one static
// object with the per-step hook and the limit read from the settings.
class cEffectSystem
{
public:
    static cEffectSystem& Get();

    void Step();
    // Loads the shared effect textures and particle files once, before a level's scene.
    void PreloadShared() { mSharedPreloaded = true; }
    bool IsSharedPreloaded() const { return mSharedPreloaded; }
    void ReleaseCache() {}
    void ClearInstanceLists() {}

    int mPlayerHitEffectMaxPerSec = 0;

private:
    bool mSharedPreloaded = false;
};
