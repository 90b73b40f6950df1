/*
 * Opens one SQLite file for the store, after checking the names that it and SQLite will open, and
 * runs bounded statements on it. Open goes through IsPlaceSafe, OpenFile and CheckShape in that
 * order; a corrupt or foreign file goes to MoveAside, and the same steps run once more on a fresh
 * file. cStoreStatement prepares, binds and steps on the database's handle and reports errors
 * through its Fail. Both classes share one step counter: the progress handler adds to mStepsRun
 * and stops a statement once that passes mStepLimit, so the limit must be set before SQLite runs
 * anything.
 */
#include "Store/cStoreDatabase.h"

#include "System/cSystemFolders.h"
#include "Vision/VisError_cl.h"
#include "Vision/VPrintableText.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// Virtual machine steps between two looks of the progress handler.
constexpr int PROGRESS_PERIOD = 1000;
// No value the store keeps comes near this; a longer one in a file is refused on reading.
constexpr int MAX_VALUE_BYTES = 1 << 20;
// SQLite's own files beside a database; each is opened by name, so each must be checked.
constexpr const char* COMPANION_SUFFIXES[] = {"-journal", "-wal", "-shm"};

// "a/b.db" gives "a", and a bare "b.db" gives ".", the current folder.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Takes a primary result code. An extended code keeps its primary one in the low byte, so callers
// mask first: 267 & 0xff is 11, SQLITE_CORRUPT.
bool IsCorruptCode(int code) { return code == SQLITE_CORRUPT || code == SQLITE_NOTADB; }
// Troubles of the moment or the system, not of the file's content: on these CheckShape leaves the
// file in place. It takes a masked code too.
bool IsTransientCode(int code)
{
    return code == SQLITE_BUSY || code == SQLITE_LOCKED || code == SQLITE_IOERR || code == SQLITE_NOMEM ||
           code == SQLITE_FULL || code == SQLITE_CANTOPEN || code == SQLITE_READONLY;
}

// What is wrong with a place the store would open by name; null when it is a plain file
// of its own (or nothing yet).
const char* WhatIsWrong(const struct stat& info)
{
    // Matches only what lstat filled in; fstat describes the opened file itself.
    if (S_ISLNK(info.st_mode))
        return "a symbolic link (links are never followed)";
    if (S_ISDIR(info.st_mode))
        return "a folder";
    if (!S_ISREG(info.st_mode))
        return "not a plain file";
    if (info.st_nlink > 1)
        return "a file with another name elsewhere (a hard link)";
    return nullptr;
}

// A name read from a file, fit to print on one short line.
std::string Printable(const std::string& text) { return VPrintableText(text, 64); }

bool IsListed(const cStoreSchema& schema, const std::string& table)
{
    for (int i = 0; i < schema.mTableCount; ++i)
        if (table == schema.mTables[i].mName)
            return true;
    return false;
}

// Renames without ever replacing what stands at `to`.
bool RenameNoReplace(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Other errors stay in errno for MoveAside, which tries its next name on EEXIST and gives up
    // on the rest.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: the name was free a moment ago.
    struct stat info;
    if (lstat(to.c_str(), &info) == 0)
    {
        // Set by hand so that this path reports a taken name just as renameat2 does.
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}
}

cStoreDatabase::~cStoreDatabase() { Close(); }

void cStoreDatabase::Close()
{
    // close_v2 also accepts a handle with statements not yet finalized; SQLite then frees it when
    // the last of them goes.
    if (mDb)
        sqlite3_close_v2(mDb);
    mDb = nullptr;
}

void cStoreDatabase::Fail(const char* what)
{
    // Message and code are fetched together, before another SQLite call on the handle can replace
    // them.
    const char* reason = mDb ? sqlite3_errmsg(mDb) : "not open";
    const int code = mDb ? sqlite3_errcode(mDb) : SQLITE_OK;
    if (code == SQLITE_BUSY)
        reason = "the file stayed locked by another process";
    else if (code == SQLITE_INTERRUPT)
        reason = "stopped after running past its bound";
    mLastError = VPrintableText(mPath) + ": " + what + ": " + reason;
    VisError_cl::Get().Warning("Store: %s", mLastError.c_str());
}

void cStoreDatabase::Refuse(const std::string& file, const char* reason)
{
    mLastError = VPrintableText(file) + ": refused, it is " + reason + "; the store does without it";
    VisError_cl::Get().Warning("Store: %s", mLastError.c_str());
}

