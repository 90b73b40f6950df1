/*
 * Gives the game a user id, statistics, leaderboards, lobbies and admission tickets out of two
 * local databases: one for lasting records, one as the meeting place of processes on the same
 * machine. Open settles the user id first, since the rows written later are keyed by it. A request
 * queues a job and returns a call number at once; RunCallbacks runs the queue, each job reports to
 * mListener under its number, and Heartbeat closes the pump. Statistics and lobby data are changed
 * in memory and reach the files later, through StoreStats and Heartbeat.
 */
#include "Store/cStoreClient.h"

#include "System/cMonotonicClock.h"
#include "System/cSystemFolders.h"
#include "Vision/VPrintableText.h"
#include "Vision/VString.h"
#include "Vision/VisError_cl.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Each entry repeats the table and column names, in order, of a CREATE TABLE statement in
// STORE_SCHEMA, so the two have to change together.
const cStoreTable STORE_TABLES[] = {
    {"users", "name,id"},
    {"stats", "user,name,value"},
    {"achievements", "user,name"},
    {"boards", "id,name"},
    {"scores", "board,user,score"},
};

// The keys carry rules the queries lean on: the upserts name (user, name) and (board, user) as
// their conflict targets, and UNIQUE on users.id makes an insert fail when the id already belongs
// to another name.
const cStoreSchema STORE_SCHEMA = {
    0x564C4453,   // "VLDS"
    1,
    "CREATE TABLE IF NOT EXISTS users(name TEXT PRIMARY KEY, id INTEGER NOT NULL UNIQUE);"
    "CREATE TABLE IF NOT EXISTS stats(user INTEGER NOT NULL, name TEXT NOT NULL, value REAL NOT NULL,"
    " PRIMARY KEY(user, name));"
    "CREATE TABLE IF NOT EXISTS achievements(user INTEGER NOT NULL, name TEXT NOT NULL, PRIMARY KEY(user, name));"
    "CREATE TABLE IF NOT EXISTS boards(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE);"
    "CREATE TABLE IF NOT EXISTS scores(board INTEGER NOT NULL, user INTEGER NOT NULL, score INTEGER NOT NULL,"
    " PRIMARY KEY(board, user));",
    STORE_TABLES,
    static_cast<int>(sizeof(STORE_TABLES) / sizeof(STORE_TABLES[0])),
};

const cStoreTable DIRECTORY_TABLES[] = {
    {"lobbies", "id,owner,type,max_members,port,server,heartbeat"},
    {"lobby_data", "lobby,key,value"},
    {"members", "lobby,user,name,joined"},
    {"tickets", "ticket,user,server,expires"},
};

// No foreign keys tie these tables together, so whoever deletes a lobby must delete its lobby_data
// and members rows too, as RemoveSilentLobbies and LeaveLobby do. Port 0 is the state before a
// game server is set.
const cStoreSchema DIRECTORY_SCHEMA = {
    0x564C444C,   // "VLDL"
    1,
    "CREATE TABLE IF NOT EXISTS lobbies(id INTEGER PRIMARY KEY, owner INTEGER NOT NULL, type INTEGER NOT NULL,"
    " max_members INTEGER NOT NULL, port INTEGER NOT NULL DEFAULT 0, server INTEGER NOT NULL DEFAULT 0,"
    " heartbeat INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS lobby_data(lobby INTEGER NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,"
    " PRIMARY KEY(lobby, key));"
    "CREATE TABLE IF NOT EXISTS members(lobby INTEGER NOT NULL, user INTEGER NOT NULL, name TEXT NOT NULL,"
    " joined INTEGER NOT NULL, PRIMARY KEY(lobby, user));"
    "CREATE TABLE IF NOT EXISTS tickets(ticket BLOB PRIMARY KEY, user INTEGER NOT NULL, server INTEGER NOT NULL,"
    " expires INTEGER NOT NULL);",
    DIRECTORY_TABLES,
    static_cast<int>(sizeof(DIRECTORY_TABLES) / sizeof(DIRECTORY_TABLES[0])),
};

// A kept id file holds one decimal number and a newline.
constexpr int KEPT_ID_MAX_BYTES = 32;

// Every process on this machine reads the same monotonic clock: heartbeats compare.
uint64_t MonotonicMs() { return static_cast<uint64_t>(cMonotonicClock::NowSeconds() * 1000.0); }

// Ids are unsigned here and signed in the database; the casts keep the bits, so 0xFFFFFFFFFFFFFFFF
// is stored as -1 and AsId turns it back into the same id.
int64_t AsRow(uint64_t id) { return static_cast<int64_t>(id); }
uint64_t AsId(int64_t row) { return static_cast<uint64_t>(row); }

// A stored count or size as the int it is read into: a value past the int's end is held at it,
// never cut to its low bits.
int32_t CappedInt32(int64_t stored) { return static_cast<int32_t>(std::clamp<int64_t>(stored, INT32_MIN, INT32_MAX)); }

