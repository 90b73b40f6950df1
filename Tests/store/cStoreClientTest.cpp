/*
 * Drives the store client the way separate programs would, through database files that several
 * clients share in one test folder. A request is only queued; its answer reaches the listener
 * inside RunCallbacks, so the usual round is request, RunCallbacks, then a look at what cRecorder
 * kept. Clients in one process stand in for different players, and forked children are used where
 * a process has to end or be killed. Clients given TestClock share one counter that tests move by
 * hand to age beats, lobbies and tickets. Several tests also write the databases directly, or put
 * folders, garbage or links where files belong, to reach states a client would not make itself.
 */
#include "Store/cStoreClient.h"

#include "Store/cStoreDatabase.h"
#include "System/cSystemFolders.h"
#include "store/cStoreTestFolder.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// Shared by all clients that were given TestClock, so one addition ages them all at the same
// moment. A forked child has its own copy and does not see later changes made in the parent.
uint64_t gNowMs = 1000000;
uint64_t TestClock() { return gNowMs; }

// Keeps what the store reported, in order.
struct cRecorder : iStoreListener
{
    // Holds the order in which answers arrived, which one test compares as a whole list.
    std::vector<std::string> mEvents;
    // Result of the latest answer, of whatever kind. When one RunCallbacks delivers several
    // answers the last one wins, so a test has to queue the answer it cares about last.
    bool mLastOk = false;
    // Overwritten by failed answers too, so after a creation that was answered with 0 it is 0 and
    // not an older lobby.
    uint64_t mLobby = 0;
    uint64_t mBoard = 0;
    // Count from the latest download. Check it before mEntry, because an empty download leaves
    // mEntry as it was.
    int mEntries = 0;
    cStoreScore mEntry;
    std::vector<uint8_t> mTicket;
    bool mApproved = false;
    // Counted apart from mEvents, so that member changes disturb neither the recorded order nor
    // mLastOk.
    int mMemberChanges = 0;

    // Common end of the answer handlers. They store their own values and then pass here a short
    // word for the kind of answer and its result.
    void Note(const char* what, bool ok)
    {
        mEvents.push_back(what);
        mLastOk = ok;
    }
    void OnUserStatsReceived(uint64_t, uint64_t, bool ok) override { Note("stats", ok); }
    void OnStatsStored(uint64_t, bool ok) override { Note("stored", ok); }
    void OnLeaderboardFound(uint64_t, uint64_t board, bool ok) override
    {
        mBoard = board;
        Note("found", ok);
    }
    // Copies the first entry only. That is enough here, as the tests download a player's own entry
    // and expect one.
    void OnScoresDownloaded(uint64_t, uint64_t, bool ok, const cStoreScore* entries, int count) override
    {
        mEntries = count;
        if (count > 0)
            mEntry = entries[0];
        Note("downloaded", ok);
    }
    void OnScoreUploaded(uint64_t, uint64_t, bool ok, int32_t, bool) override { Note("uploaded", ok); }
    void OnLobbyCreated(uint64_t, uint64_t lobby, bool ok) override
    {
        mLobby = lobby;
        Note("created", ok);
    }
    void OnLobbyListReceived(uint64_t, bool ok) override { Note("list", ok); }
    void OnLobbyEntered(uint64_t, uint64_t, bool ok) override { Note("entered", ok); }
    void OnLobbyMembersChanged(uint64_t) override { ++mMemberChanges; }
    // Copies the bytes, since tests use the ticket long after this call has returned. A length of
    // 0 leaves an empty vector.
    void OnTicketIssued(uint64_t, bool ok, const uint8_t* ticket, int length) override
    {
        mTicket.assign(ticket, ticket + length);
        Note("ticket", ok);
    }
    // The verdict also serves as the result, so a refused ticket sets mLastOk to false just as a
    // failed request would.
    void OnTicketChecked(uint64_t, uint64_t, bool approved) override
    {
        mApproved = approved;
        Note("checked", approved);
    }
};

// googletest builds a new fixture object for each test, so mFolder is built anew each time as
// well. Only the clock is global and has to be put back by hand.
class StoreFixture : public ::testing::Test
{
protected:
    // The counter outlives the fixture; without this a test that moved it would shift the starting
    // time of the next one.
    void SetUp() override { gNowMs = 1000000; }

    // Signs `name` in on a client of its own and loads its statistics.
    void Start(cStoreClient& client, cRecorder& recorder, const char* name)
    {
        (void)client.Open(name);
        // Open's result is dropped above because some tests start a client on a store that cannot
        // be opened. Listener and clock are in place before the first request, so its answer is
        // recorded and timed by the test.
        client.SetListener(&recorder);
        client.SetClock(&TestClock);
        // Statistics cannot be read until this request is answered. The answer also makes "stats"
        // the first event in the recorder of a client started here.
        client.RequestCurrentStats();
        client.RunCallbacks();
    }

    // Gives the tests their paths: StoreFolder() for the two databases and Root() for the kept id
    // files.
    cStoreTestFolder mFolder;
};

// Runs `body` in a child process that writes to the returned pipe end; the child ends
// inside `body` (it is killed or calls _Exit), never returning into the test.
pid_t ForkChild(int& readEnd, const std::function<void(int writeEnd)>& body)
{
    // A failed pipe returns -1 and leaves readEnd untouched, and a failed fork returns -1 too.
    // Callers therefore assert a positive child id before they read.
    int ends[2] = {-1, -1};
    if (pipe(ends) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0)
    {
        // The child drops its copy of the reading end, which leaves the parent as the only reader.
        close(ends[0]);
        body(ends[1]);
        // Catches a body that returns after all. _Exit runs no destructors or exit handlers, so
        // the child neither cleans up the objects copied from the parent nor goes on with the
        // test.
        std::_Exit(0);
    }
    // The parent must not keep a writing end. With one still open, reading after the child's death
    // would block instead of reporting the end of the pipe.
    close(ends[1]);
    readEnd = ends[0];
    return child;
}

