// The script's level settings: flight-limit checks, water, level words, score values, reverb,
// the ground-hit material, tree waving, objective markers and the commands kept as no-ops.
#include "commands/cMissionCommandsFixture.h"

#include "audio/cSoundManager.h"
#include "entities/cRefTargetEntity.h"
#include "states/cSplitScreenState.h"
#include "physics/EffectEnums.h"
#include "render/TreeWave.h"
#include "ui/cGuiOverlay.h"
#include "ui/cPlayerHud.h"
#include "weapons/GroundHitMaterial.h"
#include "weapons/cWeapon.h"

#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// The result is a reference, not a copy, so a test that needs a marker's old position must keep
// the numbers itself before the next command. Neither index is checked here, and the player and
// its HUD must exist.
const cPlayerHud::cMarker& HudMarker(int player, int slot)
{
    return MyGameManager::GlobalManager().GetPlayer(player)->GetHud()->GetMarker(slot);
}

// The outpost's pines bent around its first, which stands in for a unit flying there.
int TreesWavedAroundPine1()
{
    // The scan ends at the first reference target keyed "Pine1" and returns what TreeWave_Apply
    // gives for it. That number depends on the radius the script set just before, which is how the
    // two SetTreeWaveRadius rows are told apart.
    for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
        if (auto* pine = dynamic_cast<cRefTargetEntity*>(Vision::Game().GetEntity(i));
            pine && std::string(pine->GetEntityKey()) == "Pine1")
            return TreeWave_Apply(pine, 0.0f);
    // With no such pine, -1 fails both the "== 2" and the "> 2" check, so a changed level can't
    // pass by accident.
    return -1;
}

// Finds an entity by its exact object key, case included, and gives the first match or nullptr.
// Entities that are no cBaseEntity are passed over, and so are those without a key, since strcmp
// can't take a null.
const VisBaseEntity_cl* ByObjectKey(const char* key)
{
    for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
        if (const auto* entity = dynamic_cast<const cBaseEntity*>(Vision::Game().GetEntity(i)))
            if (entity->GetObjectKey() && std::strcmp(entity->GetObjectKey(), key) == 0)
                return entity;
    return nullptr;
}

// Each weapon's reload timer and heat, primary groups first, as far as the unit has them.
std::vector<float> WeaponReloads(const cAiUnit* unit)
{
    std::vector<float> timers;
    // Tries 2 x 4 x 4 = 32 places. An empty place adds nothing, so the list holds two numbers per
    // weapon found, and two lists compare place by place as long as the unit keeps the same
    // weapons.
    for (bool primary : {true, false})
        for (int group = 0; group < 4; ++group)
            for (int index = 0; index < 4; ++index)
                if (const cWeapon* weapon = unit->GetWeapon(primary, group, index))
                {
                    // -1 stands for "not reloading", which keeps it apart from a reload whose
                    // timer has just reached 0.
                    timers.push_back(weapon->IsInReload() ? weapon->GetReloadTimer() : -1.0f);
                    timers.push_back(weapon->GetHeat());
                }
    return timers;
}

// Where a marker points at an entity: its body when it has one.
VisVector_cl MarkedPosition(const cPhysXEntity& entity)
{
    // The marker checks compare against this with no height added; a test adds the set's own
    // height to z itself.
    return entity.GetActor() ? entity.GetPhysicsPosition() : entity.GetPosition();
}
}

