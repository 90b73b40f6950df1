#pragma once

#include "Physics/vPhysXActor.h"
#include "Physics/vPhysXContactReport.h"
#include "Physics/vPhysXScene.h"
#include "Physics/vPhysXSleepNotify.h"
#include "Vision/VisBaseEntity_cl.h"

#include <thread>
#include <vector>

// Counts sleep notices and the thread they came on.
class cRecordingSleepNotify : public vPhysXSleepNotify
{
public:
    void OnSleep() override { ++mSleeps; mThread = std::this_thread::get_id(); }
    void OnWake() override { ++mWakes; mThread = std::this_thread::get_id(); }

    int mSleeps = 0;
    int mWakes = 0;
    std::thread::id mThread;
};

// An owner entity that keeps the contact reports it was sent.
class cContactRecordingEntity : public VisBaseEntity_cl
{
public:
    void MessageFunction(int id, intptr_t paramA, intptr_t paramB) override
    {
        if (id == VIS_MSG_PHYSX_CONTACT && paramA)
            mContacts.push_back(*reinterpret_cast<const vPhysXContactReport*>(paramA));
        else
            ++mOtherMessages;
    }

    std::vector<vPhysXContactReport> mContacts;
    int mOtherMessages = 0;
};

// Game units per metre: the tests think in metres, the physics layer takes centimetres.
constexpr float M = 100.0f;
inline VisVector_cl InMetres(float x, float y, float z) { return VisVector_cl(x * M, y * M, z * M); }

// Flat ground at height 0 made of a 9 x 9 height field with 1 m cells, centred on the origin.
vPhysXActorDesc FlatGroundDesc(int group = 0);
// A 1 m dynamic box of 1 kg centred at the position.
vPhysXActorDesc BoxDesc(const VisVector_cl& position, int group = 0, uint32_t bodyFlags = 0);
// Steps the scene in game steps of 0.05 s, fetching after each one.
void RunSteps(vPhysXScene& scene, int steps);
