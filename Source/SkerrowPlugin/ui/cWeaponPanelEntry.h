#pragma once
#include "Vision/VSmartPtr.h"

#include <cstdint>

class VisScreenMask_cl;
class cWeapon;

// One secondary weapon on the HUD's weapon panel: its icon and an ammunition bar cut into
// packs, with a flash for each refilled pack. The HUD keeps one for each weapon it found in
// this frame's scan.
class cWeaponPanelEntry
{
public:
    static constexpr int SEGMENTS = 20;
    static constexpr int BAR_PIECES = 3;   // start cap, line, end cap
    static constexpr int MASK_COUNT = 1 + 2 * BAR_PIECES + 2 * SEGMENTS;

    cWeaponPanelEntry(const cWeapon* weapon, uint32_t contextBits);
    ~cWeaponPanelEntry();
    cWeaponPanelEntry(const cWeaponPanelEntry&) = delete;
    cWeaponPanelEntry& operator=(const cWeaponPanelEntry&) = delete;

    void Hide();
    // Mask i of the entry: icon, background pieces, fill pieces, separators, highlights.
    VisScreenMask_cl* GetMask(int index) const;

    bool mActive = true;
    const cWeapon* mWeapon = nullptr;
    VSmartPtr<VisScreenMask_cl> mIcon;
    VSmartPtr<VisScreenMask_cl> mBackground[BAR_PIECES];
    VSmartPtr<VisScreenMask_cl> mFill[BAR_PIECES];
    VSmartPtr<VisScreenMask_cl> mSeparators[SEGMENTS];
    VSmartPtr<VisScreenMask_cl> mHighlights[SEGMENTS];
    float mHighlightTimers[SEGMENTS];
    int mPacks = 0;
    int mCapacity = 0;
    int mSlot = 0;
    int mPreviousSlot = -1;
    float mEmptyFireTimer = 0.0f;
    int mLastSeenPacks = 0;
};
