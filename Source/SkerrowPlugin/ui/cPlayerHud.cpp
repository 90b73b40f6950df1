#include "ui/cPlayerHud.h"

#include "Vision/VisVector_cl.h"

#include <cmath>

void cPlayerHud::SetHitDirection(float degrees, float seconds)
{
    if (!std::isfinite(degrees) || !std::isfinite(seconds))
        return;
    mHitDirection = degrees;
    mHitDirectionTime = seconds;
}

void cPlayerHud::Update(float frameSeconds)
{
    if (mHitDirectionTime >= 0.0f && std::isfinite(frameSeconds) && frameSeconds > 0.0f)
        mHitDirectionTime -= frameSeconds;
}

void cPlayerHud::SetMarker(int slot, const VisVector_cl& position, int type, int parameter)
{
    if (slot < 0 || slot >= MARKER_SLOTS)
        return;
    cMarker& marker = mMarkers[slot];
    marker.mPosition[0] = position.x;
    marker.mPosition[1] = position.y;
    marker.mPosition[2] = position.z;
    marker.mType = type;
    marker.mParameter = parameter;
}