// Uses EXPECT because googletest's ASSERT macros return without a value and do not fit a function
// that returns one. The start value of -1 differs from the 0 of a statistic never stored.
float ReadSkill(cStoreClient& client)
{
    float skill = -1.0f;
    EXPECT_TRUE(client.GetStat("Skill", skill));
    return skill;
}
}

// The writer is a child process that ends before the reader opens anything, so 7.5 and 1500 cannot
// reach the reader through memory; they have to come from the files.
TEST_F(StoreFixture, WhatOneProcessStoresTheNextReads)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // Built after the fork, so no open database handle is shared between parent and child.
        cStoreClient client;
        cRecorder recorder;
        Start(client, recorder, "pilot");
        bool ok = client.SetStat("Skill", 7.5f) && client.SetAchievement("ACHIEVEMENT_START");
        client.StoreStats();
        client.FindLeaderboard("Overall");
        // The board id arrives with this answer, so the upload below cannot be queued before it.
        client.RunCallbacks();
        client.UploadScore(recorder.mBoard, cStoreClient::UPLOAD_KEEP_BEST, 1500);
        client.RunCallbacks();
        // At this point mLastOk is the upload's result. Whether the statistics were written shows
        // in what the parent reads.
        ok = ok && recorder.mLastOk;
        // The exit status carries the verdict, because googletest failures recorded in the child
        // would stay in the child's memory.
        std::_Exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    cStoreClient client;
    cRecorder recorder;
    Start(client, recorder, "pilot");
    EXPECT_TRUE(client.IsStoreOpen());
    EXPECT_FLOAT_EQ(ReadSkill(client), 7.5f);
    bool achieved = false;
    EXPECT_TRUE(client.GetAchievement("ACHIEVEMENT_START", achieved));
    EXPECT_TRUE(achieved);
    // The achievement exists but was never set, so the call succeeds and yields false. As the
    // variable still holds true from the check before, this also shows that the call writes it.
    EXPECT_TRUE(client.GetAchievement("ACHIEVEMENT_HERO", achieved));
    EXPECT_FALSE(achieved);
    client.FindLeaderboard("Overall");
    client.RunCallbacks();
    client.DownloadOwnEntry(recorder.mBoard);
    client.RunCallbacks();
    // One entry with rank 1, since the child's upload is the only score on this board.
    ASSERT_EQ(recorder.mEntries, 1);
    EXPECT_EQ(recorder.mEntry.mScore, 1500);
    EXPECT_EQ(recorder.mEntry.mRank, 1);

    // The id made for "pilot" is kept; another name gets another id.
    cStoreClient again;
    (void)again.Open("pilot");
    // Compares ids across two clients open at once: the same name leads to the same id, whichever
    // client asks.
    EXPECT_EQ(again.GetUserId(), client.GetUserId());
    cStoreClient other;
    (void)other.Open("gunner");
    EXPECT_NE(other.GetUserId(), client.GetUserId());
    EXPECT_NE(other.GetUserId(), 0u);

    struct stat info{};
    ASSERT_EQ(stat((mFolder.StoreFolder() + "/store.db").c_str(), &info), 0);
    // The mask keeps the permission bits and drops the file type; what is left must be read and
    // write for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((mFolder.StoreFolder() + "/lobbies.db").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(StoreFixture, UserIdFromTheEnvironmentWinsAndABadOneIsIgnored)
{
    // The variable overrides the id that the name "pilot" would otherwise get.
    setenv("VALDRAKE_USER_ID", "76561197960287930", 1);
    cStoreClient client;
    (void)client.Open("pilot");
    EXPECT_EQ(client.GetUserId(), 76561197960287930ull);

    // Zero, digits followed by letters, a negative number, and 23 digits where the largest 64-bit
    // value, 18446744073709551615, has 20.
    for (const char* bad : {"0", "12abc", "-5", "99999999999999999999999"})
    {
        SCOPED_TRACE(bad);
        setenv("VALDRAKE_USER_ID", bad, 1);
        cStoreClient fallback;
        (void)fallback.Open("pilot");
        // A rejected value still leaves the player with a usable id, and the error text names the
        // variable so that the user can find the cause.
        EXPECT_NE(fallback.GetUserId(), 0u);
        EXPECT_NE(fallback.GetLastError().find("VALDRAKE_USER_ID"), std::string::npos);
    }
}

// Four requests are queued and nothing may happen until RunCallbacks: no event, no readable
// statistic, no lobby for others to see. Then the answers come in the order of the requests.
TEST_F(StoreFixture, NoAnswerArrivesInsideARequest)
{
    cStoreClient client;
    cRecorder recorder;
    (void)client.Open("pilot");
    // Set up by hand rather than with Start, which would run the callbacks and answer the
    // statistics request too early.
    client.SetListener(&recorder);
    client.SetClock(&TestClock);
    client.RequestCurrentStats();
    client.FindLeaderboard("Overall");
    client.CreateLobby(cStoreClient::LOBBY_TYPE_PUBLIC, 2);
    client.RequestTicket(42);
    EXPECT_TRUE(recorder.mEvents.empty());
    // Statistics are unknown until their answer came.
    float skill = 0.0f;
    EXPECT_FALSE(client.GetStat("Skill", skill));

    // Nothing reached the lobby directory yet: another process sees no lobby.
    cStoreClient other;
    cRecorder otherRecorder;
    Start(other, otherRecorder, "gunner");
    other.RequestLobbyList();
    other.RunCallbacks();
    // The first client's lobby is still queued, so a complete search by another client finds
    // nothing.
    EXPECT_EQ(other.GetFoundLobbyCount(), 0);

    client.RunCallbacks();
    EXPECT_EQ(recorder.mEvents, (std::vector<std::string>{"stats", "found", "created", "ticket"}));
}

