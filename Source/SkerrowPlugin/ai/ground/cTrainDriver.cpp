/*
 * Moves a train car along linked rails by the distance travelled on its current rail. Stop puts
 * the car in place; after that Steer repeats a cycle of four calls: one works out speed, distance,
 * rail changes and two bogie points, and three blend the car towards those points. A car with a
 * leader takes rail, distance and speed from the leader's driver, so its own distance is replaced
 * at each movement. Distances count in the direction of travel, and a backward flag for each rail
 * turns them into the rail's own parameter.
 */
#include "ai/ground/cTrainDriver.h"

#include "ai/ground/cRailLinks.h"
#include "ai/ground/cTrainAI.h"
#include "ai/ground/cTrainClass.h"
#include "core/DebugLog.h"

#include "Physics/vPhysXActor.h"
#include "Vision/VisMath_cl.h"
#include "Vision/VisPath_cl.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int MOVEMENT_SUBSTEPS = 4;
constexpr float COUPLING_FACTOR = 1.25f;   // (0.4 + 0.4) x 1.25: one car length, centre to centre
constexpr float DEFAULT_BREAK_MAX = 50.0f;
constexpr float DEFAULT_ACCEL_MAX = 50.0f;
constexpr float DEFAULT_ACCEL_TIME = 10.0f;

float Distance2D(const VisVector_cl& a, const VisVector_cl& b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool Flag(uint8_t flags, uint8_t bit) { return (flags & bit) != 0; }
void SetFlag(uint8_t& flags, uint8_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }
}

cTrainDriver::cTrainDriver(cTrainAI& train) : cDriver(train), mTrain(&train)
{
    SetBaseMaxSpeed(DEFAULT_SPEED);
    ClearChangeBits();
}

// A negative stored length makes the path work it out. Null, non-finite and non-positive lengths
// all come back as 0, which callers take as a rail that cannot carry a car.
float cTrainDriver::RailLength(VisPath_cl* rail)
{
    if (!rail)
        return 0.0f;
    const float length = rail->GetLen() >= 0.0f ? rail->GetLen() : rail->CalcLen();
    return std::isfinite(length) && length > 0.0f ? length : 0.0f;
}

// The parameter runs in the direction of travel, so a backward rail is read mirrored: 0.25 becomes
// 0.75. A null rail or a non-finite parameter gives the origin.
VisVector_cl cTrainDriver::EvalRail(const VisPath_cl* rail, float t, bool backward)
{
    VisVector_cl point(0.0f, 0.0f, 0.0f, 1.0f);
    if (rail && std::isfinite(t))
        (void)rail->EvalPointSmooth(backward ? 1.0f - t : t, point);
    return point;
}

void cTrainDriver::TakeClassValues()
{
    const auto* trainClass = dynamic_cast<const cTrainClass*>(mTrain->GetActorClass());
    if (!trainClass)
        return;
    mBogieOffset = 0.4f * trainClass->mLength;
    mHeightAddOn = trainClass->mHeightAddOn;
    // Zero limits would stop the speed for good or divide by zero: the driver's own stay.
    const bool complete = trainClass->mBreakMax > 0.0f && trainClass->mAccelMax > 0.0f &&
                          trainClass->mAccelTime > 0.0f;
    if (!complete)
    {
        // Shared by all drivers, so just the first incomplete class met is reported.
        static bool sReported = false;
        if (!sReported)
            DebugLog("Train class %s lacks mAccelMax, mBreakMax or mAccelTime: the driver keeps 50, 50 and 10",
                     trainClass->GetSettingsKey());
        sReported = true;
    }
    // Each value falls back by itself: a class with only mAccelMax 80 gets 80, a break limit of 50
    // and a time of 10.
    mBreakMax = trainClass->mBreakMax > 0.0f ? trainClass->mBreakMax : DEFAULT_BREAK_MAX;
    mAccelMax = trainClass->mAccelMax > 0.0f ? trainClass->mAccelMax : DEFAULT_ACCEL_MAX;
    mAccelTime = trainClass->mAccelTime > 0.0f ? trainClass->mAccelTime : DEFAULT_ACCEL_TIME;
}

void cTrainDriver::UpdateLinks()
{
    mLeader = mTrain->GetNextWagon();
    SetFlag(mTrainFlags, FLAG_ENGINE, mTrain->IsPathHead());
    SetFlag(mTrainFlags, FLAG_ALIVE, mTrain->GetLifeState() == cAiUnit::LIFE_ALIVE);
}

