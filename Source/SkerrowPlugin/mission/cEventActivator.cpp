/*
 * Registers a level entity with the engine's type and variable tables and gives it a per-step
 * check of the distance between player 0's unit and itself. The first step inside the radius stops
 * the thinking, clears the active flag and stores the unit's handle, and then calls the mission's
 * script function. As the handle is set before that call, the script can already ask which unit
 * set the activator off.
 */
#include "mission/cEventActivator.h"

#include "MyGameManager.h"
#include "SkerrowModule.h"
#include "entities/cRefTargetEntity.h"
#include "mission/cMission.h"
#include "player/cPlayer.h"

#include "Vision/VisMatrix3x3_cl.h"

#include "Vision/VVarTableRegistration.h"

// Only the level shape creates activators: the class itself has no factory.
VTypedObject* cEventActivator::CreateObject() { return nullptr; }
V_IMPLEMENT_TYPE_RECORD_(cEventActivator, VisBaseEntity_cl, nullptr, 0, &gSkerrowModule)
V_START_VAR_TABLE(cEventActivator, VisBaseEntity_cl, "cEventActivator", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_BOOL(cEventActivator, mActive, "Aktiv-e vagy nem.", "FALSE", 0, nullptr)
    V_DEFINE_VAR_VSTRING(cEventActivator, mLuaFunctionName,
                         "Ezt a fuggvenyt fogja meghivni ha valamelyik player a sugaron belulre er; ilyen legyen: "
                         "function Akarmi(self, activator, pos, rot)",
                         "", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cEventActivator, mRadius, "Ekkora sugaru kort nezunk.", "100.0f", 0, nullptr)
    V_DEFINE_VAR_COLOR(cEventActivator, mDebugDisplayColor, "DebugDisplayColor", "0,0,0,255", 0, nullptr)
    V_DEFINE_VAR_BOOL(cEventActivator, mUse3DDistance,
                      "Ha FALSE (default), akkor a tavolsagvizsgalatnal a magassagot nem nezzuk - igy ugy mukodik "
                      "mint az area-k",
                      "FALSE", 0, nullptr)
    V_DEFINE_VAR_BOOL(cEventActivator, mUseScriptRPC,
                      "Ha TRUE, akkor multiban az osszes gepen meg fog hivodni a Lua fuggveny, ha FALSE, akkor csak "
                      "a hoston. Jol gondold vegig.",
                      "TRUE", 0, nullptr)
V_END_VAR_TABLE

void cEventActivator::ThinkFunction()
{
    // Thinking stops here as well, so setting mActive later is not enough by itself: thinking must
    // be switched on again too.
    if (!mActive)
    {
        SetThinkFunctionStatus(false);
        return;
    }
    MyGameManager& game = MyGameManager::GlobalManager();
    const cPlayer* player = game.GetPlayer(0);
    const cRefTargetEntity* unit = player ? player->GetControlledUnit() : nullptr;
    // Without a unit there is nothing to measure: the activator waits.
    if (!unit)
        return;
    VisVector_cl offset = unit->GetPosition() - GetPosition();
    // Without z the sphere becomes an upright cylinder: at radius 100, an offset of (60, 0, 500)
    // measures 60 and fires, while in 3-D it measures about 504 and does not.
    if (!mUse3DDistance)
        offset.z = 0.0f;
    // Written as a negated "less than" so that a NaN distance also leaves here; a radius of 0
    // never fires.
    if (!(offset.GetLength() < mRadius))
        return;
    // The single shot is spent before the mission is looked up, so without a mission the activator
    // is used up and no script runs.
    SetThinkFunctionStatus(false);
    mActive = 0;
    mActivatingUnit.Set(unit);
    cMission* mission = game.GetMission();
    if (!mission)
        return;
    const VString function = VString("EventActivator_") + mLuaFunctionName;
    const VisVector_cl position = GetPosition();
    const VisVector_cl rotation = GetRotationMatrix().GetEulerAngles();
    (void)mission->CallScriptFunction(function.AsChar(), "*ovv", static_cast<VTypedObject*>(this), &position,
                                      &rotation);
}

VisBaseEntity_cl* cEventActivator::GetActivatingPlayer() const { return mActivatingUnit.Get(); }