// Each command through the script, with what it leaves behind.
TEST_F(MissionCommands, LevelSettingsThroughTheScript)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    cMission& mission = Mission();
    // The GetDifficulty row expects to read this 3 back as text; the end of the test replaces it.
    mission.mDifficulty = 3;
    // What the commands kept for old scripts must leave as it is.
    const cAiUnit* gunship = Unit("player_heli");
    ASSERT_NE(gunship, nullptr);
    // Timers and heat are compared exactly later on, which works because this test plays no frame
    // between here and the ReloadPlayerWeapons row.
    const std::vector<float> reloadsBefore = WeaponReloads(gunship);
    // Two empty lists would be equal too, and the ReloadPlayerWeapons row would then prove
    // nothing.
    ASSERT_FALSE(reloadsBefore.empty());
    const VisBaseEntity_cl* warehouse = ByObjectKey("Warehouse");
    ASSERT_NE(warehouse, nullptr);
    const std::string warehouseModel = warehouse->GetModelFileName();
    ASSERT_FALSE(warehouseModel.empty());
    // Model and visibility are both kept, because meshes could be removed either by swapping the
    // model or by hiding the entity.
    const uint32_t warehouseShown = warehouse->GetVisibleBitmask();
    const cGuiOverlay* overlay = cGuiOverlay::Instance();
    ASSERT_NE(overlay, nullptr);
    // A count taken before the first row, so that lines already on the overlay don't disturb the
    // DebugMessage check.
    const int debugLinesBefore = overlay->GetDebugMessageCount();
    struct cCase
    {
        const char* code;
        // Run after the code, with the test's locals captured by reference, so it sees the state
        // the command left rather than the state when the table was built.
        std::function<bool()> holds;
    };
    // The rows run in order and lean on each other. The first three also check that the next flag
    // is still on, so switching one check off must not touch its neighbour. The materials 99 and
    // -1 must leave the em_Sand of the row before them. 'savanna' must read climate 1 although
    // 'highland' has just left 2, so an unlisted climate word may not simply keep the old value.
    const cCase cases[] = {
        {"self:CheckLevelBorder(false)", [&] { return !game.mCheckLevelBorder && game.mCheckMaxHeight; }},
        {"self:CheckMaxHeight(false)", [&] { return !game.mCheckMaxHeight && game.mCheckWaterHeight; }},
        {"self:CheckWaterHeight(false)", [&] { return !game.mCheckWaterHeight && game.mCheckTerrainAvoidance; }},
        {"self:CheckTerrainAvoidance(false)", [&] { return !game.mCheckTerrainAvoidance; }},
        {"self:CheckMaxHeight(true)", [&] { return game.mCheckMaxHeight; }},
        {"result = self:GetDifficulty()", [] { return Global("result") == "3"; }},
        {"self:SetWaterHeight(12.5)", [&] { return mission.GetWaterHeight() == 12.5f && mission.mWaterHeightValid; }},
        // The surface is looked up again by the new name; the outpost has no "Lake", so its
        // first surface, the pond at height 0, stands in.
        {"self:SetWaterName('Lake')",
         [&] { return mission.GetWaterName() == "Lake" && mission.mWaterHeightValid && mission.GetWaterHeight() == 0.0f; }},
        {"self:SetWaterHeight(12.5) self:SetWaterName('pond')",
         [&] { return mission.GetWaterName() == "pond" && mission.GetWaterHeight() == 0.0f; }},
        {"self:SetLevelParameters('night', 'jungle')",
         [&] { return mission.GetLevelDaytime() == 0 && mission.GetLevelClimate() == 1; }},
        {"self:SetLevelParameters('noon', 'highland')",
         [&] { return mission.GetLevelDaytime() == 0 && mission.GetLevelClimate() == 2; }},
        {"self:SetLevelParameters('day', 'savanna')",
         [&] { return mission.GetLevelDaytime() == 1 && mission.GetLevelClimate() == 1; }},
        {"self:SetReverb('Cave')", [] { return std::string(GetSoundManager()->GetReverbName()) == "Cave"; }},
        {"self:SetReverb()", [] { return std::string(GetSoundManager()->GetReverbName()).empty(); }},
        {"self:SetReverb('Hall') self:SetReverb(nil)", [] { return GetSoundManager()->GetReverbName()[0] == '\0'; }},
        // Pine4 stands 60 from Pine1, the next pines 150 and more.
        {"self:SetTreeWaveRadius(100)", [] { return TreesWavedAroundPine1() == 2; }},
        {"self:SetTreeWaveRadius()", [] { return TreesWavedAroundPine1() > 2; }},
        {"self:SetGroundHitMaterial(game.em_Sand)", [] { return GetGroundHitMaterial() == em_Sand; }},
        {"self:SetGroundHitMaterial(99)", [] { return GetGroundHitMaterial() == em_Sand; }},
        {"self:SetGroundHitMaterial(-1)", [] { return GetGroundHitMaterial() == em_Sand; }},
        {"self:EnableMeshUnloadingForActionAreas(true)", [&] { return mission.IsMeshUnloadingForActionAreas(); }},
        // Kept for old scripts: the arguments are checked and nothing changes.
        {"self:SaveCheckpoint(7)", [] { return cMission::GetCurrentCheckpoint() != 7; }},
        {"self:ReloadPlayerWeapons()", [&] { return WeaponReloads(gunship) == reloadsBefore; }},
        {"self:RemoveBuildingMeshes('Warehouse', true, false)",
         [&] { return warehouse->GetModelFileName() == warehouseModel && warehouse->GetVisibleBitmask() == warehouseShown; }},
        {"self:DebugMessage('hello') self:DebugMessage(5)",
         [&] { return overlay->GetDebugMessageCount() == debugLinesBefore; }},
    };
    for (const cCase& c : cases)
    {
        // A script error ends the test, since later rows build on what this one leaves. A failed
        // check below only reports, and the next row still runs.
        ASSERT_TRUE(Run(c.code)) << c.code << ": " << LastError();
        EXPECT_TRUE(c.holds()) << c.code;
    }
    // A level start sets back what belongs to the level.
    mission.StartLevelSettings();
    // The rows left unloading switched on and the material at em_Sand, so both of these values
    // show a real reset.
    EXPECT_FALSE(mission.IsMeshUnloadingForActionAreas());
    EXPECT_EQ(GetGroundHitMaterial(), em_Ground);
    // The rows left three of the four flight checks switched off in the game manager, which is
    // shared beyond the mission's own settings.
    game.ResetMissionChecks();
    mission.mDifficulty = 2;
}

