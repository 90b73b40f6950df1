#include "core/cOutpostHostFixture.h"

#include "MyGameManager.h"
#include "ai/units/AiUnitsRegistration.h"
#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/BaseEntityLists.h"
#include "entities/cBaseEntity.h"
#include "entities/cComponentManagerBase2.h"
#include "mission/cMission.h"
#include "msggen/msGenDamageOverTime.h"
#include "msggen/msGenKill.h"
#include "msggen/msGenRespawnUnit.h"
#include "msggen/msGenSetHP.h"
#include "player/cPlayer.h"

#include "Vision/VInputDeviceManagerPC.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The outpost in play; the vision key (C) cycles normal, night and thermal view.
class OutpostThermalView : public OutpostHostFixture
{
protected:
    OutpostThermalView() : OutpostHostFixture(eStart::AFTER_CUTSCENE) {}

    void SetUp() override
    {
        OutpostHostFixture::SetUp();
        if (HasFatalFailure())
            return;
        mOwn = dynamic_cast<cAiUnit*>(Player().GetControlledUnit());
        ASSERT_NE(mOwn, nullptr);
        for (const cEntityHandle& handle : cUnitRegistry::Instance()->GetUnits())
            if (auto* unit = dynamic_cast<cAiUnit*>(handle.Get()); unit && unit->IsAlive())
                mUnits.push_back(unit);
        ASSERT_GE(mUnits.size(), 3u);
    }

    void SwitchTo(int mode)
    {
        TapKey(CT_KB_C);
        ASSERT_TRUE(RunFramesUntil([mode] { return Player().GetVisionMode() == mode; }, 40)) << mode;
    }

    // Enemies glow at the mode's full level, the player's own helicopter not at all, the
    // others at most at the full level (they pulse).
    void ExpectGlow(float full)
    {
        int enemies = 0;
        for (cAiUnit* unit : mUnits)
        {
            SCOPED_TRACE(unit->GetObjectKey());
            EXPECT_TRUE(FlirColorEntities_Contains(unit->GetHandle())) << "every unit is listed";
            if (unit == mOwn)
            {
                EXPECT_FALSE(unit->HasColorShader()) << "the own helicopter stays cold";
            }
            else if (unit->IsEnemyOf(*mOwn))
            {
                ++enemies;
                ASSERT_TRUE(unit->HasColorShader());
                EXPECT_FLOAT_EQ(unit->GetColorShader().x, full);
                EXPECT_FLOAT_EQ(unit->GetColorShader().w, 1.0f);
                EXPECT_TRUE(unit->HasShaderColor()) << "the engine entity carries it for the renderer";
            }
            else if (unit->HasColorShader())
            {
                EXPECT_LE(unit->GetColorShader().x, full + 1e-4f);
            }
        }
        EXPECT_GT(enemies, 0) << "the outpost has enemies to show";
    }

    cAiUnit* mOwn = nullptr;
    std::vector<cAiUnit*> mUnits;
};

TEST_F(OutpostThermalView, NightAndThermalViewsColourTheUnitsAndNormalViewTakesItBack)
{
    for (cAiUnit* unit : mUnits)
        EXPECT_FALSE(unit->HasColorShader()) << unit->GetObjectKey() << " glows before any view asks";

    SwitchTo(1);
    ExpectGlow(10.0f);
    SwitchTo(2);
    ExpectGlow(2.0f);
    for (int frame = 0; frame < 7; ++frame)
        RunFrame();   // the pulse moves on; the enemies stay at full
    ExpectGlow(2.0f);

    SwitchTo(0);
    for (cAiUnit* unit : mUnits)
    {
        SCOPED_TRACE(unit->GetObjectKey());
        EXPECT_FALSE(FlirColorEntities_Contains(unit->GetHandle()));
        EXPECT_FALSE(unit->HasColorShader());
        EXPECT_FALSE(unit->HasShaderColor());
    }
}

TEST_F(OutpostThermalView, AHitBlinksUntilItRunsOutAndTheScriptsHotKindGlowsInFull)
{
    cAiUnit* friendOrEnemy = mUnits[0] == mOwn ? mUnits[1] : mUnits[0];
    SwitchTo(1);
    SwitchTo(2);

    // A player's hit in the thermal view: the unit blinks, then glows again as before.
    friendOrEnemy->UpdateFlirState();
    ASSERT_FLOAT_EQ(friendOrEnemy->GetFlirBlinkCounter(), 1.0f);
    ASSERT_TRUE(RunFramesUntil([friendOrEnemy] { return friendOrEnemy->GetFlirBlinkCounter() == 0.0f; }, 40));
    RunFrame();
    EXPECT_TRUE(FlirColorEntities_Contains(friendOrEnemy->GetHandle())) << "the thermal view keeps listing it";
    ExpectGlow(2.0f);

    // In normal view a blink runs out and its unit leaves the list.
    SwitchTo(0);
    friendOrEnemy->UpdateFlirState();
    ASSERT_TRUE(FlirColorEntities_Contains(friendOrEnemy->GetHandle()));
    ASSERT_TRUE(RunFramesUntil([friendOrEnemy] { return friendOrEnemy->GetFlirBlinkCounter() == 0.0f; }, 40));
    RunFrame();
    EXPECT_FALSE(FlirColorEntities_Contains(friendOrEnemy->GetHandle()));
    EXPECT_FALSE(friendOrEnemy->HasColorShader());

    // A unit the script marks hot glows in full in night vision, friend or not.
    for (cAiUnit* unit : mUnits)
        if (unit != mOwn)
            unit->SetFlirColorKind(2);
    SwitchTo(1);
    for (cAiUnit* unit : mUnits)
    {
        if (unit == mOwn)
            continue;
        SCOPED_TRACE(unit->GetObjectKey());
        ASSERT_TRUE(unit->HasColorShader());
        EXPECT_FLOAT_EQ(unit->GetColorShader().x, 10.0f);
    }
}
}
