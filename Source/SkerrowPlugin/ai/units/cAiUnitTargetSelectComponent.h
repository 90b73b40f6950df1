#pragma once
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"

#include <cstdint>

class cAiUnit;

// Keeps a unit's target fresh: a unit without a live target, or whose last search is 14
// network frames old, searches again. Four records a step, so a crowd's searches spread
// over the steps.
class cAiUnitTargetSelectComponent : public tComponentRecord2<cAiUnit>
{
public:
    static constexpr int32_t UPDATE_BUDGET = 4;
    static constexpr uint32_t RESEARCH_FRAMES = 14;

    void OnCreate() { mLastSelectionFrame = 0; }
    void Update(float dtSeconds);
    // Searches now when due at `frame`.
    void SelectIfDue(uint32_t frame);
    uint32_t GetLastSelectionFrame() const { return mLastSelectionFrame; }

private:
    uint32_t mLastSelectionFrame = 0;   // network frame of the last search; 0 never
};

extern template class tComponentManager2<cAiUnitTargetSelectComponent>;
