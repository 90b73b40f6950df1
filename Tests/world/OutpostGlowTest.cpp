// The level's glow sprites over the life of their entities: a dying lamp takes its glow along,
// and a restart from the pause menu leaves the batch as a fresh load made it.
#include "core/cOutpostHostFixture.h"

#include "states/cGameState.h"
#include "entities/cEntityHandle.h"
#include "entities/cPhysXEntity.h"
#include "entities/cStaticBaseEntity.h"
#include "render/GlowSpriteDraws.h"
#include "ui/cMenuSystem.h"

#include "Vision/VisGame_cl.h"
#include "Vision/VisLightSource_cl.h"
#include "Vision/Vision.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
class OutpostGlows : public OutpostHostFixture
{
protected:
    OutpostGlows() : OutpostHostFixture(eStart::AFTER_CUTSCENE) {}

    // The glows a frame draws for the player flying.
    static int LiveGlows() { return static_cast<int>(DrawFrameGlows().size()); }

    static const cPhysXEntity* FindLit(const char* key)
    {
        for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
        {
            VisBaseEntity_cl* entity = Vision::Game().GetEntity(i);
            if (entity && std::strcmp(entity->GetEntityKey(), key) == 0 && entity->IsOfType(cPhysXEntity::GetClassTypeId()))
                return static_cast<const cPhysXEntity*>(entity);
        }
        return nullptr;
    }
};
}  // namespace

TEST_F(OutpostGlows, ADyingLampTakesItsGlowFromTheBatch)
{
    const int before = LiveGlows();
    ASSERT_GT(before, 0) << "the level's truck and lamp post glow";
    // A lamp post that can be shot, loaded as the scene loads its entities.
    auto* lamp = static_cast<cStaticBaseEntity*>(
        Vision::Game().CreateEntity("cStaticBaseEntity", VisVector_cl(-300.0f, -350.0f, 25.0f)));
    ASSERT_NE(lamp, nullptr);
    lamp->SetModelFileName("data\\level\\asset\\objects\\pole.Model");
    ASSERT_TRUE(lamp->SetVariable("mSettingsKey", "OutpostWirePole"));   // 50 hit points
    ASSERT_TRUE(lamp->SetVariable("mSpotlightKey", "Reflector"));
    lamp->InitFunction();
    ASSERT_EQ(lamp->GetModelLightIds().size(), 1u);
    EXPECT_EQ(LiveGlows(), before + 1);

    // Its death, as every kill ends.
    lamp->OnKilled();
    ASSERT_FALSE(lamp->IsAlive());
    EXPECT_EQ(LiveGlows(), before) << "the dead lamp's glow is gone";
    // The lamps that stand keep theirs.
    const cPhysXEntity* post = FindLit("YardLightPole");
    ASSERT_NE(post, nullptr);
    ASSERT_EQ(post->GetModelLightIds().size(), 1u);
    ASSERT_EQ(post->GetLights().size(), 1u);
    EXPECT_EQ(GlowsAt(DrawFrameGlows(), post->GetLights()[0].mLight->GetPosition(), 0.05f), 1);
}

TEST_F(OutpostGlows, ARestartFromThePauseMenuDoesNotStackTheLevelsGlows)
{
    const int before = LiveGlows();
    ASSERT_GT(before, 0);
    cMenuSystem* menus = cMenuSystem::MainMenu();
    ASSERT_NE(menus, nullptr);
    menus->PauseRestartLevel();
    ASSERT_TRUE(RunFramesUntil([] { return cGameState::GetCurrentGameState() == cGameState::LEVEL_LOADING; }, 40));
    ASSERT_NO_FATAL_FAILURE(EnterPlay());
    EXPECT_EQ(LiveGlows(), before) << "one glow per lamp, as the first load made them";
    const cPhysXEntity* truck = FindLit("DumpTruck");
    ASSERT_NE(truck, nullptr);
    ASSERT_EQ(truck->GetModelLightIds().size(), 4u);
    EXPECT_EQ(GlowsAt(DrawFrameGlows(), truck->GetPosition(), 300.0f), 4) << "the truck's four glows are drawn";
}