// A stored statistic as the float it is read into: a double past the float's range is held at
// its end (converting it unchecked is undefined).
float CappedFloat(double stored)
{
    // A NaN compares false with both limits and would pass through the clamp unchanged, so it is
    // caught first. A stored 1e300 comes out as FLT_MAX.
    if (std::isnan(stored))
        return 0.0f;
    return static_cast<float>(std::clamp(stored, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

// Accepts plain decimal digits and nothing around them: "12" passes, while "12x", "+12", "0" and a
// number past 64 bits fail. On failure out may already be changed ("12x" leaves 12 in it), so
// callers must go by the result.
bool ParseUserId(const char* text, uint64_t& out)
{
    if (!text || !*text)
        return false;
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && ptr == end && out != 0;
}

// None lets ReadUserId write a new file: there is none yet, or it holds no usable id. Refused
// means the path must be left alone, so nothing is written there either.
enum class eKeptId
{
    None,
    Found,
    Refused,
};

// Where the id is kept, beside the player's profile (which is named after the id). Empty
// without a data folder.
std::string KeptIdFolder()
{
    VString data;
    if (!cSystemFolders::GetApplicationDataFolder(data))
        return {};
    const std::string folder = std::string(data.AsChar()) + "/Valdrake";
    if (!cSystemFolders::CreateFolder(folder.c_str()))
        return {};
    return folder;
}

// Reads the id through one open descriptor, so the file that is checked is the file that is read.
// The problem text is set for a refusal and for a file without an id, but not for a file that is
// missing.
eKeptId ReadKeptId(const std::string& path, uint64_t& out, std::string& problem)
{
    // O_NOFOLLOW makes a symbolic link fail with ELOOP, and O_NONBLOCK keeps the open from waiting
    // for a writer should the path be a FIFO.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        if (errno == ENOENT)
            return eKeptId::None;
        problem = path + ": refused, " +
                  (errno == ELOOP ? std::string("it is a symbolic link (links are never followed)") : std::strerror(errno));
        return eKeptId::Refused;
    }
    struct stat info;
    char text[KEPT_ID_MAX_BYTES + 1] = {};
    ssize_t length = -1;
    // length stays -1 unless each check passes, which the test below reads as a refusal. A link
    // count other than 1 means the file has a second name elsewhere. The buffer is one byte longer
    // than the largest read, leaving room for the terminator.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_size <= KEPT_ID_MAX_BYTES)
        length = ::read(fd, text, KEPT_ID_MAX_BYTES);
    ::close(fd);
    if (length < 0)
    {
        problem = path + ": refused, it is not a small plain file of its own";
        return eKeptId::Refused;
    }
    // Line ends are cut because ParseUserId takes digits alone. An empty file ends with length 0
    // and fails the parse.
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r'))
        --length;
    text[length] = '\0';
    // Ids above INT64_MAX are turned down here, although ParseUserId takes them, so a kept id is
    // positive in the database as well.
    if (!ParseUserId(text, out) || out > INT64_MAX)
    {
        problem = path + ": holds no user id; another is kept there";
        return eKeptId::None;
    }
    return eKeptId::Found;
}

// Written whole beside the old one and renamed over it: a crash leaves one id or the other.
bool KeepId(const std::string& path, uint64_t id, std::string& problem)
{
    // The temporary file lies in the same folder, which keeps the rename within one file system,
    // where it replaces the old file in a single step.
    std::string temporary = path + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);   // 0600, made new, never through a link
    if (fd < 0)
    {
        problem = path + ": cannot keep the user id: " + std::strerror(errno);
        return false;
    }
    char text[KEPT_ID_MAX_BYTES];
    const int length = std::snprintf(text, sizeof(text), "%llu\n", static_cast<unsigned long long>(id));
    // The data is synced before the rename; otherwise a crash could leave the final name pointing
    // at content that had not reached the disk.
    bool kept = ::write(fd, text, static_cast<size_t>(length)) == length && fsync(fd) == 0;
    // close comes first in the chain so that the descriptor is released even after a failed write,
    // and the rename happens only if the write, sync and close all worked.
    kept = ::close(fd) == 0 && kept && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!kept)
    {
        problem = path + ": cannot keep the user id: " + std::strerror(errno);
        ::unlink(temporary.c_str());
    }
    return kept;
}

// The name the store gives `id` to; false when it gives it to nobody or cannot say.
bool FindOwner(cStoreDatabase& store, uint64_t id, std::string& outName)
{
    cStoreStatement find(store, "SELECT name FROM users WHERE id = ?1");
    find.Bind(1, AsRow(id));
    // A failed query looks the same as an id without an owner. The UNIQUE on users.id still stops
    // ReadUserId from giving the id to a second name.
    if (!find.Step())
        return false;
    outName = find.ColumnText(0);
    return true;
}

// A user's name as a message quotes it: long names agree for a long way, so only the start.
// Appended rather than added: GCC 12 at -O3 takes `"\"" + text` for an oversized copy.
std::string Quoted(const std::string& name)
{
    std::string quoted = "\"";
    quoted += VPrintableText(name, 64);
    quoted += '"';
    return quoted;
}

// The same name always gives the same id: the last resort when no id can be kept.
uint64_t IdFromName(const std::string& name)
{
    uint64_t hash = 0xCBF29CE484222325ull;   // FNV-1a
    for (unsigned char c : name)
        hash = (hash ^ c) * 0x100000001B3ull;
    // The top bit is cleared so that the id is positive as a signed row value, and a hash of 0
    // becomes 1 because 0 means no id.
    hash &= 0x7FFFFFFFFFFFFFFFull;
    return hash ? hash : 1;
}

// Takes a leading number and ignores what follows, unlike ParseUserId: "12abc" gives 12 and "-3"
// gives -3, while "abc", an empty text or a number past the int's range gives false.
bool ParseInt(const std::string& text, int& out)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr != text.data();
}
}

cStoreClient::cStoreClient() : mClock(&MonotonicMs) {}
const cStoreSchema& cStoreClient::StoreSchema() { return STORE_SCHEMA; }
const cStoreSchema& cStoreClient::DirectorySchema() { return DIRECTORY_SCHEMA; }
cStoreClient::~cStoreClient() { Close(); }

uint64_t cStoreClient::MakeRandomId()
{
    uint64_t id = 0;
    // Zero means no id throughout, and the mask can produce it: 0x8000000000000000 becomes 0, so
    // the loop draws again.
    while (id == 0)
    {
        // If the system gives no full set of random bytes, the id is mixed from the monotonic
        // clock and the time of day instead.
        if (getrandom(&id, sizeof(id), 0) != static_cast<ssize_t>(sizeof(id)))
            id = static_cast<uint64_t>(MonotonicMs()) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(std::time(nullptr));
        id &= 0x7FFFFFFFFFFFFFFFull;   // prints the same signed or unsigned
    }
    return id;
}

void cStoreClient::Warn(const std::string& text)
{
    mLastError = text;
    VisError_cl::Get().Warning("Store: %s", text.c_str());
}

// Records the database's message without logging it, unlike Warn. An empty message leaves the
// earlier mLastError in place.
void cStoreClient::NoteError(const cStoreDatabase& db)
{
    if (!db.GetLastError().empty())
        mLastError = db.GetLastError();
}

