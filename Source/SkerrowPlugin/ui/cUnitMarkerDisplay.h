#pragma once
#include "Vision/VSmartPtr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class VisPhysicsRaycastBase_cl;
class VisScreenMask_cl;
class cBaseEntity;

// One HUD's icons and health bars over the units: masks reused from frame to frame, and the
// row of the HUD marker list whose unit takes the next sight test.
class cUnitMarkerDisplay
{
public:
    static constexpr int ORDER = 1100;
    static constexpr int SIGHT_TESTS_PER_FRAME = 2;
    // Texture colours and shapes, in the order of the pictures' names.
    static constexpr int GREEN = 0;
    static constexpr int RED = 1;
    static constexpr int WHITE = 2;
    static constexpr int TRIANGLE = 0;
    static constexpr int SQUARE = 1;
    static constexpr int HEXAGON = 2;

    explicit cUnitMarkerDisplay(uint32_t contextBits) : mContextBits(contextBits) {}
    ~cUnitMarkerDisplay();
    cUnitMarkerDisplay(const cUnitMarkerDisplay&) = delete;
    cUnitMarkerDisplay& operator=(const cUnitMarkerDisplay&) = delete;

    void BeginFrame()
    {
        mIconsUsed = 0;
        mBarsUsed = 0;
    }
    // The frame's next mask of that list, made hidden when the list runs out.
    VisScreenMask_cl* NextIcon() { return Next(mIcons, mIconsUsed); }
    VisScreenMask_cl* NextBar() { return Next(mBars, mBarsUsed); }
    // Masks not taken this frame are hidden.
    void HideUnused();
    int GetIconsUsed() const { return mIconsUsed; }
    int GetBarsUsed() const { return mBarsUsed; }
    VisScreenMask_cl* GetIcon(int index) const { return Get(mIcons, index); }   // null outside
    VisScreenMask_cl* GetBar(int index) const { return Get(mBars, index); }

    int mNextSightTest = 0;

    // Every sight ray goes through here: the physics module's, or the one a test hands in.
    using tRaycast = void (*)(VisPhysicsRaycastBase_cl& query);
    static void SetRaycast(tRaycast raycast) { sRaycast = raycast; }
    static void Raycast(VisPhysicsRaycastBase_cl& query);

    static void IconTexture(char (&name)[64], int colour, int shape, bool big, bool locked);
    static void BarTexture(char (&name)[64], int colour, int level);

private:
    VisScreenMask_cl* Next(std::vector<VSmartPtr<VisScreenMask_cl>>& list, int& used);
    static VisScreenMask_cl* Get(const std::vector<VSmartPtr<VisScreenMask_cl>>& list, int index);

    uint32_t mContextBits = 0;
    std::vector<VSmartPtr<VisScreenMask_cl>> mIcons;
    std::vector<VSmartPtr<VisScreenMask_cl>> mBars;
    int mIconsUsed = 0;
    int mBarsUsed = 0;
    static inline tRaycast sRaycast = nullptr;
};

// The entity of that row of the HUD marker list; null when it is gone or the row is past the end.
cBaseEntity* GetHudMarkerListEntity(unsigned row);
