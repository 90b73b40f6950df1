// The HUD's weapon panel: the secondary weapons of the player's set, the selected one in
// front, each with its icon and an ammunition bar cut into packs.
#include "ui/cPlayerHud.h"

#include "ai/units/cAiUnit.h"
#include "player/cPlayer.h"
#include "ui/cGuiOverlay.h"
#include "ui/cPlayerHudDisplays.h"
#include "ui/cWeaponPanelEntry.h"
#include "weapons/cBulletClass.h"
#include "weapons/cWeapon.h"

#include "Vision/VisScreenMask_cl.h"
#include "Vision/VisTextureManager_cl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The two caps and the line between them make up the whole bar, 4 + 160 + 4 = 168. The split of
// the fill over three pieces relies on that sum, so change these three together. All the lengths
// here are HUD units, turned into pixels by the view's scale.
constexpr float BAR_LENGTH = 168.0f;
constexpr float CAP_LENGTH = 4.0f;
constexpr float LINE_LENGTH = 160.0f;
constexpr float BAR_ABOVE_BOTTOM = 65.0f;
constexpr float FRONT_FROM_RIGHT = 265.0f;
constexpr float SLOT_STEP = 100.0f;
constexpr float HIGHLIGHT_WIDTH = 12.0f;
constexpr float PANEL_CLEARANCE = 8.0f;

// Falls back to 0 for a null player or a set outside 0..GUNNER_SLOT_COUNT - 1, since the result is
// used as an index without another check.
int WeaponSlotOf(const cPlayer* player)
{
    const int set = player ? player->GetWeaponSet() : 0;
    return set >= 0 && set < GUNNER_SLOT_COUNT ? set : 0;
}

// A value that is not finite gives 0, so the casts to an 8-bit alpha stay in range.
float Clamp01(float value) { return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f; }

// A piece of the bar: its texture's size times the scale, `share` of its width, its left
// edge at x and its height centred on the bar line.
void PlaceBarPiece(VisScreenMask_cl* mask, float x, float barY, float share, float scale, float w)
{
    float width = 0.0f, height = 0.0f;
    (void)GetHudTextureSize(mask->GetTextureFileName(), width, height);
    const float h = height * scale * w;
    mask->SetPos(x, barY - h * 0.5f);
    // The share cuts the width alone and the left edge stays put, so a partly filled piece shrinks
    // from its right end.
    mask->SetTargetSize(width * scale * w * share, h);
}
}

cPlayerHudDisplays& cPlayerHud::Displays()
{
    if (!mDisplays)
        mDisplays.reset(new cPlayerHudDisplays(GetContextBits()));
    return *mDisplays;
}

void cPlayerHud::cDisplaysDeleter::operator()(cPlayerHudDisplays* displays) const { delete displays; }

// Before the displays exist no slide can have begun. The exact comparison holds because
// UpdateWeaponPanel assigns 1.0f itself when a slide ends.
bool cPlayerHud::IsWeaponSlideDone() const { return !mDisplays || mDisplays->mSlideProgress == 1.0f; }

// Restarts the slide and brings the side weapons back to full alpha. The entries keep their
// mPreviousSlot, which is where UpdateWeaponPanel starts moving them from.
void cPlayerHud::StartWeaponSlide()
{
    cPlayerHudDisplays& displays = Displays();
    displays.mSideEntryTimer = 3.0f;
    displays.mSideEntryAlpha = 1.0f;
    displays.mSlideProgress = 0.0f;
}

// Matches by weapon pointer. Null when the displays do not exist yet, secondary weapons are not
// allowed, nothing is selected, or the selected weapon has no entry.
cWeaponPanelEntry* cPlayerHud::FindWeaponPanelEntry() const
{
    const auto* unit = dynamic_cast<const cAiUnit*>(GetUnit());
    if (!mDisplays || !unit || !unit->GetWeapons().AreSecondaryWeaponsAllowed())
        return nullptr;
    const cWeapon* current = unit->GetWeapons().GetSet(false).mSelectedWeapons[WeaponSlotOf(mPlayer)];
    for (const auto& entry : mDisplays->mWeaponEntries)
        if (current && entry->mWeapon == current)
            return entry.get();
    return nullptr;
}