// A nonzero return ends the running statement with SQLITE_INTERRUPT. From a count of 0 with the
// default budget, the 50,000th call reaches 50,000,000 and lets it go on; the 50,001st stops it.
int cStoreDatabase::OnProgress(void* self)
{
    cStoreDatabase& db = *static_cast<cStoreDatabase*>(self);
    db.mStepsRun += PROGRESS_PERIOD;
    return db.mStepsRun > db.mStepLimit ? 1 : 0;
}

bool cStoreDatabase::Open(const char* path, const cStoreSchema& schema)
{
    Close();
    mPath = path ? path : "";
    // Cleared so that the error and moved-aside path read afterwards belong to this call.
    mLastError.clear();
    mMovedAside.clear();
    if (!IsPlaceSafe())
        return false;
    bool corrupt = false;
    std::string reason;
    if (OpenFile(corrupt))
    {
        const eShape shape = CheckShape(schema, reason);
        if (shape == eShape::Ours)
            return true;
        // Closed before any rename, as SQLite must not hold a database file whose name changes
        // under it.
        Close();
        if (shape == eShape::Unreadable)
            return false;
        MoveAside("foreign", reason);
    }
    else
    {
        if (!corrupt && mDb && IsCorruptCode(sqlite3_extended_errcode(mDb) & 0xff))
            corrupt = true;
        Close();
        if (!corrupt)
            return false;
        // Never deleted: the player (or we) may still get something out of it.
        MoveAside("corrupt", "corrupt");
    }
    // mMovedAside stays empty when the rename failed, and then there is no second attempt. The
    // place is checked anew because the names no longer stand for the same files. After success
    // GetLastError still tells of the move.
    if (!mMovedAside.empty() && IsPlaceSafe() && OpenFile(corrupt) && CheckShape(schema, reason) == eShape::Ours)
        return true;
    Close();
    return false;
}

// Looks with lstat, so a link is seen as itself and not as its target. A name with nothing behind
// it passes; any other failure to look at one refuses the place.
bool cStoreDatabase::IsPlaceSafe()
{
    const std::string folder = FolderOf(mPath);
    struct stat info;
    if (!cSystemFolders::CreateFolder(folder.c_str()) || lstat(folder.c_str(), &info) != 0)
    {
        mLastError = VPrintableText(mPath) + ": cannot create its folder";
        VisError_cl::Get().Warning("Store: %s", mLastError.c_str());
        return false;
    }
    // Through a linked folder every file would be made somewhere else.
    if (S_ISLNK(info.st_mode))
    {
        Refuse(folder, "a symbolic link (the store keeps its files in a folder of its own)");
        return false;
    }
    std::string names[1 + sizeof(COMPANION_SUFFIXES) / sizeof(COMPANION_SUFFIXES[0])] = {mPath};
    for (size_t i = 0; i < sizeof(COMPANION_SUFFIXES) / sizeof(COMPANION_SUFFIXES[0]); ++i)
        names[i + 1] = mPath + COMPANION_SUFFIXES[i];
    for (const std::string& name : names)
    {
        if (lstat(name.c_str(), &info) != 0)
        {
            if (errno == ENOENT)
                continue;
            mLastError = VPrintableText(name) + ": cannot look at it: " + std::strerror(errno);
            VisError_cl::Get().Warning("Store: %s", mLastError.c_str());
            return false;
        }
        if (const char* wrong = WhatIsWrong(info))
        {
            Refuse(name, wrong);
            return false;
        }
    }
    return true;
}

