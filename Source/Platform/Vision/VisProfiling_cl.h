#pragma once

#include <cstddef>

// Frame-time profiling pages. The program times its sections of each frame on the wall clock
// (the steps' pre-think, entity think, post-think, update loop and physics; the frame's render
// tick), Update closes the frame, and the current page shows the times as text lines: page 0
// nothing, page 1 the frame's time, page 2 each section's time. The times are for people
// reading the screen: nothing in the game reads them back.
class VisProfiling_cl
{
public:
    enum eSection
    {
        SECTION_PRE_THINK,
        SECTION_THINK,
        SECTION_POST_THINK,
        SECTION_UPDATE_LOOP,
        SECTION_PHYSICS,
        SECTION_RENDER_FRAME,
        SECTION_COUNT
    };
    static constexpr int PAGE_COUNT = 3;
    static constexpr int MAX_PAGE_LINES = SECTION_COUNT + 1;
    static constexpr size_t LINE_BYTES = 96;

    // Pages wrap around in both directions.
    static void NextPage();
    static void PreviousPage();
    static int GetPage();
    // The maxima start again from the next frame's times.
    static void ResetProfilingMaxValues();

    // A section may run several times a frame (one per step): the frame counts their sum.
    // An end without its begin, or a section out of range, counts nothing.
    static void BeginSection(eSection section);
    static void EndSection(eSection section);
    // Once a frame, at its end: the frame's time and its sections' sums join the averages and
    // maxima, and the sums start again.
    static void Update();

    static int GetPageLineCount();
    // False outside the page's lines; the text is cut to the buffer.
    static bool GetPageLine(int index, char* buffer, size_t bytes);
};

// Times one section from construction to the end of the scope.
class VisProfilingScope
{
public:
    explicit VisProfilingScope(VisProfiling_cl::eSection section) : mSection(section)
    {
        VisProfiling_cl::BeginSection(section);
    }
    ~VisProfilingScope() { VisProfiling_cl::EndSection(mSection); }
    VisProfilingScope(const VisProfilingScope&) = delete;
    VisProfilingScope& operator=(const VisProfilingScope&) = delete;

private:
    VisProfiling_cl::eSection mSection;
};
