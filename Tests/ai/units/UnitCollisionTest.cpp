/*
 * Runs a truck's collision damage against the physics scene and checks who is hurt, who is
 * reported and how often. A typical test places the truck and a victim, gives the victim a box in
 * the scene, switches the damage on and steps. Tick lets the truck query what it touches, and
 * Deliver lets the damage and report messages arrive, after which hit points and the global report
 * list can be read. The outcome hangs on the victim's class and settings, the arguments of
 * SetCollisionDamage and the sizes from the model table.
 */
#include "ai/units/UnitLifeFixture.h"

#include "ai/nav/cDriver.h"
#include "ai/units/cUnitCollisionComponent.h"
#include "core/cTempDataDirectory.h"
#include "entities/cEntityNotifyQueue.h"
#include "entities/cStaticBaseEntity.h"
#include "msggen/msGenUnitCollisionEvent.h"

#include "Physics/vPhysXModule.h"
#include "Physics/vPhysXScene.h"
#include "Vision/VModelTable.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
// Every class has 1000 hit points, so a lost share reads directly as points. The classes for
// vehicles differ only in mCollisionSpeedChange: at 1.0 a victim takes no damage and causes no
// slowdown, while 0.4 is handed to the truck's driver.
constexpr const char* SETTINGS = R"(
Soldier.EntityClass = Unit_Infantry
Soldier.mHP = 1000
Tank.EntityClass = Unit_LandVehicle
Tank.mHP = 1000
Truck.EntityClass = Unit_LandVehicle
Truck.mHP = 1000
Armoured.EntityClass = Unit_LandVehicle
Armoured.mHP = 1000
Armoured.mCollisionSpeedChange = 1.0
Slowing.EntityClass = Unit_LandVehicle
Slowing.mHP = 1000
Slowing.mCollisionSpeedChange = 0.4
)";

constexpr const char* TRUCK_MODEL = "data\\truck.Model";
constexpr const char* HOUSE_MODEL = "data\\house.Model";

struct cReport
{
    cEntityHandle unit;
    cEntityHandle victim;
};
// Global because the message handler is a plain function pointer and has no fixture to write to.
// It must be cleared before each scene whose reports are counted.
std::vector<cReport> gReports;

void RecordReport(cMsgUnitCollisionEvent& msg, VisBaseEntity_cl*) { gReports.push_back({msg.mUnit, msg.mVictim}); }

// A truck whose body box (4 x 2 x 2 m) asks the physics scene what it touches; what it may
// touch stands beside it with a box of its own on the physics layer.
class UnitCollision : public UnitLifeFixture
{
protected:
    UnitCollision() : UnitLifeFixture(SETTINGS) {}

