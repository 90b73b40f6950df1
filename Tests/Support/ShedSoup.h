#pragma once

#include "Vision/VisVector_cl.h"

#include <vector>

// Triangle soups in game units (x, y, z a corner, three corners a triangle), as a collision
// mesh is made of.
namespace ShedSoup
{
inline void AddTriangle(std::vector<float>& soup, const VisVector_cl& a, const VisVector_cl& b, const VisVector_cl& c)
{
    for (const VisVector_cl* corner : {&a, &b, &c})
        soup.insert(soup.end(), {corner->x, corner->y, corner->z});
}

// The twelve triangles of a box, each face's corners its own, as a model file holds them.
inline void AddBox(std::vector<float>& soup, const VisVector_cl& low, const VisVector_cl& high)
{
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {low[axis], high[axis]})
        {
            const int u = (axis + 1) % 3;
            const int v = (axis + 2) % 3;
            VisVector_cl corners[4];
            for (int k = 0; k < 4; ++k)
            {
                corners[k][axis] = side;
                corners[k][u] = (k == 1 || k == 2) ? high[u] : low[u];
                corners[k][v] = k >= 2 ? high[v] : low[v];
            }
            AddTriangle(soup, corners[0], corners[1], corners[2]);
            AddTriangle(soup, corners[0], corners[2], corners[3]);
        }
}

// A shed in its own frame: a 400 x 200 x 100 box and on it a roof from the eaves at height 100
// (y = -100 and 100) to a ridge along x at height 150. One piece: the roof stands on the walls'
// top corners.
constexpr float RIDGE = 150.0f;
constexpr float EAVES = 100.0f;

// The drawn roof's height over the shed's own y, within the eaves.
inline float RoofAt(float ownY)
{
    return RIDGE - (RIDGE - EAVES) * (ownY < 0.0f ? -ownY : ownY) / 100.0f;
}

inline std::vector<float> Shed()
{
    std::vector<float> soup;
    AddBox(soup, VisVector_cl(-200.0f, -100.0f, 0.0f), VisVector_cl(200.0f, 100.0f, EAVES));
    const VisVector_cl southWest(-200.0f, -100.0f, EAVES);
    const VisVector_cl southEast(200.0f, -100.0f, EAVES);
    const VisVector_cl northWest(-200.0f, 100.0f, EAVES);
    const VisVector_cl northEast(200.0f, 100.0f, EAVES);
    const VisVector_cl ridgeWest(-200.0f, 0.0f, RIDGE);
    const VisVector_cl ridgeEast(200.0f, 0.0f, RIDGE);
    AddTriangle(soup, southWest, southEast, ridgeEast);
    AddTriangle(soup, southWest, ridgeEast, ridgeWest);
    AddTriangle(soup, northEast, northWest, ridgeWest);
    AddTriangle(soup, northEast, ridgeWest, ridgeEast);
    AddTriangle(soup, southWest, ridgeWest, northWest);
    AddTriangle(soup, southEast, northEast, ridgeEast);
    AddTriangle(soup, southWest, northWest, northEast);
    AddTriangle(soup, southWest, northEast, southEast);
    return soup;
}
}
