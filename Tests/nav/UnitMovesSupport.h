#pragma once
#include "ai/units/AiUnitTestSupport.h"

#include "ai/nav/cAiArea.h"
#include "ai/nav/cSimpleDriverWithAvoidance.h"
#include "ai/nav/cRoutePointList.h"
#include "ai/nav/cUnitPathFollower.h"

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
    UnitMovesFixture() : AiUnitFixture("") {}

    void TearDown() override
    {
        mAreas.clear();
        AiUnitFixture::TearDown();
    }

    cAiUnit* MovingUnit(const VisVector_cl& position = VisVector_cl(0.0f, 0.0f, 0.0f), const char* team = "Enemy")
    {
        cAiUnit* unit = MakeUnit(team, position);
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

    cRecordingDriver* mDriver = nullptr;
    cScriptedFollower* mFollower = nullptr;
    std::vector<std::unique_ptr<cRecordingArea>> mAreas;
};
