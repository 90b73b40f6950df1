// The outpost's tank shows its damage: smoke from a third of its hit points down, fire below a
// fifth, both attached to the hull at their offsets; a repair takes them away again, and so
// does its death.
#include "core/OutpostPlayFixture.h"

#include "ai/units/AiUnitsRegistration.h"
#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitRegistry.h"
#include "physics/cEffectSystem.h"

#include "Vision/VisParticleEffect_cl.h"

#include <cstring>

namespace
{
class OutpostDamagedEffects : public OutpostPlayFixture
{
protected:
    // Tank() finds its unit by a cast to cAiUnit, so the AI unit handlers are registered in place
    // of whatever the base would register.
    void RegisterHandlers() override { AiUnits_Register(); }

    // Walks the unit registry and returns the first AI unit whose script id matches. The cast
    // turns an empty handle into null, which is skipped; with no match the result is null, so
    // callers check it.
    static cAiUnit* Tank()
    {
        for (const cEntityHandle& handle : cUnitRegistry::Instance()->GetUnits())
            if (auto* unit = dynamic_cast<cAiUnit*>(handle.Get());
                unit && std::strcmp(unit->GetScriptId().AsChar(), "enemy_tank") == 0)
                return unit;
        return nullptr;
    }

    // The hit points as a share of the maximum, set through the set-HP message.
    void SetShare(cBaseEntity& entity, float share)
    {
        // The message carries hit points, not a share: 0.25 of a maximum of 400 is sent as 100.
        // The frame played afterwards lets the change show before the caller looks.
        entity.SendSetHPMessage(share * entity.GetMaxHP());
        PlayFrame();
    }
};
}

TEST_F(OutpostDamagedEffects, SmokeFromAThirdOfTheHitPointsFireBelowAFifthGoneOnRepairAndAtDeath)
{
    cAiUnit* tank = Tank();
    ASSERT_NE(tank, nullptr);
    ASSERT_GT(tank->GetMaxHP(), 0.0f);
    EXPECT_EQ(tank->GetDamagedEffectCount(), 0u);

    struct cStage
    {
        float share;
        uint32_t effects;
    };
    // 0.33 lies just under a third and 0.25 still above a fifth, so both give smoke alone; 0.15
    // adds the fire. The 0.9 repair clears both, and 0.3 starts smoke again so that the death
    // below has an effect to end.
    const cStage stages[] = {{0.5f, 0}, {0.33f, 1}, {0.25f, 1}, {0.15f, 2}, {0.9f, 0}, {0.3f, 1}};
    VisParticleEffect_cl* smoke = nullptr;
    for (const cStage& stage : stages)
    {
        SCOPED_TRACE(stage.share);
        SetShare(*tank, stage.share);
        // This has to stop the test on a mismatch, since the loop below indexes the slots up to
        // the expected count.
        ASSERT_EQ(tank->GetDamagedEffectCount(), stage.effects);
        for (uint32_t i = 0; i < stage.effects; ++i)
        {
            const cAttachedObjectSlot& slot = tank->GetDamagedEffect(i);
            ASSERT_NE(slot.mEffect, nullptr) << "slot " << i << " shows its effect";
            EXPECT_FALSE(slot.mEffect->IsDead());
            EXPECT_EQ(slot.mEffect->GetParent(), tank) << "attached to the hull";
            EXPECT_NEAR(slot.mEffect->GetPosition().z, tank->GetPosition().z + slot.mOffset.z, 1.0f);
        }
        if (stage.effects >= 1)
        {
            EXPECT_EQ(tank->GetDamagedEffect(0).mEffectId, 64) << "the smoke comes first";
        }
        if (stage.effects == 2)
        {
            EXPECT_EQ(tank->GetDamagedEffect(1).mEffectId, 71) << "then the vehicle fire";
        }
        // Exact comparison holds here because the member was initialised from the same literal.
        // The extra reference keeps this first smoke readable after the tank drops it at the 0.9
        // stage.
        if (stage.share == 0.33f)
        {
            smoke = tank->GetDamagedEffect(0).mEffect;
            smoke->AddRef();
        }
    }
    ASSERT_NE(smoke, nullptr);
    EXPECT_TRUE(smoke->IsDead()) << "the repair finished the first smoke";
    (void)smoke->Release();

    VisParticleEffect_cl* last = tank->GetDamagedEffect(0).mEffect;
    ASSERT_NE(last, nullptr);
    last->AddRef();
    // A share of 0 sends zero hit points, which kills the tank; the reference taken above lets the
    // effect be asked afterwards.
    SetShare(*tank, 0.0f);
    PlayFrame();
    EXPECT_EQ(tank->GetDamagedEffectCount(), 0u) << "the dead tank shows no damage effects";
    EXPECT_TRUE(last->IsDead());
    (void)last->Release();
}
