#include "ai/units/OutpostAiFixture.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "audio/cSoundInstance.h"
#include "core/cSettingsDatabase.h"
#include "mission/cMission.h"
#include "net/cNetEntityTable.h"
#include "net/cNetworkManager.h"
#include "net/cNetworkPlayerManager.h"
#include "states/cSplitScreenState.h"
#include "player/cBulletTPSGameCamera.h"
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"
#include "ui/cPlayerHud.h"
#include "weapons/cWeapon.h"
#include "weapons/cWeaponAim.h"

#include "Vision/VisGame_cl.h"
#include "Vision/VisMath_cl.h"
#include "Vision/Vision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{
// The outpost in play with its one "PlayerEntity" gunship, the players as the level start
// arranges them.
class PlayerLevelStart : public OutpostAiFixture
{
protected:
    void SetUp() override
    {
        OutpostAiFixture::SetUp();
        if (HasFatalFailure())
            return;
        EnterPlay();
        if (HasFatalFailure())
            return;
        mGunship = Unit("player_heli");
        ASSERT_NE(mGunship, nullptr);
    }

    void TearDown() override
    {
        MyGameManager& game = MyGameManager::GlobalManager();
        // Back to single play first: the change seats the first player again.
        game.SetCoopMode(0);
        for (int i = 0; i < MyGameManager::PLAYER_COUNT; ++i)
            game.GetPlayer(i)->SetControlledUnit(nullptr);
        game.SetGameMode(0);
        game.SetCoopDriverChoice(true);
        game.SetCoopInputArrangement(0);
        if (cNetworkManager* network = cNetworkManager::Instance())
        {
            network->ClearQueues();
            network->GetPlayerManager()->SetHostPlayer(true);
        }
        OutpostAiFixture::TearDown();
    }

    static MyGameManager& Game() { return MyGameManager::GlobalManager(); }
    static cPlayer& First() { return *Game().GetPlayer(0); }
    static cPlayer& Second() { return *Game().GetPlayer(1); }
    static cMission& Mission() { return *Game().GetMission(); }
    static bool IsListed(const cGameCamera* camera)
    {
        const auto& cameras = Game().GetCameras();
        return std::find(cameras.begin(), cameras.end(), camera) != cameras.end();
    }

    // Both players back to a level's start: no unit, no cameras, no HUD.
    static void ResetPlayers()
    {
        for (int i = 0; i < MyGameManager::PLAYER_COUNT; ++i)
        {
            Game().GetPlayer(i)->SetControlledUnit(nullptr);
            Game().GetPlayer(i)->Reset();
        }
    }

    // Two peers in play; this one the host (peer 0) or the joiner (peer 1).
    static void PlayAsPeer(uint32_t localPeer)
    {
        cNetworkPlayerManager& players = *cNetworkManager::Instance()->GetPlayerManager();
        players.SetHostPlayer(true);
        ASSERT_NE(players.AddPlayer(1), nullptr);
        players.SetLocalPlayer(localPeer);
        ASSERT_EQ(cNetworkManager::Instance()->IsHost(), localPeer == 0);
    }

    cAiUnit* mGunship = nullptr;
};