TEST_F(StoreFixture, KeepBestAndForcedUploads)
{
    cStoreClient client;
    cRecorder recorder;
    Start(client, recorder, "pilot");
    client.FindLeaderboard("Single Mission 01");
    client.RunCallbacks();
    const uint64_t board = recorder.mBoard;
    ASSERT_NE(board, 0u);
    // `best` is the score expected on the board after the step, not the one sent.
    struct Step { int method; int32_t score; int32_t best; };
    // The steps build on each other: 900 is stored first, 700 does not beat it, the third method
    // leaves 900 in place, and the forced 700 lowers it. Reordering them changes the expected
    // values.
    const Step steps[] = {
        {cStoreClient::UPLOAD_KEEP_BEST, 900, 900},
        {cStoreClient::UPLOAD_KEEP_BEST, 700, 900},
        {cStoreClient::UPLOAD_NONE, 100, 900},
        {cStoreClient::UPLOAD_FORCE, 700, 700},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.score);
        // Upload and download are queued together and answered in that order by one RunCallbacks,
        // so the download already sees the upload's effect.
        client.UploadScore(board, step.method, step.score);
        client.DownloadOwnEntry(board);
        client.RunCallbacks();
        ASSERT_EQ(recorder.mEntries, 1);
        EXPECT_EQ(recorder.mEntry.mScore, step.best);
    }
}

// Values another program or a hand edit left in the files, past the types the game reads them
// into: a score is read as stored, a statistic past a float's range is held at the float's end,
// a lobby's size past an int's range is held at the int's end; none is cut to its low bits.
TEST_F(StoreFixture, StoredValuesPastTheirTypesAreReadAsStoredOrHeldNeverWrapped)
{
    cStoreClient client;
    cRecorder recorder;
    Start(client, recorder, "pilot");
    client.FindLeaderboard("Single Mission 01");
    client.RunCallbacks();
    const uint64_t board = recorder.mBoard;
    ASSERT_NE(board, 0u);
    cStoreDatabase store;
    // A second connection to the file the client has open, used to write values the client's own
    // calls could not pass.
    ASSERT_TRUE(store.Open(client.GetStorePath().c_str(), cStoreClient::StoreSchema()));

    // Cut to 32 bits, 4294967297 (2^32 + 1) would read as 1, 5000000000 as 705032704 and
    // 2147483648 as -2147483648. The two limits of int64_t close the range.
    const int64_t scores[] = {5000000000LL, 4294967297LL, 2147483648LL, -5000000000LL, INT64_MAX, INT64_MIN};
    for (const int64_t stored : scores)
    {
        SCOPED_TRACE(stored);
        // The conflict clause overwrites the player's one row on each turn, so the board keeps a
        // single score and the rank stays 1.
        cStoreStatement put(store, "INSERT INTO scores(board, user, score) VALUES(?1, ?2, ?3)"
                                   " ON CONFLICT(board, user) DO UPDATE SET score = excluded.score");
        // The unsigned ids are cast to int64_t for binding; the rows are found only if they are
        // written under the same board and user values the client uses.
        ASSERT_TRUE(put.Bind(1, static_cast<int64_t>(board)).Bind(2, static_cast<int64_t>(client.GetUserId()))
                        .Bind(3, stored).Run());
        client.DownloadOwnEntry(board);
        client.RunCallbacks();
        ASSERT_EQ(recorder.mEntries, 1);
        EXPECT_EQ(recorder.mEntry.mScore, stored);
        EXPECT_EQ(recorder.mEntry.mRank, 1);
    }

    struct cStat { double stored; float read; };
    // The largest float is about 3.4e38, so 1e39 is already held at the end of the range. 12.5 has
    // an exact float form, which lets the comparison below ask for equality.
    const cStat stats[] = {{1e300, FLT_MAX}, {-1e300, -FLT_MAX}, {1e39, FLT_MAX}, {12.5, 12.5f}};
    for (const cStat& stat : stats)
    {
        SCOPED_TRACE(stat.stored);
        cStoreStatement put(store, "INSERT INTO stats(user, name, value) VALUES(?1, 'Skill', ?2)"
                                   " ON CONFLICT(user, name) DO UPDATE SET value = excluded.value");
        ASSERT_TRUE(put.Bind(1, static_cast<int64_t>(client.GetUserId())).Bind(2, stat.stored).Run());
        // The row was changed behind the client's back, so the statistics are requested again
        // before they are read.
        client.RequestCurrentStats();
        client.RunCallbacks();
        EXPECT_EQ(ReadSkill(client), stat.read);
    }
    store.Close();

    // A lobby for 4294967297 players is not one for 1: with its host alone in it, it is listed.
    cStoreClient host, joiner;
    cRecorder hostEvents, joinerEvents;
    Start(host, hostEvents, "host");
    Start(joiner, joinerEvents, "joiner");
    host.CreateLobby(cStoreClient::LOBBY_TYPE_PUBLIC, 2);
    host.RunCallbacks();
    ASSERT_NE(hostEvents.mLobby, 0u);
    cStoreDatabase lobbies;
    // The lobby directory is a database of its own, with a path and schema separate from those of
    // the scores and statistics.
    ASSERT_TRUE(lobbies.Open(host.GetDirectoryPath().c_str(), cStoreClient::DirectorySchema()));
    // Cut to its low 32 bits this size would be 1, and the host alone would fill the lobby and
    // keep it off the list.
    cStoreStatement widen(lobbies, "UPDATE lobbies SET max_members = 4294967297 WHERE id = ?1");
    ASSERT_TRUE(widen.Bind(1, static_cast<int64_t>(hostEvents.mLobby)).Run());
    joiner.RequestLobbyList();
    joiner.RunCallbacks();
    ASSERT_EQ(joiner.GetFoundLobbyCount(), 1);
    EXPECT_EQ(joiner.GetFoundLobby(0), hostEvents.mLobby);
}

