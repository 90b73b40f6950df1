// Every platform reader of outside files, given things that are not files or are built to
// exhaust it: each refuses with the file's name and what was wrong, and none blocks.
#include "platform/cSpecialFiles.h"
#include "platform/cTempFolder.h"
#include "Support/ReportCollector.h"

#include "System/cReadableFile.h"
#include "Vision/VInputScript.h"
#include "Vision/VJsonFile.h"
#include "Vision/VModelTable.h"
#include "Vision/VSceneLoader.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VString.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisParticleEffectFile_cl.h"
#include "Vision/VisTextureManager_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Each test gets its own folder as the sole data directory, so short names given to the loaders
// resolve inside it. TearDown runs before the members are destroyed, which means the application
// is unregistered while mApp still exists.
class HostileFileReaders : public testing::Test
{
protected:
    void SetUp() override
    {
        // The directory list is global; entries left from elsewhere could let a short name resolve
        // outside the folder.
        VisFile_cl::Get().RemoveAllDataDirectories();
        ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(mFolder.Path().c_str()));
        Vision::SetApplication(&mApp);
    }
    void TearDown() override
    {
        Vision::SetApplication(nullptr);
        VisFile_cl::Get().RemoveAllDataDirectories();
    }

    cTempFolder mFolder;
    VisionApp_cl mApp;
    // Declared last, so it is constructed after the other members and destroyed before them, and
    // it spans SetUp, the test body and TearDown.
    cHangGuard mGuard;
};

// Takes the newest message. With none it gives an empty string, so a caller's search for a name
// fails as an ordinary expectation instead of indexing at -1.
std::string LastModelTableMessage()
{
    const VModelTable& table = VModelTable::Global();
    return table.GetMessageCount() > 0 ? table.GetMessage(table.GetMessageCount() - 1) : "";
}

// Nested(3) gives [[[]]]: the innermost empty list counts as a level, and the text is twice the
// depth in characters.
std::string Nested(int depth)
{
    return std::string(size_t(depth), '[') + std::string(size_t(depth), ']');
}

TEST_F(HostileFileReaders, SpecialFilesAreRefusedByNameWithoutBlocking)
{
    int made = 0;
    for (const cSpecialFile& kind : SpecialFiles())
    {
        SCOPED_TRACE(kind.mKind);
        const std::string name = "thing_" + std::to_string(made++);
        const std::string diskPath = mFolder / name;
        ASSERT_TRUE(kind.mMake(diskPath));

        cReadableFile file;
        EXPECT_FALSE(file.Open(diskPath.c_str()));
        EXPECT_NE(file.GetError().find(diskPath), std::string::npos) << file.GetError();
        // Comparing two bools checks both directions: a link to nothing must count as missing, and
        // no other kind may.
        EXPECT_EQ(file.IsMissing(), std::string(kind.mKind) == "dangling link");

        EXPECT_EQ(VisFile_cl::Get().Open(name.c_str()), nullptr);
        EXPECT_FALSE(VisFile_cl::Get().Exists(name.c_str()));

        VInputScript script;
        VString error;
        EXPECT_FALSE(script.LoadFromFile(diskPath.c_str(), error));
        EXPECT_NE(std::string(error.AsChar()).find(diskPath), std::string::npos) << error.AsChar();

        // The model table and the scene loader are given the short name, the script above the disk
        // path, so each message is searched for the form its loader received.
        EXPECT_FALSE(VModelTable::Global().Load(name.c_str()));
        EXPECT_NE(LastModelTableMessage().find(name), std::string::npos) << LastModelTableMessage();

        VSceneLoader loader;
        EXPECT_FALSE(loader.LoadScene(name.c_str(), 0, false));
        EXPECT_NE(std::string(loader.GetLastError()).find(name), std::string::npos) << loader.GetLastError();
    }
    VModelTable::Global().Clear();
}

