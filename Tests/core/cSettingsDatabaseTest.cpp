/*
 * Feeds settings text to cSettingsDatabase and checks the groups, values, warnings and trace lines
 * that come out. Many tests write small files into a temporary data directory and read them back
 * through the engine's file manager, so that directory has to exist before the database loads.
 * Others pass a buffer straight to LoadText, or install a file manager that serves its text from
 * memory. Looking up a group can create it, so checks that a group is absent go through HasGroup,
 * and the order of lookups inside a test matters. The last test reads the settings files in the
 * source tree's own Data directory.
 */
#include "core/cSettingsDatabase.h"

#include "core/ControlNameToCode.h"
#include "core/DebugLog.h"
#include "core/cSettingsGroup.h"
#include "core/cTempDataDirectory.h"
#include "core/cWarningCounter.h"

#include "Vision/IVFileInStream.h"
#include "Vision/IVFileStreamManager.h"
#include "Vision/VDiskFileStreamManager.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VisFile_cl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using namespace std::string_literals;  // "...\0..."s keeps embedded NULs

// Checked through GetGroup and GetString, so a pass with "" does not tell an empty value from a
// missing key or a missing group.
struct cExpectedValue
{
    const char* group;
    const char* key;
    const char* value;  // "" also for an absent key
};

struct cFileCase
{
    const char* name;
    // A std::string and not a C string, because one case has a NUL in the middle of its text and
    // the length must reach past it.
    std::string text;
    std::vector<cExpectedValue> values;
    std::vector<const char*> absentGroups;  // no group of exactly this name may exist
    // The exact number expected, so a case with 0 also fails when a valid line starts to warn.
    int warnings;
};

