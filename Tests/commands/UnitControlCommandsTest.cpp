// The script's direct unit controls on the outpost's units: collisions, physics removal,
// players' units and skin, lights, forced sound emitters, scripted infantry animations,
// motion states, terrain meshes, birth and render model.
#include "commands/CommandsFixture.h"

#include "ai/units/cAiUnit.h"
#include "ai/units/cAnimationSequenceSetComponent.h"
#include "ai/nav/cBirthPathComponent.h"
#include "ai/nav/cDriverTerrainLists.h"
#include "ai/heli/cHeliDriver.h"
#include "ai/ground/cMachineGunAI.h"
#include "ai/ground/cTankDriver.h"
#include "audio/cSoundEntity.h"
#include "entities/cEntityDestruction.h"
#include "player/cPlayer.h"
#include "render/cSpotlightDef.h"

#include "Vision/VisGame_cl.h"
#include "Vision/VisLightSource_cl.h"
#include "Vision/VisStaticMeshInstance_cl.h"
#include "Vision/Vision.h"

#include <cmath>
#include <functional>
#include <memory>

namespace
{
class UnitControlCommands : public CommandsFixture
{
protected:
    // Returns a copy, so the text stays valid when a later script run changes the manager's last
    // error.
    static std::string LastError() { return VScriptManager::Global().GetLastError().AsChar(); }
};

// Doubled backslashes are C++ escapes, so each path holds single ones. The soldier path is the
// model guard_1 starts with: the refused model changes are checked against it, and the lamp
// definition is bound to it.
constexpr const char* SOLDIER_MODEL = "data\\level\\asset\\units\\soldier.Model";
constexpr const char* VILLAGER_MODEL = "data\\level\\asset\\units\\villager.Model";
}

// Each control through module "game", with what it changes.
TEST_F(UnitControlCommands, ScriptControlsChangeTheNamedUnits)
{
    cAiUnit* guard = Unit("guard_1");
    cAiUnit* second = Unit("guard_2");
    ASSERT_TRUE(guard && second);
    Load("function Init(m) end\n");
    // Gives the GetModelIndex row a known answer, since the index is kept by the global manager
    // and not by this test.
    MyGameManager::GlobalManager().SetPlayerHeliModelIndex(0);
    // A row pairs a script with a check. The checks capture the guards by reference and run after
    // the script, so they see the state it left.
    struct cCase
    {
        const char* code;
        std::function<bool()> changed;
    };
    // Rows run in order on the same two guards, so a later row starts from what the earlier ones
    // set. The physics flag goes to 1 for true and to -1, not 0, for false. A percentage is stored
    // as a fraction: 25 becomes 0.25, which a float holds exactly, so plain equality works.
    // Unmounting guards that ride nothing must simply leave them alive.
    const cCase cases[] = {
        {"self:SetCollisionGroup('guard_1;guard_2', 7)",
         [&] { return guard->GetCollisionGroup() == 7 && second->GetCollisionGroup() == 7; }},
        {"self:SetUnitCanRemovePhysx('guard_1', true)", [&] { return guard->GetCanRemovePhysics() == 1; }},
        {"self:SetUnitCanRemovePhysx('guard_1', false)", [&] { return guard->GetCanRemovePhysics() == -1; }},
        {"self:SetUnitDeathHPPercentage('guard_2', 25)", [&] { return second->GetDeathHPFraction() == 0.25f; }},
        {"self:SetDestroyDirection('guard_1', Vision.VisVector_cl(0, 0, 1))",
         [&] { return cEntityDestruction::GetDestroyDirection(*guard).z == 1.0f && cEntityDestruction::GetDestroyDirection(*guard).x == 0.0f; }},
        {"self:UnmountUnit('guard_1;guard_2')", [&] { return guard->IsAlive() && second->IsAlive(); }},
        {"index = self:GetModelIndex()", [&] { return Number("index") == 0.0; }},
    };
    for (const cCase& test : cases)
    {
        // A script error ends the test here, while a failed check below only reports its row and
        // lets the rest run.
        ASSERT_TRUE(Run(test.code)) << test.code << ": " << LastError();
        EXPECT_TRUE(test.changed()) << test.code;
    }
}

