/*
 * Holds one process-wide flag and one back-end pointer; a picture is presented only with a back
 * end installed and the flag clear. Suspends are not counted, so a single resume ends any number
 * of them.
 */
#include "Vision/VisVideo_cl.h"

#include "Vision/IVisRenderBackend.h"
#include "Vision/VRecorder.h"

namespace
{
bool gRenderingSuspended = false;
IVisRenderBackend* gBackend = nullptr;
}

void VisVideo_cl::SuspendRendering()
{
    gRenderingSuspended = true;
    VRecorder::Record("Video SuspendRendering");
}

void VisVideo_cl::ResumeRendering()
{
    gRenderingSuspended = false;
    VRecorder::Record("Video ResumeRendering");
}

bool VisVideo_cl::IsRenderingSuspended() { return gRenderingSuspended; }

void VisVideo_cl::UpdateScreen()
{
    VRecorder::Record("Video UpdateScreen");
    // The call is logged even when nothing is presented. Frame -1 sets this picture apart from
    // those of VisionApp_cl::Run, which passes its frame count.
    if (gBackend && !gRenderingSuspended)
        gBackend->PresentFrame(-1);
}

void VisVideo_cl::Reset() { gRenderingSuspended = false; }

void VisVideo_cl::SetRenderBackend(IVisRenderBackend* backend) { gBackend = backend; }
IVisRenderBackend* VisVideo_cl::GetRenderBackend() { return gBackend; }
