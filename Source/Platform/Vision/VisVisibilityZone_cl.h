#pragma once
#include "Vision/VRefCounter.h"

// A region of the scene the renderer culls by: an object is drawn only from the zones that
// list it. Counted: the objects listed in it hold references.
class VisVisibilityZone_cl : public VRefCounter
{
public:
    VisVisibilityZone_cl();
    int GetNumber() const { return mNumber; }          // tells zones apart in tests

private:
    int mNumber;
};
