#include "ai/units/UnitLifeFixture.h"

#include "ai/nav/cAiArea.h"
#include "ai/ground/cMine.h"
#include "ai/ground/cOilField.h"
#include "msggen/msGenOilHitByBullet.h"
#include "physics/cBuildingParts.h"

#include "Physics/vPhysXContactReport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
class Hazards : public UnitLifeFixture
{
protected:
    Hazards() : UnitLifeFixture("") {}

    cMine* Mine(bool water, float magnitude = 0.05f)
    {
        cUnitDesc desc;
        desc.className = "cMine";
        desc.position = VisVector_cl(0.0f, 0.0f, 100.0f);
        auto* mine = dynamic_cast<cMine*>(Live(desc));
        if (!mine)
            return nullptr;
        EXPECT_TRUE(mine->SetVariable("mWater", water ? "TRUE" : "FALSE"));
        EXPECT_TRUE(mine->SetVariable("mMagnitude", std::to_string(magnitude).c_str()));
        mine->OnSceneVariablesApplied();
        return mine;
    }

    cOilField* Field()
    {
        cUnitDesc desc;
        desc.className = "cOilField";
        return dynamic_cast<cOilField*>(Live(desc));
    }

    cAiUnit* Soldier(const char* key, const VisVector_cl& at)
    {
        cUnitDesc desc;
        desc.className = "cMachineGunAI";
        desc.objectKey = key;
        desc.position = at;
        return Live(desc);
    }
};
}

// A land mine lies still; a sea mine bobs, and one pulled more than 5 off its anchor's height
// against the wave gets ten times the wave force back.
TEST_F(Hazards, LandMinesLieStillAndSeaMinesArePulledBack)
{
    cMine* land = Mine(false);
    ASSERT_NE(land, nullptr);
    const VisMatrix3x3_cl rest = land->GetRotationMatrix();
    for (int i = 0; i < 40; ++i)
        land->ThinkAlive();
    EXPECT_EQ(land->GetWaveAngles().x, 0.0f);
    EXPECT_EQ(land->GetWaveAngles().y, 0.0f);
    EXPECT_EQ(land->GetRotationMatrix().GetEulerAngles().x, rest.GetEulerAngles().x);

    struct cCase
    {
        const char* what;
        float offset;     // height from the anchor
        float factor;     // applied to the wave force (cos 0 times the magnitude)
    };
    const cCase cases[] = {{"near, below", -4.0f, 1.0f},
                           {"far, below, against the wave", -6.0f, 10.0f},
                           {"far, above, with the wave", 6.0f, 1.0f}};
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        cMine* sea = Mine(true, 0.05f);
        ASSERT_NE(sea, nullptr);
        const VisVector_cl anchor = sea->GetStoredPosition();
        sea->SetPosition(VisVector_cl(anchor.x, anchor.y, anchor.z + c.offset));
        sea->UpdateWaves();
        EXPECT_NEAR(sea->GetLastForce().z, -25.0f * c.offset + 0.05f * c.factor, 1e-3f);
        EXPECT_NE(sea->GetWaveAngles().y, 0.0f) << "it tilts";
    }
}

// Armed with the default timer, the mine explodes on the 100th dying think; its blink
// speeds up and its light is dark while the phase is 0 or below.
TEST_F(Hazards, AnArmedMineBlinksFasterAndExplodesAfterFiveSeconds)
{
    cMine* mine = Mine(false);
    ASSERT_NE(mine, nullptr);
    mine->Arm();
    EXPECT_EQ(mine->GetLifeState(), cBaseEntity::LIFE_DYING);
    float lastSpeed = std::fabs(mine->GetBlinkSpeed());
    int thinks = 0;
    while (!mine->HasExploded() && thinks < 1000)
    {
        mine->ThinkDying();
        ++thinks;
        if (mine->HasExploded())
            break;
        EXPECT_GT(std::fabs(mine->GetBlinkSpeed()), lastSpeed);
        lastSpeed = std::fabs(mine->GetBlinkSpeed());
        if (mine->GetBlinkPhase() <= 0.0f)
            EXPECT_EQ(mine->GetBlinkIntensity(), 0.0f);
        else
            EXPECT_GT(mine->GetBlinkIntensity(), 0.0f);
    }
    EXPECT_EQ(thinks, 100);
    EXPECT_EQ(mine->GetVisibleBitmask(), 0u) << "hidden once it went off";
    EXPECT_GE(StepsUntil([&] { return !mine->IsAlive(); }, 20), 0);
}

