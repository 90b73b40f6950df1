#pragma once

// The engine's screen: rendering can be held while a scene loads, and a finished
// picture is presented with UpdateScreen. Headless, the calls are written to the
// call log.
class VisVideo_cl
{
public:
    static void SuspendRendering();
    static void ResumeRendering();
    static bool IsRenderingSuspended();
    static void UpdateScreen();
    // Back to the start-up state (rendering on).
    static void Reset();
};
