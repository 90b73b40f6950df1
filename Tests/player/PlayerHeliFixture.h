#pragma once
// The player tests' start: the profile's default options and the first player, holding every
// role, seated in a fresh player helicopter of the settings' class "Heli" at 500 over the origin.
#include "ai/units/UnitLifeFixture.h"

#include "MyGameManager.h"
#include "ai/heli/cHeliAI.h"
#include "core/cProfile.h"
#include "player/cPlayer.h"

#include "Vision/VInputDeviceManagerPC.h"

#include <gtest/gtest.h>

#include <memory>

class PlayerHeliFixture : public UnitLifeFixture
{
protected:
    explicit PlayerHeliFixture(const char* settingsText) : UnitLifeFixture(settingsText) {}

    void SetUp() override
    {
        UnitLifeFixture::SetUp();
        if (HasFatalFailure())
            return;
        if (!GetProfile())
            mProfile = std::make_unique<cProfile>(nullptr, nullptr);
        GetProfile()->SetDefaults();
        VInputDeviceManagerPC::Get().Reset();
        cUnitDesc desc;
        desc.className = "cHeliAI";
        desc.team = "Player";
        desc.settingsKey = "Heli";
        desc.position = VisVector_cl(0.0f, 0.0f, 500.0f);
        mHeli = dynamic_cast<cHeliAI*>(Live(desc));
        ASSERT_NE(mHeli, nullptr);
        Player().SetRole(cPlayer::ROLE_ALL);
        Player().SetControlledUnit(mHeli);
    }

    void TearDown() override
    {
        VInputDeviceManagerPC::Get().Reset();
        // The players as a new game has them: what a level start made goes.
        MyGameManager::GlobalManager().ClearPlayers();
        mProfile.reset();
        UnitLifeFixture::TearDown();
    }

    static cPlayer& Player() { return *MyGameManager::GlobalManager().GetPlayer(0); }

    std::unique_ptr<cProfile> mProfile;
    cHeliAI* mHeli = nullptr;
};
