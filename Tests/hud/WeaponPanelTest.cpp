#include "hud/HudFixture.h"

#include "ui/cWeaponPanelEntry.h"

#include <cmath>

namespace
{
class WeaponPanel : public HudFixture
{
protected:
    cWeaponPanelEntry* Entry(int index)
    {
        auto& entries = Displays().mWeaponEntries;
        return index < static_cast<int>(entries.size()) ? entries[static_cast<size_t>(index)].get() : nullptr;
    }
    static float CentreX(const VisScreenMask_cl& mask) { return mask.GetPosX() + mask.GetTargetWidth() * 0.5f; }
    static int CountShown(const cWeaponPanelEntry& entry)
    {
        int shown = 0;
        for (int i = 0; i < cWeaponPanelEntry::MASK_COUNT; ++i)
            shown += entry.GetMask(i)->IsVisible() ? 1 : 0;
        return shown;
    }
};
}

TEST_F(WeaponPanel, TheBarShowsPacksAndTheReloadingShareWithSeparatorsAtEachPack)
{
    cBulletClass bullets("HudTestBullet");
    bullets.mReloadTimeWhenDepleted = 2.0f;
    cHudTestWeapon* weapon = AddSecondary(0, 2, 4);
    weapon->SetReload(&bullets, 1.0f);
    Select(0);
    mHud->UpdateWeaponPanel();
    cWeaponPanelEntry* entry = Entry(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->mSlot, 0);
    // Front at 1280 - 265 reference units, scale 1; 2.5 of 4 packs: Q = 105.
    const float x = 1280.0f - 265.0f;
    EXPECT_FLOAT_EQ(entry->mFill[0]->GetPosX(), x);
    EXPECT_FLOAT_EQ(entry->mFill[0]->GetTargetWidth(), 4.0f);
    EXPECT_FLOAT_EQ(entry->mFill[1]->GetPosX(), x + 4.0f);
    EXPECT_NEAR(entry->mFill[1]->GetTargetWidth(), 101.0f, 1e-3f);
    EXPECT_FLOAT_EQ(entry->mFill[2]->GetTargetWidth(), 0.0f);
    EXPECT_FLOAT_EQ(entry->mBackground[2]->GetPosX(), x + 164.0f);
    // The bar line 65 units above the bottom.
    EXPECT_FLOAT_EQ(entry->mFill[1]->GetPosY() + entry->mFill[1]->GetTargetHeight() * 0.5f, 720.0f - 65.0f);
    for (int i = 0; i < cWeaponPanelEntry::SEGMENTS; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(entry->mSeparators[i]->IsVisible(), i >= 1 && i <= 3);
        if (i >= 1 && i <= 3)
        {
            EXPECT_FLOAT_EQ(CentreX(*entry->mSeparators[i]), x + 42.0f * static_cast<float>(i));
        }
    }
    EXPECT_STREQ(entry->mIcon->GetTextureFileName(), "data\\gui\\weapon\\WeaponRocketMedium.dds")
        << "no icon of its own: the placeholder";
    weapon->SetReload(nullptr, 0.0f);
}

TEST_F(WeaponPanel, SideEntriesStandLeftOfTheSelectedOneAtHalfSize)
{
    AddSecondary(0, 3, 3);
    AddSecondary(1, 3, 3);
    AddSecondary(2, 3, 3);
    Select(1);
    mHud->UpdateWeaponPanel();
    ASSERT_EQ(Displays().mWeaponEntries.size(), 3u);
    const int slots[3] = {1, 0, 2};
    const float front = 1280.0f - 265.0f;
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const cWeaponPanelEntry& entry = *Entry(i);
        EXPECT_EQ(entry.mSlot, slots[i]);
        EXPECT_FLOAT_EQ(entry.mBackground[0]->GetPosX(), front - 100.0f * static_cast<float>(slots[i]));
        EXPECT_FLOAT_EQ(entry.mBackground[1]->GetTargetWidth(), slots[i] == 0 ? 160.0f : 80.0f);
    }
    // Side entries take the side alpha (0 until a switch), the front one is opaque.
    EXPECT_EQ(Entry(1)->mIcon->GetColor().GetAlpha(), 255);
    EXPECT_EQ(Entry(0)->mIcon->GetColor().GetAlpha(), 0);
}

TEST_F(WeaponPanel, ARefillFlashesEachRefilledPackOnce)
{
    cHudTestWeapon* weapon = AddSecondary(0, 1, 4);
    Select(0);
    mHud->UpdateWeaponPanel();
    cWeaponPanelEntry* entry = Entry(0);
    ASSERT_NE(entry, nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(entry->mHighlights[i]->IsVisible()) << "nothing flashes at first";
    weapon->SetPacks(3, 4);
    mHud->SetFrameTimeOverride(0.1f);
    mHud->UpdateWeaponPanel();   // sees the refill
    mHud->UpdateWeaponPanel();   // draws the flashes
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(entry->mHighlights[i]->IsVisible(), i == 1 || i == 2);
    }
    // A third of a second later the flashes are over and do not come back.
    for (int frame = 0; frame < 4; ++frame)
        mHud->UpdateWeaponPanel();
    EXPECT_FALSE(entry->mHighlights[1]->IsVisible());
    EXPECT_FALSE(entry->mHighlights[2]->IsVisible());
}

