// The content check against the game's own readers: over families of inputs around each limit
// the settings reader and the sound project reader apply, the check ends with its one line and
// code 2 exactly where the game warns or leaves something out, and passes where the game takes
// the data as it stands.
#include "core/cSettingsDatabase.h"
#include "core/cTempDataDirectory.h"
#include "core/cWarningCounter.h"

#include "Sound/cSoundSystem.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// The one level of the test's data folder: SetUp builds the scene path and the sound key from it,
// and RunCheck passes it as the check's argument.
constexpr const char* LEVEL = "x";
// Settings files of the game's lists that the cases write; skerrow_sounds.txt keeps the one key
// the check wants of every level.
const char* const CASE_FILES[] = {"settings.txt", "skerrow_units.txt", "skerrow_weaponchange.txt", "skerrow_trees.txt"};
// 67108864 bytes, the same number ExpectSettingsAgree looks for in the check's message about an
// oversized file; the two must change together.
constexpr int64_t SETTINGS_FILE_LIMIT = 64 * 1024 * 1024;
constexpr size_t BANK_LIMIT = 4u << 20;
// Reasons the game's settings reader gives, each as the check words it too.
const char* const SETTINGS_REASONS[] = {"leads back to", "is longer than 64 groups", "once too often", "no '=' in the line",
                                        "no '.' before the '='", "text between the key and the '='"};

using tFiles = std::vector<std::pair<std::string, std::string>>;  // file of data/, its bytes

// One settings input for ExpectSettingsAgree. It holds no expected result, since the game's own
// warnings decide what the check has to say.
struct cCase
{
    std::string name;
    tFiles files;
    // Growing a file fills it with zeros, so a size of 64 MiB needs no string of that length. The
    // trees file must also be in `files`, as only a file that exists can be resized.
    int64_t treesBytes = -1;  // when set, the trees file is this many zeros
};

struct cVerdict
{
    // Stays -1 when the command did not exit normally, which matches neither 0 nor 2, so such a
    // run fails whichever verdict the game gave.
    int code = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as an empty string; binary mode keeps line ends and zero
// bytes as they are.
std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates missing folders and replaces the old content. The stream is a temporary that closes at
// the end of its statement, so the bytes are in the file before the game or the check opens it.
void WriteWhole(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A data folder and a plug-in source the check runs on in a fraction of a second: one level,
// one sound key, the code's lists of settings files, and nothing else to resolve.
class ContentCheckAgreement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const fs::path root = mData.GetRoot();
        WriteWhole(root / "levels" / LEVEL / "data" / "level" / LEVEL / (std::string(LEVEL) + ".vscene"), "{}");
        WriteWhole(root / "loc" / "texts.txt", "");
        WriteWhole(root / "sound" / "recipes.json", R"({"data/sound/pc/a.wav": {}})");
        WriteWhole(root / "data" / "gui" / "menu" / "Menu.lua", "");
        // The key points at the event "test/done", which the bank written next defines. The bank
        // cases that are meant to pass therefore all keep an event of that name.
        WriteWhole(root / "data" / "skerrow_sounds.txt", std::string("Sound.") + LEVEL + "_MissionCompleted = test/done\n");
        WriteWhole(BankPath(), R"({"events": [{"name": "test/done"}]})");
        const fs::path plugin = root / "source" / "Source" / "SkerrowPlugin";
        fs::create_directories(plugin / "core");
        // The real source is copied, not a stub, so the check works from the same lists of
        // settings files as the game code under test. The sources written after it are stubs with
        // next to nothing in them.
        fs::copy_file(VALDRAKE_SOURCE_DIR "/Source/SkerrowPlugin/core/cSettingsDatabase.cpp",
                      plugin / "core" / "cSettingsDatabase.cpp");
        WriteWhole(plugin / "ui" / "cTextIds.cpp", "{\"TEXT_UNUSED\", 1}\n");
        WriteWhole(plugin / "ui" / "cMenuSystem.cpp", "const char* SOUND_KEYS[] = {};\n");
        WriteWhole(plugin / "mission" / "cMission_Objectives.cpp", "const char* KEYS[] = {};\n");
        WriteWhole(plugin / "ui" / "cGuiOverlay.cpp", "const char* VOICE_EVENT_NAMES[] = {};\n");
    }

