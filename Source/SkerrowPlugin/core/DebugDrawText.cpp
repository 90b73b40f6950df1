/*
 * Projects a world point through the main render context and queues text at the resulting screen
 * position.
 */
#include "core/DebugDrawText.h"

#include "Vision/VisDrawList_cl.h"
#include "Vision/VisRenderContext_cl.h"

namespace
{
constexpr float LINE_HEIGHT = 14.0f;
constexpr int TEXT_ORDER = 0;
}  // namespace

bool DebugDrawText3D(VisDrawList_cl& renderInterface, const VisVector_cl& position, const char* text,
                     VColorRef color)
{
    const VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
    if (!text || !context || !context->HasCamera())
        return false;
    float x = 0.0f;
    float y = 0.0f;
    // The coordinates count only when projection succeeds; otherwise the text would land at 0, 0.
    if (!context->Project2D(position, x, y))
        return false;
    return renderInterface.AddText(x, y, text, color, TEXT_ORDER, LINE_HEIGHT, context->GetRenderFilterMask());
}
