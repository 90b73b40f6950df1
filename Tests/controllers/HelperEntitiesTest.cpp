// The level's helper entities: event activators that call the script once when the
// player's unit comes near, objective positions that name points, and the random points
// waves and supply drops draw from.
#include "mission/cMissionScriptFixture.h"

#include "mission/cEventActivator.h"
#include "mission/cObjectivePosition.h"
#include "mission/cRandomPosition.h"
#include "mission/cSupply.h"
#include "mission/cWave.h"

#include "Vision/VisGame_cl.h"

namespace
{
// Creates helper entities by class name and remembers them, so that a test may free some itself
// and leave the rest to TearDown. Most tests call an entity's think or load function directly
// instead of running frames, and read what the script logged from Trace.
class HelperEntities : public MissionScript
{
protected:
    // IsListed is asked first because it needs only the pointer value; IsRemoved would touch the
    // entity, which may be gone by then. The remaining entities are freed before the base fixture
    // takes the mission down.
    void TearDown() override
    {
        // Those a test freed itself are gone already.
        for (VisBaseEntity_cl* entity : mCreated)
            if (Vision::Game().IsListed(entity) && !entity->IsRemoved())
                entity->Free();
        Vision::Game().FreeRemovedEntities();
        MissionScript::TearDown();
    }

    template <class T>
    T* Create(const char* className, const VisVector_cl& position)
    {
        // The entity is remembered before the cast. If it turns out to be of another class the
        // caller gets null, but TearDown still frees it.
        VisBaseEntity_cl* entity = Vision::Game().CreateEntity(className, position);
        if (entity)
            mCreated.push_back(entity);
        return dynamic_cast<T*>(entity);
    }

    std::vector<VisBaseEntity_cl*> mCreated;

    // Builds an active activator at the origin. The name Door leads to the script function
    // EventActivator_Door, so the prefix is added by the activator.
    cEventActivator* MakeActivator(float radius, bool use3D)
    {
        cEventActivator* activator = Create<cEventActivator>("Helper_EventActivator", VisVector_cl(0, 0, 0));
        if (activator)
        {
            activator->mActive = 1;
            activator->mRadius = radius;
            activator->mUse3DDistance = use3D ? 1 : 0;
            activator->mLuaFunctionName = "Door";
        }
        return activator;
    }
};
}

TEST_F(HelperEntities, AnActivatorFiresOnceStrictlyInsideItsRadius)
{
    ASSERT_TRUE(Load("function EventActivator_Door(m, activator, pos, rot)\n"
                     "  log(swig_type(activator) .. ' ' .. pos.x .. ' ' .. rot.x)\n"
                     "  log(activator:GetActivatingPlayer() ~= nil)\n"
                     "end\n"));
    struct cCase
    {
        bool use3D;
        VisVector_cl unit;
        bool fires;
    };
    // The radius is 100. A unit 500 straight above has a flat distance of 0 and fires in 2D, but
    // not in 3D. The points with 60 and 79 are about 99.2 away, since 3600 + 6241 = 9841 is less
    // than 10000, and fire; exactly 100 does not.
    const cCase cases[] = {
        {false, VisVector_cl(0, 0, 500), true},     // straight above counts as areas do
        {true, VisVector_cl(0, 0, 500), false},
        {false, VisVector_cl(100, 0, 0), false},    // exactly on the radius
        {false, VisVector_cl(60, 79, 0), true},
        {true, VisVector_cl(60, 0, 79), true},
    };
    for (const cCase& c : cases)
    {
        ASSERT_TRUE(Run("trace = ''"));
        // Each case needs a new activator, because one that has fired stays off.
        cEventActivator* activator = MakeActivator(100.0f, c.use3D);
        ASSERT_NE(activator, nullptr);
        EXPECT_EQ(activator->GetActivatingPlayer(), nullptr);
        mPlayerUnit->SetPosition(c.unit);
        activator->ThinkFunction();
        // The trace also shows the order of things: the script already finds the activating player
        // while its function runs, so it is set before the call.
        EXPECT_EQ(Trace(), c.fires ? "cEventActivator * 0 0;true;" : "") << c.unit.x << "," << c.unit.z;
        EXPECT_EQ(activator->GetActivatingPlayer(), c.fires ? mPlayerUnit : nullptr);
        // Thinking is switched off by firing and stays on otherwise, so that a unit still outside
        // can come in later.
        EXPECT_EQ(activator->GetThinkFunctionStatus(), !c.fires);
        // Fired once: it never thinks or calls again.
        activator->ThinkFunction();
        EXPECT_EQ(Trace(), c.fires ? "cEventActivator * 0 0;true;" : "");
        activator->Free();
    }
}