bool cStoreClient::Open(const char* userName)
{
    // Close has to run before mUserName and mUserId change, because the jobs it flushes still
    // write under the previous user.
    Close();
    mUserName = userName && *userName ? userName : "player";
    VString dataFolder;
    std::string folder;
    if (cSystemFolders::GetApplicationDataFolder(dataFolder))
        folder = std::string(dataFolder.AsChar()) + "/Valdrake/store";
    else
        Warn("no data folder for the store (neither $XDG_DATA_HOME nor a home is known)");

    if (!folder.empty())
    {
        // The two databases open independently, so either can be missing while the other works. A
        // successful open that moved an old file aside is noted too, and mLastError can therefore
        // be set although the store is open.
        if (!mStore.Open((folder + "/store.db").c_str(), STORE_SCHEMA))
            NoteError(mStore);
        else if (!mStore.GetMovedAsidePath().empty())
            NoteError(mStore);
        if (!mLobbies.Open((folder + "/lobbies.db").c_str(), DIRECTORY_SCHEMA))
            NoteError(mLobbies);
        else if (!mLobbies.GetMovedAsidePath().empty())
            NoteError(mLobbies);
    }
    // Runs even when no database opened: the user then gets an id from the environment, the kept
    // file or the name.
    ReadUserId();
    // The result speaks for the store alone; the lobby database may be closed although this is
    // true, and each lobby job checks that for itself.
    return mStore.IsOpen();
}

void cStoreClient::Close()
{
    // LeaveLobby only queues its deletes, so both calls must come before the pump below, and the
    // pump before the databases close.
    if (mOwnLobby)
        LeaveLobby(mOwnLobby);
    if (mJoinedLobby)
        LeaveLobby(mJoinedLobby);
    // Leaving and unsaved statistics still reach the files; nobody hears about it now.
    mListener = nullptr;
    if (!mJobs.empty())
        RunCallbacks();
    mJobs.clear();
    mStore.Close();
    mLobbies.Close();
    // With this false, the statistics getters and setters refuse until a later LoadStats succeeds.
    mStatsLoaded = false;
    mStats.clear();
    mAchievements.clear();
    mKnownLobbies.clear();
    mFound.clear();
}

// Settles mUserId from the first source that has one: the environment, the store's row for this
// name, the kept file, a fresh random id, and last a hash of the name. Afterwards the kept file is
// brought into line with the result, so the store wins where the two disagree.
void cStoreClient::ReadUserId()
{
    const char* fromEnvironment = std::getenv("VALDRAKE_USER_ID");
    if (fromEnvironment && *fromEnvironment)
    {
        // An id from the environment holds for this run alone: the early return skips both the
        // users table and the kept file.
        if (ParseUserId(fromEnvironment, mUserId))
            return;
        Warn("VALDRAKE_USER_ID is not a non-zero decimal number; ignored");
    }
    // The id is also kept in a file of its own, so the player keeps their profile on a run
    // without the store, and across a store that was moved aside.
    const std::string folder = KeptIdFolder();
    const std::string keptPath =
        folder.empty() ? std::string() : folder + "/" + cSystemFolders::MakeFileName(mUserName.c_str(), ".userid");
    uint64_t kept = 0;
    std::string problem;
    // Without a folder the state is Refused, which keeps the code below from writing to an empty
    // path.
    const eKeptId keptState = keptPath.empty() ? eKeptId::Refused : ReadKeptId(keptPath, kept, problem);
    if (!problem.empty())
        Warn(problem);
    // A failed parse can leave digits in kept, so its value counts only when the file was
    // accepted.
    if (keptState != eKeptId::Found)
        kept = 0;

    // Clears what a rejected environment value or an earlier Open may have left, since 0 is how
    // the code below sees that no id was found.
    mUserId = 0;
    bool storeKnowsName = false;
    if (mStore.IsOpen())
    {
        cStoreStatement find(mStore, "SELECT id FROM users WHERE name = ?1");
        find.Bind(1, mUserName.c_str());
        if (find.Step())
        {
            mUserId = AsId(find.ColumnInt64(0));
            // Set only for a row that was there before this run. A name inserted below does not
            // count, because its id may have come from the kept file and so proves nothing about
            // who owns that file.
            storeKnowsName = true;
        }
        else if (!find.Failed())
        {
            // However the file came to keep it, an id the store gives to another name is theirs.
            std::string owner;
            if (kept && FindOwner(mStore, kept, owner))
            {
                Warn(VPrintableText(keptPath) + ": keeps the id of another player, " + Quoted(owner) + "; " +
                     Quoted(mUserName) + " gets one of their own");
                kept = 0;
            }
            // Reusing the kept id is what lets a player keep the same id in a store that was
            // created anew.
            const uint64_t made = kept ? kept : MakeRandomId();
            cStoreStatement add(mStore, "INSERT INTO users(name, id) VALUES(?1, ?2)");
            add.Bind(1, mUserName.c_str()).Bind(2, AsRow(made));
            // If the insert fails, mUserId stays 0 and the fallback below takes over.
            if (add.Run())
                mUserId = made;
        }
    }
    if (mUserId == 0)
    {
        // The kept id comes first here. The hash gives the same id on each run, but two names
        // could in principle share one.
        mUserId = kept ? kept : IdFromName(mUserName);
        if (!kept)
            VisError_cl::Get().Warning("Store: neither the store nor a file keeps the user id of %s; it is made from the name",
                                       Quoted(mUserName).c_str());
    }
    // True when the file already holds the chosen id. If it is missing or holds a different one,
    // KeepId below decides.
    bool keptNow = keptState != eKeptId::Refused && mUserId == kept;
    if (keptState != eKeptId::Refused && mUserId != kept)
    {
        keptNow = KeepId(keptPath, mUserId, problem);
        if (!keptNow)
            Warn(problem);
    }
    // The older file is looked at only when the one under the full name gave no id. It may be
    // removed only if the store knew the name and the new file now holds the id; otherwise the
    // last copy could be lost.
    if (keptState == eKeptId::None)
        PassOldKeptId(folder, storeKnowsName && keptNow);
}

void cStoreClient::PassOldKeptId(const std::string& folder, bool storeVouches)
{
    // A long name's id used to be kept under the name cut to fit, a file that every name
    // agreeing up to the cut shared: it is this player's only where the store gives its id
    // to this very name, and it then moves to the name of its own. Otherwise whoever it
    // belongs to keeps it.
    const std::string oldName = cSystemFolders::MakeOldFileName(mUserName.c_str(), ".userid");
    if (folder.empty() || oldName.empty())
        return;
    const std::string oldPath = folder + "/" + oldName;
    uint64_t old = 0;
    std::string ignored;
    if (ReadKeptId(oldPath, old, ignored) != eKeptId::Found)
        return;
    if (storeVouches)
    {
        // A different id in the old file belongs to some other name that was cut to the same text,
        // so that file stays.
        if (old == mUserId)
            ::unlink(oldPath.c_str());
        return;
    }
    Warn(VPrintableText(oldPath) + ": not used for " + Quoted(mUserName) +
         ": the name it was kept under was cut to fit, so its id may be another player's");
}

