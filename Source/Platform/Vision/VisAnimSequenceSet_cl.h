#pragma once
#include <vector>

#include "Vision/VRefCounter.h"
#include "Vision/VString.h"

// One skeletal animation sequence of a set: its name and how it plays.
struct VisAnimSequence_cl
{
    VString mName;
    float mSeconds = 0.0f;
    bool mLooped = true;
};

// A set of skeletal animation sequences that models share (VTransitionManager reads it from
// its file). Names are matched exactly. Counted.
class VisAnimSequenceSet_cl : public VRefCounter
{
public:
    VisAnimSequenceSet_cl(const char* fileName, std::vector<VisAnimSequence_cl> sequences);

    const char* GetFilename() const { return mFileName.AsChar(); }
    int GetSequenceCount() const { return static_cast<int>(mSequences.size()); }
    // Null outside the set.
    const VisAnimSequence_cl* GetSequence(int index) const;
    const VisAnimSequence_cl* FindSequence(const char* name) const;

private:
    VString mFileName;
    std::vector<VisAnimSequence_cl> mSequences;
};
