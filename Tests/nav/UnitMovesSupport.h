#pragma once
#include "ai/units/AiUnitTestSupport.h"

#include "ai/nav/cAiArea.h"
#include "ai/nav/cSimpleDriverWithAvoidance.h"
#include "ai/nav/cRoutePointList.h"
#include "ai/nav/cUnitPathFollower.h"
#include "entities/cStaticBaseEntity.h"

#include <memory>
#include <string>
#include <vector>

// A route point at (x, y, z), marked by its first flag word.
inline cRoutePoint MarkedPoint(float x, uint16_t mark)
{
    cRoutePoint point;
    point.mPosition = VisVector_cl(x, 0.0f, 0.0f);
    point.mFlags[0] = mark;
    return point;
}

// The first flag words of the list's points.
inline std::vector<uint16_t> Marks(const cRoutePointList& list)
{
    std::vector<uint16_t> marks;
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        marks.push_back(list.GetPoint(i)->mFlags[0]);
    return marks;
}

// An area whose queries answer as told and write down what they were asked.
class cRecordingArea : public cAiArea
{
public:
    struct cCall
    {
        std::string mQuery;
        VisVector_cl mFrom;
        VisVector_cl mGoal;
        float mSpread = 0.0f;
    };

    bool PlanRouteAwayFrom(cAiUnit&, const VisVector_cl& from, const VisVector_cl& threat,
                                 cRoutePointList& list) override
    {
        return Answer("PlanRouteAwayFrom", from, threat, 0.0f, list);
    }
    bool PlanRouteToRandomPoint(cAiUnit&, const VisVector_cl& from, cRoutePointList& list) override
    {
        return Answer("PlanRouteToRandomPoint", from, VisVector_cl(), 0.0f, list);
    }
    bool PlanRouteToPoint(cAiUnit&, const VisVector_cl& from, const VisVector_cl& goal, cRoutePointList& list,
                         float spread) override
    {
        return Answer("PlanRouteToPoint", from, goal, spread, list);
    }
    bool PlanRouteAlongPath(cAiUnit&, cRoutePointList& list, uint8_t* direction) override
    {
        if (direction)
            *direction = 1;
        return Answer("PlanRouteAlongPath", VisVector_cl(), VisVector_cl(), 0.0f, list);
    }
    bool IsInside(const VisVector_cl& point) const override
    {
        const float dx = point.x - mInsideCentre.x;
        const float dy = point.y - mInsideCentre.y;
        return dx * dx + dy * dy <= mInsideRadius * mInsideRadius;
    }

    bool mSucceed = true;
    int mPointCount = 1;
    // Inside means within the radius of this centre, wherever the area stands.
    VisVector_cl mInsideCentre{0.0f, 0.0f, 0.0f, 1.0f};
    float mInsideRadius = 0.0f;
    std::vector<cCall> mCalls;

private:
    bool Answer(const char* query, const VisVector_cl& from, const VisVector_cl& goal, float spread,
                cRoutePointList& list)
    {
        mCalls.push_back(cCall{query, from, goal, spread});
        if (!mSucceed)
            return false;
        list.Clear();
        for (int i = 0; i < mPointCount; ++i)
            (void)list.AddPoint(MarkedPoint(1000.0f + static_cast<float>(i), 200));
        return true;
    }
};

// The entity becomes a sandbag as the level loader makes one (its model's cover copy placed
// where it stands and listed by the unit registry); the area holds the sandbag's entries and
// lists it as an automatic-cover area does at mission start.
inline bool ListSandbag(cRecordingArea& area, cStaticBaseEntity* entity)
{
    if (!entity)
        return false;
    entity->cPhysXEntity::SetModelFile("data\\level\\asset\\objects\\sandbag.Model");
    entity->OnSceneVariablesApplied();
    area.mInsideCentre = entity->GetPosition();
    area.mInsideRadius = 100.0f;
    if (!entity->GetCoverPoints() || !area.SetVariable("mAreaFunc", "AUTOCOVER"))
        return false;
    area.InitAfterMissionInit();
    return !area.GetCoverEntities().empty();
}

