// valdrake-test-verdict RESULTS PROGRAM ARGS...
// One listed test of a batched test program (see cmake/gtest_batch.py): passes at once when a
// finished batch of PROGRAM saw it pass or skip; otherwise runs PROGRAM ARGS in its place, so
// the test runs alone with its own output. Every test starts this, so it stays small and quick:
// the same check in Python cost a tenth of a second of processor time a test.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool ModifiedAt(const std::string& path, struct timespec& when)
{
    struct stat info = {};
    if (stat(path.c_str(), &info) != 0)
        return false;
    when = info.st_mtim;
    return true;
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
        struct timespec unused = {};
        if (ModifiedAt(done, finished) && NotOlder(finished, built) && ModifiedAt(log, unused))
            logs.push_back(log);
    }
    closedir(folder);
    return logs;
}

// The mark a trusted batch printed at the test's end, or nullptr.
const char* BatchVerdict(const std::string& results, const std::string& program, const std::string& test)
{
    const std::string passed = PASSED + test + " (";
    const std::string skipped = SKIPPED + test + " (";
    for (const std::string& path : FinishedLogs(results, program))
    {
        FILE* log = std::fopen(path.c_str(), "r");
        if (!log)
            continue;
        const char* verdict = nullptr;
        char* line = nullptr;
        size_t capacity = 0;
        while (getline(&line, &capacity, log) > 0)
        {
            // A leak is only found at exit and cannot be pinned on one test.
            if (std::strstr(line, LEAK_REPORT))
            {
                verdict = nullptr;
                break;
            }
            if (!verdict && std::strncmp(line, passed.c_str(), passed.size()) == 0)
                verdict = PASSED;
            else if (!verdict && std::strncmp(line, skipped.c_str(), skipped.size()) == 0)
                verdict = SKIPPED;
        }
        std::free(line);
        std::fclose(log);
        if (verdict)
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
