#pragma once
#include "entities/tComponentManager.h"
#include "entities/tComponentRecord.h"

#include <cstdint>

class cPhysXEntity;
class VisVector_cl;
struct cAutoWinchSettings;

// Whether a helicopter at that point and velocity hovers low, near and slow enough above the
// object to be asked: less than the detection height above it, within the range across and
// slower than the speed across. Negative limits ask nobody.
[[nodiscard]] bool Pickupable_AsksHelicopter(const VisVector_cl& heli, const VisVector_cl& velocity,
                                             const VisVector_cl& object, const cAutoWinchSettings& settings);

// An object a helicopter can winch up by itself: every helicopter hovering low, near and
// slow above it is asked for an automatic pick-up.
struct cPickupableComponent : tComponentRecord<cPhysXEntity>
{
    void Update(float dtSeconds);
    // Asks every listed helicopter within the detection box and below the speed.
    void AskHelicopters(const cAutoWinchSettings& settings) const;
};

class cPickupableComponentManager final : public tComponentManager<cPickupableComponent, cPhysXEntity, 80>
{
public:
    // Objects visited per step; the next step goes on where this one stopped.
    static constexpr uint32_t UPDATE_BUDGET = 10;

    cPickupableComponentManager() : tComponentManager("PickupableComponentManager") {}
    // Nothing while the level's auto-winch is off.
    void Update(float dtSeconds) override;

    // The object's record, made when it has none; refused with a warning when all are taken.
    void Watch(cPhysXEntity& object);

    static cPickupableComponentManager& Instance();
};

cComponentManagerBase* Pickupable_GetManager();
