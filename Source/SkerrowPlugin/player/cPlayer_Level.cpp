/*
 * Connects a player to the current level: its cameras, its HUD and the unit it controls. Init
 * creates the cameras the role bits ask for, makes the HUD and, when no unit is held yet, looks up
 * the level's player entity. TakeLevelPlayerEntity chooses that entity and hands it to
 * SetControlledUnit, which prepares the unit for player control and points camera and HUD at it.
 * Reset drops all of this at the end of a level so that Init can build it again. The free
 * functions at the end reach the local players' cameras and helicopter through the game manager.
 */
#include "player/cPlayer.h"

#include "MyGameManager.h"
#include "ai/units/cAiActorClass.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cDriver.h"
#include "ai/heli/cHeliAI.h"
#include "ai/units/cUnitRegistry.h"
#include "audio/cSoundManager.h"
#include "entities/cBaseEntity.h"
#include "entities/cEntityAttachment.h"
#include "mission/cMission.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "net/cNetworkManager.h"
#include "net/cNetworkPlayerManager.h"
#include "player/cBulletTPSGameCamera.h"
#include "player/PlayerCameras.h"
#include "player/cPlayerTPSGameCamera.h"
#include "weapons/cWeapon.h"
#include "weapons/cWeaponAim.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace
{
constexpr const char* PLAYER_ENTITY_KEY = "PlayerEntity";
constexpr const char* SECOND_PLAYER_ENTITY_ID = "PlayerEntity2";
constexpr int PLAYER_ENTITY_SEARCH = 8;
constexpr int NETWORK_MODE = 3;

bool IsNetworkArrangement() { return MyGameManager::GlobalManager().GetArrangementMode() == NETWORK_MODE; }

// Without a network manager this is false, so a game with no network takes the host's side of each
// choice below.
bool IsNetworkClient()
{
    const cNetworkManager* network = cNetworkManager::Instance();
    return network && !network->IsHost();
}

// The weapon set a peer's player uses is its seat in the unit.
constexpr int HOST_SEAT = 1;
constexpr int JOINER_SEAT = 0;
constexpr int32_t HOST_PEER = 0;
constexpr int32_t JOINER_PEER = 1;

// Entities that are not a cAiUnit have no seats and are passed over.
void SeatPeer(cBaseEntity* entity, int seat, int32_t peer)
{
    if (auto* unit = dynamic_cast<cAiUnit*>(entity))
        unit->SetSeatPeer(seat, peer);
}

void Activate(cBaseEntity& entity)
{
    if (!entity.IsActive())
        entity.SetActive(true);
}
}

cPlayerTPSGameCamera* cPlayer::GetTPSCamera() const { return mOwnedTPSCamera.get(); }

cBulletTPSGameCamera* cPlayer::GetBulletCamera() const { return mOwnedBulletCamera.get(); }

bool cPlayer::IsGunnerCameraActive() const
{
    // The two camera types differ, so the addresses are compared untyped. The null test comes
    // first because otherwise a player with neither an active nor a bullet camera would count as
    // using the gunner view.
    return mActiveCamera && static_cast<const void*>(mActiveCamera) == static_cast<const void*>(GetBulletCamera());
}

// Fills the list from the front. A null cue, or one that arrives when the list is full, is dropped
// without notice, so raise VOICE_CUE_CAPACITY when adding cues.
void cPlayer::AppendVoiceCue(const cSoundInstance* cue)
{
    if (cue && mVoiceCueCount < VOICE_CUE_CAPACITY)
        mVoiceCues[mVoiceCueCount++] = cue;
}

