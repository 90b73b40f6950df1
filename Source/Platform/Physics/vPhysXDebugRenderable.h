#pragma once

#include "Vision/VColorRef.h"
#include "Vision/VisVector_cl.h"

#include <vector>

// One step's wireframe of a physics scene as the physics library's own debug drawer draws it,
// in game units: every body's shapes and every joint. Sized once; lines past the capacity are
// counted, not kept, so a crowded scene costs no allocation in the step.
class vPhysXDebugRenderable
{
public:
    static constexpr int CAPACITY = 8192;

    struct cLine
    {
        VisVector_cl mFrom;
        VisVector_cl mTo;
        VColorRef mColor;
    };

    vPhysXDebugRenderable() { mLines.reserve(CAPACITY); }

    void Clear()
    {
        mLines.clear();
        mDropped = 0;
    }
    // False, and the line is only counted, once the renderable is full.
    bool Add(const VisVector_cl& from, const VisVector_cl& to, VColorRef color)
    {
        if (static_cast<int>(mLines.size()) >= CAPACITY)
        {
            ++mDropped;
            return false;
        }
        mLines.push_back({from, to, color});
        return true;
    }
    int GetLineCount() const { return static_cast<int>(mLines.size()); }
    const cLine& GetLine(int index) const { return mLines[static_cast<size_t>(index)]; }
    int GetDroppedCount() const { return mDropped; }

private:
    std::vector<cLine> mLines;
    int mDropped = 0;
};