TEST_F(WeaponPanel, ANewEntryTakesItsSlotAtOnceAndASwitchSlidesAndFadesTheSideEntries)
{
    AddSecondary(0, 3, 3);
    Select(0);
    mHud->UpdateWeaponPanel();
    AddSecondary(1, 3, 3);
    mHud->StartWeaponSlide();
    mHud->UpdateWeaponPanel();
    ASSERT_EQ(Displays().mWeaponEntries.size(), 2u);
    cWeaponPanelEntry& added = *Entry(1);
    EXPECT_EQ(added.mSlot, 1);
    EXPECT_EQ(added.mPreviousSlot, 1) << "no slide in";
    EXPECT_FLOAT_EQ(added.mBackground[0]->GetPosX(), 1280.0f - 265.0f - 100.0f);
    EXPECT_FALSE(mHud->IsWeaponSlideDone());

    // 0.2 s slide, 2 s of full side entries, then a second of fading.
    mHud->SetFrameTimeOverride(0.1f);
    for (int frame = 0; frame < 2; ++frame)
        mHud->UpdateWeaponPanel();
    EXPECT_TRUE(mHud->IsWeaponSlideDone());
    for (int frame = 0; frame < 18; ++frame)
        mHud->UpdateWeaponPanel();
    EXPECT_FLOAT_EQ(Displays().mSideEntryAlpha, 1.0f);
    for (int frame = 0; frame < 5; ++frame)
        mHud->UpdateWeaponPanel();
    EXPECT_NEAR(Displays().mSideEntryAlpha, 0.6f, 0.02f);
    for (int frame = 0; frame < 7; ++frame)
        mHud->UpdateWeaponPanel();
    EXPECT_FLOAT_EQ(Displays().mSideEntryAlpha, 0.0f);
}

TEST_F(WeaponPanel, HidingKeepsTheEntriesAndAWeaponNoLongerFoundIsDropped)
{
    cHudTestWeapon* first = AddSecondary(0, 2, 4);
    AddSecondary(1, 2, 4);
    Select(0);
    mHud->UpdateWeaponPanel();
    ASSERT_EQ(Displays().mWeaponEntries.size(), 2u);
    EXPECT_GT(CountShown(*Entry(0)), 0);
    mHud->SetAlwaysShow(false);   // no player, no overlay: not shown
    mHud->UpdateWeaponPanel();
    ASSERT_EQ(Displays().mWeaponEntries.size(), 2u);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(CountShown(*Entry(i)), 0) << "all 47 masks hidden";
    EXPECT_EQ(cWeaponPanelEntry::MASK_COUNT, 47);

    mHud->SetAlwaysShow(true);
    first->SetEnabled(false);
    mHud->UpdateWeaponPanel();
    ASSERT_EQ(Displays().mWeaponEntries.size(), 1u);
    EXPECT_NE(Entry(0)->mWeapon, first);
}

TEST_F(WeaponPanel, ACapacityAboveTwentyDrawsTwentyDivisionsAndFlashesOnlyThose)
{
    cHudTestWeapon* weapon = AddSecondary(0, 0, 30);
    Select(0);
    mHud->UpdateWeaponPanel();
    weapon->SetPacks(30, 30);
    mHud->SetFrameTimeOverride(0.05f);
    mHud->UpdateWeaponPanel();
    mHud->UpdateWeaponPanel();
    const cWeaponPanelEntry& entry = *Entry(0);
    int separators = 0, flashes = 0;
    for (int i = 0; i < cWeaponPanelEntry::SEGMENTS; ++i)
    {
        separators += entry.mSeparators[i]->IsVisible() ? 1 : 0;
        flashes += entry.mHighlights[i]->IsVisible() ? 1 : 0;
    }
    EXPECT_EQ(separators, 19);
    EXPECT_EQ(flashes, 20);
    EXPECT_FLOAT_EQ(entry.mFill[2]->GetTargetWidth(), 4.0f) << "a full bar";
}

TEST_F(WeaponPanel, FireOnAnEmptyWeaponRunsItsTimerForASecond)
{
    AddSecondary(0, 0, 4);
    Select(0);
    mHud->UpdateWeaponPanel();
    ASSERT_NE(mHud->FindWeaponPanelEntry(), nullptr);
    mHud->SetSecondaryEmpty(true);
    mHud->SetFrameTimeOverride(0.1f);
    mHud->UpdateWeaponPanel();
    EXPECT_FALSE(mHud->IsSecondaryEmpty()) << "the flag is spent";
    EXPECT_NEAR(mHud->FindWeaponPanelEntry()->mEmptyFireTimer, 0.2f, 1e-5f);
    for (int frame = 0; frame < 9; ++frame)
        mHud->UpdateWeaponPanel();
    EXPECT_FLOAT_EQ(mHud->FindWeaponPanelEntry()->mEmptyFireTimer, 0.0f) << "past 1 it returns to 0";
    mUnit->GetWeapons().SetSecondaryWeaponsAllowed(false);
    EXPECT_EQ(mHud->FindWeaponPanelEntry(), nullptr);
}
