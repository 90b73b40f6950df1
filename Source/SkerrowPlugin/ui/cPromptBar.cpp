/*
 * Keeps one screen mask as a bar centred across the main view, hidden until Show gets an alpha of
 * 0 or more. LayOut reads the view's size only when called, so a resize needs another call.
 */
#include "ui/cPromptBar.h"

#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisScreenMask_cl.h"

#include <algorithm>

cPromptBar::cPromptBar() : mMask(new VisScreenMask_cl())
{
    mMask->SetOrder(ORDER);
    mMask->SetVisible(false);
    LayOut();
}

cPromptBar::~cPromptBar() = default;

void cPromptBar::LayOut()
{
    const VisRenderContext_cl* screen = VisRenderContext_cl::GetMainRenderContext();
    const float width = static_cast<float>(screen->GetViewportWidth());
    const float height = static_cast<float>(screen->GetViewportHeight());
    mMask->SetPos((width - WIDTH_PIXELS) * 0.5f, height - BOTTOM_GAP_PIXELS);
    mMask->SetTargetSize(WIDTH_PIXELS, HEIGHT_PIXELS);
}

void cPromptBar::Show(int alpha)
{
    mMask->SetVisible(alpha >= 0);
    mMask->SetColor(VColorRef(255, 255, 255, static_cast<uint8_t>(std::clamp(alpha, 0, 255))));
}