// Each case is one small settings file, read through the engine's file manager.
TEST(cSettingsDatabase, ParsesSettingsFiles)
{
    // Platform cases turn on which group a plain name finds: X.Win32 is preferred to X once it
    // exists. With "X.Win32.A = 1" then "X.B = 2", the second line lands in X.Win32, so a group
    // named exactly X is not created. With the lines the other way round, X.A is already in the
    // plain group, and a lookup of X then finds X.Win32 and sees B but not A. A base line works on
    // the plain group instead, which is why Heavy.Hp reads empty while Heavy.Win32 exists.
    const cFileCase cases[] = {
        {"last '.' before '=' splits group and key", "A.B.C = 1\n", {{"A.B", "C", "1"}}, {"A"}, 0},
        {"group names keep dots and blanks",
         "Player.Control.Win32.Config0.Forward = CT_KB_W\nMy Group.Key = 2\n",
         {{"Player.Control.Win32.Config0", "Forward", "CT_KB_W"}, {"My Group", "Key", "2"}},
         {},
         0},
        {"leading blanks and tabs", "   \tX.A\t=\t7\n", {{"X", "A", "7"}}, {}, 0},
        {"names are case-sensitive", "X.Key = 1\n", {{"X", "key", ""}, {"x", "Key", ""}, {"X", "Key", "1"}}, {}, 0},
        {"';' ends a plain value", "X.Key=5;comment\nX.Spaced = 6 ; note\n", {{"X", "Key", "5"}, {"X", "Spaced", "6"}}, {}, 0},
        {"quotes keep blanks, ';' and '='",
         "X.Key = \"a b;c\"\nX.Pair = \"k=v\" trailing\nX.Plain = k=v\n",
         {{"X", "Key", "a b;c"}, {"X", "Pair", "k=v"}, {"X", "Plain", "k=v"}},
         {},
         0},
        {"two quotes store an empty value", "X.Key = 5\nX.Key = \"\"\n", {{"X", "Key", ""}}, {}, 0},
        {"an open quote runs to the end of the line", "X.Key = \"a b\n", {{"X", "Key", "a b"}}, {}, 0},
        {"'//' before the first '.' is a comment",
         "//X.Key = 1\nGr//oup.Key = 1\n  // indented. with = sign\nY.Key = 1\n",
         {{"X", "Key", ""}, {"Y", "Key", "1"}},
         {"Gr//oup", "Gr", "// indented", "X"},
         0},
        {"'//' after the first '.' is not",
         "X.Key = 1 // note\nX.Url = http://host/x\n",
         {{"X", "Key", "1"}, {"X", "Url", "http://host/x"}},
         {},
         0},
        {"a later line replaces the value", "X.A = 1\nX.A = 2\n", {{"X", "A", "2"}}, {}, 0},
        {"last line without a line break", "X.A = 1\nX.B = 2", {{"X", "A", "1"}, {"X", "B", "2"}}, {}, 0},
        {"CR, LF and NUL all end lines",
         "X.A = 1\r\nX.B = 2\rX.C = 3\0X.D = 4"s,
         {{"X", "A", "1"}, {"X", "B", "2"}, {"X", "C", "3"}, {"X", "D", "4"}},
         {},
         0},
        {"malformed lines are skipped with a warning each",
         "just words\nNoDot = 1\n= 5\nX.Key Extra = 5\nX.Good = 1\n",
         {{"X", "Good", "1"}, {"X", "Key", ""}, {"X", "Extra", ""}},
         {"NoDot"},
         4},
        {"a platform group takes later lines of its plain name",
         "X.Win32.A = 1\nX.B = 2\n",
         {{"X", "A", "1"}, {"X", "B", "2"}, {"X.Win32", "B", "2"}},
         {"X"},
         0},
        {"a platform group hides the plain group whole",
         "X.A = 1\nX.Win32.B = 2\n",
         {{"X", "A", ""}, {"X", "B", "2"}},
         {},
         0},
        {"a platform group pulls the plain keys in with base",
         "X.A = 1\nX.Win32.base = X\nX.Win32.B = 2\n",
         {{"X", "A", "1"}, {"X", "B", "2"}, {"X", "base", "X"}},
         {},
         0},
        {"base copies a snapshot of the base group",
         "Light.Hp = 10\nLight.Armor = 3\nHeavy.Armor = 9\nHeavy.base = Light\nHeavy.Hp = 50\nLight.Speed = 7\n",
         {{"Heavy", "Hp", "50"},       // defined after the base line: wins
          {"Heavy", "Armor", "3"},     // defined before: overwritten by the base
          {"Heavy", "Speed", ""},      // added to the base later: not inherited
          {"Heavy", "base", "Light"},
          {"Light", "Speed", "7"}},
         {},
         0},
        {"base chains through groups that inherited already",
         "A.K = 1\nB.base = A\nC.base = B\n",
         {{"C", "K", "1"}, {"C", "base", "A"}},  // the base's own "base" key is copied too
         {},
         0},
        {"base naming a missing group copies nothing", "Heavy.base = Nowhere\n", {{"Heavy", "base", "Nowhere"}}, {"Nowhere"}, 0},
        {"base copies into the plain group, not the platform one",
         "Light.Hp = 10\nHeavy.Win32.X = 1\nHeavy.base = Light\n",
         {{"Heavy", "base", "Light"}, {"Heavy", "Hp", ""}, {"Heavy.Win32", "X", "1"}},
         {},
         0},
    };

    // Shared by the cases: each one overwrites the same file, and only the database and the
    // warning counter are new per case.
    cTempDataDirectory data;
    for (const cFileCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        data.Write("data\\case.txt", c.text);
        cSettingsDatabase database(cSettingsDatabase::eFileSet::MAIN);
        cWarningCounter warnings;
        // An ASSERT leaves the whole test function, so a case that cannot be loaded also stops the
        // cases after it.
        ASSERT_TRUE(database.LoadFile("data\\case.txt", true));
        EXPECT_EQ(warnings.GetCount(), c.warnings);
        // Must run before the value checks. GetGroup creates a group it does not find, so the
        // lookup of X.Key in the '//' case would make HasGroup("X") true if it came first.
        for (const char* group : c.absentGroups)
            EXPECT_FALSE(database.HasGroup(group)) << group;
        for (const cExpectedValue& expected : c.values)
            EXPECT_STREQ(database.GetGroup(expected.group).GetString(expected.key), expected.value)
                << expected.group << "." << expected.key;
    }
}