// Bad calls must raise a script error with a fixed text. The counts and positions in these texts
// include the object before the colon: DebugMessage() has "got 1", and the first written argument
// is "arg 2". A command with several forms names no position; it lists its prototypes instead.
TEST_F(MissionCommands, LevelSettingsRefuseWrongArguments)
{
    struct cError
    {
        const char* code;
        const char* error;
    };
    // In RemoveBuildingMeshes('x', 1, true) the 1 is the third argument counting self, hence "arg
    // 3". A number is not taken for a bool, nor a string for an enum value.
    const cError errors[] = {
        {"self:ReloadPlayerWeapons(1)", "Error in ReloadPlayerWeapons expected 1..1 args, got 2"},
        {"self:DebugMessage()", "Error in DebugMessage expected 2..2 args, got 1"},
        {"self:CheckMaxHeight(1)", "Error in CheckMaxHeight (arg 2), expected 'bool const' got 'number'"},
        {"self:SetWaterHeight('deep')", "Error in SetWaterHeight (arg 2), expected 'float' got 'string'"},
        {"self:SetGroundHitMaterial('sand')", "Error in SetGroundHitMaterial (arg 2), expected 'eMaterial const' got 'string'"},
        {"self:SaveCheckpoint(true)", "Error in SaveCheckpoint (arg 2), expected 'int' got 'boolean'"},
        {"self:RemoveBuildingMeshes('x', 1, true)", "Error in RemoveBuildingMeshes (arg 3), expected 'bool const' got 'number'"},
        {"self:SetTreeWaveRadius('far')",
         "Wrong arguments for overloaded function 'cMission_SetTreeWaveRadius'\n  Possible C/C++ prototypes are:\n"
         "    SetTreeWaveRadius(cMission *,float const)\n    SetTreeWaveRadius(cMission *)\n"},
        {"self:SetReverb(1, 2)", "Wrong arguments for overloaded function 'cMission_SetReverb'"},
        {"self:AddMarkerToObjective('Root', 'enemy', 'Warehouse')",
         "AddMarkerToObjective(cMission *,char const *,eObjectiveType,char const *,float const)"},
    };
    for (const cError& e : errors)
    {
        EXPECT_FALSE(Run(e.code)) << e.code;
        // A row needs to hold only a part of the message. The AddMarkerToObjective row uses this
        // to look for the four-argument prototype alone, wherever it stands in the list.
        EXPECT_NE(LastError().find(e.error), std::string::npos) << e.code << ": " << LastError();
    }
}