void cPlayer::Init()
{
    mDeadTime = 0.0f;
    mStatistics.Clear();
    mCriticalState = 0;
    mCriticalTimer = 0.0f;
    InitInput();

    if (mRole & ROLE_DRIVER)
    {
        // A camera that survived from an earlier Init is kept, so pointers to it stay valid.
        if (!mOwnedTPSCamera)
            mOwnedTPSCamera = std::make_unique<cPlayerTPSGameCamera>(this);
        // The first local player's view is the main one, the other's the split screen's second.
        if (cMission* mission = MyGameManager::GlobalManager().GetMission())
        {
            // Player 0 always takes the main slot. Another player takes it only if it is empty or
            // already holds its own camera; so with player 0's camera in place, player 1's goes to
            // mSecondCamera.
            if (!mission->mActiveCamera || mission->mActiveCamera == mOwnedTPSCamera.get() || mIndex == 0)
                mission->mActiveCamera = mOwnedTPSCamera.get();
            else
                mission->mSecondCamera = mOwnedTPSCamera.get();
        }
    }
    if ((mRole & ROLE_GUNNER) && !mOwnedBulletCamera)
        mOwnedBulletCamera = std::make_unique<cBulletTPSGameCamera>(this);
    // A player without the driver bit starts with no active camera, even when its bullet camera
    // has just been made.
    mActiveCamera = (mRole & ROLE_DRIVER) ? mOwnedTPSCamera.get() : nullptr;

    if (!mHud)
        mHud = std::make_unique<cPlayerHud>();
    // Binds the HUD even if no unit is found below; SetControlledUnit binds it again once there is
    // one.
    BindHud();

    // A player with role 0 takes no unit from the level.
    if (!GetControlledUnit() && mRole != 0)
        TakeLevelPlayerEntity();
    // A camera made for a unit the player already had follows it too.
    auto* unit = dynamic_cast<cAiUnit*>(GetControlledUnit());
    // The comparison skips the attach when SetControlledUnit has just done it for this same unit.
    if (unit && mOwnedTPSCamera && mOwnedTPSCamera->GetUnit() != unit)
        mOwnedTPSCamera->AttachUnit(unit);

    // The spoken lines, each of which holds back the next: the enemy reports, the two hit lines,
    // the kill, and the cockpit's spoken warnings. A second level start without a reset in
    // between starts the list afresh.
    const cSoundInstance* const voiceCues[VOICE_CUES_AT_INIT] = {
        &mCues[CUE_FLYING_ENEMY], &mCues[CUE_VEHICLE],   &mCues[CUE_SAM],
        &mCues[CUE_HIT],          &mCriticalHitSound,    &mCues[CUE_KILL],
        &mActionAreaLeftSound,    &mOutOfRocketsSound,   &mUnitCues[UNIT_CUE_HIND_LOCK],
    };
    std::fill(std::begin(mVoiceCues), std::end(mVoiceCues), nullptr);
    mVoiceCueCount = 0;
    for (const cSoundInstance* cue : voiceCues)
        AppendVoiceCue(cue);
    mBoostCueArmed = true;
    std::fill(std::begin(mKillRecords), std::end(mKillRecords), cRecentKill{});
    ResetVision();
    ApplyVisionMode(0);

    mAirstrikeMissTime = 1.0f;
    mHitBlinkEnabled = true;
    if (cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings())
    {
        float missTime = mAirstrikeMissTime;
        // The value is read into a local first, so a missing or non-finite setting leaves the
        // default of 1.0 in the member.
        if (settings->GetGroup("Player").GetFloat("AirstrikeMissTime", &missTime) && std::isfinite(missTime))
            mAirstrikeMissTime = missTime;
        (void)settings->GetGroup("Player").GetBool("HitBlinkEnabled", &mHitBlinkEnabled);
    }
    const cNetworkManager* network = cNetworkManager::Instance();
    const cNetworkPlayerManager* players = network ? network->GetPlayerManager() : nullptr;
    // Stays null outside a network game, which OwnsUnitHere reads as owning every unit.
    mNetworkPlayer = players ? players->GetLocalPlayer() : nullptr;
}

void cPlayer::BindHud()
{
    if (!mHud)
        return;
    mHud->SetPlayer(this);
    mHud->SetUnit(GetControlledUnit());
}

// The unit's net id decides only when there is both a local network player and a network manager;
// in all other cases the answer is true.
bool cPlayer::OwnsUnitHere(const cAiUnit& unit) const
{
    const cNetworkManager* network = cNetworkManager::Instance();
    return !mNetworkPlayer || !network || network->IsLocallyOwnedId(unit.GetNetId());
}