TEST(cSettingsDatabase, WarningNamesFileAndLine)
{
    cTempDataDirectory data;
    data.Write("data\\case.txt", "X.A = 1\r\n\r\nbroken line\n");
    cSettingsDatabase database(cSettingsDatabase::eFileSet::MAIN);
    cWarningCounter warnings;
    ASSERT_TRUE(database.LoadFile("data\\case.txt", true));
    // An ASSERT, because the next line indexes the first warning and would read past an empty
    // list.
    ASSERT_EQ(warnings.GetCount(), 1);
    EXPECT_NE(warnings.GetTexts()[0].find("data\\case.txt:3"), std::string::npos) << warnings.GetTexts()[0];
}

// Collects what the game hands its debug trace while it lives.
class cTraceCapture
{
public:
    // The sink keeps a raw pointer to this object, so the capture must stay where it was built
    // until it is destroyed.
    cTraceCapture() { SetDebugLogSink(&OnTrace, this); }
    // Clears the sink and does not put an earlier one back, so captures should not be nested.
    ~cTraceCapture() { SetDebugLogSink(nullptr, nullptr); }

    // Keeps the order in which the lines arrived, which lets a test compare the result with a
    // whole expected list. A line shorter than the prefix simply does not match.
    std::vector<std::string> StartingWith(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& line : lines)
            if (line.compare(0, prefix.size(), prefix) == 0)
                found.push_back(line);
        return found;
    }

    std::vector<std::string> lines;

private:
    // Static because the sink is a plain function pointer; the object comes back through context.
    // The text is copied, so the caller's buffer may go afterwards.
    static void OnTrace(const char* text, void* context) { static_cast<cTraceCapture*>(context)->lines.emplace_back(text); }
};

// The keys show which file had the last word: A is set only by the first file and stays 1, B is
// replaced by the units file, and C is written three times and ends with the 19 of the weapon
// change file. The trees file also sets A, so a main set that read it could end up with "trees".
TEST(cSettingsDatabase, LoadReadsTheMainFilesInOrder)
{
    cTempDataDirectory data;
    data.Write("data\\settings.txt", "Global.A = 1\nGlobal.B = 1\nGlobal.C = 1\n");
    data.Write("data\\skerrow_units.txt", "Global.B = 4\nGlobal.C = 4\n");
    data.Write("data\\skerrow_weaponchange.txt", "Global.C = 19\n");
    data.Write("data\\skerrow_trees.txt", "Global.A = trees\n");

    cSettingsDatabase database(cSettingsDatabase::eFileSet::MAIN);
    EXPECT_FALSE(database.IsLoaded());
    database.Load();  // sixteen of the files are missing: they add nothing
    EXPECT_TRUE(database.IsLoaded());
    cSettingsGroup& global = database.GetGroup("Global");
    EXPECT_STREQ(global.GetString("A"), "1");
    EXPECT_STREQ(global.GetString("B"), "4");
    EXPECT_STREQ(global.GetString("C"), "19");
}

// The reverse of the main set: settings.txt is there to be read, and its Global group must not
// turn up.
TEST(cSettingsDatabase, TreesReadOnlyTheTreeFile)
{
    cTempDataDirectory data;
    data.Write("data\\settings.txt", "Global.A = 1\n");
    data.Write("data\\skerrow_trees.txt", "Trees.Pine = 3\n");

    cSettingsDatabase trees(cSettingsDatabase::eFileSet::TREES);
    trees.Load();
    EXPECT_TRUE(trees.IsLoaded());
    EXPECT_STREQ(trees.GetGroup("Trees").GetString("Pine"), "3");
    EXPECT_FALSE(trees.HasGroup("Global"));
}

