#include "ai/units/OutpostAiFixture.h"

#include "ai/units/cDamagePerSecond.h"
#include "ai/ground/cMachineGunAI.h"
#include "mission/ScriptNameLookup.h"

#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
class OutpostBarnFire : public OutpostAiFixture
{
protected:
    static cBaseEntity* Named(const char* key)
    {
        for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
        {
            auto* entity = dynamic_cast<cBaseEntity*>(Vision::Game().GetEntity(i));
            if (entity && std::strcmp(entity->GetObjectKey(), key) == 0)
                return entity;
        }
        return nullptr;
    }

    static std::vector<cMachineGunAI*> BurningSoldiers()
    {
        cBaseEntity* found[64] = {};
        int count = 0;
        (void)FindEntitiesByScriptNames64("BurningInfantry", found, count);
        std::vector<cMachineGunAI*> soldiers;
        for (int i = 0; i < count; ++i)
            if (auto* soldier = dynamic_cast<cMachineGunAI*>(found[i]))
                soldiers.push_back(soldier);
        return soldiers;
    }
};
}

// The barn's soldiers wait hidden; when the barn falls they run out of it on fire.
TEST_F(OutpostBarnFire, TheBarnsSoldiersRunOutBurningWhenItFalls)
{
    EnterPlay();
    const std::vector<cMachineGunAI*> soldiers = BurningSoldiers();
    ASSERT_EQ(soldiers.size(), 3u);
    for (const cMachineGunAI* soldier : soldiers)
    {
        EXPECT_FALSE(soldier->IsActive());
        EXPECT_TRUE(soldier->IsBurningSoldier());
    }
    cBaseEntity* barn = Named("Barn");
    ASSERT_NE(barn, nullptr);
    const VisVector_cl at = barn->GetPosition();
    barn->SendSetHPMessage(0.0f);
    // Two seconds: still inside their three seconds of invulnerability.
    for (int frame = 0; frame < 8; ++frame)
        RunFrame();
    ASSERT_FALSE(barn->IsAlive());
    for (const cMachineGunAI* soldier : soldiers)
    {
        EXPECT_TRUE(soldier->IsActive());
        EXPECT_TRUE(soldier->IsAlive());
        EXPECT_TRUE(soldier->IsBurning());
        // In the level they burn with the burning man's own flames and glow.
        const cDamagePerSecond* burn = cDamagePerSecondManager::Instance().FindByOwner(soldier);
        ASSERT_NE(burn, nullptr);
        ASSERT_NE(burn->mFireEffect.GetPtr(), nullptr);
        EXPECT_EQ(burn->mFireEffect->GetParent(), soldier);
        EXPECT_NE(burn->mFireLight.GetPtr(), nullptr);
        EXPECT_EQ(soldier->GetScoreValue(), 0.0f);
        const VisVector_cl there = soldier->GetPosition();
        EXPECT_LT(std::hypot(there.x - at.x, there.y - at.y), 300.0f) << "out of the barn";
    }
    // The fire (1 to 11 HP a second) burns them down once the invulnerability is over.
    for (int frame = 0; frame < 200; ++frame)
        RunFrame();
    for (const cMachineGunAI* soldier : soldiers)
        EXPECT_FALSE(soldier->IsAlive());
}