// Null without a car in front, and also when that car's driver is of another type; Stop and
// MoveAlongRail then place this car by its own distance.
cTrainDriver* cTrainDriver::GetLeaderDriver() const
{
    // Resolved anew: the car in front may have left the scene since the links were read.
    cTrainAI* leader = mTrain->GetNextWagon();
    return leader ? dynamic_cast<cTrainDriver*>(leader->GetDriver()) : nullptr;
}

bool cTrainDriver::SetTrainPathIndex(int index)
{
    if (index < 0 || index >= PATH_TABLE_COUNT)
        return false;
    mPathIndex = index;
    return true;
}

void cTrainDriver::TakeSpeed(float speed)
{
    mTrainSpeed = speed;
    mPrevTrainSpeed = speed;
}

void cTrainDriver::ResetSpeed()
{
    cDriver::ResetSpeed();
    TakeClassValues();
}

// Each pass pulls in the end that lies farther from the point. On a straight, evenly spaced rail
// of 1000 with the point at 300 and a tolerance of 100, the interval goes from 0..1 to 0..0.5 to
// 0.25..0.5, and 0.25 is returned because it lies 50 away.
float cTrainDriver::FindPathParameter(const VisVector_cl& point, float tolerance, int passes, float a, float b) const
{
    const VisPath_cl* rail = mTrain->GetRail();
    a = std::max(0.0f, a);
    b = std::min(1.0f, b);
    if (!rail)
        return a;
    // A length not yet worked out counts as 0; reach is then 0 too and each pass simply halves the
    // interval.
    const float length = rail->GetLen() > 0.0f ? rail->GetLen() : 0.0f;
    for (int pass = 0; pass < passes; ++pass)
    {
        const bool last = pass == passes - 1;
        const float da = EvalRail(rail, a, false).GetDistanceTo(point);
        const float db = EvalRail(rail, b, false).GetDistanceTo(point);
        const float half = (b - a) * 0.5f;
        const float reach = half * length;
        if (da > db)
        {
            if (db < tolerance || last)
                return b;
            // An end closer than half the interval moves less, so that it does not jump past the
            // point: with half 0.25, reach 250 and da 200 it moves 0.2.
            a += da < reach ? half * (da / reach) : half;
        }
        else
        {
            if (da < tolerance || last)
                return a;
            b -= db < reach ? half * (db / reach) : half;
        }
    }
    return a;
}

// With the car 30 along a rail whose predecessor is 400 long, the answer for that predecessor is
// 430; for the next rail it is negative until the car gets there. The tests against mPath keep the
// current rail unshifted, even when it is also stored as a neighbour.
float cTrainDriver::GetDistanceOn(const VisPath_cl* rail) const
{
    float distance = mPathDistance;
    if (rail && rail == mNextPath && rail != mPath)
        distance = mPathDistance - mPathLength;
    else if (rail && rail == mPrevPath && rail != mPath)
        distance = mPathDistance + mPrevPathLength;
    // mPathDistance is where the movement ends at phase 4. A follower working out its own movement
    // later in the cycle needs the leader further on: at phase 3 with a step distance of 8, 4 is
    // added.
    return distance + static_cast<float>(mStepPhase - 1) * 0.25f * mStepDistance;
}

void cTrainDriver::CopyLeaderRails(const cTrainDriver& leader)
{
    mPath = leader.mPath;
    mNextPath = leader.mNextPath;
    mPrevPath = leader.mPrevPath;
    mPathLength = leader.mPathLength;
    mNextPathLength = leader.mNextPathLength;
    mPrevPathLength = leader.mPrevPathLength;
    // Only the direction bits come from the leader; the engine and alive bits stay this car's own.
    constexpr uint8_t directions = FLAG_PATH_BACKWARD | FLAG_NEXT_BACKWARD | FLAG_PREV_BACKWARD;
    mTrainFlags = static_cast<uint8_t>((mTrainFlags & ~directions) | (leader.mTrainFlags & directions));
    mTrain->SetRail(mPath);
}