    fs::path BankPath() const { return mData.GetRoot() / "data" / "sound" / "pc" / "skerrow_soundbank.fev"; }

    // Takes away the files of the case before, since all cases of one test share the folder and a
    // leftover file would add its own warnings. Removing a file that is not there is no error. The
    // sounds file is not in the list and stays.
    void WriteSettings(const tFiles& files) const
    {
        for (const char* name : CASE_FILES)
            fs::remove(mData.GetRoot() / "data" / name);
        for (const auto& [name, bytes] : files)
            WriteWhole(mData.GetRoot() / "data" / name, bytes);
    }

    // Runs the Python check through the shell with its two output streams sent to files in the
    // data root, then reads them back. Each run overwrites both files, so a verdict never holds
    // text of an earlier one.
    cVerdict RunCheck() const
    {
        const fs::path root = mData.GetRoot();
        const std::string command = std::string("'") + VALDRAKE_PYTHON + "' '" VALDRAKE_SOURCE_DIR
            "/Tools/ContentCheck/valdrake_content.py' " + LEVEL + " --data '" + root.string() + "' --source '" +
            (root / "source").string() + "' >'" + (root / "out").string() + "' 2>'" + (root / "err").string() + "'";
        // The result is a wait status, not the exit code itself, so it has to be unpacked before
        // it can be compared with 0 or 2.
        const int status = std::system(command.c_str());
        cVerdict verdict;
        verdict.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        verdict.out = ReadWhole(root / "out");
        verdict.err = ReadWhole(root / "err");
        return verdict;
    }

    // The game's verdict: every warning its two settings databases give reading the files.
    static std::vector<std::string> GameSettingsWarnings()
    {
        // Must exist before the databases load, or their warnings would not be counted. The main
        // files load first, so when both databases warn, the first text is one of the main set's.
        cWarningCounter warnings;
        cSettingsDatabase main(cSettingsDatabase::eFileSet::MAIN);
        cSettingsDatabase trees(cSettingsDatabase::eFileSet::TREES);
        main.Load();
        trees.Load();
        return warnings.GetTexts();
    }

    // Writes the case, asks the game, then the check, and compares. Without a game warning the
    // check must exit with 0 and print nothing; otherwise it must exit with 2 and explain the
    // first warning in one line. A failed ASSERT leaves only this call, so the caller's loop goes
    // on with the next case.
    void ExpectSettingsAgree(const cCase& c)
    {
        SCOPED_TRACE(c.name);
        WriteSettings(c.files);
        if (c.treesBytes >= 0)
            fs::resize_file(mData.GetRoot() / "data" / "skerrow_trees.txt", static_cast<uintmax_t>(c.treesBytes));
        const std::vector<std::string> game = GameSettingsWarnings();
        const cVerdict check = RunCheck();
        if (game.empty())
        {
            EXPECT_EQ(check.code, 0) << check.out << check.err;
            EXPECT_EQ(check.out + check.err, "");
            ++mAccepted;
            return;
        }
        // Counted before the comparisons, so the totals at the end of a test tell how the game
        // judged the inputs, even where the check disagreed.
        ++mRefused;
        ASSERT_EQ(check.code, 2) << "the game: " << game[0] << "\nthe check: " << check.out << check.err;
        EXPECT_EQ(check.out, "");
        // One newline in the whole error text means a single finished line; a Python traceback
        // would have several.
        ASSERT_EQ(std::count(check.err.begin(), check.err.end(), '\n'), 1) << check.err;
        // The same file and line, for the same reason.
        std::smatch where;
        // Picks the file name and, where the game gives one, the line number: from a warning with
        // "settings.txt:3:" in it the check must repeat exactly that, colons included. A warning
        // about a whole file yields just the name.
        ASSERT_TRUE(std::regex_search(game[0], where, std::regex(R"(\w+\.txt(:\d+:)?)"))) << game[0];
        EXPECT_NE(check.err.find(where.str()), std::string::npos) << game[0] << "\n" << check.err;
        // Compares presence on both sides, so a reason that only the check gives fails just as one
        // that only the game gives.
        for (const char* reason : SETTINGS_REASONS)
            EXPECT_EQ(game[0].find(reason) != std::string::npos, check.err.find(reason) != std::string::npos)
                << reason << "\n" << game[0] << "\n" << check.err;
        // The two word the size limit differently, so this pairs the game's "out of range" with
        // the check's own sentence: both must appear or neither.
        EXPECT_EQ(game[0].find("out of range") != std::string::npos,
                  check.err.find("more than 67108864; the game skips the file") != std::string::npos)
            << game[0] << "\n" << check.err;
    }

