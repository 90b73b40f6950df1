// The script's environment, game-mode and flow commands on the outpost: view distance,
// collections, terrain sectors, effect names, game speed and pause, teams and the rest.
#include "commands/cMissionCommandsFixture.h"

#include "ai/units/TeamRelations.h"
#include "ai/nav/cAiArea.h"
#include "ai/ground/cRailLinks.h"
#include "ai/units/cUnitRegistry.h"
#include "core/iGameAppFrame.h"
#include "entities/PendingDestruction.h"
#include "entities/cBaseEntity.h"
#include "msggen/msGenPlayerRocketHitEvent.h"
#include "msggen/msGenSetPlayerActionArea.h"

#include "Vision/VTerrainSectorManager.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisLightSource_cl.h"
#include "Vision/VisParticleGroupManager_cl.h"
#include "Vision/VisPath_cl.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisRendererNode_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/VisionApp_cl.h"

#include <algorithm>
#include <limits>

namespace
{
// The program's frame as the plug-in reads it: only the pause flag matters here.
class cPausableApp : public VisionApp_cl, public iGameAppFrame
{
public:
    bool& GamePaused() override { return mPaused; }
    uint32_t& PlayStepCount() override { return mSteps; }
    bool& QuitRequested() override { return mQuit; }
    bool& ClampFrameTime() override { return mClamp; }
    bool mPaused = false;
    uint32_t mSteps = 0;
    bool mQuit = false;
    bool mClamp = true;
};
}

// With a view-distance scale of 0.5, 4000 gives a far plane of 2000 in every render
// context, on every entity and in the fade of every light but the sun.
TEST_F(MissionCommands, FarClipReachesEveryContextEntityAndLight)
{
    VisRenderContext_cl second;
    VisRendererNode_cl splitNode;
    VisRendererNode_cl::SetRendererNode(3, &splitNode);
    VisLightSource_cl* ranged = Vision::Game().CreateLight(VisVector_cl(0, 0, 100), 1, 300.0f);
    VisLightSource_cl* flat = Vision::Game().CreateLight(VisVector_cl(0, 0, 100), 1, 300.0f);
    ASSERT_TRUE(ranged && flat);
    VisScene_cl::Get().AddLight(ranged);
    VisScene_cl::Get().AddLight(flat);
    ranged->SetFadeDistances(500.0f, 1000.0f);
    flat->SetFadeDistances(1000.0f, 1000.0f);
    VisLightSource_cl* sun = VisScene_cl::Get().SearchLightSource("Sunlight");
    ASSERT_NE(sun, nullptr);
    const float sunFar = sun->GetFadeFar();
    const float nearClip = VisRenderContext_cl::GetMainRenderContext()->GetNearClip();

    Mission().SetFarClipScale(0.5f);
    ASSERT_TRUE(Run("self:SetFarClip(4000)")) << LastError();
    ASSERT_GE(VisRenderContext_cl::GetContextCount(), 2);
    for (int i = 0; i < VisRenderContext_cl::GetContextCount(); ++i)
    {
        EXPECT_FLOAT_EQ(VisRenderContext_cl::GetContext(i)->GetFarClip(), 2000.0f) << "context " << i;
        EXPECT_FLOAT_EQ(VisRenderContext_cl::GetContext(i)->GetNearClip(), nearClip) << "context " << i;
    }
    EXPECT_FLOAT_EQ(Mission().mFarClipDistance, 2000.0f);
    EXPECT_FLOAT_EQ(VisRendererNode_cl::GetRendererNode(0)->GetFarClip(), 2000.0f);
    EXPECT_FLOAT_EQ(splitNode.GetFarClip(), 2000.0f);
    EXPECT_FLOAT_EQ(splitNode.GetNearClip(), nearClip);
    VisRendererNode_cl::SetRendererNode(3, nullptr);
    EXPECT_FLOAT_EQ(ranged->GetFadeNear(), 1000.0f);
    EXPECT_FLOAT_EQ(ranged->GetFadeFar(), 2000.0f);
    EXPECT_FLOAT_EQ(flat->GetFadeNear(), 2000.0f);
    EXPECT_FLOAT_EQ(flat->GetFadeFar(), 2000.0f);
    EXPECT_FLOAT_EQ(sun->GetFadeFar(), sunFar) << "a directional light keeps its fade";
    int entities = 0;
    for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
        if (const auto* entity = dynamic_cast<const cPhysXEntity*>(Vision::Game().GetEntity(i)))
        {
            EXPECT_FLOAT_EQ(entity->GetFarClipDistance(), 2000.0f) << entity->GetObjectKey();
            ++entities;
        }
    EXPECT_GT(entities, 40);

    // A distance that gives no view changes nothing.
    for (const char* bad : {"0", "-10", "-1/0", "0/0"})
    {
        ASSERT_TRUE(Run(std::string("self:SetFarClip(") + bad + ")")) << bad;
        EXPECT_FLOAT_EQ(VisRenderContext_cl::GetMainRenderContext()->GetFarClip(), 2000.0f) << bad;
    }
    Mission().SetFarClipScale(1.0f);
}

