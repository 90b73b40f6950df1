/*
 * Keeps the game's single listener pose, replacing each vector on its own when the new one is
 * finite.
 */
#include "audio/cSoundListener.h"

#include <cmath>

namespace
{
bool Finite(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
} // namespace

cSoundListener& cSoundListener::Get()
{
    static cSoundListener listener;
    return listener;
}

void cSoundListener::Place(const VisVector_cl& position, const VisVector_cl& forward, const VisVector_cl& up,
                           const VisVector_cl& velocity)
{
    if (Finite(position))
        mPosition = position;
    if (Finite(forward))
        mForward = forward;
    if (Finite(up))
        mUp = up;
    if (Finite(velocity))
        mVelocity = velocity;
    // Counted even when every vector was refused, so cSoundManager::Update sees that a call was
    // made.
    ++mPlacements;
}