// Runs once a frame: it matches entries to usable weapons, places and fills them, drops the
// entries no longer matched, then moves the slide and fade clocks on. The clocks also run while
// the panel is hidden.
void cPlayerHud::UpdateWeaponPanel()
{
    cPlayerHudDisplays& displays = Displays();
    auto& entries = displays.mWeaponEntries;
    const float dt = FrameTime();
    const auto* unit = dynamic_cast<const cAiUnit*>(GetUnit());
    const bool shown = unit && IsCombatDisplayVisible() && unit->GetWeapons().AreSecondaryWeaponsAllowed();
    if (!shown)
        for (const auto& entry : entries)
            entry->Hide();
    else
    {
        const int weaponSlot = WeaponSlotOf(mPlayer);
        const cUnitWeapons& weapons = unit->GetWeapons();
        const cWeaponSet& set = weapons.GetSet(false);
        // Cleared here and set again by the scan; whatever stays false is erased after drawing.
        for (const auto& entry : entries)
            entry->mActive = false;
        // Scan: each usable weapon of the set's groups takes the next position.
        int found = 0;
        // The selected weapon's position among the usable ones, not its group number. It stays 0
        // when the selected group has no usable weapon.
        int selected = 0;
        std::vector<cWeaponPanelEntry*> order;
        for (int group = 0; group < static_cast<int>(set.mGroups.size()); ++group)
        {
            const cWeapon* weapon = weapons.GetUsableWeapon(false, group, weaponSlot);
            if (!weapon)
                continue;
            cWeaponPanelEntry* entry = nullptr;
            // Reusing the entry keeps its flash timers, previous slot and last pack count from
            // frame to frame.
            for (const auto& candidate : entries)
                if (candidate->mWeapon == weapon)
                    entry = candidate.get();
            if (!entry)
            {
                entries.push_back(std::make_unique<cWeaponPanelEntry>(weapon, displays.mContextBits));
                entry = entries.back().get();
                // Starting from the full count keeps a new entry from flashing for packs it
                // already had.
                entry->mLastSeenPacks = weapon->GetPackCount();
            }
            entry->mActive = true;
            entry->mPacks = weapon->GetCurrentPackCount();
            entry->mCapacity = weapon->GetPackCount();
            if (group == set.mSelectedGroups[weaponSlot])
                selected = found;
            // The raw pointers stay good while the entries vector grows, because it holds
            // unique_ptrs and only the pointers move. Nothing is erased until the drawing loop is
            // done.
            order.push_back(entry);
            ++found;
        }
        const cHudView view = GetHudView();
        const float s = view.mScale;
        // The weight of the old slot: 1 when a slide starts, 0 when it has ended.
        const float u = 1.0f - displays.mSlideProgress;
        // A view too narrow for the panel beside the subtitle frame (half a split screen) stands
        // the panel above the frame, so neither covers the other.
        float barAboveBottom = BAR_ABOVE_BOTTOM;
        float frameTop = 0.0f, frameRight = 0.0f;
        const cGuiOverlay* overlay = cGuiOverlay::Instance();
        // Left edge of the last position in HUD units: a view 1280 wide at scale 1 with three
        // weapons gives 1280 - 265 - 200 = 815. The max keeps an empty panel from stepping to the
        // right.
        const float leftmost = view.mWidth / s - FRONT_FROM_RIGHT - SLOT_STEP * static_cast<float>(std::max(found - 1, 0));
        if (overlay && s > 0.0f && overlay->GetSubtitleFrame(frameTop, frameRight) && leftmost * s < frameRight)
        {
            float barW = 0.0f, barH = 0.0f;
            (void)GetHudTextureSize(entries.empty() ? "" : entries.front()->mBackground[1]->GetTextureFileName(), barW, barH);
            // Half the bar's height is added because barY is the bar's centre line. At scale 1, a
            // view 720 high, a frame top at 600 and a bar 16 high give 120 + 8 + 8 = 136.
            barAboveBottom = std::max(BAR_ABOVE_BOTTOM, (view.mHeight - frameTop) / s + PANEL_CLEARANCE + barH * 0.5f);
        }
        const float barY = view.mHeight - barAboveBottom * s;
        const cWeapon* current = set.mSelectedWeapons[weaponSlot];
        float iconW = 0.0f, iconH = 0.0f, separatorW = 0.0f, separatorH = 0.0f, highlightW = 0.0f, highlightH = 0.0f;
        for (int p = 0; p < found; ++p)
        {
            cWeaponPanelEntry& entry = *order[static_cast<size_t>(p)];
            // Puts the selected weapon in slot 0 and wraps the others round it. With three found
            // and position 1 selected, positions 0, 1, 2 get slots 1, 0, 2. Adding found keeps the
            // remainder from going negative.
            entry.mSlot = (found + selected - p) % found;
            // An entry without a previous slot starts in its own place instead of sliding in.
            if (entry.mPreviousSlot == -1)
                entry.mPreviousSlot = entry.mSlot;
            auto slotX = [&](int slot) { return view.mWidth / s - FRONT_FROM_RIGHT - SLOT_STEP * static_cast<float>(slot); };
            auto slotW = [](int slot) { return slot == 0 ? 1.0f : 0.5f; };
            // Position and size blend between the old slot and the new. Halfway from slot 1 to
            // slot 0, w is 0.75 and x lies 50 units short of the front place.
            const float x = (1.0f - u) * slotX(entry.mSlot) + u * slotX(entry.mPreviousSlot);
            const float w = (1.0f - u) * slotW(entry.mSlot) + u * slotW(entry.mPreviousSlot);
            const float alpha = Clamp01(entry.mSlot == 0 ? 1.0f : displays.mSideEntryAlpha);
            const VColorRef tint(255, 255, 255, static_cast<uint8_t>(alpha * 255.0f));
            for (int i = 0; i < cWeaponPanelEntry::MASK_COUNT; ++i)
                entry.GetMask(i)->SetColor(tint);

            // The icon: the weapon's own picture once it has one.
            const char* icon = entry.mWeapon->GetIconTexture() ? entry.mWeapon->GetIconTexture()->GetFileName() : "";
            // The texture is set only when the name differs, not every frame; an empty name leaves
            // the present picture.
            if (icon[0] && std::strcmp(icon, entry.mIcon->GetTextureFileName()) != 0)
                entry.mIcon->SetTextureFileName(icon);
            (void)GetHudTextureSize(entry.mIcon->GetTextureFileName(), iconW, iconH);
            PlaceHudMaskCentred(entry.mIcon.GetPtr(), (x + 120.0f * w) * s,
                                view.mHeight - (barAboveBottom + 35.0f * w) * s, iconW * s * w, iconH * s * w);
            entry.mIcon->SetVisible(true);

            const float pieceX[3] = {x, x + CAP_LENGTH * w, x + (CAP_LENGTH + LINE_LENGTH) * w};
            for (int piece = 0; piece < cWeaponPanelEntry::BAR_PIECES; ++piece)
            {
                PlaceBarPiece(entry.mBackground[piece].GetPtr(), pieceX[piece] * s, barY, 1.0f, s, w);
                entry.mBackground[piece]->SetVisible(true);
            }

            // Fill: the packs left and the share of the pack under reload.
            const int c = entry.mCapacity;
            const int k = entry.mPacks;
            float fill = 1.0f;   // a capacity of 0 or less: a full bar
            if (c > 0)
            {
                const cBulletClass* bullets = entry.mWeapon->GetBulletClass();
                const float reloadTime = bullets ? bullets->mReloadTimeWhenDepleted : 0.0f;
                // A countdown outside 0..reload time (none running) adds no share.
                const float reload =
                    reloadTime > 0.0f ? Clamp01(1.0f - entry.mWeapon->GetReloadTimer() / reloadTime) : 0.0f;
                // Each pack is worth 1/c of the bar, and the pack under reload adds part of its
                // share. With 2 of 4 packs and 1 second left of 4, that is 0.5 + 0.75 / 4 =
                // 0.6875.
                fill = Clamp01(static_cast<float>(k) / static_cast<float>(c) + reload / static_cast<float>(c));
            }
            const float q = BAR_LENGTH * fill;
            // The fill runs through left cap, line and right cap in turn. A fill of 0.6875 gives q
            // = 115.5, so the shares are 1, 111.5 / 160 = 0.697 and 0.
            const float shares[3] = {q < CAP_LENGTH ? q / CAP_LENGTH : 1.0f,
                                     q < CAP_LENGTH ? 0.0f : q < CAP_LENGTH + LINE_LENGTH ? (q - CAP_LENGTH) / LINE_LENGTH : 1.0f,
                                     q < CAP_LENGTH + LINE_LENGTH ? 0.0f : (q - CAP_LENGTH - LINE_LENGTH) / CAP_LENGTH};
            for (int piece = 0; piece < cWeaponPanelEntry::BAR_PIECES; ++piece)
            {
                PlaceBarPiece(entry.mFill[piece].GetPtr(), pieceX[piece] * s, barY, shares[piece], s, w);
                entry.mFill[piece]->SetVisible(true);
            }

            // Separators and refill flashes, for the first twenty packs.
            const float segment = c > 0 ? BAR_LENGTH / static_cast<float>(c) : BAR_LENGTH;
            (void)GetHudTextureSize(entry.mSeparators[0]->GetTextureFileName(), separatorW, separatorH);
            (void)GetHudTextureSize(entry.mHighlights[0]->GetTextureFileName(), highlightW, highlightH);
            for (int i = 0; i < cWeaponPanelEntry::SEGMENTS; ++i)
            {
                VisScreenMask_cl* separator = entry.mSeparators[i].GetPtr();
                // Separators stand between packs, so index 0 has none: a capacity of 4 shows
                // three, at 42, 84 and 126 units.
                const bool separates = i > 0 && i < c;
                if (separates)
                    PlaceHudMaskCentred(separator, (x + static_cast<float>(i) * w * segment) * s, barY,
                                        separatorW * s * w, separatorH * s * w);
                separator->SetVisible(separates);
                VisScreenMask_cl* highlight = entry.mHighlights[i].GetPtr();
                float& t = entry.mHighlightTimers[i];
                // A timer at 1 or more is at rest.
                const bool flashes = i < c && t < 1.0f;
                if (flashes)
                {
                    // Rises to 1 at t = 0.5 and falls back to 0 at t = 1. At three units a second
                    // a flash lasts a third of a second.
                    const float pulse = 2.0f * t <= 1.0f ? 2.0f * t : 2.0f - 2.0f * t;
                    highlight->SetColor(VColorRef(255, 255, 255, static_cast<uint8_t>(Clamp01(alpha * pulse) * 255.0f)));
                    PlaceHudMaskCentred(highlight, (x + (static_cast<float>(i) + 0.5f) * w * segment) * s, barY,
                                        highlightW * s * segment * w / HIGHLIGHT_WIDTH, highlightH * s * w);
                    t += 3.0f * dt;
                }
                highlight->SetVisible(flashes);
            }
            if (k != entry.mLastSeenPacks)
            {
                // Only gained packs flash: going from 1 to 3 starts timers 1 and 2, while a loss
                // just updates the count. A flash already running is not restarted.
                for (int i = std::max(entry.mLastSeenPacks, 0); i < k && i < cWeaponPanelEntry::SEGMENTS; ++i)
                    if (entry.mHighlightTimers[i] >= 1.0f)
                        entry.mHighlightTimers[i] = 0.0f;
                entry.mLastSeenPacks = k;
            }
            if (entry.mWeapon == current)
            {
                // The flag starts the timer, which then runs on without it for up to a second and
                // returns to 0.
                if (IsSecondaryEmpty())
                    entry.mEmptyFireTimer += dt;
                if (entry.mEmptyFireTimer > 0.0f)
                {
                    entry.mEmptyFireTimer += dt;
                    if (entry.mEmptyFireTimer > 1.0f)
                        entry.mEmptyFireTimer = 0.0f;
                }
            }
        }
        // Must come after the drawing loop, whose order list points at these entries.
        std::erase_if(entries, [](const std::unique_ptr<cWeaponPanelEntry>& entry) { return !entry->mActive; });
        SetSecondaryEmpty(false);
    }
    // Five units a second make a slide of 0.2 seconds. Moving on after drawing lets the first
    // frame show the old places exactly.
    displays.mSlideProgress += 5.0f * dt;
    if (displays.mSlideProgress >= 1.0f)
    {
        // The timer counts down only once the slide is done. From 3 seconds, the side weapons hold
        // full alpha for two and fade over the last one.
        displays.mSideEntryTimer = std::max(displays.mSideEntryTimer - dt, 0.0f);
        if (displays.mSideEntryTimer < 1.0f)
            displays.mSideEntryAlpha = displays.mSideEntryTimer;
        displays.mSlideProgress = 1.0f;
        // The settled slots become the starting places of the next slide.
        for (const auto& entry : entries)
            entry->mPreviousSlot = entry->mSlot;
    }
}
