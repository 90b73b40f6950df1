/*
 * Drives helicopters through numbered steps: an update function reads the unit's current step,
 * sets turning wish, fire mode, speed and manoeuvre, and picks the step to follow, while an event
 * function answers close impacts and manoeuvre notices by asking for another step. Where a
 * behaviour has settings, its step 0 loads them from the unit's parameters into behaviour memory,
 * and the later steps count on that having happened. Work meant for the entry of a step hangs on
 * IsFsmStepNew; the rest is repeated each update. The boss values and the hunters' attack flag are
 * globals shared between units, so one helicopter's progress changes what another does.
 * Registration at the end connects the pairs to their slots.
 */
#include "ai/heli/BossAndHeliBehaviours.h"

#include "MyGameManager.h"
#include "ai/behaviours/BehaviourLibrary.h"
#include "ai/behaviours/PathBehaviours.h"
#include "ai/behaviours/StateMachineSlots.h"
#include "ai/behaviours/StateMachineTables.h"
#include "ai/nav/cAiArea.h"
#include "ai/units/cAiUnit.h"
#include "ai/behaviours/cFsmTimer.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliClass.h"
#include "ai/heli/cHeliDriver.h"
#include "ai/heli/cHeliManeuver.h"
#include "ai/heli/cHeliManeuverAttack.h"
#include "ai/nav/cUnitMoveOrders.h"
#include "player/cPlayer.h"
#include "weapons/cWeapon.h"

#include <algorithm>
#include <cmath>

namespace
{
// Given to helicopters without an area, which have no ground of their own to limit the fight.
constexpr float UNLIMITED_RANGE = 999999.0f;
// The modes combine as bits: 1 for primary and 2 for secondary make 3 for both. The WeaponUsage
// parameter is handed to SetFireMode as it is, so it uses this same scale.
constexpr int FIRE_NONE = 0;
constexpr int FIRE_PRIMARY = 1;
constexpr int FIRE_SECONDARY = 2;
constexpr int FIRE_BOTH = 3;
// These numbers pick a manoeuvre from the driver, and the result of GetManeuver is then cast to a
// concrete class without a check. A number that no longer matches its class would make that cast
// undefined behaviour.
constexpr int32_t MANEUVER_AGRESSIVE = 3;
constexpr int32_t MANEUVER_CIRCLE = 4;
constexpr int32_t MANEUVER_GROUND = 5;
constexpr int32_t MANEUVER_STAY_FAR = 10;
// Compared with the driver's mDisturbanceState to tell whether turbulence is running; CircleAround
// holds its fire during it.
constexpr int DISTURBANCE_TURBULENCE = 3;

// Goes 0, 1, 2 as the boss loses health and decides which attack follows a pause. A boss running
// its step 0 puts it back to 0 for all bosses.
int32_t gBossPhase = 0;
// Set by the event function to demand step 9. While it is set the event function ignores further
// impacts and notices.
bool gBossEvadePending = false;
// Counts updates, not seconds, in the boss's step 4.
int32_t gBossPauseCount = 0;
// Set once a hunter sights a target by itself. Only HeliBehaviours_ResetLevelShared clears it, so
// it stays set when that hunter goes back to patrol.
bool gLockerAttacked = false;
// The lambdas capture nothing, which is what lets them convert to the plain function pointers of
// the hook struct.
cHeliDisturbanceHooks MakeDriverHooks()
{
    cHeliDisturbanceHooks hooks;
    hooks.mStartTurbulence = [](cHeliDriver& driver, float duration, float magnitudeMax, float retargetTime) {
        driver.StartTurbulence(duration, magnitudeMax, retargetTime);
    };
    hooks.mStartWander = [](cHeliDriver& driver, float a, float b, float c, float d, float e) {
        driver.StartWander(a, b, c, d, e);
    };
    hooks.mStopWander = [](cHeliDriver& driver) { driver.StopWander(); };
    return hooks;
}

cHeliDisturbanceHooks gHooks = MakeDriverHooks();

// Null for a unit that is not a helicopter; callers rely on this to leave such units alone.
cHeliAI* AsHeli(cAiUnit& unit) { return dynamic_cast<cHeliAI*>(&unit); }

cHeliDriver* HeliDriverOf(cAiUnit& unit)
{
    cHeliAI* heli = AsHeli(unit);
    return heli ? heli->GetHeliDriver() : nullptr;
}

// The driver of a helicopter ready to fight; none while its rotor spins up, guns quiet.
cHeliDriver* FightingHeliDriver(cAiUnit& unit)
{
    cHeliDriver* driver = HeliDriverOf(unit);
    // A driver found here proves that the unit is a helicopter, so the second AsHeli cannot return
    // null.
    if (driver && AsHeli(unit)->GetRotorSpeed() < 1.0f)
    {
        unit.SetFireMode(FIRE_NONE);
        return nullptr;
    }
    return driver;
}

// A patrol that has flown its leg may move on to one of the areas the script gave the
// helicopter: at this chance a leg, to one that reaches within this distance of it.
constexpr float RANDOM_AREA_MARGIN = 3000.0f;
constexpr float RANDOM_AREA_CHANCE = 0.5f;

void PatrolLeg(cAiUnit& unit)
{
    // A null pick or the present area means staying put. The area is changed before Fsm_Wander is
    // asked for a leg, so that the leg is chosen with the new area already in place.
    if (cAiArea* area = unit.PickRandomPathArea(RANDOM_AREA_MARGIN, RANDOM_AREA_CHANCE);
        area && area != unit.GetCurrentArea())
        unit.SetArea(area, false);
    (void)Fsm_Wander(unit);
}

// Resets the turning distance to -1 as well, so a distance set earlier does not linger. The
// lock-on hunter bypasses this helper because it needs a distance of 2000.
void Wish(cHeliDriver& driver, bool on)
{
    driver.mTurnToTargetWish = on;
    driver.mTurnToTargetDist = -1.0f;
}

// The patrol flies its route: an attack left running would hold the helicopter.
void FlyPatrol(cAiUnit& unit, cHeliDriver& driver, int32_t fireMode, float speed)
{
    Wish(driver, false);
    unit.SetFireMode(fireMode);
    Fsm_Speed(unit, speed);
    driver.StartManeuver(cHeliDriver::MANEUVER_PATH_FOLLOWER, 0, false);
    if (unit.IsFsmStepNew() || Fsm_NearEnd(unit, 400.0f))
        PatrolLeg(unit);
}

void StartTurbulence(cHeliDriver& driver, float duration, float magnitude, float retarget)
{
    // Hooks may be null, since the struct starts that way and a test can replace them; the
    // disturbance is then left out.
    if (gHooks.mStartTurbulence)
        gHooks.mStartTurbulence(driver, duration, magnitude, retarget);
}

void SetRateLimits(cHeliDriver& driver, float a, float b, float c, float d)
{
    const float limits[4] = {a, b, c, d};
    driver.SetControlRateLimits(limits);
}

void SetMinimums(cHeliDriver& driver, float a, float b, float c, float d)
{
    const float minimums[4] = {a, b, c, d};
    driver.SetControlMinimums(minimums);
}

// The unit was hit by someone it still knows.
bool HasRecordedHit(const cAiUnit& unit) { return !unit.GetLastDamage().mAttacker.IsEmpty(); }

cRefTargetEntity* LastAttacker(const cAiUnit& unit) { return unit.GetLastDamage().mAttacker.Get(); }

// No area counts as outside here. InsideOwnArea further down answers the opposite for that case,
// so the two are not interchangeable.
bool InsideArea(const cAiUnit& unit)
{
    const cAiArea* area = unit.GetCurrentArea();
    return area && area->IsInside(unit.GetPosition());
}

// A unit with no maximum health gives 0 instead of a division by zero, which the boss reads as
// nearly dead. With 300 of 400 the ratio is 0.75, which does not pass the boss's test for more
// than 0.75.
float HealthRatio(const cAiUnit& unit)
{
    const float max = unit.GetMaxHP();
    return max > 0.0f ? unit.GetHP() / max : 0.0f;
}

// Looks only at the first selected weapon of the set. The result can be null, so callers test it
// before use.
cWeapon* CurrentWeapon(const cAiUnit& unit, bool primary)
{
    return unit.GetWeapons().GetSet(primary).mSelectedWeapons[0];
}

// The secondary weapon has spent its run: none, reloading or overheated.
bool SecondaryDone(const cAiUnit& unit)
{
    // A missing weapon counts as finished, so the step waiting for the end of a salvo moves on
    // instead of waiting for a weapon that will not fire.
    const cWeapon* weapon = CurrentWeapon(unit, false);
    return !weapon || weapon->IsInReload() || weapon->IsOverheated();
}

void SelectGroup(cAiUnit& unit, bool primary, int group)
{
    (void)unit.GetWeapons().SelectWeaponGroup(primary, group, 0);
}

void TargetLocalPlayer(cAiUnit& unit) { unit.SetTarget(HeliManeuver_LocalPlayerUnit()); }

// Returns false when the unit has no move orders; callers here drop the result and simply keep
// their former route.
bool MoveTo(cAiUnit& unit, const VisVector_cl& point, float jitter)
{
    cUnitMoveOrders* orders = unit.GetMoveOrders();
    return orders && orders->MoveTowardPosition(point, jitter);
}
}