TEST_F(HelperEntities, AnInactiveActivatorOrOneWithoutAUnitNeverFires)
{
    ASSERT_TRUE(Load("function EventActivator_Door(m) log('fired') end\n"));
    cEventActivator* idle = MakeActivator(100.0f, false);
    ASSERT_NE(idle, nullptr);
    idle->mActive = 0;
    // An inactive activator switches its thinking off at the first call, whereas one that merely
    // lacks a unit keeps thinking.
    idle->ThinkFunction();
    EXPECT_FALSE(idle->GetThinkFunctionStatus());
    cEventActivator* waiting = MakeActivator(100.0f, false);
    MyGameManager::GlobalManager().GetPlayer(0)->SetControlledUnit(nullptr);
    waiting->ThinkFunction();
    EXPECT_TRUE(waiting->GetThinkFunctionStatus()) << "waits for a unit";
    EXPECT_EQ(Trace(), "");
    // A script without the function: it still fires and switches off.
    MyGameManager::GlobalManager().GetPlayer(0)->SetControlledUnit(mPlayerUnit);
    // A function that the script does not have is no error: the activator is used up all the same
    // and nothing new is reported.
    waiting->mLuaFunctionName = "Missing";
    waiting->ThinkFunction();
    EXPECT_FALSE(waiting->GetThinkFunctionStatus());
    EXPECT_EQ(NewErrors(), 0);
}

TEST_F(HelperEntities, ObjectivePositionsNameTheirPointsFirstKeyWinning)
{
    cObjectivePosition* first = Create<cObjectivePosition>("Script_Position", VisVector_cl(10, 0, 0));
    cObjectivePosition* second = Create<cObjectivePosition>("Script_Position", VisVector_cl(20, 0, 0));
    cObjectivePosition* unnamed = Create<cObjectivePosition>("Script_Position", VisVector_cl(30, 0, 0));
    ASSERT_TRUE(first && second && unnamed);
    first->mKey = "LandingZone";
    second->mKey = "LandingZone";
    // This call enters the names, so its order decides which of the two equal keys wins. The
    // position without a key is not entered, which leaves one name for three entities.
    for (cObjectivePosition* position : {first, second, unnamed})
        position->OnSceneVariablesApplied();
    EXPECT_EQ(first->GetVisibleBitmask(), 0u) << "helpers are never drawn in play";
    EXPECT_EQ(Mission().GetNamedEntityCount(), 1u);
    EXPECT_EQ(Mission().FindNamedEntity("LandingZone"), first);
    EXPECT_EQ(Mission().FindEntity("LandingZone"), first);
    // Gone, it leaves the name free.
    first->Free();
    // Free only marks the entity; the removed ones are cleared out here, before the name is looked
    // up again.
    Vision::Game().FreeRemovedEntities();
    EXPECT_EQ(Mission().FindNamedEntity("LandingZone"), nullptr);
    // The second position does not move up by itself when the name falls free; it has to be
    // applied again to take it.
    second->OnSceneVariablesApplied();
    EXPECT_EQ(Mission().FindNamedEntity("LandingZone"), second);
    Mission().Reset();
    EXPECT_EQ(Mission().GetNamedEntityCount(), 0u);
}

