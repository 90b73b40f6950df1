#pragma once
#include "nav/UnitMovesSupport.h"

#include "ai/behaviours/BehaviourEvents.h"
#include "ai/heli/BossAndHeliBehaviours.h"
#include "ai/behaviours/PathBehaviours.h"
#include "ai/behaviours/RoamingBehaviours.h"
#include "ai/behaviours/StateMachineTables.h"
#include "ai/heli/cHeliDriver.h"
#include "ai/behaviours/cPanicComponent.h"
#include "ai/nav/iPathAreaAnswers.h"
#include "states/cGameState.h"
#include "core/cMersenneTwister.h"
#include "mission/cScriptEventQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A recording area with a path whose answers the test scripts: loop mode, far end, and
// whether the unit stands at the end it walks toward (the directions asked are kept).
class cScriptedPathArea : public cRecordingArea, public iPathAreaAnswers
{
public:
    bool IsLoop() const override { return mLoop; }
    int GetFarPathEnd(const VisVector_cl&) const override { return mFarEnd; }
    bool IsUnitAtPathEnd(const cAiUnit&, bool forward) const override
    {
        mAskedForward.push_back(forward);
        return mAtEnd;
    }

    bool mLoop = false;
    int mFarEnd = 1;
    bool mAtEnd = false;
    mutable std::vector<bool> mAskedForward;
};

// Units with a rifle, a recording driver and a scripted follower in a scripted path area; the
// world around them is scripted update by update: routes end when the test says so, targets
// come and go, path ends are reached. The level is in play, so script events are queued.
class BehaviourWorldFixture : public AiUnitFixture
{
protected:
    static constexpr const char* SETTINGS = R"(
Rifle.WeaponCategory = Ballistic
Soldier.mWeaponNamePrimary = Rifle
AlarmSoldierA.mWeaponNamePrimary = Rifle
AlarmSoldierA.mAlarmBuildings = tower_a
AlarmSoldierB.mWeaponNamePrimary = Rifle
AlarmSoldierB.mAlarmBuildings = tower_b
)";

    BehaviourWorldFixture() : AiUnitFixture(SETTINGS) {}

    void SetUp() override
    {
        AiUnitFixture::SetUp();
        if (HasFatalFailure())
            return;
        RoamingBehaviours_Register();
        BehaviourEvents_Register();
        PathBehaviours_Register();
        BossAndHeliBehaviours_Register();
        PathBehaviours_ResetShared();
        ShilkaBoss_ResetShared();
        cMersenneTwister::Global().Seed(1234);
        cPanicComponentManager::Instance().Reset();
        cGameState::SetStateFactory([](eGameState wanted) -> cGameState* { return new cGameState(wanted); });
        cGameState::RequestGameState(cGameState::PLAY);
        cGameState::UpdateGameStateChanges();
        ASSERT_EQ(cGameState::GetCurrentGameState(), cGameState::PLAY);
        cScriptEventQueue::Instance().Clear();
    }

    void TearDown() override
    {
        cScriptEventQueue::Instance().Clear();
        cGameState::DestroyCurrent();
        cGameState::SetStateFactory(nullptr);
        cPanicComponentManager::Instance().Reset();
        while (cPanicComponentManager::Instance().GetSourceCount() > 0)
            cPanicComponentManager::Instance().ProcessSources();
        mAreas.clear();
        AiUnitFixture::TearDown();
    }

    // A unit of the class running the behaviour in a fresh scripted path area; its driver
    // records (a helicopter's flies manoeuvres too).
    cAiUnit* Walker(int behaviour, const char* className = "cAiUnit",
                    const VisVector_cl& position = VisVector_cl(0.0f, 0.0f, 0.0f), const char* team = "Enemy",
                    const char* settingsKey = "Soldier")
    {
        cUnitDesc desc;
        desc.className = className;
        desc.team = team;
        desc.position = position;
        desc.settingsKey = settingsKey;
        cAiUnit* unit = MakeUnit(desc);
        if (!unit)
            return nullptr;
        if (std::string(className) == "cHeliAI")
        {
            auto driver = std::make_unique<cHeliDriver>(*unit);
            mHeliDriver = driver.get();
            mDriver = nullptr;
            unit->SetDriver(std::move(driver));
        }
        else
        {
            auto driver = std::make_unique<cRecordingDriver>(*unit);
            mDriver = driver.get();
            unit->SetDriver(std::move(driver));
        }
        unit->SetPathFollower(std::make_unique<cScriptedFollower>());
        mAreas.push_back(std::make_unique<cScriptedPathArea>());
        mArea = mAreas.back().get();
        mArea->SetObjectKey(("path" + std::to_string(mAreas.size())).c_str());
        unit->SetArea(mArea, false);
        EXPECT_TRUE(unit->SetStateMachine(behaviour));
        return unit;
    }

    // One behaviour period.
    static void Update(cAiUnit* unit)
    {
        unit->RunStateMachineNextStep();
        unit->UpdateStateMachine();
    }

    // Updates until the step differs from the one the unit is in; how many it took (0: never
    // within the limit).
    static int UpdatesUntilStepLeaves(cAiUnit* unit, int limit = 200)
    {
        const int32_t step = unit->GetFsmStep();
        for (int n = 1; n <= limit; ++n)
        {
            Update(unit);
            if (unit->GetFsmStep() != step)
                return n;
        }
        return 0;
    }

    static int Queries(const cRecordingArea* area, const char* name)
    {
        int count = 0;
        for (const cRecordingArea::cCall& call : area->mCalls)
            count += call.mQuery == name ? 1 : 0;
        return count;
    }

    static cRoute& RouteOf(cAiUnit* unit) { return unit->GetDriver()->GetRoute(); }
    static void EndRoute(cAiUnit* unit) { RouteOf(unit).Clear(); }
    // A route handed over from elsewhere: one point ahead.
    static void GiveRoute(cAiUnit* unit) { (void)RouteOf(unit).AddPoint(MarkedPoint(500.0f, 7)); }
    static float SpeedOf(const cAiUnit* unit) { return unit->GetDriver()->GetSpeedMultiplier(); }

    static bool FireOn(const cAiUnit* unit)
    {
        return unit->GetWeapons().IsPrimaryFireEnabled() && unit->GetWeapons().IsSecondaryFireEnabled();
    }
    static bool FireOff(const cAiUnit* unit)
    {
        return !unit->GetWeapons().IsPrimaryFireEnabled() && !unit->GetWeapons().IsSecondaryFireEnabled();
    }

    // The queued script events as "name(entity,parameter)" texts, then forgotten.
    static std::vector<std::string> TakeEvents()
    {
        std::vector<std::string> events;
        cScriptEventQueue& queue = cScriptEventQueue::Instance();
        for (int i = 0; i < queue.GetCount(); ++i)
        {
            const cScriptEventQueue::cEvent* event = queue.Get(i);
            events.push_back(std::string(event->mEventName) + "(" + event->mEntityName + "," + event->mParameter +
                             ")");
        }
        queue.Clear();
        return events;
    }

    cRecordingDriver* mDriver = nullptr;
    cHeliDriver* mHeliDriver = nullptr;
    cScriptedPathArea* mArea = nullptr;
    std::vector<std::unique_ptr<cScriptedPathArea>> mAreas;
};
