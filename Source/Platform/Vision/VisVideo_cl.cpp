#include "Vision/VisVideo_cl.h"

#include "Vision/VRecorder.h"

namespace
{
bool gRenderingSuspended = false;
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

void VisVideo_cl::UpdateScreen() { VRecorder::Record("Video UpdateScreen"); }

void VisVideo_cl::Reset() { gRenderingSuspended = false; }
