#pragma once

class VisRenderContext_cl;
class VisVector_cl;

// How large a box shows on the screen of a render context. With c the box centre and d its
// full extent per axis, the points c - d and the three that take c + d in one axis are
// projected; W and H span their screen rectangle in pixels. Answers true (too small) when
// limitA exceeds both W and H or limitB exceeds either; otherwise writes
// min(max(W, H) / limitA - 1, min(W, H) / limitB - 1). A point that cannot be projected (or
// no context) writes 1000000: the box is taken as large as can be.
[[nodiscard]] bool ProjectBoxToScreen(const VisVector_cl& boxMin, const VisVector_cl& boxMax,
                                      const VisRenderContext_cl* context, float limitA, float limitB, float& size);