// Bad values change nothing and say why; wrong argument types name the row's types.
TEST_F(UnitControlCommands, BadValuesAreRefusedWithAWarning)
{
    cAiUnit* guard = Unit("guard_1");
    ASSERT_NE(guard, nullptr);
    Load("function Init(m) end\n");
    // The values before any bad call; they are compared once, after all the rows have run.
    const int group = guard->GetCollisionGroup();
    const VisVector_cl direction = cEntityDestruction::GetDestroyDirection(*guard);
    struct cCase
    {
        const char* code;
        const char* warning;
    };
    // Group 7 is accepted in the test above, while 32 and -1 are refused. A move needs a time
    // above zero, because the speed is the distance divided by it. Backslashes are halved twice,
    // by C++ and then by Lua, so four in the source reach the command as one. The model rows try a
    // path that climbs out of its folder, an absolute path and a model that does not exist.
    const cCase cases[] = {
        {"self:SetCollisionGroup('guard_1', 32)", "SetCollisionGroup"},
        {"self:SetCollisionGroup('guard_1', -1)", "SetCollisionGroup"},
        {"self:SetLightForEntity('guard_1', 3, false)", "SetLightForEntity"},
        {"self:SetUnitCurrentMotionStateToMove('guard_1', Vision.VisVector_cl(0, 0, 0), 0)", "SetUnitCurrentMotionStateToMove"},
        {"self:SetUnitCurrentMotionStateToMove('guard_1', Vision.VisVector_cl(0, 0, 0), -1)", "SetUnitCurrentMotionStateToMove"},
        {"self:SetRenderModel('guard_1', '..\\\\..\\\\secret.Model')", "SetRenderModel"},
        {"self:SetRenderModel('guard_1', '/etc/passwd')", "SetRenderModel"},
        {"self:SetRenderModel('guard_1', 'data\\\\no\\\\such.Model')", "SetRenderModel"},
    };
    for (const cCase& test : cases)
    {
        // Several rows expect the same command name, so without clearing, the warning of an
        // earlier row would satisfy the check of a later one.
        mWarnings.Clear();
        // A refused value is a warning and not a script error, so Run still succeeds.
        ASSERT_TRUE(Run(test.code)) << test.code << ": " << LastError();
        EXPECT_TRUE(Warned(test.warning)) << test.code;
    }
    EXPECT_EQ(guard->GetCollisionGroup(), group);
    EXPECT_EQ(cEntityDestruction::GetDestroyDirection(*guard).z, direction.z);
    EXPECT_STREQ(guard->GetModelFile().AsChar(), SOLDIER_MODEL);

    // These calls fail while their arguments are converted, before the command does its work, so
    // Run answers false and the reason is in the last error. Each text is only a fragment of that
    // message. The GetModelIndex row uses a dot instead of a colon so that nil takes the place of
    // the mission. The row with four numbers passes six arguments counting self, one more than the
    // longest form takes, and the message then lists the signature.
    const struct
    {
        const char* code;
        const char* text;
    } typeCases[] = {
        {"self:SetLightForEntity('guard_1', 'lamp', true)", "eLightType const"},
        {"self:AddAnimationForInfantry('guard_1', 'walk')", "eAnimState const"},
        {"self.GetModelIndex(nil)", "expected 'cMission *' got 'nil'"},
        {"self:SetDestroyDirection('guard_1', nil)", "VisVector_cl const &"},
        {"self:AddAnimationForInfantry('guard_1', 1, 2, 3, 4)", "AddAnimationForInfantry(cMission *,char const *,eAnimState const,float const,float const)"},
        {"self:AddUnitTerrainMesh('guard_1', 'Bridge', 1)", "bool"},
    };
    for (const auto& test : typeCases)
    {
        EXPECT_FALSE(Run(test.code)) << test.code;
        EXPECT_NE(LastError().find(test.text), std::string::npos) << test.code << ": " << LastError();
    }
}

// A unit takes another model the game knows; its mesh and box follow.
TEST_F(UnitControlCommands, RenderModelChangesTheModelAndItsMesh)
{
    cAiUnit* guard = Unit("guard_1");
    ASSERT_NE(guard, nullptr);
    Load("function Init(m) end\n");
    // The leading std::string makes the plus signs join text instead of adding pointers. After C++
    // and Lua have each halved the backslashes, the command receives the same path as
    // VILLAGER_MODEL.
    ASSERT_TRUE(Run(std::string("self:SetRenderModel('guard_1', '") + "data\\\\level\\\\asset\\\\units\\\\villager.Model')"))
        << LastError();
    EXPECT_STREQ(guard->GetModelFile().AsChar(), VILLAGER_MODEL);
    EXPECT_STREQ(guard->GetModelFileName(), VILLAGER_MODEL);
    // The two names above could change while the old mesh stayed loaded, so the mesh's own file
    // name is checked as well.
    ASSERT_NE(guard->GetMesh(), nullptr);
    EXPECT_STREQ(guard->GetMesh()->GetFilename(), VILLAGER_MODEL);
}