TEST_F(PlayerLevelStart, EachGameModeSeatsThePlayersAndTheDriverFirst)
{
    struct cCase
    {
        const char* name;
        int gameMode;
        int networkPeer;      // -1: no network session
        bool firstDrives;     // co-op only
        int role[2];
        int weaponSet[2];
        int initFirst;
        bool hasUnit[2];
        int cameraRole[2];    // the role the player held when its cameras were made
    };
    const cCase cases[] = {
        {"single", 0, -1, true, {cPlayer::ROLE_ALL, 0}, {0, 0}, 0, {true, false}, {cPlayer::ROLE_ALL, 0}},
        {"co-op, player 1 drives", 1, -1, true, {cPlayer::ROLE_DRIVER, cPlayer::ROLE_GUNNER}, {1, 0}, 0, {true, true},
         {cPlayer::ROLE_DRIVER, cPlayer::ROLE_GUNNER}},
        {"co-op, player 2 drives", 1, -1, false, {cPlayer::ROLE_GUNNER, cPlayer::ROLE_DRIVER}, {0, 1}, 1, {true, true},
         {cPlayer::ROLE_GUNNER, cPlayer::ROLE_DRIVER}},
        {"versus", 2, -1, true, {cPlayer::ROLE_ALL, cPlayer::ROLE_ALL}, {0, 0}, 0, {true, true},
         {cPlayer::ROLE_ALL, cPlayer::ROLE_ALL}},
        // One shared gunship: the host flies it with set 1, the joiner mans its guns with set 0;
        // both watch it through the cameras their whole seat gave them.
        {"network host", 0, 0, true, {cPlayer::ROLE_DRIVER, 0}, {1, 0}, 0, {true, false}, {cPlayer::ROLE_ALL, 0}},
        {"network joiner", 0, 1, true, {cPlayer::ROLE_GUNNER, 0}, {0, 0}, 0, {true, false}, {cPlayer::ROLE_ALL, 0}},
    };
    for (const cCase& c : cases)
    {
        ResetPlayers();
        Game().SetGameMode(c.gameMode);
        Game().SetCoopDriverChoice(c.firstDrives);
        if (c.networkPeer >= 0)
            PlayAsPeer(static_cast<uint32_t>(c.networkPeer));
        Game().InitPlayersForLevel();
        EXPECT_EQ(Game().GetPlayerInitOrder(0), c.initFirst) << c.name;
        for (int i = 0; i < 2; ++i)
        {
            cPlayer& player = *Game().GetPlayer(i);
            EXPECT_EQ(player.GetRole(), c.role[i]) << c.name << " player " << i + 1;
            EXPECT_EQ(player.GetWeaponSet(), c.weaponSet[i]) << c.name << " player " << i + 1;
            EXPECT_EQ(player.GetControlledUnit() == mGunship, c.hasUnit[i]) << c.name << " player " << i + 1;
            const bool driver = (c.cameraRole[i] & cPlayer::ROLE_DRIVER) != 0;
            const bool gunner = (c.cameraRole[i] & cPlayer::ROLE_GUNNER) != 0;
            EXPECT_EQ(player.GetTPSCamera() != nullptr, driver) << c.name << " player " << i + 1;
            EXPECT_EQ(player.GetBulletCamera() != nullptr, gunner) << c.name << " player " << i + 1;
            EXPECT_EQ(player.GetActiveCamera(), static_cast<cGameCamera*>(player.GetTPSCamera())) << c.name;
            EXPECT_NE(player.GetHud(), nullptr) << c.name;
        }
        // The mission shows the first local player's flying view.
        cPlayer& driver = (c.cameraRole[0] & cPlayer::ROLE_DRIVER) ? First() : Second();
        if (driver.GetTPSCamera())
        {
            EXPECT_TRUE(Mission().mActiveCamera == driver.GetTPSCamera() ||
                        Mission().mSecondCamera == driver.GetTPSCamera())
                << c.name;
            EXPECT_STREQ(driver.GetTPSCamera()->GetName().AsChar(), "PlayerTPSCamera");
            EXPECT_EQ(driver.GetTPSCamera()->GetUnit(), mGunship) << c.name;
        }
        if (c.networkPeer >= 0)
        {
            EXPECT_EQ(mGunship->GetSeatPeer(1), 0) << c.name << ": the host's seat";
            EXPECT_EQ(mGunship->GetSeatPeer(0), 1) << c.name << ": the joiner's seat";
            cNetworkManager::Instance()->GetPlayerManager()->SetHostPlayer(true);
            cNetworkManager::Instance()->GetPlayerManager()->SetLocalPlayer(0);
        }
    }
}

