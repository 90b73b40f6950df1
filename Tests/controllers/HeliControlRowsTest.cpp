/*
 * Checks the mission's script rows for rotors, acceleration, take-off, landing, look targets,
 * pickup types and winch loads, mostly on the outpost's patrol helicopter and finally on the
 * player's own. Each test runs Lua text through the fixture's Run and then reads the C++ objects
 * to see what changed; refused calls are judged by the error text that LastError keeps. Rows that
 * take names are also given unknown names or units of another kind, which must be passed over
 * without an error. Only the auto-winch test runs frames; the others look at the state right after
 * the call.
 */
#include "controllers/OutpostControllersFixture.h"

#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliDriver.h"
#include "entities/cPhysXEntity.h"
#include "mission/cPickupableComponent.h"
#include "script/ScriptEntityReference.h"

#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

#include <cmath>
#include <string>

// The script's rotor, acceleration, take-off, landing, look-target, pickup-type and winch
// pickup rows on the outpost's patrol helicopter.
namespace
{
// Adds the patrol helicopter to the outpost fixture. SetUp guarantees that it exists and has a
// driver, so the tests use both without asking again.
class HeliControlRows : public OutpostControllers
{
protected:
    void SetUp() override
    {
        OutpostControllers::SetUp();
        if (HasFatalFailure())
            return;
        mPatrol = dynamic_cast<cHeliAI*>(Unit("heli_patrol"));
        ASSERT_NE(mPatrol, nullptr);
        ASSERT_NE(mPatrol->GetHeliDriver(), nullptr);
    }

    // Takes a std::string so that tests can put commands together from parts. The base class must
    // be named in the call: an unqualified Run would convert the text back to a string and call
    // itself without end.
    bool Run(const std::string& code) { return OutpostControllers::Run(code.c_str()); }

    // The manager is asked with both the slot stored in the object's link and the object's
    // address; a null answer means that the object has no pickup record.
    static bool HasPickupRecord(cPhysXEntity& object)
    {
        return cPickupableComponentManager::Instance().Find(object.PickupLink().mSlot, &object) != nullptr;
    }

    cHeliAI* mPatrol = nullptr;
};
}

TEST_F(HeliControlRows, RotorAndAccelerationRowsActOnTheNamedHelicopters)
{
    ASSERT_TRUE(mPatrol->IsRotorVisible());
    ASSERT_TRUE(Run("self:SetHeliRotorVisibility('heli_patrol', false)")) << LastError();
    EXPECT_FALSE(mPatrol->IsRotorVisible());
    // The list is split at the semicolon, and a name that finds nothing does not stop the names
    // after it.
    ASSERT_TRUE(Run("self:SetHeliRotorVisibility('nobody;heli_patrol', true)")) << LastError();
    EXPECT_TRUE(mPatrol->IsRotorVisible());

    cHeliDriver& driver = *mPatrol->GetHeliDriver();
    ASSERT_TRUE(Run("self:SetHeliAccelParameters('heli_patrol', 1.5, 0.25)")) << LastError();
    EXPECT_EQ(driver.mAccelFactor, 1.5f);
    EXPECT_EQ(driver.mInertiaTarget, 0.25f);
    // The second value is a proper number, yet it is not taken over either: inertia stays at 0.25,
    // not 1. One bad value refuses the pair. The call goes to the mission directly, without Lua.
    Mission().SetHeliAccelParameters("heli_patrol", std::nanf(""), 1.0f);
    EXPECT_EQ(driver.mAccelFactor, 1.5f) << "a value that is no number changes nothing";
    EXPECT_EQ(driver.mInertiaTarget, 0.25f);
    // This row accepts its three numbers without an error, but the driver's acceleration and
    // inertia keep their values.
    ASSERT_TRUE(Run("self:SetHeliGfxRotationAccel('heli_patrol', 1, 2, 3)")) << LastError();
    EXPECT_EQ(driver.mAccelFactor, 1.5f);
    EXPECT_EQ(driver.mInertiaTarget, 0.25f);
    EXPECT_TRUE(mPatrol->IsRotorVisible());
}