void cTrainDriver::Stop(bool restart)
{
    // Cars behind copy this car's rails again while the count is at least 1, even if the current
    // rail is the same, so they pick up the neighbours and directions set here.
    mCopyCountdown = 2;
    cDriver::Stop(restart);
    // The net id spreads the costly movement over different steps: id 6 gives phase 3. A later
    // Stop keeps the phase.
    if (mStepPhase == 0)
        mStepPhase = static_cast<int32_t>(mTrain->GetNetId() & 3u) + 1;
    TakeClassValues();
    UpdateLinks();
    VisPath_cl* rail = mTrain->GetRail();
    // A rail of no length has nowhere to put the car: it only records where it stands.
    if (!rail || RailLength(rail) <= 0.0f)
        return;
    if (!GetLeaderDriver())
    {
        mPath = rail;
        mPathLength = RailLength(rail);
        float t = FindPathParameter(mTrain->GetPosition(), 100.0f, 40, 0.0f, 1.0f);
        // Found at 0.8 without reverse, the car runs backward: t becomes 0.2 and 0.8 of the rail
        // lies ahead. With reverse it runs forward from 0.8 with 0.2 left.
        const bool backward = (t > 0.5f) != mTrain->GetReverseAtInit();
        SetFlag(mTrainFlags, FLAG_PATH_BACKWARD, backward);
        if (backward)
            t = 1.0f - t;
        mPathDistance = mPathLength * t;
        mNextPath = nullptr;
        mNextPathLength = 0.0f;
        mPrevPath = cRailLinks::Get().GetPrevPath(rail);
        mPrevPathLength = mPrevPath ? RailLength(mPrevPath) : NO_PREV_PATH_LENGTH;
        // Stepping back onto a rail of no length would make HandleRailEnd drop the car's path, so
        // such a rail counts as none.
        if (mPrevPath && mPrevPathLength <= 0.0f)
        {
            mPrevPath = nullptr;
            mPrevPathLength = NO_PREV_PATH_LENGTH;
        }
    }
    // Placed as a movement without advancing.
    mStepDistance = 0.0f;
    if (const cTrainDriver* leader = GetLeaderDriver())
    {
        mPathIndex = leader->mPathIndex;
        CopyLeaderRails(*leader);
        // Cars of length 500 and 400 have offsets of 200 and 160, so their centres stand 360 x
        // 1.25 = 450 apart, the sum of their half lengths.
        mPathDistance = leader->GetDistanceOn(mPath) - (leader->mBogieOffset + mBogieOffset) * COUPLING_FACTOR;
        if (mPathDistance < 0.0f && !StepBackOntoPreviousRail())
            mPathDistance = 0.0f;
        TakeSpeed(leader->mTrainSpeed);
    }
    // Looks up the next rail before the bogies are evaluated, since the front one may already
    // reach over the end. It can also clear mPath.
    HandleRailEnd();
    if (!mPath)
        return;
    EvaluateBogies(true);
    ShowBogies(1.0f, true);
}

// Phases 1 to 3 advance to 2 to 4 and show the car at 0.5, 0.75 and 1 of the movement. Phase 4
// works out the next movement, shows 0.25 of it and returns to 1. The time passed in is not used;
// the movement counts on fixed steps.
void cTrainDriver::Steer(float)
{
    if (mStepPhase < MOVEMENT_SUBSTEPS)
    {
        ++mStepPhase;
        ShowBogies(static_cast<float>(mStepPhase) * 0.25f, false);
        return;
    }
    if (mCopyCountdown > 0)
        --mCopyCountdown;
    mTrainStepTime = STEP_SECONDS * MOVEMENT_SUBSTEPS;
    UpdateSpeed(MOVEMENT_SUBSTEPS);
    MoveAlongRail();
    ShowBogies(0.25f, false);
    mStepPhase = 1;
}

// A dead car aims for 0, an engine for its speed limit, a wagon for its leader's speed.
// MoveAlongRail afterwards replaces a coupled wagon's result with the leader's speed itself.
void cTrainDriver::UpdateSpeed(int substeps)
{
    mPrevTrainSpeed = mTrainSpeed;
    float target = 0.0f;
    if (!Flag(mTrainFlags, FLAG_ALIVE))
        target = 0.0f;
    else if (Flag(mTrainFlags, FLAG_ENGINE))
        target = GetActMaxSpeed();
    else if (const cTrainDriver* leader = GetLeaderDriver())
        target = leader->mTrainSpeed;
    // A non-finite target would otherwise stay in the speed and acceleration from then on.
    if (!std::isfinite(target))
        target = 0.0f;
    for (int i = 0; i < substeps; ++i)
    {
        const bool slowing = (mTrainSpeed > 0.0f && target < mTrainSpeed) || (mTrainSpeed < 0.0f && target > mTrainSpeed);
        const float limit = slowing ? mBreakMax : mAccelMax;
        // The wanted acceleration shrinks as the speed nears its target, and the actual one
        // follows it gradually. With the default values, going from 0 to 150 asks for 150 / 5.5,
        // about 27, reached at no more than 5 per second.
        const float wanted = std::clamp((target - mTrainSpeed) / (mAccelTime * 0.55f), -limit, limit);
        const float change = STEP_SECONDS * limit / mAccelTime;
        mTrainAccel += std::clamp(wanted - mTrainAccel, -change, change);
        mTrainSpeed += mTrainAccel * STEP_SECONDS;
    }
}