cHeliDisturbanceHooks& HeliBehaviours_DisturbanceHooks() { return gHooks; }

int32_t HindBoss_GetPhase() { return gBossPhase; }
bool HindBoss_IsEvadePending() { return gBossEvadePending; }
int32_t HindBoss_GetPauseCount() { return gBossPauseCount; }
bool TargetsLocker_WasAttacked() { return gLockerAttacked; }

// Leaves the boss values alone: those are reset by the boss itself in its step 0.
void HeliBehaviours_ResetLevelShared() { gLockerAttacked = false; }

// --- Heli_CircleAround

void FsmUpdate_Heli_CircleAround(cAiUnit& unit)
{
    // The cursor and the handles below are statics, built once on the first call in the order
    // written, each taking the cursor by reference. Their order therefore lays out the behaviour's
    // memory, and FsmBeginUpdate has to come before them. The other behaviours follow the same
    // pattern.
    static int32_t cursor = -1;
    FsmBeginUpdate(unit, cursor);
    static cFsmTimer timerA(cursor, 2.0f);
    static cFsmTimer timerB(cursor, 10.0f);
    cHeliDriver* driver = HeliDriverOf(unit);
    if (!driver)
        return;
    driver->SetMinimumAltitude(1, 150.0f);
    SetRateLimits(*driver, 0.05f, 0.25f, 0.25f, 1.0f);

    switch (unit.GetFsmStep())
    {
    // Patrols with guns quiet, asking for a new leg on entry and whenever less than 400 of the
    // route is left, until the unit has a target.
    case 0:
        Wish(*driver, false);
        unit.SetFireMode(FIRE_NONE);
        Fsm_TravelSpeed(unit);
        if (unit.IsFsmStepNew() || Fsm_NearEnd(unit, 400.0f))
            (void)Fsm_Wander(unit);
        if (unit.GetTarget())
            unit.SetFsmNextStep(1);
        break;
    // Circles the target with the primary weapon and shifts to a new place beside it every one to
    // two seconds. Losing the target leads back to patrol; timerB running out within range leads
    // to the secondary attack.
    case 1:
    {
        const cRefTargetEntity* target = unit.GetTargetEntity();
        const bool turbulence = driver->mDisturbanceState == DISTURBANCE_TURBULENCE;
        Wish(*driver, true);
        unit.SetFireMode(turbulence ? FIRE_NONE : FIRE_PRIMARY);
        Fsm_AttackSpeed(unit);
        const bool isNew = unit.IsFsmStepNew();
        // The tests run from left to right and stop early, so timerA is not asked during
        // turbulence and no new place is chosen then, except on entry to the step.
        if (isNew || (!turbulence && (Fsm_NearEnd(unit, 150.0f) || timerA.Update())))
        {
            timerA.Start(1.0f + Fsm_Random());
            // Drawn into locals first because C++ does not fix the order in which function
            // arguments are evaluated. The second argument lies between 85 and 100 percent of the
            // unit's range: with a range of 1000 and r2 at 0.5 it is 925.
            const float r1 = Fsm_Random();
            const float r2 = Fsm_Random();
            const float r3 = Fsm_Random();
            cUnitMoveOrders* orders = unit.GetMoveOrders();
            (void)(orders && orders->MoveBesidePosition(target, unit.GetUnitRange() * (0.85f + 0.15f * r2),
                                                        (r3 + 1.0f) * 300.0f, -50.0f * r1));
            // Started on entry only. Restarting it with each change of place would keep pushing
            // the secondary attack back.
            if (isNew)
                timerB.Start(6.0f + 3.0f * Fsm_Random());
        }
        if (!unit.CanAttackTarget())
            unit.SetFsmNextStep(0);
        else if (timerB.Update() && !turbulence && target &&
                 target->GetPosition().GetDistanceTo(unit.GetPosition()) < unit.GetUnitRange())
            unit.SetFsmNextStep(2);
        break;
    }
    // Flies at the target's position as it was on entry, waits one second with guns quiet, then
    // fires the secondary weapon until it is spent.
    case 2:
        Wish(*driver, true);
        Fsm_AttackSpeed(unit);
        if (unit.IsFsmStepNew())
        {
            unit.SetFireMode(FIRE_NONE);
            timerB.Start(1.0f);
            if (const cRefTargetEntity* target = unit.GetTargetEntity())
                (void)MoveTo(unit, target->GetPosition(), 0.0f);
        }
        if (timerB.Update())
        {
            // The fire mode is set before the weapon is examined. If there is no weapon or it is
            // already reloading, the same update turns fire off again and goes on.
            unit.SetFireMode(FIRE_SECONDARY);
            if (SecondaryDone(unit))
            {
                unit.SetFireMode(FIRE_NONE);
                unit.SetFsmNextStep(3);
            }
        }
        break;
    // Breaks off after the salvo. The run ends after five to eight seconds or when the route is
    // nearly flown, whichever comes first; step 1 then decides whether the target can still be
    // attacked.
    case 3:
        Wish(*driver, false);
        Fsm_AttackSpeed(unit);
        unit.SetFireMode(FIRE_NONE);
        if (unit.IsFsmStepNew())
        {
            timerA.Start(5.0f + 3.0f * Fsm_Random());
            (void)Fsm_Wander(unit);
        }
        if (timerA.Update())
            unit.SetFsmNextStep(1);
        else if (Fsm_NearEnd(unit, 300.0f))
            unit.SetFsmNextStep(1);
        break;
    default:
        break;
    }
}