// Picks by how many entities carry the key. Exactly two, one of them named as the second player's,
// are shared out between the players; a single one in a network game is shared by both peers; in
// the remaining cases the first one found is taken with the role unchanged.
void cPlayer::TakeLevelPlayerEntity()
{
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    cBaseEntity* found[PLAYER_ENTITY_SEARCH] = {};
    const int count = registry ? registry->FindByObjectKey(PLAYER_ENTITY_KEY, found, PLAYER_ENTITY_SEARCH) : 0;
    if (count <= 0)
        return;
    const bool network = IsNetworkArrangement();
    cBaseEntity* taken = found[0];
    // The count is tested first, since found[1] is null when only one entity exists.
    const bool pair = count == 2 && (std::strcmp(found[0]->GetScriptId().AsChar(), SECOND_PLAYER_ENTITY_ID) == 0 ||
                                     std::strcmp(found[1]->GetScriptId().AsChar(), SECOND_PLAYER_ENTITY_ID) == 0);
    if (pair)
    {
        if (network)
        {
            // Both helicopters are activated on both peers, because the other player's must be
            // live here too.
            for (int i = 0; i < count; ++i)
                Activate(*found[i]);
            // The index must agree with the seats set below: the host takes entity 0 and the
            // client entity 1.
            taken = found[IsNetworkClient() ? 1 : 0];
            // Each peer flies its own: the host with set 1, the joiner with set 0.
            SeatPeer(found[0], HOST_SEAT, HOST_PEER);
            SeatPeer(found[1], JOINER_SEAT, JOINER_PEER);
        }
        else
            taken = found[mPlayerEntityIndex == 1 ? 1 : 0];
    }
    else if (count == 1 && network)
    {
        // One shared helicopter: the host flies it, the client mans its guns. Every peer
        // knows who sits where, so a remote gunner's shots are taken from its peer.
        SetRole(IsNetworkClient() ? ROLE_GUNNER : ROLE_DRIVER);
        SeatPeer(taken, HOST_SEAT, HOST_PEER);
        SeatPeer(taken, JOINER_SEAT, JOINER_PEER);
    }
    // If the entity is not a cAiUnit, the player is left without a unit.
    if (auto* unit = dynamic_cast<cAiUnit*>(taken))
    {
        Activate(*unit);
        SetControlledUnit(unit, mRole);
    }
}

// A player that already has a unit keeps it and only changes role. Otherwise the role is set
// first, because TakeLevelPlayerEntity passes mRole on with the unit it finds.
void cPlayer::TakeOwnUnit(int role)
{
    if (cRefTargetEntity* unit = GetControlledUnit())
    {
        SetControlledUnit(unit, role);
        return;
    }
    SetRole(role);
    TakeLevelPlayerEntity();
}

namespace
{
constexpr float ROTOR_COLLISION_SPEED = 0.9f;
constexpr int ENEMY_TEAM = 1;
constexpr int ENEMY_PLAYER_GROUP = 12;
constexpr int PLAYER_GROUP = 6;

// A weapon taken over starts from the unit's heading, not from wherever its last hand left it:
// origin at the mount, aim point at the aim distance straight ahead, histories without motion.
void AimAlongHeading(cWeaponAim* aim, const cAiUnit& unit)
{
    if (!aim)
        return;
    const VisMatrix3x3_cl rotation = unit.GetRotationMatrix();
    const VisVector_cl& position = unit.GetPosition();
    const VisVector_cl mount(aim->mPosition.x, aim->mPosition.y, aim->mPosition.z, 0.0f);
    // The mount is turned by the unit's rotation and added to its position; column 0 is the
    // heading. With no rotation, a unit at (100, 0, 50), a mount of (2, 0, -1) and a distance of
    // 500, the origin is (102, 0, 49) and the target (602, 0, 49).
    VisVector_cl origin = position + rotation * mount;
    origin.w = 1.0f;
    VisVector_cl ahead = rotation.GetColumn(0);
    ahead.w = 0.0f;
    VisVector_cl target = origin + ahead * aim->mDistance;
    target.w = 1.0f;
    // One NaN or infinity in any coordinate makes the sum non-finite, so a single test covers all
    // six. The aim then keeps its former values.
    if (!std::isfinite(origin.x + origin.y + origin.z + target.x + target.y + target.z))
        return;
    aim->mVectors[cWeaponAim::ORIGIN] = origin;
    aim->mVectors[cWeaponAim::AIM_POINT] = target;
    aim->mAimEnd = target;
    aim->mOriginHistory[0] = aim->mOriginHistory[1] = origin;
    aim->mGunPointHistory[0] = aim->mGunPointHistory[1] = origin;
    aim->mAimPointHistory[0] = aim->mAimPointHistory[1] = target;
}
}