TEST(cSettingsDatabase, LoadRunsOnceAndReloadRereads)
{
    cTempDataDirectory data;
    data.Write("data\\settings.txt", "Global.A = 1\n");
    cSettingsDatabase database(cSettingsDatabase::eFileSet::MAIN);
    database.Load();

    // The file changes on disk between the two Load calls, so a second Load that read it again
    // would show 2 instead of 1.
    data.Write("data\\settings.txt", "Global.A = 2\nGlobal.New = yes\n");
    database.Load();
    EXPECT_STREQ(database.GetGroup("Global").GetString("A"), "1");

    // Set in memory only and absent from the file, so it can survive Reload only if the groups
    // were not emptied first.
    database.GetGroup("Global").SetString("Antialiasing", "0");
    database.Reload();
    EXPECT_TRUE(database.IsLoaded());
    EXPECT_STREQ(database.GetGroup("Global").GetString("A"), "2");
    EXPECT_STREQ(database.GetGroup("Global").GetString("New"), "yes");
    EXPECT_STREQ(database.GetGroup("Global").GetString("Antialiasing"), "");  // in-memory changes go
}

// Notes what the database looks like from inside the callback, since that state is gone once Load
// returns.
struct cListener : iSettingsLoadListener
{
    void OnSettingsLoaded(cSettingsDatabase& database) override
    {
        ++calls;
        loadedDuringCall = database.IsLoaded();
        // Values can already be read here although IsLoaded is still false. The text is copied, so
        // the later check does not depend on the database keeping it.
        waterMark = database.GetGroup("Global").GetString("WaterMark");
    }
    int calls = 0;
    // Starts as true so that the expected false can only come from the callback having run.
    bool loadedDuringCall = true;
    std::string waterMark;
};

TEST(cSettingsDatabase, TellsTheListenerOnceAllFilesAreRead)
{
    cTempDataDirectory data;
    data.Write("data\\settings.txt", "Global.WaterMark = early\n");
    // This is the last file of the main set. If the listener were told any earlier it would see
    // "early". The quotes keep the blank inside the value.
    data.Write("data\\skerrow_weaponchange.txt", "Global.WaterMark = \"late build\"\n");
    cSettingsDatabase database(cSettingsDatabase::eFileSet::MAIN);
    cListener listener;
    // The database is given the listener's address, so the listener has to outlive the loads that
    // call it.
    database.SetLoadListener(&listener);

    database.Load();
    // Does nothing as the database is loaded, so the listener is not told again; Reload below does
    // read again and brings the count to 2.
    database.Load();
    EXPECT_EQ(listener.calls, 1);
    EXPECT_FALSE(listener.loadedDuringCall);
    EXPECT_EQ(listener.waterMark, "late build");
    database.Reload();
    EXPECT_EQ(listener.calls, 2);
}

TEST(cSettingsDatabase, ReportsAGroupMissingAfterLoadOnce)
{
    cTempDataDirectory data;
    data.Write("data\\settings.txt", "Global.A = 1\n");
    cSettingsDatabase database(cSettingsDatabase::eFileSet::MAIN);
    // Installed before Load, so lines traced while loading can be in the list too; the check
    // further down filters by prefix for that reason.
    cTraceCapture trace;

    EXPECT_STREQ(database.GetGroup("Early").GetString("A"), "");  // before loading: not recorded
    database.Load();
    EXPECT_STREQ(database.GetGroup("Late").GetString("A"), "");
    EXPECT_STREQ(database.GetGroup("Late").GetString("B"), "");  // the group exists now
    (void)database.GetGroup("Global");                           // exists: not recorded
    (void)database.GetGroup("");
    // A global switch shared by all databases. It is looked at when a group is asked for, so Quiet
    // goes unrecorded, and it is set back at once to keep later lookups and tests unaffected.
    gReportMissingSettingsGroups = false;
    (void)database.GetGroup("Quiet");
    gReportMissingSettingsGroups = true;

    database.ReportMissingGroups();
    // Names come in the order they were first asked for. Late appears once although it was asked
    // for twice, and the empty name is recorded like any other, which leaves the bare prefix with
    // its trailing blank.
    const std::vector<std::string> expected = {"Missing Settings Group: Late", "Missing Settings Group: "};
    EXPECT_EQ(trace.StartingWith("Missing Settings Group:"), expected);

    trace.lines.clear();
    database.ReportMissingGroups();  // reported names are forgotten
    EXPECT_TRUE(trace.lines.empty());
}