int32_t FsmEvent_Heli_CircleAround(cAiUnit& unit)
{
    cHeliDriver* driver = HeliDriverOf(unit);
    // Turbulence already running is not restarted, so a series of impacts cannot stretch it and
    // keep the guns silent. A hit with a known attacker shakes the helicopter for 2.2, a mere near
    // impact for 1.0.
    if (driver && unit.IsCloseImpactNotice() && driver->mDisturbanceState != DISTURBANCE_TURBULENCE)
        StartTurbulence(*driver, HasRecordedHit(unit) ? 2.2f : 1.0f, 0.7f, 0.7f);
    return unit.GetFsmStep();
}

// --- Heli_Agressive

void FsmUpdate_Heli_Agressive(cAiUnit& unit)
{
    static int32_t cursor = -1;
    FsmBeginUpdate(unit, cursor);
    static cFsmFloat patrolSpeed(cursor, "patrolSpeed");
    static cFsmFloat attackSpeed(cursor, "attackSpeed");
    static cFsmFloat goFarDist(cursor, "goFarDist");
    static cFsmFloat goFarRand(cursor, "goFarRand");
    static cFsmFloat tooCloseDist(cursor, "tooCloseDist");
    static cFsmFloat altDiff(cursor, "altDiff");
    static cFsmFloat altDiffRand(cursor, "altDiffRand");
    static cFsmFloat minAttackSpeed(cursor, "minAttackSpeed");
    static cFsmFloat attackSpeedClose(cursor, "attackSpeedClose");
    static cFsmFloat attackSpeedFar(cursor, "attackSpeedFar");
    static cFsmInt weaponUsage(cursor, "weaponUsage");
    static cFsmInt forcePlayerTarget(cursor, "forcePlayerTarget");
    cHeliDriver* driver = FightingHeliDriver(unit);
    if (!driver)
        return;
    // Runs once to copy the script's parameters into behaviour memory, with defaults for those not
    // given. Steps 1 and 2 read only the copies.
    if (unit.GetFsmStep() == 0)
    {
        unit.SetFsmNextStep(1);
        patrolSpeed.Set(unit.GetTravelSpeedFactor());
        attackSpeed.Set(unit.GetAttackSpeedFactor());
        goFarDist.Set(unit.GetBehaviourParameterFloat("GoFarDist", 1400.0f));
        goFarRand.Set(unit.GetBehaviourParameterFloat("GoFarRand", 500.0f));
        tooCloseDist.Set(unit.GetBehaviourParameterFloat("TooCloseDist", 400.0f));
        altDiff.Set(unit.GetBehaviourParameterFloat("AltDiff", -180.0f));
        altDiffRand.Set(unit.GetBehaviourParameterFloat("AltDiffRand", 80.0f));
        minAttackSpeed.Set(unit.GetBehaviourParameterFloat("MinAttackSpeed", 120.0f));
        attackSpeedClose.Set(unit.GetBehaviourParameterFloat("AttackSpeedClose", 350.0f));
        attackSpeedFar.Set(unit.GetBehaviourParameterFloat("AttackSpeedFar", 220.0f));
        weaponUsage.Set(unit.GetBehaviourParameterInt("WeaponUsage", 2));
        forcePlayerTarget.Set(unit.GetBehaviourParameterInt("ForcePlayerTarget", 0));
        if (!unit.GetCurrentArea())
            unit.SetUnitRange(UNLIMITED_RANGE);
        driver->mMinimumFlyingAltitude = 60.0f;
    }
    driver->SetMinimumAltitude(1, 120.0f);
    switch (unit.GetFsmStep())
    {
    case 1:
        FlyPatrol(unit, *driver, FIRE_PRIMARY, patrolSpeed.Get());
        // A forced target needs no sighting, so the attack follows at once. Otherwise the break
        // leaves the whole switch and the patrol goes on until there is a target.
        if (forcePlayerTarget.Get() >= 1)
            TargetLocalPlayer(unit);
        else if (!unit.GetTarget())
            break;
        unit.SetFsmNextStep(2);
        break;
    case 2:
        Wish(*driver, false);
        unit.SetFireMode(weaponUsage.Get());
        Fsm_Speed(unit, attackSpeed.Get());
        driver->StartManeuver(MANEUVER_AGRESSIVE, 0, false);
        if (unit.IsFsmStepNew())
        {
            // Done once per entry and after the start, so that the starting manoeuvre does not
            // replace these values. The cast relies on the number 3 standing for the aggressive
            // attack.
            auto* maneuver = static_cast<cManeuverAgressiveAttack*>(driver->GetManeuver(MANEUVER_AGRESSIVE));
            maneuver->SetParams(goFarDist.Get(), goFarRand.Get(), tooCloseDist.Get(), altDiff.Get(), altDiffRand.Get(),
                                minAttackSpeed.Get(), attackSpeedClose.Get(), attackSpeedFar.Get());
            // Applied last, so where the named section and the parameters both set a value, the
            // section has the final word. An empty name leaves the parameters as they are.
            const VString& section = unit.GetBehaviourParameter("AgressiveManeuverParams");
            if (!section.IsEmpty())
                maneuver->Configure(section.AsChar());
        }
        if (!unit.CanAttackTarget())
            unit.SetFsmNextStep(1);
        break;
    default:
        break;
    }
}

// Impacts and notices change nothing here; the step is handed back unchanged and only the update
// moves it.
int32_t FsmEvent_Heli_Agressive(cAiUnit& unit) { return unit.GetFsmStep(); }

// --- ab_Heli_CircleAttack