// The child stores 1, 2, 3 and so on, one commit per value, and reports each value after its
// commit. The last number read from the pipe is therefore a lower bound for what the file must
// hold.
TEST_F(StoreFixture, AChildKilledWhileWritingLeavesTheLastCommit)
{
    int readEnd = -1;
    const pid_t child = ForkChild(readEnd, [this](int writeEnd) {
        cStoreClient client;
        cRecorder recorder;
        Start(client, recorder, "pilot");
        for (int i = 1;; ++i)
        {
            // Each way to fail has its own exit status. When the child exits early the pipe ends,
            // and the parent's check for 40 commits fails instead of hanging.
            if (!client.SetStat("Skill", static_cast<float>(i)))
                std::_Exit(2);
            client.StoreStats();
            client.RunCallbacks();
            if (!recorder.mLastOk)
                std::_Exit(3);
            // Told only after the commit returned.
            if (write(writeEnd, &i, sizeof(i)) != static_cast<ssize_t>(sizeof(i)))
                std::_Exit(4);
        }
    });
    ASSERT_GT(child, 0);
    int lastCommitted = 0;
    int value = 0;
    // Waits for at least 40 commits, so that the kill falls into steady writing and not into the
    // creation of the file. The size check ends the loop when the pipe closes.
    while (lastCommitted < 40 && read(readEnd, &value, sizeof(value)) == static_cast<ssize_t>(sizeof(value)))
        lastCommitted = value;
    kill(child, SIGKILL);
    int status = 0;
    // After this the child is gone and its writing end closed, so the loop below stops at the end
    // of the pipe rather than waiting for more.
    waitpid(child, &status, 0);
    // The child runs on while we read; words it sent before dying still wait in the pipe.
    while (read(readEnd, &value, sizeof(value)) == static_cast<ssize_t>(sizeof(value)))
        lastCommitted = value;
    close(readEnd);
    ASSERT_GE(lastCommitted, 40);

    // Examined before any client opens it, because a client moves a corrupt file aside and starts
    // an empty one, which would hide the damage.
    cStoreDatabase check;
    ASSERT_TRUE(check.Open((mFolder.StoreFolder() + "/store.db").c_str(), cStoreClient::StoreSchema()));
    EXPECT_TRUE(check.IntegrityOk());
    check.Close();

    cStoreClient client;
    cRecorder recorder;
    Start(client, recorder, "pilot");
    // The child may have committed once more after its last word, never less.
    EXPECT_GE(ReadSkill(client), static_cast<float>(lastCommitted));
    // If the last number read is 57, the store may hold 57, or 58 when the kill fell between the
    // commit and the report. Anything higher would need a commit after an unreported one.
    EXPECT_LE(ReadSkill(client), static_cast<float>(lastCommitted + 1));
}

TEST_F(StoreFixture, ACorruptDatabaseIsMovedAsideNeverDeleted)
{
    // The garbage has to be in place before the first Open, so the test makes the folder itself.
    ASSERT_TRUE(std::filesystem::create_directories(mFolder.StoreFolder()));
    const std::string path = mFolder.StoreFolder() + "/store.db";
    {
        std::ofstream garbage(path, std::ios::binary);
        garbage << std::string(4096, 'x');
    }
    cStoreClient client;
    cRecorder recorder;
    Start(client, recorder, "pilot");
    EXPECT_TRUE(client.IsStoreOpen());
    // The player is told both that the file was corrupt and which file it was, while the client
    // carries on with a store that is open.
    EXPECT_NE(client.GetLastError().find("corrupt"), std::string::npos);
    EXPECT_NE(client.GetLastError().find(path), std::string::npos);

    int movedAside = 0;
    // rfind with position 0 matches only at the start of the name, so this picks out names
    // beginning with that prefix whatever follows it.
    for (const auto& entry : std::filesystem::directory_iterator(mFolder.StoreFolder()))
        if (entry.path().filename().string().rfind("store.db.corrupt-", 0) == 0)
        {
            ++movedAside;
            // The same size as the garbage written above, so the old file was moved whole and not
            // truncated or replaced.
            EXPECT_EQ(std::filesystem::file_size(entry.path()), 4096u);
        }
    EXPECT_EQ(movedAside, 1);
    // Play goes on with an empty store.
    EXPECT_TRUE(client.SetStat("Skill", 1.0f));
    client.StoreStats();
    client.RunCallbacks();
    EXPECT_TRUE(recorder.mLastOk);
}

TEST_F(StoreFixture, AnUnusableFileWarnsAndEveryAnswerReportsFailure)
{
    // A folder where the file should be: no user, root included, can open it as a database.
    ASSERT_TRUE(std::filesystem::create_directories(mFolder.StoreFolder() + "/store.db"));
    // Both databases are blocked, so lobby requests have nowhere to go either.
    ASSERT_TRUE(std::filesystem::create_directories(mFolder.StoreFolder() + "/lobbies.db"));
    cStoreClient client;
    cRecorder recorder;
    Start(client, recorder, "pilot");
    EXPECT_FALSE(client.IsStoreOpen());
    EXPECT_NE(client.GetUserId(), 0u);   // plays under an id of this run
    EXPECT_NE(client.GetLastError().find("store"), std::string::npos);
    client.FindLeaderboard("Overall");
    client.CreateLobby(cStoreClient::LOBBY_TYPE_PUBLIC, 2);
    client.RequestLobbyList();
    client.RequestTicket(7);
    client.StoreStats();
    client.RunCallbacks();
    // One answer from Start and five from the requests above: a request made without a store is
    // still answered, so a waiting game does not hang.
    ASSERT_EQ(recorder.mEvents.size(), 6u);
    EXPECT_EQ(recorder.mEvents[0], "stats");
    EXPECT_FALSE(recorder.mLastOk);
    // Both ids were answered with 0, which callers can tell from a real board or lobby.
    EXPECT_EQ(recorder.mBoard, 0u);
    EXPECT_EQ(recorder.mLobby, 0u);
}

TEST_F(StoreFixture, AReadOnlyFileIsReportedWithItsName)
{
    // Permission bits do not stop root, so the file would open for writing and the test would fail
    // for the wrong reason.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes read-only files";
    {
        // The inner scope ends this client before the mode is changed, so the next one has to open
        // the file anew.
        cStoreClient first;
        (void)first.Open("pilot");
    }
    const std::string path = mFolder.StoreFolder() + "/store.db";
    ASSERT_EQ(chmod(path.c_str(), 0400), 0);
    cStoreClient client;
    EXPECT_FALSE(client.Open("pilot"));
    EXPECT_NE(client.GetLastError().find(path), std::string::npos);
}

