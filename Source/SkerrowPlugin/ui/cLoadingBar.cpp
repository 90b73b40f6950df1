#include "ui/cLoadingBar.h"

namespace
{
cLoadingBar gBar;
bool gExists = false;
bool gVisible = false;
}

cLoadingBar* cLoadingBar::Instance() { return gExists ? &gBar : nullptr; }

void cLoadingBar::Init(int x, int y)
{
    if (!gExists)
        gBar = cLoadingBar();
    gExists = true;
    gBar.mX = x;
    gBar.mY = y;
}

void cLoadingBar::DeInit() { gExists = false; }
void cLoadingBar::SetVisible(bool visible) { gVisible = visible; }
bool cLoadingBar::IsVisible() { return gVisible; }
