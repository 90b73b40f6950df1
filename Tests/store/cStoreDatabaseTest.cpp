/*
 * Opens the player's store over files planted in its folder, and checks what becomes of them and
 * of everything beside it. StoreFilesFixture lays out the store folder and an outside folder
 * holding one notes file; the first three tests plant something in the store's place, open a
 * cStoreClient on it, and judge the result from its answers and the files on disk. Links, folders
 * and second names make Open() fail, a database of another shape is moved aside and replaced, and
 * an unmarked one is kept. The last test drives cStoreDatabase directly, to show that endless
 * queries are stopped.
 */
#include "Store/cStoreDatabase.h"

#include "Store/cStoreClient.h"
#include "store/cStoreTestFolder.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// Gives an empty string when the file can't be opened, so a missing file and an empty one look
// alike to the callers.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes a database as some other program would, past every check of ours.
void MakeDatabase(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    // An ASSERT in a helper leaves only the helper: the calling test runs on, though it is already
    // marked as failed.
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    char* error = nullptr;
    const int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // The text is copied out before sqlite3_free() takes it, and the check waits until after the
    // close, so a failing script leaves no open handle on the file.
    const std::string reason = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(code, SQLITE_OK) << reason;
}

// Reads the mark over a connection of its own, so it sees what is on disk and not what a client
// holds in memory. Read-only mode keeps it from creating a missing file; -1 means the file
// couldn't be read.
int64_t ApplicationIdOf(const std::string& path)
{
    sqlite3* db = nullptr;
    int64_t id = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &query, nullptr) == SQLITE_OK &&
            sqlite3_step(query) == SQLITE_ROW)
            id = sqlite3_column_int64(query, 0);
        sqlite3_finalize(query);
    }
    // SQLite hands out a handle even when opening fails, so the close stands outside the success
    // branch.
    sqlite3_close(db);
    return id;
}

// Looks at the names directly in the folder, not in folders below it; rfind() from position 0
// matches at the start of the name and nowhere else.
int CountStartingWith(const std::string& folder, const std::string& prefix)
{
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            ++count;
    return count;
}

// A store folder, and beside it a folder standing for everything outside the store.
class StoreFilesFixture : public ::testing::Test
{
public:   // the cases' set-up functions reach in
    void SetUp() override
    {
        mOutside = mFolder.Root() + "/outside";
        fs::create_directories(mOutside);
        fs::create_directories(mFolder.StoreFolder());
        mVictim = mOutside + "/notes.txt";
        std::ofstream(mVictim) << "the player's own notes";
        // The mode is set outright because the process's umask would otherwise decide it, and
        // ExpectOutsideUntouched() compares it with 0644.
        ASSERT_EQ(chmod(mVictim.c_str(), 0644), 0);
    }

    std::string Store(const char* name) const { return mFolder.StoreFolder() + "/" + name; }

    // The store may have refused or worked; either way nothing outside it changed.
    void ExpectOutsideUntouched()
    {
        EXPECT_EQ(ReadAll(mVictim), "the player's own notes");
        // lstat() describes the name itself. Had the notes been swapped for a link, stat() would
        // follow it and could still report 0644.
        struct stat info{};
        ASSERT_EQ(lstat(mVictim.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0644u);
        // Counting the entries catches what the content check can't: a file made through a
        // dangling link, such as made.db, would raise the count to 2.
        int entries = 0;
        for (const auto& entry : fs::directory_iterator(mOutside))
        {
            (void)entry;
            ++entries;
        }
        EXPECT_EQ(entries, 1) << "something was made outside the store";
    }

    // Play goes on without the store: every answer reports failure, nothing breaks.
    static void ExpectPlaysWithoutTheStore(cStoreClient& client)
    {
        // The user id must be nonzero even with no file behind it. The calls in between return
        // nothing that is checked here; they only have to come back without breaking.
        EXPECT_FALSE(client.IsStoreOpen());
        EXPECT_NE(client.GetUserId(), 0u);
        client.RequestCurrentStats();
        client.StoreStats();
        client.FindLeaderboard("Overall");
        client.RunCallbacks();
        float skill = 0.0f;
        EXPECT_FALSE(client.GetStat("Skill", skill));
    }

    cStoreTestFolder mFolder;
    std::string mOutside;
    std::string mVictim;
};
}