// Returns the number before the job has run, so a caller can remember it and match the listener's
// answer. The job runs later, so what it captures must be copies and not the caller's pointers.
uint64_t cStoreClient::Queue(std::function<void(uint64_t)> job)
{
    const uint64_t call = mNextCall++;
    mJobs.emplace_back(call, std::move(job));
    return call;
}

void cStoreClient::RunCallbacks()
{
    // Work queued by a callback below waits for the next pump.
    std::vector<std::pair<uint64_t, std::function<void(uint64_t)>>> jobs;
    // The queue is swapped out because a listener may call Queue from inside a job, and growing
    // mJobs could move the elements this loop is walking.
    jobs.swap(mJobs);
    for (auto& [call, job] : jobs)
        job(call);
    // Comes after the jobs, so lobby data that a listener sets in OnLobbyCreated is written in the
    // same pump.
    Heartbeat();
}

// ---- statistics and achievements

void cStoreClient::LoadStats()
{
    mStats.clear();
    mAchievements.clear();
    cStoreStatement stats(mStore, "SELECT name, value FROM stats WHERE user = ?1");
    stats.Bind(1, AsRow(mUserId));
    while (stats.Step())
        mStats[stats.ColumnText(0)] = CappedFloat(stats.ColumnDouble(1));
    cStoreStatement achieved(mStore, "SELECT name FROM achievements WHERE user = ?1");
    achieved.Bind(1, AsRow(mUserId));
    while (achieved.Step())
        mAchievements[achieved.ColumnText(0)] = true;
    // Both queries must run to their end. After a partial read the getters refuse, so a stat that
    // was not reached cannot pass for 0.
    mStatsLoaded = !stats.Failed() && !achieved.Failed();
    if (!mStatsLoaded)
        NoteError(mStore);
}

uint64_t cStoreClient::RequestCurrentStats()
{
    return Queue([this](uint64_t call) {
        if (mStore.IsOpen())
            LoadStats();
        // With the store closed nothing is loaded, and mStatsLoaded is still false from Close, so
        // the listener hears of a failure.
        if (mListener)
            mListener->OnUserStatsReceived(call, mUserId, mStatsLoaded);
    });
}

// Loads no values for another user. count(*) gives a row even when nothing matches, so ok means
// that the query ran, not that the user has statistics.
uint64_t cStoreClient::RequestUserStats(uint64_t user)
{
    return Queue([this, user](uint64_t call) {
        bool ok = mStore.IsOpen();
        if (ok && user != mUserId)
        {
            cStoreStatement any(mStore, "SELECT count(*) FROM stats WHERE user = ?1");
            any.Bind(1, AsRow(user));
            ok = any.Step();
        }
        if (mListener)
            mListener->OnUserStatsReceived(call, user, ok);
    });
}

// A stat without a value reads as 0 and still returns true; false means that the statistics are
// not loaded or the name is null.
bool cStoreClient::GetStat(const char* name, float& outValue) const
{
    if (!mStatsLoaded || !name)
        return false;
    const auto found = mStats.find(name);
    outValue = found == mStats.end() ? 0.0f : found->second;
    return true;
}

// Changes the copy in memory and marks it dirty; the value reaches the file when a StoreStats job
// runs.
bool cStoreClient::SetStat(const char* name, float value)
{
    if (!mStatsLoaded || !name || !*name)
        return false;
    mStats[name] = value;
    mStatsDirty = true;
    return true;
}

bool cStoreClient::GetAchievement(const char* name, bool& outAchieved) const
{
    if (!mStatsLoaded || !name)
        return false;
    // Being in the map is what counts as achieved, since entries are only ever stored as true.
    outAchieved = mAchievements.count(name) != 0;
    return true;
}

bool cStoreClient::SetAchievement(const char* name)
{
    if (!mStatsLoaded || !name || !*name)
        return false;
    mAchievements[name] = true;
    mStatsDirty = true;
    return true;
}

// Writes the full maps, not just the changed entries, in one transaction, so a reader sees the
// whole set or none of it.
bool cStoreClient::WriteStats()
{
    if (!mStatsDirty)
        return true;
    if (!mStore.Begin())
        return false;
    bool ok = true;
    for (const auto& [name, value] : mStats)
    {
        cStoreStatement put(mStore, "INSERT INTO stats(user, name, value) VALUES(?1, ?2, ?3)"
                                    " ON CONFLICT(user, name) DO UPDATE SET value = excluded.value");
        // After the first failure ok skips the remaining rows, and the rollback undoes those
        // already written.
        ok = ok && put.Bind(1, AsRow(mUserId)).Bind(2, name.c_str()).Bind(3, static_cast<double>(value)).Run();
    }
    for (const auto& [name, achieved] : mAchievements)
    {
        cStoreStatement put(mStore, "INSERT OR IGNORE INTO achievements(user, name) VALUES(?1, ?2)");
        ok = ok && put.Bind(1, AsRow(mUserId)).Bind(2, name.c_str()).Run();
    }
    if (!ok)
    {
        mStore.Rollback();
        return false;
    }
    if (!mStore.Commit())
        return false;
    // Cleared only after the commit, so a failed write stays dirty and the next StoreStats tries
    // it again.
    mStatsDirty = false;
    return true;
}

uint64_t cStoreClient::StoreStats()
{
    return Queue([this](uint64_t call) {
        // Several stores queued in one step share one commit: the first writes, the rest
        // find nothing dirty.
        const bool ok = mStatsLoaded && mStore.IsOpen() && WriteStats();
        if (!ok)
            NoteError(mStore);
        if (mListener)
            mListener->OnStatsStored(call, ok);
    });
}

// ---- leaderboards