    void SetUp() override
    {
        UnitLifeFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the failure has to
        // be asked for here before going on.
        if (HasFatalFailure())
            return;
        // The raw string leaves the double backslashes for the JSON parser, which turns them into
        // the single ones that TRUCK_MODEL and HOUSE_MODEL hold. Sizes are in centimetres: the
        // truck's 400 by 200 by 200 is the 4 x 2 x 2 m box.
        mData.Write("data\\models.json", R"({"models":[
            {"path":"data\\truck.Model","boundingBox":{"min":[-200,-100,0],"max":[200,100,200]}},
            {"path":"data\\house.Model","boundingBox":{"min":[-500,-500,0],"max":[500,500,600]}}]})");
        ASSERT_TRUE(VModelTable::Global().Load("data\\models.json"));
        gReports.clear();
        mPreviousHandler = cMsgUnitCollisionEvent::sHandler;
        cMsgUnitCollisionEvent::sHandler = &RecordReport;
    }

    void TearDown() override
    {
        // The boxes go first, while the base fixture has not yet been torn down; each still names
        // an entity as its owner.
        for (vPhysXActor* actor : mBoxes)
            Scene().ReleaseActor(actor);
        cMsgUnitCollisionEvent::sHandler = mPreviousHandler;
        VModelTable::Global().Clear();
        UnitLifeFixture::TearDown();
    }

    // A step with the entity notices applied at its end, as the mission runs it.
    static void Tick()
    {
        Step();
        EntityNotifyQueue_Flush();
    }

    static void Ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            Tick();
    }

    // A building known to the network, as a level's are: its hit points travel in messages.
    cStaticBaseEntity* Building(const VisVector_cl& at)
    {
        auto* building = Create<cStaticBaseEntity>("Destructible_Static", at);
        if (building)
        {
            // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return
            // void.
            EXPECT_NE(Net().GetEntityTable()->Register(building), 0u);
        }
        return building;
    }

    static vPhysXScene& Scene() { return vPhysXModule::GetInstance()->GetScene(); }

    cAiUnit* Unit(const char* className, const char* settingsKey, const VisVector_cl& at, const char* model = "")
    {
        cUnitDesc desc;
        desc.className = className;
        desc.settingsKey = settingsKey;
        desc.position = at;
        cAiUnit* unit = Live(desc);
        if (unit && model[0] != '\0')
        {
            // The model name is set before OnSceneVariablesApplied runs, the same order the tests
            // use for buildings. Without a model the unit stays as Live returned it.
            unit->SetModelFileName(model);
            unit->OnSceneVariablesApplied();
        }
        return unit;
    }

    // The truck at the origin; its collision damage goes on once the scene is set, so its
    // first query, made at once, sees all of it.
    cAiUnit* Truck() { return Unit("cTankAI", "Truck", VisVector_cl(0.0f, 0.0f, 0.0f), TRUCK_MODEL); }

    // A 1 m box on the physics layer that belongs to the entity, centred at the position.
    void GiveBox(cPhysXEntity& entity, const VisVector_cl& at)
    {
        vPhysXActorDesc desc;
        desc.mType = vPhysXActorType::Static;
        desc.mPosition = at;
        desc.mOwner = &entity;
        desc.mShapes.emplace_back();
        // Half extents of 50 make the 1 m box. Placed at Touching() it spans 180 to 280 in x and
        // so overlaps the truck's front, at 200, by 20 cm.
        desc.mShapes.back().mHalfExtents = VisVector_cl(50.0f, 50.0f, 50.0f);
        vPhysXActor* actor = Scene().CreateActor(desc);
        ASSERT_NE(actor, nullptr);
        mBoxes.push_back(actor);
    }

    // Touching the truck's front; far away: 10 m off to the side.
    static VisVector_cl Touching() { return VisVector_cl(230.0f, 0.0f, 100.0f); }
    static VisVector_cl FarAway() { return VisVector_cl(0.0f, 1000.0f, 100.0f); }

    static size_t RecentHitsOf(const cAiUnit& unit)
    {
        // There is no component while collision damage is off, which counts as no hits; a result
        // of 0 therefore does not show that the damage is on.
        const cUnitCollisionComponent* record = unit.GetCollisionComponent();
        return record ? record->GetRecentHits().size() : 0u;
    }

    static int ReportsAbout(const cBaseEntity* victim)
    {
        int count = 0;
        for (const cReport& report : gReports)
            count += report.victim.RefersTo(victim) ? 1 : 0;
        return count;
    }

    cTempDataDirectory mData;
    std::vector<vPhysXActor*> mBoxes;
    decltype(cMsgUnitCollisionEvent::sHandler) mPreviousHandler = nullptr;
};
}