TEST_F(PlayerLevelStart, ResetReleasesWhatTheLevelStartMadeAndASecondStartMakesNoMore)
{
    ResetPlayers();
    Game().SetGameMode(0);
    Game().InitPlayersForLevel();
    cPlayerTPSGameCamera* camera = First().GetTPSCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(IsListed(camera));
    EXPECT_EQ(Mission().mActiveCamera, camera);
    const int cues = First().GetVoiceCueCount();
    EXPECT_GT(cues, 0);

    // A second start without a reset keeps the cameras and starts the cue list afresh.
    Game().InitPlayersForLevel();
    EXPECT_EQ(First().GetTPSCamera(), camera);
    EXPECT_EQ(First().GetVoiceCueCount(), cues);
    EXPECT_LE(First().GetVoiceCueCount(), cPlayer::VOICE_CUE_CAPACITY);

    First().Reset();
    EXPECT_EQ(First().GetTPSCamera(), nullptr);
    EXPECT_EQ(First().GetBulletCamera(), nullptr);
    EXPECT_EQ(First().GetHud(), nullptr);
    EXPECT_EQ(First().GetActiveCamera(), nullptr);
    EXPECT_EQ(First().GetControlledUnit(), nullptr);
    EXPECT_EQ(First().GetVoiceCueCount(), 0);
    EXPECT_EQ(Mission().mActiveCamera, nullptr) << "the mission forgets the camera that went";
    EXPECT_TRUE(Game().GetCameras().empty());

    // Back to its constructed state by assignment, a player with cameras gives them up.
    Game().InitPlayersForLevel();
    ASSERT_NE(First().GetTPSCamera(), nullptr);
    First().SetControlledUnit(nullptr);
    First() = cPlayer();
    First().SetIndex(0);
    EXPECT_TRUE(Game().GetCameras().empty());
    EXPECT_EQ(Mission().mActiveCamera, nullptr);
    EXPECT_NE(First().GetHud(), nullptr) << "a new player has its HUD";
}
}

namespace
{
// A second "PlayerEntity" named "PlayerEntity2": each local player, or each peer, flies its own.
// The level start lists nine spoken lines; while one of them plays, the pilot starts no other.
TEST_F(PlayerLevelStart, TheLevelStartListsNineSpokenLinesAndOneHoldsTheOthersBack)
{
    // The level start as a level's script start runs it (this fixture's level runs no script).
    ResetPlayers();
    Game().SetGameMode(0);
    Game().InitPlayersForLevel();
    cPlayer& player = First();
    ASSERT_EQ(player.GetVoiceCueCount(), 9);
    const cSoundInstance* expected[] = {
        &player.GetCue(cPlayer::CUE_FLYING_ENEMY), &player.GetCue(cPlayer::CUE_VEHICLE),
        &player.GetCue(cPlayer::CUE_SAM),          &player.GetCue(cPlayer::CUE_HIT),
        &player.GetCriticalHitSound(),             &player.GetCue(cPlayer::CUE_KILL),
        &player.GetActionAreaLeftSound(),          &player.GetOutOfRocketsSound(),
        &player.GetUnitCue(cPlayer::UNIT_CUE_HIND_LOCK),
    };
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(player.GetVoiceCue(i), expected[i]) << "entry " << i;
    EXPECT_EQ(player.GetVoiceCue(9), nullptr);

    // The tank reports the gunship beside it as a SAM site would: no unit of the game reports
    // that kind, so nothing before this test has spoken it or holds its repeats back.
    cAiUnit* tank = Unit("enemy_tank");
    ASSERT_NE(tank, nullptr);
    ASSERT_EQ(player.GetControlledUnit(), mGunship);
    mGunship->Teleport(tank->GetPosition() + VisVector_cl(0.0f, 0.0f, 400.0f));
    const cSoundInstance& lock = player.GetUnitCue(cPlayer::UNIT_CUE_HIND_LOCK);
    const auto quietAndCooledDown = [&]
    {
        for (int frame = 0; frame < 400 && player.IsVoiceCueBusy(); ++frame)
            RunFrame();
        for (int step = 0; step < 400 && player.GetDetectionCooldown() > 0.0f; ++step)
            player.PostThink();
        return !player.IsVoiceCueBusy() && player.GetDetectionCooldown() <= 0.0f;
    };
    ASSERT_TRUE(quietAndCooledDown());
    player.PlayHindLockCue();   // a Hind's lock on the gunship
    ASSERT_TRUE(lock.IsPlaying());
    EXPECT_TRUE(player.IsVoiceCueBusy());
    player.OnEnemyDetected(tank, cPlayer::DETECTED_SAM);
    EXPECT_EQ(player.GetCue(cPlayer::CUE_SAM).GetStartCount(), 0) << "the lock warning is speaking";
    EXPECT_LE(player.GetDetectionCooldown(), 0.0f);

    // Once the warning has ended, the same report is spoken.
    ASSERT_TRUE(quietAndCooledDown());
    EXPECT_FALSE(lock.IsPlaying());
    player.OnEnemyDetected(tank, cPlayer::DETECTED_SAM);
    EXPECT_EQ(player.GetCue(cPlayer::CUE_SAM).GetStartCount(), 1);
}

TEST_F(PlayerLevelStart, WithTwoPlayerEntitiesEachPlayerOrPeerTakesItsOwn)
{
    auto* second = dynamic_cast<cAiUnit*>(Vision::Game().CreateEntity("cHeliAI", VisVector_cl(-2000.0f, -2500.0f, 400.0f)));
    ASSERT_NE(second, nullptr);
    second->SetModelFileName("data\\level\\asset\\units\\gunship.Model");
    second->SetObjectKey("PlayerEntity");
    second->SetScriptId("PlayerEntity2");
    mRegistry->RegisterEntityNames(*second);
    EXPECT_NE(cNetworkManager::Instance()->GetEntityTable()->Register(second), 0u);

    ResetPlayers();
    Game().SetGameMode(2);
    Game().InitPlayersForLevel();
    EXPECT_EQ(First().GetControlledUnit(), mGunship);
    EXPECT_EQ(Second().GetControlledUnit(), second);

    struct cCase
    {
        uint32_t peer;
        const cAiUnit* taken;
    };
    const cCase cases[] = {{0, mGunship}, {1, second}};
    for (const cCase& c : cases)
    {
        ResetPlayers();
        Game().SetGameMode(0);
        second->SetActive(false);
        PlayAsPeer(c.peer);
        Game().InitPlayersForLevel();
        EXPECT_EQ(First().GetControlledUnit(), c.taken) << "peer " << c.peer;
        EXPECT_EQ(First().GetRole(), cPlayer::ROLE_ALL) << "a helicopter of its own: every seat";
        EXPECT_TRUE(second->IsActive()) << "in network play both are in the game";
        EXPECT_EQ(mGunship->GetSeatPeer(1), 0);
        EXPECT_EQ(second->GetSeatPeer(0), 1);
        cNetworkManager::Instance()->GetPlayerManager()->SetLocalPlayer(0);
    }
    ResetPlayers();
}
}

