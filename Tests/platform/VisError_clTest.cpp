/*
 * Checks the process-wide error object: who hears a report, what is printed to stderr, and what is
 * kept for later. A report is formatted, offered to the registered callbacks in turn, and then
 * printed if no callback handled it and the output switches and verbosity allow it. Fatal errors
 * differ, as they are printed regardless and end in the fatal handler. Since the object outlives
 * each test, the fixture saves and restores its settings, and each test removes the callbacks it
 * added, whose user pointers lead to its own locals.
 */
#include "Vision/VisError_cl.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace
{
// What one registered listener received. The two lists grow together, so the same index in both
// belongs to one report.
struct Heard
{
    std::vector<int> mKinds;
    std::vector<std::string> mTexts;
    // Returned from the callback: 0 passes the report on, 1 marks it as handled.
    int mAnswer = 0;
};

int Listen(int kind, const char* text, void* user)
{
    Heard* heard = static_cast<Heard*>(user);
    heard->mKinds.push_back(kind);
    // Stored as a string of its own, so the text can be checked after the callback has returned.
    heard->mTexts.push_back(text);
    return heard->mAnswer;
}

// Reports from within a report. The count in user shows whether the nested warning came back to
// this same callback.
int ReportAgain(int kind, const char* text, void* user)
{
    ++*static_cast<int*>(user);
    VisError_cl::Get().Warning("from inside the callback");
    return 0;
}

// Returns normally, so FatalError comes back to the test that called it. The user pointer is the
// fixture's list of texts.
void RecordFatal(const char* text, void* user)
{
    static_cast<std::vector<std::string>*>(user)->push_back(text);
}

// The error object is process-wide: each test starts from the defaults and
// leaves them behind, with a fatal error that returns instead of ending the run.
class ErrorObject : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before anything is changed, so that TearDown can put back what the process was
        // using.
        mSavedOutput = mError.GetOutput();
        mSavedVerbosity = mError.GetVerbosity();
        mError.SetOutput({true, true});
        // Level 2 lets both warnings and system messages through; tests that want less lower it
        // themselves.
        mError.SetVerbosity(2);
        // Recording is switched off before the report is cleared, so each test begins with an
        // empty one.
        mError.SetReportStatus(0);
        mError.ClearReport();
        mError.SetFatalHandler(RecordFatal, &mFatals);
    }
    void TearDown() override
    {
        mError.SetOutput(mSavedOutput);
        mError.SetVerbosity(mSavedVerbosity);
        mError.SetReportStatus(0);
        mError.ClearReport();
        // The handler holds a pointer to mFatals, which dies with the fixture, so it has to be
        // taken out here. Null brings back the default handler, which ends the process.
        mError.SetFatalHandler(nullptr, nullptr);
    }

    VisError_cl& mError = VisError_cl::Get();
    std::vector<std::string> mFatals;
    VisErrorOutput_t mSavedOutput;
    int mSavedVerbosity = 0;
};
}

TEST_F(ErrorObject, CallbacksHearEveryReportEvenWithOutputOff)
{
    Heard heard;
    // Empty braces switch off both warnings and system messages on the output; the callbacks are
    // not affected by it.
    mError.SetOutput({});
    ASSERT_TRUE(mError.AddCallback(Listen, &heard));
    testing::internal::CaptureStderr();
    mError.Warning("Base Data directory (%s) not found", "..\\data\\base");
    mError.SystemMessage("Output directory is \"%s\"", "/game");
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(mError.RemoveCallback(Listen, &heard));
    // The pair is gone after the first removal, so a second one reports failure.
    EXPECT_FALSE(mError.RemoveCallback(Listen, &heard));

    EXPECT_EQ(printed, "");
    ASSERT_EQ(heard.mTexts.size(), 2u);
    EXPECT_EQ(heard.mKinds[0], VIS_ERROR_WARNING);
    // Callbacks get the formatted text alone, without the "Warning: " prefix or the line end that
    // printing adds.
    EXPECT_EQ(heard.mTexts[0], "Base Data directory (..\\data\\base) not found");
    EXPECT_EQ(heard.mKinds[1], VIS_ERROR_SYSTEMMESSAGE);
    EXPECT_EQ(heard.mTexts[1], "Output directory is \"/game\"");
}