TEST_F(StoreFixture, ALockedFileFailsClearlyAfterWaiting)
{
    cStoreClient client;
    cRecorder recorder;
    Start(client, recorder, "pilot");
    cStoreDatabase holder;
    ASSERT_TRUE(holder.Open((mFolder.StoreFolder() + "/store.db").c_str(), cStoreClient::StoreSchema()));
    // The exclusive transaction on a second connection keeps the client's write out until the
    // rollback below.
    ASSERT_TRUE(holder.Exec("BEGIN EXCLUSIVE"));
    ASSERT_TRUE(client.SetStat("Skill", 3.0f));
    client.StoreStats();
    // SetStat and StoreStats go through in spite of the lock; the write is tried here, and its
    // failure arrives as an ordinary answer.
    client.RunCallbacks();
    EXPECT_FALSE(recorder.mLastOk);
    EXPECT_NE(client.GetLastError().find("locked"), std::string::npos);
    // Frees the lock without changing anything, so the next store can succeed with no new SetStat.
    holder.Rollback();
    // The value was kept in memory and goes out with the next store.
    client.StoreStats();
    client.RunCallbacks();
    EXPECT_TRUE(recorder.mLastOk);
}

// Follows one lobby for two players through its life: created, found, filled, left by its guest
// and dropped once the host stops beating. The steps share one clock and depend on the state the
// earlier ones left.
TEST_F(StoreFixture, LobbiesAreSeenByOthersUntilTheirHostFallsSilent)
{
    cStoreClient host, joiner;
    cRecorder hostEvents, joinerEvents;
    Start(host, hostEvents, "host");
    Start(joiner, joinerEvents, "joiner");

    host.CreateLobby(cStoreClient::LOBBY_TYPE_PUBLIC, 2);
    host.RunCallbacks();
    const uint64_t lobby = hostEvents.mLobby;
    ASSERT_NE(lobby, 0u);
    ASSERT_TRUE(host.SetLobbyData(lobby, "gameType", "0"));
    // A name full of SQL syntax. It must come back letter for letter when the joiner reads it
    // below, and the lobbies table must still be there to search.
    ASSERT_TRUE(host.SetLobbyData(lobby, "name", "x'); DROP TABLE lobbies; --"));
    ASSERT_TRUE(host.SetLobbyGameServer(lobby, 40123, 99));
    EXPECT_FALSE(joiner.SetLobbyData(lobby, "gameType", "1"));   // only the owner writes
    host.RunCallbacks();

    // A friends-only lobby and one of another game type are not listed.
    cStoreClient other;
    cRecorder otherEvents;
    Start(other, otherEvents, "other");
    // Open to friends only, and it must not add to the count in the search that follows.
    other.CreateLobby(cStoreClient::LOBBY_TYPE_FRIENDS, 2);
    other.RunCallbacks();

    // Filters are given before the request they narrow. The lobby's data is the text "0", which
    // has to match the number 0.
    joiner.AddNumericalFilter("gameType", 0);
    joiner.RequestLobbyList();
    joiner.RunCallbacks();
    ASSERT_EQ(joiner.GetFoundLobbyCount(), 1);
    EXPECT_EQ(joiner.GetFoundLobby(0), lobby);
    EXPECT_EQ(joiner.GetLobbyData(lobby, "name"), "x'); DROP TABLE lobbies; --");
    // The same lobby with its "0" does not match 1, so the list is empty although the lobby is
    // still open.
    joiner.AddNumericalFilter("gameType", 1);
    joiner.RequestLobbyList();
    joiner.RunCallbacks();
    EXPECT_EQ(joiner.GetFoundLobbyCount(), 0);

    joiner.RequestLobbyList();
    joiner.RunCallbacks();
    joiner.JoinLobby(lobby);
    joiner.RunCallbacks();
    EXPECT_TRUE(joinerEvents.mLastOk);
    uint16_t port = 0;
    uint64_t server = 0;
    ASSERT_TRUE(joiner.GetLobbyGameServer(lobby, port, server));
    EXPECT_EQ(port, 40123);
    EXPECT_EQ(server, 99u);
    EXPECT_EQ(joiner.GetLobbyOwner(lobby), host.GetUserId());
    ASSERT_EQ(joiner.GetLobbyMemberCount(lobby), 2);
    // The host comes first and the joiner after it, in the order they entered.
    EXPECT_EQ(joiner.GetLobbyMember(lobby, 0), host.GetUserId());
    EXPECT_EQ(joiner.GetLobbyMember(lobby, 1), joiner.GetUserId());
    EXPECT_EQ(joiner.GetMemberName(host.GetUserId()), "host");

    // The host hears of its new member at its next beat.
    gNowMs += cStoreClient::HEARTBEAT_MS;
    host.RunCallbacks();
    EXPECT_EQ(hostEvents.mMemberChanges, 1);
    EXPECT_EQ(host.GetLobbyMemberCount(lobby), 2);

    // A full lobby is not listed and cannot be entered.
    cStoreClient third;
    cRecorder thirdEvents;
    Start(third, thirdEvents, "third");
    third.RequestLobbyList();
    third.RunCallbacks();
    // The lobby was made for two and holds host and joiner, so a third player finds nothing, and
    // knowing its id does not help either.
    EXPECT_EQ(third.GetFoundLobbyCount(), 0);
    third.JoinLobby(lobby);
    third.RunCallbacks();
    EXPECT_FALSE(thirdEvents.mLastOk);

    // Silent for just under the limit: still there. Past it: gone for good.
    joiner.LeaveLobby(lobby);
    joiner.RunCallbacks();
    // The host last ran at the time before this addition, so its silence is now exactly the limit,
    // which still counts as alive. The joiner has left, so a place is free and the lobby is listed
    // again.
    gNowMs += cStoreClient::LOBBY_SILENCE_MS;
    third.RequestLobbyList();
    third.RunCallbacks();
    EXPECT_EQ(third.GetFoundLobbyCount(), 1);
    // One millisecond past the limit. The host has not run in between, as a beat from it would
    // keep the lobby listed.
    gNowMs += 1;
    third.RequestLobbyList();
    third.RunCallbacks();
    EXPECT_EQ(third.GetFoundLobbyCount(), 0);
    // Entering by a known id is refused as well, so an expired lobby is not merely hidden from the
    // search.
    third.JoinLobby(lobby);
    third.RunCallbacks();
    EXPECT_FALSE(thirdEvents.mLastOk);
}

