#pragma once
#include "entities/cEntityHandle.h"
#include "entities/tComponentManager.h"
#include "entities/tComponentRecord.h"

#include "Vision/VisVector_cl.h"

#include <cstdint>

class cAiArea;
class cMachineGunAI;
struct cModelPointRow;

// Transport modes of a helicopter transport, as scripts name them.
enum eTransportMode : int32_t
{
    etm_PickupLandedDontStopRotor = 0,
    etm_PickupLandedStopRotor = 1,
    etm_DropInAir = 2,
    etm_DropLandedDontStopRotor = 3,
    etm_DropLandedStopRotor = 4,
    etm_LandDontStopRotor = 5,
    etm_Last = 6,
};

// A soldier's side of a helicopter transport: walks it to the hovering helicopter and in,
// or places it inside at once, and gets it out by jumping or down a rope. Its end, however
// it comes, tells the script "Event_SoldierTransportCompleted" once.
struct cSoldierTransportComponent : tComponentRecord<cMachineGunAI>
{
    static constexpr int32_t STATE_COUNT = 13;
    static constexpr int32_t STATE_BOARDING = 5;
    static constexpr int32_t STATE_ABOARD = 6;

    float mBoardingTimer = 0.0f;
    uint32_t mBoardingPrepared = 0;
    int32_t mMode = etm_DropInAir;
    int32_t mState = 1;
    cEntityHandle mTransporter;
    cEntityHandle mArea;                // an area may go away with its level part
    const cModelPointRow* mModelPoints = nullptr;
    uint8_t mFollowTerrain = 0;
    float mProtectionTime = 0.0f;
    float mStartDelay = 0.0f;
    uint32_t mWasInvulnerable = 0;
    float mRopeTimer = 0.0f;
    float mFallSpeed = 0.0f;
    uint32_t mRopePlaced = 0;
    VisVector_cl mFallPosition{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mLandingPoint{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mRopePoint{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mDoorTarget{0.0f, 0.0f, 0.0f, 1.0f};

    void OnClear();
    void Update(float dtSeconds);
    // Sets the state here and tells the other peers.
    void Publish(int32_t state);
};

class cSoldierTransportComponentManager final
    : public tComponentManager<cSoldierTransportComponent, cMachineGunAI, 128>
{
public:
    cSoldierTransportComponentManager() : tComponentManager("cSoldierTransportComponent") {}
    // The program's end drops the records without telling anyone: the game is gone by then.
    ~cSoldierTransportComponentManager() override;
    void Update(float dtSeconds) override { UpdateAll(dtSeconds); }
    static cSoldierTransportComponentManager& Instance();
};

cComponentManagerBase* SoldierTransport_GetManager();