// Under water: a living named entity below the water height; the dead and the unknown never.
TEST_F(MissionCommands, UnderWaterAsksForALivingEntityBelowTheSurface)
{
    cMission& mission = Mission();
    // The water is set relative to the guard's own height, 1 below and 1 above, so the rows hold
    // wherever the level places him. The rows play no frame, so he doesn't move meanwhile.
    const float guardZ = Unit("guard_1")->GetPosition().z;
    struct cCase
    {
        float water;
        const char* names;
        bool under;
    };
    // One living match below the surface is enough: "nobody;guard_1" counts although its first
    // name finds nothing. The last row shows that with no water at all even two living guards are
    // not under it.
    const cCase cases[] = {
        {guardZ - 1.0f, "guard_1", false},
        {guardZ + 1.0f, "guard_1", true},
        {guardZ + 1.0f, "nobody;guard_1", true},
        {guardZ + 1.0f, "nobody", false},
        {guardZ + 1.0f, "", false},
        {cMission::NO_WATER_HEIGHT, "guard_1;guard_2", false},
    };
    for (const cCase& c : cases)
    {
        // NO_WATER_HEIGHT is accepted as a height like the others, unlike the NaN tried after the
        // loop.
        ASSERT_TRUE(mission.SetWaterHeight(c.water));
        EXPECT_EQ(mission.IsUnderWater(c.names), c.under) << c.names << " under " << c.water;
    }
    EXPECT_FALSE(mission.SetWaterHeight(std::nanf(""))) << "a height that is not a number is refused";
    // Far above the guards, so from here on only being alive decides the answer.
    ASSERT_TRUE(mission.SetWaterHeight(100000.0f));
    cAiUnit* guard = Unit("guard_1");
    SendKill(*guard, false, 0.0f);
    // The kill takes effect while frames run, so the test allows up to four before it asks again.
    ASSERT_TRUE(RunFramesUntil([guard] { return !guard->IsAlive(); }, 4));
    EXPECT_FALSE(mission.IsUnderWater("guard_1")) << "the dead count for nothing";
    // guard_2 still lives, so a dead entity in the list is passed over without ending the search.
    EXPECT_TRUE(mission.IsUnderWater("guard_1;guard_2"));
    // Both fields are written directly: setting a height through the command also marks it valid,
    // as the first test checks, and here the mission must be left with no valid height.
    mission.mWaterHeight = cMission::NO_WATER_HEIGHT;
    mission.mWaterHeightValid = false;
}