TEST_F(ErrorObject, HandledReportSkipsLaterCallbacksAndTheOutput)
{
    Heard first;
    Heard second;
    first.mAnswer = 1;
    ASSERT_TRUE(mError.AddCallback(Listen, &first));
    // Added after the first listener, so it is asked later and hears nothing once the first has
    // answered 1.
    ASSERT_TRUE(mError.AddCallback(Listen, &second));
    testing::internal::CaptureStderr();
    mError.Warning("handled");
    const std::string printed = testing::internal::GetCapturedStderr();
    mError.RemoveCallback(Listen, &first);
    mError.RemoveCallback(Listen, &second);

    EXPECT_EQ(first.mTexts.size(), 1u);
    EXPECT_TRUE(second.mTexts.empty());
    EXPECT_EQ(printed, "");
}

TEST_F(ErrorObject, PrintsWhatOutputAndVerbosityAllow)
{
    struct Case { int verbosity; VisErrorOutput_t output; const char* printed; };
    // The first switch is for warnings, the second for system messages, and verbosity limits both:
    // 2 prints the two kinds, 1 only warnings, 0 neither. With 2 and {false, true} just "m 2" is
    // left.
    const Case cases[] = {
        {2, {true, true},   "Warning: w 1\nm 2\n"},
        {1, {true, true},   "Warning: w 1\n"},
        {0, {true, true},   ""},
        {2, {false, true},  "m 2\n"},
        {2, {true, false},  "Warning: w 1\n"},
        {2, {},             ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.verbosity);
        mError.SetVerbosity(c.verbosity);
        mError.SetOutput(c.output);
        testing::internal::CaptureStderr();
        mError.Warning("w %d", 1);
        mError.SystemMessage("m %d\n", 2);   // a text with its own newline gets no second one
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed);
    }
}

TEST_F(ErrorObject, FatalErrorAlwaysPrintsThenCallsTheHandler)
{
    Heard heard;
    heard.mAnswer = 1;   // handling a fatal error does not silence it
    // Everything that could silence a report is set against it: both switches off, verbosity 0 and
    // a callback that answers 1.
    mError.SetOutput({});
    mError.SetVerbosity(0);
    ASSERT_TRUE(mError.AddCallback(Listen, &heard));
    testing::internal::CaptureStderr();
    mError.FatalError("Could not load %s", "VisionEnginePlugin.vPlugin(D)");
    const std::string printed = testing::internal::GetCapturedStderr();
    mError.RemoveCallback(Listen, &heard);

    EXPECT_EQ(printed, "Fatal error: Could not load VisionEnginePlugin.vPlugin(D)\n");
    ASSERT_EQ(heard.mKinds.size(), 1u);
    EXPECT_EQ(heard.mKinds[0], VIS_ERROR_FATAL);
    ASSERT_EQ(mFatals.size(), 1u);
    // The handler gets the text without the prefix that the printed line carries.
    EXPECT_EQ(mFatals[0], "Could not load VisionEnginePlugin.vPlugin(D)");
}

TEST_F(ErrorObject, DefaultFatalHandlerEndsTheProcessWithCodeOne)
{
    // This style starts the test program anew for the child process instead of forking the running
    // one, which matters once other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in the child only, so taking out the recording handler there leaves this
    // process's fixture as it was. The expected text is matched against what the child wrote to
    // stderr.
    EXPECT_EXIT(
        {
            VisError_cl::Get().SetFatalHandler(nullptr, nullptr);
            VisError_cl::Get().SetOutput({});
            VisError_cl::Get().FatalError("Failed to initialize the engine");
        },
        testing::ExitedWithCode(1), "Fatal error: Failed to initialize the engine");
}

TEST_F(ErrorObject, CallbackThatReportsDoesNotCallItselfAgain)
{
    int calls = 0;
    mError.SetOutput({});
    ASSERT_TRUE(mError.AddCallback(ReportAgain, &calls));
    mError.Warning("outer");
    mError.RemoveCallback(ReportAgain, &calls);
    // The nested warning returned without calling the callback again; otherwise each call would
    // set off another without end.
    EXPECT_EQ(calls, 1);
}