uint64_t cStoreClient::FindLeaderboard(const char* name)
{
    // Copied now, because the caller's text may be gone by the time the job runs.
    std::string boardName = name ? name : "";
    return Queue([this, boardName](uint64_t call) {
        uint64_t board = 0;
        if (mStore.IsOpen() && !boardName.empty())
        {
            // The insert creates the board or does nothing if the name exists, and the select then
            // gives the id in both cases. Looking up an unknown name therefore creates it.
            // Generated ids start at 1, which leaves 0 to mean no board.
            cStoreStatement add(mStore, "INSERT OR IGNORE INTO boards(name) VALUES(?1)");
            cStoreStatement find(mStore, "SELECT id FROM boards WHERE name = ?1");
            if (add.Bind(1, boardName.c_str()).Run() && find.Bind(1, boardName.c_str()).Step())
                board = AsId(find.ColumnInt64(0));
            else
                NoteError(mStore);
        }
        if (mListener)
            mListener->OnLeaderboardFound(call, board, board != 0);
    });
}

uint64_t cStoreClient::DownloadOwnEntry(uint64_t board)
{
    return Queue([this, board](uint64_t call) {
        cStoreScore entry;
        int count = 0;
        bool ok = mStore.IsOpen();
        if (ok)
        {
            // The rank is one more than the number of strictly higher scores, so equal scores
            // share a rank: 90, 80, 80 and 70 rank 1, 2, 2 and 4.
            cStoreStatement own(mStore,
                "SELECT s.score, (SELECT count(*) FROM scores o WHERE o.board = s.board AND o.score > s.score)"
                " FROM scores s WHERE s.board = ?1 AND s.user = ?2");
            own.Bind(1, AsRow(board)).Bind(2, AsRow(mUserId));
            if (own.Step())
            {
                entry.mUser = mUserId;
                entry.mScore = own.ColumnInt64(0);
                entry.mRank = CappedInt32(own.ColumnInt64(1) + 1);
                count = 1;
            }
            // Having no score on the board is a success with a count of 0; the listener must check
            // the count before using the entry.
            ok = !own.Failed();
        }
        if (mListener)
            mListener->OnScoresDownloaded(call, board, ok, &entry, count);
    });
}

uint64_t cStoreClient::UploadScore(uint64_t board, int method, int32_t score)
{
    return Queue([this, board, method, score](uint64_t call) {
        // The old score is read and the new one written inside one transaction, so the decision
        // and the write belong together.
        bool ok = mStore.IsOpen() && board != 0 && mStore.Begin();
        bool changed = false;
        if (ok)
        {
            cStoreStatement old(mStore, "SELECT score FROM scores WHERE board = ?1 AND user = ?2");
            old.Bind(1, AsRow(board)).Bind(2, AsRow(mUserId));
            const bool had = old.Step();
            const int64_t previous = had ? old.ColumnInt64(0) : 0;
            ok = !old.Failed();
            // Keeping the best needs a strictly higher score: with 100 stored, uploading 100
            // changes nothing and 101 replaces it. UPLOAD_NONE writes just a first score, and
            // UPLOAD_FORCE writes in each case.
            changed = method == UPLOAD_FORCE || (method == UPLOAD_KEEP_BEST && (!had || score > previous)) ||
                      (method == UPLOAD_NONE && !had);
            if (ok && changed)
            {
                cStoreStatement put(mStore, "INSERT INTO scores(board, user, score) VALUES(?1, ?2, ?3)"
                                            " ON CONFLICT(board, user) DO UPDATE SET score = excluded.score");
                ok = put.Bind(1, AsRow(board)).Bind(2, AsRow(mUserId)).Bind(3, static_cast<int64_t>(score)).Run();
            }
            if (ok)
                ok = mStore.Commit();
            else
                mStore.Rollback();
        }
        if (!ok)
            NoteError(mStore);
        // A score that was not good enough still reports ok, with the last argument false.
        if (mListener)
            mListener->OnScoreUploaded(call, board, ok, score, ok && changed);
    });
}

// ---- lobbies

void cStoreClient::RemoveSilentLobbies()
{
    const int64_t now = static_cast<int64_t>(NowMs());
    const int64_t silence = static_cast<int64_t>(LOBBY_SILENCE_MS);
    // A beat from the future comes from before a reboot: just as silent.
    if (!mLobbies.Begin())
        return;
    // This and the members delete look up heartbeats in lobbies, so they must run before the lobby
    // rows go.
    cStoreStatement data(mLobbies, "DELETE FROM lobby_data WHERE lobby IN (SELECT id FROM lobbies"
                                   " WHERE heartbeat < ?1 - ?2 OR heartbeat > ?1 + ?2)");
    // Phrased as not among the living lobbies, so it also clears members whose lobby row no longer
    // exists.
    cStoreStatement members(mLobbies, "DELETE FROM members WHERE lobby NOT IN (SELECT id FROM lobbies"
                                      " WHERE heartbeat >= ?1 - ?2 AND heartbeat <= ?1 + ?2)");
    cStoreStatement lobbies(mLobbies, "DELETE FROM lobbies WHERE heartbeat < ?1 - ?2 OR heartbeat > ?1 + ?2");
    // Uses ?1 and ?3 but no ?2, which is why 3 is bound below. An expiry further ahead than a full
    // ticket life cannot come from the present clock, so it goes as well.
    cStoreStatement tickets(mLobbies, "DELETE FROM tickets WHERE expires < ?1 OR expires > ?1 + ?3");
    const bool ok = data.Bind(1, now).Bind(2, silence).Run() && members.Bind(1, now).Bind(2, silence).Run() &&
                    lobbies.Bind(1, now).Bind(2, silence).Run() &&
                    tickets.Bind(1, now).Bind(3, static_cast<int64_t>(TICKET_LIFE_MS)).Run();
    if (!ok || !mLobbies.Commit())
    {
        mLobbies.Rollback();
        NoteError(mLobbies);
    }
}

