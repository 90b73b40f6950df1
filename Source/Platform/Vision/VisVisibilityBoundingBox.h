#pragma once
#include "Vision/VisVector_cl.h"

class VisBaseEntity_cl;

// The world-space box an entity is seen by while moving parts of it reach past its model's own
// box (falling building parts), as the game hands it over. Kept beside the entity, as its texture
// set is, and forgotten with it.
class VisVisibilityBoundingBox
{
public:
    // False, and the entity keeps what it had, for a value that is not finite or a minimum above
    // its maximum on any axis.
    [[nodiscard]] static bool SetCurrentForEntity(const VisBaseEntity_cl& entity, const VisVector_cl& boxMin,
                                                  const VisVector_cl& boxMax);
    // False when the entity was handed none.
    [[nodiscard]] static bool GetCurrentForEntity(const VisBaseEntity_cl& entity, VisVector_cl& boxMin,
                                                  VisVector_cl& boxMax);
    static void ForgetEntity(const VisBaseEntity_cl& entity);
};