namespace
{
// The circle attack's settings in behaviour memory, one after the other from where they are
// made; read from the behaviour's parameters and handed to the manoeuvre.
struct cCircleAttackSettings
{
    // The first name is passed in because the two users name that entry differently. Each handle
    // takes its place from the cursor, so an object of this type must be made at the same point
    // among the other statics each time.
    cCircleAttackSettings(int32_t& cursor, const char* distName)
        : mDist(cursor, distName), mDistRandom(cursor, "circleDistRandom"), mPrepareMin(cursor, "prepareMin"),
          mPrepareMax(cursor, "prepareMax"), mAttackTime(cursor, "attackTime"), mSpeed(cursor, "circleSpeed"),
          mSpeedRandom(cursor, "circleRandom")
    {
    }

    // The behaviour's defaults in the order of the members.
    void Load(const cAiUnit& unit, const float (&defaults)[7])
    {
        // Defaults are matched by position: in the list of Heli_CircleAttack the fourth value,
        // 6.0, becomes PrepareMax. A list longer than seven does not compile, but a shorter one
        // would silently fill the rest with zeros.
        mDist.Set(unit.GetBehaviourParameterFloat("CircleDist", defaults[0]));
        mDistRandom.Set(unit.GetBehaviourParameterFloat("CircleDistRandom", defaults[1]));
        mPrepareMin.Set(unit.GetBehaviourParameterFloat("PrepareMin", defaults[2]));
        mPrepareMax.Set(unit.GetBehaviourParameterFloat("PrepareMax", defaults[3]));
        mAttackTime.Set(unit.GetBehaviourParameterFloat("AttackTime", defaults[4]));
        mSpeed.Set(unit.GetBehaviourParameterFloat("CircleSpeed", defaults[5]));
        mSpeedRandom.Set(unit.GetBehaviourParameterFloat("CircleSpeedRandom", defaults[6]));
    }

    void Apply(cManeuverCircleAttack& maneuver) const
    {
        maneuver.SetParams(mDist.Get(), mDistRandom.Get(), mPrepareMin.Get(), mPrepareMax.Get(), mAttackTime.Get(),
                           mSpeed.Get(), mSpeedRandom.Get());
    }

    // C++ builds members in this order, whatever the constructor's list says. As each one takes
    // its place from the shared cursor, moving a member moves its storage; keep both lists in
    // step.
    cFsmFloat mDist;
    cFsmFloat mDistRandom;
    cFsmFloat mPrepareMin;
    cFsmFloat mPrepareMax;
    cFsmFloat mAttackTime;
    cFsmFloat mSpeed;
    cFsmFloat mSpeedRandom;
};
}

void FsmUpdate_Heli_CircleAttack(cAiUnit& unit)
{
    static int32_t cursor = -1;
    FsmBeginUpdate(unit, cursor);
    static cFsmInt checkArea(cursor, "CheckArea");
    static cFsmFloat patrolSpeed(cursor, "PatrolSpeed");
    static cFsmFloat attackSpeed(cursor, "AttackSpeed");
    static cCircleAttackSettings circle(cursor, "CircleDist");
    static cFsmInt weaponUsage(cursor, "weaponUsage");
    static cFsmInt forcePlayerTarget(cursor, "forcePlayerTarget");
    static cFsmFloat minFwdControl(cursor, "minFwdControl");
    cHeliDriver* driver = FightingHeliDriver(unit);
    if (!driver)
        return;
    SetRateLimits(*driver, 0.05f, 0.25f, 0.25f, 1.0f);
    if (unit.GetFsmStep() == 0)
    {
        unit.SetFsmNextStep(1);
        patrolSpeed.Set(unit.GetTravelSpeedFactor());
        attackSpeed.Set(unit.GetAttackSpeedFactor());
        checkArea.Set(unit.GetBehaviourParameterInt("CheckArea", 1));
        circle.Load(unit, {1200.0f, 500.0f, 1.5f, 6.0f, 7.0f, 300.0f, 180.0f});
        weaponUsage.Set(unit.GetBehaviourParameterInt("WeaponUsage", 1));
        forcePlayerTarget.Set(unit.GetBehaviourParameterInt("ForcePlayerTarget", 0));
        minFwdControl.Set(unit.GetBehaviourParameterFloat("MinFwdControl", 0.0f));
        if (!unit.GetCurrentArea())
        {
            // Without an area there is nothing to return to, so the area check is switched off
            // whatever the script asked for.
            checkArea.Set(0);
            unit.SetUnitRange(UNLIMITED_RANGE);
        }
        driver->mMinimumFlyingAltitude = 60.0f;
    }
    // With the area check off, step 3 would have nothing to do. The step is changed before the
    // switch reads it, so the attack continues in this same update without a gap.
    if (unit.GetFsmStep() == 3 && checkArea.Get() == 0)
        unit.SetFsmStepAll(2);
    driver->SetMinimumAltitude(1, 120.0f);
    switch (unit.GetFsmStep())
    {
    case 1:
        FlyPatrol(unit, *driver, weaponUsage.Get(), patrolSpeed.Get());
        if (forcePlayerTarget.Get() > 0)
        {
            TargetLocalPlayer(unit);
            unit.SetFsmNextStep(2);
            // Raises the range so that a distant player remains attackable, but does not lower a
            // larger one: 8000 becomes 15000, while the unlimited range stays.
            unit.SetUnitRange(std::max(unit.GetUnitRange(), 15000.0f));
            break;
        }
        if (unit.GetTarget())
            unit.SetFsmNextStep(2);
        break;
    case 2:
    {
        Wish(*driver, true);
        auto* maneuver = static_cast<cManeuverCircleAttack*>(driver->GetManeuver(MANEUVER_CIRCLE));
        Fsm_Speed(unit, attackSpeed.Get());
        driver->StartManeuver(MANEUVER_CIRCLE, 0, false);
        // After the start, whose defaults would take the behaviour's weapons back.
        maneuver->SetWeaponUsage(weaponUsage.Get());
        // The circle's settings are handed over on entry only, unlike the weapon usage above,
        // which has to follow each start.
        if (unit.IsFsmStepNew())
            circle.Apply(*maneuver);
        // Zero, the default, leaves the control's minimum untouched.
        if (minFwdControl.Get() > 0.0f)
            driver->SetControlMinimum(1, minFwdControl.Get());
        if (!unit.CanAttackTarget())
            unit.SetFsmNextStep(1);
        break;
    }
    // Between two circle runs the helicopter is brought back if it has strayed. Outside its area
    // it wanders along routes until it is inside; then it attacks again if it can, or else
    // patrols.
    case 3:
        Wish(*driver, false);
        if (checkArea.Get() != 0 && unit.GetCurrentArea() && !InsideArea(unit))
        {
            Fsm_AttackSpeed(unit);
            driver->StartManeuver(cHeliDriver::MANEUVER_PATH_FOLLOWER, 0, false);
            if (unit.IsFsmStepNew() || Fsm_RouteDone(unit))
                (void)Fsm_Wander(unit);
            break;
        }
        unit.SetFsmNextStep(unit.CanAttackTarget() ? 2 : 1);
        break;
    default:
        break;
    }
}