// Loaders ask again for what they were refused (every unit that animates, every restart): a thing
// in a file's place is named once a run, in the same words whether the loader opened it, asked
// whether it exists, or loaded it as a texture; a link to nothing stays an ordinary missing file.
TEST_F(HostileFileReaders, ThingsInAFilesPlaceAreNamedOnceHoweverTheyAreAsked)
{
    std::vector<std::string> reports;
    ASSERT_TRUE(VisError_cl::Get().AddCallback(CollectEveryReport, &reports));
    int made = 0;
    for (const cSpecialFile& kind : SpecialFiles())
    {
        // Every kind is paired with every first question under a new file name. A name is reported
        // once a run, so reusing one would leave the later pairs with no report to count.
        for (const char* first : {"open", "exists", "texture"})
        {
            SCOPED_TRACE(std::string(kind.mKind) + ", asked first by " + first);
            const std::string name = "place_" + std::to_string(made++) + ".dds";
            const std::string diskPath = mFolder / name;
            ASSERT_TRUE(kind.mMake(diskPath));
            reports.clear();
            const std::string asked = first;
            // "open" needs no branch of its own, because the loop below starts with Open.
            if (asked == "exists")
            {
                EXPECT_FALSE(VisFile_cl::Get().Exists(name.c_str()));
            }
            if (asked == "texture")
            {
                // The texture manager returns an object even for a refused file, so the refusal
                // shows only in the reports.
                ASSERT_NE(VisTextureManager_cl::GlobalManager().Load2DTexture(name.c_str()), nullptr);
            }
            // Three rounds make six more requests, so one report per request would give a count of
            // 6 or 7 instead of 1.
            for (int round = 0; round < 3; ++round)
            {
                EXPECT_EQ(VisFile_cl::Get().Open(name.c_str()), nullptr);
                EXPECT_FALSE(VisFile_cl::Get().Exists(name.c_str()));
            }
            const auto naming = std::count_if(reports.begin(), reports.end(), [&](const std::string& text)
                                              { return text.find(diskPath) != std::string::npos; });
            if (std::string(kind.mKind) == "dangling link")
            {
                EXPECT_EQ(naming, 0);
                continue;
            }
            // Has to be an ASSERT: a count of 1 also proves that reports[0], read below, exists.
            ASSERT_EQ(naming, 1) << (reports.empty() ? "" : reports[0]);
            EXPECT_NE(reports[0].find("File '" + name + "' not read: " + diskPath + ": a "), std::string::npos)
                << reports[0];
            EXPECT_NE(reports[0].find(std::string(kind.mKind) == "folder" ? "a folder, not a regular file"
                                                                          : "not a"),
                      std::string::npos)
                << reports[0];
        }
    }
    // The callback holds a pointer to the local vector, so it is removed, with the same pair it
    // was added with, before the vector goes.
    VisError_cl::Get().RemoveCallback(CollectEveryReport, &reports);
    VisTextureManager_cl::GlobalManager().PurgeUnused();
}

TEST_F(HostileFileReaders, ReadAllStopsAtItsLimitAndGrowsWithTheBytesRead)
{
    mFolder.WriteFile("small.txt", "twelve bytes");
    cReadableFile file;
    std::vector<char> bytes;
    ASSERT_TRUE(file.Open((mFolder / "small.txt").c_str()));
    // The text is exactly 12 bytes, so the limit is inclusive. At 11 the read fails and leaves the
    // buffer empty rather than holding the first 11 bytes.
    EXPECT_TRUE(file.ReadAll(bytes, 12));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "twelve bytes");
    EXPECT_FALSE(file.ReadAll(bytes, 11));
    EXPECT_NE(file.GetError().find("small.txt"), std::string::npos);
    EXPECT_TRUE(bytes.empty());
}