    // The temporary folder that holds the data, the copied source and the check's output. The
    // fixture is built anew for each test, so the files and the two counters below start fresh
    // there, but carry on from case to case within a test.
    cTempDataDirectory mData;
    int mAccepted = 0;
    int mRefused = 0;
};

// Builds groups where each takes the one before as its base. Chain(3, -1, true, false) gives
// Chain0.Key, then Chain1.base = Chain0 and Chain1.Own, then Chain2.base = Chain1 and Chain2.Own.
// The loop starts at 1, so a platformLink of -1 picks no group.
std::string Chain(int groups, int platformLink, bool ownKeys, bool baseOnPlatform)
{
    std::string text = "Chain0.Key = 0\n";
    for (int i = 1; i < groups; ++i)
    {
        const std::string name = "Chain" + std::to_string(i);
        const std::string previous = "Chain" + std::to_string(i - 1);
        if (i == platformLink)
            text += name + ".Win32.Twin = 1\n";
        // Gives the platform group of the previous link a key first, so that it exists by the time
        // the base line names it.
        if (baseOnPlatform)
            text += previous + ".Win32.Key = 1\n";
        text += name + ".base = " + previous + (baseOnPlatform ? ".Win32" : "") + "\n";
        if (ownKeys)
            text += name + ".Own = " + std::to_string(i) + "\n";
    }
    return text;
}

// One heir takes its base again and again; `ownKey` gives it a key of its own before each time,
// `heirLine` names the heir as each line does.
std::string Repeated(int times, bool ownKey, const std::string& heirLine, int baseRepeats)
{
    // With times 2, ownKey set, heir "Over" and baseRepeats 0, the text after these two keys is
    // Over.Key0, Over.base, Over.Key1, Over.base, both bases being Under.
    std::string text = "Deep.Key = 1\nUnder.Key = 1\n";
    // Under takes Deep before any heir takes Under, so the heir meets a base that already has
    // layers of its own.
    for (int i = 0; i < baseRepeats; ++i)
        text += "Under.Own" + std::to_string(i) + " = 1\nUnder.base = Deep\n";
    for (int i = 0; i < times; ++i)
    {
        if (ownKey)
            text += heirLine + ".Key" + std::to_string(i) + " = " + std::to_string(i) + "\n";
        text += heirLine + ".base = Under\n";
    }
    return text;
}