// Collections by key; an index below 0 or at or past the count answers nil.
TEST_F(MissionCommands, CollectedLightsAndEffectsAnswerNilOutsideTheList)
{
    for (int i = 0; i < 3; ++i)
    {
        VisLightSource_cl* light = Vision::Game().CreateLight(VisVector_cl(10.0f * i, 0, 100), 1, 300.0f);
        ASSERT_NE(light, nullptr);
        light->SetObjectKey(i < 2 ? "YardLamp" : "OtherLamp");
        VisScene_cl::Get().AddLight(light);
    }
    ASSERT_TRUE(Run("lamps = self:CollectLights('YardLamp')")) << LastError();
    EXPECT_EQ(Global("lamps"), "2");
    const char* cases[][2] = {
        {"self:GetLightFromList(0) ~= nil", "true"},
        {"self:GetLightFromList(1) ~= nil", "true"},
        {"self:GetLightFromList(2)", "nil"},
        {"self:GetLightFromList(-1)", "nil"},
        {"self:GetLightFromList(-2147483648)", "nil"},
        {"self:GetLightFromList(1e12)", "nil"},
        {"self:GetParticleFromList(0)", "nil"},
        {"self:GetParticleFromList(-1)", "nil"},
        {"self:CollectParticles('none such')", "0"},
        {"self:CollectLights('')", "0"},
        {"swig_type(self:GetLightFromList(0))", "VisLightSource_cl *"},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(Run(std::string("lamps = self:CollectLights('YardLamp') result = ") + c[0])) << c[0] << LastError();
        EXPECT_EQ(Global("result"), c[1]) << c[0];
    }
    ASSERT_TRUE(Run("self:EnableLight('YardLamp', false)"));
    ASSERT_EQ(Mission().CollectLights("YardLamp"), 2);
    EXPECT_FALSE(Mission().GetLightFromList(0)->IsVisible());
    EXPECT_FALSE(Mission().GetLightFromList(1)->IsVisible());
    ASSERT_EQ(Mission().CollectLights("OtherLamp"), 1);
    EXPECT_TRUE(Mission().GetLightFromList(0)->IsVisible());
}

// Effect names from a script stay under the data roots: a climb out or an absolute name is
// refused with a warning and nothing is requested.
TEST_F(MissionCommands, PrecacheEffectRefusesNamesOutsideTheDataRoots)
{
    struct cCase
    {
        std::string code;
        bool taken;
    };
    const cCase cases[] = {
        {"self:PrecacheEffect('data\\\\effect\\\\train_smoke.xml')", true},
        {"self:PrecacheEffect('..\\\\..\\\\etc\\\\passwd')", false},
        {"self:PrecacheEffect('data/effect/../../../x.xml')", false},
        {"self:PrecacheEffect('/etc/passwd')", false},
        {"self:PrecacheEffect('C:\\\\boot.ini')", false},
        {"self:PrecacheEffect('fire.xml\\0/../../x')", false},
        {"self:PrecacheEffect(string.rep('a', 256))", false},
        {"self:PrecacheEffect('')", false},
    };
    for (const cCase& c : cases)
    {
        const int before = Mission().GetPrecacheCount();
        ASSERT_TRUE(Run(c.code)) << c.code << ": " << LastError();
        EXPECT_EQ(Mission().GetPrecacheCount() - before, c.taken ? 1 : 0) << c.code;
    }
    EXPECT_FALSE(Mission().PrecacheEffect("a\0b", 3));
    EXPECT_TRUE(Mission().PrecacheEffect("fire.xml", 8));
}

