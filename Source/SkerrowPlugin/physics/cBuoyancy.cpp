/*
 * Slows and tumbles bodies that have fallen into water. SetBuoyancy adds or removes an entity's
 * record, and Update works on that record each step. The first step in water measures the mass and
 * picks a spin; later steps fade out the brake and the spin over times that depend on that mass.
 * When both have faded, the record removes itself.
 */
#include "physics/cBuoyancy.h"

#include "MyGameManager.h"
#include "core/cMersenneTwister.h"
#include "entities/cPhysXEntity.h"
#include "mission/cMission.h"

#include "Physics/vPhysXActor.h"
#include "Vision/VDynamicMesh.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float SINK_TIME_PER_MASS = 0.25f;
constexpr float SINK_TIME_BASE = 3.0f;
constexpr float SPIN_TIME_PER_MASS = 0.75f;
constexpr float SPIN_TIME_BASE = 0.25f;
constexpr float FIRST_CONTACT_TIME = 0.01f;

bool Finite(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The share left after a given time: 1 at the start, 0.5 halfway, 0 from the end on. The total
// must be positive, which the base times ensure.
float Fade(float time, float total) { return std::clamp(1.0f - time / total, 0.0f, 1.0f); }

// A direction drawn from the game's generator: peers that share its seed tumble alike.
VisVector_cl RandomDirection()
{
    cMersenneTwister& random = cMersenneTwister::Global();
    const float x = random.NextFloat() * 2.0f - 1.0f;
    const float y = random.NextFloat() * 2.0f - 1.0f;
    const float z = random.NextFloat() * 2.0f - 1.0f;
    const float length = std::sqrt(x * x + y * y + z * z);
    // Written as a negation so that a NaN length is caught along with one too short to divide by.
    if (!(length > 1e-6f))
        return VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
    return VisVector_cl(x / length, y / length, z / length, 0.0f);
}
}

// A box of 200 by 100 by 50 at scale 1 has a mass of 1; at scale 2 it has 8. Mirrored scalings
// count as positive, and a result that is not finite becomes 0.
float cBuoyancy::MassForBox(const VisVector_cl& size, const VisVector_cl& scaling)
{
    const float mass = size.x * scaling.x * (size.y * scaling.y) * (size.z * scaling.z) * 0.000001f;
    if (!std::isfinite(mass))
        return 0.0f;
    return std::min(std::fabs(mass), MAX_MASS);
}

void cBuoyancy::Update(float dtSeconds)
{
    cPhysXEntity* owner = mOwner;
    if (!owner)
        return;
    // A mass of 4 sinks for 4 * 0.25 + 3 = 4 seconds and spins for 3.25.
    const float sinkTime = mMass * SINK_TIME_PER_MASS + SINK_TIME_BASE;
    const float spinTime = mMass * SPIN_TIME_PER_MASS + SPIN_TIME_BASE;
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    // Above the surface the record waits: its clock stands still.
    if (!mission || owner->GetPosition().z > mission->GetWaterHeight())
        return;
    vPhysXActor* actor = owner->GetActor();
    if (!actor)
    {
        owner->SetBuoyancy(false, false);
        return;
    }

    if (mTimeInWater < FIRST_CONTACT_TIME && owner->GetMesh())
    {
        owner->SetVelocity(VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f));
        VisVector_cl min;
        VisVector_cl max;
        owner->GetMesh()->GetBoundingBox(min, max);
        mMass = MassForBox(max - min, owner->GetScaling());
        owner->SetMass(mMass);
        // Guards the division below. Lighter bodies spin faster: a mass of 2 gets 5 / 2 = 2.5 on
        // top of its present spin.
        if (mMass != 0.0f)
        {
            owner->SetPhysicsFrozen(false);
            const VisVector_cl spin = RandomDirection() * (SPIN_STRENGTH / mMass) + owner->GetAngularVelocity();
            if (Finite(spin))
            {
                mSpin = VisVector_cl(spin.x, spin.y, spin.z, 0.0f);
                owner->SetAngularVelocity(mSpin);
            }
        }
    }

    if (actor->IsDynamic() && !actor->IsKinematic())
    {
        const VisVector_cl velocity = actor->GetLinearVelocity();
        if (velocity.z < 0.0f && std::isfinite(velocity.z))
        {
            // A velocity change spread over the step: the fall is braked by the fading share.
            const float brake = -Fade(mTimeInWater, sinkTime) * velocity.z;
            actor->SetLinearVelocity(VisVector_cl(velocity.x, velocity.y, velocity.z + brake, 0.0f));
            actor->WakeUp();
        }
    }
    const float spinShare = Fade(mTimeInWater, spinTime);
    owner->SetAngularVelocity(VisVector_cl(mSpin.x * spinShare, mSpin.y * spinShare, mSpin.z * spinShare, 0.0f));

    mTimeInWater += dtSeconds;
    // This has to stay last, since it gives up the record being updated.
    if (mTimeInWater > sinkTime && mTimeInWater > spinTime)
        owner->SetBuoyancy(false, false);
}

cBuoyancyManager& cBuoyancyManager::Instance()
{
    static cBuoyancyManager manager;
    return manager;
}

cComponentManagerBase* Buoyancy_GetManager() { return &cBuoyancyManager::Instance(); }

bool cPhysXEntity::HasBuoyancy() const { return cBuoyancyManager::Instance().Find(mBuoyancy.mSlot, this) != nullptr; }

void cPhysXEntity::SetBuoyancy(bool on, bool waterCheck)
{
    if (!on || (waterCheck && IsOverLand(GetPosition())))
    {
        mBuoyancy.Remove();
        return;
    }
    // An entity that already has a record keeps it, along with its elapsed time.
    cBuoyancyManager& manager = cBuoyancyManager::Instance();
    if (!manager.Find(mBuoyancy.mSlot, this))
        mBuoyancy.mSlot = manager.Add(this);
}
