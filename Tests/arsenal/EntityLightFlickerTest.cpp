// Flickering spotlights: each step the intensity follows a sine wave clamped to its range and
// the corona shows only while the light is lit; an entity's record goes with the entity, and
// the lights a full manager cannot take stay steady.
#include "entities/cPhysXEntityTestScene.h"

#include "physics/cEntityLightComponent.h"
#include "render/cFakeLightBatch.h"
#include "render/cFakeLightSet.h"
#include "render/cSpotlightDef.h"

#include "Vision/VisLightSource_cl.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Light definitions, fake lights and flicker records live in shared registries, so the fixture
// empties them before and after each test. It registers one definition with a pulsing spotlight
// and a steady point light. Tests make entities from it with CreateLit and advance time themselves
// by calling the manager's Update.
class EntityLightFlicker : public cPhysXEntityTestScene
{
protected:
    void SetUp() override
    {
        cPhysXEntityTestScene::SetUp();
        SpotlightDefs_Clear();
        FakeLightSets_Clear();
        FakeLights_Init();
        cEntityLightComponentManager::Instance().Reset();
        cSpotlightDef* beacon = SpotlightDefs_Add();
        beacon->AddModelPath(CRATE);
        beacon->mLabel = "Flicker";
        const int index = beacon->AddSpotLight(VisVector_cl(0.0f, 0.0f, 30.0f), VisVector_cl(0.0f, 0.0f, 0.0f), 255,
                                               200, 100, 255, 0, true, 1.0f, 1.0f, 400.0f, 60.0f);
        ASSERT_GE(index, 0);
        cSpotlightDefLight& light = beacon->mLights[index];
        // With range 0 to 1, frequency 2, amplitude 2 and phase 0, the intensity t seconds in is
        // 0.5 + 2 * sin(2t), clamped to 0..1. The expectations below are worked out from these
        // numbers, so change them together.
        light.mPulse = true;
        light.mPulseLow = 0.0f;
        light.mPulseHigh = 1.0f;
        light.mPulseFrequency = 2.0f;
        light.mPulseAmplitude = 2.0f;
        light.mPulsePhase = 0.0f;
        (void)beacon->AddPointLight(VisVector_cl(0.0f, 0.0f, 50.0f), 1, 2, 3, 4, 0, 250.0f, false, 0.0f, 1.0f);
        // Runs after the label and both lights are in place, and before any entity asks for the
        // "Flicker" key.
        SpotlightDefs_UpdateKeys();
    }

    void TearDown() override
    {
        // The manager is emptied before the base class takes its scene down, so no record outlasts
        // the scene it was made in.
        cEntityLightComponentManager::Instance().Reset();
        SpotlightDefs_Clear();
        FakeLightSets_Clear();
        FakeLights_Clear();
        cPhysXEntityTestScene::TearDown();
    }

    // Makes an entity and sets up its lights by direct call. Returns null when the entity could
    // not be created, so callers that use the result check it first.
    cPhysXEntity* CreateLit()
    {
        cPhysXEntity* entity = Create(VisVector_cl(1000.0f, 0.0f, 0.0f), false);
        if (entity)
        {
            // The key has to be set before SetUpSpotlights runs, as it names the definition the
            // lights come from.
            EXPECT_TRUE(entity->SetVariable("mSpotlightKey", "Flicker"));
            entity->SetUpSpotlights();
        }
        return entity;
    }
};
}