TEST_F(HeliControlRows, ArgumentsOfTheWrongKindOrCountAreRefusedWithTheirMessages)
{
    // The counts and positions in the messages include self. StartTakeOff(7, 8) therefore reports
    // 3 arguments, and the value after the helicopter's name is arg 3. The overloaded look-unit
    // row answers a wrong call with its list of prototypes; the shortest takes four arguments with
    // self, and the call here passes three.
    const struct
    {
        const char* code;
        const char* message;
    } cases[] = {
        {"self:SetHeliRotorVisibility('heli_patrol', 1)",
         "Error in SetHeliRotorVisibility (arg 3), expected 'bool const' got 'number'"},
        {"self:SetPickupType('heli_patrol', 'ammo')",
         "Error in SetPickupType (arg 3), expected 'ePickupType const' got 'string'"},
        {"self:SetHeliGfxRotationAccel('heli_patrol', 1, 2)", "Error in SetHeliGfxRotationAccel expected 5..5 args, got 4"},
        {"self:GetWinchPickup()", "Error in GetWinchPickup expected 2..2 args, got 1"},
        {"self:StartTakeOff(7, 8)", "Error in StartTakeOff expected 2..2 args, got 3"},
        {"self:CheckLanding('GuardPost')", "Error in CheckLanding expected 3..3 args, got 2"},
        {"self:SetHeliMoveOnPathLookUnit('heli_patrol', 'raider_1')",
         "Wrong arguments for overloaded function 'cMission_SetHeliMoveOnPathLookUnit'\n"
         "  Possible C/C++ prototypes are:\n"
         "    SetHeliMoveOnPathLookUnit(cMission *,char const *,char const *,float const,float const,float const,float const)\n"
         "    SetHeliMoveOnPathLookUnit(cMission *,char const *,char const *,float const,float const,float const)\n"
         "    SetHeliMoveOnPathLookUnit(cMission *,char const *,char const *,float const,float const)\n"
         "    SetHeliMoveOnPathLookUnit(cMission *,char const *,char const *,float const)\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        EXPECT_FALSE(Run(c.code));
        // The message is searched for inside the error text, so anything Lua puts before or after
        // it does not matter.
        EXPECT_NE(LastError().find(c.message), std::string::npos) << LastError();
    }
    // The first case tried to change the rotor with a number instead of a bool, and the refused
    // call must have left it visible.
    EXPECT_TRUE(mPatrol->IsRotorVisible());
}

TEST_F(HeliControlRows, TakeOffAndLandingRequestTheirFlyStates)
{
    ASSERT_EQ(mPatrol->GetFlyState(), cHeliAI::FLY_STEADY);
    // One name finds nothing and the other is a unit without rotors; neither may disturb the
    // patrol.
    ASSERT_TRUE(Run("self:StartTakeOff('nobody;raider_1')")) << LastError();
    EXPECT_EQ(mPatrol->GetFlyState(), cHeliAI::FLY_STEADY) << "no helicopter named";
    ASSERT_TRUE(Run("self:StartLanding('heli_patrol')")) << LastError();
    EXPECT_EQ(mPatrol->GetFlyState(), cHeliAI::FLY_LANDING);
    // The take-off is ordered while the landing is still requested, and it replaces it at once. No
    // frame runs in this test, so the states show the request and not a finished manoeuvre.
    ASSERT_TRUE(Run("self:StartTakeOff('raider_1;heli_patrol')")) << LastError();
    EXPECT_EQ(mPatrol->GetFlyState(), cHeliAI::FLY_TAKING_OFF);
}

// Missing look values take 0.1 smoothing, 0.8 weight and no extra angle; a look target that
// is no physics entity clears it. The first target starts the smoothed point where it stands.
TEST_F(HeliControlRows, LookTargetOverloadsFillTheirDefaults)
{
    // No flight is started in this test. The look target is written to the current entry all the
    // same, so one reference serves all the cases.
    const cHeliPathMoveEntry& entry = mPatrol->GetPathMove().Current();
    const VisBaseEntity_cl* raider = Mission().FindEntity("raider_1");
    ASSERT_NE(raider, nullptr);
    // The rows add one argument at a time, and the last one leaves the allowed range: smoothing 7
    // is cut to 1 and weight -2 to 0. The angle is given in degrees and is not cut, so 90 becomes
    // 1.5707964 and -180 becomes -3.1415927 radians.
    const struct
    {
        const char* args;
        float smoothing;
        float weight;
        float radians;
    } cases[] = {
        {"0.5", 0.1f, 0.8f, 0.0f},
        {"0.5, 0.3", 0.3f, 0.8f, 0.0f},
        {"0.5, 0.3, 0.6", 0.3f, 0.6f, 0.0f},
        {"0.5, 0.3, 0.6, 90", 0.3f, 0.6f, 1.5707964f},
        {"0.5, 7, -2, -180", 1.0f, 0.0f, -3.1415927f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.args);
        ASSERT_TRUE(Run(std::string("self:SetHeliMoveOnPathLookUnit('heli_patrol', 'raider_1', ") + c.args + ")"))
            << LastError();
        EXPECT_EQ(entry.mLookUnit.Get(), raider);
        EXPECT_EQ(entry.mLookUnitFadeTime, 0.5f);
        EXPECT_FLOAT_EQ(entry.mLookUnitSmoothing, c.smoothing);
        EXPECT_FLOAT_EQ(entry.mLookUnitWeight, c.weight);
        // The degrees go through a conversion to radians, so the result is compared with a small
        // tolerance.
        EXPECT_NEAR(entry.mLookUnitExtraAngle, c.radians, 1e-6f);
    }
    EXPECT_EQ(entry.mLookUnitPosition.x, raider->GetPosition().x);
    EXPECT_EQ(entry.mLookUnitPosition.y, raider->GetPosition().y);

    // The raider is still the target from the last case, so a null here shows that the call
    // cleared it and did not just leave it unset.
    ASSERT_TRUE(Run("self:SetHeliMoveOnPathLookUnit('heli_patrol', 'GuardPost', 0.5)")) << LastError();
    EXPECT_EQ(entry.mLookUnit.Get(), nullptr) << "an area is no physics entity";
    ASSERT_TRUE(Run("self:SetHeliMoveOnPathLookUnit('heli_patrol', 'nobody', 0.5)")) << LastError();
    EXPECT_EQ(entry.mLookUnit.Get(), nullptr);
}

// A unit name takes the type; a name no unit has goes to the plain physics objects of that
// key. A pickup type makes the object pickupable (and watched for auto-winch); none undoes it.
TEST_F(HeliControlRows, PickupTypesGoToNamedUnitsOrElseToPhysicsObjectsOfThatKey)
{
    // The box gets an object key and nothing more. No unit carries that name, so the command has
    // to find it among the physics objects.
    auto* box = static_cast<cPhysXEntity*>(Vision::Game().CreateEntity("cPhysXEntity", VisVector_cl(0, 0, 0)));
    ASSERT_NE(box, nullptr);
    box->SetObjectKey("loose_box");
    auto* raider = dynamic_cast<cPhysXEntity*>(Unit("raider_1"));
    ASSERT_NE(raider, nullptr);

    ASSERT_TRUE(Run("self:SetPickupType('loose_box', game.PT_AMMO)")) << LastError();
    EXPECT_EQ(box->GetPickupType(), 1);
    EXPECT_TRUE(HasPickupRecord(*box));
    ASSERT_TRUE(Run("self:SetPickupType('raider_1', game.PT_BOMB)")) << LastError();
    EXPECT_EQ(raider->GetPickupType(), 6);
    // Naming a unit must not reach the box, which keeps the type 1 it was given before.
    EXPECT_EQ(box->GetPickupType(), 1);
    EXPECT_TRUE(HasPickupRecord(*raider));

    // One value lies above the pickup types and one below. The call itself succeeds in both cases,
    // but the box keeps its type 1.
    for (const char* refused : {"42", "-1"})
    {
        SCOPED_TRACE(refused);
        ASSERT_TRUE(Run(std::string("self:SetPickupType('loose_box', ") + refused + ")")) << LastError();
        EXPECT_EQ(box->GetPickupType(), 1) << "no pickup type: refused";
    }
    // The named constant and a plain 0 mean the same, and both take the pickup record away, from a
    // loose object as well as from a unit.
    ASSERT_TRUE(Run("self:SetPickupType('loose_box', game.PT_NONE); self:SetPickupType('raider_1', 0)"));
    EXPECT_EQ(box->GetPickupType(), 0);
    EXPECT_FALSE(HasPickupRecord(*box));
    EXPECT_EQ(raider->GetPickupType(), 0);
    EXPECT_FALSE(HasPickupRecord(*raider));
}

TEST_F(HeliControlRows, WinchPickupIsTheHookedObjectOrNil)
{
    auto* crate = static_cast<cBaseEntity*>(Vision::Game().CreateEntity("cBaseEntity", VisVector_cl(0, 0, 0)));
    ASSERT_NE(crate, nullptr);
    lua_State* state = VScriptManager::Global().GetLuaState();
    // Run returns only a bool, so the result is parked in a Lua global and fetched from there.
    // Null means that Lua really got nil; the made-up pointers -1 and -2 stand for a failed script
    // and for a value that is no entity. They are only compared, never dereferenced, and keep such
    // failures from passing as an empty hook.
    const auto hooked = [&](const char* name) -> VisBaseEntity_cl* {
        if (!Run(std::string("_G.hooked = self:GetWinchPickup('") + name + "')"))
            return reinterpret_cast<VisBaseEntity_cl*>(-1);
        lua_getglobal(state, "hooked");
        VisBaseEntity_cl* entity = lua_isnil(state, -1) ? nullptr : ScriptEntityReference_Get(state, -1);
        // Nil is noted before the pop, because afterwards index -1 is no longer the fetched value.
        // The pop leaves the Lua stack as it was found.
        const bool nil = lua_isnil(state, -1);
        lua_pop(state, 1);
        return nil || entity ? entity : reinterpret_cast<VisBaseEntity_cl*>(-2);
    };
    EXPECT_EQ(hooked("heli_patrol"), nullptr) << "nothing on the hook";
    mPatrol->SetWinchedEntity(crate);
    EXPECT_EQ(hooked("heli_patrol"), crate);
    EXPECT_EQ(hooked("nobody"), nullptr);
    EXPECT_EQ(hooked("raider_1"), nullptr) << "no helicopter";
    mPatrol->SetWinchedEntity(nullptr);
}

TEST_F(HeliControlRows, LandingWatchesComeAndGoByTheirRows)
{
    // The count is compared with the one at the start, so watches that are already there do not
    // disturb the test.
    const size_t before = Mission().GetLandingWatches().size();
    ASSERT_TRUE(Run("self:CheckLanding('GuardPost', 'heli_patrol')")) << LastError();
    ASSERT_EQ(Mission().GetLandingWatches().size(), before + 1);
    // A new watch is added at the end of the list, which is why the last one is looked at.
    EXPECT_EQ(Mission().GetLandingWatches().back().mUnit.Get(), mPatrol);
    // The area matches but the unit does not. Both have to agree before a watch is removed.
    ASSERT_TRUE(Run("self:UncheckLanding('GuardPost', 'raider_1')")) << LastError();
    EXPECT_EQ(Mission().GetLandingWatches().size(), before + 1) << "another unit's watch";
    ASSERT_TRUE(Run("self:UncheckLanding('GuardPost', 'heli_patrol')")) << LastError();
    EXPECT_EQ(Mission().GetLandingWatches().size(), before);
}

// In play, a pickupable box below the player's helicopter has it let its winch down by itself
// (the level's auto-winch is on by default); once the box is no pickup the rope comes up.
TEST_F(HeliControlRows, APickupableBoxBelowThePlayersHelicopterLowersItsWinch)
{
    auto* heli = dynamic_cast<cHeliAI*>(mPlayerUnit);
    ASSERT_NE(heli, nullptr) << "the player flies a helicopter";
    // The winch has to be enabled, and the frame after it shows that the rope stays up while there
    // is nothing to pick up.
    heli->SetHeliFlag(cHeliAI::FLAG_WINCH_ENABLED, true);
    RunFrame();
    ASSERT_EQ(heli->GetWinchState(), cHeliAI::WINCH_RETRACTED);
    VisVector_cl below = heli->GetPosition();
    // The box is placed 300 units straight below the helicopter.
    below.z -= 300.0f;
    auto* box = static_cast<cPhysXEntity*>(Vision::Game().CreateEntity("cPhysXEntity", below));
    ASSERT_NE(box, nullptr);
    box->SetObjectKey("winch_box");
    // The pickup type is what makes the box watched for the auto-winch; until this call it is just
    // a physics object.
    ASSERT_TRUE(Run("self:SetPickupType('winch_box', game.PT_AMMO)")) << LastError();
    ASSERT_TRUE(RunFramesUntil([heli] { return heli->GetWinchState() != cHeliAI::WINCH_RETRACTED; }, 10))
        << "asked by the box";
    // The wait ends at the first state other than retracted. The rope may still be on its way or
    // already down, so both states are accepted.
    const int state = heli->GetWinchState();
    EXPECT_TRUE(state == cHeliAI::WINCH_LOWERING || state == cHeliAI::WINCH_LOWERED) << state;

    ASSERT_TRUE(Run("self:SetPickupType('winch_box', game.PT_NONE)")) << LastError();
    // Raising is enough to pass. Retracted is accepted too, in case the rope is already home when
    // the state is looked at.
    EXPECT_TRUE(RunFramesUntil([heli] { return heli->GetWinchState() == cHeliAI::WINCH_RAISING ||
                                               heli->GetWinchState() == cHeliAI::WINCH_RETRACTED; }, 20))
        << "no more requests: the rope comes up";
}