TEST_F(UnitCollision, WhatATouchDoesDependsOnWhatIsTouched)
{
    enum class eVictim { Soldier, Tank, Armoured, House };
    struct cCase
    {
        const char* what;
        eVictim victim;
        float damageFactor;
        bool spareVehicles;
        float hpShareAfter;     // of the maximum, after the first query's messages
        size_t recentHits;
        int destroyMode;        // -1: left as it was
        int reportsIn13Steps;   // a contact without a recent hit is reported at every query
    };
    // The factor is not the share lost: 0.05 takes half of the tank's hit points and 0.1 takes all
    // of the house's. A soldier dies even at 0.001. Rows with a recent hit also expect destroy
    // mode 2, and rows that are only reported keep their mode and are reported again at each
    // query.
    const cCase cases[] = {
        {"a house at factor 0.1 loses all", eVictim::House, 0.1f, false, 0.0f, 1u, 2, 1},
        {"a soldier dies at once, no recent hit", eVictim::Soldier, 0.001f, false, 0.0f, 0u, -1, 1},
        {"a tank loses its percent", eVictim::Tank, 0.05f, false, 0.5f, 1u, 2, 1},
        {"sparing vehicles, a tank is only reported", eVictim::Tank, 0.05f, true, 1.0f, 0u, -1, 3},
        {"sparing vehicles, a soldier still dies", eVictim::Soldier, 0.05f, true, 0.0f, 0u, -1, 1},
        {"a class that keeps its speed is only reported", eVictim::Armoured, 0.05f, false, 1.0f, 0u, -1, 3},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        gReports.clear();
        cAiUnit* truck = Truck();
        ASSERT_NE(truck, nullptr);
        cBaseEntity* victim = nullptr;
        switch (c.victim)
        {
        case eVictim::Soldier: victim = Unit("cMachineGunAI", "Soldier", Touching()); break;
        case eVictim::Tank: victim = Unit("cTankAI", "Tank", Touching()); break;
        case eVictim::Armoured: victim = Unit("cTankAI", "Armoured", Touching()); break;
        case eVictim::House: victim = Building(Touching()); break;
        }
        ASSERT_NE(victim, nullptr);
        Deliver();
        ASSERT_GT(victim->GetMaxHP(), 0.0f);
        const int modeBefore = victim->GetDestroyMode();
        GiveBox(*victim, Touching());
        // The ASSERT inside GiveBox leaves only GiveBox, so its failure is picked up here.
        ASSERT_FALSE(HasFatalFailure());
        truck->SetCollisionDamage(true, c.damageFactor, cUnitCollisionComponent::DEFAULT_SIZE_MARGIN, c.spareVehicles);

        Tick();   // the first step queries at once
        EXPECT_EQ(RecentHitsOf(*truck), c.recentHits);
        Deliver();
        EXPECT_NEAR(victim->GetHP() / victim->GetMaxHP(), c.hpShareAfter, 1e-3f);
        EXPECT_EQ(victim->GetDestroyMode(), c.destroyMode < 0 ? modeBefore : c.destroyMode);
        EXPECT_EQ(ReportsAbout(victim), 1);
        ASSERT_EQ(gReports.size(), 1u);
        EXPECT_TRUE(gReports[0].unit.RefersTo(truck));
        EXPECT_GT(truck->GetHP(), 0.0f) << "nothing heavier was touched";

        // Queries come every fifth step; a recent hit or a death keeps them quiet.
        Ticks(8);
        Deliver();
        // One step for the first Tick, eight here and two for each Deliver make 13. Queries fall
        // on steps 1, 6 and 11, which gives three reports when nothing keeps them quiet.
        EXPECT_EQ(ReportsAbout(victim), c.reportsIn13Steps);
        // The box is released before its owner is destroyed and taken off the list so that
        // TearDown does not release it twice. The next case then starts with an empty spot at the
        // truck's front.
        Scene().ReleaseActor(mBoxes.back());
        mBoxes.pop_back();
        Destroy(victim);
        Destroy(truck);
        Deliver();
    }
}

TEST_F(UnitCollision, AVehicleThatSurvivesTheBlowDiesWhenItsRecentHitRunsOut)
{
    cAiUnit* truck = Truck();
    cAiUnit* tank = Unit("cTankAI", "Tank", Touching());
    ASSERT_TRUE(truck && tank);
    Deliver();
    GiveBox(*tank, Touching());
    truck->SetCollisionDamage(true, 0.05f, cUnitCollisionComponent::DEFAULT_SIZE_MARGIN, false);
    Tick();
    ASSERT_EQ(RecentHitsOf(*truck), 1u);
    // Out of reach, so no later query touches it again.
    Scene().ReleaseActor(mBoxes.back());
    mBoxes.pop_back();
    // The static box does not follow the unit, so both have to go: the box is released above and
    // the tank itself is moved.
    tank->Teleport(FarAway());
    Deliver();
    EXPECT_NEAR(tank->GetHP(), 500.0f, 1e-2f);
    // Of the 15 steps about 12 are left, and the accepted window of 11 to 14 leaves room for one
    // step early or two late.
    const int expiresAfter = StepsUntil([&] { return RecentHitsOf(*truck) == 0u; }, 40);
    // 0.75 s is 15 steps; three have passed.
    EXPECT_GE(expiresAfter, 11);
    EXPECT_LE(expiresAfter, 14);
    Deliver();
    EXPECT_FLOAT_EQ(tank->GetHP(), 0.0f);
    EXPECT_EQ(tank->GetDestroyMode(), 2);
    EXPECT_EQ(ReportsAbout(tank), 1);
}

