#pragma once
#include "core/cMersenneTwister.h"
#include "entities/cDamageInfo.h"
#include "entities/cEntityHandle.h"
#include "entities/cPhysXEntity.h"

#include <cstdint>

class cBaseEntityClass;
class cDestructionSettings;

// The pieces a destroyed building breaks into. A destruction creates it by class name and
// hands it what it needs; once no background load is pending its set-up runs. Its own
// random generator is seeded from the building's position, so every peer breaks one
// building the same way.
class cBuildingParts : public cPhysXEntity
{
    V_DECLARE_DYNCREATE(cBuildingParts)
    V_DECLARE_VARTABLE(cBuildingParts)

public:
    cBuildingParts();

    void OnEntityEvent(ZipLoadRequest* request) override;

    // Runs the set-up when nothing is pending any more (a load still pending runs it later).
    void RunSetUpWhenLoaded();
    bool IsSetUp() const { return mSetUp; }

    const cBaseEntityClass* mSourceClass = nullptr;     // shared; the class registry owns it
    const cDestructionSettings* mBlock = nullptr;       // inside mSourceClass
    int mCollapseMode = 0;
    cEntityHandle mSourceEntity;
    cDamageInfo mDamage;
    float mPartsRadius = 0.0f;
    float mVisibility = 0.0f;
    unsigned int mPersistentPartsLimit = 0;
    float mPartHitDamage = 0.0f;                        // percent of the hit entity's maximum HP
    int mPendingLoads = 0;                              // the background loader counts it down
    bool mCollapseSpecial = false;                      // a scripted collapse of one campaign level
    bool mBucketwheelBlock = false;                     // the bucket-wheel excavator's blocks
    cMersenneTwister mRandom;

private:
    bool mSetUp = false;
};
