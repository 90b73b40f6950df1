#pragma once

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// One SQLite file of the store client. Opening creates the folder and the file (mode
// 0600), repairs nothing but moves a corrupt file aside and starts empty; every write
// runs in a synced transaction. A busy file is waited on for a while, then the call
// fails with a warning naming the file and the reason. Main thread only.
class cStoreDatabase
{
public:
    static constexpr int BUSY_WAIT_MS = 3000;

    cStoreDatabase() = default;
    ~cStoreDatabase();
    cStoreDatabase(const cStoreDatabase&) = delete;
    cStoreDatabase& operator=(const cStoreDatabase&) = delete;

    // Opens `path` and makes sure `schema` (idempotent statements) stands. False, with a
    // warning and GetLastError set, when the file cannot be used at all.
    [[nodiscard]] bool Open(const char* path, const char* schema);
    void Close();
    bool IsOpen() const { return mDb != nullptr; }
    const std::string& GetPath() const { return mPath; }
    // The last failure as "<file>: <reason>"; empty when none.
    const std::string& GetLastError() const { return mLastError; }
    // Set when Open found a corrupt file and renamed it aside.
    const std::string& GetMovedAsidePath() const { return mMovedAside; }

    [[nodiscard]] bool Begin();        // a write transaction, taken at once
    [[nodiscard]] bool Commit();
    void Rollback();
    [[nodiscard]] bool Exec(const char* sql);   // fixed statements only, never built text
    [[nodiscard]] bool IntegrityOk();

    // Reports a failed statement: a warning naming the file and SQLite's reason.
    void Fail(const char* what);
    sqlite3* Handle() const { return mDb; }

private:
    [[nodiscard]] bool OpenFile(bool& corrupt);
    void MoveAside();

    sqlite3* mDb = nullptr;
    std::string mPath;
    std::string mLastError;
    std::string mMovedAside;
};

// A prepared statement whose values are always bound, never spliced into its text.
class cStoreStatement
{
public:
    cStoreStatement(cStoreDatabase& db, const char* sql);
    ~cStoreStatement();
    cStoreStatement(const cStoreStatement&) = delete;
    cStoreStatement& operator=(const cStoreStatement&) = delete;

    bool IsValid() const { return mStmt != nullptr; }
    cStoreStatement& Bind(int index, int64_t value);
    cStoreStatement& Bind(int index, double value);
    cStoreStatement& Bind(int index, const char* text);
    cStoreStatement& BindBlob(int index, const void* data, int size);
    // True while a row is ready; false at the end or on failure (then Failed() is true).
    [[nodiscard]] bool Step();
    // Runs a statement that returns no rows; false on failure.
    [[nodiscard]] bool Run();
    bool Failed() const { return mFailed; }
    int64_t ColumnInt64(int column) const;
    double ColumnDouble(int column) const;
    std::string ColumnText(int column) const;
    int ColumnBytes(int column) const;
    const void* ColumnBlob(int column) const;

private:
    cStoreDatabase& mDb;
    sqlite3_stmt* mStmt = nullptr;
    bool mFailed = false;
};
