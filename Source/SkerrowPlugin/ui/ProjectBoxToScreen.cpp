/*
 * Projects four points around a box, spans their screen rectangle and weighs its width and height
 * against two limits, giving either a too-small answer or a size margin.
 */
#include "ui/ProjectBoxToScreen.h"

#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisVector_cl.h"

#include <algorithm>

namespace
{
constexpr float UNPROJECTABLE_SIZE = 1000000.0f;
}

bool ProjectBoxToScreen(const VisVector_cl& boxMin, const VisVector_cl& boxMax, const VisRenderContext_cl* context,
                        float limitA, float limitB, float& size)
{
    // The extent is the full box size, not half of it: a box from 0 to 2 has centre 1 and gives
    // low -1 and high 3.
    const VisVector_cl centre = (boxMin + boxMax) * 0.5f;
    const VisVector_cl extent = boxMax - boxMin;
    const VisVector_cl low = centre - extent;
    const VisVector_cl high = centre + extent;
    const VisVector_cl points[4] = {
        VisVector_cl(low.x, low.y, low.z),
        VisVector_cl(high.x, low.y, low.z),
        VisVector_cl(low.x, high.y, low.z),
        VisVector_cl(low.x, low.y, high.z),
    };
    float minX = 0.0f;
    float maxX = 0.0f;
    float minY = 0.0f;
    float maxY = 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        float x = 0.0f;
        float y = 0.0f;
        if (!context || !context->Project2D(points[i], x, y))
        {
            size = UNPROJECTABLE_SIZE;
            return false;
        }
        minX = i == 0 ? x : std::min(minX, x);
        maxX = i == 0 ? x : std::max(maxX, x);
        minY = i == 0 ? y : std::min(minY, y);
        maxY = i == 0 ? y : std::max(maxY, y);
    }
    const float width = maxX - minX;
    const float height = maxY - minY;
    // On this path size keeps the caller's old value.
    if ((limitA > width && limitA > height) || limitB > width || limitB > height)
        return true;
    // Here the longer side is at least limitA and the shorter at least limitB. A 300 x 30
    // rectangle with limits 100 and 20 gives min(2, 0.5) = 0.5.
    size = std::min(std::max(width, height) / limitA - 1.0f, std::min(width, height) / limitB - 1.0f);
    return false;
}
