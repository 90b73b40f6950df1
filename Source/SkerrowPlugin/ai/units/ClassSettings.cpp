/*
 * Reads control curves and engine sound names from a settings group into fields that already hold
 * their defaults.
 */
#include "ai/units/ClassSettings.h"

#include "audio/cSoundTemplate.h"
#include "core/cSettingsGroup.h"
#include "entities/cControlCurve.h"

#include <cmath>

void ClassSettings_ReadCurve(const cSettingsGroup& group, const char* key, cControlCurve& curve, bool finitePoints)
{
    float points[cControlCurve::POINT_COUNT];
    // Starts from the curve's present points, so the read never works on uninitialised values. The
    // curve itself is replaced only after a successful read.
    for (int i = 0; i < cControlCurve::POINT_COUNT; ++i)
        points[i] = curve.GetPointPercent(i);
    if (!group.GetFloatArray11(key, points))
        return;
    if (finitePoints)
        for (float& point : points)
            if (!std::isfinite(point))
                point = 100.0f;
    curve = cControlCurve(points);
}

void ClassSettings_ReadEngineSound(const cSettingsGroup& group, const char* key, cSoundTemplate& sound)
{
    const char* name = group.GetString(key);
    if (name[0] != '\0')
        sound.SetEventName(name);
}