namespace
{
TEST_F(PlayerLevelStart, TheLevelStartBindsTheHudAndKeepsThePeersPlayerRecordAndMissTime)
{
    constexpr const char* MISS_TIME = "Player.AirstrikeMissTime = 2.5\n";
    Game().GetSettings()->LoadText(MISS_TIME, std::strlen(MISS_TIME), "miss time");
    ResetPlayers();
    Game().SetGameMode(0);
    Game().InitPlayersForLevel();

    const cPlayerHud* hud = First().GetHud();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->GetPlayer(), &First());
    EXPECT_EQ(hud->GetUnit(), mGunship);
    EXPECT_EQ(hud->GetUnitRole(), cPlayer::ROLE_ALL);
    EXPECT_FLOAT_EQ(First().GetAirstrikeMissTime(), 2.5f);
    const cNetworkPlayer* record = cNetworkManager::Instance()->GetPlayerManager()->GetLocalPlayer();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(First().GetNetworkPlayer(), record);

    // A new role for the same unit reaches the HUD; so does losing the unit.
    First().SetControlledUnit(mGunship, cPlayer::ROLE_DRIVER);
    EXPECT_EQ(hud->GetUnitRole(), cPlayer::ROLE_DRIVER);
    EXPECT_EQ(hud->GetUnit(), mGunship);

    First().Reset();
    EXPECT_EQ(First().GetNetworkPlayer(), nullptr) << "the record is the session's; a reset lets go";
    constexpr const char* NO_MISS_TIME = "Player.AirstrikeMissTime = \"not a number\"\n";
    Game().GetSettings()->LoadText(NO_MISS_TIME, std::strlen(NO_MISS_TIME), "miss time");
    Game().InitPlayersForLevel();
    EXPECT_FLOAT_EQ(First().GetAirstrikeMissTime(), 1.0f) << "an unreadable time keeps the default";
}
}