int32_t FsmEvent_Heli_CircleAttack(cAiUnit& unit)
{
    cHeliDriver* driver = HeliDriverOf(unit);
    // Only an impact without a known attacker shakes this helicopter; a recorded hit does not.
    if (driver && unit.IsCloseImpactNotice() && !HasRecordedHit(unit))
        StartTurbulence(*driver, 1.0f, 0.8f, 0.6f);
    // The circle manoeuvre's own notice ends step 2, giving the update a chance to check the area
    // before the next run. Notices from another manoeuvre or in another step are ignored.
    if (unit.GetFsmStep() == 2 && unit.GetManeuverNotice() == MANEUVER_CIRCLE && unit.GetManeuverValue(0) == 4)
        unit.SetFsmNextStep(3);
    return unit.GetFsmStep();
}

// --- CutscenePathWalker

void FsmUpdate_CutscenePathWalker(cAiUnit& unit)
{
    static int32_t cursor = -1;
    FsmBeginUpdate(unit, cursor);
    static cFsmByte moveFwdOnPath(cursor, "moveFwdOnPath");
    static cFsmTimer waitTimer(cursor, 4.0f);
    // Asks for any driver, not a helicopter's, so units other than helicopters can walk a cutscene
    // path too. The walking itself is left to PathWalker_Update, which keeps its progress in the
    // two handles.
    if (!unit.GetDriver())
        return;
    PathWalker_Update(unit, moveFwdOnPath, waitTimer, false);
}

// --- Hind_Boss

namespace
{
// A unit without an area gets false, just like one that is too far away. The boss therefore tests
// GetCurrentArea first, so that having no area is not taken for having left it.
bool InsideWithMargin(const cAiUnit& unit, float margin)
{
    const cAiArea* area = unit.GetCurrentArea();
    return area && area->IsInsideWithMargin(unit.GetPosition(), margin);
}

// Steps call this on every update, so a named section is configured again each time. A null
// section keeps the settings the manoeuvre already has.
void RunManeuver(cHeliDriver& driver, int32_t type, const char* section, int32_t argument)
{
    if (section)
        driver.ConfigureManeuver(type, section, true);
    driver.StartManeuver(type, argument, false);
}
}

void FsmUpdate_Hind_Boss(cAiUnit& unit)
{
    static int32_t cursor = -1;
    FsmBeginUpdate(unit, cursor);
    static cFsmFloat checkPlayerHeliRange(cursor, "CheckPlayerHeliRange");
    static cFsmFloat goBackToAreaRange(cursor, "GoBackToAreaRange");
    static cFsmTimer timerA(cursor, 2.0f);
    static cFsmTimer timerB(cursor, 2.0f);
    cHeliDriver* driver = HeliDriverOf(unit);
    if (!driver)
        return;
    // Starts the fight afresh, including the values shared with other bosses, then sets step 1
    // directly so that the code below already works with it.
    if (unit.GetFsmStep() == 0)
    {
        checkPlayerHeliRange.Set(unit.GetBehaviourParameterFloat("CheckPlayerHeliRange", 3500.0f));
        goBackToAreaRange.Set(unit.GetBehaviourParameterFloat("GoBackToAreaRange", 6500.0f));
        gBossPhase = 0;
        gBossEvadePending = false;
        gBossPauseCount = 0;
        unit.SetFsmStep(1);
    }
    driver->mAccelFactor = 1.0f;
    driver->mInertiaTarget = 0.3f;
    // Forces the escape before anything else looks at the step, so a step chosen in the meantime
    // cannot cancel it. Clearing the flag lets the event function respond again.
    if (gBossEvadePending && unit.GetFsmStep() != 9)
    {
        unit.SetFsmStep(9);
        gBossEvadePending = false;
    }
    cAiUnit* player = HeliManeuver_LocalPlayerUnit();
    // Null both when there is no player unit and when the player is not flying a helicopter. In
    // either case step 1 keeps to its ground attack.
    const cHeliAI* playerHeli = dynamic_cast<const cHeliAI*>(player);
    // Step 2 has no case in the switch: it just holds the weapons on the player while the running
    // manoeuvre goes on. Straying beyond the margin sets step 1, which the switch then carries out
    // in this same update.
    if (unit.GetFsmStep() == 2)
    {
        if (unit.GetCurrentArea() && !InsideWithMargin(unit, goBackToAreaRange.Get()))
            unit.SetFsmStep(1);
        if (unit.GetFsmStep() != 1)
            unit.GetWeapons().SetWeaponsTarget(player);
    }
    // The usual speed of the boss; step 9 overrides it with full speed.
    Fsm_Speed(unit, 0.85f);

    switch (unit.GetFsmStep())
    {
    // Attacks ground targets until the player's helicopter comes near. With the default of 6500
    // the boss must be within 1500 of its area to take up the duel, but gives it up only beyond
    // 6500, so it does not flip between the two at the border. Without an area only an impact ends
    // this step.
    case 1:
        unit.SetTarget(nullptr);
        SelectGroup(unit, true, 0);
        SelectGroup(unit, false, 0);
        RunManeuver(*driver, MANEUVER_GROUND, "SOM1_BOSS_GROUNDATTACK", 0);
        if (unit.GetCurrentArea() && InsideWithMargin(unit, std::max(goBackToAreaRange.Get() - 5000.0f, 0.0f)) &&
            playerHeli && playerHeli->GetPosition().GetDistanceTo(unit.GetPosition()) < checkPlayerHeliRange.Get())
            unit.SetFsmNextStep(HealthRatio(unit) > 0.75f ? 3 : 4);
        break;
    // Has no way out in this function: the manoeuvre's notice, handled in FsmEvent_Hind_Boss, ends
    // the step. Steps 6 and 7 work the same way.
    case 3:
        TargetLocalPlayer(unit);
        SelectGroup(unit, true, 1);
        unit.GetWeapons().SetWeaponsTarget(player);
        RunManeuver(*driver, MANEUVER_AGRESSIVE, "SOM1_BOSS_AGRESSIVE_PATROL", 0);
        break;
    // A short pause that chooses the next attack. The count starts at 2, drops to 1 in the first
    // update and to 0 in the second, which then moves on: step 6 in phase 0, 7 in phase 1, 8 in
    // phase 2.
    case 4:
        if (unit.IsFsmStepNew())
            gBossPauseCount = 2;
        if (unit.GetCurrentArea() && !InsideWithMargin(unit, goBackToAreaRange.Get()))
        {
            unit.SetFsmNextStep(1);
            break;
        }
        if (--gBossPauseCount > 0)
            break;
        unit.SetFsmNextStep(gBossPhase == 0 ? 6 : (gBossPhase == 1 ? 7 : 8));
        break;
    case 6:
        TargetLocalPlayer(unit);
        SelectGroup(unit, true, 1);
        unit.SetFireMode(FIRE_PRIMARY);
        RunManeuver(*driver, MANEUVER_AGRESSIVE, "SOM1_BOSS_AGRESSIVE_GUN", 0);
        break;
    case 7:
        TargetLocalPlayer(unit);
        SelectGroup(unit, true, 0);
        SelectGroup(unit, false, 3);
        unit.SetFireMode(FIRE_BOTH);
        RunManeuver(*driver, MANEUVER_AGRESSIVE, "SOM1_BOSS_AGRESSIVE_ROCKET", 1);
        break;
    // Keeps away from the player, plays the lock cue and fires the secondary weapon 1.5 seconds
    // later, so the player is warned. After 6 seconds in all it goes over to step 6 or 7.
    case 8:
        RunManeuver(*driver, MANEUVER_STAY_FAR, nullptr, 2);
        TargetLocalPlayer(unit);
        SelectGroup(unit, false, 1);
        if (unit.IsFsmStepNew())
        {
            unit.SetFireMode(FIRE_NONE);
            timerA.Start(6.0f);
            timerB.Start(1.5f);
            // This player is the game's player object and hides the unit of the same name inside
            // this if only. The weapon calls below use the unit again.
            if (cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0))
                player->PlayHindLockCue();
        }
        if (timerB.IsEnabled() && timerB.Update())
        {
            unit.SetFireMode(FIRE_SECONDARY);
            TargetLocalPlayer(unit);
            if (cWeapon* weapon = CurrentWeapon(unit, false))
            {
                weapon->SetTarget(player);
                weapon->AttackTarget(player, true);
            }
            // Disabled even if there was no weapon, so the shot is ordered once per entry.
            timerB.Disable();
        }
        if (timerA.IsEnabled() && timerA.Update())
        {
            timerA.Disable();
            // Phase 0 leads to the gun attack in each case; in later phases a random value above
            // 0.5 gives step 6 and any other gives step 7.
            unit.SetFsmNextStep(gBossPhase == 0 || Fsm_Random() > 0.5f ? 6 : 7);
        }
        break;
    // The escape after losing a phase: full speed, a raised speed limit and a wandering flight
    // while the secondary weapon of group 2 is at work.
    case 9:
    {
        Fsm_Speed(unit, 1.0f);
        if (const cHeliClass* heliClass = driver->GetHeliClass())
            driver->SetMaxSpeed(1.25f * heliClass->mSpeedMax);
        if (unit.IsFsmStepNew())
        {
            unit.SetFireMode(FIRE_NONE);
            SelectGroup(unit, false, 2);
            TargetLocalPlayer(unit);
            if (gHooks.mStartWander)
                gHooks.mStartWander(*driver, 260.0f, 1.2f, 0.0f, 0.1f, 0.0f);
            // Later escapes last longer: 1 * 3 + 4 gives 7 seconds in phase 1, and 2 * 3 + 4 gives
            // 10 in phase 2.
            timerA.Start(static_cast<float>(gBossPhase) * 3.0f + 4.0f);
            if (cWeapon* weapon = CurrentWeapon(unit, false))
            {
                weapon->SetTargetEntity(player);
                weapon->AttackTarget(player, false);
            }
        }
        driver->StartManeuver(cHeliDriver::MANEUVER_PATH_FOLLOWER, 0, false);
        SetMinimums(*driver, 0.6f, 1.0f, 0.0f, 1.0f);
        if (timerA.Update())
        {
            // Undoes what the entry started before the fight resumes: the attack is stopped while
            // group 2 is still selected, because CurrentWeapon would return another weapon after
            // the change of group.
            if (cWeapon* weapon = CurrentWeapon(unit, false))
                weapon->StopAttack();
            unit.SetFireMode(FIRE_NONE);
            SelectGroup(unit, false, 0);
            unit.SetFsmNextStep(6);
            if (gHooks.mStopWander)
                gHooks.mStopWander(*driver);
        }
        break;
    }
    default:
        break;
    }
}