// The lights of a kind, or all of them, go out and come back with their cones.
TEST_F(UnitControlCommands, LightsOfAKindOrAllOfThemAreSwitched)
{
    // The definitions are one shared list, so the test starts from an empty one and empties it
    // again at the end.
    SpotlightDefs_Clear();
    cSpotlightDef* lamps = SpotlightDefs_Add();
    lamps->AddModelPath(SOLDIER_MODEL);
    lamps->mLabel = "GuardLamps";
    (void)lamps->AddPointLight(VisVector_cl(0.0f, 0.0f, 10.0f), 255, 255, 255, 255, 0, 100.0f, false, 0.0f, 1.0f);
    (void)lamps->AddPointLight(VisVector_cl(0.0f, 0.0f, 20.0f), 255, 255, 255, 255, 1, 100.0f, false, 0.0f, 1.0f);
    (void)lamps->AddPointLight(VisVector_cl(0.0f, 0.0f, 30.0f), 255, 255, 255, 255, 1, 100.0f, false, 0.0f, 1.0f);
    // Run once the label is set and before the unit looks the definition up by that label.
    SpotlightDefs_UpdateKeys();
    cAiUnit* guard = Unit("guard_1");
    ASSERT_NE(guard, nullptr);
    // The unit's key has to be in place before SetUpSpotlights, which builds one light for each
    // point light of the matching definition, three here.
    ASSERT_TRUE(guard->SetVariable("mSpotlightKey", "GuardLamps"));
    guard->SetUpSpotlights();
    ASSERT_EQ(guard->GetLights().size(), 3u);
    Load("function Init(m) end\n");
    // A light counts as shown if any bit of its visibility mask is set.
    auto shown = [&](size_t i) { return guard->GetLights()[i].mLight->GetVisibleBitmask() != 0; };

    // The lights were added with kinds 0, 1 and 1, and est_Reflector matches kind 1. Lights 1 and
    // 2 therefore go dark while light 0 stays on.
    ASSERT_TRUE(Run("self:SetLightForEntity('guard_1', game.est_Reflector, false)")) << LastError();
    EXPECT_TRUE(shown(0));
    EXPECT_FALSE(shown(1));
    EXPECT_FALSE(shown(2));
    // Light 0 is the only one still lit, so it alone shows what this call did.
    ASSERT_TRUE(Run("self:SetAllLightsForEntity('guard_1', false)"));
    EXPECT_FALSE(shown(0));
    ASSERT_TRUE(Run("self:SetAllLightsForEntity('guard_1', true)"));
    EXPECT_TRUE(shown(0) && shown(1) && shown(2));
    // The unit's lights go before the definitions they were built from.
    guard->ReleaseLights();
    SpotlightDefs_Clear();
}

