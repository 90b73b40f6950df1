// The outpost's lit yard as the level loads it: the lamp post's reflector, the parked truck's
// head and tail lights with their glow sprites, and the scorch decal's light.
#include "core/cOutpostHostFixture.h"

#include "entities/cPhysXEntity.h"
#include "render/GlowSpriteDraws.h"
#include "render/cDecal.h"
#include "render/cFakeLightSet.h"
#include "render/cSpotlightDef.h"

#include "Vision/VisGame_cl.h"
#include "Vision/VisLightSource_cl.h"
#include "Vision/Vision.h"

#include <cstring>

namespace
{
// Lights are judged by their offset from the entity that carries them, not by world position, so
// the expected numbers hold wherever the level places the pole or the truck.
class OutpostYardLights : public OutpostHostFixture
{
protected:
    // Walks the entity list in index order and returns the first match, so of two entities sharing
    // a key and type the earlier one wins. The result is null when nothing matches, so callers
    // assert on it before use.
    static VisBaseEntity_cl* Find(const char* key, const VType* type)
    {
        for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
        {
            VisBaseEntity_cl* entity = Vision::Game().GetEntity(i);
            // The null test has to come first because the key is read through the pointer. strcmp
            // makes the key case-sensitive.
            if (entity && std::strcmp(entity->GetEntityKey(), key) == 0 && entity->IsOfType(type))
                return entity;
        }
        return nullptr;
    }

    static cPhysXEntity* FindLit(const char* key)
    {
        // Find has already checked the type, which is what makes this downcast valid; a null
        // result stays null.
        return static_cast<cPhysXEntity*>(Find(key, cPhysXEntity::GetClassTypeId()));
    }

    // Subtracts positions along the world axes without undoing the entity's scale or rotation, so
    // the expected offset must already include both.
    static void ExpectOffset(const VisLightSource_cl& light, const VisBaseEntity_cl& from, float x, float y, float z)
    {
        const VisVector_cl& at = light.GetPosition();
        const VisVector_cl& origin = from.GetPosition();
        EXPECT_NEAR(at.x - origin.x, x, 0.05f);
        EXPECT_NEAR(at.y - origin.y, y, 0.05f);
        EXPECT_NEAR(at.z - origin.z, z, 0.05f);
    }
};
}  // namespace

TEST_F(OutpostYardLights, ThePoleTruckAndDecalOfTheLevelCarryTheirLightsAndGlows)
{
    EXPECT_EQ(FakeLightSets_GetCount(), 2) << "the level's load read the glow sets file";

    const cPhysXEntity* pole = FindLit("YardLightPole");
    ASSERT_NE(pole, nullptr);
    ASSERT_EQ(pole->GetLights().size(), 1u) << "the \"Reflector\" definition";
    const cEntityLightRecord& reflector = pole->GetLights()[0];
    EXPECT_EQ(reflector.mLight->GetType(), cSpotlightDefLight::TYPE_SPOT);
    EXPECT_TRUE(reflector.mLight->GetUseCorona());
    EXPECT_NE(reflector.mCone.GetPtr(), nullptr);
    // The post stands five times its model's size, unturned: so does its lamp's offset.
    ExpectOffset(*reflector.mLight, *pole, -91.6f, 9.0f, 389.5f);
    ASSERT_EQ(pole->GetModelLightIds().size(), 1u);
    // The level as the editor shows it, before play.
    const std::vector<cDrawnGlow> glows = DrawEditorGlows();
    EXPECT_EQ(GlowsAt(glows, reflector.mLight->GetPosition(), 0.05f), 1) << "the glow sits on the lamp";

    const cPhysXEntity* truck = FindLit("DumpTruck");
    ASSERT_NE(truck, nullptr);
    ASSERT_EQ(truck->GetLights().size(), 4u);
    int heads = 0;
    int tails = 0;
    for (const cEntityLightRecord& record : truck->GetLights())
    {
        const bool spot = record.mLight->GetType() == cSpotlightDefLight::TYPE_SPOT;
        // A bool adds 0 or 1. A spot light without a cone counts as neither head nor tail and
        // would show up as a short count below.
        heads += spot && record.mCone.GetPtr() != nullptr;
        tails += !spot && record.mLight->GetColor().GetRed() == 255 && record.mLight->GetColor().GetGreen() == 0;
    }
    EXPECT_EQ(heads, 2) << "two head lights with their cones";
    EXPECT_EQ(tails, 2) << "two red tail lights";
    EXPECT_EQ(truck->GetModelLightIds().size(), 4u) << "a glow at each lamp";
    // The count is exact, so a glow of some other entity within 300 units of the truck would break
    // it.
    EXPECT_EQ(GlowsAt(glows, truck->GetPosition(), 300.0f), 4);
    // One glow on the pole and four on the truck make five; the rest of the level may add more.
    EXPECT_GE(glows.size(), 5u);

    const auto* decal = static_cast<const cDecal*>(Find("YardScorch", cDecal::GetClassTypeId()));
    ASSERT_NE(decal, nullptr);
    const VisLightSource_cl* scorch = decal->GetLight();
    ASSERT_NE(scorch, nullptr);
    // Scale 1.5 at 90 degrees: hung 150 over the ground, reaching twice that.
    EXPECT_FLOAT_EQ(scorch->GetProjectionAngle(), 90.0f);
    EXPECT_NEAR(scorch->GetRadius(), 300.0f, 0.01f);
}
