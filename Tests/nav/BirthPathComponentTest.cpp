#include "ai/units/UnitLifeFixture.h"

#include "ai/nav/cAiPathAreaNode.h"
#include "ai/nav/cBirthPathComponent.h"
#include "ai/units/cBirthVehicle.h"
#include "ai/nav/cDriver.h"
#include "ai/nav/cSplinePathArea.h"
#include "entities/cEntityNotifyQueue.h"

#include "Vision/VSceneLoader.h"
#include "Vision/VisPath_cl.h"
#include "Vision/VisScene_cl.h"

#include <cmath>
#include <string>

namespace
{
constexpr const char* SETTINGS = R"(
Soldier.EntityClass = Unit_Infantry
Soldier.mHP = 1000
Tank.EntityClass = Unit_LandVehicle
Tank.mHP = 1000
)";

enum class ePathKind
{
    NODES,
    SPLINE,
};

// Units of a host in play beside a straight path along x, from 0 to 300: a chain of path
// nodes or a spline path, under the key "road".
class BirthPath : public UnitLifeFixture
{
protected:
    BirthPath() : UnitLifeFixture(SETTINGS) {}

    void TearDown() override
    {
        VisScene_cl::Get().Clear();
        UnitLifeFixture::TearDown();
    }

    void AddPath(ePathKind kind, const char* key = "road")
    {
        if (kind == ePathKind::NODES)
        {
            for (float x : {0.0f, 100.0f, 200.0f, 300.0f})
            {
                auto* node = Create<cAiPathAreaNode>("cAiPathAreaNode", VisVector_cl(x, 0.0f, 0.0f));
                ASSERT_NE(node, nullptr);
                node->SetObjectKey(key);
                node->mRadius = 5.0f;
                node->mIgnoreRandom = 1;
                node->mFollowTerrain = 0;
                node->InitFunction();
            }
            return;
        }
        auto* path = new VisPath_cl();
        VisScene_cl::Get().AddPath(path);
        path->SetObjectKey("road_curve");
        ASSERT_TRUE(path->SetNodes({VisVector_cl(0.0f, 0.0f, 0.0f), VisVector_cl(100.0f, 0.0f, 0.0f),
                                    VisVector_cl(200.0f, 0.0f, 0.0f), VisVector_cl(300.0f, 0.0f, 0.0f)},
                                   false));
        auto* area = Create<cSplinePathArea>("cSplinePathArea");
        ASSERT_NE(area, nullptr);
        area->SetObjectKey(key);
        area->mPathKey = "road_curve";
        area->mWidth = 10.0f;
        area->mIgnoreRandom = 1;
        area->mFollowTerrain = 0;
        area->ResolvePath();
    }

    // A soldier at the path's start that arrives along `pathKey`.
    cAiUnit* Newcomer(const char* pathKey)
    {
        cUnitDesc desc;
        desc.className = "cMachineGunAI";
        desc.settingsKey = "Soldier";
        desc.scriptId = "newcomer";
        desc.objectKey = "newcomer";
        desc.position = VisVector_cl(0.0f, 0.0f, 0.0f);
        cAiUnit* unit = Live(desc);
        if (!unit)
            return nullptr;
        unit->SetBirthPathKey(pathKey);
        unit->AddBirthPathComponent();
        return unit;
    }

    // One step in which the unit is carried up to 10 units toward its driver's next route
    // point, as its legs or wheels would take it.
    static void WalkStep(cAiUnit& unit)
    {
        const cRoute& route = unit.GetDriver()->GetRoute();
        if (!route.IsEmpty())
        {
            const VisVector_cl at = unit.GetPosition();
            const VisVector_cl& goal = route.GetPoint(0)->mPosition;
            const float dx = goal.x - at.x, dy = goal.y - at.y, dz = goal.z - at.z;
            const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
            const float share = length > 10.0f ? 10.0f / length : 1.0f;
            const VisVector_cl next(at.x + dx * share, at.y + dy * share, at.z + dz * share);
            unit.Teleport(next);
            unit.TrackPosition(next);
        }
        Step();
    }

    // Loads the level text as the game does; its entities go with the fixture's.
    void LoadScene(const char* text)
    {
        const int before = Vision::Game().GetEntityCount();
        mData.Write("data\\level.vscene", text);
        VSceneLoader loader;
        ASSERT_TRUE(loader.LoadScene("data\\level.vscene", 0, false)) << loader.GetLastError();
        for (int i = before; i < Vision::Game().GetEntityCount(); ++i)
            if (VisBaseEntity_cl* entity = Vision::Game().GetEntity(i))
            {
                mEntities.push_back(entity);
                if (auto* unit = dynamic_cast<cAiUnit*>(entity))
                {
                    EXPECT_NE(Net().GetEntityTable()->Register(unit), 0u);
                }
            }
    }