// A forced emitter plays wherever the player is; released, it stops and stays off.
TEST_F(UnitControlCommands, AForcedSoundEntityPlaysOutOfRangeUntilReleased)
{
    cAiUnit* heli = Unit("player_heli");
    ASSERT_NE(heli, nullptr);
    cPlayer& player = *MyGameManager::GlobalManager().GetPlayer(0);
    player.SetControlledUnit(heli);
    // A copy, so moving it by 50000 leaves the helicopter, and the player in it, where they are.
    VisVector_cl far = heli->GetPosition();
    far.x += 50000.0f;
    auto* sound = dynamic_cast<cSoundEntity*>(Vision::Game().CreateEntity("cSoundEntity", far));
    ASSERT_NE(sound, nullptr);
    sound->SetObjectKey("Siren");
    // An event the bank has: one it lacks never starts.
    sound->mEventName = "ambience/outpost_generator";
    // Called by hand after the key and the event name are set, so that the emitter starts out with
    // both.
    sound->InitFunction();
    Load("function Init(m) end\n");

    // The think step is also called by hand, which gives exact control over when the emitter may
    // start. This first one shows that distance alone keeps it silent.
    sound->ThinkFunction();
    EXPECT_FALSE(sound->GetInstance().IsStarted()) << "out of its radius";
    // The command raises the flag at once; the sound is expected to run after the next think step.
    ASSERT_TRUE(Run("self:EnableForcePlaySoundEntity('Siren')"));
    EXPECT_TRUE(sound->IsForcePlay());
    sound->ThinkFunction();
    EXPECT_TRUE(sound->GetInstance().IsStarted());
    EXPECT_STREQ(sound->GetInstance().GetEventName(), "ambience/outpost_generator");

    // No think step runs before the checks that follow, so the release itself must stop the sound
    // and clear mActive.
    ASSERT_TRUE(Run("self:DisableForcePlaySoundEntity('Siren')"));
    EXPECT_FALSE(sound->IsForcePlay());
    EXPECT_FALSE(sound->GetInstance().IsStarted());
    EXPECT_EQ(sound->mActive, 0);
    // Comparing the number of starts also catches a sound that was started and stopped again
    // within the step.
    const int starts = sound->GetInstance().GetStartCount();
    sound->ThinkFunction();
    EXPECT_EQ(sound->GetInstance().GetStartCount(), starts) << "inactive: silent";
    // An empty key finds nothing.
    ASSERT_TRUE(Run("self:EnableForcePlaySoundEntity('')"));
    EXPECT_FALSE(sound->IsForcePlay());
    // The player belongs to the global manager and outlives this test, so it must let go of the
    // unit.
    player.SetControlledUnit(nullptr);
    sound->Free();
}

// The list plays its entries in order, each for its time or until it has played out; a
// single looping entry stays; a dead soldier drops the list.
TEST_F(UnitControlCommands, AnInfantryAnimationListPlaysInOrder)
{
    auto* soldier = dynamic_cast<cMachineGunAI*>(Unit("guard_1"));
    ASSERT_NE(soldier, nullptr);
    Load("function Init(m) end\n");
    // The arguments after the animation are its duration and its speed. Both may be left out: the
    // second entry gives neither, and the third gives only a duration and gets speed 1.
    ASSERT_TRUE(Run("self:AddAnimationForInfantry('guard_1', game.ANM_GUN_WAVE, 0.5, 2)")) << LastError();
    ASSERT_TRUE(Run("self:AddAnimationForInfantry('guard_1', game.ANM_IDLE2)"));
    ASSERT_TRUE(Run("self:AddAnimationForInfantry('guard_1', game.ANM_PEASANT_WORK1, 0.25)"));
    cAnimationSequenceSetComponent* list = soldier->GetAnimationList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->mCount, 3);
    // A missing duration is stored as the UNTIL_DONE marker, not as a plain zero.
    EXPECT_EQ(list->mEntries[1].mDuration, cAnimationSequenceSetComponent::UNTIL_DONE) << "0 lasts until played out";
    EXPECT_EQ(list->mEntries[1].mSpeed, 1.0f);
    EXPECT_EQ(list->mEntries[2].mSpeed, 1.0f);
    EXPECT_FALSE(list->mPlaying) << "added, not started";

    // The false means the list as a whole does not start over after its last entry.
    ASSERT_TRUE(Run("self:StartAnimationForInfantry('guard_1', false)"));
    EXPECT_FALSE(soldier->HasSoldierRecord());
    EXPECT_FALSE(soldier->HasCivilRecord());
    EXPECT_EQ(soldier->GetApplyFlags(), 7);
    // 46 is the state of the first entry, ANM_GUN_WAVE, and the speed of 2 given with it applies
    // at once.
    EXPECT_EQ(soldier->GetAnimState(), 46);
    EXPECT_EQ(soldier->GetAnimSpeed(), 2.0f);
    EXPECT_TRUE(list->mEntryLooping) << "a timed entry repeats for its time";
    // State 2 belongs to the second entry, ANM_IDLE2. The speed returns to 1 with it, so an entry
    // does not inherit the speed of the one before.
    ASSERT_TRUE(RunFramesUntil([&] { return soldier->GetAnimState() == 2; }, 8));
    EXPECT_EQ(soldier->GetAnimSpeed(), 1.0f);
    // State 56 is the third entry, ANM_PEASANT_WORK1. It is still the unit's state once the list
    // has stopped, because the end of the list sets no other animation.
    ASSERT_TRUE(RunFramesUntil([&] { return soldier->GetAnimState() == 56; }, 12));
    ASSERT_TRUE(RunFramesUntil([&] { return !list->mPlaying; }, 8)) << "not looping: the list ends";
    EXPECT_EQ(soldier->GetAnimState(), 56);

    // One entry with loop set keeps it.
    auto* other = dynamic_cast<cMachineGunAI*>(Unit("guard_2"));
    ASSERT_NE(other, nullptr);
    // StartAnimationForInfantry loops when its last argument is left out, which is why both loop
    // flags are expected below.
    ASSERT_TRUE(Run("self:AddAnimationForInfantry('guard_2', game.ANM_GUN_SIT1); self:StartAnimationForInfantry('guard_2')"));
    cAnimationSequenceSetComponent* single = other->GetAnimationList();
    ASSERT_NE(single, nullptr);
    EXPECT_TRUE(single->mLoop && single->mEntryLooping);
    // Frames are run so that an entry which wrongly ended after its first update would be noticed.
    for (int frame = 0; frame < 3; ++frame)
        RunFrame();
    EXPECT_TRUE(single->mPlaying);
    EXPECT_EQ(other->GetAnimState(), 42);

    // The health change is sent as a message and the list goes during a later frame, hence the
    // wait. The pointer in single is not used past this point.
    other->SendSetHP(0.0f);
    ASSERT_TRUE(RunFramesUntil([&] { return other->GetAnimationList() == nullptr; }, 8)) << "the dead drop the list";
}