// Fills view from the file, and returns false for a lobby that is gone or silent even while its
// row remains. On false the view may be partly filled, so callers must drop it.
bool cStoreClient::ReadLobby(uint64_t lobby, cLobbyView& view)
{
    const int64_t now = static_cast<int64_t>(NowMs());
    cStoreStatement row(mLobbies, "SELECT owner, type, max_members, port, server FROM lobbies WHERE id = ?1"
                                  " AND heartbeat >= ?2 - ?3 AND heartbeat <= ?2 + ?3");
    row.Bind(1, AsRow(lobby)).Bind(2, now).Bind(3, static_cast<int64_t>(LOBBY_SILENCE_MS));
    if (!row.Step())
        return false;
    view.mOwner = AsId(row.ColumnInt64(0));
    // A type no int holds is no type we know: such a lobby is left out.
    if (row.ColumnInt64(1) != CappedInt32(row.ColumnInt64(1)))
        return false;
    view.mType = CappedInt32(row.ColumnInt64(1));
    view.mMaxMembers = CappedInt32(row.ColumnInt64(2));
    view.mPort = static_cast<uint16_t>(std::clamp<int64_t>(row.ColumnInt64(3), 0, 65535));
    view.mServerId = AsId(row.ColumnInt64(4));
    view.mData.clear();
    cStoreStatement data(mLobbies, "SELECT key, value FROM lobby_data WHERE lobby = ?1");
    data.Bind(1, AsRow(lobby));
    while (data.Step())
        view.mData[data.ColumnText(0)] = data.ColumnText(1);
    view.mMembers.clear();
    // Members come in the order they joined, with rowid settling equal times, so an index keeps
    // its meaning from one read to the next while nobody comes or goes.
    cStoreStatement members(mLobbies, "SELECT user, name FROM members WHERE lobby = ?1 ORDER BY joined, rowid");
    members.Bind(1, AsRow(lobby));
    while (members.Step())
    {
        view.mMembers.push_back(AsId(members.ColumnInt64(0)));
        // Names go into one map shared by the lobbies, which is where GetMemberName finds them.
        mNames[view.mMembers.back()] = members.ColumnText(1);
    }
    return !data.Failed() && !members.Failed();
}

// The lobby row and the host's own member row are committed together, so no other process finds a
// lobby without its host. mOwnLobby is set when the job runs, so SetLobbyData refuses the new
// lobby until then.
uint64_t cStoreClient::CreateLobby(int lobbyType, int maxMembers)
{
    return Queue([this, lobbyType, maxMembers](uint64_t call) {
        uint64_t lobby = 0;
        if (mLobbies.IsOpen() && mLobbies.Begin())
        {
            const uint64_t made = MakeRandomId();
            const int64_t now = static_cast<int64_t>(NowMs());
            cStoreStatement add(mLobbies, "INSERT INTO lobbies(id, owner, type, max_members, heartbeat)"
                                          " VALUES(?1, ?2, ?3, ?4, ?5)");
            cStoreStatement member(mLobbies, "INSERT INTO members(lobby, user, name, joined) VALUES(?1, ?2, ?3, ?4)");
            if (add.Bind(1, AsRow(made)).Bind(2, AsRow(mUserId)).Bind(3, int64_t{lobbyType})
                    .Bind(4, int64_t{maxMembers}).Bind(5, now).Run() &&
                member.Bind(1, AsRow(made)).Bind(2, AsRow(mUserId)).Bind(3, mUserName.c_str()).Bind(4, now).Run() &&
                mLobbies.Commit())
                lobby = made;
            else
                mLobbies.Rollback();
        }
        if (lobby != 0)
        {
            cLobbyView& view = mKnownLobbies[lobby];
            view = cLobbyView{};
            view.mOwner = mUserId;
            view.mType = lobbyType;
            view.mMaxMembers = maxMembers;
            view.mMembers.push_back(mUserId);
            mNames[mUserId] = mUserName;
            mOwnLobby = lobby;
            // The insert already wrote a fresh heartbeat, so the next beat is counted from here.
            mLastBeatMs = NowMs();
        }
        else
            NoteError(mLobbies);
        if (mListener)
            mListener->OnLobbyCreated(call, lobby, lobby != 0);
    });
}

// Filters pile up until the next RequestLobbyList takes them. This kind must match exactly; the
// near kind only affects the order of the results.
void cStoreClient::AddNumericalFilter(const char* key, int value) { mFilters.push_back({key ? key : "", value, false}); }
void cStoreClient::AddNearValueFilter(const char* key, int value) { mFilters.push_back({key ? key : "", value, true}); }

uint64_t cStoreClient::RequestLobbyList()
{
    std::vector<cFilter> filters;
    // Swapped out at the time of the call, so this search keeps its own filters and the next one
    // starts with none.
    filters.swap(mFilters);
    return Queue([this, filters](uint64_t call) {
        mFound.clear();
        bool ok = mLobbies.IsOpen();
        if (ok)
        {
            RemoveSilentLobbies();
            std::vector<uint64_t> ids;
            cStoreStatement list(mLobbies, "SELECT id FROM lobbies WHERE type = ?1 ORDER BY heartbeat DESC, id");
            list.Bind(1, int64_t{LOBBY_TYPE_PUBLIC});
            while (list.Step())
                ids.push_back(AsId(list.ColumnInt64(0)));
            ok = !list.Failed();
            std::vector<std::pair<int64_t, uint64_t>> ranked;
            for (uint64_t id : ids)
            {
                cLobbyView view;
                // Lobbies that went silent since the list was read, or that have no free place,
                // are passed over.
                if (!ReadLobby(id, view) || static_cast<int>(view.mMembers.size()) >= view.mMaxMembers)
                    continue;
                bool matches = true;
                int64_t distance = 0;
                for (const cFilter& filter : filters)
                {
                    int value = 0;
                    const auto found = view.mData.find(filter.mKey);
                    const bool has = found != view.mData.end() && ParseInt(found->second, value);
                    // Differences add up over the near filters: for a wanted 10, a lobby with 12
                    // adds 2 and one with 7 adds 3. A missing or unreadable value adds INT32_MAX,
                    // which ranks the lobby far back without dropping it. The 64-bit subtraction
                    // cannot overflow.
                    if (filter.mNear)
                        distance += has ? std::abs(int64_t{value} - filter.mValue) : INT32_MAX;
                    else if (!has || value != filter.mValue)
                        matches = false;
                }
                if (!matches)
                    continue;
                // Keeping the view lets GetLobbyData and the other getters answer for a found
                // lobby without joining it.
                mKnownLobbies[id] = std::move(view);
                ranked.emplace_back(distance, id);
            }
            // The sort must be stable: lobbies at equal distance keep the order of the query,
            // latest heartbeat first.
            std::stable_sort(ranked.begin(), ranked.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& entry : ranked)
                mFound.push_back(entry.second);
        }
        if (!ok)
            NoteError(mLobbies);
        if (mListener)
            mListener->OnLobbyListReceived(call, ok);
    });
}