TEST_F(HostileFileReaders, JsonNestedPastTheLimitIsRefusedWithItsPath)
{
    nlohmann::json out;
    std::string error;
    // Exactly the limit is still accepted; the length is two brackets for each level.
    EXPECT_TRUE(VJsonFile::Parse(Nested(VJsonFile::MAX_DEPTH).data(), size_t(2 * VJsonFile::MAX_DEPTH), out, error))
        << error;
    const std::string tooDeep = "{\"a\":[1,{\"b\":" + Nested(VJsonFile::MAX_DEPTH) + "}]}";
    EXPECT_FALSE(VJsonFile::Parse(tooDeep.data(), tooDeep.size(), out, error));
    // The object, the list and the object inside it come first: the limit is passed 61 lists in.
    EXPECT_NE(error.find("deeper than 64 levels at /a/1/b/0/0"), std::string::npos) << error;
    // Five characters cut the object off after its colon, which must be reported as bad syntax and
    // not as depth.
    EXPECT_FALSE(VJsonFile::Parse("{\"a\":", 5, out, error));
    EXPECT_NE(error.find("not valid JSON"), std::string::npos) << error;
    // Brackets inside strings, after an escaped quote too, are text and open no level.
    const std::string inStrings = "[\"[[[\\\"[[[\",{\"[[\":" + Nested(VJsonFile::MAX_DEPTH - 2) + "}]";
    // The list, the object and MAX_DEPTH - 2 nested lists reach the limit exactly, so counting
    // even one bracket from the strings would refuse this.
    EXPECT_TRUE(VJsonFile::Parse(inStrings.data(), inStrings.size(), out, error)) << error;
    // One list more makes 65 levels. Here the strings hold closing brackets: taken as real ones,
    // the five would bring the count down to 60 and let the text through.
    const std::string oneMore = "[\"]]]\",{\"]]\":" + Nested(VJsonFile::MAX_DEPTH - 1) + "}]";
    EXPECT_FALSE(VJsonFile::Parse(oneMore.data(), oneMore.size(), out, error));
    EXPECT_NE(error.find("deeper than 64 levels at /1/]]/0"), std::string::npos) << error;
}

TEST_F(HostileFileReaders, DeepScenesAndModelTablesAreRefusedBeforeAnythingWalksThem)
{
    // A million levels would take any recursive copy or walk past the end of the stack.
    const std::string deep = Nested(1000000);
    // The root object, the entity list and the entity take three levels, so the nested lists start
    // at the fourth. The path expected below is only the beginning of the full one.
    mFolder.WriteFile("deep.vscene", "{\"format\":\"valdrake-scene\",\"entities\":[{\"variables\":" + deep + "}]}");
    VSceneLoader loader;
    EXPECT_FALSE(loader.LoadScene("deep.vscene", 0, false));
    const std::string sceneError = loader.GetLastError();
    EXPECT_NE(sceneError.find("deep.vscene"), std::string::npos) << sceneError;
    EXPECT_NE(sceneError.find("deeper than 64 levels at /entities/0/variables/0/0"), std::string::npos) << sceneError;

    // The same text goes through the model table, which keeps its error in the global message
    // list, so the message is copied before Clear.
    mFolder.WriteFile("models.json", "{\"models\":[" + deep + "]}");
    EXPECT_FALSE(VModelTable::Global().Load("models.json"));
    const std::string tableError = LastModelTableMessage();
    EXPECT_NE(tableError.find("models.json"), std::string::npos) << tableError;
    EXPECT_NE(tableError.find("deeper than 64"), std::string::npos) << tableError;
    VModelTable::Global().Clear();
}
}

// A particle effect's numbers are read whole and checked before they are kept: one past 32 bits is
// refused, never taken as its low bits.
TEST(ParticleEffectFile, ATransparencyPast32BitsIsRefusedNotWrapped)
{
    struct cCase { const char* text; bool read; };
    // The low 32 bits of 4294967297 are 1 and those of -4294967293 are 3, so a wrapped value would
    // pass for an ordinary one. The 20-digit number overflows 64 bits as well. "3x" has a valid
    // start but is not a whole number, and -1 fits in 32 bits yet is refused for its sign.
    const cCase cases[] = {
        {"group endless 3\n", true},
        {"group 2.5 7\n", true},
        {"group endless 4294967297\n", false},
        {"group endless -4294967293\n", false},
        {"group endless 99999999999999999999\n", false},
        {"group endless 3x\n", false},
        {"group endless -1\n", false},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A new object for each case keeps an earlier parse from affecting the result. The text
        // comes from the table, not from a file of that name.
        const VSmartPtr<VisParticleEffectFile_cl> file = new VisParticleEffectFile_cl("effect.xml");
        EXPECT_EQ(file->ParseText(c.text, static_cast<int>(std::strlen(c.text))), c.read);
    }
}
