#include "Store/cStoreDatabase.h"

#include "System/cSystemFolders.h"
#include "Vision/VisError_cl.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool IsCorruptCode(int code) { return code == SQLITE_CORRUPT || code == SQLITE_NOTADB; }
}

cStoreDatabase::~cStoreDatabase() { Close(); }

void cStoreDatabase::Close()
{
    if (mDb)
        sqlite3_close_v2(mDb);
    mDb = nullptr;
}

void cStoreDatabase::Fail(const char* what)
{
    const char* reason = mDb ? sqlite3_errmsg(mDb) : "not open";
    if (mDb && sqlite3_errcode(mDb) == SQLITE_BUSY)
        reason = "the file stayed locked by another process";
    mLastError = mPath + ": " + what + ": " + reason;
    VisError_cl::Get().Warning("Store: %s", mLastError.c_str());
}

bool cStoreDatabase::Open(const char* path, const char* schema)
{
    Close();
    mPath = path ? path : "";
    mLastError.clear();
    mMovedAside.clear();
    if (!cSystemFolders::CreateFolder(FolderOf(mPath).c_str()))
    {
        mLastError = mPath + ": cannot create its folder";
        VisError_cl::Get().Warning("Store: %s", mLastError.c_str());
        return false;
    }
    bool corrupt = false;
    if (OpenFile(corrupt) && Exec(schema))
        return true;
    if (!corrupt && mDb && IsCorruptCode(sqlite3_extended_errcode(mDb) & 0xff))
        corrupt = true;
    if (!corrupt)
    {
        Close();
        return false;
    }
    // Never deleted: the player (or we) may still get something out of it.
    Close();
    MoveAside();
    if (!mMovedAside.empty() && OpenFile(corrupt) && !corrupt && Exec(schema))
        return true;
    Close();
    return false;
}

bool cStoreDatabase::OpenFile(bool& corrupt)
{
    corrupt = false;
    // Made here with 0600 so no other user ever reads it; SQLite gives its journal the
    // same mode.
    const int fd = ::open(mPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        mLastError = mPath + ": cannot open: " + std::strerror(errno);
        VisError_cl::Get().Warning("Store: %s", mLastError.c_str());
        return false;
    }
    (void)::fchmod(fd, 0600);
    ::close(fd);

    if (sqlite3_open_v2(mPath.c_str(), &mDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
    {
        Fail("cannot open");
        return false;
    }
    sqlite3_extended_result_codes(mDb, 1);
    sqlite3_busy_timeout(mDb, BUSY_WAIT_MS);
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

void cStoreDatabase::MoveAside()
{
    char suffix[48];
    std::snprintf(suffix, sizeof(suffix), ".corrupt-%lld", static_cast<long long>(std::time(nullptr)));
    const std::string aside = mPath + suffix;
    if (std::rename(mPath.c_str(), aside.c_str()) != 0)
    {
        mLastError = mPath + ": corrupt and cannot be moved aside: " + std::strerror(errno);
        VisError_cl::Get().Warning("Store: %s", mLastError.c_str());
        return;
    }
    std::remove((mPath + "-journal").c_str());
    mMovedAside = aside;
    mLastError = mPath + ": corrupt; moved aside to " + aside + " and started empty";
    VisError_cl::Get().Warning("Store: %s", mLastError.c_str());
}

bool cStoreDatabase::IntegrityOk()
{
    cStoreStatement check(*this, "PRAGMA quick_check");
    if (!check.IsValid())
        return false;
    if (!check.Step())
        return false;
    if (check.ColumnText(0) == "ok")
        return true;
    mLastError = mPath + ": integrity check failed: " + check.ColumnText(0);
    VisError_cl::Get().Warning("Store: %s", mLastError.c_str());
    return false;
}

bool cStoreDatabase::Exec(const char* sql)
{
    if (!mDb)
        return false;
    if (sqlite3_exec(mDb, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    Fail("statement failed");
    return false;
}

bool cStoreDatabase::Begin() { return Exec("BEGIN IMMEDIATE"); }

bool cStoreDatabase::Commit()
{
    if (Exec("COMMIT"))
        return true;
    Rollback();
    return false;
}

void cStoreDatabase::Rollback()
{
    if (mDb && !sqlite3_get_autocommit(mDb))
        sqlite3_exec(mDb, "ROLLBACK", nullptr, nullptr, nullptr);
}

cStoreStatement::cStoreStatement(cStoreDatabase& db, const char* sql) : mDb(db)
{
    if (!db.Handle() || sqlite3_prepare_v2(db.Handle(), sql, -1, &mStmt, nullptr) != SQLITE_OK)
    {
        mStmt = nullptr;
        mFailed = true;
        if (db.Handle())
            db.Fail("cannot prepare");
    }
}

cStoreStatement::~cStoreStatement() { sqlite3_finalize(mStmt); }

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
    if (mStmt)
        sqlite3_bind_text(mStmt, index, text ? text : "", -1, SQLITE_TRANSIENT);
    return *this;
}

cStoreStatement& cStoreStatement::BindBlob(int index, const void* data, int size)
{
    if (mStmt)
        sqlite3_bind_blob(mStmt, index, data, size, SQLITE_TRANSIENT);
    return *this;
}

bool cStoreStatement::Step()
{
    if (!mStmt || mFailed)
        return false;
    const int code = sqlite3_step(mStmt);
    if (code == SQLITE_ROW)
        return true;
    if (code != SQLITE_DONE)
    {
        mFailed = true;
        mDb.Fail("statement failed");
    }
    return false;
}

bool cStoreStatement::Run()
{
    while (Step())
    {
    }
    return !mFailed;
}

int64_t cStoreStatement::ColumnInt64(int column) const { return mStmt ? sqlite3_column_int64(mStmt, column) : 0; }
double cStoreStatement::ColumnDouble(int column) const { return mStmt ? sqlite3_column_double(mStmt, column) : 0.0; }

std::string cStoreStatement::ColumnText(int column) const
{
    const unsigned char* text = mStmt ? sqlite3_column_text(mStmt, column) : nullptr;
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

int cStoreStatement::ColumnBytes(int column) const { return mStmt ? sqlite3_column_bytes(mStmt, column) : 0; }
const void* cStoreStatement::ColumnBlob(int column) const { return mStmt ? sqlite3_column_blob(mStmt, column) : nullptr; }
