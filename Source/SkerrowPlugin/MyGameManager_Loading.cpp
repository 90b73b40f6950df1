// The loading screen's redraw during long loads that do not return to the main loop.
#include "MyGameManager.h"

#include "states/cLevelLoadingState.h"
#include "mission/MissionUtilities.h"
#include "ui/cLoadingBar.h"

namespace
{
constexpr double LOADING_REFRESH_SECONDS = 0.33;
}

bool MyGameManager::RefreshLoadingScreen(bool fullDraw)
{
    const int64_t now = GetPerformanceCounter();
    const int64_t frequency = GetPerformanceFrequency();
    // Skips the redraw while less than 0.33 s has passed: at 10,000,000 ticks a second, 3,000,000
    // ticks are 0.30 s and return here, 3,400,000 go on. A frequency of zero never skips, which
    // also avoids dividing by it.
    if (mLoadingRefreshed && frequency > 0 &&
        static_cast<double>(now - mLastLoadingRefresh) / static_cast<double>(frequency) < LOADING_REFRESH_SECONDS)
        return true;
    // Stamped before drawing, so the time the redraw takes counts towards the next interval.
    mLoadingRefreshed = true;
    mLastLoadingRefresh = now;
    cLevelLoadingState::SetFullDraw(fullDraw);
    if (cLevelLoadingState* loading = cLevelLoadingState::Instance())
    {
        loading->FrameTick();
        loading->Render();
    }
    cLoadingBar::Instance()->ReInitIfNeeded();
    cLoadingBar::Instance()->UpdateHack();
    cLevelLoadingState::RedrawLoadingScreen();
    return true;
}
