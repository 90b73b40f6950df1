#pragma once

#include "Vision/VRecorder.h"

#include <string>

// Records engine calls into a clean log while it lives; afterwards recording is off and the
// log empty again, so one test's calls never show in another's.
class cRecordingScope
{
public:
    cRecordingScope()
    {
        VRecorder::Clear();
        VRecorder::SetEnabled(true);
    }
    ~cRecordingScope()
    {
        VRecorder::SetEnabled(false);
        VRecorder::Clear();
    }
    cRecordingScope(const cRecordingScope&) = delete;
    cRecordingScope& operator=(const cRecordingScope&) = delete;

    // The whole log, one call a line.
    static std::string Log()
    {
        std::string log;
        for (int i = 0; i < VRecorder::GetCount(); ++i)
            log += std::string(VRecorder::GetEntry(i)) + "\n";
        return log;
    }
};