// Minimum 0, maximum 1, amplitude 2: full while the sine is at least 0.25, dark (and without
// corona) while it is at most -0.25, the middle in between.
TEST_F(EntityLightFlicker, TheSineIsClampedToTheRange)
{
    cEntityLightComponent::cEntry entry;
    entry.mMinimum = 0.0f;
    entry.mMaximum = 1.0f;
    entry.mAmplitude = 2.0f;
    entry.mFrequency = 1.0f;
    struct cCase
    {
        float sine;
        float value;
    };
    // The value is the middle of the range plus amplitude times sine, then clamped: 0.1 gives 0.5
    // + 2 * 0.1 = 0.7, and -1 gives -1.5, which becomes 0. With frequency 1, passing asin(sine)
    // makes the wave's sine come out as the number in the table.
    const cCase cases[] = {{1.0f, 1.0f}, {0.25f, 1.0f}, {0.0f, 0.5f}, {0.1f, 0.7f}, {-0.25f, 0.0f}, {-1.0f, 0.0f}};
    for (const cCase& c : cases)
        EXPECT_NEAR(cEntityLightComponent::FlickerValue(entry, std::asin(c.sine)), c.value, 1e-4f) << c.sine;
}

TEST_F(EntityLightFlicker, AFlickeringSpotlightFollowsItsWaveAndGoesWithItsEntity)
{
    cEntityLightComponentManager& manager = cEntityLightComponentManager::Instance();
    cPhysXEntity* entity = CreateLit();
    ASSERT_NE(entity, nullptr);
    // The spotlight and the point light; only the first of them pulses, which is why the record
    // below holds one light while the entity has two.
    ASSERT_EQ(entity->GetLights().size(), 2u);
    ASSERT_EQ(manager.GetCount(), 1u) << "one record for the entity";
    const cEntityLightComponent& record = manager.GetRecords().At(0);
    ASSERT_EQ(record.mLights.size(), 1u) << "only the flickering light";
    // A plain pointer into the entity's light, for use only until entity->Free() below.
    VisLightSource_cl* light = record.mLights[0].mLight.GetPtr();
    ASSERT_EQ(light, entity->GetLights()[0].mLight.GetPtr());

    // Frequency 2: after 0.05 s the sine is sin(0.1) (value 0.7), after 2 s sin(4) (dark).
    manager.Update(0.05f);
    EXPECT_NEAR(light->GetIntensity(), 0.5f + 2.0f * std::sin(0.1f), 1e-3f);
    EXPECT_TRUE(light->GetUseCorona());
    // Time adds up over the calls: 0.05 + 1.95 = 2 s, so the angle is 4 and 0.5 + 2 * sin(4) is
    // about -1.01, clamped to 0.
    manager.Update(1.95f);
    EXPECT_FLOAT_EQ(light->GetIntensity(), 0.0f);
    EXPECT_FALSE(light->GetUseCorona()) << "no corona while dark";

    entity->Free();
    Vision::Game().FreeRemovedEntities();
    // The entity is already deleted here, so its pointer must leave the fixture's list before
    // TearDown works through the scene.
    mEntities.erase(std::remove(mEntities.begin(), mEntities.end(), entity), mEntities.end());
    EXPECT_EQ(manager.GetCount(), 0u) << "the record goes with its entity";
}

TEST_F(EntityLightFlicker, LightsAFullManagerCannotTakeStaySteady)
{
    cEntityLightComponentManager& manager = cEntityLightComponentManager::Instance();
    std::vector<cPhysXEntity*> lit;
    // Each lit entity takes one record, however many lights it has, so as many entities as the
    // capacity fill the manager exactly.
    for (uint32_t i = 0; i < manager.GetCapacity(); ++i)
        lit.push_back(CreateLit());
    ASSERT_EQ(manager.GetCount(), manager.GetCapacity());
    cPhysXEntity* extra = CreateLit();
    ASSERT_NE(extra, nullptr);
    ASSERT_EQ(extra->GetLights().size(), 2u) << "its lights are still made";
    VisLightSource_cl* steady = extra->GetLights()[0].mLight.GetPtr();
    const float intensity = steady->GetIntensity();
    for (int step = 0; step < 20; ++step)
        manager.Update(0.05f);
    EXPECT_FLOAT_EQ(steady->GetIntensity(), intensity) << "steady";
    EXPECT_EQ(manager.GetCount(), manager.GetCapacity());
}