TEST_F(HelperEntities, RandomPointsListUnderTheirKeyUntilTheReset)
{
    // Three points share a key and one has its own. Their x runs 0, 100, 200, 300 in the order of
    // creation, so each can be told by its position.
    const char* keys[] = {"Drop", "Drop", "Drop", "Other"};
    std::vector<cRandomPosition*> points;
    for (int i = 0; i < 4; ++i)
    {
        cRandomPosition* point = Create<cRandomPosition>("Random_Point", VisVector_cl(100.0f * i, 0, 0));
        ASSERT_NE(point, nullptr);
        point->SetObjectKey(keys[i]);
        point->OnSceneVariablesApplied();
        point->OnSceneVariablesApplied();   // listed once however often it loads
        points.push_back(point);
    }
    ASSERT_EQ(cRandomPosition::Find("Drop").size(), 3u);
    // Points are listed in the order they were loaded, so index 2 is the third one.
    EXPECT_EQ(cRandomPosition::Find("Drop")[2], points[2]);
    EXPECT_EQ(cRandomPosition::Find("drop").size(), 0u) << "keys compare exactly";
    EXPECT_EQ(points[1]->GetRandomPosition().x, 100.0f);

    // Names split at spaces, commas and semicolons; a name twice counts twice.
    VisVector_cl position;
    EXPECT_FALSE(PickRandomPosition("Nowhere", position));
    std::vector<VisVector_cl> positions;
    // Five are asked for, but the names give only two: Other counts twice with its single point
    // and Nowhere adds none. The return value is the number really delivered.
    EXPECT_EQ(PickRandomPositions("Other, Other;Nowhere", 5, positions), 2);
    EXPECT_EQ(PickRandomPositions("Drop Other", 2, positions), 2);
    // The results are appended and the vector is not cleared: two from the first call and two from
    // the second.
    EXPECT_EQ(positions.size(), 4u);

    points[0]->Free();
    Vision::Game().FreeRemovedEntities();
    EXPECT_EQ(cRandomPosition::Find("Drop").size(), 2u);
    Mission().Reset();
    EXPECT_EQ(cRandomPosition::GetRegisteredKeyCount(), 0);
}

TEST_F(HelperEntities, TheControllersAreOneEachAndCastOnlyToThemselves)
{
    ASSERT_TRUE(Load("function Init(m) end\n"));
    // Asking twice for the wave controller must give the same object, which swig_equals compares.
    // A cast to another class answers nil instead of raising an error.
    ASSERT_TRUE(Run("w = self:GetWave(); s = self:GetSupply()\n"
                    "log(swig_equals(w, self:GetWave())); log(swig_type(w)); log(swig_type(s))\n"
                    "log(game.cWave_Cast(w) ~= nil); log(game.cWave_Cast(s) == nil); log(game.cSupply_Cast(s) ~= nil)\n"
                    "log(game.cEventActivator_Cast(w) == nil)"))
        << LastError();
    EXPECT_EQ(Trace(), "true;cWave *;cSupply *;true;true;true;true;");
    // The dot instead of a colon passes the mission as the object, and the type check must refuse
    // it before the method runs.
    EXPECT_FALSE(Run("self:GetWave().SetUnits(self, 0, 'a', 'b')"));
    EXPECT_NE(LastError().find("expected 'cWave *' got 'cMission *'"), std::string::npos) << LastError();
    // A bare instance made by type starts as the game's own does.
    cWave bare;
    EXPECT_EQ(bare.GetCurrentWave(), -1);
    EXPECT_EQ(bare.mGateRadius, 150.0f);
    EXPECT_EQ(bare.mDelay, 3.0f);
    cSupply bareSupply;
    EXPECT_EQ(bareSupply.mBlockRadius, 200.0f);
}

TEST_F(HelperEntities, AnActivatorAnswersTheEntityMethods)
{
    // The script moves the activator from inside its own callback. The new x is read back in Lua
    // and the new y in C++, so both sides see the same entity.
    ASSERT_TRUE(Load("function EventActivator_Door(m, activator)\n"
                     "  activator:SetPosition(Vision.VisVector_cl(5, 6, 7))\n"
                     "  log(activator:GetPosition().x)\n"
                     "  log(swig_type(activator:GetRotationMatrix()))\n"
                     "end\n"));
    cEventActivator* activator = MakeActivator(100.0f, false);
    ASSERT_NE(activator, nullptr);
    // The unit stands 50 above the activator, which is distance 0 when height is ignored, so it
    // fires.
    mPlayerUnit->SetPosition(VisVector_cl(0, 0, 50));
    activator->ThinkFunction();
    EXPECT_EQ(Trace(), "5;VisMatrix3x3_cl *;");
    EXPECT_EQ(activator->GetPosition().y, 6.0f);
}