// The level's load uses every sector; later, radius 0 uses only the sector under the
// position, and at the terrain's corner the square is cut.
TEST_F(MissionCommands, TerrainSectorsAreUsedInASquareCutAtTheEdges)
{
    auto* terrain = const_cast<VTerrainSectorManager*>(VisScene_cl::Get().GetTerrain());
    ASSERT_NE(terrain, nullptr);
    ASSERT_GE(terrain->GetSectorCountX(), 2);
    ASSERT_GE(terrain->GetSectorCountY(), 2);
    const int all = terrain->GetSectorCountX() * terrain->GetSectorCountY();
    EXPECT_EQ(terrain->GetLoadedSectorCount(), all) << "the level's load uses every sector";
    const auto usedNow = [&] {
        const uint32_t now = StepCount();
        int count = 0;
        for (int y = 0; y < terrain->GetSectorCountY(); ++y)
            for (int x = 0; x < terrain->GetSectorCountX(); ++x)
                count += terrain->GetSectorLastUse(x, y) == now ? 1 : 0;
        return count;
    };
    RunFrame();
    ASSERT_EQ(usedNow(), 0);
    const float size = terrain->GetSectorSize();
    const VisVector_cl corner(terrain->GetOriginX() + 0.5f * size, terrain->GetOriginY() + 0.5f * size, 0.0f);
    Mission().LoadTerrainSectors(corner, 0);
    EXPECT_EQ(usedNow(), 1);
    EXPECT_EQ(terrain->GetSectorLastUse(0, 0), StepCount());
    RunFrame();
    Mission().LoadTerrainSectors(corner, 1);
    EXPECT_EQ(usedNow(), 4) << "a 3 x 3 square cut to 2 x 2 at the corner";
    EXPECT_EQ(terrain->GetSectorLastUse(1, 1), StepCount());
    RunFrame();
    Mission().LoadTerrainSectors(corner, 2147483647);   // a hostile radius costs one pass of the grid
    EXPECT_EQ(usedNow(), all);
    RunFrame();
    Mission().LoadTerrainSectors(VisVector_cl(1e9f, 1e9f, 0.0f), 3);   // off the terrain: nothing
    Mission().LoadTerrainSectors(corner, -1);
    EXPECT_EQ(usedNow(), 0);
    ASSERT_TRUE(Run("self:LoadTerrainSectors(Vision.VisVector_cl(0, 0, 0))")) << LastError();
    EXPECT_EQ(terrain->GetLoadedSectorCount(), all);
}