// The unit takes cover from its target as a fleeing unit does and walks its cover route,
// standing on each point in turn for the driver to consume, until the follower is in the
// state; for CoverState_Leaving it sits down and leaves again. False when the state is not reached.
inline bool WalkIntoCover(cAiUnit& unit, cUnitPathFollower::eFollowState wanted)
{
    cUnitPathFollower* follower = unit.GetPathFollower();
    cDriver* driver = unit.GetDriver();
    if (!follower || !driver || !follower->cUnitPathFollower::TakeCoverFromTarget())
        return false;
    (void)driver->Activate();
    const bool leave = wanted == cUnitPathFollower::CoverState_Leaving;
    const cUnitPathFollower::eFollowState walkTo = leave ? cUnitPathFollower::CoverState_InCover : wanted;
    for (uint32_t step = 0; step < cRoutePointList::CAPACITY && follower->GetFollowState() != walkTo; ++step)
    {
        if (driver->GetRoute().IsEmpty())
            return false;
        unit.Teleport(driver->GetRoute().GetPoint(0)->mPosition);
        driver->Update(cDriver::STEP_SECONDS);
    }
    if (leave && follower->GetFollowState() == walkTo)
        (void)follower->cUnitPathFollower::LeaveCover();
    return follower->GetFollowState() == wanted;
}

// A driver that writes down how it was started and reset.
class cRecordingDriver : public cSimpleDriverWithAvoidance
{
public:
    explicit cRecordingDriver(cAiUnit& owner) : cSimpleDriverWithAvoidance(owner) {}

    void StartRoute(bool keepCover) override
    {
        mStarts.push_back(keepCover);
        cSimpleDriverWithAvoidance::StartRoute(keepCover);
    }
    void ForgetAvoidedEntity() override { ++mForgets; }

    std::vector<bool> mStarts;
    int mForgets = 0;
};

// A follower whose way out of cover is a given number of points, or none at all.
class cScriptedFollower : public cUnitPathFollower
{
public:
    bool PlanCoverExit(cRoutePointList& list) override
    {
        ++mPlans;
        if (!mExitPossible)
            return false;
        list.Clear();
        for (int i = 0; i < mExitPoints; ++i)
            (void)list.AddPoint(MarkedPoint(static_cast<float>(i), 100));
        return true;
    }

    bool mExitPossible = true;
    int mExitPoints = 2;
    int mPlans = 0;
};

// Units with a recording driver and a scripted follower, and recording areas made for them.
class UnitMovesFixture : public AiUnitFixture
{
protected:
    explicit UnitMovesFixture(const char* settingsText = "") : AiUnitFixture(settingsText) {}

    void TearDown() override
    {
        mAreas.clear();
        AiUnitFixture::TearDown();
    }

    cAiUnit* MovingUnit(const VisVector_cl& position = VisVector_cl(0.0f, 0.0f, 0.0f), const char* team = "Enemy",
                        const char* settingsKey = "")
    {
        cAiUnit* unit = MakeUnit(team, position, settingsKey);
        if (!unit)
            return nullptr;
        auto driver = std::make_unique<cRecordingDriver>(*unit);
        mDriver = driver.get();
        unit->SetDriver(std::move(driver));
        auto follower = std::make_unique<cScriptedFollower>();
        mFollower = follower.get();
        unit->SetPathFollower(std::move(follower));
        return unit;
    }

    cRecordingArea* NewArea(const VisVector_cl& position = VisVector_cl(0.0f, 0.0f, 0.0f))
    {
        mAreas.push_back(std::make_unique<cRecordingArea>());
        mAreas.back()->SetPosition(position);
        return mAreas.back().get();
    }

    // The unit's follower brought to the state by the game's own cover moves, taking cover in
    // a sandbag of the unit's area (placed at the position the first time); what the way there
    // asked the area and the driver's starts are forgotten.
    bool CoverUnit(cAiUnit& unit, cUnitPathFollower::eFollowState state, const VisVector_cl& sandbagAt)
    {
        auto* area = dynamic_cast<cRecordingArea*>(unit.GetCurrentArea());
        if (!area)
            return false;
        if (area->GetCoverEntities().empty() &&
            !ListSandbag(*area, Create<cStaticBaseEntity>("cStaticBaseEntity", sandbagAt)))
            return false;
        if (!WalkIntoCover(unit, state))
            return false;
        area->mCalls.clear();
        if (auto* driver = dynamic_cast<cRecordingDriver*>(unit.GetDriver()))
            driver->mStarts.clear();
        return true;
    }

    cRecordingDriver* mDriver = nullptr;
    cScriptedFollower* mFollower = nullptr;
    std::vector<std::unique_ptr<cRecordingArea>> mAreas;
};