TEST(cSettingsDatabase, ClearKeepsMissingGroupsForTheReport)
{
    cTempDataDirectory data;
    data.Write("data\\settings.txt", "Global.A = 1\n");
    cSettingsDatabase database(cSettingsDatabase::eFileSet::MAIN);
    database.Load();
    (void)database.GetGroup("Gone");
    // Empties the groups and reads the files again, but the record of missing names has to come
    // through, or lookups made before a reload would be lost from the report.
    database.Reload();
    EXPECT_STREQ(database.GetGroup("Global").GetString("A"), "1");

    // Installed only now, so the line must come from ReportMissingGroups itself; if Reload had
    // already reported and forgotten the name, nothing would be found here.
    cTraceCapture trace;
    database.ReportMissingGroups();
    EXPECT_EQ(trace.StartingWith("Missing Settings Group:"), std::vector<std::string>{"Missing Settings Group: Gone"});
}

// A group of one database may be given texts owned by the other; reloading either one
// must leave the other readable (the sanitizer build catches a dangling read).
TEST(cSettingsDatabase, DatabasesOwnTheirTextsSeparately)
{
    cTempDataDirectory data;
    data.Write("data\\settings.txt", "Global.Main = main-value\n");
    data.Write("data\\skerrow_trees.txt", "Trees.Tree = tree-value\n");
    cSettingsDatabase main(cSettingsDatabase::eFileSet::MAIN);
    cSettingsDatabase trees(cSettingsDatabase::eFileSet::TREES);
    main.Load();
    trees.Load();

    // SetString has to copy the text into the receiving database. Keeping the pointer would tie
    // this group to texts that main gives up when it reloads.
    trees.GetGroup("Trees").SetString("FromMain", main.GetGroup("Global").GetString("Main"));
    main.GetGroup("Global").SetString("FromTrees", trees.GetGroup("Trees").GetString("Tree"));
    // Brings Main and FromTrees over as well. FromTrees has then gone from trees to main and back,
    // and must again be a copy that trees owns.
    trees.GetGroup("Trees").CopyFrom(main.GetGroup("Global"));

    // A different value, so that reading the file again does not put the old text back into main
    // and hide a pointer that was not copied.
    data.Write("data\\settings.txt", "Global.Main = changed\n");
    main.Reload();
    EXPECT_STREQ(trees.GetGroup("Trees").GetString("FromMain"), "main-value");
    EXPECT_STREQ(trees.GetGroup("Trees").GetString("Main"), "main-value");
    EXPECT_STREQ(trees.GetGroup("Trees").GetString("FromTrees"), "tree-value");

    // The reload of main dropped this in-memory key, so it is set again before the same check is
    // made in the other direction.
    main.GetGroup("Global").SetString("FromTrees", trees.GetGroup("Trees").GetString("Tree"));
    trees.Reload();
    EXPECT_STREQ(main.GetGroup("Global").GetString("FromTrees"), "tree-value");
    EXPECT_STREQ(main.GetGroup("Global").GetString("Main"), "changed");
}