// Seven chain lengths in five variants: 0 gives each link a key of its own, 1 has base lines
// alone, 2 adds a platform group halfway, 3 bases each link on a platform group, and 4 spreads a
// bare chain over two files. Loops and the separate trees database follow.
TEST_F(ContentCheckAgreement, SettingsBaseChainsAroundTheirLimits)
{
    std::vector<cCase> cases;
    for (int groups = 62; groups <= 68; ++groups)
        for (int variant = 0; variant < 5; ++variant)
        {
            const bool ownKeys = variant == 0 || variant == 3;
            const int platformLink = variant == 2 ? groups / 2 : -1;
            const bool baseOnPlatform = variant == 3;
            const std::string text = Chain(groups, platformLink, ownKeys, baseOnPlatform);
            cCase c{"a chain of " + std::to_string(groups) + " groups, variant " + std::to_string(variant), {}};
            if (variant == 4)
            {
                // Split over two files the game reads one after the other.
                const size_t half = text.find("Chain" + std::to_string(groups / 2) + ".base");
                // The cut falls at the start of a line: with 64 groups the second file begins with
                // "Chain32.base = Chain31", whose base is defined in the first. The chain holds
                // together only if groups last from one file to the next.
                c.files = {{"settings.txt", text.substr(0, half)}, {"skerrow_units.txt", text.substr(half)}};
            }
            else
                c.files = {{"settings.txt", text}};
            cases.push_back(c);
        }
    // Bases that lead back, through plain and platform groups.
    const char* const loops[] = {
        "A.Key = 1\nB.base = A\nA.base = B\n",
        "A.Key = 1\nA.base = A\n",
        "A.Key = 1\nB.base = A\nC.base = B\nA.base = C\n",
        "A.Win32.Key = 1\nB.base = A\nA.base = B\n",
        "A.Key = 1\nA.Win32.Key = 2\nB.base = A\nA.base = B\n",
        "A.Key = 1\nA.Win32.base = A\n",
        "A.Key = 1\nA.Win32.Key = 2\nA.base = A\n",
        "A.Key = 1\nB.base = A.Win32\nA.Win32.Key = 2\nB.base = A.Win32\nA.Win32.base = B\n",
        "A.Key = 1\nB.base = A\nA.base = Missing\nA.base = B\n",
        "A.Key = 1\nB.base = A\nB.base = A\nB.base = B\n",
        // Two names with one key: the game holds one group.
        "GPuaGPaaSettings.Key = 1\nGypaGDiaSettings.base = GPuaGPaaSettings\n",
        "GPuaGPaaSettings.Key = 1\nOther.base = GypaGDiaSettings\nGPuaGPaaSettings.base = Other\n",
    };
    for (const char* text : loops)
        cases.push_back({std::string("loop: ") + text, {{"settings.txt", text}}});
    // The trees are a database of their own: their groups do not see the main groups.
    cases.push_back({"a tree group based on a main group", {{"settings.txt", "A.Key = 1\n"},
        {"skerrow_trees.txt", "T.Key = 1\nT.base = A\nA.base = T\n"}}});
    cases.push_back({"a loop in the trees", {{"skerrow_trees.txt", "T.Key = 1\nU.base = T\nT.base = U\n"}}});
    for (const cCase& c : cases)
        ExpectSettingsAgree(c);
    // Agreement alone would also hold if every input fell on the same side of the limits. These
    // floors make sure that the families reach both sides.
    EXPECT_GT(mAccepted, 10);
    EXPECT_GT(mRefused, 10);
}

TEST_F(ContentCheckAgreement, SettingsLookupLayersAroundTheirLimit)
{
    std::vector<cCase> cases;
    // Each base line is a key of its group too, so it is one more layer whether or not the
    // group set anything of its own since the last.
    for (int times = 80; times <= 90; ++times)
        for (int variant = 0; variant < 5; ++variant)
        {
            // Variants 0, 2 and 4 set a key before each base line, 1 and 3 do not; 2 and 3 write
            // to the platform group Over.Win32.
            const bool ownKey = variant % 2 == 0;
            const std::string heir = variant >= 2 && variant <= 3 ? "Over.Win32" : "Over";
            // Variant 4 moves part of the depth into the base: for 85 the heir takes Under 45
            // times, after Under has taken Deep 20 times. A check that counted only the heir's own
            // lines would judge it wrongly.
            std::string text = Repeated(times - (variant == 4 ? 40 : 0), ownKey, heir, variant == 4 ? 20 : 0);
            if (variant == 2 || variant == 3)
                text = "Over.Win32.Twin = 1\n" + text;
            // These go into a different file from the other families, so the file named in the
            // verdict is compared for more than settings.txt.
            cases.push_back({"a base taken " + std::to_string(times) + " times, variant " + std::to_string(variant),
                             {{"skerrow_weaponchange.txt", text}}});
        }
    // A platform group holds the base lines, the plain group takes the bases.
    for (int times = 82; times <= 88; ++times)
        cases.push_back({"the base lines of a platform group " + std::to_string(times),
                         {{"settings.txt", "Over.Win32.Twin = 1\n" + Repeated(times, true, "Over", 0)}}});
    for (const cCase& c : cases)
        ExpectSettingsAgree(c);
    EXPECT_GT(mAccepted, 10);
    EXPECT_GT(mRefused, 10);
}

