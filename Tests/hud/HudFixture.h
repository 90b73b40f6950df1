#pragma once
#include "weapons/WeaponTestSupport.h"

#include "ui/TextBlock.h"
#include "ui/cPlayerHud.h"
#include "ui/cPlayerHudDisplays.h"
#include "weapons/cBulletClass.h"

#include "Vision/VisFile_cl.h"
#include "Vision/VisScreenMask_cl.h"

#include <memory>

// A weapon whose packs, capacity, reload countdown, heat, lock and display the test sets.
class cHudTestWeapon : public cTestWeapon
{
public:
    explicit cHudTestWeapon(cAiUnit* owner) : cTestWeapon(owner, "Ballistic") {}
    void SetPacks(int packs, int capacity)
    {
        mPackCount = packs;
        mPackSize = capacity;
    }
    void SetReload(cBulletClass* bullets, float countdown)
    {
        mBulletClass = bullets;
        mReloadTimer = countdown;
    }
    void SetAirstrike(float lockTimer, float lockTime)
    {
        mWeaponGui = GUI_AIRSTRIKE;
        mLockTimer = lockTimer;
        mLockTimeBeforeShoot = lockTime;
    }
};

// A HUD on a unit of its own, shown whatever the overlay says, on a 1280 x 720 screen with the
// game's pictures; its frame time is the test's.
class HudFixture : public AiUnitFixture
{
protected:
    HudFixture() : AiUnitFixture("") {}

    void SetUp() override
    {
        AiUnitFixture::SetUp();
        ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(VALDRAKE_SOURCE_DIR "/Data"));
        SetTextScreenFallbackSize(1280, 720);
        mUnit = MakeUnit("Friendly", VisVector_cl(0.0f, 0.0f, 0.0f));
        ASSERT_NE(mUnit, nullptr);
        mHud = std::make_unique<cPlayerHud>();
        mHud->SetUnit(mUnit);
        mHud->SetAlwaysShow(true);
        mHud->SetFrameTimeOverride(0.0f);
    }

    void TearDown() override
    {
        mHud.reset();
        SetTextScreenFallbackSize(0, 0);
        VisFile_cl::Get().RemoveAllDataDirectories();
        AiUnitFixture::TearDown();
    }

    // A secondary weapon in its own group of the unit's set.
    cHudTestWeapon* AddSecondary(int group, int packs, int capacity)
    {
        auto* weapon = new cHudTestWeapon(mUnit);
        weapon->SetPacks(packs, capacity);
        mUnit->GetWeapons().AddWeapon(false, weapon, group);
        return weapon;
    }

    void Select(int group) { mUnit->GetWeapons().SelectGroup(false, 0, group); }

    cPlayerHudDisplays& Displays() { return mHud->Displays(); }

    cAiUnit* mUnit = nullptr;
    std::unique_ptr<cPlayerHud> mHud;
};
