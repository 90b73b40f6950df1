#pragma once

class cBulletTPSGameCamera;
class cPlayerTPSGameCamera;

#include "entities/cEntityHandle.h"
#include "player/cGameStatistics.h"

class VisBaseEntity_cl;
class cRefTargetEntity;

// A local player as the game flow sees it before players exist: its index, the unit it
// flies, its statistics and score, and the per-step hooks the game manager calls.
class cPlayer
{
public:
    void SetIndex(int index) { mIndex = index; }
    int GetIndex() const { return mIndex; }
    void PreThink();
    void PostThink();
    void Reset() {}
    // In local co-op, bit i set: game player i is this record's controller.
    int GetControllerAssignmentFlags() const { return mControllerAssignmentFlags; }
    void SetControllerAssignmentFlags(int flags) { mControllerAssignmentFlags = flags; }
    // The camera that follows a guided shot; null while the player has none. Not owned.
    cBulletTPSGameCamera* GetBulletCamera() const { return mBulletCamera; }
    void SetBulletCamera(cBulletTPSGameCamera* camera) { mBulletCamera = camera; }
    cPlayerTPSGameCamera* GetTPSCamera() const { return mTPSCamera; }
    void SetTPSCamera(cPlayerTPSGameCamera* camera) { mTPSCamera = camera; }

    // The unit the player flies; resolved at every use.
    void SetControlledUnit(const cRefTargetEntity* unit) { mControlledUnit.Set(unit); }
    cRefTargetEntity* GetControlledUnit() const { return mControlledUnit.Get(); }
    bool IsThermalViewOn() const { return mThermalView; }
    void SetThermalView(bool on) { mThermalView = on; }
    cGameStatistics& GetStatistics() { return mStatistics; }
    const cGameStatistics& GetStatistics() const { return mStatistics; }
    // Saturates instead of wrapping: a score never turns negative by overflow.
    void AddScoreCounter(int points);
    int GetScoreCounter() const { return mScoreCounter; }
    // Adds the class's "mScore" of a base entity with a class configuration.
    void AddEntityClassScore(VisBaseEntity_cl* entity);
    // Mouse-look scale: minimum + (maximum - minimum) x blend; neutral until the player's
    // own settings set it.
    float GetMouseSensitivity() const;
    void SetMouseSensitivity(float minimum, float maximum, float blend);

private:
    int mIndex = 0;
    int mControllerAssignmentFlags = 1;
    cBulletTPSGameCamera* mBulletCamera = nullptr;
    cPlayerTPSGameCamera* mTPSCamera = nullptr;
    cEntityHandle mControlledUnit;
    bool mThermalView = false;
    cGameStatistics mStatistics;
    int mScoreCounter = 0;
    float mMouseSensitivityMin = 1.0f;
    float mMouseSensitivityMax = 1.0f;
    float mMouseSensitivityBlend = 0.0f;
};
