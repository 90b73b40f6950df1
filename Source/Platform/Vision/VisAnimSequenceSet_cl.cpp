/*
 * Keeps the sequences by value and finds them by index or name. The pointers returned lead into
 * the set's own vector, so they last only as long as the set.
 */
#include "Vision/VisAnimSequenceSet_cl.h"

#include <utility>

VisAnimSequenceSet_cl::VisAnimSequenceSet_cl(const char* fileName, std::vector<VisAnimSequence_cl> sequences)
    : mFileName(fileName), mSequences(std::move(sequences))
{
}

const VisAnimSequence_cl* VisAnimSequenceSet_cl::GetSequence(int index) const
{
    return index >= 0 && index < GetSequenceCount() ? &mSequences[static_cast<size_t>(index)] : nullptr;
}

const VisAnimSequence_cl* VisAnimSequenceSet_cl::FindSequence(const char* name) const
{
    // With duplicate names the first one wins.
    for (const VisAnimSequence_cl& sequence : mSequences)
        if (sequence.mName == name)
            return &sequence;
    return nullptr;
}
