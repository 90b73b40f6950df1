#pragma once

class IVisRenderBackend;

// The engine's screen: rendering can be held while a scene loads, and a finished
// picture is presented with UpdateScreen. Headless, the calls are written to the
// call log; a render back end, when one is installed, draws and shows the picture.
class VisVideo_cl
{
public:
    static void SuspendRendering();
    static void ResumeRendering();
    static bool IsRenderingSuspended();
    static void UpdateScreen();
    // Back to the start-up state (rendering on).
    static void Reset();

    // Not owned; null returns to the recording back end.
    static void SetRenderBackend(IVisRenderBackend* backend);
    static IVisRenderBackend* GetRenderBackend();
};
