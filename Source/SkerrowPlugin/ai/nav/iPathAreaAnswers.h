#pragma once
#include "Vision/VisVector_cl.h"

class cAiArea;
class cAiUnit;

// What the path behaviours ask of the path their unit walks. A path area answers through
// this interface; any other area is a place without path ends: no loop, far end 0, and the
// unit always at its end.
class iPathAreaAnswers
{
public:
    // The path closes on itself.
    virtual bool IsLoop() const = 0;
    // The index of the path end farther from the position: the last one, or 0.
    virtual int GetFarPathEnd(const VisVector_cl& position) const = 0;
    // The unit is near the path's last point (forward) or its first.
    virtual bool IsUnitAtPathEnd(const cAiUnit& unit, bool forward) const = 0;

protected:
    ~iPathAreaAnswers() = default;
};

// The answers of the area, whatever its kind. Path areas that do not answer yet keep their
// loop flag and the answers of a place without path ends.
bool PathArea_IsLoopPath(const cAiArea& area);
int PathArea_GetFarPathEndIndex(const cAiArea& area, const VisVector_cl& position);
bool PathArea_IsAtPathEnd(const cAiArea& area, const cAiUnit& unit, bool forward);
// A path area's end test: the unit is nearer the end in the ground plane than the end's
// radius, a fixed extra, the unit's radius and its driver's reach together.
bool PathArea_UnitReachesEnd(const cAiUnit& unit, float endRadius, const VisVector_cl& end);