TEST_F(ContentCheckAgreement, SettingsLinesAsTheGameCutsAndNumbersThem)
{
    // Each entry tries one question of cutting: missing parts, comment marks inside a key, blanks
    // other than space and tab, open quotes, and bytes that are not valid UTF-8. A check that
    // stopped on a decoding error would fail here.
    const char* const lines[] = {
        "G.K = 1", "G.K", "GK = 1", ".K = 1", "G.K X = 1", "G.K\t= 1", "G. = 1", "G.=1", "=1", "G.K = a.b",
        "K = a.b", "// G.K", "x//y.K = 1", "G//.K = 1", "G.K//x = 1", "\fG.K = 1", "G.K\f= 1", "G.K \f= 1",
        "G.K = \"x y\"", "G.K = \"open", "G.K = 1;2", " \t G.K=1", "G.K==1", "G.K = \xe9\xff", "G.\xff = 1",
        "\xc3.K X = 1", "G.K\v= 1", "G.K \v= 1", "G\x85.K = 1", "a.b.c", "a.b.c = ", "G.base = G", "G.K = //",
    };
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes; as a plain C string the last entry would end after "A.B =
    // 1". The prefixes put different kinds of line break ahead of the tested line, so both readers
    // must number it alike after \r\n, a lone \r and zeros.
    const std::string before[] = {""s, "A.B = 1\r\n\r\n"s, "A.B = 1\r\rA.C=2\n"s, "A.B = 1\0\0A.C=2\n\0"s};
    for (const char* line : lines)
        for (size_t b = 0; b < std::size(before); ++b)
        {
            // A good line follows, so the tested one is neither the last of the file nor without a
            // line end.
            const std::string text = before[b] + line + "\r\nA.D = 3\n";
            ExpectSettingsAgree({"the line \"" + std::string(line) + "\" after " + std::to_string(b),
                                 {{"skerrow_units.txt", text}}});
        }
    EXPECT_GT(mAccepted, 10);
    EXPECT_GT(mRefused, 10);
}

TEST_F(ContentCheckAgreement, SettingsFilesAroundTheSizeLimit)
{
    // Zeros: each is a line break to the game, so the size alone decides.
    for (int64_t size : {SETTINGS_FILE_LIMIT - 1, SETTINGS_FILE_LIMIT, SETTINGS_FILE_LIMIT + 1})
        ExpectSettingsAgree({"trees of " + std::to_string(size) + " bytes",
                             {{"settings.txt", "A.Key = 1\n"}, {"skerrow_trees.txt", ""}}, size});
    // Exact counts, unlike the other tests: 67108863 and 67108864 bytes pass, and 67108865 is
    // refused, so the limit itself is still allowed.
    EXPECT_EQ(mAccepted, 2);
    EXPECT_EQ(mRefused, 1);
}

// The game's verdict on a sound project: the warnings of loading it into a fresh system.
std::vector<std::string> GameBankWarnings(const fs::path& folder)
{
    // Set up before the system, and read only after its release, so warnings from any step in
    // between count. A new system for each bank keeps one case's project out of the next.
    cWarningCounter warnings;
    cSoundSystem* system = nullptr;
    EXPECT_EQ(cSoundSystem::Create(SOUND_BACKEND_RECORDING, &system), SOUND_OK);
    // A text in the list makes the missing system look like a refusal; an empty list would pass
    // for a bank the game accepts.
    if (!system)
        return {"no sound system"};
    EXPECT_EQ(system->Init(64), SOUND_OK);
    EXPECT_EQ(system->SetMediaPath((folder.string() + "/").c_str()), SOUND_OK);
    // The result of Load is left aside on purpose: the verdict rests on the warnings alone, as
    // with the settings.
    SoundProjectId project = 0;
    (void)system->Load("skerrow_soundbank.fev", &project);
    system->Release();
    return warnings.GetTexts();
}

// Puts a running number in place of every # and joins the copies with commas: the format "c#" with
// count 3 gives c0, c1, c2. A count of 0 gives an empty string.
std::string Names(const std::string& format, int count, int first = 0)
{
    std::string list;
    for (int i = first; i < first + count; ++i)
        list += (list.empty() ? "" : ", ") + std::regex_replace(format, std::regex("#"), std::to_string(i));
    return list;
}

