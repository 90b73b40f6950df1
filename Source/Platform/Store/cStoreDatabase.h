#pragma once

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// A table a store file must hold, with its columns in order ("name,id").
struct cStoreTable
{
    const char* mName;
    const char* mColumns;
};

// The shape of one kind of store file: what marks it ours, and what the store reads from it.
struct cStoreSchema
{
    int32_t mApplicationId;
    int32_t mVersion;
    const char* mCreate;            // makes the tables in a new file
    const cStoreTable* mTables;
    int mTableCount;
};

// One SQLite file of the store client. Opening creates the folder and the file (mode 0600)
// and never follows a link: a link, a folder or anything but a plain file of its own at the
// file's name (or its journal's) is refused with a warning naming it. A corrupt file, or one
// some other program or version made, is moved aside within the folder and a fresh one made.
// Every write runs in a synced transaction, and every statement is stopped once it has run
// STATEMENT_BUDGET virtual machine steps. A busy file is waited on for a while, then the call
// fails with a warning naming the file and the reason. Main thread only.
class cStoreDatabase
{
public:
    static constexpr int BUSY_WAIT_MS = 3000;
    // Far beyond anything the store asks for; a query that gets there never ends.
    static constexpr uint64_t STATEMENT_BUDGET = 50000000;

    cStoreDatabase() = default;
    ~cStoreDatabase();
    cStoreDatabase(const cStoreDatabase&) = delete;
    cStoreDatabase& operator=(const cStoreDatabase&) = delete;

    // Opens `path` and makes sure it has `schema`'s shape. False, with a warning and
    // GetLastError set, when the file cannot be used at all.
    [[nodiscard]] bool Open(const char* path, const cStoreSchema& schema);
    void Close();
    bool IsOpen() const { return mDb != nullptr; }
    const std::string& GetPath() const { return mPath; }
    // The last failure as "<file>: <reason>"; empty when none.
    const std::string& GetLastError() const { return mLastError; }
    // Set when Open found a corrupt or foreign file and renamed it aside.
    const std::string& GetMovedAsidePath() const { return mMovedAside; }
    // Tests shorten the bound so a runaway query is stopped quickly.
    void SetStatementBudget(uint64_t steps) { mStatementBudget = steps; }

    [[nodiscard]] bool Begin();        // a write transaction, taken at once
    [[nodiscard]] bool Commit();
    void Rollback();
    [[nodiscard]] bool Exec(const char* sql);   // fixed statements only, never built text
    [[nodiscard]] bool IntegrityOk();

    // Reports a failed statement: a warning naming the file and SQLite's reason.
    void Fail(const char* what);
    // A statement's bound: taken when it is made, set again before each of its steps, so a
    // statement that yields row after row for ever is stopped as surely as one that never does.
    uint64_t NewStatementLimit() const { return mStepsRun + mStatementBudget; }
    void SetStepLimit(uint64_t limit) { mStepLimit = limit; }
    sqlite3* Handle() const { return mDb; }

private:
    enum class eShape
    {
        Ours,
        Foreign,
        Unreadable,
    };

    [[nodiscard]] bool IsPlaceSafe();
    [[nodiscard]] bool OpenFile(bool& corrupt);
    eShape CheckShape(const cStoreSchema& schema, std::string& reason);
    [[nodiscard]] bool IsTableOurs(const cStoreTable& table);
    void MoveAside(const char* kind, const std::string& reason);
    void Refuse(const std::string& file, const char* reason);
    static int OnProgress(void* self);

    sqlite3* mDb = nullptr;
    std::string mPath;
    std::string mLastError;
    std::string mMovedAside;
    uint64_t mStatementBudget = STATEMENT_BUDGET;
    uint64_t mStepsRun = 0;             // counted by the progress handler, never reset
    uint64_t mStepLimit = 0;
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
    uint64_t mStepLimit = 0;
    bool mFailed = false;
};
