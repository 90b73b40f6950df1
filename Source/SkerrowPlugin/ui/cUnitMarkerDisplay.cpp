/*
 * Supplies the HUD with pooled screen masks for unit markers and builds the texture names they
 * show. Each frame resets the two used counters, takes masks in order, and finally hides those
 * beyond the counters, so the pools grow to the busiest frame and are then reused. Sight rays pass
 * through one static hook shared by all displays.
 */
#include "ui/cUnitMarkerDisplay.h"

#include "entities/BaseEntityLists.h"
#include "entities/cBaseEntity.h"
#include "physics/cRaycastResults.h"
#include "ui/TextBlock.h"

#include "Vision/VisScreenMask_cl.h"

#include <cstdio>

cUnitMarkerDisplay::~cUnitMarkerDisplay() = default;

// A reused mask keeps the texture, position and visibility of its last use, so the caller must set
// whatever differs and show it.
VisScreenMask_cl* cUnitMarkerDisplay::Next(std::vector<VSmartPtr<VisScreenMask_cl>>& list, int& used)
{
    if (used == static_cast<int>(list.size()))
    {
        VisScreenMask_cl* mask = CreateScreenMask(nullptr, 0.0f, 0.0f, ALIGN_LEFT_TOP, ORDER, false);
        mask->SetVisibleBitmask(mContextBits);
        mask->SetVisible(false);
        list.emplace_back(mask);
    }
    return list[static_cast<size_t>(used++)].GetPtr();
}

VisScreenMask_cl* cUnitMarkerDisplay::Get(const std::vector<VSmartPtr<VisScreenMask_cl>>& list, int index)
{
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)].GetPtr() : nullptr;
}

// Must run after the frame's last mask is taken; a mask taken later would not be covered by the
// counters read here.
void cUnitMarkerDisplay::HideUnused()
{
    for (size_t i = static_cast<size_t>(mIconsUsed); i < mIcons.size(); ++i)
        mIcons[i]->SetVisible(false);
    for (size_t i = static_cast<size_t>(mBarsUsed); i < mBars.size(); ++i)
        mBars[i]->SetVisible(false);
}

void cUnitMarkerDisplay::Raycast(VisPhysicsRaycastBase_cl& query)
{
    if (sRaycast)
        sRaycast(query);
    else
        PerformRaycast(nullptr, query);
}

// Colour 1, shape 2, big and not locked gives "umarker_rd_hex_b.dds". The remainder wraps values
// from 3 upwards, so 3 means colour 0 again; negative values are not allowed.
void cUnitMarkerDisplay::IconTexture(char (&name)[64], int colour, int shape, bool big, bool locked)
{
    static constexpr const char* COLOURS[3] = {"_gr", "_rd", "_wh"};
    static constexpr const char* SHAPES[3] = {"_tri", "_sqr", "_hex"};
    std::snprintf(name, sizeof(name), "data\\gui\\marker\\umarker%s%s%s%s.dds", COLOURS[colour % 3],
                  SHAPES[shape % 3], big ? "_b" : "_s", locked ? "_locked" : "");
}

// Levels are padded to two digits: colour 0 with level 7 ends in "hpbar_gr_07.dds".
void cUnitMarkerDisplay::BarTexture(char (&name)[64], int colour, int level)
{
    static constexpr const char* BARS[3] = {"hpbar_green\\hpbar_gr", "hpbar_red\\hpbar_rd", "hpbar_white\\hpbar_wh"};
    std::snprintf(name, sizeof(name), "data\\gui\\marker\\%s_%02d.dds", BARS[colour % 3], level);
}

cBaseEntity* GetHudMarkerListEntity(unsigned row)
{
    // The unsigned comparison also rejects a negative row converted by the caller, since it
    // becomes a huge number.
    if (row >= static_cast<unsigned>(HudMarkerList_GetCount()))
        return nullptr;
    return dynamic_cast<cBaseEntity*>(HudMarkerList_GetHandle(static_cast<int>(row)).Get());
}
