// A mission script's combat orders in the played outpost: blasts, chain explosions and fires
// along paths, with the values a script or a peer must not get through.
#include "core/OutpostPlayFixture.h"

#include "MyGameManager.h"
#include "ai/units/AiUnitsRegistration.h"
#include "ai/units/cAiUnit.h"
#include "entities/cChainExplosionMonitorComponent.h"
#include "mission/ScriptNameLookup.h"
#include "mission/cMission.h"
#include "player/cPlayer.h"

#include "Physics/vPhysXActor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

class CombatOrders : public OutpostPlayFixture
{
protected:
    void RegisterHandlers() override
    {
        AiUnits_Register();
        cMission::RegisterMissionHandlers();
    }

    static cMission& Mission() { return *MyGameManager::GlobalManager().GetMission(); }

    static float Distance(const VisVector_cl& a, const VisVector_cl& b)
    {
        const VisVector_cl d = a - b;
        return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }

    // The two crates: the one a blast named "Crate" stands at, and the other.
    void Crates(cBaseEntity*& centre, cBaseEntity*& other)
    {
        cBaseEntity* first[1] = {};
        int count = 0;
        (void)FindEntitiesByScriptNames("Crate", first, count, 1, "test");
        cBaseEntity* both[2] = {};
        int found = 0;
        (void)FindEntitiesByScriptNames("Crate", both, found, 2, "test");
        ASSERT_EQ(found, 2);
        centre = first[0];
        other = both[0] == centre ? both[1] : both[0];
    }
};
}

// Key B's order in the outpost's script: the charge beside the warehouse brings it down.
TEST_F(CombatOrders, TheChargeBesideTheWarehouseBringsItDown)
{
    cBaseEntity* warehouse = ByKey("Warehouse");
    ASSERT_NE(warehouse, nullptr);
    const float hp = warehouse->GetHP();
    Mission().DoBlast("WarehouseCharge", 1.0f, 20000.0f, 4000.0f, 1.0f);
    Mission().DoBlast("WarehouseCharge", NaN, 20000.0f, 4000.0f, 1.0f);
    Mission().DoBlast("WarehouseCharge", 300.0f, NaN, 4000.0f, 1.0f);
    PlayFrame();
    EXPECT_EQ(warehouse->GetHP(), hp) << "a radius of 1 or less, or a value that is no number, blasts nothing";
    Mission().DoBlast("WarehouseCharge", 300.0f, 20000.0f, 4000.0f, 1.0f);
    EXPECT_TRUE(PlayUntil([&] { return !warehouse->IsAlive(); }, 60)) << "HP " << warehouse->GetHP();
}

// A blast at the first crate: the crate at the centre is passed over, the other takes the
// damage by its reach and is pushed away from the centre.
TEST_F(CombatOrders, ABlastHurtsByReachAndPushesAwayFromItsCentre)
{
    cBaseEntity* centre = nullptr;
    cBaseEntity* other = nullptr;
    Crates(centre, other);
    ASSERT_TRUE(centre && other && other->GetActor());
    const float d = Distance(other->GetPosition(), centre->GetPosition());
    const float radius = 150.0f;
    const float reach = std::max(d - other->GetRadius(), 0.0f);
    ASSERT_LT(reach, radius) << "the other crate stands in the blast";
    const float falloff = std::min((radius - reach) * 1.1f / radius, 1.0f);
    ASSERT_LT(falloff, 1.0f);
    other->SetArmor(0.0f);
    other->SetDamageMultiplier(1.0f);
    const float centreHP = centre->GetHP();
    const float otherHP = other->GetHP();
    const float damage = 2.0f;
    // An impulse far past the limit: the push per unit of mass is held to the limit times the falloff.
    Mission().DoBlast("Crate", radius, 1.0e9f, damage, 1.0f);
    // The push acts over the next physics step.
    vPhysXModule* physics = vPhysXModule::GetInstance();
    ASSERT_NE(physics, nullptr);
    physics->Step(STEP_SECONDS);
    physics->FetchResults();
    const VisVector_cl away = other->GetPosition() - centre->GetPosition();
    const VisVector_cl velocity = other->GetActor()->GetLinearVelocity();
    EXPECT_GT(velocity.x * away.x + velocity.y * away.y, 0.0f) << "pushed away from the centre";
    PlayFrame();
    EXPECT_EQ(centre->GetHP(), centreHP) << "no direction from the centre to itself";
    EXPECT_NEAR(otherHP - other->GetHP(), damage * falloff, 0.01f);
}

