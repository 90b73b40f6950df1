/*
 * Reads a pole kind's cable points from its settings group into a fixed array. The point count is
 * set to the full array size whatever the keys give, so code using it must recognise an empty slot
 * by its zero coordinates.
 */
#include "render/cWireNodeClass.h"

#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"

#include <cmath>
#include <cstdio>

cWireNodeClass::cWireNodeClass(const char* settingsKey) : cBaseEntityClass(settingsKey)
{
    for (VisVector_cl& point : mPoints)
        point = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
}

cWireNodeClass::~cWireNodeClass() = default;

void cWireNodeClass::Load(cSettingsDatabase& settings)
{
    cBaseEntityClass::Load(settings);
    const cSettingsGroup& group = settings.GetGroup(mSettingsKey);
    mPointCount = MAX_POINTS;
    for (int i = 0; i < MAX_POINTS; ++i)
    {
        char key[24];
        // Keys count from 1 and the array from 0: "WireNode_1" fills mPoints[0].
        std::snprintf(key, sizeof(key), "WireNode_%d", i + 1);
        VisVector_cl point(0.0f, 0.0f, 0.0f, 1.0f);
        // A point that is no number would give a cable no place.
        if (!group.GetVector3(key, &point) || !std::isfinite(point.x) || !std::isfinite(point.y) ||
            !std::isfinite(point.z))
            point = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
        mPoints[i] = point;
    }
}