TEST_F(StoreFilesFixture, LinksFoldersAndSecondNamesAreRefusedAndTheOutsideIsUntouched)
{
    struct Case
    {
        const char* name;
        const char* refused;    // the file the warning names
        // Gets the fixture as an argument, so the table's functions capture nothing and reach its
        // paths through f.
        std::function<void(StoreFilesFixture&)> make;
    };
    const Case cases[] = {
        {"a link to a file outside", "store.db",
         [](StoreFilesFixture& f) { fs::create_symlink(f.mVictim, f.Store("store.db")); }},
        {"a dangling link", "store.db",
         [](StoreFilesFixture& f) { fs::create_symlink(f.mOutside + "/made.db", f.Store("store.db")); }},
        {"a folder", "store.db", [](StoreFilesFixture& f) { fs::create_directories(f.Store("store.db")); }},
        {"a hard link to a file outside", "store.db",
         [](StoreFilesFixture& f) { fs::create_hard_link(f.mVictim, f.Store("store.db")); }},
        {"a linked journal", "store.db-journal",
         [](StoreFilesFixture& f) { fs::create_symlink(f.mVictim, f.Store("store.db-journal")); }},
        {"a dangling linked write-ahead log", "store.db-wal",
         [](StoreFilesFixture& f) { fs::create_symlink(f.mOutside + "/made.db-wal", f.Store("store.db-wal")); }},
        {"a linked store folder", "store",
         [](StoreFilesFixture& f) {
             // fs::remove() takes away an empty folder only, which holds here because the loop has
             // just made it anew. The link must have the folder's own name, so that the whole
             // store path would lead outside.
             fs::remove(f.mFolder.StoreFolder());
             fs::create_directory_symlink(f.mOutside, f.mFolder.StoreFolder());
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // remove_all() deletes a link and not its target, and a hard link's removal leaves the
        // other name in place, so clearing up after one case doesn't touch the notes.
        fs::remove_all(mFolder.StoreFolder());
        fs::create_directories(mFolder.StoreFolder());
        c.make(*this);
        cStoreClient client;
        EXPECT_FALSE(client.Open("pilot"));
        // The slash before and the colon after pin the whole file name: "/store.db: refused" is
        // not found in a warning about store.db-journal.
        EXPECT_NE(client.GetLastError().find(std::string("/") + c.refused + ": refused"), std::string::npos)
            << client.GetLastError();
        ExpectPlaysWithoutTheStore(client);
        // Closing comes before the look outside, so anything written on the way out would be
        // noticed too.
        client.Close();
        ExpectOutsideUntouched();
    }
}

TEST_F(StoreFilesFixture, AFileOfAnotherShapeIsMovedAsideAndAFreshOneMade)
{
    const std::string ours = std::to_string(cStoreClient::StoreSchema().mApplicationId);
    // The recursion has no end condition, so a statement that needs every row of c never finishes
    // by itself.
    const std::string never = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) ";
    struct Case
    {
        const char* name;
        std::string sql;
    };
    // Each script sets the file apart in its own way: a foreign id, our id with version 7, a view
    // where a table belongs, an extra column, or an extra trigger under our own id. The view and
    // the trigger would run without end if the store read or inserted through them.
    const Case cases[] = {
        {"another program's file", "PRAGMA application_id=1234; CREATE TABLE users(name, id);"},
        {"another version of ours", "PRAGMA application_id=" + ours + "; PRAGMA user_version=7;"
                                    "CREATE TABLE users(name, id);"},
        {"a never-ending view in place of a table",
         std::string(cStoreClient::StoreSchema().mCreate) + "DROP TABLE stats; CREATE VIEW stats AS " + never +
             "SELECT x AS user, 'Skill' AS name, x AS value FROM c;"},
        {"our table with other columns", "CREATE TABLE users(name TEXT, id INTEGER, extra);"},
        {"a trigger whose insert never ends, marked as ours",
         "PRAGMA application_id=" + ours + "; PRAGMA user_version=1;" + cStoreClient::StoreSchema().mCreate +
             "CREATE TRIGGER spin AFTER INSERT ON users BEGIN INSERT INTO stats " + never +
             "SELECT x, 'n' || x, 0 FROM c; END;"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove_all(mFolder.StoreFolder());
        fs::create_directories(mFolder.StoreFolder());
        MakeDatabase(Store("store.db"), c.sql);
        // Taken before the client opens the file, as the bytes the moved copy must still have.
        const std::string original = ReadAll(Store("store.db"));

        cStoreClient client;
        // Open() succeeds here and still leaves a message, so a text in GetLastError() doesn't by
        // itself mean failure.
        ASSERT_TRUE(client.Open("pilot")) << client.GetLastError();
        EXPECT_NE(client.GetLastError().find(Store("store.db")), std::string::npos) << client.GetLastError();
        EXPECT_NE(client.GetLastError().find("moved aside"), std::string::npos) << client.GetLastError();
        ASSERT_EQ(CountStartingWith(mFolder.StoreFolder(), "store.db.foreign-"), 1);
        for (const auto& entry : fs::directory_iterator(mFolder.StoreFolder()))
            if (entry.path().filename().string().rfind("store.db.foreign-", 0) == 0)
            {
                // Comparing all the bytes shows that the old file was renamed as it stood, with no
                // mark or table added first.
                EXPECT_EQ(ReadAll(entry.path().string()), original);
            }
        EXPECT_EQ(ApplicationIdOf(Store("store.db")), cStoreClient::StoreSchema().mApplicationId);

        // The fresh store keeps what the player does.
        client.RequestCurrentStats();
        // The stats are requested and the callbacks run before SetStat(), and again after
        // StoreStats(), so both answers have been delivered when the second client looks.
        client.RunCallbacks();
        EXPECT_TRUE(client.SetStat("Skill", 2.0f));
        client.StoreStats();
        client.RunCallbacks();
        // A second client, opened while the first still is, has to find the same user id and the
        // 2.0 in the file, since it shares none of the first one's memory.
        cStoreClient again;
        ASSERT_TRUE(again.Open("pilot"));
        EXPECT_EQ(again.GetUserId(), client.GetUserId());
        again.RequestCurrentStats();
        again.RunCallbacks();
        float skill = 0.0f;
        EXPECT_TRUE(again.GetStat("Skill", skill));
        EXPECT_FLOAT_EQ(skill, 2.0f);
        ExpectOutsideUntouched();
    }
}

TEST_F(StoreFilesFixture, AFileFromBeforeTheMarksIsKeptAndMarked)
{
    MakeDatabase(Store("store.db"), std::string(cStoreClient::StoreSchema().mCreate) +
                                        "INSERT INTO users(name, id) VALUES('pilot', 99);");
    cStoreClient client;
    ASSERT_TRUE(client.Open("pilot"));
    EXPECT_EQ(client.GetUserId(), 99u);
    // The prefix ends in a dot, so it would match a moved file's name but not store.db or its
    // journal.
    EXPECT_EQ(CountStartingWith(mFolder.StoreFolder(), "store.db."), 0);
    EXPECT_EQ(ApplicationIdOf(Store("store.db")), cStoreClient::StoreSchema().mApplicationId);
}

TEST_F(StoreFilesFixture, AQueryPastItsBoundFailsAndTheFileStaysUsable)
{
    cStoreDatabase db;
    ASSERT_TRUE(db.Open(Store("store.db").c_str(), cStoreClient::StoreSchema()));
    // A small budget makes the endless statements below end quickly.
    db.SetStatementBudget(200000);
    const char* const never = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) ";
    {
        // One step that never ends.
        cStoreStatement count(db, (std::string(never) + "SELECT count(*) FROM c").c_str());
        EXPECT_FALSE(count.Step());
        EXPECT_TRUE(count.Failed());
        EXPECT_NE(db.GetLastError().find("past its bound"), std::string::npos) << db.GetLastError();
    }
    {
        // Rows for ever, each one quick.
        cStoreStatement rows(db, (std::string(never) + "SELECT x FROM c").c_str());
        int64_t seen = 0;
        // The loop ends only because the bound covers the statement's steps together. Step() gives
        // false at the end of the rows as well, so Failed() is what tells the two apart.
        while (rows.Step())
            ++seen;
        EXPECT_TRUE(rows.Failed());
        EXPECT_GT(seen, 0);
    }
    // max() has to see every row before it can answer, so Exec() meets the same bound.
    EXPECT_FALSE(db.Exec((std::string(never) + "SELECT max(x) FROM c").c_str()));
    cStoreStatement fine(db, "SELECT count(*) FROM users");
    // Three statements have been cut off by now, and this one still runs: a spent budget doesn't
    // carry over to the next statement.
    ASSERT_TRUE(fine.Step());
    EXPECT_EQ(fine.ColumnInt64(0), 0);
}