// Motion states reach the drivers that take them; the move command works out the inputs.
TEST_F(UnitControlCommands, MotionStatesReachTheDrivers)
{
    cAiUnit* tank = Unit("enemy_tank");
    cAiUnit* heli = Unit("heli_patrol");
    ASSERT_TRUE(tank && heli);
    // GetDriver returns the base type, and the timers and controls read below exist only on these
    // two driver types. The cast gives null for any other driver.
    auto* tankDriver = dynamic_cast<cTankDriver*>(tank->GetDriver());
    auto* heliDriver = dynamic_cast<cHeliDriver*>(heli->GetDriver());
    ASSERT_TRUE(tankDriver && heliDriver);
    Load("function Init(m) end\n");

    ASSERT_TRUE(Run("self:SetUnitCurrentMotionState('enemy_tank', 3, 0.5, 0, 0, 0.25)")) << LastError();
    EXPECT_EQ(tankDriver->GetMotionTimer(), 3.0f);
    EXPECT_EQ(tankDriver->GetMotionThrottle(), 0.5f);

    // Ten times the forward limit away and five times the climb limit below the target, in 10 s.
    const VisVector_cl limits = heliDriver->GetClassMaxVelocity();
    // The target is placed at multiples of these limits. With a limit of zero it would sit on the
    // helicopter itself, and no speed could be measured against it.
    ASSERT_GT(limits.x, 0.0f);
    ASSERT_GT(limits.z, 0.0f);
    const VisVector_cl at = heli->GetPosition();
    const std::string target = "Vision.VisVector_cl(" + std::to_string(at.x + 6.0f * limits.x) + ", " +
                               std::to_string(at.y + 8.0f * limits.x) + ", " + std::to_string(at.z + 5.0f * limits.z) +
                               ")";
    ASSERT_TRUE(Run("self:SetUnitCurrentMotionStateToMove('heli_patrol', " + target + ", 10)")) << LastError();
    // The offsets of 6 and 8 times the forward limit make a flat distance of 10 times that limit,
    // as 6, 8 and 10 form a right triangle. Over 10 seconds this is the full limit, so control 0
    // is 1. The height is 5 times the climb limit, half of it per second, so control 2 is 0.5. The
    // tolerance covers the rounding of the coordinates to text.
    EXPECT_NEAR(heliDriver->GetTimedControl(0), 1.0f, 1e-3f);
    EXPECT_NEAR(heliDriver->GetTimedControl(2), 0.5f, 1e-3f);
    // Control 1 stays exactly zero although the target is off in both x and y.
    EXPECT_EQ(heliDriver->GetTimedControl(1), 0.0f);

    // The player's form drives the driving player's unit.
    cPlayer& player = *MyGameManager::GlobalManager().GetPlayer(0);
    // The player's form names no unit, so the player has to control the tank before the command
    // runs.
    player.SetControlledUnit(tank);
    ASSERT_TRUE(Run("self:SetPlayerCurrentMotionState(2, -1, 0, 0, 0)"));
    EXPECT_EQ(tankDriver->GetMotionTimer(), 2.0f);
    EXPECT_EQ(tankDriver->GetMotionThrottle(), -1.0f);
    player.SetControlledUnit(nullptr);
}

