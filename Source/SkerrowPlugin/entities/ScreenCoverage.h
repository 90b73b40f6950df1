#pragma once

class VisVector_cl;

// How much of the screen an axis-aligned world box fills, 0 (not worth showing) to 1:
// 0 beyond the mission's view limit or when the box projects too small on the current
// render context, 1 when it is large (or cannot be projected), in between s x 2/3.
[[nodiscard]] float ComputeScreenCoverage(const VisVector_cl& boxMin, const VisVector_cl& boxMax);

// 0.95 x the mission's view distance, at most 9000.
[[nodiscard]] float GetScreenCoverageViewLimit();