// Equal texts give the same address and texts that differ in case do not, so pooled pointers of
// one database can be compared instead of their characters.
TEST(cSettingsDatabase, InternStringSharesOneCopyPerText)
{
    cSettingsDatabase database(cSettingsDatabase::eFileSet::MAIN);
    std::string text = "Antialiasing";
    const char* pooled = database.InternString(text.c_str());
    EXPECT_NE(pooled, text.c_str());
    EXPECT_STREQ(pooled, "Antialiasing");
    EXPECT_EQ(database.InternString("Antialiasing"), pooled);
    EXPECT_NE(database.InternString("antialiasing"), pooled);

    const char values[] = "G.Key = Antialiasing\n";
    // The size leaves out the closing NUL of the array. LoadText adds to what the database holds,
    // so the text pooled above is still there.
    database.LoadText(values, sizeof(values) - 1, "buffer");
    // EXPECT_EQ on two char pointers compares addresses, not characters, and that is the point
    // here.
    EXPECT_EQ(database.GetGroup("G").GetString("Key"), pooled);  // the file's text meets the pool's first copy
}

TEST(cSettingsDatabase, FindsGroupsByKeyValue)
{
    // Only two groups should match Tank. The others fail for a reason each: another value, an
    // empty value, no such key, and a value that differs in case.
    const char values[] =
        "Tank1.EntityClass = Tank\n"
        "Tank2.EntityClass = Tank\n"
        "Heli.EntityClass = Helicopter\n"
        "Blank.EntityClass = \"\"\n"
        "Other.Mass = 5\n"
        "Lower.EntityClass = tank\n";
    cSettingsDatabase database(cSettingsDatabase::eFileSet::MAIN);
    database.LoadText(values, sizeof(values) - 1, "buffer");

    std::vector<VString> names;
    // An entry that is already there shows that the search appends to the list and does not clear
    // it.
    names.emplace_back("kept");
    database.FindGroupsWithKeyValue("EntityClass", "Tank", names);
    std::vector<std::string> found;
    for (const VString& name : names)
        found.emplace_back(name.AsChar());
    // The test relies on no order among the groups found. Sorting starts at the second entry so
    // that "kept" has to be in front by itself.
    std::sort(found.begin() + 1, found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"kept", "Tank1", "Tank2"}));

    // Blank stores an empty value and Other lacks the key, and GetString gives "" for both; a
    // plain comparison with "" would return them.
    names.clear();
    database.FindGroupsWithKeyValue("EntityClass", "", names);  // empty values never match
    EXPECT_TRUE(names.empty());
}

TEST(cSettingsDatabase, MissingFileAddsNothing)
{
    cTempDataDirectory data;
    cSettingsDatabase database(cSettingsDatabase::eFileSet::MAIN);
    const char values[] = "Old.A = 1\n";
    database.LoadText(values, sizeof(values) - 1, "buffer");
    cTraceCapture trace;

    EXPECT_FALSE(database.LoadFile("data\\nothing.txt", false));
    EXPECT_FALSE(database.LoadFile(nullptr, false));
    EXPECT_STREQ(database.GetGroup("Old").GetString("A"), "1");
    // The whole trace is compared: one line for the missing file and none for the null path, which
    // is refused silently.
    EXPECT_EQ(trace.lines, std::vector<std::string>{"Settings file data\\nothing.txt not found"});

    EXPECT_FALSE(database.LoadFile("data\\nothing.txt", true));  // clears first, file or not
    EXPECT_FALSE(database.HasGroup("Old"));
}

TEST(cSettingsDatabase, SkipsAFileTooLargeToBeSettings)
{
    cTempDataDirectory data;
    data.Write("data\\huge.txt", "X.A = 1\n");
    // One byte more than 64 MiB, 67108865 bytes. The file is stretched after its one good line, so
    // a loader that read it anyway would find X.A at the start and HasGroup would be true.
    std::filesystem::resize_file(data.GetRoot() / "data" / "huge.txt", 64ull * 1024 * 1024 + 1);  // sparse
    cSettingsDatabase database(cSettingsDatabase::eFileSet::MAIN);
    cWarningCounter warnings;
    EXPECT_FALSE(database.LoadFile("data\\huge.txt", true));
    EXPECT_EQ(warnings.GetCount(), 1);
    EXPECT_FALSE(database.HasGroup("X"));
}