// The meshes of a name join a driver's terrain list and leave it again.
TEST_F(UnitControlCommands, TerrainMeshesJoinAndLeaveADriversList)
{
    cAiUnit* tank = Unit("enemy_tank");
    ASSERT_NE(tank, nullptr);
    cDriver* driver = tank->GetDriver();
    ASSERT_NE(driver, nullptr);
    // The meshes are handed to no one: constructing them is enough for the commands to find them
    // by name. They must stay alive until the last command has run, which the unique pointers
    // ensure.
    auto bridgeA = std::make_unique<VisStaticMeshInstance_cl>("Bridge", nullptr);
    auto bridgeB = std::make_unique<VisStaticMeshInstance_cl>("bridge", nullptr);
    auto ramp = std::make_unique<VisStaticMeshInstance_cl>("Ramp", nullptr);
    Load("function Init(m) end\n");

    ASSERT_TRUE(Run("self:AddUnitTerrainMesh('enemy_tank', 'Bridge')")) << LastError();
    ASSERT_NE(driver->GetTerrainMeshes(), nullptr);
    // Both "Bridge" and "bridge" are found, so names are matched without regard to case.
    EXPECT_EQ(driver->GetTerrainMeshes()->mCount, 2u);
    EXPECT_EQ(driver->GetTerrainFlags(), 1) << "kept ground by default";
    ASSERT_TRUE(Run("self:AddUnitTerrainMesh('enemy_tank', 'Ramp', false)"));
    EXPECT_EQ(driver->GetTerrainMeshes()->mCount, 3u);
    // The flag belongs to the driver and not to a mesh. The last call decides it, even though the
    // bridges were added with the default.
    EXPECT_EQ(driver->GetTerrainFlags(), 0);
    ASSERT_TRUE(Run("self:RemoveUnitTerrainMesh('enemy_tank', 'Bridge')"));
    // Removal by name takes out both bridges, 3 minus 2, and the key below proves that the ramp is
    // the one left.
    ASSERT_EQ(driver->GetTerrainMeshes()->mCount, 1u);
    EXPECT_EQ(driver->GetTerrainMeshes()->mEntries[0].mKey, ramp->GetMeshKey());
    ASSERT_TRUE(Run("self:AddUnitTerrainMesh('enemy_tank', '')"));
    EXPECT_EQ(driver->GetTerrainMeshes()->mCount, 1u) << "an empty name finds no mesh";
    ASSERT_TRUE(Run("self:RemoveUnitTerrainMesh('enemy_tank', 'Ramp')"));
    // The list object remains after its last mesh has gone, so the count can still be read.
    EXPECT_EQ(driver->GetTerrainMeshes()->mCount, 0u);
    // A static member keeps its value between tests, so it is reset here.
    cDriver::sTerrainMeshActor = nullptr;
}

// Outside co-op the second player's unit leaves; the first player takes the other one and
// wears the chosen skin.
TEST_F(UnitControlCommands, PlayerUnitsAndSkinGoToTheFirstPlayer)
{
    cAiUnit* heli = Unit("player_heli");
    cAiUnit* patrol = Unit("heli_patrol");
    ASSERT_TRUE(heli && patrol);
    Load("function Init(m) end\n");
    MyGameManager& game = MyGameManager::GlobalManager();
    // Mode 1 is local co-op, in which the second key's unit would go to the second player and not
    // be removed.
    ASSERT_NE(game.GetPlayerMode(), 1);
    // A copy of the key, because it is spliced into the script text and the command then removes
    // the unit it came from.
    const std::string secondKey = patrol->GetObjectKey();
    // No unit has the key NoFirst. The patrol matches the second key, so the helicopter is the one
    // left for the first player.
    ASSERT_TRUE(Run("self:SetPlayerUnit2('player_heli;heli_patrol', 'NoFirst', '" + secondKey + "')")) << LastError();
    EXPECT_EQ(game.GetPlayer(0)->GetControlledUnit(), heli);
    EXPECT_EQ(game.GetPlayer(0)->GetRole(), 3);
    EXPECT_TRUE(patrol->IsRemoved());

    // Loads the mesh only if the unit has none yet.
    ASSERT_TRUE(heli->GetMesh() || heli->SetMeshFromModelFile()) << "a skin needs the model";
    game.SetSelectedSkin(2);
    ASSERT_TRUE(Run("self:SetPlayerSkin('player_heli')"));
    EXPECT_EQ(heli->GetCustomTextureSkin(), 2);
    // A selection out of range falls back to 0 instead of keeping the earlier 2. ApplyModelSkin
    // below behaves differently: it ignores a bad number and leaves the current skin.
    game.SetSelectedSkin(5);
    EXPECT_EQ(game.GetSelectedSkin(), 0) << "only skins 0 to 2";
    MyGameManager::ApplyModelSkin(heli, 3);
    EXPECT_EQ(heli->GetCustomTextureSkin(), 2) << "a skin past 2 changes nothing";
    game.GetPlayer(0)->SetControlledUnit(nullptr);
}