// Both commands take names that may stand for several entities. The score goes to each guard that
// shares a name, and tree waving keeps a list of limited size whose count is followed here through
// adding, repeating, overflowing and removing.
TEST_F(MissionCommands, ScoreValuesAndTreeWavingGoToEveryNamedEntity)
{
    ASSERT_TRUE(Run("self:SetScoreValue('OutpostGuard', 250)")) << LastError();
    for (const char* guard : {"guard_1", "guard_2", "guard_3", "guard_4"})
        EXPECT_FLOAT_EQ(Unit(guard)->GetScoreValue(), 250.0f) << guard;
    // A soldier outside the named group shows that the value wasn't given to everyone.
    EXPECT_NE(Unit("squad_1")->GetScoreValue(), 250.0f);

    cSplitScreenState* play = cSplitScreenState::Instance();
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(Run("self:SetEnableTreeWave('heli_patrol;heli_circler', true)"));
    ASSERT_EQ(play->GetTreeWaveCount(), 2);
    ASSERT_TRUE(Run("self:SetEnableTreeWave('heli_patrol', true)"));
    EXPECT_EQ(play->GetTreeWaveCount(), 2) << "an entity listed once";
    // The list holds eight: the ninth and later are left out with a warning.
    ASSERT_TRUE(Run("self:SetEnableTreeWave('OutpostGuard;SquadSoldier;villager_1;villager_2;enemy_tank', true)"));
    // The two helicopters and four guards make six, so two soldiers fill the list to eight. The
    // villagers and the tank come too late, which the counts below confirm.
    EXPECT_EQ(play->GetTreeWaveCount(), cSplitScreenState::TREE_WAVE_CAPACITY);
    ASSERT_TRUE(Run("self:SetEnableTreeWave('heli_patrol;OutpostGuard', false)"));
    // 8 less heli_patrol and the four guards leaves 3: heli_circler and two soldiers.
    EXPECT_EQ(play->GetTreeWaveCount(), 3);
    // Looks through each remaining row, so the test doesn't depend on how the list closes up after
    // a removal.
    for (int row = 0; row < play->GetTreeWaveCount(); ++row)
        EXPECT_NE(play->GetTreeWaveHandle(row).Get(), Unit("heli_patrol"));
    ASSERT_TRUE(Run("self:SetEnableTreeWave('heli_circler;SquadSoldier', false)"));
    // Reaching 0 by naming only heli_circler and the soldiers proves that nothing else had got in.
    EXPECT_EQ(play->GetTreeWaveCount(), 0);
}

