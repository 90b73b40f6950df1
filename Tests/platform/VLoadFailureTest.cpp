/*
 * Checks when a refused file counts as the failure that ends a run. FileRefused and
 * FileRefusedOnce record a line if the program watches and is not in play, while Fail records one
 * regardless. The first line recorded stays, behind the lead that was set before it.
 */
#include "Vision/VLoadFailure.h"

#include <gtest/gtest.h>

#include <string>

TEST(VLoadFailure, ARefusalEndsTheRunOnlyWhereWatchedAndOutsidePlayAndTheFirstIsKept)
{
    struct Case
    {
        const char* name;
        bool watched;
        bool playing;
        const char* line;   // kept; "" for a warning only
    };
    const Case cases[] = {
        {"nobody watches (a tool, a test)", false, false, ""},
        {"the program at a load", true, false, "level outpost cannot be played: a.lua: the file is empty"},
        {"the program in play", true, true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The state is static and outlives a case, so it is cleared before the next one.
        VLoadFailure::Reset();
        if (c.watched)
            VLoadFailure::Watch();
        VLoadFailure::SetPlaying(c.playing);
        VLoadFailure::SetLead("level outpost cannot be played");
        VLoadFailure::FileRefused("%s: the file is empty", "a.lua");
        VLoadFailure::FileRefusedOnce("%s: a folder, not a regular file", "b.lua");
        EXPECT_EQ(VLoadFailure::HasFailed(), c.line[0] != '\0');
        EXPECT_EQ(VLoadFailure::GetLine(), c.line);
    }

    // A failure the caller knows ends the run is kept wherever it comes, behind the lead of its time.
    VLoadFailure::Reset();
    VLoadFailure::SetPlaying(true);
    // No lead appears in the line expected below, so Reset has also dropped the one the loop had
    // set.
    VLoadFailure::Fail("Scene '%s': not valid JSON", "s.vscene");
    VLoadFailure::SetLead("level outpost cannot be played");
    VLoadFailure::Fail("a later failure");
    EXPECT_TRUE(VLoadFailure::HasFailed());
    EXPECT_EQ(VLoadFailure::GetLine(), "Scene 's.vscene': not valid JSON");
    VLoadFailure::Reset();
    EXPECT_FALSE(VLoadFailure::HasFailed());
}