int32_t FsmEvent_Hind_Boss(cAiUnit& unit)
{
    if (gBossEvadePending || !AsHeli(unit))
        return unit.GetFsmStep();
    const float ratio = HealthRatio(unit);
    // An impact is dealt with first and ends the call, so a manoeuvre notice is not looked at in
    // the same call.
    if (unit.IsCloseImpactNotice())
    {
        // Being hit draws the boss out of its ground attack even when the player is out of range.
        // A change of phase just below replaces this choice with the escape.
        if (unit.GetFsmStep() == 1)
            unit.SetFsmNextStep(ratio > 0.75f ? 3 : 4);
        if (unit.GetFsmStep() != 9)
        {
            // Phases advance one at a time. A hit that takes health from 0.6 to 0.2 starts phase 1
            // and an escape; phase 2 follows with a later impact after that escape, although the
            // ratio is already below 0.25.
            if (ratio < 0.5f && gBossPhase == 0)
            {
                gBossPhase = 1;
                unit.SetFsmNextStep(9);
                gBossEvadePending = true;
            }
            else if (ratio < 0.25f && gBossPhase == 1)
            {
                gBossPhase = 2;
                unit.SetFsmNextStep(9);
                gBossEvadePending = true;
            }
        }
        return unit.GetFsmStep();
    }
    const int32_t type = unit.GetManeuverNotice();
    const int32_t kind = unit.GetManeuverValue(0);
    const int32_t value = unit.GetManeuverValue(1);
    // From here on the notices end the steps that wait for their manoeuvre. Step 3 goes on to step
    // 2 while health is above 0.75 and otherwise to step 4; steps 6 and 7 return to the pause,
    // where the current phase selects the next attack.
    const int32_t step = unit.GetFsmStep();
    if (step == 3 && type == MANEUVER_AGRESSIVE && value == 3)
    {
        if (ratio > 0.75f)
        {
            unit.GetWeapons().SetWeaponsTarget(nullptr);
            unit.SetFsmNextStep(2);
        }
        else
            unit.SetFsmNextStep(4);
    }
    else if ((step == 6 || step == 7) && type == MANEUVER_AGRESSIVE && kind == 2 && (value == 3 || value == 4))
        unit.SetFsmNextStep(4);
    return unit.GetFsmStep();
}

// --- ab_Heli_TargetsLocker

namespace
{
// Switches from the lock weapon in the primary set to the attack weapon in the secondary one. All
// weapon targets are cleared first, so the player set below is the only one left from this call.
// It runs both on a sighting and on entry to step 4, because an impact can lead there without a
// sighting.
void LockerAttackSetup(cAiUnit& unit, cHeliDriver& driver, float attackAlt, float attackSpeed)
{
    unit.GetWeapons().ClearWeaponTargets();
    unit.GetWeapons().SetPrimaryFireEnabled(false);
    if (cWeapon* lockWeapon = CurrentWeapon(unit, true))
        lockWeapon->StopAttack();
    unit.GetWeapons().SetSecondaryFireEnabled(true);
    SelectGroup(unit, false, 0);
    if (cWeapon* weapon = CurrentWeapon(unit, false))
    {
        weapon->StopAttack();
        weapon->SetTargetEntity(HeliManeuver_LocalPlayerUnit());
    }
    driver.mIdealFlyingAltitude = attackAlt;
    Fsm_Speed(unit, attackSpeed);
}

// Without an area the hunter counts as inside it.
bool InsideOwnArea(const cAiUnit& unit) { return !unit.GetCurrentArea() || InsideArea(unit); }
}