    static int State(const cAiUnit& unit)
    {
        const cBirthPathComponent* record = unit.GetBirthPathComponent();
        return record ? record->mState : -1;
    }
};
}

// Without a path name the unit is born at once; a name that finds no path leaves it waiting
// where it stands, forced or seeing an enemy or not, until a path of that name appears.
TEST_F(BirthPath, NoNameIsBornAtOnceAndAnUnknownNameWaitsForItsPath)
{
    cAiUnit* bare = Newcomer("");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetBirthPathComponent(), nullptr);
    EXPECT_TRUE(bare->HasThinkRecord(cBaseEntity::LIFE_ALIVE));

    cAiUnit* lost = Newcomer("no_such_road");
    ASSERT_NE(lost, nullptr);
    ASSERT_NE(lost->GetBirthPathComponent(), nullptr);
    lost->SetTarget(bare);
    Steps(40);
    ASSERT_NE(lost->GetBirthPathComponent(), nullptr) << "still waiting";
    EXPECT_EQ(State(*lost), cBirthPathComponent::STATE_WAITING);
    EXPECT_EQ(lost->GetBirthPathComponent()->GetPath(), nullptr);
    EXPECT_TRUE(lost->GetDriver()->GetRoute().IsEmpty());

    // The level may hold the path after the unit: the next step finds it.
    AddPath(ePathKind::NODES, "no_such_road");
    Step();
    EXPECT_EQ(State(*lost), cBirthPathComponent::STATE_WALKING);
}

// The unit waits at the start until it sees an enemy, walks the whole path, and only then
// thinks as any other unit; its behaviour holds still the whole way.
TEST_F(BirthPath, APathIsWalkedToItsEndOnceAnEnemyIsSeen)
{
    for (ePathKind kind : {ePathKind::NODES, ePathKind::SPLINE})
    {
        SCOPED_TRACE(kind == ePathKind::NODES ? "path nodes" : "spline path");
        AddPath(kind);
        cAiUnit* unit = Newcomer("road");
        ASSERT_NE(unit, nullptr);
        ASSERT_NE(unit->GetBirthPathComponent(), nullptr);
        EXPECT_NE(unit->GetBirthPathComponent()->GetPath(), nullptr);
        Steps(30);
        EXPECT_EQ(State(*unit), cBirthPathComponent::STATE_WAITING) << "no enemy seen yet";
        EXPECT_TRUE(unit->GetDriver()->GetRoute().IsEmpty());

        cUnitDesc enemy;
        enemy.team = "Player";
        enemy.position = VisVector_cl(300.0f, 30.0f, 0.0f);
        cAiUnit* foe = Live(enemy);
        ASSERT_NE(foe, nullptr);
        unit->SetTarget(foe);
        Step();
        ASSERT_EQ(State(*unit), cBirthPathComponent::STATE_WALKING);
        const cRoute& route = unit->GetDriver()->GetRoute();
        ASSERT_GT(route.GetCount(), 0u);
        EXPECT_NEAR(route.GetPoint(route.GetCount() - 1)->mPosition.x, 300.0f, 1.0f) << "to the path's end";
        const uint32_t phase = unit->GetBehaviourPhase();
        const uint32_t points = route.GetCount();

        int steps = 0;
        while (unit->GetBirthPathComponent() && steps++ < 2000)
        {
            // Only an arrival asks for the next behaviour run; no behaviour runs on the way.
            const uint32_t now = unit->GetBehaviourPhase();
            EXPECT_TRUE(now == phase || now == cAiUnit::BEHAVIOUR_PERIOD_STEPS) << now;
            WalkStep(*unit);
        }
        ASSERT_EQ(unit->GetBirthPathComponent(), nullptr) << "the record goes at the end";
        EXPECT_TRUE(route.IsEmpty());
        EXPECT_GE(steps, static_cast<int>(points)) << "every point walked";
        EXPECT_TRUE(unit->HasThinkRecord(cBaseEntity::LIFE_ALIVE));
        unit->SetActive(false);
        foe->SetActive(false);
        VisScene_cl::Get().Clear();
    }
}

// A forced birth starts the walk without an enemy; forcing a unit whose path is missing
// puts it down where it stands. An inactive unit's walk holds until it is active again.
TEST_F(BirthPath, AForcedBirthStartsAtOnceAndAnInactiveUnitsWalkHolds)
{
    AddPath(ePathKind::SPLINE);
    cAiUnit* unit = Newcomer("road");
    ASSERT_NE(unit, nullptr);
    unit->SetActive(false);
    unit->GetBirthPathComponent()->Force();
    Steps(5);
    EXPECT_EQ(State(*unit), cBirthPathComponent::STATE_WAITING) << "paused while inactive";
    unit->SetActive(true);
    Step();
    EXPECT_EQ(State(*unit), cBirthPathComponent::STATE_WALKING);
    EXPECT_FALSE(unit->GetDriver()->GetRoute().IsEmpty());

    cAiUnit* lost = Newcomer("no_such_road");
    ASSERT_NE(lost, nullptr);
    const VisVector_cl at = lost->GetPosition();
    lost->GetBirthPathComponent()->Force();
    Step();
    EXPECT_EQ(lost->GetBirthPathComponent(), nullptr);
    EXPECT_TRUE(lost->HasThinkRecord(cBaseEntity::LIFE_ALIVE));
    EXPECT_FLOAT_EQ(lost->GetPosition().x, at.x);
}