void cTrainDriver::MoveAlongRail()
{
    SetLastPosition(mTrain->GetPhysicsPosition());
    // The mean of old and new speed over the movement: 10 and 14 over 0.2 seconds give 2.4. Cars
    // behind read it through GetDistanceOn; the car's own distance does not use it.
    mStepDistance = mTrainStepTime * (mTrainSpeed + mPrevTrainSpeed) * 0.5f;
    if (const cTrainDriver* leader = GetLeaderDriver())
    {
        mPathIndex = leader->mPathIndex;
        // From here on the wagon's rail is the leader's, so the distance below is measured on it.
        // A wagon that has not reached that rail gets a negative distance and steps back, again at
        // each movement until it has crossed.
        if (leader->mPath != mPath || leader->mCopyCountdown >= 1)
            CopyLeaderRails(*leader);
        mPathDistance = leader->GetDistanceOn(mPath) - (leader->mBogieOffset + mBogieOffset) * COUPLING_FACTOR;
        if (mPathDistance < 0.0f && !StepBackOntoPreviousRail())
            mPathDistance = mBogieOffset + 1.0f;
        mTrainSpeed = leader->mTrainSpeed;
    }
    else
        mPathDistance += mTrainSpeed * mTrainStepTime;
    HandleRailEnd();
    if (!mPath)
        return;
    EvaluateBogies(false);
}

void cTrainDriver::HandleRailEnd()
{
    if (!mPath || mPathLength <= 0.0f)
    {
        mPath = nullptr;
        return;
    }
    // The next rail is needed as soon as the front bogie reaches the end: with an offset of 200 on
    // a rail of 1000, from distance 800 on.
    if (!mNextPath && mBogieOffset + mPathDistance >= mPathLength)
    {
        VisPath_cl* next = cRailLinks::Get().GetNextPath(mPath, mPathIndex);
        const float nextLength = RailLength(next);
        // A linked rail of no length is passed over.
        if (next && nextLength > 0.0f)
        {
            mNextPath = next;
            mNextPathLength = nextLength;
            const VisVector_cl here = mTrain->GetPosition();
            // The end of the next rail that is closer to the car, height ignored, is where it
            // enters; if that is the last node, the rail is run backward.
            const bool backward = Distance2D(here, next->GetNodeWorldPosition(next->GetPathNodeCount() - 1)) <
                                  Distance2D(here, next->GetNodeWorldPosition(0));
            SetFlag(mTrainFlags, FLAG_NEXT_BACKWARD, backward);
        }
    }
    if (mPathDistance < mPathLength)
        return;
    if (mNextPath)
    {
        mPrevPath = mPath;
        mPrevPathLength = mPathLength;
        // The current direction must move to the previous slot before the next rail's direction
        // overwrites it. A distance of 1010 on a rail of 1000 carries on as 10 on the new one.
        SetFlag(mTrainFlags, FLAG_PREV_BACKWARD, Flag(mTrainFlags, FLAG_PATH_BACKWARD));
        mPathDistance -= mPathLength;
        mPath = mNextPath;
        mPathLength = mNextPathLength;
        SetFlag(mTrainFlags, FLAG_PATH_BACKWARD, Flag(mTrainFlags, FLAG_NEXT_BACKWARD));
        mNextPath = nullptr;
        mNextPathLength = 0.0f;
        mTrain->SetRail(mPath);
        return;
    }
    if (mTrain->GetPathWalkerStopAtEndPoint())
    {
        // The wagon behind runs on by itself and stops at the end too.
        if (cTrainAI* rear = mTrain->GetRearWagon())
        {
            rear->BecomePathHead(true);
            if (auto* rearDriver = dynamic_cast<cTrainDriver*>(rear->GetDriver()))
            {
                rearDriver->TakeSpeed(mTrainSpeed);
                rear->DetachWagon();
            }
            else
                rear->DetachWagon();
        }
        // Without a path, the callers of HandleRailEnd return before evaluating bogies.
        mPath = nullptr;
        mTrain->SetActive(false);
        return;
    }
    // With no next rail and no stop asked for, the car starts over on the same rail, its rear
    // bogie 1 past the start.
    mPathDistance = mBogieOffset + 1.0f;
}

