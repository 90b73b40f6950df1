#pragma once

#include <cstdio>
#include <string>

// A file a run's output option names: a trace, the sound mix, a draw list, a picture. Opened as
// cReadableFile opens what the game reads: the open never blocks (a named pipe with no reader
// would hang a plain open for writing for ever), and only a regular file, or a new one, is
// written; a folder, pipe, socket or device in its place is refused. Every failure is named on
// stderr with its reason and counted, and a run that lost an output ends with exit code 2.
class cOutputFile
{
public:
    // A descriptor of `path`, emptied for writing from its start (or kept, every write going to its
    // end, with `append`); -1 with `reason`.
    [[nodiscard]] static int OpenDescriptor(const char* path, std::string& reason, bool append = false);
    // The same as a stream; nullptr once the failure is reported as `what` (e.g. "the menu trace").
    [[nodiscard]] static FILE* Open(const char* what, const char* path);
    // Closes a stream from Open; false (reported) when what was written did not all reach the file.
    static bool Close(FILE* file, const char* what, const char* path);
    // For writers that rename a finished file into place: false with `reason` (a text that
    // lives as long as the program) when something other than a regular file holds the name.
    [[nodiscard]] static bool MayReplace(const char* path, const char*& reason);
    // Why an open of `path` for writing failed with `error`, in the player's words.
    static std::string DescribeOpenError(const char* path, int error);

    // "ValdrakeGame: <what> <path> could not be written: <reason>" on stderr; the run counts it.
    static void ReportLost(const char* what, const char* path, const char* reason);
    static int GetLostCount();
    // A run starts with nothing lost.
    static void ResetLost();
};
