/*
 * Builds and addresses the screen masks of one weapon's entry on the panel. The constructor
 * creates every mask up front, hidden and limited to the given contexts, so later drawing only has
 * to adjust and show them. A single flat index spans the icon and the four mask arrays, which lets
 * hiding walk them all in one loop.
 */
#include "ui/cWeaponPanelEntry.h"

#include "ui/TextBlock.h"

#include "Vision/VisScreenMask_cl.h"

namespace
{
constexpr const char* BACKGROUND[cWeaponPanelEntry::BAR_PIECES] = {
    "data\\gui\\weapon\\AmmoBgStart.dds", "data\\gui\\weapon\\AmmoBgLine.dds", "data\\gui\\weapon\\AmmoBgEnd.dds"};
constexpr const char* FILL[cWeaponPanelEntry::BAR_PIECES] = {
    "data\\gui\\weapon\\AmmoLineStart.dds", "data\\gui\\weapon\\AmmoLine.dds", "data\\gui\\weapon\\AmmoLineEnds.dds"};

VisScreenMask_cl* MakeEntryMask(const char* texture, int order, uint32_t contextBits)
{
    VisScreenMask_cl* mask = CreateScreenMask(texture, 0.0f, 0.0f, ALIGN_LEFT_TOP, order, false);
    mask->SetVisibleBitmask(contextBits);
    mask->SetVisible(false);
    return mask;
}
}

// The weapon is kept as a plain pointer and not owned, so it must not be used after the weapon is
// gone.
cWeaponPanelEntry::cWeaponPanelEntry(const cWeapon* weapon, uint32_t contextBits) : mWeapon(weapon)
{
    mIcon = MakeEntryMask("data\\gui\\weapon\\WeaponRocketMedium.dds", 750, contextBits);
    for (int i = 0; i < BAR_PIECES; ++i)
    {
        mBackground[i] = MakeEntryMask(BACKGROUND[i], 790, contextBits);
        mFill[i] = MakeEntryMask(FILL[i], 780, contextBits);
    }
    for (int i = 0; i < SEGMENTS; ++i)
    {
        mSeparators[i] = MakeEntryMask("data\\gui\\weapon\\AmmoLineSeparate.dds", 770, contextBits);
        mHighlights[i] = MakeEntryMask("data\\gui\\weapon\\AmmoHighlite.dds", 760, contextBits);
        mHighlightTimers[i] = 1.0f;
    }
}

// Hidden before the smart pointers let go, so a mask still referenced elsewhere does not stay on
// screen.
cWeaponPanelEntry::~cWeaponPanelEntry() { Hide(); }

// Each step subtracts the size of the group just passed. Index 25 becomes 24, then 21, then 18,
// and returns separator 18; index 46 is the last highlight, and 47 or a negative index gives null.
// A new mask group needs a step here and a share in MASK_COUNT.
VisScreenMask_cl* cWeaponPanelEntry::GetMask(int index) const
{
    if (index == 0)
        return mIcon.GetPtr();
    if (--index < BAR_PIECES)
        return index >= 0 ? mBackground[index].GetPtr() : nullptr;
    if ((index -= BAR_PIECES) < BAR_PIECES)
        return mFill[index].GetPtr();
    if ((index -= BAR_PIECES) < SEGMENTS)
        return mSeparators[index].GetPtr();
    if ((index -= SEGMENTS) < SEGMENTS)
        return mHighlights[index].GetPtr();
    return nullptr;
}

void cWeaponPanelEntry::Hide()
{
    for (int i = 0; i < MASK_COUNT; ++i)
        if (VisScreenMask_cl* mask = GetMask(i))
            mask->SetVisible(false);
}