// Factor above 0 sets the game's speed; 0 pauses a running game and resumes a paused one.
TEST_F(MissionCommands, GameSpeedZeroSwitchesThePause)
{
    cPausableApp app;
    IVisApp_cl* previous = Vision::GetApplication();
    Vision::SetApplication(&app);
    ASSERT_TRUE(Run("self:SetGameSpeedMultiplier(0.5)"));
    EXPECT_FLOAT_EQ(MyGameManager::GlobalManager().GetGameSpeedMultiplier(), 0.5f);
    EXPECT_FLOAT_EQ(VisParticleGroupManager_cl::GlobalManager().GetTimeScale(), 0.5f);
    EXPECT_FALSE(app.mPaused);
    ASSERT_TRUE(Run("self:SetGameSpeedMultiplier(0)"));
    EXPECT_TRUE(app.mPaused);
    EXPECT_TRUE(cMission::IsGamePaused());
    ASSERT_TRUE(Run("self:SetGameSpeedMultiplier(-3)"));
    EXPECT_FALSE(app.mPaused) << "a second switch resumes";
    Mission().SetGameSpeedMultiplier(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(app.mPaused) << "not a number changes nothing";
    EXPECT_FLOAT_EQ(MyGameManager::GlobalManager().GetGameSpeedMultiplier(), 0.5f);
    Mission().SetGameSpeedMultiplier(1.0f);
    Vision::SetApplication(previous);
}

// Game mode, host queries, script state, teams, areas and the checkpoint through the script.
TEST_F(MissionCommands, FlowCommandsThroughTheScript)
{
    struct cCase
    {
        const char* code;
        const char* result;
    };
    const cCase cases[] = {
        {"self:SetGameMode('COOP') result = self:IsCoop()", "true"},
        {"self:SetGameMode('coop') result = self:IsCoop()", "true"},     // unknown word: unchanged
        {"self:SetGameMode('SINGLE') result = self:IsCoop()", "false"},
        {"result = self:IsHost()", "true"},
        {"result = self:IsSinglePlayer()", "true"},
        {"self:SetEnableBrokenControl(true) result = self:IsEnabledBrokenControl()", "true"},
        {"result = swig_type(self:FindArea('GuardPost'))", "cAiArea *"},
        {"result = self:FindArea('guard_1')", "nil"},       // a unit's name is no area
        {"result = self:FindArea('OutpostGuard')", "nil"},
        {"result = self:FindArea('')", "nil"},
        {"local p = self:GetPathFirstPos('GuardPost') result = p.x .. ',' .. p.y", "2100,2100"},
        {"local p = self:GetPathFirstPos('nothing') result = p.x .. ',' .. p.z", "0,0"},
        // A path area answers its path's start, not its own place.
        {"local p = self:GetPathFirstPos('PatrolCorridor') result = p.x .. ',' .. p.y .. ',' .. p.z", "-1150,-1250,200"},
        {"local p = self:GetPathFirstPos('WalkerChain') result = p.x .. ',' .. p.y", "2300,800"},
    };
    for (const cCase& c : cases)
    {
        ASSERT_TRUE(Run(c.code)) << c.code << ": " << LastError();
        EXPECT_EQ(Global("result"), c.result) << c.code;
    }
    ASSERT_TRUE(Run("self:SetState('Hunt')"));
    EXPECT_EQ(std::string(Mission().GetScriptState().AsChar()), "Hunt");
    ASSERT_TRUE(Run("self:SetTeamAttack(3, 4)"));
    EXPECT_TRUE(TeamRelation_Attacks(3, 4));
    ASSERT_TRUE(Run("self:SetTeamAttack(99, 4) self:SetTeamAttack(3, -1)"));
    EXPECT_FALSE(Mission().SetTeamAttack(99, 4)) << "teams outside 0-14 are refused";
    EXPECT_FALSE(Mission().SetTeamAttack(3, -1));
    ASSERT_TRUE(Run("self:SetCheckpoint(3)"));
    EXPECT_EQ(cMission::GetCurrentCheckpoint(), 3);
    EXPECT_FLOAT_EQ(Mission().GetCheckpointCopy().mMissionTime, Mission().GetMissionTime());
    ASSERT_TRUE(Run("self:SetWorldBorder(Vision.VisVector_cl(-10, -20, -30), Vision.VisVector_cl(10, 20, 30))"));
    EXPECT_FLOAT_EQ(Mission().GetWorldBorder()[1], -20.0f);
    EXPECT_FLOAT_EQ(Mission().GetWorldBorder()[5], 30.0f);
    ASSERT_TRUE(Run("self:SetPlayerHeightLimit(2500) self:SetSupplyStartHeight(900)"));
    EXPECT_FLOAT_EQ(Mission().GetPlayerHeightLimit(), 2500.0f);
    EXPECT_FLOAT_EQ(Mission().GetSupplyStartHeight(), 900.0f);
    MyGameManager::GlobalManager().SetCoopMode(0);
}

// The action area goes to both local players: a rectangle area by name, none otherwise.
TEST_F(MissionCommands, ThePlayersActionAreaIsARectangleOrNone)
{
    ASSERT_TRUE(Run("self:SetPlayerActionArea('Yard')")) << LastError();
    ASSERT_NE(Player(0).GetActionArea(), nullptr);
    EXPECT_STREQ(Player(0).GetActionArea()->GetObjectKey(), "Yard");
    EXPECT_EQ(Player(1).GetActionArea(), Player(0).GetActionArea());
    ASSERT_TRUE(Run("self:SetPlayerActionArea('GuardPost')"));   // a circle is no action area
    EXPECT_EQ(Player(0).GetActionArea(), nullptr);
    // Any peer's script sets it: a peer's message applies, and one goes out to the others.
    PlayAsPeer(1);
    cMsgSetPlayerActionArea msg;
    msg.mSenderPeer = 0;
    msg.mString = "Yard";
    cMsgSetPlayerActionArea::sHandler(msg, nullptr);
    EXPECT_NE(Player(0).GetActionArea(), nullptr);
    Net().ClearQueues();
    Mission().SetPlayerActionArea("");
    EXPECT_EQ(Player(0).GetActionArea(), nullptr);
    EXPECT_EQ(Net().GetOutgoingCount(), 1u);
}

// A rocket-hit report reaches the host's script with the wave index and the entity's key;
// a peer that does not run the rocket is not heard, and a joiner raises nothing.
TEST_F(MissionCommands, RocketHitsReachTheHostsScript)
{
    const std::string script =
        "hits = ''\n"
        "function Init(m) end\n"
        "function Event_Rocket(m, wave, key) hits = hits .. wave .. ':' .. key .. ';' end\n";
    ASSERT_TRUE(Mission().LoadScript("rocket_mission.lua", script.c_str(), script.size()));
    cMsgPlayerRocketHitEvent msg;
    msg.mIsLocal = true;
    msg.mWaveIndex = 3;
    cMsgPlayerRocketHitEvent::sHandler(msg, nullptr);   // no entity: an empty key
    PlayAsPeer(0);
    msg.mIsLocal = false;
    msg.mSenderPeer = 1;
    msg.mNetId = 5;   // a host-run id: peer 1 does not run it
    cMsgPlayerRocketHitEvent::sHandler(msg, nullptr);
    msg.mNetId = (1u << 14) | 5u;   // one of peer 1's
    msg.mWaveIndex = 4;
    cMsgPlayerRocketHitEvent::sHandler(msg, nullptr);
    PlayAsPeer(1);
    msg.mSenderPeer = 0;
    cMsgPlayerRocketHitEvent::sHandler(msg, nullptr);
    EXPECT_EQ(Global("hits"), "3:;4:;");
}

// Rail links by name into one of the four link tables; a table outside 0-3 stores nothing.
TEST_F(MissionCommands, SetNextPathLinksRailsInTheNamedTable)
{
    VisPath_cl* rail = VisScene_cl::Get().SearchPath("TrainRail");
    VisPath_cl* next = VisScene_cl::Get().SearchPath("PatrolRoute");
    ASSERT_TRUE(rail && next);
    cRailLinks::Get().Clear();
    ASSERT_TRUE(Run("self:SetNextPath('TrainRail', 'PatrolRoute', 2)")) << LastError();
    EXPECT_EQ(cRailLinks::Get().GetNextPath(rail, 2), next);
    EXPECT_EQ(cRailLinks::Get().GetNextPath(rail, 1), nullptr);
    EXPECT_EQ(cRailLinks::Get().GetPrevPath(next), rail);
    ASSERT_TRUE(Run("self:SetNextPath('TrainRail', 'PatrolRoute', 7) self:SetNextPath('TrainRail', 'x', -1)"));
    ASSERT_TRUE(Run("self:SetNextPath('nothing', 'PatrolRoute', 0)"));
    EXPECT_EQ(cRailLinks::Get().GetNextPath(rail, 0), nullptr);
    ASSERT_TRUE(Run("self:SetNextPath('TrainRail', 'no such rail', 2)"));
    EXPECT_EQ(cRailLinks::Get().GetNextPath(rail, 3), nullptr) << "a missing next rail links to none";
    cRailLinks::Get().Clear();
}

// A LOD area switched off keeps what each unit was; switched on, only the units that were
// active come back. Areas of another function, and unknown names, change nothing.
TEST_F(MissionCommands, LodAreasSwitchTheirUnitsAndRememberWhoWasActive)
{
    auto* area = dynamic_cast<cAiArea*>(cUnitRegistry::Instance()->FindAreaByObjectKey("GuardPost"));
    cAiUnit* guards[3] = {Unit("guard_1"), Unit("guard_2"), Unit("guard_3")};
    ASSERT_TRUE(area && guards[0] && guards[1] && guards[2]);
    for (cAiUnit* guard : guards)
    {
        const auto& listed = area->GetUnits();
        if (std::find(listed.begin(), listed.end(), guard->GetHandle()) == listed.end())
            area->AddUnit(guard);
    }
    ASSERT_TRUE(Run("self:SetLODAreaActive('GuardPost', false)"));
    EXPECT_TRUE(guards[0]->IsActive()) << "not a LOD area yet";
    ASSERT_TRUE(area->SetVariable("mAreaFunc", "LOD"));
    guards[2]->SetActive(false);
    ASSERT_TRUE(Run("self:SetLODAreaActive('GuardPost')")) << LastError();   // the flag's default: off
    for (cAiUnit* guard : guards)
        EXPECT_FALSE(guard->IsActive()) << guard->GetScriptId().AsChar();
    ASSERT_TRUE(Run("self:SetLODAreaActive('GuardPost', true) self:SetLODAreaActive('nothing', true)"));
    // A soldier may take its activation delay first.
    EXPECT_TRUE(RunFramesUntil([&] { return guards[0]->IsActive() && guards[1]->IsActive(); }, 40));
    EXPECT_FALSE(guards[2]->IsActive()) << "inactive before, inactive after";
    const auto queued = [&] {
        int count = 0;
        for (int row = 0; row < PendingDestruction_GetCount(); ++row)
            for (cAiUnit* guard : guards)
                count += PendingDestruction_GetHandle(row) == guard->GetHandle() ? 1 : 0;
        return count;
    };
    ASSERT_TRUE(Run("self:RemoveUnitFromLODArea('GuardPost', '') self:RemoveUnitFromLODArea('nothing', 'OutpostGuard')"));
    EXPECT_EQ(queued(), 0) << "an empty key or an unknown area removes nobody";
    ASSERT_TRUE(Run("self:RemoveUnitFromLODArea('GuardPost', 'OutpostGuard')"));
    EXPECT_EQ(queued(), 3) << "the area's units of that key go to the scene's removal";
}

// In local co-op the player outside the action area joins the one inside: 100 along the
// other unit's local y axis (ahead of it for the second player, behind it for the driver),
// turned as it is and untouchable for 5 s. Both inside, or both outside, moves no one.
TEST_F(MissionCommands, InCoopThePlayerOutsideTheActionAreaJoinsTheOneInside)
{
    cAiUnit* heli = Unit("PLAYER_HELI");
    cAiUnit* other = Unit("guard_1");
    ASSERT_TRUE(heli && other);
    MyGameManager::GlobalManager().SetCoopMode(1);
    Player(1).SetControlledUnit(other);
    const VisVector_cl inYard(300.0f, -1800.0f, 300.0f);
    const VisVector_cl alsoInYard(500.0f, -1700.0f, 40.0f);
    const VisVector_cl outside(1500.0f, 1500.0f, 25.0f);
    struct cCase
    {
        VisVector_cl driver;
        VisVector_cl second;
        int moved;   // 0 nobody, 1 the driver's unit, 2 the second player's
    };
    const cCase cases[] = {
        {inYard, alsoInYard, 0},
        {outside, outside, 0},
        {inYard, outside, 2},
        {outside, alsoInYard, 1},
    };
    for (const cCase& c : cases)
    {
        heli->Teleport(c.driver);
        other->Teleport(c.second);
        heli->SetInvulnerable(false);
        other->SetInvulnerable(false);
        Mission().SetPlayerActionArea("Yard");
        const cAiUnit& stays = c.moved == 1 ? *other : *heli;
        cAiUnit* moves = c.moved == 0 ? nullptr : c.moved == 1 ? heli : other;
        if (!moves)
        {
            EXPECT_FLOAT_EQ(heli->GetPosition().x, c.driver.x);
            EXPECT_FLOAT_EQ(other->GetPosition().x, c.second.x);
            EXPECT_FALSE(heli->IsInvulnerable() || other->IsInvulnerable());
            continue;
        }
        const VisVector_cl axis = stays.GetRotationMatrix().GetColumn(1);
        const float sign = c.moved == 2 ? 1.0f : -1.0f;
        EXPECT_NEAR(moves->GetPosition().x, stays.GetPosition().x + sign * 100.0f * axis.x, 0.01f) << c.moved;
        EXPECT_NEAR(moves->GetPosition().y, stays.GetPosition().y + sign * 100.0f * axis.y, 0.01f) << c.moved;
        EXPECT_TRUE(moves->IsInvulnerable()) << c.moved;
        EXPECT_FLOAT_EQ(moves->GetInvulnerableSeconds(), 5.0f) << c.moved;
    }
    Player(1).SetControlledUnit(nullptr);
    MyGameManager::GlobalManager().SetCoopMode(0);
}

// Fog on the driving player's view: distances by the view-distance scale, the two curves at
// (0, 0) and (0, 1), one colour point a channel and a lookup of 24 colours; switched off and
// on. A view without depth fog changes nothing.
TEST_F(MissionCommands, FogGoesToTheDrivingPlayersDepthFog)
{
    VDeferredShadingDepthFog* fog = VisRendererNode_cl::GetRendererNode(0)->GetDepthFog();
    ASSERT_NE(fog, nullptr);
    Mission().SetFarClipScale(0.5f);
    ASSERT_TRUE(Run("self:SetFog(1000, 3000, 255, 128, 0)")) << LastError();
    EXPECT_FLOAT_EQ(fog->GetStart(), 500.0f);
    EXPECT_FLOAT_EQ(fog->GetEnd(), 1500.0f);
    ASSERT_EQ(fog->GetCurve(0).size(), 1u);
    EXPECT_FLOAT_EQ(fog->GetCurve(0)[0].mValue, 0.0f);
    ASSERT_EQ(fog->GetCurve(1).size(), 1u);
    EXPECT_FLOAT_EQ(fog->GetCurve(1)[0].mValue, 1.0f);
    ASSERT_EQ(fog->GetColorCurve(1).size(), 1u);
    EXPECT_FLOAT_EQ(fog->GetColorCurve(1)[0].mValue, 128.0f / 255.0f);
    ASSERT_EQ(fog->GetColorLookup().size(), 24u);
    for (unsigned int colour : fog->GetColorLookup())
        EXPECT_EQ(colour, 0xFFFF8000u);
    ASSERT_TRUE(Run("self:EnableFog(false)"));
    EXPECT_FALSE(fog->IsEnabled());
    ASSERT_TRUE(Run("self:EnableFog(true)"));
    EXPECT_TRUE(fog->IsEnabled());
    // Distances that are no number leave the fog as it was.
    const int rebuilds = fog->GetRebuildCount();
    Mission().SetFog(std::numeric_limits<float>::infinity(), 10.0f, 0, 0, 0);
    EXPECT_FLOAT_EQ(fog->GetStart(), 500.0f);
    EXPECT_EQ(fog->GetRebuildCount(), rebuilds + 1);
    Mission().SetFarClipScale(1.0f);
}

// The outpost's sky hides and shows again; a world without one has nothing to switch.
TEST_F(MissionCommands, EnableSkySwitchesTheWorldsSky)
{
    VisScene_cl& scene = VisScene_cl::Get();
    ASSERT_TRUE(scene.HasSky());
    EXPECT_TRUE(scene.IsSkyVisible());
    ASSERT_TRUE(Run("self:EnableSky(false)")) << LastError();
    EXPECT_FALSE(scene.IsSkyVisible());
    ASSERT_TRUE(Run("self:EnableSky(true)"));
    EXPECT_TRUE(scene.IsSkyVisible());
    VisScene_cl none;
    none.SetSkyVisible(true);
    EXPECT_FALSE(none.IsSkyVisible());
}
