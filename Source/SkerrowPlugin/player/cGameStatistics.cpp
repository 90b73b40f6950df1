/*
 * Credits shots, hits, kills, deaths and level steps to the local players' counters and prints
 * those counters as overlay text. Hits and kills go through ResponsiblePlayer, which compares the
 * damage's attacker with the units the two local players fly; shots follow the local controller of
 * the weapon's owner instead. Player 0 is taken as the driving one and player 1 as the gunning
 * one; either may be null, and both may be the same object. The overlay walks a table that pairs a
 * label and a height with a pointer to the counter to show.
 */
#include "player/cGameStatistics.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "ai/heli/cHeliAI.h"
#include "ai/ground/cMachineGunAI.h"
#include "ai/ground/cTankAI.h"
#include "entities/cBaseEntity.h"
#include "entities/cDamageInfo.h"
#include "player/cPlayer.h"
#include "ui/cFontCache.h"
#include "weapons/cBulletClass.h"
#include "weapons/cWeapon.h"

#include <cstdio>
#include <cstring>

namespace
{
bool gShowStatistics = false;

constexpr const char* MACHINE_GUN_TYPES[] = {"MachineGun",    "MiniMachineGun", "AdvMachineGun",    "InfMachineGun",
                                             "MgLaser",       "AA_MachineGun",  "GatlingMachineGun"};

// The match is exact and case-sensitive. A null or unlisted type gives false, which
// CountPlayerShot books as a rocket.
bool IsMachineGunType(const char* type)
{
    for (const char* name : MACHINE_GUN_TYPES)
        if (type && std::strcmp(type, name) == 0)
            return true;
    return false;
}

cPlayer* Driving() { return MyGameManager::GlobalManager().GetPlayer(0); }
cPlayer* Gunning() { return MyGameManager::GlobalManager().GetPlayer(1); }

template <class tVisit>
void ForEachLocalPlayer(tVisit visit)
{
    cPlayer* driving = Driving();
    cPlayer* gunning = Gunning();
    if (driving)
        visit(*driving);
    // One object in both roles is visited once, otherwise its mission clock would run at double
    // speed.
    if (gunning && gunning != driving)
        visit(*gunning);
}

// The player's own unit: the one it flies, or a unit that names it as a controller.
bool Flies(const cPlayer* player, const cRefTargetEntity* unit)
{
    if (!player || !unit)
        return false;
    if (player->GetControlledUnit() == unit)
        return true;
    // A unit that is not a cAiUnit has no controller slots, so it can only match through the
    // controlled unit above.
    const auto* aiUnit = dynamic_cast<const cAiUnit*>(unit);
    return aiUnit && (aiUnit->mLocalControllers[0] == player || aiUnit->mLocalControllers[1] == player);
}

// The player of a unit both local players fly: the one whose weapon set fired.
cPlayer* PlayerOfWeaponSet(cPlayer* driving, cPlayer* gunning, bool primarySet)
{
    if (driving == gunning)
        return driving;
    const int set = primarySet ? 0 : 1;
    // The gunning player is chosen only if its set matches and the driving player's does not; a
    // tie goes to the driving player. For a shot of the primary set (0), gunning on 0 and driving
    // on 1 gives the gunning player, while both on 0 gives the driving one.
    if (gunning->GetWeaponSet() == set && driving->GetWeaponSet() != set)
        return gunning;
    return driving;
}

struct cLine
{
    int mY;
    const char* mLabel;
    // A pointer to member, so one table serves the statistics object of whichever player is passed
    // in.
    int cGameStatistics::*mCounter;
};
constexpr cLine LINES[GAME_STATISTICS_LINES] = {
    {100, "Mission time:", &cGameStatistics::mMissionSteps},
    {119, "Bullet shooted: ", &cGameStatistics::mBulletsShot},
    {138, "Bullet hit: ", &cGameStatistics::mBulletsHit},
    {157, "Killed infantries: ", &cGameStatistics::mKilledInfantry},
    {176, "Killed vehicles: ", &cGameStatistics::mKilledVehicles},
    {195, "Killed helicopters: ", &cGameStatistics::mKilledHelicopters},
    {214, "Killed objects: ", &cGameStatistics::mKilledObjects},
    {233, "Killed civilians: ", &cGameStatistics::mKilledCivilians},
};
}

cPlayer* ResponsiblePlayer(const cDamageInfo& damage)
{
    const cRefTargetEntity* attacker = damage.mAttacker.Get();
    if (!attacker)
        return nullptr;
    cPlayer* driving = Driving();
    cPlayer* gunning = Gunning();
    const bool byDriving = Flies(driving, attacker);
    const bool byGunning = Flies(gunning, attacker);
    if (byDriving && !byGunning)
        return driving;
    if (byGunning && !byDriving)
        return gunning;
    // Flies is false for a null player, so both pointers are valid here, as PlayerOfWeaponSet
    // needs: it dereferences them without a check.
    if (byDriving && byGunning)
        return PlayerOfWeaponSet(driving, gunning, damage.mPrimarySet);
    return nullptr;
}