TEST_F(UnitCollision, IncludedAndExcludedListsLeaveOthersAloneCompletely)
{
    cAiUnit* truck = Truck();
    cStaticBaseEntity* house = Building(Touching());
    cAiUnit* tank = Unit("cTankAI", "Tank", VisVector_cl(-230.0f, 0.0f, 100.0f));
    ASSERT_TRUE(truck && house && tank);
    house->SetModelFileName(HOUSE_MODEL);
    house->OnSceneVariablesApplied();
    // The size test kills the truck only if the other is larger by more than the margin, here 2.
    // This makes sure the house qualifies, so that the truck's survival below must come from the
    // included list.
    ASSERT_GT(house->GetCollisionSize(), truck->GetCollisionSize() + 2.0f);
    Deliver();
    GiveBox(*house, Touching());
    GiveBox(*tank, VisVector_cl(-230.0f, 0.0f, 100.0f));
    truck->SetCollisionDamage(true, 0.05f, 2.0f, false);   // the house is far heavier: the size test would kill
    cUnitCollisionComponent* record = truck->GetCollisionComponent();
    ASSERT_NE(record, nullptr);

    record->SetIncluded({cEntityHandle(tank)});
    Tick();
    Deliver();
    EXPECT_GT(truck->GetHP(), 0.0f) << "the house is outside the included map: no size test";
    EXPECT_EQ(ReportsAbout(house), 0);
    EXPECT_EQ(ReportsAbout(tank), 1);

    // An empty included list lifts the restriction instead of shutting everyone out: the house
    // counts again and its size kills the truck, though being excluded spares it damage and a
    // report.
    record->SetIncluded({});
    record->SetExcluded({cEntityHandle(house)});
    // Five steps are enough to contain the next query, since one comes every fifth step.
    Ticks(5);
    Deliver();
    EXPECT_EQ(ReportsAbout(house), 0);
    EXPECT_FLOAT_EQ(house->GetHP(), house->GetMaxHP());
    EXPECT_FLOAT_EQ(truck->GetHP(), 0.0f) << "the size test comes before the excluded list";
}

TEST_F(UnitCollision, ADrivenOffTrafficVehicleDiesOnRunningIntoSomethingHeavier)
{
    struct cCase
    {
        const char* model;
        bool ownerDies;
    };
    // The same kind of building is met twice and only its model differs. The house is larger than
    // the truck by more than the margin of 2; a building with the truck's own model is exactly as
    // large, so the truck lives.
    const cCase cases[] = {{HOUSE_MODEL, true}, {TRUCK_MODEL, false}};
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.model);
        cAiUnit* truck = Truck();
        cStaticBaseEntity* other = Building(Touching());
        ASSERT_TRUE(truck && other);
        other->SetModelFileName(c.model);
        other->OnSceneVariablesApplied();
        Deliver();
        GiveBox(*other, Touching());
        truck->SetCollisionDamage(true, 1.0f, 2.0f, true);
        Tick();
        Deliver();
        EXPECT_EQ(truck->GetHP() == 0.0f, c.ownerDies);
        EXPECT_EQ(ReportsAbout(other), 1);
        Scene().ReleaseActor(mBoxes.back());
        mBoxes.pop_back();
        Destroy(other);
        Destroy(truck);
        Deliver();
    }
}

TEST_F(UnitCollision, SwitchingOnAndOffAndAFullManager)
{
    cAiUnit* truck = Truck();
    ASSERT_NE(truck, nullptr);
    EXPECT_FALSE(truck->IsCollisionDamageOn());
    truck->SetCollisionDamage(true, 0.5f, 3.0f, true);
    // The second call overwrites factor, margin and sparing in the existing record, so the values
    // read back are those of this call.
    truck->SetCollisionDamage(true, 0.25f, 4.0f, false);
    EXPECT_EQ(UnitCollision_GetManager().GetCount(), 1u) << "a second switch-on keeps the one record";
    EXPECT_FLOAT_EQ(truck->GetCollisionDamageFactor(), 0.25f);
    EXPECT_FLOAT_EQ(truck->GetCollisionSizeMargin(), 4.0f);
    EXPECT_FALSE(truck->GetCollisionSparesVehicles());
    truck->SetCollisionDamage(false, 1.0f, 1e8f, false);
    EXPECT_FALSE(truck->IsCollisionDamageOn());
    EXPECT_EQ(UnitCollision_GetManager().GetCount(), 0u);

    std::vector<cAiUnit*> units;
    // One more than the manager's 256 records. The units stand 10 m apart and well away from the
    // truck at the origin.
    for (int i = 0; i < 257; ++i)
    {
        cAiUnit* unit = Unit("cTankAI", "Tank", VisVector_cl(float(i) * 1000.0f, 5000.0f, 0.0f));
        ASSERT_NE(unit, nullptr);
        unit->SetCollisionDamage(true, 1.0f, 1e8f, false);
        units.push_back(unit);
    }
    EXPECT_EQ(UnitCollision_GetManager().GetCount(), 256u);
    EXPECT_FALSE(units.back()->IsCollisionDamageOn()) << "the 257th is refused and stays as it was";
    Tick();   // every record steps without a fault
    Destroy(units.front());
    EXPECT_EQ(UnitCollision_GetManager().GetCount(), 255u) << "a destroyed unit takes its record along";
}