// Role 0 means keep the present role. The old unit and role are compared before anything changes,
// as both comparisons would be lost afterwards.
void cPlayer::SetControlledUnit(const cRefTargetEntity* unit, int role)
{
    const bool sameUnit = mControlledUnit.RefersTo(unit);
    const int previousRole = mRole;
    if (role != 0)
        SetRole(role);
    // The link itself is renewed only when unit or role changed, but the preparation below runs on
    // every call.
    if (!sameUnit || mRole != previousRole)
        SetControlledUnit(unit);
    auto* next = dynamic_cast<cAiUnit*>(mControlledUnit.Get());
    // Clearing the unit, or giving one that is not a cAiUnit, ends here with nothing to prepare.
    if (!next)
        return;
    // Skin and boost sound belong to the unit, so a mere change of role does not apply them again.
    if (!sameUnit)
    {
        MyGameManager::ApplyModelSkin(next, MyGameManager::GlobalManager().GetSelectedSkin());
        // The boost roars from the helicopter wherever it flies.
        mBoostSound.SetPosition(next->GetPosition());
        (void)GetSoundManager()->AttachSound(next, nullptr, nullptr, &mBoostSound);
    }
    // A helicopter whose rotor is still spinning up stays without collision until it runs.
    const auto* heli = dynamic_cast<const cHeliAI*>(next);
    // A rotor speed of 0.9 is enough and 0.85 is not; units that are not helicopters get collision
    // at once.
    if (!heli || heli->GetRotorSpeed() >= ROTOR_COLLISION_SPEED)
    {
        next->EnableCollision();
        next->SetCollisionEnabled(true);
    }
    Activate(*next);
    // Only the player's fire controls fire it now.
    next->GetWeapons().SetPrimaryFireEnabled(false);
    next->GetWeapons().SetSecondaryFireEnabled(false);
    next->SetCollisionGroup(next->GetTeam() == ENEMY_TEAM ? ENEMY_PLAYER_GROUP : PLAYER_GROUP, true);
    // The player flies at the class's own limit, whatever the unit's orders had set.
    if (cDriver* driver = next->GetDriver())
    {
        // Without an actor class only the multiplier is reset and the driver's maximum speed stays
        // as it was.
        driver->SetSpeedMultiplier(1.0f);
        if (const cAiActorClass* actorClass = next->GetActorClass())
            driver->SetMaxSpeed(actorClass->mSpeedMax);
    }
    AimAlongHeading(GetPrimaryWeaponAim(), *next);
    AimAlongHeading(GetSecondaryWeaponAim(), *next);
    next->GetWeapons().ForEachWeapon([](cWeapon& weapon) { weapon.ResetAim(); });
    // There is no camera yet if this runs before Init, which attaches the unit itself once it has
    // made one.
    if (mOwnedTPSCamera)
        mOwnedTPSCamera->AttachUnit(next);
    BindHud();
}