// Birth is forced only on living, active units that arrive along a path.
TEST_F(UnitControlCommands, BirthIsForcedOnlyOnLivingActiveUnits)
{
    // Three cases for one command: an active unit with a birth path, the same but inactive, and a
    // unit with no birth path at all.
    cAiUnit* active = Unit("guard_1");
    cAiUnit* inactive = Unit("guard_2");
    cAiUnit* none = Unit("guard_3");
    ASSERT_TRUE(active && inactive && none);
    // Paths not in the level: both wait for theirs.
    active->SetBirthPathKey("gate_road");
    inactive->SetBirthPathKey("gate_road");
    active->AddBirthPathComponent();
    inactive->AddBirthPathComponent();
    // Switched off only after its component exists, so activity is the one difference between the
    // first two units.
    inactive->SetActive(false);
    Load("function Init(m) end\n");
    // Units that do not qualify are passed over without failing the script, and the last check
    // shows that none is given a birth component by the command.
    ASSERT_TRUE(Run("self:ForceBirth('guard_1;guard_2;guard_3')")) << LastError();
    ASSERT_NE(active->GetBirthPathComponent(), nullptr);
    EXPECT_TRUE(active->GetBirthPathComponent()->IsForced());
    ASSERT_NE(inactive->GetBirthPathComponent(), nullptr);
    EXPECT_FALSE(inactive->GetBirthPathComponent()->IsForced());
    EXPECT_EQ(none->GetBirthPathComponent(), nullptr);
}

// In local co-op the unit of the second key goes to the second player instead.
TEST_F(UnitControlCommands, InLocalCoopTheSecondKeysUnitGoesToTheSecondPlayer)
{
    cAiUnit* heli = Unit("player_heli");
    cAiUnit* patrol = Unit("heli_patrol");
    ASSERT_TRUE(heli && patrol);
    Load("function Init(m) end\n");
    MyGameManager& game = MyGameManager::GlobalManager();
    // The mode is global, so the old one is kept here and put back at the end.
    const int previousMode = game.GetPlayerMode();
    game.SetCoopMode(1);
    const std::string secondKey = patrol->GetObjectKey();
    // The same command as in the test outside co-op; only the mode differs, and the patrol now
    // survives.
    ASSERT_TRUE(Run("self:SetPlayerUnit2('player_heli;heli_patrol', 'NoFirst', '" + secondKey + "')")) << LastError();
    EXPECT_EQ(game.GetPlayer(0)->GetControlledUnit(), heli);
    EXPECT_EQ(game.GetPlayer(1)->GetControlledUnit(), patrol);
    EXPECT_EQ(game.GetPlayer(1)->GetRole(), 3);
    EXPECT_FALSE(patrol->IsRemoved());
    // A unit that also has the first key stays with the first player.
    ASSERT_TRUE(Run("self:SetPlayerUnit2('heli_patrol', '" + secondKey + "', '" + secondKey + "')"));
    // The patrol matches both keys and the first one wins, so it moves to the first player and
    // takes the helicopter's place.
    EXPECT_EQ(game.GetPlayer(0)->GetControlledUnit(), patrol);
    // Both players outlive the test, so neither may keep a pointer to one of its units.
    game.GetPlayer(0)->SetControlledUnit(nullptr);
    game.GetPlayer(1)->SetControlledUnit(nullptr);
    game.SetCoopMode(previousMode);
}