void FsmUpdate_Heli_TargetsLocker(cAiUnit& unit)
{
    static int32_t cursor = -1;
    FsmBeginUpdate(unit, cursor);
    static cFsmFloat flyingAlt(cursor, "flyingAlt");
    static cFsmFloat attackAlt(cursor, "attackAlt");
    static cFsmFloat lockRange(cursor, "lockRange");
    static cFsmFloat normalListenRange(cursor, "normalListenRange");
    static cFsmFloat alarmListenRange(cursor, "alarmListenRange");
    static cFsmFloat lockSpeed(cursor, "lockSpeed");
    static cFsmFloat attackSpeed(cursor, "attackSpeed");
    static cFsmFloat actSpeedMul(cursor, "actSpeedMul");
    static cCircleAttackSettings circle(cursor, "circleDist");
    static cFsmByte wasFarFromTarget(cursor, "wasFarFromTarget");
    static cFsmTimer t1(cursor, 1.0f);
    static cFsmTimer t2(cursor, 10.0f);
    static cFsmTimer t3(cursor, 3.0f);
    static cFsmTimer t4(cursor, 5.0f);
    static cFsmTimer t5(cursor, 5.0f);
    static cFsmTimer t6(cursor, 5.0f);
    cHeliDriver* driver = HeliDriverOf(unit);
    if (!driver)
        return;
    // Attack steps get firmer control limits and keep the nose on the target; the quiet steps 1 to
    // 3 fly with gentler ones.
    if (unit.GetFsmStep() > 3)
    {
        SetRateLimits(*driver, 0.14f, 0.12f, 0.3f, 0.5f);
        SetMinimums(*driver, 0.35f, 0.6f, 0.0f, 0.5f);
        driver->mTurnToTargetDist = 2000.0f;
        driver->mTurnToTargetWish = true;
    }
    else
    {
        SetRateLimits(*driver, 0.1f, 0.1f, 0.3f, 0.3f);
        SetMinimums(*driver, 0.0f, 0.0f, 0.0f, 0.3f);
    }
    if (unit.GetFsmStep() == 0)
    {
        lockSpeed.Set(unit.GetTravelSpeedFactor());
        attackSpeed.Set(unit.GetAttackSpeedFactor());
        flyingAlt.Set(unit.GetBehaviourParameterFloat("FlyingAlt", 180.0f));
        attackAlt.Set(unit.GetBehaviourParameterFloat("AttackAlt", 250.0f));
        lockRange.Set(unit.GetBehaviourParameterFloat("LockRange", 750.0f));
        normalListenRange.Set(unit.GetBehaviourParameterFloat("NormalListenRange", 850.0f));
        alarmListenRange.Set(unit.GetBehaviourParameterFloat("AlarmListenRange", 3400.0f));
        circle.Load(unit, {1100.0f, 450.0f, 1.5f, 5.0f, 7.0f, 580.0f, 160.0f});
        actSpeedMul.Set(1.0f);
        driver->mMinimumFlyingAltitude = 80.0f;
        unit.SetFsmStep(1);
    }
    cWeapon* lockWeapon = CurrentWeapon(unit, true);
    // Read after the set-up, which has already put a new hunter into step 1. The switch uses this
    // copy, so both parts of the update agree on the step.
    const int32_t step = unit.GetFsmStep();
    if (step >= 1 && step <= 3)
    {
        if (lockWeapon)
            lockWeapon->SetEnabled(true);
        if (t4.IsEnabled() && t4.Update())
            t4.Disable();
        // After a fight the hunter stays alert until t4 runs out: by default it notices targets at
        // 3400 instead of 850. The range is set before the target is looked for.
        unit.SetUnitRange(t4.IsEnabled() ? alarmListenRange.Get() : normalListenRange.Get());
        // The result is dropped because the call is made for its effect on the CanAttackTarget
        // test that follows.
        if (!unit.CanAttackTarget() && InsideOwnArea(unit))
            (void)unit.GetTarget();
        if (unit.CanAttackTarget())
        {
            unit.SetFsmNextStep(4);
            gLockerAttacked = true;
            LockerAttackSetup(unit, *driver, attackAlt.Get(), attackSpeed.Get());
            // Skips the switch on purpose: step 1 below would clear the target that was just
            // found.
            return;
        }
    }
    const VisVector_cl own = unit.GetPosition();
    switch (step)
    {
    case 1:
        // So short that the first check below has a route chosen practically at once; later routes
        // follow every three to five seconds. Step 2 uses the same trick with t3.
        if (unit.IsFsmStepNew())
            t6.Start(0.001f);
        actSpeedMul.Set(1.0f);
        if (lockWeapon)
            lockWeapon->SetEnabled(true);
        Fsm_FireOff(unit);
        unit.SetTarget(nullptr);
        SelectGroup(unit, true, 0);
        SelectGroup(unit, false, 0);
        driver->mIdealFlyingAltitude = flyingAlt.Get();
        Fsm_Speed(unit, lockSpeed.Get());
        driver->StartManeuver(cHeliDriver::MANEUVER_PATH_FOLLOWER, 0, false);
        // Whatever the lock weapon has caught becomes the destination, and step 2 begins the
        // approach.
        if (const cRefTargetEntity* locked = lockWeapon ? lockWeapon->GetTargetEntity() : nullptr)
        {
            (void)MoveTo(unit, locked->GetPosition(), 100.0f);
            unit.SetFsmNextStep(2);
        }
        else if (t6.Update() || Fsm_RouteDone(unit))
        {
            t6.Start(3.0f + 2.0f * Fsm_Random());
            (void)Fsm_Wander(unit);
        }
        break;
    case 2:
    {
        if (unit.IsFsmStepNew())
            wasFarFromTarget.Set(0);
        const cRefTargetEntity* locked = lockWeapon ? lockWeapon->GetTargetEntity() : nullptr;
        if (!locked)
        {
            unit.SetFsmNextStep(1);
            break;
        }
        const VisVector_cl t = locked->GetPosition();
        // The added 1 keeps the division below from failing when the helicopter is directly above
        // the target.
        const float d = std::hypot(t.x - own.x, t.y - own.y) + 1.0f;
        // The approach needs a run-up. Until the hunter has been at least 200 beyond the lock
        // range, 950 by default, it flies away; once that is reached, the mark stays set until the
        // step is entered anew.
        if (wasFarFromTarget.Get() == 0)
        {
            if (d < lockRange.Get() + 200.0f)
            {
                Fsm_Speed(unit, 1.0f);
                // The negative factor puts the point about 5000 from the target on the
                // helicopter's own side. With the helicopter at x 0 and the target at x 500, d is
                // 501, k about -9.98, and the point lies near x -4490.
                const float k = -5000.0f / d;
                (void)MoveTo(unit, VisVector_cl(t.x + (t.x - own.x) * k, t.y + (t.y - own.y) * k, t.z), 50.0f);
            }
            else
            {
                wasFarFromTarget.Set(1);
                t3.Start(0.001f);
            }
            break;
        }
        if (t3.Update())
        {
            t3.Start(1.0f + 1.5f * Fsm_Random());
            (void)MoveTo(unit, t, 100.0f);
            actSpeedMul.Set(1.0f + 0.2f * (2.0f * Fsm_Random() - 1.0f));
            // Speed falls with distance: a third of lockSpeed at the lock range, full speed 500
            // further out and a straight line between. With a range of 750, a distance of 1000
            // gives two thirds. The random factor then varies this by up to a fifth either way.
            const float b = d <= lockRange.Get()
                                ? lockSpeed.Get() / 3.0f
                                : (d >= lockRange.Get() + 500.0f
                                       ? lockSpeed.Get()
                                       : lockSpeed.Get() / 3.0f +
                                             (d - lockRange.Get()) / 500.0f * (lockSpeed.Get() * 2.0f / 3.0f));
            Fsm_Speed(unit, actSpeedMul.Get() * b);
        }
        // Tested on each update, not just when t3 runs out, so the hunter stops promptly instead
        // of overshooting the target.
        if (d < lockRange.Get())
        {
            unit.StopDriver();
            driver->StartManeuver(cHeliDriver::MANEUVER_STAY_AND_LOOK, 0, false);
            unit.SetFsmNextStep(3);
        }
        break;
    }
    // Hovers and looks at the target. Of the first 2.5 seconds only the last one has primary fire
    // enabled; t2 is not asked until t1 has finished.
    case 3:
        actSpeedMul.Set(1.0f);
        if (unit.IsFsmStepNew())
        {
            t1.Start(2.5f);
            t2.Start(9.0f);
            Fsm_PrimaryOff(unit);
        }
        if (t1.IsEnabled())
        {
            if (t1.Update())
            {
                t1.Disable();
                Fsm_PrimaryOff(unit);
            }
            else
                unit.GetWeapons().SetPrimaryFireEnabled(t1.GetTimeLeft() < 1.0f);
        }
        else if (t2.Update())
        {
            Fsm_PrimaryOff(unit);
            t2.Disable();
            // Without this, step 1 would find the same target still locked and go straight back to
            // it.
            if (lockWeapon)
                lockWeapon->SetTargetEntity(nullptr);
            unit.SetFsmNextStep(1);
        }
        break;
    case 4:
    {
        if (unit.IsFsmStepNew())
        {
            // Applies to a hunter brought here by an impact before any hunter has sighted a
            // target. It turns to its last attacker, or looks for another target if that one
            // cannot be attacked, and gets t5 as time to search.
            if (!gLockerAttacked)
            {
                t5.Start(5.0f);
                unit.SetUnitRange(alarmListenRange.Get());
                unit.SetTarget(LastAttacker(unit));
                if (!unit.CanAttackTarget())
                    (void)unit.GetTarget();
            }
            LockerAttackSetup(unit, *driver, attackAlt.Get(), attackSpeed.Get());
            // The lock weapon stays off during the attack; steps 1 to 3 switch it on again.
            if (lockWeapon)
                lockWeapon->SetEnabled(false);
            if (cWeapon* weapon = CurrentWeapon(unit, false))
                weapon->SetEnabled(true);
        }
        // Keeps the alarm set throughout the attack, so the wide listening range still holds for a
        // while after the return to patrol.
        if (!t4.IsEnabled())
            t4.Start(5.0f);
        if (t5.IsEnabled() && t5.Update())
            t5.Disable();
        unit.SetUnitRange(alarmListenRange.Get());
        if (unit.CanAttackTarget() && InsideOwnArea(unit))
        {
            auto* maneuver = static_cast<cManeuverCircleAttack*>(driver->GetManeuver(MANEUVER_CIRCLE));
            driver->StartManeuver(MANEUVER_CIRCLE, 0, false);
            // Follows the start on each update, so the manoeuvre's own defaults do not win. The 2
            // stands for the secondary weapon, as in the fire modes.
            maneuver->SetWeaponUsage(2);
            circle.Apply(*maneuver);
        }
        else if (t5.IsEnabled())
        {
            // The target is out of reach but the search time still runs: keep the attacker as
            // target and wander, in the hope that it becomes attackable again.
            unit.SetTarget(LastAttacker(unit));
            driver->StartManeuver(cHeliDriver::MANEUVER_PATH_FOLLOWER, 0, false);
            (void)Fsm_Wander(unit);
        }
        else
        {
            // Gives up once neither an attack nor a search is possible; dropping the target keeps
            // the patrol from starting with a stale one.
            unit.SetFsmNextStep(1);
            unit.SetTarget(nullptr);
        }
        break;
    }
    default:
        break;
    }
}