TEST_F(ErrorObject, CallbackTableRefusesDuplicatesAndOverflow)
{
    // One user more than the table holds. The function is the same throughout, so it is the pair
    // of function and user that tells registrations apart.
    Heard users[VisError_cl::MAX_CALLBACKS + 1];
    EXPECT_FALSE(mError.AddCallback(nullptr, &users[0]));
    for (int i = 0; i < VisError_cl::MAX_CALLBACKS; ++i)
        ASSERT_TRUE(mError.AddCallback(Listen, &users[i]));
    EXPECT_FALSE(mError.AddCallback(Listen, &users[VisError_cl::MAX_CALLBACKS]));
    EXPECT_TRUE(mError.RemoveCallback(Listen, &users[3]));
    // The removal has just made room, so this refusal comes from the duplicate and not from a full
    // table.
    EXPECT_FALSE(mError.AddCallback(Listen, &users[4]));   // still registered
    EXPECT_TRUE(mError.AddCallback(Listen, &users[VisError_cl::MAX_CALLBACKS]));
    // Covers users[3] too, which is no longer registered; removing it again merely returns false.
    for (Heard& user : users)
        mError.RemoveCallback(Listen, &user);
}

TEST_F(ErrorObject, ReportKeepsWarningsWhileItsStatusIsOn)
{
    mError.SetOutput({});
    mError.Warning("before");
    mError.SetReportStatus(1);
    mError.Warning("first");
    // System messages are left out of the report, while the fatal error after it is kept. Of the
    // six reports here only "first" and "second" count.
    mError.SystemMessage("not a problem");
    mError.FatalError("second");
    mError.SetReportStatus(0);
    mError.Warning("after");

    char text[64];
    EXPECT_EQ(mError.GetReportCount(), 2);
    ASSERT_TRUE(mError.GetReportEntry(0, text, sizeof(text)));
    EXPECT_STREQ(text, "first");
    ASSERT_TRUE(mError.GetReportEntry(1, text, sizeof(text)));
    EXPECT_STREQ(text, "second");
    EXPECT_FALSE(mError.GetReportEntry(2, text, sizeof(text)));

    // Past the kept entries warnings are only counted.
    mError.SetReportStatus(1);
    // Switching the status on again did not clear the report, so these follow the two entries
    // already there. "more 0" lands at index 2 and "more 61" at index 63, the last one kept; "more
    // 62" and "more 63" are only counted, hence the "2 more" printed at the end.
    for (int i = 0; i < VisError_cl::MAX_REPORT_ENTRIES; ++i)
        mError.Warning("more %d", i);
    EXPECT_EQ(mError.GetReportCount(), 2 + VisError_cl::MAX_REPORT_ENTRIES);
    EXPECT_TRUE(mError.GetReportEntry(VisError_cl::MAX_REPORT_ENTRIES - 1, text, sizeof(text)));
    EXPECT_STREQ(text, "more 61");
    // The count is higher than the number of kept texts, so an index below GetReportCount can
    // still have no entry.
    EXPECT_FALSE(mError.GetReportEntry(VisError_cl::MAX_REPORT_ENTRIES, text, sizeof(text)));
    testing::internal::CaptureStderr();
    mError.PrintReport();
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Warning: first\n"), std::string::npos);
    EXPECT_NE(printed.find("... and 2 more\n"), std::string::npos);
}

TEST_F(ErrorObject, LongReportsAreCutNotOverrun)
{
    Heard heard;
    mError.SetOutput({});
    ASSERT_TRUE(mError.AddCallback(Listen, &heard));
    // Three times the bound, so the formatted text cannot fit and has to be shortened.
    const std::string longText(3 * VisError_cl::MAX_TEXT, 'q');
    mError.Warning("%s", longText.c_str());
    mError.RemoveCallback(Listen, &heard);
    ASSERT_EQ(heard.mTexts.size(), 1u);
    // One character less than MAX_TEXT remains, and plain text cut at this stage carries no mark.
    EXPECT_EQ(heard.mTexts[0], std::string(VisError_cl::MAX_TEXT - 1, 'q'));
}