// The markers of the exclusive root's tree: one slot per marker set that finds something
// in reach, nearest to the player first, the root before its children; an inactive record
// hides its whole tree.
TEST_F(MissionCommands, ObjectiveMarkersShowTheExclusiveRootsTree)
{
    ASSERT_TRUE(Run("self:RegisterObjective('Root', 0, 0, true) self:RegisterObjective('Child', 0, 0, false)"
                    "self:RegisterObjective('Grandchild', 0, 0, false)"
                    "self:SetObjectiveParent('Child', 'Root') self:SetObjectiveParent('Grandchild', 'Child')"
                    "self:SetObjectiveState('Root', game.os_Active) self:SetObjectiveState('Child', game.os_Active)"
                    "self:SetObjectiveState('Grandchild', game.os_Completed)"))
        << LastError();
    // The first and last calls leave the height out. The last also names an objective that was not
    // registered: it raises no error, and the count of three records below shows that it adds
    // none.
    ASSERT_TRUE(Run("self:AddMarkerToObjective('Root', game.OT_FRIENDLY, 'Warehouse')"
                    "self:AddMarkerToObjective('Root', game.OT_ENEMY, 'nothing by this key', 10)"
                    "self:AddMarkerToObjective('Child', game.OT_ENEMY, 'OutpostGuard', 50)"
                    "self:AddMarkerToObjective('Grandchild', game.OT_NEUTRAL, 'Crate', 5)"
                    "self:AddMarkerToObjective('Nobody', game.OT_ENEMY, 'Crate')"))
        << LastError();
    const std::vector<cObjective>& objectives = Mission().GetObjectives();
    ASSERT_EQ(objectives.size(), 3u);
    ASSERT_EQ(objectives[0].mMarkers.size(), 2u);
    EXPECT_TRUE(objectives[0].mMarkers[1].mEntities.empty()) << "a key that finds nothing still adds its set";
    EXPECT_FLOAT_EQ(objectives[0].mMarkers[0].mHeight, 0.0f);
    EXPECT_EQ(objectives[1].mMarkers[0].mEntities.size(), 4u);
    EXPECT_EQ(objectives[2].mMarkers[0].mEntities.size(), 2u);

    // Picking the root is what fills the HUD slots, so the test gives this command again after
    // each change it wants to see.
    ASSERT_TRUE(Run("self:SetExclusiveRootObjective('Root')"));
    // Player 1 flies from the airfield in the south-west: guard_4 is the nearest guard.
    const VisVector_cl guardAt = MarkedPosition(*Unit("guard_4"));
    const auto* warehouse = dynamic_cast<const cPhysXEntity*>(Mission().FindEntity("Warehouse"));
    ASSERT_NE(warehouse, nullptr);
    const VisVector_cl warehouseAt = MarkedPosition(*warehouse);
    for (int player = 0; player < 2; ++player)
    {
        // Root has two marker sets, but the one without entities takes no slot. So slot 0 is the
        // warehouse, slot 1 goes straight to Child's guard and slot 2 to Grandchild's crate.
        EXPECT_EQ(HudMarker(player, 0).mType, OT_FRIENDLY);
        EXPECT_FLOAT_EQ(HudMarker(player, 0).mPosition[0], warehouseAt.x);
        EXPECT_FLOAT_EQ(HudMarker(player, 0).mPosition[2], warehouseAt.z);
        EXPECT_EQ(HudMarker(player, 1).mType, OT_ENEMY);
        EXPECT_FLOAT_EQ(HudMarker(player, 1).mPosition[0], guardAt.x);
        EXPECT_FLOAT_EQ(HudMarker(player, 1).mPosition[1], guardAt.y);
        // The set's height of 50 is added to z only; the warehouse set has height 0 and keeps its
        // z.
        EXPECT_FLOAT_EQ(HudMarker(player, 1).mPosition[2], guardAt.z + 50.0f);
        EXPECT_EQ(HudMarker(player, 2).mType, OT_NEUTRAL) << "a completed record still shows";
        // Type 0 marks an unused slot, here the first one after the three sets that found
        // something.
        EXPECT_EQ(HudMarker(player, 3).mType, 0);
    }
    // The guard falls: the next nearest takes its place. The child is switched off: its tree goes.
    cAiUnit* nearest = Unit("guard_4");
    SendKill(*nearest, false, 0.0f);
    ASSERT_TRUE(RunFramesUntil([nearest] { return !nearest->IsAlive(); }, 4));
    ASSERT_TRUE(Run("self:SetExclusiveRootObjective('Root')"));
    // A differing x is enough to show that another guard was chosen, without fixing which one.
    EXPECT_NE(HudMarker(0, 1).mPosition[0], guardAt.x);
    EXPECT_EQ(HudMarker(0, 1).mType, OT_ENEMY);
    ASSERT_TRUE(Run("self:SetObjectiveState('Child', game.os_Inactive) self:SetExclusiveRootObjective('Root')"));
    EXPECT_EQ(HudMarker(0, 0).mType, OT_FRIENDLY);
    // Grandchild is still completed, yet its slot empties too, because its parent is inactive.
    // Root's own marker stays in slot 0.
    EXPECT_EQ(HudMarker(0, 1).mType, 0);
    EXPECT_EQ(HudMarker(0, 2).mType, 0);
    ASSERT_TRUE(Run("self:SetExclusiveRootObjective('')"));
    EXPECT_EQ(HudMarker(0, 0).mType, 0) << "no root shows nothing";
}

// The checkpoint keeps the shot counters of the driving player, then of the other one.
TEST_F(MissionCommands, TheCheckpointKeepsBothPlayersShotCounters)
{
    // Four different numbers, so a swapped player or a swapped weapon in the copy would show up.
    Player(0).GetStatistics().mMachineGunBulletsShot = 120;
    Player(0).GetStatistics().mRocketsShot = 7;
    Player(1).GetStatistics().mMachineGunBulletsShot = 30;
    Player(1).GetStatistics().mRocketsShot = 2;
    ASSERT_TRUE(Run("self:SetCheckpoint(2)")) << LastError();
    const cMission::cCheckpointCopy& copy = Mission().GetCheckpointCopy();
    // The first index is the player, with the driving one in row 0; the second is 0 for
    // machine-gun bullets and 1 for rockets.
    EXPECT_EQ(copy.mAmmo[0][0], 120);
    EXPECT_EQ(copy.mAmmo[0][1], 7);
    EXPECT_EQ(copy.mAmmo[1][0], 30);
    EXPECT_EQ(copy.mAmmo[1][1], 2);
}
