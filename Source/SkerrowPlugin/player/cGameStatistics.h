#pragma once

class cBaseEntity;
class cPlayer;
class cWeapon;
struct cDamageInfo;

// A local player's counters of the current level; zero after construction and after each
// level start of the player.
class cGameStatistics
{
public:
    virtual ~cGameStatistics() = default;

    void Clear() { *this = cGameStatistics(); }
    void AddPrimaryObjectiveCompleted() { ++mPrimaryObjectivesCompleted; }
    void AddSecondaryObjectiveCompleted() { ++mSecondaryObjectivesCompleted; }

    int mBulletsShot = 0;
    int mMachineGunBulletsShot = 0;
    int mRocketsShot = 0;
    int mBulletsHit = 0;
    int mKilledInfantry = 0;
    int mKilledVehicles = 0;
    int mKilledHelicopters = 0;
    int mKilledObjects = 0;
    int mKilledCivilians = 0;
    int mDeaths = 0;
    int mPrimaryObjectivesCompleted = 0;
    int mSecondaryObjectivesCompleted = 0;
    int mMissionSteps = 0;   // 1/20 s steps of the current level
};

// The local player a damage record's attacker stands for: the driving or the gunning
// player by whose unit it is; for a unit both fly, the player of the weapon's set. Null
// for every other attacker.
cPlayer* ResponsiblePlayer(const cDamageInfo& damage);
// One bullet the weapon fired: its owning player's shot counters.
void CountPlayerShot(const cWeapon& weapon);
// A hit the entity takes, for the responsible player.
void CountPlayerHit(const cDamageInfo& damage);
// The entity's death by its last damage: the responsible player's kill counters.
void CountPlayerKill(const cBaseEntity& entity, const cDamageInfo& damage);
// The death of a local player's own unit.
void CountPlayerDeath(const cBaseEntity& entity);
// A level step for every local player's clock; a level start clears the counters.
void CountPlayerMissionStep();
void ResetPlayerStatistics();

// The console's overlay of the driving player's counters.
void SetShowGameStatistics(bool show);
bool IsGameStatisticsShown();
void DrawGameStatisticsOverlay();
static constexpr int GAME_STATISTICS_LINES = 8;
static constexpr int GAME_STATISTICS_LINE_CHARS = 64;
// The overlay's text of one line (0..7), formatted into 64 characters; false outside.
bool FormatGameStatisticsLine(const cGameStatistics& statistics, int line, char (&text)[GAME_STATISTICS_LINE_CHARS],
                              int& y);