// A hit on the field, executed, registers the living units its names list and sets it
// burning once; the burning field sends damage only to living units in range.
TEST_F(Hazards, AHitOilFieldBurnsTheRegisteredUnitsInRange)
{
    cOilField* field = Field();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->SetVariable("mScriptIdForUnits", "Worker"));
    ASSERT_TRUE(field->SetVariable("mDamageRangeAfterBulletHit", "500"));
    field->OnSceneVariablesApplied();
    cAiUnit* near = Soldier("Worker", VisVector_cl(100.0f, 0.0f, 0.0f));
    cAiUnit* far = Soldier("Worker", VisVector_cl(900.0f, 0.0f, 0.0f));
    cAiUnit* doomed = Soldier("Worker", VisVector_cl(50.0f, 0.0f, 0.0f));
    cAiUnit* stranger = Soldier("Stranger", VisVector_cl(10.0f, 0.0f, 0.0f));
    ASSERT_TRUE(near && far && doomed && stranger);

    ASSERT_NE(cMsgOilHitByBullet::sHandler, nullptr);
    for (int i = 0; i < 2; ++i)
    {
        cMsgOilHitByBullet* msg = CreateMsgOilHitByBullet();
        ASSERT_NE(msg, nullptr);
        cMsgOilHitByBullet::sHandler(*msg, field);
        msg->Release();
    }
    EXPECT_TRUE(field->IsHit());
    EXPECT_EQ(field->GetLifeState(), cBaseEntity::LIFE_DYING);
    ASSERT_EQ(field->GetRegisteredUnits().size(), 3u) << "registered once, by name";

    doomed->SendSetHP(0.0f);
    ASSERT_GE(StepsUntil([&] { return !doomed->IsAlive(); }, 20), 0);
    auto* place = Create<cAiArea>("Area_Circle", VisVector_cl(20.0f, 0.0f, 0.0f));
    ASSERT_NE(place, nullptr);
    field->RegisterUnit(place);    // no unit
    // The dying think already runs each step: one more burns only the one unit in range.
    const int before = field->GetDamageSendCount();
    field->ThinkDying();
    EXPECT_EQ(field->GetDamageSendCount() - before, 1);
    Deliver();
    EXPECT_TRUE(near->IsBurning());
    EXPECT_FALSE(far->IsBurning());
    EXPECT_FALSE(stranger->IsBurning());
}

// A hostile unit coming into range arms the mine by the unit's own target search.
TEST_F(Hazards, AHostileUnitInRangeArmsTheMine)
{
    cMine* mine = Mine(false);
    ASSERT_NE(mine, nullptr);
    Steps(40);
    EXPECT_EQ(mine->GetLifeState(), cBaseEntity::LIFE_ALIVE) << "nobody near";
    cUnitDesc desc;
    desc.className = "cMachineGunAI";
    desc.team = "Player";
    desc.position = VisVector_cl(30.0f, 0.0f, 100.0f);
    ASSERT_NE(Live(desc), nullptr);
    EXPECT_GE(StepsUntil([&] { return mine->GetLifeState() != cBaseEntity::LIFE_ALIVE; }, 200), 0);
}

// Only bullets strike a mine: a falling building's parts that would take a share of any other
// entity's health leave the mine whole and unarmed.
TEST_F(Hazards, OnlyBulletsStrikeAMine)
{
    cMine* mine = Mine(false);
    cAiUnit* soldier = Soldier("PartsWitness", VisVector_cl(5000.0f, 0.0f, 0.0f));
    auto* parts = Create<cBuildingParts>("cBuildingParts", VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(mine && soldier && parts);
    parts->mPartHitDamage = 25.0f;
    const vPhysXContactReport contact{};
    const float mineHp = mine->GetHP();
    const float soldierHp = soldier->GetHP();
    mine->OnContactEntity(parts, contact);
    // The same contact does strike another unit.
    soldier->OnContactEntity(parts, contact);
    Deliver();
    EXPECT_EQ(mine->GetHP(), mineHp);
    EXPECT_TRUE(mine->IsAlive());
    EXPECT_LT(soldier->GetHP(), soldierHp);
}