TEST_F(CombatOrders, AChainExplosionRunsOnFromTheFirstDeath)
{
    cBaseEntity* centre = nullptr;
    cBaseEntity* other = nullptr;
    Crates(centre, other);
    ASSERT_TRUE(centre && other);
    const auto& chains = tComponentManager2<cChainExplosionMonitorComponent>::Instance();
    const uint32_t before = chains.GetCount();
    Mission().SetChainExplosion("Crate", 1.0f, 0.0f);
    Mission().SetChainExplosion("Crate", NaN, 0.0f);
    EXPECT_EQ(chains.GetCount(), before) << "the speed must exceed 1 and be a number";
    Mission().SetChainExplosion("Crate", 400.0f, 0.0f);
    EXPECT_EQ(chains.GetCount(), before + 2);
    centre->SetHPPercent(0);
    EXPECT_TRUE(PlayUntil([&] { return !other->IsAlive(); }, 120)) << "the other crate follows";
}

TEST_F(CombatOrders, AFireRunsAlongItsTrailBurnsThePlayerAndEnds)
{
    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    auto* heli = dynamic_cast<cAiUnit*>(ByKey("PlayerEntity"));
    ASSERT_NE(heli, nullptr);
    player->SetControlledUnit(heli);
    // Trail: 400 long; at 100 a second with a point every 0.5 s, 10 steps a point, done after 4 s.
    Mission().SetFireOnPath("WarehouseFireTrail", 100.0f, 0.5f, "data\\effect\\explosion_ground_burning_s1.xml",
                            2.0f, 100.0f);
    ASSERT_EQ(Mission().GetFireOnPathCount(), 1);
    const cMission::cFireOnPath& fire = Mission().GetFireOnPath(0);
    EXPECT_FLOAT_EQ(fire.mRate, 0.25f);
    heli->Teleport(VisVector_cl(600.0f, 800.0f, 60.0f));
    const float hp = heli->GetHP();
    for (int step = 0; step < 9; ++step)
        Mission().StepFireOnPath();
    EXPECT_EQ(fire.mParam, 0.0f) << "no point before the interval is full";
    Mission().StepFireOnPath();
    EXPECT_FLOAT_EQ(fire.mParam, 0.125f);
    RunFrame();
    EXPECT_LT(heli->GetHP(), hp) << "the first point burnt the helicopter standing on it";
    int steps = 0;
    while (fire.mPath && steps < 200)
    {
        Mission().StepFireOnPath();
        ++steps;
    }
    EXPECT_EQ(fire.mPath, nullptr);
    EXPECT_LE(steps, 80) << "the fire reaches the trail's end";
}

// Values a script or peer must not get through: no entry, a warning, and no hang.
TEST_F(CombatOrders, HostileFiresAreRefused)
{
    struct cCase
    {
        const char* what;
        float interval;
        float speed;
        const char* effect;
    };
    const cCase cases[] = {
        {"interval 0", 0.0f, 100.0f, ""},
        {"a negative interval", -1.0f, 100.0f, ""},
        {"an interval that is no number", NaN, 100.0f, ""},
        {"an endless interval", INF, 100.0f, ""},
        {"a speed that is no number", 0.5f, NaN, ""},
        {"an effect climbing out", 0.5f, 100.0f, "data\\..\\..\\secret.xml"},
        {"an absolute effect", 0.5f, 100.0f, "/etc/passwd"},
        {"an effect on a drive", 0.5f, 100.0f, "C:\\effect.xml"},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        mWarnings.Clear();
        Mission().SetFireOnPath("WarehouseFireTrail", c.speed, c.interval, c.effect, 1.0f, 10.0f);
        EXPECT_EQ(Mission().GetFireOnPathCount(), 0);
        EXPECT_EQ(mWarnings.GetCount(), 1);
    }
    for (int i = 0; i < cMission::MAX_FIRE_ON_PATH; ++i)
        Mission().SetFireOnPath("WarehouseFireTrail", 100.0f, 0.5f, "", 0.0f, 0.0f);
    EXPECT_EQ(Mission().GetFireOnPathCount(), cMission::MAX_FIRE_ON_PATH);
    mWarnings.Clear();
    Mission().SetFireOnPath("WarehouseFireTrail", 100.0f, 0.5f, "", 0.0f, 0.0f);
    EXPECT_EQ(Mission().GetFireOnPathCount(), cMission::MAX_FIRE_ON_PATH) << "the 17th is refused";
    EXPECT_EQ(mWarnings.GetCount(), 1);
    // The smallest interval above 0 still ends the step.
    Mission().ClearFireOnPath();
    Mission().SetFireOnPath("WarehouseFireTrail", 0.0f, 1e-30f, "", 0.0f, 0.0f);
    ASSERT_EQ(Mission().GetFireOnPathCount(), 1);
    Mission().StepFireOnPath();
    EXPECT_NE(Mission().GetFireOnPath(0).mPath, nullptr);
}