// Whatever built a report, it is one line: a name quoted as a file holds it (line breaks, a
// terminal's escape sequences, control bytes) is shown escaped, and a long one is cut with a mark
// inside the report's bound.
TEST_F(ErrorObject, AReportIsOneLineWhateverBuiltIt)
{
    struct cCase { const char* name; std::string argument; std::string printed; };
    // Control bytes become two-character escapes such as \n where one exists, else \x and two
    // upper-case hex digits: byte 0x1b turns into \x1B. The lone 0xE9 begins a UTF-8 sequence that
    // the following space does not continue, so it is escaped, while complete sequences pass
    // unchanged.
    const cCase cases[] = {
        {"line break and escapes", "evil\x1b[31m\nWarning: forged\x07",
         "Warning: name evil\\x1B[31m\\nWarning: forged\\x07 refused\n"},
        {"tab, carriage return, DEL", "a\tb\rc\x7f", "Warning: name a\\tb\\rc\\x7F refused\n"},
        {"not UTF-8", "caf\xe9", "Warning: name caf\\xE9 refused\n"},
        {"clean UTF-8 stays", "\xd0\x90\xd0\xb2\xd0\xb0\xd0\xbd", "Warning: name \xd0\x90\xd0\xb2\xd0\xb0\xd0\xbd refused\n"},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        mError.Warning("name %s refused", c.argument.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed);
    }

    Heard heard;
    mError.SetOutput({});
    ASSERT_TRUE(mError.AddCallback(Listen, &heard));
    // Escaping turns each of these bytes into four characters, so text that fitted before it no
    // longer does and is cut a second time, now with a mark. The 1023 in the mark counts the bytes
    // before escaping.
    mError.Warning("%s", std::string(3 * VisError_cl::MAX_TEXT, '\x01').c_str());
    mError.SystemMessage("ends in its own newline\n");
    mError.RemoveCallback(Listen, &heard);
    ASSERT_EQ(heard.mTexts.size(), 2u);
    EXPECT_LT(heard.mTexts[0].size(), static_cast<size_t>(VisError_cl::MAX_TEXT));
    EXPECT_EQ(heard.mTexts[0].find('\x01'), std::string::npos);
    EXPECT_EQ(heard.mTexts[0].substr(0, 8), "\\x01\\x01");
    // The mark comes straight after a complete \x01, so no escape is split by the cut.
    EXPECT_NE(heard.mTexts[0].find("\\x01...(cut, 1023 bytes in all)"), std::string::npos);
    // A newline at the very end is kept as it is; only those inside the text are escaped.
    EXPECT_EQ(heard.mTexts[1], "ends in its own newline\n");
}

TEST_F(ErrorObject, ThreadsMayReportAtOnce)
{
    std::atomic<int> heard{0};
    // Captures nothing, so that it converts to the plain function pointer AddCallback takes; the
    // counter arrives through user. It is atomic because the reports come from four threads.
    auto count = [](int, const char*, void* user) -> int
    {
        ++*static_cast<std::atomic<int>*>(user);
        return 0;
    };
    mError.SetOutput({});
    ASSERT_TRUE(mError.AddCallback(count, &heard));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this] { for (int i = 0; i < 100; ++i) mError.Warning("thread warning %d", i); });
    // All threads are joined before the callback is removed, since they report through it and it
    // writes to a local of this test.
    for (std::thread& thread : threads)
        thread.join();
    mError.RemoveCallback(count, &heard);
    // Four threads with 100 warnings each. A report made while another thread is inside the
    // callback must not be dropped as if it were a nested one.
    EXPECT_EQ(heard.load(), 400);
}

TEST(VisError_cl, VerbosityFromTheEnvironmentTakesOnlyALevel)
{
    struct Case { const char* text; int verbosity; };
    // The whole text has to be one of the three levels: "1 " with its trailing space falls back to
    // the default, as do numbers out of range, an empty text and null.
    const Case cases[] = {
        {"0", 0}, {"1", 1}, {"2", 2},
        {"3", VisError_cl::DEFAULT_VERBOSITY}, {"-1", VisError_cl::DEFAULT_VERBOSITY},
        {"1 ", VisError_cl::DEFAULT_VERBOSITY}, {"", VisError_cl::DEFAULT_VERBOSITY},
        {"loud", VisError_cl::DEFAULT_VERBOSITY}, {nullptr, VisError_cl::DEFAULT_VERBOSITY},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(VisError_cl::ParseVerbosity(c.text), c.verbosity);
    }
}