uint64_t cStoreClient::GetFoundLobby(int index) const
{
    return index >= 0 && index < static_cast<int>(mFound.size()) ? mFound[static_cast<size_t>(index)] : 0;
}

uint64_t cStoreClient::JoinLobby(uint64_t lobby)
{
    return Queue([this, lobby](uint64_t call) {
        // The count of members and the insert share a transaction, so the free place is checked
        // and taken as one step.
        bool ok = mLobbies.IsOpen() && mLobbies.Begin();
        if (ok)
        {
            cLobbyView view;
            ok = ReadLobby(lobby, view);
            const bool alreadyIn = std::find(view.mMembers.begin(), view.mMembers.end(), mUserId) != view.mMembers.end();
            // Joining a lobby the user is already in succeeds without a second row, which the
            // primary key of members would reject.
            if (ok && !alreadyIn)
            {
                cStoreStatement member(mLobbies, "INSERT INTO members(lobby, user, name, joined) VALUES(?1, ?2, ?3, ?4)");
                ok = static_cast<int>(view.mMembers.size()) < view.mMaxMembers &&
                     member.Bind(1, AsRow(lobby)).Bind(2, AsRow(mUserId)).Bind(3, mUserName.c_str())
                         .Bind(4, static_cast<int64_t>(NowMs())).Run();
                if (ok)
                {
                    view.mMembers.push_back(mUserId);
                    mNames[mUserId] = mUserName;
                }
            }
            ok = ok && mLobbies.Commit();
            if (!ok)
                mLobbies.Rollback();
            else
            {
                // The view and mJoinedLobby change only after the commit, so a failed join leaves
                // the earlier state as it was.
                mKnownLobbies[lobby] = std::move(view);
                mJoinedLobby = lobby;
            }
        }
        if (mListener)
            mListener->OnLobbyEntered(call, lobby, ok);
    });
}

// The local state is dropped at once and the rows go at the next pump, without a report to the
// listener. When the owner leaves, the lobby ends for everybody in it.
void cStoreClient::LeaveLobby(uint64_t lobby)
{
    // Worked out now and captured, because mOwnLobby is already 0 when the job runs.
    const bool owned = lobby == mOwnLobby;
    if (owned)
        mOwnLobby = 0;
    if (lobby == mJoinedLobby)
        mJoinedLobby = 0;
    Queue([this, lobby, owned](uint64_t) {
        if (!mLobbies.IsOpen() || !mLobbies.Begin())
            return;
        cStoreStatement member(mLobbies, "DELETE FROM members WHERE lobby = ?1 AND user = ?2");
        bool ok = member.Bind(1, AsRow(lobby)).Bind(2, AsRow(mUserId)).Run();
        if (ok && owned)
        {
            cStoreStatement data(mLobbies, "DELETE FROM lobby_data WHERE lobby = ?1");
            cStoreStatement members(mLobbies, "DELETE FROM members WHERE lobby = ?1");
            cStoreStatement row(mLobbies, "DELETE FROM lobbies WHERE id = ?1 AND owner = ?2");
            ok = data.Bind(1, AsRow(lobby)).Run() && members.Bind(1, AsRow(lobby)).Run() &&
                 row.Bind(1, AsRow(lobby)).Bind(2, AsRow(mUserId)).Run();
        }
        if (!ok || !mLobbies.Commit())
        {
            mLobbies.Rollback();
            NoteError(mLobbies);
        }
    });
    mKnownLobbies.erase(lobby);
}

// Answers from the view in memory, which is as old as the last list, join or beat. An unknown
// lobby, a missing key and an empty value all give an empty string.
std::string cStoreClient::GetLobbyData(uint64_t lobby, const char* key) const
{
    const auto view = mKnownLobbies.find(lobby);
    if (view == mKnownLobbies.end() || !key)
        return {};
    const auto value = view->second.mData.find(key);
    return value == view->second.mData.end() ? std::string() : value->second;
}

// Only the lobby this client hosts can be changed. The value is visible here at once and reaches
// other processes after Heartbeat has flushed it.
bool cStoreClient::SetLobbyData(uint64_t lobby, const char* key, const char* value)
{
    if (lobby == 0 || lobby != mOwnLobby || !key || !*key)
        return false;
    mKnownLobbies[lobby].mData[key] = value ? value : "";
    mOwnLobbyDirty = true;
    return true;
}

bool cStoreClient::SetLobbyGameServer(uint64_t lobby, uint16_t port, uint64_t serverId)
{
    if (lobby == 0 || lobby != mOwnLobby)
        return false;
    cLobbyView& view = mKnownLobbies[lobby];
    view.mPort = port;
    view.mServerId = serverId;
    mOwnLobbyDirty = true;
    return true;
}

bool cStoreClient::GetLobbyGameServer(uint64_t lobby, uint16_t& outPort, uint64_t& outServerId) const
{
    const auto view = mKnownLobbies.find(lobby);
    // Port 0 means that the host has not named a game server yet, so the out values are left
    // untouched.
    if (view == mKnownLobbies.end() || view->second.mPort == 0)
        return false;
    outPort = view->second.mPort;
    outServerId = view->second.mServerId;
    return true;
}

uint64_t cStoreClient::GetLobbyOwner(uint64_t lobby) const
{
    const auto view = mKnownLobbies.find(lobby);
    return view == mKnownLobbies.end() ? 0 : view->second.mOwner;
}

int cStoreClient::GetLobbyMemberCount(uint64_t lobby) const
{
    const auto view = mKnownLobbies.find(lobby);
    return view == mKnownLobbies.end() ? 0 : static_cast<int>(view->second.mMembers.size());
}

uint64_t cStoreClient::GetLobbyMember(uint64_t lobby, int index) const
{
    const auto view = mKnownLobbies.find(lobby);
    if (view == mKnownLobbies.end() || index < 0 || index >= static_cast<int>(view->second.mMembers.size()))
        return 0;
    return view->second.mMembers[static_cast<size_t>(index)];
}

