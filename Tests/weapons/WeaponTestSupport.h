#pragma once
#include "ai/units/AiUnitTestSupport.h"
#include "weapons/cWeapon.h"
#include "weapons/cWeaponRocket.h"

#include <gtest/gtest.h>

#include <memory>

// A weapon whose shots are counted and whose clock and owner velocity the test sets.
template <class tBase>
class tTestWeapon : public tBase
{
public:
    template <class... tArgs>
    explicit tTestWeapon(tArgs... args) : tBase(args...) {}

    uint32_t CurrentFrame() const override { return mFrame; }
    VisVector_cl GetOwnerVelocity() const override { return mOwnerVelocity; }

    void SetHeat(float heat, bool overheated)
    {
        this->mHeat = heat;
        this->mOverheated = overheated;
    }
    void SetCueTimer(float seconds) { this->mCueTimer = seconds; }
    void SetShootDelayTimer(float seconds) { this->mShootDelayTimer = seconds; }
    void SetAimDirection(const VisVector_cl& direction) { this->mAimDirection = direction; }
    void SetMuzzle(const VisVector_cl& position) { this->mMuzzlePosition = this->mMuzzleWorld = this->mPrevMuzzleWorld = position; }
    using tBase::CastLineOfSight;
    using tBase::UpdateMain;

    uint32_t mFrame = 1000;
    VisVector_cl mOwnerVelocity{0.0f, 0.0f, 0.0f, 0.0f};
    int mFires = 0;

protected:
    void Fire() override
    {
        ++mFires;
        tBase::Fire();
    }
};

using cTestWeapon = tTestWeapon<cWeapon>;

// Units as a level makes them, and weapons loaded from the test settings for them.
class WeaponFixture : public AiUnitFixture
{
protected:
    explicit WeaponFixture(const char* settings) : AiUnitFixture(settings) {}

    std::unique_ptr<cTestWeapon> MakeWeapon(cAiUnit* owner, const char* section)
    {
        auto weapon = std::make_unique<cTestWeapon>(owner, "Ballistic");
        weapon->Load(section);
        weapon->SetSlot(true, 0, 0);
        weapon->SetEnabled(true);   // as its unit enables it; no group is selected
        return weapon;
    }

    // A step of the firing cycle, counting shots; answers whether this step fired.
    static bool Step(cTestWeapon& weapon)
    {
        const int before = weapon.mFires;
        weapon.UpdateMain(cWeapon::STEP);
        ++weapon.mFrame;
        return weapon.mFires > before;
    }
};
