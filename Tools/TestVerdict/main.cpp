// valdrake-test-verdict RESULTS PROGRAM ARGS...
// One listed test of a batched test program (see cmake/gtest_batch.py): passes at once when a
// finished batch of PROGRAM saw it pass or skip; otherwise runs PROGRAM ARGS in its place, so
// the test runs alone with its own output. Every test starts this, so it stays small and quick:
// the same check in Python cost a tenth of a second of processor time a test.
#include "System/cReadableFile.h"
#include "Vision/VPrintableText.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr const char* PASSED = "[       OK ] ";
constexpr const char* SKIPPED = "[  SKIPPED ] ";
constexpr const char* LEAK_REPORT = "LeakSanitizer";
// A log is read in steps; of a line only its start tells a verdict.
constexpr size_t LOG_STEP_BYTES = 64 * 1024;
constexpr size_t MAX_LINE_BYTES = 4096;
// Far past any batch's output; a larger log is no batch's and is not read.
constexpr uint64_t MAX_LOG_BYTES = uint64_t(1) << 30;

bool ModifiedAt(const std::string& path, struct timespec& when)
{
    struct stat info = {};
    if (stat(path.c_str(), &info) != 0)
        return false;
    when = info.st_mtim;
    return true;
}

// Whether anything stands at `path`, a link that leads nowhere too: a log there that cannot be
// read is named, not passed over.
bool Present(const std::string& path)
{
    struct stat info = {};
    return lstat(path.c_str(), &info) == 0;
}

bool NotOlder(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec >= b.tv_nsec);
}

// The logs of PROGRAM's batches that ran to their end after it was built.
std::vector<std::string> FinishedLogs(const std::string& results, const std::string& program)
{
    std::vector<std::string> logs;
    struct timespec built = {};
    if (!ModifiedAt(program, built))
        return logs;
    const size_t slash = program.rfind('/');
    const std::string prefix = (slash == std::string::npos ? program : program.substr(slash + 1)) + ".";
    DIR* folder = opendir(results.c_str());
    if (!folder)
        return logs;
    while (const dirent* entry = readdir(folder))
    {
        const std::string name = entry->d_name;
        if (name.size() <= prefix.size() + 5 || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - 5, 5, ".done") != 0)
            continue;
        const std::string done = results + "/" + name;
        const std::string log = done.substr(0, done.size() - 5) + ".log";
        struct timespec finished = {};
        if (ModifiedAt(done, finished) && NotOlder(finished, built) && Present(log))
            logs.push_back(log);
    }
    closedir(folder);
    return logs;
}

// Calls `onLine` with each line of `file` (no more than its first MAX_LINE_BYTES) up to the size
// the file had when it was opened, until `onLine` answers false. False when a read fails.
template <class tOnLine>
bool EachLine(cReadableFile& file, tOnLine onLine)
{
    std::string line;
    std::vector<char> step(LOG_STEP_BYTES);
    for (uint64_t at = 0; at < file.GetSize();)
    {
        uint64_t got = 0;
        if (!file.ReadAt(at, step.data(), std::min<uint64_t>(step.size(), file.GetSize() - at), got))
            return false;
        if (got == 0)
            break;
        at += got;
        for (const char* from = step.data(); from < step.data() + got;)
        {
            const char* end = static_cast<const char*>(std::memchr(from, '\n', size_t(step.data() + got - from)));
            const char* stop = end ? end : step.data() + got;
            line.append(from, std::min(size_t(stop - from), MAX_LINE_BYTES - line.size()));
            from = stop + (end ? 1 : 0);
            if (!end)
                break;
            if (!onLine(line))
                return true;
            line.clear();
        }
    }
    if (!line.empty())
        (void)onLine(line);
    return true;
}

// The mark a trusted batch printed at the test's end, or nullptr.
const char* BatchVerdict(const std::string& results, const std::string& program, const std::string& test)
{
    const std::string passed = PASSED + test + " (";
    const std::string skipped = SKIPPED + test + " (";
    for (const std::string& path : FinishedLogs(results, program))
    {
        cReadableFile log;
        const char* verdict = nullptr;
        const auto judge = [&](const std::string& line)
        {
            // A leak is only found at exit and cannot be pinned on one test.
            if (line.find(LEAK_REPORT) != std::string::npos)
            {
                verdict = nullptr;
                return false;
            }
            if (!verdict && line.compare(0, passed.size(), passed) == 0)
                verdict = PASSED;
            else if (!verdict && line.compare(0, skipped.size(), skipped) == 0)
                verdict = SKIPPED;
            return true;
        };
        // A log that cannot be read gives no verdict: the test runs alone.
        if (log.Open(path.c_str()) && log.GetSize() > MAX_LOG_BYTES)
            std::fprintf(stderr, "valdrake-test-verdict: %s: %llu bytes, more than the %llu a batch's log holds\n",
                         VPrintableText(path).c_str(), (unsigned long long)log.GetSize(),
                         (unsigned long long)MAX_LOG_BYTES);
        else if (!log.IsOpen() || !EachLine(log, judge))
            std::fprintf(stderr, "valdrake-test-verdict: %s\n", log.GetError().c_str());
        else if (verdict)
            return verdict;
    }
    return nullptr;
}
}

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fputs("usage: valdrake-test-verdict RESULTS PROGRAM [ARGS...]\n", stderr);
        return 2;
    }
    const std::string results = argv[1];
    const std::string program = argv[2];
    std::string test;
    for (int i = 3; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_filter=", 15) == 0)
            test = argv[i] + 15;
    if (!test.empty() && test.find_first_of("*?:-") == std::string::npos)
        if (const char* verdict = BatchVerdict(results, program, test))
        {
            std::printf("%s%s (in its program's batch)\n", verdict, test.c_str());
            return 0;
        }
    // Without a filter (the listing ctest asks for) or without a verdict: the program itself.
    execv(program.c_str(), argv + 2);
    std::perror(program.c_str());
    return 127;
}