// A level's units get their birth records as the level is read: the unit whose path stands
// later in the file finds it too, a unit without a path name gets none.
TEST_F(BirthPath, ALevelsUnitsGetTheirBirthPathsAtLoad)
{
    LoadScene(R"({"entities":[
  {"class":"Unit_Infantry","key":"Scout","position":[0,0,0],
   "variables":{"mSettingsKey":"Soldier","mTeam":"Enemy","mUnitScriptID":"scout","mBirthPathKey":"Road"}},
  {"class":"Unit_Infantry","key":"Lost","position":[0,50,0],
   "variables":{"mSettingsKey":"Soldier","mTeam":"Enemy","mUnitScriptID":"lost","mBirthPathKey":"NoRoad"}},
  {"class":"Unit_Infantry","key":"Guard","position":[0,-50,0],
   "variables":{"mSettingsKey":"Soldier","mTeam":"Enemy","mUnitScriptID":"guard"}},
  {"class":"Area_PathNode","key":"Road","position":[0,0,0],"variables":{"mRadius":"5"}},
  {"class":"Area_PathNode","key":"Road","position":[100,0,0],"variables":{"mRadius":"5"}},
  {"class":"Area_PathNode","key":"Road","position":[200,0,0],"variables":{"mRadius":"5"}}]})");
    cAiUnit* scout = Registry()->FindEntityByScriptId("scout");
    cAiUnit* lost = Registry()->FindEntityByScriptId("lost");
    cAiUnit* guard = Registry()->FindEntityByScriptId("guard");
    ASSERT_TRUE(scout && lost && guard);
    ASSERT_NE(scout->GetBirthPathComponent(), nullptr);
    EXPECT_NE(dynamic_cast<cAiPathAreaNode*>(scout->GetBirthPathComponent()->GetPath()), nullptr);
    ASSERT_NE(lost->GetBirthPathComponent(), nullptr);
    EXPECT_EQ(lost->GetBirthPathComponent()->GetPath(), nullptr);
    EXPECT_EQ(guard->GetBirthPathComponent(), nullptr);

    scout->GetBirthPathComponent()->Force();
    Step();
    EXPECT_EQ(State(*scout), cBirthPathComponent::STATE_WALKING);
    EXPECT_EQ(State(*lost), cBirthPathComponent::STATE_WAITING);
}

// A birth vehicle that arrives along its own birth path drops its passenger only once it has
// walked that path to its end.
TEST_F(BirthPath, ABirthVehicleDropsItsPassengerAtItsBirthPathsEnd)
{
    AddPath(ePathKind::NODES);
    cUnitDesc desc;
    desc.className = "cTankAI";
    desc.settingsKey = "Tank";
    desc.scriptId = "truck";
    desc.objectKey = "truck";
    cAiUnit* truck = Live(desc);
    desc.className = "cMachineGunAI";
    desc.settingsKey = "Soldier";
    desc.scriptId = "rider";
    desc.objectKey = "rider";
    desc.position = VisVector_cl(0.0f, 500.0f, 0.0f);
    cAiUnit* rider = Live(desc);
    ASSERT_TRUE(truck && rider);
    truck->SetBirthPathKey("road");
    truck->AddBirthPathComponent();
    ASSERT_NE(truck->GetBirthPathComponent(), nullptr);
    truck->GetBirthPathComponent()->Force();
    ASSERT_TRUE(rider->SetVariable("mBirthVehicleScriptId", "truck"));
    ASSERT_TRUE(rider->AddBirthVehicle());
    const auto tick = [&]
    {
        WalkStep(*truck);
        EntityNotifyQueue_Flush();
    };
    for (int i = 0; i < 5; ++i)
        tick();
    ASSERT_EQ(State(*truck), cBirthPathComponent::STATE_WALKING);
    EXPECT_EQ(rider->GetBirthVehicleRecord()->mState, cBirthVehicle::STATE_RIDING) << "not dropped on the way";
    int steps = 0;
    while (rider->GetBirthVehicleRecord()->mState != cBirthVehicle::STATE_BORN && steps++ < 2000)
        tick();
    EXPECT_EQ(rider->GetBirthVehicleRecord()->mState, cBirthVehicle::STATE_BORN);
    EXPECT_GT(truck->GetPosition().x, 250.0f) << "at the path's end when the rider is dropped";
}