// Each bank goes to the game's sound system and to the check. The table states no expected
// verdict; only the flag marks where the check is meant to be stricter than the game.
TEST_F(ContentCheckAgreement, SoundBankAroundItsLimits)
{
    struct cBankCase
    {
        std::string name;
        std::string text;
        // With the flag set the case counts as refused even without a game warning, so the check
        // must still end with code 2 and its one line.
        bool gameIgnoresQuietly;  // the game drops the field without a word; the check still says so
    };
    const std::string event = R"({"name": "test/done"})";
    // One letter in front makes a name of 63 bytes, two make 64, which puts the pair on either
    // side of a step in length.
    const std::string e62(62, 'e');
    // Counted in letters these names are only 31 and 32 long, so a check that measured characters
    // instead of bytes would judge them as short. Dropping the first two bytes later removes one
    // whole letter and leaves valid UTF-8.
    std::string twoByteNames;  // 31 and 32 two-byte letters: 62 and 64 bytes
    for (int i = 0; i < 32; ++i)
        twoByteNames += "\xc3\xa9";
    std::vector<cBankCase> cases = {
        {"the sample's shape", R"({"categories": ["master", "sound", "sound/game"], "events": [{"name": "test/done", "category": "sound/game", "wave": "a.wav", "parameters": [{"name": "rpm"}]}], "groups": [{"name": "/g", "events": ["test/done"]}], "reverbs": [{"name": "Cave"}]})", false},
        {"a byte order mark", "\xef\xbb\xbf" R"({"events": [{"name": "test/done"}]})", false},
        {"NaN", R"({"events": [{"name": "test/done", "volume": NaN}]})", false},
        {"half a surrogate pair", R"({"events": [{"name": "test/done"}, {"name": "\ud800"}]})", false},
        {"a name of 63 bytes", R"({"events": [)" + event + R"(, {"name": "a)" + e62 + R"("}]})", false},
        {"a name of 64 bytes", R"({"events": [)" + event + R"(, {"name": "ab)" + e62 + R"("}]})", false},
        {"a name of 62 bytes in two-byte letters", R"({"events": [)" + event + R"(, {"name": ")" + twoByteNames.substr(2) + R"("}]})", false},
        {"a name of 64 bytes in two-byte letters", R"({"events": [)" + event + R"(, {"name": ")" + twoByteNames + R"("}]})", false},
        {"an empty name", R"({"events": [)" + event + R"(, {"name": ""}]})", false},
        {"a name with a tab", R"({"events": [)" + event + R"(, {"name": "a\tb"}]})", false},
        {"an event without a name", R"({"events": [)" + event + R"(, {"wave": "a.wav"}]})", false},
        {"an event a list", R"({"events": [)" + event + R"(, []]})", false},
        {"a category not a name", R"({"events": [{"name": "test/done", "category": 5}]})", false},
        {"a wave not a name", R"({"events": [{"name": "test/done", "wave": 5}]})", true},
        {"an empty wave", R"({"events": [{"name": "test/done", "wave": ""}]})", true},
        {"8 parameters", R"({"events": [{"name": "test/done", "parameters": [)" + Names(R"({"name": "p#"})", 8) + "]}]}", false},
        {"9 parameters", R"({"events": [{"name": "test/done", "parameters": [)" + Names(R"({"name": "p#"})", 9) + "]}]}", false},
        {"a parameter without a name", R"({"events": [{"name": "test/done", "parameters": [{"min": 1}]}]})", true},
        {"parameters an object", R"({"events": [{"name": "test/done", "parameters": {}}]})", false},
        {"a group without a name", R"({"events": [)" + event + R"(], "groups": [{"events": []}]})", false},
        {"a group's events not a list", R"({"events": [)" + event + R"(], "groups": [{"name": "g", "events": 1}]})", false},
        {"a group's event a number", R"({"events": [)" + event + R"(], "groups": [{"name": "g", "events": [5]}]})", true},
        {"an event's name twice", R"({"events": [)" + event + ", " + event + "]}", true},
        {"a reverb a number", R"({"events": [)" + event + R"(], "reverbs": [1]})", false},
        {"the events an object", R"({"events": {}})", false},
        {"the top level a list", "[]", false},
    };
    // Categories: "master" and 63 more fill the table; a name's parents count as categories too.
    for (int count = 61; count <= 65; ++count)
        cases.push_back({std::to_string(count) + " categories",
                         R"({"categories": ["master", )" + Names(R"("c#")", count - 1) + R"(], "events": [)" + event + "]}", false});
    // For 64 there are 62 names under "p"; "p" itself and "master", which the list does not
    // mention, make up the rest.
    for (int count = 61; count <= 65; ++count)
        cases.push_back({std::to_string(count) + " categories with parents",
                         R"({"categories": [)" + Names(R"("p/c#")", count - 2) + R"(], "events": [)" + event + "]}", false});
    // The event's category is not in the list, so it and its parent "last" come on top: for 62
    // that is 60 listed names and these two.
    for (int count = 62; count <= 65; ++count)
        cases.push_back({std::to_string(count) + " categories, the last an event's",
                         R"({"categories": [)" + Names(R"("c#")", count - 2) + R"(], "events": [)" + event +
                             R"(, {"name": "other", "category": "last/one"}]})", false});
    for (int count : {63, 64, 65})
        cases.push_back({std::to_string(count) + " groups", R"({"events": [)" + event + R"(], "groups": [)" +
                             Names(R"({"name": "g#"})", count) + "]}", false});
    // One less is generated because "test/done" is an event too: 4096 means that one and e0 to
    // e4094.
    for (int count : {4095, 4096, 4097})
        cases.push_back({std::to_string(count) + " events", R"({"events": [)" + event + ", " +
                             Names(R"({"name": "e#"})", count - 1) + "]}", false});
    // Sizes: blanks after the object.
    const std::string small = R"({"events": [)" + event + "]}";
    // The length of the object is taken off, so the file has exactly the wanted size. Blanks after
    // the object are valid JSON, which leaves the size as the only thing to judge.
    for (size_t size : {BANK_LIMIT - 1, BANK_LIMIT, BANK_LIMIT + 1})
        cases.push_back({"a bank of " + std::to_string(size) + " bytes", small + std::string(size - small.size(), ' '), false});
    // Depth: the outer object is the first level.
    for (int depth : {63, 64, 65})
        cases.push_back({"JSON " + std::to_string(depth) + " deep", R"({"events": [)" + event + R"(], "x": )" +
                             std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}", false});

    int accepted = 0, refused = 0;
    for (const cBankCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears the settings files of the cases, leaving the sounds file with its one good key,
        // so that the bank alone decides the verdict.
        WriteSettings({});
        WriteWhole(BankPath(), c.text);
        const std::vector<std::string> game = GameBankWarnings(BankPath().parent_path());
        const cVerdict check = RunCheck();
        if (game.empty() && !c.gameIgnoresQuietly)
        {
            ++accepted;
            EXPECT_EQ(check.code, 0) << check.out << check.err;
            EXPECT_EQ(check.out + check.err, "");
            continue;
        }
        ++refused;
        EXPECT_EQ(check.code, 2) << (game.empty() ? "" : game[0]) << "\n" << check.out << check.err;
        EXPECT_EQ(check.out, "");
        EXPECT_EQ(std::count(check.err.begin(), check.err.end(), '\n'), 1) << check.err;
        // Asked of the quiet cases too: even where the game says nothing, the check must name the
        // bank as the file at fault.
        EXPECT_NE(check.err.find("skerrow_soundbank.fev: "), std::string::npos) << check.err;
        if (!game.empty())
        {
            // An entry the game leaves out is named as the game names it.
            std::smatch entry;
            // Turns the game's wording into the check's: "category 3 is damaged" must appear as
            // "categories[3]", and "event 1 is damaged" as "events[1]". Warnings of another form
            // are not compared further.
            if (std::regex_search(game[0], entry, std::regex(R"((category|event|group|reverb) (\d+) is damaged)")))
            {
                EXPECT_NE(check.err.find((entry[1] == "category" ? "categories" : entry[1].str() + "s") + "[" +
                                         entry[2].str() + "]"), std::string::npos)
                    << game[0] << "\n" << check.err;
            }
        }
    }
    // As with the settings, both outcomes must occur more than ten times, or the limits would not
    // really have been crossed.
    EXPECT_GT(accepted, 10);
    EXPECT_GT(refused, 10);
}
}