// Tickets are issued to one client and checked by another. Each part takes a fresh ticket and
// breaks a single condition, because a check uses the ticket up and a second check would fail for
// that reason alone.
TEST_F(StoreFixture, ATicketAdmitsItsOwnUserOnceAtItsServerWithinItsLife)
{
    cStoreClient host, joiner;
    cRecorder hostEvents, joinerEvents;
    Start(host, hostEvents, "host");
    Start(joiner, joinerEvents, "joiner");
    const uint64_t server = 555;

    // Returns a copy, since the recorder's ticket is overwritten by the next one issued.
    auto issue = [&] {
        joiner.RequestTicket(server);
        joiner.RunCallbacks();
        EXPECT_TRUE(joinerEvents.mLastOk);
        EXPECT_EQ(joinerEvents.mTicket.size(), static_cast<size_t>(cStoreClient::TICKET_BYTES));
        return joinerEvents.mTicket;
    };
    // Changes the user, the server or the ticket one at a time while the host does the checking,
    // and returns the verdict of that check.
    auto check = [&](uint64_t user, uint64_t atServer, const std::vector<uint8_t>& ticket) {
        host.CheckTicket(user, atServer, ticket.data(), static_cast<int>(ticket.size()));
        host.RunCallbacks();
        return hostEvents.mApproved;
    };

    // The first check names the wrong user and fails, yet it spends the ticket, so the rightful
    // user is refused right after it.
    const std::vector<uint8_t> good = issue();
    EXPECT_FALSE(check(host.GetUserId(), server, good));   // another user's ticket: burnt too
    EXPECT_FALSE(check(joiner.GetUserId(), server, good));

    const std::vector<uint8_t> second = issue();
    // User, server and clock are the same as for the first ticket, so the difference cannot come
    // from any of these.
    EXPECT_NE(second, good);
    EXPECT_TRUE(check(joiner.GetUserId(), server, second));
    EXPECT_FALSE(check(joiner.GetUserId(), server, second));   // replayed

    const std::vector<uint8_t> elsewhere = issue();
    EXPECT_FALSE(check(joiner.GetUserId(), server + 1, elsewhere));

    const std::vector<uint8_t> late = issue();
    // One millisecond past the ticket's life; nothing else about this ticket is wrong.
    gNowMs += cStoreClient::TICKET_LIFE_MS + 1;
    EXPECT_FALSE(check(joiner.GetUserId(), server, late));

    std::vector<uint8_t> shortTicket = issue();
    // One byte short of TICKET_BYTES, with the remaining bytes unchanged.
    shortTicket.pop_back();
    EXPECT_FALSE(check(joiner.GetUserId(), server, shortTicket));
}

TEST_F(StoreFixture, AKilledHostsLobbyLeavesTheListOnTheRealClock)
{
    int readEnd = -1;
    // No client here is given TestClock, so the beats of the child and the searches of the parent
    // are measured in real time across two processes.
    const pid_t child = ForkChild(readEnd, [](int writeEnd) {
        cStoreClient host;
        cRecorder events;
        (void)host.Open("host");
        host.SetListener(&events);
        host.CreateLobby(cStoreClient::LOBBY_TYPE_PUBLIC, 2);
        host.RunCallbacks();
        if (!host.SetLobbyData(events.mLobby, "gameName", "SK Server"))
            std::_Exit(2);
        host.RunCallbacks();
        // Sent only once the lobby exists and has its data, so the parent can search for it as
        // soon as this read returns.
        if (write(writeEnd, &events.mLobby, sizeof(events.mLobby)) != static_cast<ssize_t>(sizeof(events.mLobby)))
            std::_Exit(3);
        // Runs the callbacks about every 50 ms, which keeps the beats coming until the parent
        // kills the process. The lobby is never left or closed in an orderly way.
        for (;;)
        {
            host.RunCallbacks();
            usleep(50000);
        }
    });
    ASSERT_GT(child, 0);
    uint64_t lobby = 0;
    // Blocks until the child reports. A child that exits early gives a short read, which fails
    // here instead of hanging.
    ASSERT_EQ(read(readEnd, &lobby, sizeof(lobby)), static_cast<ssize_t>(sizeof(lobby)));
    close(readEnd);

    cStoreClient joiner;
    (void)joiner.Open("joiner");
    joiner.RequestLobbyList();
    joiner.RunCallbacks();
    ASSERT_EQ(joiner.GetFoundLobbyCount(), 1);
    EXPECT_EQ(joiner.GetFoundLobby(0), lobby);

    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // Gone once its beats stop for the silence limit; the wait is generous for a busy machine.
    bool listed = true;
    // At most 120 waits of 250 ms, about 30 seconds; the loop ends at the first search that no
    // longer finds the lobby.
    for (int attempt = 0; attempt < 120 && listed; ++attempt)
    {
        usleep(250000);
        joiner.RequestLobbyList();
        joiner.RunCallbacks();
        listed = joiner.GetFoundLobbyCount() != 0;
    }
    EXPECT_FALSE(listed);
    joiner.JoinLobby(lobby);
    cRecorder joinEvents;
    joiner.SetListener(&joinEvents);
    joiner.RunCallbacks();
    EXPECT_FALSE(joinEvents.mLastOk);
}