void CountPlayerShot(const cWeapon& weapon)
{
    const cAiUnit* owner = weapon.GetOwner();
    cPlayer* player = owner ? owner->GetLocalController() : nullptr;
    if (!player)
        return;
    cGameStatistics& statistics = player->GetStatistics();
    // The total rises before the bullet class is looked at. A bullet without a class, or with one
    // kept out of the statistics, therefore counts here but in neither of the two kinds below, and
    // those can add up to less than the total.
    ++statistics.mBulletsShot;
    const cBulletClass* bullets = weapon.GetBulletClass();
    if (!bullets || !bullets->mUseInStatistics)
        return;
    if (IsMachineGunType(bullets->mBulletType.AsChar()))
        ++statistics.mMachineGunBulletsShot;
    else
        ++statistics.mRocketsShot;
}

void CountPlayerHit(const cDamageInfo& damage)
{
    if (cPlayer* player = ResponsiblePlayer(damage))
        ++player->GetStatistics().mBulletsHit;
}

void CountPlayerKill(const cBaseEntity& entity, const cDamageInfo& damage)
{
    // The damage must already have been taken off the health, since an entity with health left is
    // no kill. Nothing here remembers the entity, so call this once per death.
    if (entity.GetHP() > 0.0f)
        return;
    cPlayer* player = ResponsiblePlayer(damage);
    if (!player)
        return;
    cGameStatistics& statistics = player->GetStatistics();
    // The conditional picks the counter itself, not its value, so the increment lands in the
    // statistics. Weapon kind 0 marks the victim as a civilian.
    if (const auto* soldier = dynamic_cast<const cMachineGunAI*>(&entity))
        ++(soldier->GetWeaponKind() != 0 ? statistics.mKilledInfantry : statistics.mKilledCivilians);
    else if (dynamic_cast<const cHeliAI*>(&entity))
        ++statistics.mKilledHelicopters;
    else if (dynamic_cast<const cTankAI*>(&entity))
        ++statistics.mKilledVehicles;
    else
        ++statistics.mKilledObjects;
}

void CountPlayerDeath(const cBaseEntity& entity)
{
    cPlayer* driving = Driving();
    cPlayer* gunning = Gunning();
    if (Flies(driving, &entity))
        ++driving->GetStatistics().mDeaths;
    if (Flies(gunning, &entity))
        ++gunning->GetStatistics().mDeaths;
}

void CountPlayerMissionStep()
{
    ForEachLocalPlayer([](cPlayer& player) { ++player.GetStatistics().mMissionSteps; });
}

void ResetPlayerStatistics()
{
    ForEachLocalPlayer([](cPlayer& player) { player.GetStatistics().Clear(); });
}

void SetShowGameStatistics(bool show) { gShowStatistics = show; }

bool IsGameStatisticsShown() { return gShowStatistics; }

bool FormatGameStatisticsLine(const cGameStatistics& statistics, int line, char (&text)[GAME_STATISTICS_LINE_CHARS],
                              int& y)
{
    // Checked before the table is indexed; on failure text and y keep what the caller put there.
    if (line < 0 || line >= GAME_STATISTICS_LINES)
        return false;
    const cLine& row = LINES[line];
    y = row.mY;
    const int value = statistics.*row.mCounter;
    if (line == 0)
    {
        // Twenty steps make a second: 73500 steps are 3675 seconds, printed as " 1: 1:15" because
        // the fields are padded with spaces, not zeros.
        const int seconds = value / 20;
        std::snprintf(text, sizeof(text), "%s %2i:%2i:%2i", row.mLabel, seconds / 3600, seconds / 60 % 60, seconds % 60);
    }
    else
        std::snprintf(text, sizeof(text), "%s%i", row.mLabel, value);
    return true;
}

void DrawGameStatisticsOverlay()
{
    cFontCache* fonts = cFontCache::Instance();
    const cPlayer* driving = Driving();
    // Only player 0's counters are drawn, so without that player there is no overlay even when it
    // is switched on.
    if (!gShowStatistics || !fonts || !driving)
        return;
    for (int line = 0; line < GAME_STATISTICS_LINES; ++line)
    {
        char text[GAME_STATISTICS_LINE_CHARS] = {};
        int y = 0;
        if (FormatGameStatisticsLine(driving->GetStatistics(), line, text, y))
            fonts->DrawTextBlock(50.0f, static_cast<float>(y), text, 0, 1.0f);
    }
}