TEST_F(UnitCollision, AReportThePoolCannotTakeWaitsAndGoesOutOnce)
{
    cAiUnit* truck = Truck();
    cAiUnit* tank = Unit("cTankAI", "Tank", Touching());
    ASSERT_TRUE(truck && tank);
    Deliver();
    std::vector<cMsgUnitCollisionEvent*> held;
    // Drains the message pool: creation returns null once all 128 are out, which ends the loop.
    // While they are held, the truck cannot get a message for its report.
    while (cMsgUnitCollisionEvent* msg = CreateMsgUnitCollisionEvent())
        held.push_back(msg);
    ASSERT_EQ(held.size(), 128u);
    GiveBox(*tank, Touching());
    truck->SetCollisionDamage(true, 0.001f, cUnitCollisionComponent::DEFAULT_SIZE_MARGIN, false);
    // Only the first of these steps queries, so exactly one report is waiting afterwards.
    Ticks(3);
    ASSERT_NE(truck->GetCollisionComponent(), nullptr);
    EXPECT_EQ(truck->GetCollisionComponent()->GetPendingReportCount(), 1u);
    Deliver();
    EXPECT_EQ(ReportsAbout(tank), 0);
    EXPECT_LT(tank->GetHP(), tank->GetMaxHP()) << "the damage does not wait for the report";

    for (cMsgUnitCollisionEvent* msg : held)
        msg->Release();
    // With messages free again, one step is enough to send the waiting report.
    Tick();
    EXPECT_EQ(truck->GetCollisionComponent()->GetPendingReportCount(), 0u);
    // Before the recent hit runs out: later queries take the tank for a repeat.
    Ticks(5);
    Deliver();
    EXPECT_EQ(ReportsAbout(tank), 1);
}

namespace
{
// Keeps what the collision hands the driver.
class cSlowdownRecorder : public cDriver
{
public:
    // Keeps a reference to the caller's vector, which must therefore outlive any slowdown handed
    // to this driver.
    explicit cSlowdownRecorder(cAiUnit& owner, std::vector<float>& handed) : cDriver(owner), mHanded(handed) {}
    void OnCollisionSlowdown(float speedChange) override { mHanded.push_back(speedChange); }

    std::vector<float>& mHanded;
};
}

TEST_F(UnitCollision, TheDriverIsHandedASlowdownBelowFullSpeedChange)
{
    struct cCase
    {
        const char* victimKey;
        std::vector<float> handed;
    };
    // The victim's mCollisionSpeedChange reaches the driver unchanged, and a value of 1.0 hands
    // over nothing. The check follows a single Tick without a Deliver, so the slowdown does not
    // wait for a message.
    const cCase cases[] = {{"Slowing", {0.4f}}, {"Armoured", {}}};
    for (const cCase& c : cases)
    {
        std::vector<float> handed;
        cAiUnit* truck = Truck();
        cAiUnit* victim = Unit("cTankAI", c.victimKey, Touching());
        ASSERT_TRUE(truck && victim);
        truck->SetDriver(std::make_unique<cSlowdownRecorder>(*truck, handed));
        Deliver();
        GiveBox(*victim, Touching());
        truck->SetCollisionDamage(true, 0.05f, cUnitCollisionComponent::DEFAULT_SIZE_MARGIN, false);
        Tick();
        EXPECT_EQ(handed, c.handed) << c.victimKey;
        // The truck lives on after this round while the vector its driver writes to does not, so
        // the damage is switched off before the round ends.
        truck->SetCollisionDamage(false, 0.0f, 0.0f, false);
        Scene().ReleaseActor(mBoxes.back());
        mBoxes.pop_back();
        // Both units are kept but moved well clear of the origin, where the next round puts a new
        // truck and victim.
        victim->Teleport(FarAway());
        truck->Teleport(VisVector_cl(0.0f, -5000.0f, 0.0f));
    }
}
