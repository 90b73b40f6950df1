/*
 * Steers a helicopter through two kinds of combat flight: holding a distant station while facing
 * its target, and alternating attack runs with escapes. Start resets the state of a run, Configure
 * overrides tuning values from a settings group, and Update advances the flight by one driver
 * step. Each Update works out a target position, turns it into a goal point, sets the driver's
 * limits and passes the goal to SteerTo. The attack code then corrects the turn value in the
 * steering state, which is why those edits come after the SteerTo call.
 */
#include "ai/heli/cHeliManeuver.h"

#include "MyGameManager.h"
#include "ai/nav/cAiArea.h"
#include "ai/units/cAiUnit.h"
#include "ai/heli/cHeliDriver.h"
#include "core/cMersenneTwister.h"
#include "core/cSettingsGroup.h"
#include "mission/cMission.h"
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"
#include "render/cHeightMap.h"
#include "weapons/cWeapon.h"

#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisMatrix4x4_cl.h"

#include <algorithm>
#include <cmath>

namespace
{
// Timers advance by this fixed step instead of measured time, so Update has to run once per driver
// step for the durations to hold.
constexpr float DT = cDriver::STEP_SECONDS;
constexpr int32_t FIRE_BOTH = 3;
constexpr int HELI_ATTACK_GROUP = 15;
// Half the opening of a player's view, as cosine: about 45 degrees either side.
constexpr float VIEW_HALF_ANGLE_COS = 0.7071f;

VisVector_cl Point(float x, float y, float z) { return VisVector_cl(x, y, z, 1.0f); }

float Horizontal(const VisVector_cl& a, const VisVector_cl& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The unit's horizontal forward axis, unit length; x without one.
VisVector_cl Forward(const cAiUnit& unit)
{
    const VisVector_cl axis = unit.GetRotationMatrix().GetColumn(0);
    const float length = std::hypot(axis.x, axis.y);
    // Written as a negated comparison so that a NaN length also takes the fallback instead of
    // reaching the division.
    if (!(length > 1e-6f))
        return Point(1.0f, 0.0f, 0.0f);
    return Point(axis.x / length, axis.y / length, 0.0f);
}

// Whether the player's view holds the point: in front of the aim pose within its half angle.
bool CameraSees(const cPlayerTPSGameCamera& camera, const VisVector_cl& point)
{
    // Divides the dot product by the distance to get the cosine of the angle off the aim axis. A
    // point 100 ahead and 90 aside gives 100 / 134.5 = 0.74 and is seen; 110 aside gives 0.67 and
    // is not. Range and obstacles play no part.
    VisMatrix4x4_cl aim;
    camera.GetAimMatrix(aim);
    const VisVector_cl from = aim.GetTranslation();
    const VisVector_cl look = aim.GetRotation().GetColumn(0);
    const VisVector_cl to = Point(point.x - from.x, point.y - from.y, point.z - from.z);
    const float distance = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
    if (!(distance > 1e-3f))
        return true;
    return (to.x * look.x + to.y * look.y + to.z * look.z) / distance >= VIEW_HALF_ANGLE_COS;
}
}

// --- stay far from

void cManeuverStayFarFrom::Start(int32_t argument)
{
    // Argument 1 loads the built-in tuning and overwrites values read earlier by Configure; other
    // arguments keep what is there.
    if (argument == 1)
    {
        mWeaponUsage = 3;
        mCircleDist = 1800.0f;
        mTargetAvoidDist = 800.0f;
        mMoveBlendWeight = 0.1f;
        mMinimumMoveDist = 100.0f;
        mComeCloseTime = 8.0f;
        mStayCloseTime = 5.0f;
        mStayCloseDistRatio = 0.4f;
        mControlLimit = VisVector_cl(0.2f, 0.4f, 0.4f, 1.0f);
        mFarValue = 5000.0f;
    }
    cHeliManeuver::Start(argument);
    mTimer = 0.0f;
    mComeCloseTimer = mComeCloseTime;
    mStayCloseTimer = mStayCloseTime;
    // The anchor is smoothed from step to step, so it starts at the helicopter and not at a place
    // left from an earlier run.
    mAnchor = mDriver->GetOwner().GetPhysicsPosition();
}

void cManeuverStayFarFrom::Configure(const char* settingsName)
{
    const cSettingsGroup* group = NameSettings(settingsName);
    if (!group)
        return;
    (void)group->GetInt("WeaponUsage", &mWeaponUsage);
    ReadFloats(*group, {{"CircleDist", &mCircleDist},
                        {"TargetAvoidDist", &mTargetAvoidDist},
                        {"MoveBlendWeight", &mMoveBlendWeight},
                        {"MinimumMoveDist", &mMinimumMoveDist},
                        {"ComeCloseTime", &mComeCloseTime},
                        {"StayCloseTime", &mStayCloseTime},
                        {"StayCloseDistRatio", &mStayCloseDistRatio}});
    (void)group->GetVector3("ControlLimit", &mControlLimit);
    // The fourth component is handed to the driver as a control limit too, so it is pinned to 1
    // whatever the settings hold.
    mControlLimit.w = 1.0f;
}

void cManeuverStayFarFrom::Update()
{
    cHeliDriver& driver = *mDriver;
    cAiUnit& unit = driver.GetOwner();
    mTimer += DT;
    VisVector_cl T(0.0f, 0.0f, 0.0f, 1.0f);
    if (const cRefTargetEntity* explicitTarget = unit.GetTargetEntity())
        T = explicitTarget->GetPosition();
    else if (const cRefTargetEntity* primary = WeaponTarget(unit, true))
        T = primary->GetPosition();
    else if (const cRefTargetEntity* secondary = WeaponTarget(unit, false))
        T = secondary->GetPosition();
    T.w = 1.0f;
    const VisVector_cl H = unit.GetPhysicsPosition();

    driver.SetSpeedMultiplier(1.0f);
    const float limits[4] = {mControlLimit.x, mControlLimit.y, mControlLimit.z, mControlLimit.w};
    driver.SetControlRateLimits(limits);

    VisVector_cl A = Point(0.5f * (T.x + H.x), 0.5f * (T.y + H.y), 0.0f);
    if (const cAiArea* area = unit.GetCurrentArea())
        A = area->GetPosition();
    // From here (dx, dy) / t is the direction from the target to the reference point A, and the
    // station lies mCircleDist further out on that line. With the target at x = 0, A at 3000 and a
    // distance of 1800, the station is at 4800.
    float dx = A.x - T.x;
    float dy = A.y - T.y;
    float t = std::hypot(dx, dy);
    // An anchor on the target has no side of its own: keep the side the helicopter is on.
    if (!(t > 1e-3f))
    {
        dx = H.x - T.x;
        dy = H.y - T.y;
        t = std::hypot(dx, dy);
        if (!(t > 1e-3f))
        {
            dx = 1.0f;
            dy = 0.0f;
            t = 1.0f;
        }
        A = Point(T.x, T.y, A.z);
    }
    // Pulls a remote A back to mFarValue from the target along the same line; dx, dy and t stay
    // unchanged because the direction is still needed below.
    if (t > mFarValue)
    {
        A.x = T.x + dx * mFarValue / t;
        A.y = T.y + dy * mFarValue / t;
    }
    const float w = mMoveBlendWeight;
    // Moves the anchor only a share w towards the station each step, so a jumping target or a new
    // area does not jerk the goal. At w = 0.1, an anchor at 3000 with its station at 4800 goes to
    // 3180.
    mAnchor = Point(w * (A.x + dx / t * mCircleDist) + (1.0f - w) * mAnchor.x,
                    w * (A.y + dy / t * mCircleDist) + (1.0f - w) * mAnchor.y, T.z + 100.0f);

    VisVector_cl M = Point(mAnchor.x - H.x, mAnchor.y - H.y, mAnchor.z - H.z);
    const float m = std::sqrt(M.x * M.x + M.y * M.y + M.z * M.z);
    VisVector_cl e = m > 1e-3f ? Point(M.x / m, M.y / m, M.z / m) : Point(0.0f, 0.0f, 0.0f);
    // The added 1 keeps the divisions below valid when the helicopter is right over the target.
    const float near = Horizontal(T, H) + 1.0f;
    if (near < mTargetAvoidDist && mTargetAvoidDist > 0.0f)
    {
        // The push away from the target grows as the gap closes: with an avoid distance of 800,
        // near = 600 gives k = 0.25 and a push of about 0.5, and from 400 inwards it stays near 1,
        // as strong as the pull to the anchor.
        const float k = std::min(0.5f, (mTargetAvoidDist - near) / mTargetAvoidDist);
        e.x += (H.x - T.x) * 2.0f * k / near;
        e.y += (H.y - T.y) * 2.0f * k / near;
    }
    // Keeps the goal at least mMinimumMoveDist ahead while there is a direction to fly in, even
    // when the anchor is closer than that.
    const float reach = std::max(mMinimumMoveDist, m);
    VisVector_cl goal = Point(H.x + e.x * reach, H.y + e.y * reach, H.z + e.z * reach);
    // Lies 2000 beyond the greatest horizontal distance a station can have from the target.
    driver.mTurnToTargetDist = mFarValue + mCircleDist + 2000.0f;

    float ground = cHeliDriver::NO_GROUND;
    const cHeightMap* map = driver.GetHeightMap() ? driver.GetHeightMap() : driver.GetHeightMapFallback();
    if (map)
        ground = map->GetHeight(goal.x, goal.y, cHeliDriver::NO_GROUND, true);
    else if (const cMission* mission = MyGameManager::GlobalManager().GetMission())
        ground = mission->GetWaterHeight();
    // Terrain can only raise the goal, so a station over a hill keeps the minimum flying altitude.
    goal.z = std::max(goal.z, ground + driver.mMinimumFlyingAltitude);
    driver.SteerTo(goal, T, 1.0f, -1.0f, false, -1.0f, 300.0f, 0.0f);
    unit.SetFireMode(FIRE_BOTH);
}

// --- heli attack

void cManeuverHeliAttack::Start(int32_t argument)
{
    if (argument == 1)
    {
        mTurnControlLimit = 0.1f;
        mEscapeSpeedMul = 1.4f;
        mEscapeRange = 5000.0f;
        mEscapeTime = 6.0f;
        mAttackTurnModifier = 0.66f;
        mTurnValueAddon = 0.2f;
        mWeaponUsage = 3;
    }
    cHeliManeuver::Start(argument);
    mWorkingEscapeRange = mEscapeRange;
    mWorkingEscapeTime = mEscapeTime;
    // A run begins in the attack phase with the turn not yet committed; phase 1 is the escape.
    mPhase = 0;
    mTurnDirection = -1.0f;
    mTurning = false;
    mTimer = 0.0f;
    mTargetCamera = nullptr;
}

void cManeuverHeliAttack::Configure(const char* settingsName)
{
    const cSettingsGroup* group = NameSettings(settingsName);
    if (!group)
        return;
    ReadFloats(*group, {{"TurnControlLimit", &mTurnControlLimit},
                        {"EscapeSpeedMul", &mEscapeSpeedMul},
                        {"EscapeRange", &mEscapeRange},
                        {"EscapeTime", &mEscapeTime},
                        {"AttackTurnModifier", &mAttackTurnModifier},
                        {"TurnValueAddon", &mTurnValueAddon}});
}

void cManeuverHeliAttack::Update()
{
    cHeliDriver& driver = *mDriver;
    cAiUnit& unit = driver.GetOwner();
    mTimer += DT;
    const VisVector_cl H = unit.GetPhysicsPosition();
    const VisVector_cl F = Forward(unit);

    VisVector_cl T;
    const cRefTargetEntity* target = unit.GetTargetEntity();
    const cPlayerTPSGameCamera* camera = nullptr;
    if (target)
    {
        T = target->GetPosition();
        const auto* flown = dynamic_cast<const cAiUnit*>(target);
        const cPlayer* player = flown ? flown->GetLocalController() : nullptr;
        // A changed camera fails the comparison below and clears the stored one, so the new view
        // is picked up on the next step. Until then camera is null and sight does not limit the
        // escape.
        if (!mTargetCamera && player)
            mTargetCamera = player->GetTPSCamera();
        // The view is kept only while the target is the one its player flies.
        if (player && mTargetCamera == player->GetTPSCamera())
            camera = player->GetTPSCamera();
        else
            mTargetCamera = nullptr;
    }
    else
    {
        // Without a target, a point 1000 ahead stands in, so the distances and directions below
        // stay defined.
        T = Point(H.x + 1000.0f * F.x, H.y + 1000.0f * F.y, H.z);
        mTargetCamera = nullptr;
    }
    T.w = 1.0f;

    unit.SetCollisionGroup(HELI_ATTACK_GROUP);
    unit.SetFireMode(mWeaponUsage);

    if (mPhase != 0)
    {
        SetAccel(1.0f, 0.15f);
        driver.SetSpeedMultiplier(mEscapeSpeedMul);
        driver.SetControlMinimum(1, 0.8f);
        driver.SetControlMinimum(4, 0.2f);
        driver.mTurnFactor = 0.8f;
        // The escape lasts only while the player flying the target can see the helicopter, the
        // time has not run out and the range is not exceeded. Without such a player, time and
        // range alone decide.
        const bool seen = !camera || CameraSees(*camera, H);
        bool goOn = false;
        if (seen && mTimer <= mWorkingEscapeTime)
        {
            const float c = Horizontal(H, T);
            const float safeRange = std::max(mWorkingEscapeRange, 1.0f);
            // Mirrors the target through a point 2000 ahead of the nose: target at x = 0,
            // helicopter at 1000 flying along +x, goal at 6000. The height starts 400 below the
            // target and rises to 250 above it at full escape range.
            VisVector_cl goal = Point(2.0f * (H.x + 2000.0f * F.x) - T.x, 2.0f * (H.y + 2000.0f * F.y) - T.y,
                                      T.z - 400.0f + 650.0f * c / safeRange);
            driver.SteerTo(goal, goal, 1.0f, 100.0f, true, 500.0f, 1.0f, 0.0f);
            float& turn = driver.GetSteeringState()->mValues[3];
            // Strengthens the turn SteerTo chose by 0.1 in its own direction; an exact zero stays
            // zero.
            turn += turn < 0.0f ? -0.1f : turn > 0.0f ? 0.1f : 0.0f;
            goOn = c <= mWorkingEscapeRange;
        }
        if (goOn)
            return;
        // Falls through into the attack code in the same step, so no step passes without steering.
        mPhase = 0;
        mTimer = 0.0f;
        mTurning = false;
    }

    driver.SetSpeedMultiplier(1.0f);
    driver.SetControlRateLimit(1, 0.7f);
    driver.SetControlRateLimit(2, 0.8f);
    const float A = Horizontal(H, T);
    const VisVector_cl dir = A > 1e-3f ? Point((T.x - H.x) / A, (T.y - H.y) / A, 0.0f) : F;
    // Cosine of the angle between the nose and the target: 0.6 is about 53 degrees, 0.2 about 78.
    const float facing = dir.x * F.x + dir.y * F.y;
    if (!mTurning)
    {
        // Held at zero until the turn is committed, so the growth of the limits and the 6 second
        // cutoff count from that moment.
        mTimer = 0.0f;
        SetAccel(1.0f, 0.15f);
        driver.mTurnFactor = 1.0f;
        driver.SetControlRateLimit(4, 0.8f);
        driver.SetControlRateLimit(1, 0.8f);
        // Aims well past the target so the goal does not come close during the approach: at A =
        // 3000 it lies 4000 behind the target.
        const VisVector_cl goal = Point(T.x + dir.x * (A + 1000.0f), T.y + dir.y * (A + 1000.0f), T.z);
        driver.SteerTo(goal, goal, 1.0f, -1.0f, true, -1.0f, 1.0f, 0.0f);
        if (facing > 0.6f)
        {
            mTurning = true;
            // Takes over the turn input being flown, so the committed turn continues without a
            // jump.
            mTurnValue = driver.GetControlInputs().mValues[3];
            mTurnDirection = mTurnValue < 0.0f ? -1.0f : 1.0f;
        }
        return;
    }

    driver.SetControlRateLimit(4, (1.0f + mTimer / 3.5f) * mTurnControlLimit);
    SetAccel(0.8f, 0.3f);
    driver.mTurnFactor = mAttackTurnModifier + 0.05f * mTimer;
    VisVector_cl goal = T;
    // Aims lower as the range closes, by 200 at a distance of 1200.
    if (A < 2200.0f)
        goal.z -= 0.2f * (2200.0f - A);
    driver.SteerTo(goal, goal, 1.0f, 50.0f, true, 600.0f, 1.0f, 0.0f);
    float& turn = driver.GetSteeringState()->mValues[3];
    if (mTurnDirection > 0.0f)
    {
        // SteerTo's own value reverses the committed turn only once it opposes it by more than
        // 0.2, which stops flicker around zero. The turn value is cut to a third but keeps its
        // sign, so it passes smoothly through zero: 0.6 becomes 0.2 and then falls at
        // mTurnValueAddon per second.
        if (turn < -0.2f)
        {
            mTurnDirection = -1.0f;
            mTurnValue /= 3.0f;
            mTimer = 0.0f;
        }
        else if (mTurnValue < 1.0f)
            mTurnValue += mTurnValueAddon * DT;
    }
    else
    {
        if (turn > 0.2f)
        {
            mTurnDirection = 1.0f;
            mTurnValue /= 3.0f;
            mTimer = 0.0f;
        }
        else if (mTurnValue > -1.0f)
            mTurnValue -= mTurnValueAddon * DT;
    }
    // Replaces the turn SteerTo computed; until here that value served only to detect a reversal.
    turn = mTurnValue;

    // Breaks off when too close, when the target has slipped to the side, or after 6 seconds
    // without a reversal.
    if (A < 1100.0f || facing < 0.2f || mTimer > 6.0f)
    {
        cMersenneTwister& random = cMersenneTwister::Global();
        mPhase = 1;
        mTimer = 0.0f;
        // Range and time are drawn anew for each escape so that they vary: a draw of 0.5 gives
        // 0.975 * 5000 = 4875 and 1.025 * 6 = 6.15 seconds.
        mWorkingEscapeRange = (0.7f + 0.55f * random.NextFloat()) * mEscapeRange;
        mWorkingEscapeTime = (0.8f + 0.45f * random.NextFloat()) * mEscapeTime;
    }
}