std::string cStoreClient::GetMemberName(uint64_t user) const
{
    const auto name = mNames.find(user);
    return name == mNames.end() ? std::string() : name->second;
}

// Writes the server, the data pairs and a new heartbeat in one transaction, so others cannot see a
// new port beside old data. Pairs are added or replaced, not removed.
bool cStoreClient::FlushOwnLobby()
{
    const auto own = mKnownLobbies.find(mOwnLobby);
    if (own == mKnownLobbies.end() || !mLobbies.Begin())
        return false;
    const cLobbyView& view = own->second;
    cStoreStatement server(mLobbies, "UPDATE lobbies SET port = ?2, server = ?3, heartbeat = ?4 WHERE id = ?1");
    bool ok = server.Bind(1, AsRow(mOwnLobby)).Bind(2, int64_t{view.mPort}).Bind(3, AsRow(view.mServerId))
                  .Bind(4, static_cast<int64_t>(NowMs())).Run();
    for (const auto& [key, value] : view.mData)
    {
        cStoreStatement put(mLobbies, "INSERT INTO lobby_data(lobby, key, value) VALUES(?1, ?2, ?3)"
                                      " ON CONFLICT(lobby, key) DO UPDATE SET value = excluded.value");
        ok = ok && put.Bind(1, AsRow(mOwnLobby)).Bind(2, key.c_str()).Bind(3, value.c_str()).Run();
    }
    if (!ok || !mLobbies.Commit())
    {
        mLobbies.Rollback();
        NoteError(mLobbies);
        return false;
    }
    return true;
}

void cStoreClient::Heartbeat()
{
    if (!mLobbies.IsOpen())
        return;
    const uint64_t now = NowMs();
    if (mOwnLobby && mOwnLobbyDirty)
    {
        // A failed flush leaves the flag set, so the next pump tries again.
        mOwnLobbyDirty = !FlushOwnLobby();
        // The flush wrote a heartbeat too, so the regular beat and the member check below wait a
        // full interval from here.
        mLastBeatMs = now;
    }
    const bool beatDue = now - mLastBeatMs >= HEARTBEAT_MS;
    if (!beatDue)
        return;
    mLastBeatMs = now;
    if (mOwnLobby)
    {
        cStoreStatement beat(mLobbies, "UPDATE lobbies SET heartbeat = ?2 WHERE id = ?1");
        if (!beat.Bind(1, AsRow(mOwnLobby)).Bind(2, static_cast<int64_t>(now)).Run())
            NoteError(mLobbies);
    }
    // Members come and go in other processes: look again once a beat.
    for (uint64_t lobby : {mOwnLobby, mJoinedLobby})
    {
        if (lobby == 0)
            continue;
        cLobbyView& known = mKnownLobbies[lobby];
        cLobbyView fresh;
        // A lost lobby becomes an empty view. The listener hears of it once, because on the next
        // beat both member lists are empty and equal.
        if (!ReadLobby(lobby, fresh))
            fresh = cLobbyView{};   // the host went quiet or left: nobody is in it any more
        // The host's copy of the data is the one that counts; the file may still lack values set
        // since the last flush.
        if (lobby == mOwnLobby)
            fresh.mData = known.mData;
        // Compared before the move below replaces the old list, and the listener is called after
        // it, so the getters already show the new members.
        const bool changed = fresh.mMembers != known.mMembers;
        known = std::move(fresh);
        if (changed && mListener)
            mListener->OnLobbyMembersChanged(lobby);
    }
}

// ---- admission

uint64_t cStoreClient::RequestTicket(uint64_t serverId)
{
    // A ticket is random bytes stored beside the user, the server it is for and its expiry.
    // CheckTicket finds it by those bytes, so they carry no meaning of their own.
    return Queue([this, serverId](uint64_t call) {
        uint8_t ticket[TICKET_BYTES] = {};
        bool ok = mLobbies.IsOpen() && serverId != 0 &&
                  getrandom(ticket, sizeof(ticket), 0) == static_cast<ssize_t>(sizeof(ticket));
        if (ok)
        {
            cStoreStatement put(mLobbies, "INSERT INTO tickets(ticket, user, server, expires) VALUES(?1, ?2, ?3, ?4)");
            ok = put.BindBlob(1, ticket, TICKET_BYTES).Bind(2, AsRow(mUserId)).Bind(3, AsRow(serverId))
                     .Bind(4, static_cast<int64_t>(NowMs() + TICKET_LIFE_MS)).Run();
        }
        // The pointer leads to a local buffer that is cleared right after the call, so a listener
        // must copy the bytes.
        if (mListener)
            mListener->OnTicketIssued(call, ok, ok ? ticket : nullptr, ok ? TICKET_BYTES : 0);
        std::memset(ticket, 0, sizeof(ticket));
    });
}

uint64_t cStoreClient::CheckTicket(uint64_t user, uint64_t serverId, const uint8_t* ticket, int length)
{
    std::vector<uint8_t> bytes;
    // A missing ticket or one of the wrong length leaves bytes empty, and the job then answers
    // with a refusal instead of the call failing here.
    if (ticket && length == TICKET_BYTES)
        bytes.assign(ticket, ticket + length);
    return Queue([this, user, serverId, bytes](uint64_t call) {
        bool approved = false;
        if (mLobbies.IsOpen() && bytes.size() == TICKET_BYTES && user != 0 && serverId != 0)
        {
            // Taken out whatever the answer: a ticket is never good twice.
            cStoreStatement take(mLobbies, "DELETE FROM tickets WHERE ticket = ?1 RETURNING user, server, expires");
            take.BindBlob(1, bytes.data(), TICKET_BYTES);
            if (take.Step())
            {
                const int64_t now = static_cast<int64_t>(NowMs());
                // The row must name this user and this server. The upper limit on the expiry turns
                // down a ticket written before a reboot, when the monotonic clock stood higher.
                approved = AsId(take.ColumnInt64(0)) == user && AsId(take.ColumnInt64(1)) == serverId &&
                           take.ColumnInt64(2) >= now && take.ColumnInt64(2) <= now + static_cast<int64_t>(TICKET_LIFE_MS);
                // Stepping until no row is left lets the DELETE run to its end.
                while (take.Step())
                {
                }
            }
        }
        if (mListener)
            mListener->OnTicketChecked(call, user, approved);
    });
}
