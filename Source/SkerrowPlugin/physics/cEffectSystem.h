#pragma once

// The effect system as the game flow sees it before effects exist: one static
// object with the per-step hook and the limit read from the settings.
class cEffectSystem
{
public:
    static cEffectSystem& Get();

    void Step() {}
    void ReleaseCache() {}
    void ClearInstanceLists() {}

    int mPlayerHitEffectMaxPerSec = 0;
};