namespace
{
// Taking a unit at the level's start turns its chosen weapons to its heading, whatever aim
// they held before (mount point rotated with the unit, aim point at the aim distance ahead),
// leaves its firing to the player and puts it in the player's collision group.
TEST_F(PlayerLevelStart, TheTakenUnitAimsAlongItsHeadingAndFiresOnlyByThePlayer)
{
    ResetPlayers();
    Game().SetGameMode(0);
    mGunship->GetWeapons().SetPrimaryFireEnabled(true);
    mGunship->GetWeapons().SetSecondaryFireEnabled(true);
    mGunship->SetCollisionGroup(0, true);
    const VisMatrix3x3_cl turned = VisMath_cl::EulerToMatrix(90.0f, 0.0f, 0.0f);
    mGunship->SetRotationMatrix(turned);
    const VisVector_cl stale(123.0f, -456.0f, 789.0f, 1.0f);
    mGunship->GetWeapons().ForEachWeapon(
        [&](cWeapon& weapon)
        {
            cWeaponAim& aim = weapon.GetAim();
            aim.mVectors[cWeaponAim::ORIGIN] = aim.mVectors[cWeaponAim::AIM_POINT] = stale;
            aim.mGunPointHistory[0] = aim.mAimPointHistory[0] = aim.mAimPointHistory[1] = stale;
        });
    Game().InitPlayersForLevel();
    ASSERT_EQ(First().GetControlledUnit(), mGunship);

    int checked = 0;
    for (const cWeaponAim* aim : {First().GetPrimaryWeaponAim(), First().GetSecondaryWeaponAim()})
    {
        if (!aim)
            continue;
        ++checked;
        const VisVector_cl mount(aim->mPosition.x, aim->mPosition.y, aim->mPosition.z, 0.0f);
        const VisVector_cl origin = mGunship->GetPosition() + turned * mount;
        const VisVector_cl ahead = turned.GetColumn(0);
        ASSERT_GT(aim->mDistance, 0.0f);
        for (int axis = 0; axis < 3; ++axis)
        {
            const float target = origin[axis] + ahead[axis] * aim->mDistance;
            EXPECT_NEAR(aim->GetOrigin()[axis], origin[axis], 0.01f) << axis;
            EXPECT_NEAR(aim->GetAimPoint()[axis], target, 0.01f) << axis;
            for (int age = 0; age < 2; ++age)
            {
                EXPECT_NEAR(aim->mGunPointHistory[age][axis], origin[axis], 0.01f) << axis << " " << age;
                EXPECT_NEAR(aim->mAimPointHistory[age][axis], target, 0.01f) << axis << " " << age;
            }
        }
    }
    EXPECT_EQ(checked, 2) << "the gunship carries a chosen primary and secondary weapon";
    EXPECT_FALSE(mGunship->GetWeapons().IsPrimaryFireEnabled());
    EXPECT_FALSE(mGunship->GetWeapons().IsSecondaryFireEnabled());
    EXPECT_EQ(mGunship->GetCollisionGroup(), mGunship->GetTeam() == 1 ? 12 : 6);
    ResetPlayers();
}
}