void cPlayer::Reset()
{
    mHud.reset();
    std::fill(std::begin(mVoiceCues), std::end(mVoiceCues), nullptr);
    mVoiceCueCount = 0;
    mDetectionCooldown = mHitCueCooldown = mKillCueCooldown = 0.0f;
    mCameraChangeAllowed = 1;
    mBoostCueArmed = true;
    // The level's units are going: the link is dropped, not undone.
    mControlledUnit.Set(nullptr);
    // This pointer does not own its camera, so it is cleared before the owners below destroy what
    // it may point to.
    mActiveCamera = nullptr;
    mOwnedTPSCamera.reset();
    mOwnedBulletCamera.reset();
    mDeadTime = 0.0f;
    mSamLockTimer = 0.0f;
    mSamLockSound.Stop();
    mNetworkPlayer = nullptr;
    ResetVision();
}

// Takes player 0 if it has the driver bit, otherwise player 1 whatever its role. The result is
// null when that player is missing or has no camera, so callers must test it.
cPlayerTPSGameCamera* GetLocalPlayerTPSCamera()
{
    MyGameManager& game = MyGameManager::GlobalManager();
    const cPlayer* first = game.GetPlayer(0);
    const cPlayer* player = first && (first->GetRole() & cPlayer::ROLE_DRIVER) ? first : game.GetPlayer(1);
    return player ? player->GetTPSCamera() : nullptr;
}

cBulletTPSGameCamera* GetLocalPlayerBulletCamera()
{
    MyGameManager& game = MyGameManager::GlobalManager();
    const cPlayer* first = game.GetPlayer(0);
    const cPlayer* player = first && (first->GetRole() & cPlayer::ROLE_GUNNER) ? first : game.GetPlayer(1);
    return player ? player->GetBulletCamera() : nullptr;
}

// Slots follow the player index, and either may be null.
void GetLocalPlayerTPSCameras(cPlayerTPSGameCamera* (&cameras)[2])
{
    MyGameManager& game = MyGameManager::GlobalManager();
    const cPlayer* first = game.GetPlayer(0);
    const cPlayer* second = game.GetPlayer(1);
    cameras[0] = first ? first->GetTPSCamera() : nullptr;
    cameras[1] = second ? second->GetTPSCamera() : nullptr;
    // Should both indices give the same camera, it is listed once, so that ShakeLocalPlayerCameras
    // does not shake it twice.
    if (cameras[1] == cameras[0])
        cameras[1] = nullptr;
}

void ShakeLocalPlayerCameras(int preset)
{
    cPlayerTPSGameCamera* cameras[2] = {};
    GetLocalPlayerTPSCameras(cameras);
    for (cPlayerTPSGameCamera* camera : cameras)
    {
        if (!camera)
            continue;
        float amount = 0.0f;
        float seconds = 0.0f;
        camera->GetShakePreset(preset, amount, seconds);
        camera->AddCameraShake(amount, seconds, 0, 0);
    }
}

// Reads the local driver's camera, not necessarily this player's own, and gives 1 when there is
// none.
float cPlayer::GetDriverCameraBlendFlag() const
{
    const cPlayerTPSGameCamera* camera = GetLocalPlayerTPSCamera();
    return camera ? camera->GetBlendedSettingFlag(&cCameraSettings::mRotorVisible) : 1.0f;
}

// Attached and child objects are switched along with the helicopter. Nothing happens without a
// mission, a driving player or a cHeliAI under its control.
void SetPlayerHeliVisible(bool visible)
{
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    const cPlayer* driving = mission ? mission->GetDrivingPlayer() : nullptr;
    auto* heli = dynamic_cast<cHeliAI*>(driving ? driving->GetControlledUnit() : nullptr);
    if (!heli)
        return;
    heli->SetVisible(visible);
    SetAttachedObjectVisible(heli, visible, true, false);
    SetChildObjectsVisible(*heli, visible, true, false);
}

float GetActivePlayerCameraZoom()
{
    const cPlayerTPSGameCamera* camera = GetLocalPlayerTPSCamera();
    const float zoom = camera ? camera->GetZoom() : 0.0f;
    // The finite test has to come first, since clamp would let a NaN through. A zoom of 1.7 gives
    // 1, while NaN or a missing camera gives 0.
    return std::isfinite(zoom) ? std::clamp(zoom, 0.0f, 1.0f) : 0.0f;
}
