/*
 * Walks the static mesh instances, gives each a box from the model table or a default one, and
 * appends those with a part drawn at the eye's distance to that box. The output is not cleared
 * first.
 */
#include "Render/cStaticMeshBoxes.h"

#include "Vision/VModelTable.h"
#include "Vision/VisStaticMeshInstance_cl.h"

#include <algorithm>
#include <cmath>

namespace
{
// The zero covers a coordinate between the two faces, so a point inside the box is at distance 0.
// Against a box from 0 to 10, x = 12 gives dx = 2.
float DistanceToBox(const VisVector_cl& p, const VisVector_cl& lo, const VisVector_cl& hi)
{
    const float dx = std::max({lo.x - p.x, 0.0f, p.x - hi.x});
    const float dy = std::max({lo.y - p.y, 0.0f, p.y - hi.y});
    const float dz = std::max({lo.z - p.z, 0.0f, p.z - hi.z});
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
}

void StaticMeshBoxes_Collect(const VisVector_cl& eye, float unknownHalfSize, std::vector<cStaticMeshBox>& out)
{
    for (int i = 0; i < VisStaticMeshInstance_cl::GetCount(); ++i)
    {
        const VisStaticMeshInstance_cl* instance = VisStaticMeshInstance_cl::GetAt(i);
        if (!instance)
            continue;
        cStaticMeshBox box;
        box.mPosition = instance->GetPosition();
        // The default box stands on the position instead of being centred on it: a half size of 50
        // spans z from 0 to 100.
        box.mLow = VisVector_cl(-unknownHalfSize, -unknownHalfSize, 0.0f);
        box.mHigh = VisVector_cl(unknownHalfSize, unknownHalfSize, 2.0f * unknownHalfSize);
        if (const VModelInfo* model = VModelTable::Global().FindModelOrSideModel(instance->GetModelName()))
        {
            box.mModel = model;
            box.mLow = model->mBoxMin;
            box.mHigh = model->mBoxMax;
            box.mColor = model->mColor;
            box.mHasColor = model->mHasColor;
        }
        const float distance = DistanceToBox(eye, box.mPosition + box.mLow, box.mPosition + box.mHigh);
        bool drawn = false;
        // The first drawn part ends the search; an instance without parts is left out.
        for (int part = 0; part < instance->GetSubmeshInstanceCount() && !drawn; ++part)
            drawn = instance->GetSubmeshInstance(part)->IsDrawnAt(distance);
        if (drawn)
            out.push_back(box);
    }
}
