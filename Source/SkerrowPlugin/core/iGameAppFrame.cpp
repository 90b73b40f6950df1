/*
 * Finds the frame by a run-time cast, so an application of another type gives null.
 */
#include "core/iGameAppFrame.h"

#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

iGameAppFrame* iGameAppFrame::Get() { return dynamic_cast<iGameAppFrame*>(Vision::GetApplication()); }