// A file manager serving one text from memory, as a mounted archive would, whose stream
// may claim more bytes than it delivers.
class cMemoryFiles : public IVFileStreamManager
{
public:
    cMemoryFiles(std::string text, int64_t claimedSize) : mText(std::move(text)), mClaimedSize(claimedSize) {}

    IVFileInStream* Open(const char* path, int) override
    {
        // Noted before the name is checked, so the list also holds the files that are not there,
        // in the order they were asked for.
        mOpened.emplace_back(path);
        if (strcmp(path, "data\\settings.txt") != 0)
            return nullptr;
        auto* stream = new cStream(mText, mClaimedSize);
        // The stream is handed out with a reference already added on the caller's behalf.
        stream->AddRef();
        return stream;
    }
    IVFileOutStream* Create(const char*, int) override { return nullptr; }
    bool Exists(const char* path) override { return strcmp(path, "data\\settings.txt") == 0; }
    bool AddDataDirectory(const char*) override { return false; }
    void RemoveAllDataDirectories() override {}
    bool SetDataDirectory(int, const char*) override { return false; }
    VString GetDataDirectory(int) const override { return VString(); }
    int GetNumDataDirectories() const override { return 0; }
    bool SetOutputDirectory(const char*) override { return false; }
    VString GetOutputDirectory() const override { return VString(); }

    std::vector<std::string> mOpened;

private:
    class cStream : public IVFileInStream
    {
    public:
        cStream(const std::string& text, int64_t claimedSize) : mText(text), mClaimedSize(claimedSize) {}
        // Delivers no more than the text has left. With 26 bytes of text, a request for 126 gives
        // 26, and the next one gives 0.
        int Read(void* buffer, int byteCount) override
        {
            const int64_t left = static_cast<int64_t>(mText.size()) - mPos;
            const int count = static_cast<int>(std::min<int64_t>(std::max<int64_t>(left, 0), byteCount));
            memcpy(buffer, mText.data() + mPos, count);
            mPos += count;
            return count;
        }
        bool Seek(int64_t offset, int) override
        {
            mPos = offset;
            return true;
        }
        int64_t GetPos() const override { return mPos; }
        // Reported apart from the real length of the text, which is how a test makes a read come
        // up short.
        int64_t GetSize() const override { return mClaimedSize; }
        const char* GetFileName() const override { return "data\\settings.txt"; }

    private:
        // A copy of its own, so the stream does not depend on the manager that opened it.
        std::string mText;
        int64_t mClaimedSize;
        int64_t mPos = 0;
    };

    std::string mText;
    int64_t mClaimedSize;
};

TEST(cSettingsDatabase, ReadsThroughTheCurrentFileManager)
{
    const std::string text = "Global.A = 1\nGlobal.B = 2\n";
    // The text has 26 bytes and the stream claims 126. Both lines must still be read, with one
    // warning for the gap.
    cMemoryFiles* files = new cMemoryFiles(text, static_cast<int64_t>(text.size()) + 100);  // a short read
    // Holds a reference of the test's own, so the object outlives its time as current manager and
    // mOpened can be read afterwards.
    VSmartPtr<IVFileStreamManager> keep(files);
    // Holds the old manager while another is current, so that it can be put back.
    VSmartPtr<IVFileStreamManager> previous(VisFile_cl::Get().GetManager());
    VisFile_cl::Get().SetManager(files);

    cSettingsDatabase database(cSettingsDatabase::eFileSet::MAIN);
    cWarningCounter warnings;
    database.Load();
    // Put back before the checks, because a failing ASSERT leaves the function and later tests
    // would otherwise run on the memory manager.
    VisFile_cl::Get().SetManager(previous.GetPtr());

    EXPECT_STREQ(database.GetGroup("Global").GetString("B"), "2");
    EXPECT_EQ(warnings.GetCount(), 1);  // read fewer bytes than the size promised
    // One Open per file of the main set, the missing ones included. It is an ASSERT because the
    // lines below index into the list.
    ASSERT_EQ(files->mOpened.size(), 19u);
    EXPECT_EQ(files->mOpened.front(), "data\\settings.txt");
    EXPECT_EQ(files->mOpened[5], "data\\skerrow_playercopters.txt");
    EXPECT_EQ(files->mOpened.back(), "data\\skerrow_weaponchange.txt");
}
}

