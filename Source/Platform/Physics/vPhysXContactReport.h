#pragma once

#include "Vision/VisVector_cl.h"

class vPhysXActor;

// Engine message to an actor's owner entity: paramA points at a vPhysXContactReport
// that lives only for the duration of the call.
constexpr int VIS_MSG_PHYSX_CONTACT = 10000;

// One touching pair as the owners see it, sent every step the pair touches. Each half names
// one partner: its actor, then three further partner kinds (ragdoll parts and the like) that
// plain actors leave null.
struct vPhysXContactReport
{
    struct cPartner
    {
        vPhysXActor* mActor = nullptr;
        void* mFurtherKinds[3] = {};
    };

    cPartner mPartners[2];
    VisVector_cl mPoint;             // deepest contact point of the pair
    VisVector_cl mNormal;            // from partner 1 towards partner 0
    float mImpulse = 0.0f;           // summed normal impulse of the step
    bool mTouchBegins = false;       // the pair did not touch the step before: a new contact
};