// On failure mDb may still be set, so that Open can ask it for the error code before closing it.
// `corrupt` can become true only at the integrity check.
bool cStoreDatabase::OpenFile(bool& corrupt)
{
    corrupt = false;
    // Made here with 0600 so no other user ever reads it; SQLite gives its journal the
    // same mode. The mode is set on what was opened, never on a name.
    const int fd = ::open(mPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        if (errno == ELOOP)
        {
            Refuse(mPath, "a symbolic link (links are never followed)");
            return false;
        }
        mLastError = VPrintableText(mPath) + ": cannot open: " + std::strerror(errno);
        VisError_cl::Get().Warning("Store: %s", mLastError.c_str());
        return false;
    }
    // Looked at again through the descriptor, since the name may stand for something else than
    // when IsPlaceSafe saw it. The hard link test must precede fchmod, which would change the mode
    // under the other name too.
    struct stat info;
    const char* wrong = fstat(fd, &info) == 0 ? WhatIsWrong(info) : "not readable";
    if (!wrong)
        (void)::fchmod(fd, 0600);
    ::close(fd);
    if (wrong)
    {
        Refuse(mPath, wrong);
        return false;
    }

    // Without SQLITE_OPEN_CREATE, SQLite can only open the file made above; an empty file is a
    // valid new database. Our descriptor is closed by now, because closing it later would drop
    // SQLite's POSIX locks on the file. NOMUTEX leaves it to the callers to keep to one thread.
    if (sqlite3_open_v2(mPath.c_str(), &mDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                        nullptr) != SQLITE_OK)
    {
        Fail("cannot open");
        return false;
    }
    sqlite3_extended_result_codes(mDb, 1);
    sqlite3_busy_timeout(mDb, BUSY_WAIT_MS);
    // SQLite keeps `this`, so the object must stay where it is while the handle is open.
    sqlite3_progress_handler(mDb, PROGRESS_PERIOD, &cStoreDatabase::OnProgress, this);
    // A value over 1,048,576 bytes fails its statement with SQLITE_TOOBIG.
    sqlite3_limit(mDb, SQLITE_LIMIT_LENGTH, MAX_VALUE_BYTES);
    // A file is data, never code: nothing in its schema runs on our behalf.
    sqlite3_db_config(mDb, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(mDb, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(mDb, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
#ifdef SQLITE_DBCONFIG_ENABLE_VIEW
    sqlite3_db_config(mDb, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
#endif
    // Must come before any BEGIN: SQLite ignores a change of foreign_keys inside a transaction.
    if (!Exec("PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;"))
        return false;
    if (!IntegrityOk())
    {
        corrupt = mLastError.find("busy") == std::string::npos &&
                  mLastError.find("locked") == std::string::npos;
        return false;
    }
    return true;
}

// Works inside one write transaction, committed for Ours and rolled back otherwise. A file is ours
// when its marks match or are both 0, it holds only listed tables and SQLite's own objects, and
// each listed table has the expected columns; a file with no objects gets its tables here.
// `reason` is set whenever the answer is Foreign.
cStoreDatabase::eShape cStoreDatabase::CheckShape(const cStoreSchema& schema, std::string& reason)
{
    // Taken for writing first, so two processes opening a new file do not both make it.
    if (!Begin())
        return eShape::Unreadable;
    // A file that cannot be read now is left alone; one whose reading goes wrong is not ours.
    const auto failed = [&]() {
        // Read before Rollback, whose own statement would replace both the code and the message.
        const int code = sqlite3_errcode(mDb) & 0xff;
        reason = std::string("its shape cannot be read: ") + sqlite3_errmsg(mDb);
        Rollback();
        return IsTransientCode(code) ? eShape::Unreadable : eShape::Foreign;
    };
    cStoreStatement idQuery(*this, "PRAGMA application_id");
    if (!idQuery.Step())
        return failed();
    const int64_t applicationId = idQuery.ColumnInt64(0);
    cStoreStatement versionQuery(*this, "PRAGMA user_version");
    if (!versionQuery.Step())
        return failed();
    const int64_t version = versionQuery.ColumnInt64(0);

    struct cObject
    {
        std::string mType, mName, mTable;
    };
    std::vector<cObject> objects;
    cStoreStatement list(*this, "SELECT type, name, tbl_name FROM sqlite_schema");
    while (list.Step())
        objects.push_back({list.ColumnText(0), list.ColumnText(1), list.ColumnText(2)});
    // The loop ends the same way after the last row and on an error; without this test a half-read
    // list would pass for a full one.
    if (list.Failed())
        return failed();

    const bool stamped = applicationId == schema.mApplicationId && version == schema.mVersion;
    // Files made before they were marked carry neither mark and are taken when their
    // tables are ours.
    const bool unmarked = applicationId == 0 && version == 0;
    if (!stamped && !unmarked)
    {
        reason = "made by another program or version (application id " + std::to_string(applicationId) +
                 ", version " + std::to_string(version) + ")";
        Rollback();
        return eShape::Foreign;
    }
    for (const cObject& object : objects)
    {
        // SQLite itself makes sqlite_sequence for AUTOINCREMENT, and sqlite_autoindex_ indexes for
        // UNIQUE and PRIMARY KEY constraints, so these do not make a file foreign. Views, triggers
        // and indexes with other names do.
        const bool ourTable = object.mType == "table" && (IsListed(schema, object.mName) ||
                                                          object.mName == "sqlite_sequence");
        const bool ourIndex = object.mType == "index" && object.mName.rfind("sqlite_autoindex_", 0) == 0 &&
                              IsListed(schema, object.mTable);
        if (!ourTable && !ourIndex)
        {
            reason = "holds a " + Printable(object.mType) + " \"" + Printable(object.mName) + "\" the store never made";
            Rollback();
            return eShape::Foreign;
        }
    }
    // A file with no objects is new and skips this; one that holds anything must have the full set
    // of tables.
    if (!objects.empty())
    {
        for (int i = 0; i < schema.mTableCount; ++i)
            if (!IsTableOurs(schema.mTables[i]))
            {
                reason = std::string("its table \"") + schema.mTables[i].mName + "\" is missing or has other columns";
                Rollback();
                return eShape::Foreign;
            }
    }
    char marks[96];
    std::snprintf(marks, sizeof(marks), "PRAGMA application_id=%d; PRAGMA user_version=%d;",
                  static_cast<int>(schema.mApplicationId), static_cast<int>(schema.mVersion));
    // Runs left to right: write the marks if they are missing, create the tables if there are
    // none, commit. A failure skips the rest, and the single transaction keeps a file from being
    // marked without getting its tables.
    const bool ready = (stamped || Exec(marks)) && (!objects.empty() || Exec(schema.mCreate)) && Commit();
    if (!ready)
    {
        // Does nothing when Commit has already rolled back.
        Rollback();
        return eShape::Unreadable;
    }
    return eShape::Ours;
}

// Joins the column names in table order and compares the whole text, so "name,id" matches neither
// "id,name" nor "name,id,extra".
bool cStoreDatabase::IsTableOurs(const cStoreTable& table)
{
    cStoreStatement columns(*this, "SELECT name FROM pragma_table_info(?1) ORDER BY cid");
    columns.Bind(1, table.mName);
    std::string names;
    while (columns.Step())
    {
        if (!names.empty())
            names += ',';
        names += columns.ColumnText(0);
    }
    return !columns.Failed() && names == table.mColumns;
}

// Picks a free name in the same folder: for x.db at time 1000 it tries x.db.corrupt-1000, then
// x.db.corrupt-1000-1, and so on up to -99. Only a taken name leads to another try. mMovedAside is
// set on success alone, which is how Open learns of the result.
void cStoreDatabase::MoveAside(const char* kind, const std::string& reason)
{
    std::string aside;
    const long long now = static_cast<long long>(std::time(nullptr));
    bool moved = false;
    for (int attempt = 0; attempt < 100 && !moved; ++attempt)
    {
        aside = mPath + "." + kind + "-" + std::to_string(now);
        if (attempt > 0)
            aside.append("-").append(std::to_string(attempt));
        moved = RenameNoReplace(mPath, aside);
        if (!moved && errno != EEXIST)
            break;
    }
    if (!moved)
    {
        mLastError = VPrintableText(mPath) + ": " + reason + " and cannot be moved aside: " + std::strerror(errno);
        VisError_cl::Get().Warning("Store: %s", mLastError.c_str());
        return;
    }
    // A journal left beside a fresh file would be played back into it: it goes with its file.
    for (const char* suffix : COMPANION_SUFFIXES)
    {
        const std::string companion = mPath + suffix;
        struct stat info;
        if (lstat(companion.c_str(), &info) != 0)
            continue;
        // The suffix follows the new name, so SQLite finds the journal or WAL again beside the
        // file set aside. The -shm file is only an index that SQLite rebuilds from the WAL, so it
        // is dropped; a companion that cannot be renamed is removed as well.
        if (std::strcmp(suffix, "-shm") == 0 || !RenameNoReplace(companion, aside + suffix))
            std::remove(companion.c_str());
    }
    mMovedAside = aside;
    mLastError =
        VPrintableText(mPath) + ": " + reason + "; moved aside to " + VPrintableText(aside) + " and started empty";
    VisError_cl::Get().Warning("Store: %s", mLastError.c_str());
}

bool cStoreDatabase::IntegrityOk()
{
    cStoreStatement check(*this, "PRAGMA quick_check");
    // Nothing is reported here, because the statement's constructor has already called Fail.
    if (!check.IsValid())
        return false;
    if (!check.Step())
        return false;
    // quick_check answers with a single row "ok" or with rows naming problems, so the first row
    // decides.
    if (check.ColumnText(0) == "ok")
        return true;
    mLastError = VPrintableText(mPath) + ": integrity check failed: " + Printable(check.ColumnText(0));
    VisError_cl::Get().Warning("Store: %s", mLastError.c_str());
    return false;
}

// Several statements in one text share one bound, and SQLite stops at the first that fails. Rows
// are dropped, as no callback is given.
bool cStoreDatabase::Exec(const char* sql)
{
    if (!mDb)
        return false;
    SetStepLimit(NewStatementLimit());
    if (sqlite3_exec(mDb, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    Fail("statement failed");
    return false;
}

// IMMEDIATE takes the write lock here, so waiting for another writer happens now and not at the
// first write.
bool cStoreDatabase::Begin() { return Exec("BEGIN IMMEDIATE"); }

bool cStoreDatabase::Commit()
{
    if (Exec("COMMIT"))
        return true;
    // A COMMIT that fails, on a busy file for instance, can leave the transaction open.
    Rollback();
    return false;
}

void cStoreDatabase::Rollback()
{
    // Autocommit is on when no transaction is open, also after SQLite has rolled back by itself on
    // an error, so an extra call does nothing.
    if (!mDb || sqlite3_get_autocommit(mDb))
        return;
    SetStepLimit(NewStatementLimit());
    // The result is not reported, so mLastError keeps the original cause.
    sqlite3_exec(mDb, "ROLLBACK", nullptr, nullptr, nullptr);
}

// The database must outlive the statement, which keeps a reference to it. A failed prepare leaves
// mStmt null and mFailed set: binds are then skipped, Step returns false, and columns read as
// zero, empty or null.
cStoreStatement::cStoreStatement(cStoreDatabase& db, const char* sql) : mDb(db), mStepLimit(db.NewStatementLimit())
{
    db.SetStepLimit(mStepLimit);
    if (!db.Handle() || sqlite3_prepare_v2(db.Handle(), sql, -1, &mStmt, nullptr) != SQLITE_OK)
    {
        mStmt = nullptr;
        mFailed = true;
        if (db.Handle())
            db.Fail("cannot prepare");
    }
}

// Finalizing null does nothing, so a failed prepare needs no test.
cStoreStatement::~cStoreStatement() { sqlite3_finalize(mStmt); }

// Indexes start at 1. Bind before the first Step, as SQLite refuses to bind to a running
// statement.
cStoreStatement& cStoreStatement::Bind(int index, int64_t value)
{
    if (mStmt)
        sqlite3_bind_int64(mStmt, index, value);
    return *this;
}

cStoreStatement& cStoreStatement::Bind(int index, double value)
{
    if (mStmt)
        sqlite3_bind_double(mStmt, index, value);
    return *this;
}

cStoreStatement& cStoreStatement::Bind(int index, const char* text)
{
    // Null becomes the empty text, not SQL NULL. SQLITE_TRANSIENT makes SQLite take its own copy,
    // so the caller's buffer may go at once.
    if (mStmt)
        sqlite3_bind_text(mStmt, index, text ? text : "", -1, SQLITE_TRANSIENT);
    return *this;
}

cStoreStatement& cStoreStatement::BindBlob(int index, const void* data, int size)
{
    // A null pointer binds SQL NULL, whatever the size.
    if (mStmt)
        sqlite3_bind_blob(mStmt, index, data, size, SQLITE_TRANSIENT);
    return *this;
}

bool cStoreStatement::Step()
{
    if (!mStmt || mFailed)
        return false;
    // Another statement may have set its own limit since the last step, so this one's is put back:
    // made at count 0 it has 50,000,000, while one made at 2,000 has 50,002,000. The counter is
    // shared, so steps run by others in between count against it too.
    mDb.SetStepLimit(mStepLimit);
    const int code = sqlite3_step(mStmt);
    if (code == SQLITE_ROW)
        return true;
    if (code != SQLITE_DONE)
    {
        mFailed = true;
        mDb.Fail("statement failed");
    }
    // Callers stop at the first false: after SQLITE_DONE, another step would start the statement
    // over.
    return false;
}

bool cStoreStatement::Run()
{
    while (Step())
    {
    }
    return !mFailed;
}

// Columns count from 0 and may be read only while a row is ready.
int64_t cStoreStatement::ColumnInt64(int column) const { return mStmt ? sqlite3_column_int64(mStmt, column) : 0; }
double cStoreStatement::ColumnDouble(int column) const { return mStmt ? sqlite3_column_double(mStmt, column) : 0.0; }

std::string cStoreStatement::ColumnText(int column) const
{
    // SQL NULL gives a null pointer and reads as the empty text.
    const unsigned char* text = mStmt ? sqlite3_column_text(mStmt, column) : nullptr;
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

int cStoreStatement::ColumnBytes(int column) const { return mStmt ? sqlite3_column_bytes(mStmt, column) : 0; }
// The pointer belongs to SQLite and lasts until the next Step or the end of the statement; an
// empty blob gives null.
const void* cStoreStatement::ColumnBlob(int column) const { return mStmt ? sqlite3_column_blob(mStmt, column) : nullptr; }