namespace
{
// The settings files shipped in Data/ must read without a warning, and every control they
// bind must be a name the game knows.
TEST(cSettingsDatabase, ShippedFilesReadCleanly)
{
    cTempDataDirectory scratch;  // the disk manager is current; restored afterwards
    VDiskFileStreamManager* disk = VisFile_cl::Get().GetDiskManager();
    // Leaves the source tree as the one directory to search, so the files come from there and not
    // from the scratch directory.
    disk->RemoveAllDataDirectories();
    ASSERT_TRUE(disk->AddDataDirectory(VALDRAKE_SOURCE_DIR "/Data"));

    cSettingsDatabase main(cSettingsDatabase::eFileSet::MAIN);
    cSettingsDatabase trees(cSettingsDatabase::eFileSet::TREES);
    cWarningCounter warnings;
    main.Load();
    trees.Load();
    // The first warning is fetched only if there is one; indexing the empty list of a passing run
    // would be out of range.
    EXPECT_EQ(warnings.GetCount(), 0) << (warnings.GetCount() ? warnings.GetTexts()[0] : "");

    // Starts at a value other than the expected 10, so the check cannot pass on a number that was
    // not read.
    int hitLimit = 0;
    EXPECT_TRUE(main.GetGroup("Global").GetInt("PlayerHitEffectMaxPerSec", &hitLimit));
    EXPECT_EQ(hitLimit, 10);
    unsigned int smokeCount = 0;
    EXPECT_TRUE(main.GetGroup("GfxDetail.MaxSmokeCount").GetUnsigned("High", &smokeCount));
    EXPECT_EQ(smokeCount, 40u);

    struct Layout
    {
        const char* group;
        std::vector<const char*> keys;
    };
    // Lists the keys that must be bound in each layout. A missing key reads as "" and is not
    // accepted as NONE.
    const Layout layouts[] = {
        {"Player.Control.Win32.Config0",
         {"ChangeTarget", "TimeBoost", "StartGame", "SecondaryUpActivate", "SecondaryUp", "SecondaryDown"}},
        {"Player.Control.XBox360.Config0",
         {"Forward", "Back", "Left", "Right", "Up", "Down", "TurnLeft", "TurnRight", "AimUp", "AimDown",
          "FirePrimary", "FireSecondary", "NextWeaponSecondary", "PrevWeaponSecondary", "ChangeTarget", "Chaff",
          "Reload", "Flir", "ChangeCamera", "Zoom", "TurboBoost", "StartGame", "SecondaryUpActivate", "SecondaryUp",
          "SecondaryDown"}},
    };
    for (const Layout& layout : layouts)
    {
        // Asked first and as an ASSERT, because GetGroup would create an empty group and hide that
        // the layout is missing.
        ASSERT_TRUE(main.HasGroup(layout.group)) << layout.group;
        const cSettingsGroup& group = main.GetGroup(layout.group);
        for (const char* key : layout.keys)
        {
            const char* name = group.GetString(key);
            // Code 0 is what an unknown name gives, so a non-zero code shows that the name is
            // known. NONE is accepted by its text, whatever its code.
            EXPECT_TRUE(strcmp(name, "NONE") == 0 || ControlNameToCode(name) != 0)
                << layout.group << "." << key << " = " << name;
        }
    }
    // The default of -1 is not the expected code, so 23 has to come from the binding in the file.
    EXPECT_EQ(main.GetGroup("Player.Control.XBox360.Config0").GetControlCode("FirePrimary", -1), 23);
}
}
