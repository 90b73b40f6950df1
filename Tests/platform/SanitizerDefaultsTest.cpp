#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

namespace
{
#if defined(__SANITIZE_ADDRESS__)
// Several blocks, so a stale copy of one pointer in a register cannot hide them all.
__attribute__((noinline)) void DropBlocks()
{
    for (int i = 0; i < 16; ++i)
    {
        volatile char* block = static_cast<char*>(std::malloc(48));
        block[0] = 1;
    }
}
#endif
}

// The programs' own sanitizer options must not switch the leak checker off: a leak still ends
// the program with a failure and a report.
TEST(SanitizerDefaults, ALeakStillFailsTheProgram)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto failed = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; };
    EXPECT_EXIT(
        {
            DropBlocks();
            std::exit(0);
        },
        failed, "LeakSanitizer: detected memory leaks");
#else
    GTEST_SKIP() << "not a sanitizer build";
#endif
}