namespace
{
// The player mode changing in play (a mission script's SetGameMode, a network session's start):
// the play state gives the players their units and seats, and their controls are laid out anew.
TEST_F(PlayerLevelStart, AModeChangeInPlaySeatsThePlayersAndLaysOutTheirControls)
{
    ASSERT_NE(cSplitScreenState::Instance(), nullptr) << "the outpost is in play";
    auto* rival = dynamic_cast<cAiUnit*>(Vision::Game().CreateEntity("cHeliAI", VisVector_cl(-2000.0f, -2500.0f, 400.0f)));
    ASSERT_NE(rival, nullptr);
    rival->SetModelFileName("data\\level\\asset\\units\\gunship.Model");
    rival->SetObjectKey("PlayerEntity2");
    mRegistry->RegisterEntityNames(*rival);
    ResetPlayers();
    Game().SetGameMode(0);
    Game().InitPlayersForLevel();
    ASSERT_EQ(First().GetControlledUnit(), mGunship);

    struct cCase
    {
        const char* name;
        int mode;
        bool firstDrives;
        int arrangement;         // the sign-in page's; 7 is refused
        const cAiUnit* unit[2];
        int role[2];
        int device[2];           // -1: not checked
        int weaponSet[2];
    };
    const cAiUnit* none = nullptr;
    const cCase cases[] = {
        {"versus", 2, true, 0, {mGunship, rival}, {cPlayer::ROLE_ALL, cPlayer::ROLE_ALL}, {-1, -1}, {0, 0}},
        {"back to single", 0, true, 0, {mGunship, none}, {cPlayer::ROLE_ALL, 0}, {-1, -1}, {0, 0}},
        // One gunship: the second player mans its guns with the pad, the first flies it with the keys.
        {"co-op, keys and pad", 1, true, 0, {mGunship, mGunship}, {cPlayer::ROLE_DRIVER, cPlayer::ROLE_GUNNER},
         {cPlayer::DEVICE_KEYBOARD, cPlayer::DEVICE_PAD}, {1, 0}},
        {"versus again", 2, true, 0, {mGunship, rival}, {cPlayer::ROLE_ALL, cPlayer::ROLE_ALL}, {-1, -1}, {0, 0}},
        // Each keeps the unit it had: the second its versus gunship, now as its driver.
        {"co-op, the second drives with the keys", 1, false, 1, {mGunship, rival},
         {cPlayer::ROLE_GUNNER, cPlayer::ROLE_DRIVER}, {cPlayer::DEVICE_PAD, cPlayer::DEVICE_KEYBOARD}, {0, 1}},
        {"single", 0, true, 0, {mGunship, none}, {cPlayer::ROLE_ALL, 0}, {-1, -1}, {0, 0}},
        // A refused arrangement: co-op keeps the single player's seats and layout.
        {"co-op refused", 1, true, 7, {mGunship, none}, {cPlayer::ROLE_ALL, 0}, {-1, -1}, {0, 0}},
    };
    for (const cCase& c : cases)
    {
        Game().SetCoopDriverChoice(c.firstDrives);
        Game().SetCoopInputArrangement(c.arrangement);
        Game().SetCoopMode(c.mode);
        EXPECT_EQ(Game().GetPlayerMode(), c.mode) << c.name;
        for (int i = 0; i < 2; ++i)
        {
            cPlayer& player = *Game().GetPlayer(i);
            EXPECT_EQ(player.GetControlledUnit(), c.unit[i]) << c.name << " player " << i + 1;
            EXPECT_EQ(player.GetRole(), c.role[i]) << c.name << " player " << i + 1;
            EXPECT_EQ(player.GetWeaponSet(), c.weaponSet[i]) << c.name << " player " << i + 1;
            if (c.device[i] >= 0)
            {
                EXPECT_EQ(player.GetDevice(), c.device[i]) << c.name << " player " << i + 1;
            }
            EXPECT_NE(player.GetInputMap(), nullptr) << c.name << " player " << i + 1;
        }
    }
}

// A network session starting: the local player keeps its unit, flies with every seat and, as
// the host, with weapon set 1; the mode stays network until it ends.
TEST_F(PlayerLevelStart, ANetworkStartInPlayKeepsTheSeatsTheSessionGives)
{
    ResetPlayers();
    Game().SetGameMode(0);
    Game().InitPlayersForLevel();
    Game().SetCoopMode(3);
    EXPECT_EQ(Game().GetPlayerMode(), 3);
    EXPECT_EQ(Game().GetGameMode(), 0) << "the local mode waits for the session's end";
    EXPECT_EQ(First().GetControlledUnit(), mGunship);
    EXPECT_EQ(First().GetRole(), cPlayer::ROLE_ALL);
    EXPECT_EQ(First().GetWeaponSet(), 1) << "this peer hosts";
    EXPECT_EQ(Second().GetControlledUnit(), nullptr);
    Game().SetCoopMode(9);
    EXPECT_EQ(Game().GetPlayerMode(), 3) << "an unknown mode is refused";
}
}
