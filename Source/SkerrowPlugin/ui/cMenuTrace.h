#pragma once

// The menu's events written one a line to the file of --menu-trace, each led by the menu
// system's frame number: statements with their outcome, delayed calls as they run, scene
// changes and navigation directions. Nothing is written while no file is open.
class cMenuTrace
{
public:
    // False when the file cannot be made; an empty name closes the trace.
    [[nodiscard]] static bool Open(const char* fileName);
    static void Close();
    static bool IsOpen();
    // The line after the frame number, formatted; cut at 1023 characters.
    static void Write(long long frame, const char* format, ...) __attribute__((format(printf, 2, 3)));
};