int32_t FsmEvent_Heli_TargetsLocker(cAiUnit& unit)
{
    // An impact leads to the attack step even without a target; step 4 finds one or returns to
    // patrol. A hunter already there is left alone, so its timers are not started again.
    if (unit.IsCloseImpactNotice() && AsHeli(unit) && unit.GetFsmStep() != 4)
        unit.SetFsmNextStep(4);
    return unit.GetFsmStep();
}

void HeliFightBehaviours_Register()
{
    // Each row joins a slot with its update and event function. The cutscene walker has no
    // reactions of its own and uses the shared FsmEvent_Ignore. Being static, the table outlives
    // this call.
    static constexpr cFsmSlot SLOTS[] = {
        {ab_CircleAround, &FsmUpdate_Heli_CircleAround, &FsmEvent_Heli_CircleAround},
        {ab_Heli_Agressive, &FsmUpdate_Heli_Agressive, &FsmEvent_Heli_Agressive},
        {ab_Heli_HindBoss, &FsmUpdate_Hind_Boss, &FsmEvent_Hind_Boss},
        {ab_Heli_TargetsLocker, &FsmUpdate_Heli_TargetsLocker, &FsmEvent_Heli_TargetsLocker},
        {ab_Heli_CircleAttack, &FsmUpdate_Heli_CircleAttack, &FsmEvent_Heli_CircleAttack},
        {ab_CutscenePathWalker, &FsmUpdate_CutscenePathWalker, &FsmEvent_Ignore},
    };
    StateMachine_SetSlots("Helicopter fight behaviours", SLOTS);
}