// A bogie beyond the rail is read from the neighbour, or held at the rail's end without one. At
// distance 950 of 1000 with offset 200, the front is 150 into the next rail, or 0.3 of one 500
// long. Needs a positive mPathLength, which HandleRailEnd ensures.
void cTrainDriver::EvaluateBogies(bool keepOld)
{
    const bool backward = Flag(mTrainFlags, FLAG_PATH_BACKWARD);
    VisVector_cl front;
    const float frontDistance = mPathDistance + mBogieOffset;
    if (frontDistance > mPathLength)
    {
        if (mNextPath && mNextPathLength > 0.0f)
            front = EvalRail(mNextPath, (frontDistance - mPathLength) / mNextPathLength,
                             Flag(mTrainFlags, FLAG_NEXT_BACKWARD));
        else
            front = EvalRail(mPath, 1.0f, backward);
    }
    else
        front = EvalRail(mPath, frontDistance / mPathLength, backward);
    VisVector_cl rear;
    const float rearDistance = mPathDistance - mBogieOffset;
    if (rearDistance < 0.0f)
    {
        if (mPrevPath && mPrevPathLength > 0.0f)
            rear = EvalRail(mPrevPath, (rearDistance + mPrevPathLength) / mPrevPathLength,
                            Flag(mTrainFlags, FLAG_PREV_BACKWARD));
        else
            rear = EvalRail(mPath, 0.0f, backward);
    }
    else
        rear = EvalRail(mPath, rearDistance / mPathLength, backward);
    // Normally the blend starts where the last movement ended. With keepOld both ends are the same
    // point, so a car just placed stands still until its next movement.
    mFrontOld = keepOld ? front : mFrontNew;
    mRearOld = keepOld ? rear : mRearNew;
    mFrontNew = front;
    mRearNew = rear;
}

void cTrainDriver::GetShownBogies(float fraction, VisVector_cl& front, VisVector_cl& rear) const
{
    front = mFrontOld * (1.0f - fraction) + mFrontNew * fraction;
    rear = mRearOld * (1.0f - fraction) + mRearNew * fraction;
    front.w = 1.0f;
    rear.w = 1.0f;
}

void cTrainDriver::ShowBogies(float fraction, bool teleport)
{
    if (!mPath)
        return;
    VisVector_cl front;
    VisVector_cl rear;
    GetShownBogies(fraction, front, rear);
    // The centre is the midpoint between the bogies, so on a bend the car cuts the curve instead
    // of following the rail.
    VisVector_cl centre = (front + rear) * 0.5f;
    centre.z += mHeightAddOn;
    centre.w = 1.0f;
    const VisMatrix3x3_cl rotation = VisMath_cl::MatrixLookAt(rear, front);
    if (teleport)
    {
        mTrain->Teleport(centre);
        mTrain->TeleportRotation(rotation);
    }
    else if (const vPhysXActor* actor = mTrain->GetActor(); actor && actor->IsKinematic())
    {
        mTrain->MoveGlobalPosition(centre);
        mTrain->SetRotationNoWake(rotation);
    }
    else
    {
        mTrain->SetPosition(centre);
        mTrain->SetRotation(rotation);
    }
    SetLastPosition(centre);
}

// Expects a negative mPathDistance: -350 with a previous rail of 1000 becomes 650. The rail being
// left becomes the next one, so the front bogie can still stand on it.
bool cTrainDriver::StepBackOntoPreviousRail()
{
    if (!mPrevPath)
        return false;
    mNextPath = mPath;
    mNextPathLength = mPathLength;
    SetFlag(mTrainFlags, FLAG_NEXT_BACKWARD, Flag(mTrainFlags, FLAG_PATH_BACKWARD));
    mPath = mPrevPath;
    mPathLength = mPrevPathLength;
    SetFlag(mTrainFlags, FLAG_PATH_BACKWARD, Flag(mTrainFlags, FLAG_PREV_BACKWARD));
    mPathDistance += mPrevPathLength;
    mTrain->SetRail(mPath);
    return true;
}
