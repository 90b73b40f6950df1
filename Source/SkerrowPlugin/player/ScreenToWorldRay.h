#pragma once
#include "Vision/VisVector_cl.h"

class VisRenderContext_cl;

// The world ray through a point of the screen given as fractions of its width and height (the
// crosshair): its unit direction and its start. The current render context when none is given;
// false without one. While two players share the screen side by side each has half its width.
[[nodiscard]] bool ScreenToWorldRay(float xFraction, float yFraction, VisVector_cl& direction, VisVector_cl& start,
                                    const VisRenderContext_cl* context = nullptr);
