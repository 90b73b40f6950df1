// The loading screen's redraw during long loads that do not return to the main loop.
#include "MyGameManager.h"

#include "mission/MissionUtilities.h"
#include "ui/cLoadingBar.h"

#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisVideo_cl.h"
#include "Vision/Vision.h"

#include <chrono>
#include <thread>

namespace
{
constexpr double LOADING_REFRESH_SECONDS = 0.33;
}

bool MyGameManager::RefreshLoadingScreen(bool fullDraw)
{
    ++mLoadingRefreshRequests;
    const int64_t now = GetPerformanceCounter();
    const int64_t frequency = GetPerformanceFrequency();
    if (mLoadingRefreshed && frequency > 0 &&
        static_cast<double>(now - mLastLoadingRefresh) / static_cast<double>(frequency) < LOADING_REFRESH_SECONDS)
        return true;
    mLoadingRefreshed = true;
    mLastLoadingRefresh = now;
    mLoadingFullDraw = fullDraw;
    cLoadingBar::Instance()->ReInitIfNeeded();
    cLoadingBar::Instance()->UpdateHack();
    // The picture is shown once; a load that held rendering keeps holding it.
    const bool wasSuspended = VisVideo_cl::IsRenderingSuspended();
    VisVideo_cl::ResumeRendering();
    if (VisRenderContext_cl* main = VisRenderContext_cl::GetMainRenderContext())
        main->Activate();
    Vision::RenderScreenMasks();
    VisVideo_cl::UpdateScreen();
    if (wasSuspended)
        VisVideo_cl::SuspendRendering();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}