// The id is kept in two places, the store and a small file, and either one must be able to restore
// it. The test takes them away in turn, first the store and then the file.
TEST_F(StoreFixture, TheUserIdIsKeptBesideTheProfileAndOutlivesTheStore)
{
    const std::string kept = mFolder.Root() + "/Valdrake/pilot.userid";
    uint64_t id = 0;
    {
        cStoreClient client;
        ASSERT_TRUE(client.Open("pilot"));
        id = client.GetUserId();
    }
    struct stat info{};
    // lstat looks at the entry itself, so a symbolic link would not pass for the regular file
    // expected here.
    ASSERT_EQ(lstat(kept.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::ifstream keptFile(kept);
    uint64_t written = 0;
    keptFile >> written;
    EXPECT_EQ(written, id);

    // Two runs without a usable store, then a store made afresh: always the same id.
    std::filesystem::remove_all(mFolder.StoreFolder());
    // A folder in the database's place makes Open fail, which leaves the kept file as the source
    // of the id.
    ASSERT_TRUE(std::filesystem::create_directories(mFolder.StoreFolder() + "/store.db"));
    for (int run = 0; run < 2; ++run)
    {
        cStoreClient client;
        EXPECT_FALSE(client.Open("pilot"));
        EXPECT_EQ(client.GetUserId(), id);
    }
    std::filesystem::remove_all(mFolder.StoreFolder());
    {
        // The store is empty again, so the id can only come from the kept file; opening also
        // records it in the new store, which the last part relies on.
        cStoreClient client;
        ASSERT_TRUE(client.Open("pilot"));
        EXPECT_EQ(client.GetUserId(), id);
    }
    // The store has taken the kept id over: it stands even when the file goes.
    std::filesystem::remove(kept);
    cStoreClient client;
    ASSERT_TRUE(client.Open("pilot"));
    EXPECT_EQ(client.GetUserId(), id);
}

// Both sources are blocked: the store's path is a folder and the kept file's path is a link to a
// file elsewhere. The id must still be the same on each run, and the linked file must stay as it
// was.
TEST_F(StoreFixture, WithNeitherStoreNorKeptFileTheIdComesFromTheName)
{
    const std::string outside = mFolder.Root() + "/outside.txt";
    {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // any client runs.
        std::ofstream(outside) << "not ours";
    }
    ASSERT_TRUE(std::filesystem::create_directories(mFolder.StoreFolder() + "/store.db"));
    std::filesystem::create_directories(mFolder.Root() + "/Valdrake");
    const std::string kept = mFolder.Root() + "/Valdrake/pilot.userid";
    std::filesystem::create_symlink(outside, kept);
    uint64_t first = 0;
    for (int run = 0; run < 2; ++run)
    {
        cStoreClient client;
        EXPECT_FALSE(client.Open("pilot"));
        EXPECT_NE(client.GetUserId(), 0u);
        if (run == 0)
            first = client.GetUserId();
        // Trivially true on the first run; on the second it shows that the id did not change
        // although neither run could save it.
        EXPECT_EQ(client.GetUserId(), first);
    }
    cStoreClient other;
    (void)other.Open("gunner");
    EXPECT_NE(other.GetUserId(), first);
    // Had the id been written through the link, this text would be gone. The link itself also
    // stays in place.
    std::ifstream text(outside);
    std::string content;
    std::getline(text, content);
    EXPECT_EQ(content, "not ours");
    EXPECT_TRUE(std::filesystem::is_symlink(kept));
}

namespace
{
// Longer than the cut, so two names built on it differ only in what follows the first 300
// characters.
const std::string LONG_START(300, 'x');

// Signs `name` in, reads its Skill and, where `skill` is given, stores that instead.
struct cSignIn
{
    uint64_t mId = 0;
    // The value found before anything new was stored. It stays -1 if it could not be read, while a
    // player without a stored value reads 0.
    float mSkillBefore = -1.0f;
};
// One complete run of the game for a name: the client is gone when it returns, so the next call
// has to find everything on disk. A negative skill means read only, so this helper cannot store
// negative values.
cSignIn SignIn(const std::string& name, float skill = -1.0f)
{
    cStoreClient client;
    cRecorder recorder;
    (void)client.Open(name.c_str());
    client.SetListener(&recorder);
    client.SetClock(&TestClock);
    client.RequestCurrentStats();
    client.RunCallbacks();
    cSignIn result{client.GetUserId(), -1.0f};
    (void)client.GetStat("Skill", result.mSkillBefore);
    if (skill >= 0.0f && client.SetStat("Skill", skill))
    {
        client.StoreStats();
        client.RunCallbacks();
    }
    return result;
}

// Gives 0 for a missing file or one that does not start with a number. The ids compared with it
// are not 0, so a failed read cannot look like a match.
uint64_t ReadKeptFile(const std::string& path)
{
    std::ifstream file(path);
    uint64_t id = 0;
    file >> id;
    return id;
}

// Plants an id as though it had been kept earlier. The stream is closed before the mode is set to
// 0600, the same mode a client's own kept file has.
void WriteKeptFile(const std::string& path, uint64_t id)
{
    std::ofstream(path) << id << "\n";
    chmod(path.c_str(), 0600);
}
}

// Names too long for a file name that agree up to the cut are two players: two ids, two sets of
// statistics, with the store and without it.
TEST_F(StoreFixture, TwoLongNamesThatAgreeUpToTheCutAreTwoPlayers)
{
    const std::string alpha = LONG_START + "alpha";
    const std::string bravo = LONG_START + "bravo";
    const cSignIn first = SignIn(alpha, 5.0f);
    const cSignIn second = SignIn(bravo, 7.0f);
    EXPECT_NE(second.mId, first.mId);
    // 0 means the read worked and found nothing stored for this id; 5 would mean that both names
    // had led to the same player.
    EXPECT_EQ(second.mSkillBefore, 0.0f) << "the second player started on the first one's statistics";
    const cSignIn firstAgain = SignIn(alpha);
    EXPECT_EQ(firstAgain.mId, first.mId);
    EXPECT_EQ(firstAgain.mSkillBefore, 5.0f);
    EXPECT_EQ(SignIn(bravo).mSkillBefore, 7.0f);

    // Each id is kept in a file of its own, which carries it through runs without the store.
    const std::string folder = mFolder.Root() + "/Valdrake/";
    // The expected path comes from the same function that turns a name into a file name, with two
    // long names giving two files.
    EXPECT_EQ(ReadKeptFile(folder + cSystemFolders::MakeFileName(alpha.c_str(), ".userid")), first.mId);
    EXPECT_EQ(ReadKeptFile(folder + cSystemFolders::MakeFileName(bravo.c_str(), ".userid")), second.mId);
    std::filesystem::remove_all(mFolder.StoreFolder());
    ASSERT_TRUE(std::filesystem::create_directories(mFolder.StoreFolder() + "/store.db"));
    for (int run = 0; run < 2; ++run)
    {
        cStoreClient withoutStoreFirst;
        EXPECT_FALSE(withoutStoreFirst.Open(alpha.c_str()));
        EXPECT_EQ(withoutStoreFirst.GetUserId(), first.mId);
        cStoreClient withoutStoreSecond;
        EXPECT_FALSE(withoutStoreSecond.Open(bravo.c_str()));
        EXPECT_EQ(withoutStoreSecond.GetUserId(), second.mId);
    }
}

// A kept id the store gives to another name is never taken, however the file came to keep it:
// a copied file, or one kept under a name cut to fit as earlier versions did, which every name
// agreeing up to the cut shared. The player gets an id of their own, is told why, and the
// other player's id, statistics and file stay as they were.
TEST_F(StoreFixture, AKeptIdTheStoreGivesToAnotherNameIsNeverTaken)
{
    const std::string folder = mFolder.Root() + "/Valdrake/";
    const std::string alpha = LONG_START + "alpha";
    const std::string bravo = LONG_START + "bravo";
    // Both long names, cut to 216 characters, give this one file name.
    const std::string cutFile = folder + std::string(216, 'x') + ".userid";
    struct Case
    {
        const char* label;
        std::string owner;
        std::string other;
        std::string keptFile;   // where the other finds the owner's id
        const char* told;
    };
    // In the first case the planted file has the other player's regular name; in the second it has
    // the shared cut name. The last column is the part of the error text each case must produce.
    const Case cases[] = {
        {"a copied file", "pilot", "gunner", folder + "gunner.userid", "keeps the id of another player"},
        {"a file kept under the cut name", alpha, bravo, cutFile, "not used"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        std::filesystem::remove_all(mFolder.Root() + "/Valdrake");
        const cSignIn owner = SignIn(c.owner, 5.0f);
        // Takes the owner's own file away, leaving the owner's id known to the store and to the
        // planted file alone.
        std::filesystem::remove(folder + cSystemFolders::MakeFileName(c.owner.c_str(), ".userid"));
        WriteKeptFile(c.keptFile, owner.mId);

        cStoreClient other;
        // Open still succeeds: the refused id leads to a message and a new id, not to a store that
        // is closed.
        ASSERT_TRUE(other.Open(c.other.c_str()));
        EXPECT_NE(other.GetUserId(), owner.mId);
        EXPECT_NE(other.GetLastError().find(c.told), std::string::npos) << other.GetLastError();
        // Stores 1 under the other player's id, so that any mix-up would show as 1 instead of 5
        // when the owner signs in below.
        const cSignIn otherAgain = SignIn(c.other, 1.0f);
        EXPECT_EQ(otherAgain.mId, other.GetUserId());
        EXPECT_EQ(otherAgain.mSkillBefore, 0.0f);

        const cSignIn ownerAgain = SignIn(c.owner);
        EXPECT_EQ(ownerAgain.mId, owner.mId);
        EXPECT_EQ(ownerAgain.mSkillBefore, 5.0f);
        // The owner's file was removed above, so it has been written again during the owner's last
        // run, with the id from the store.
        EXPECT_EQ(ReadKeptFile(folder + cSystemFolders::MakeFileName(c.owner.c_str(), ".userid")), owner.mId);
    }
    // The owner's run moved the cut file, its id vouched for by the store, to the owner's own.
    EXPECT_FALSE(std::filesystem::exists(cutFile));
}

// Where nothing can tell whose a file kept under a cut name is (no store, or a store made
// afresh), it goes to nobody and stays for its owner.
TEST_F(StoreFixture, AnIdKeptUnderACutNameThatNoStoreVouchesForGoesToNobody)
{
    const std::string folder = mFolder.Root() + "/Valdrake/";
    const std::string cutFile = folder + std::string(216, 'x') + ".userid";
    // An id that neither a missing nor a new store has on record for any name.
    const uint64_t theirs = 4242;
    for (bool storeUsable : {false, true})
    {
        SCOPED_TRACE(storeUsable ? "a store made afresh" : "no store");
        std::filesystem::remove_all(mFolder.Root() + "/Valdrake");
        // The store folder went with the folder removed above, so it must be reported as newly
        // made on both turns.
        ASSERT_TRUE(std::filesystem::create_directories(mFolder.StoreFolder()));
        if (!storeUsable)
        {
            ASSERT_TRUE(std::filesystem::create_directories(mFolder.StoreFolder() + "/store.db"));
        }
        WriteKeptFile(cutFile, theirs);
        cStoreClient client;
        // Open reports whether the store could be used. In both cases the player must end up with
        // an id other than the one in the cut file.
        EXPECT_EQ(client.Open((LONG_START + "bravo").c_str()), storeUsable);
        EXPECT_NE(client.GetUserId(), theirs);
        EXPECT_NE(client.GetLastError().find("not used"), std::string::npos) << client.GetLastError();
        // Refusing the id must not alter the file, so its owner can still be recognised by it
        // later.
        EXPECT_EQ(ReadKeptFile(cutFile), theirs);
    }
}
