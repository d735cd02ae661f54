#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "catalogue/SqliteLibrary.h"

namespace Brivant::JuceBrivantLib
{
/** The catalogue file cannot be opened or created; carries SQLite's result code. */
class DatabaseError : public std::runtime_error
{
public:
    DatabaseError(const std::string& message, std::int32_t code) : std::runtime_error(message), mCode(code) {}
    /** SQLite's result code. */
    std::int32_t GetCode() const { return mCode; }

private:
    std::int32_t mCode;
};

/** A value bound to one "?" placeholder of a statement: a text or an integer. */
using SqlValue = std::variant<std::string, std::int64_t>;
/** The values of a statement's placeholders, in their order. */
using SqlValues = std::vector<SqlValue>;

/** SQLite's row callback: (context, column count, values, column names) -> 0 to go on. */
using RowCallback = int (*)(void*, int, char**, char**);

/**
    The current row of a running statement, read column by column: an integer is read as one,
    without the text SQLite would make of it; every read gives what the row's text would give.
    Valid during one row callback.
*/
class ColumnReader
{
public:
    ColumnReader(const SqliteApi& api, sqlite3_stmt* statement, int count)
        : mApi(api), mStatement(statement), mCount(count)
    {
    }

    /** The number of columns. */
    int Count() const { return mCount; }
    /** The column's text; null for NULL. */
    const char* Text(int column) const;
    /** The column read as ReadDecimalInteger reads its text. */
    std::int64_t Integer(int column) const;
    /** True when the column's text is exactly "1". */
    bool IsOne(int column) const;

private:
    bool IsInteger(int column) const;

    const SqliteApi& mApi;
    sqlite3_stmt* mStatement;
    int mCount;
};

/** A row callback through a ColumnReader: (context, row) -> 0 to go on. */
using ColumnCallback = int (*)(void*, const ColumnReader&);

/**
    The catalogue's connection to SQLite 3, through a library loaded at run time. When the library
    or one of its entry points cannot be found the object stays not loaded: every statement then
    answers kNotLoaded and nothing is raised. Every statement is logged at notice ("database"),
    every failure at error. Statements with bound values are prepared once and kept for the next
    run of the same text. Neither copied nor moved.
*/
class Database
{
public:
    /** The result of every statement while the library is not loaded. */
    static constexpr std::int32_t kNotLoaded = 0xDEAD;

    /** Loads the library, opens (or creates) the file in write-ahead-log mode; a damaged file is recreated. */
    Database(const std::string& databasePath, std::int32_t busyTimeoutMs,
             const SqliteLibraryLocation& location = SqliteLibraryLocation());
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    /** Opens (or creates) the file and switches it to write-ahead logging; DatabaseError on failure. */
    void openDatabase(const std::string& databasePath, std::int32_t busyTimeoutMs);
    /** True when the file is damaged. */
    bool checkIntegrity();
    /** Closes, deletes the file (with its log files) and opens it again, empty. */
    void ReCreateDatabase();
    /** True once the library and every entry point were found. */
    bool IsLoaded() const { return mLoaded; }
    /** Stores the busy time-out and hands it to the connection. */
    void setBusyTimeout(std::int32_t milliseconds);

    /** Runs one SQL text (one or several statements); each result row goes to callback (may be null). */
    std::int32_t execute(const std::string& sql, RowCallback callback = nullptr, void* context = nullptr);
    /** Runs one statement whose "?" placeholders take values, in order. */
    std::int32_t execute(const std::string& sql, const SqlValues& values, RowCallback callback = nullptr,
                         void* context = nullptr);

    /** execute with bound values whose rows are read through a ColumnReader. */
    std::int32_t executeColumns(const std::string& sql, const SqlValues& values, ColumnCallback callback,
                                void* context);

    /** execute with textCallback. */
    std::int32_t queryText(const std::string& sql, std::string& text);
    /** execute with textListCallback. */
    std::int32_t queryTextList(const std::string& sql, std::vector<std::string>& list);
    /** execute with columnMapCallback. */
    std::int32_t queryColumnMap(const std::string& sql, std::map<std::string, std::string>& map);
    /** execute with numberCallback on a number that starts at 0. */
    std::uint64_t queryNumber(const std::string& sql);

    /** "PRAGMA user_version"; 0 when unreadable or not loaded. */
    std::int32_t getUserVersion();
    /** Sets "PRAGMA user_version". */
    void setUserVersion(std::int32_t version);
    /** Checkpoints the write-ahead log of every attached database (0 passive, 1 full). */
    void walCheckpoint(int mode);
    /** True while a transaction is open on the connection (SQLite ends some on a failure by itself). */
    bool IsInTransaction();

    /** The wall clock in whole seconds since the Unix epoch, as decimal text. */
    static std::string getTimestampText();
    /** The wall clock in whole seconds since the Unix epoch. */
    static std::int64_t getTimestamp();

    /** The catalogue file's path. */
    const std::string& GetPath() const { return mDatabasePath; }

    /**
        Tells whether the catalogue may have changed: two equal stamps taken on this connection
        frame no write by this connection (from any thread) and no commit by another one.
    */
    struct Stamp
    {
        std::uint64_t writes = 0;
        std::int64_t dataVersion = -1;

        bool operator==(const Stamp& other) const
        {
            return writes == other.writes && dataVersion == other.dataVersion;
        }
        bool operator!=(const Stamp& other) const { return !(*this == other); }
    };
    /** The current stamp; while not loaded, a stamp that equals no other. */
    Stamp GetStamp();
    /** The number of statements that failed on the calling thread so far (on any connection). */
    static std::uint64_t GetFailureCount();

private:
    struct GuardedCallback;
    class Turns;
    class Turn;

    template <typename Attempt>
    std::int32_t RunAttempts(const std::string& sql, GuardedCallback& guarded, Attempt attempt);
    std::int32_t RunExec(const std::string& sql, RowCallback callback, void* context);
    std::int32_t RunBound(const std::string& sql, const SqlValues& values, GuardedCallback& guarded);
    std::int32_t StepBound(const std::string& sql, const SqlValues& values, GuardedCallback& guarded,
                           std::string& error);
    int StepRows(sqlite3_stmt* statement, GuardedCallback& guarded, std::string& error);
    void LoadLibrary(const SqliteLibraryLocation& location);
    /** A prepared statement of sql, taken out of the kept ones or prepared now; null with result on failure. */
    sqlite3_stmt* TakeStatement(const std::string& sql, int& result, std::string& error);
    /** Keeps a statement that was run and reset for the next run of sql, or finalizes it. */
    void KeepStatement(const std::string& sql, sqlite3_stmt* statement);
    void FinalizeKeptStatements();
    void CountWrite() { mWrites.fetch_add(1); }

    SqliteLibrary mSharedSQLite;
    std::unique_ptr<Turns> mTurns;
    SqliteApi mApi;
    sqlite3* mConnection = nullptr;
    std::string mDatabasePath;
    std::int32_t mBusyTimeout = 0;
    bool mLoaded = false;
    // Idle prepared statements by SQL text. A statement is taken out while it runs, so that the
    // message thread and the rebuild never share one; the lock guards the map only.
    std::mutex mStatementsMutex;
    std::unordered_map<std::string, sqlite3_stmt*> mStatements;
    // Statements that may have written, counted after they ran; the first half of the stamp.
    std::atomic<std::uint64_t> mWrites{0};
};

/**
    Scope guard of one transaction: "BEGIN" now, "ROLLBACK" at the end unless committed, or ended
    already (SQLite rolls a transaction back by itself after some failures, a full disk among them),
    or never begun.
*/
class Transaction
{
public:
    /** Deferred takes the write lock at the first write; Immediate at once ("BEGIN IMMEDIATE"). */
    enum class Kind
    {
        Deferred,
        Immediate
    };

    explicit Transaction(Database& database, Kind kind = Kind::Deferred);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    /** The result of the "BEGIN". */
    std::int32_t GetBeginResult() const { return mBeginResult; }
    /** Runs "COMMIT" and gives its result; the guard then runs nothing more unless the transaction is still open. */
    std::int32_t commit();

private:
    Database& mDatabase;
    std::int32_t mBeginResult = 0;
    bool mCommitted = false;
};

/** A playlist row: name, number and factory flag. */
struct PlaylistRowValue
{
    std::string name;
    std::int32_t idx = 0;
    bool factory = false;
};

/** A number and a text. */
struct IndexedName
{
    std::int32_t idx = 0;
    std::string name;
};

/** A decimal integer at the start of text (blanks skipped, optional sign); 0 without digits or for null. */
std::int64_t ReadDecimalInteger(const char* text);

/** Row callbacks that collect query results; each context type is given on its line. */
/** std::string: the one column of the last row (null gives ""). */
int textCallback(void* context, int count, char** values, char** names);
/** std::vector<std::string>: every non-null value of every row. */
int textListCallback(void* context, int count, char** values, char** names);
/** std::map<std::string, std::string>: map[column name] = value. */
int columnMapCallback(void* context, int count, char** values, char** names);
/** std::uint64_t: the one column read as an unsigned number; throws when it is not one. */
int numberCallback(void* context, int count, char** values, char** names);
/** std::vector<PlaylistRowValue>: (number, text, flag) rows. */
int playlistRowCallback(void* context, int count, char** values, char** names);
/** std::vector<IndexedName>: (text, number) rows. */
int nameIndexCallback(void* context, int count, char** values, char** names);
/** std::vector<IndexedName>: (number, text) rows. */
int indexNameCallback(void* context, int count, char** values, char** names);
/** std::vector<std::pair<std::string, std::string>>: two-column rows. */
int textPairCallback(void* context, int count, char** values, char** names);
/** std::map<std::string, std::pair<std::string, std::string>>: map[column 1] = (column 2, column 3). */
int fileStampCallback(void* context, int count, char** values, char** names);
/** std::vector<std::string>: the first column of every row. */
int firstColumnListCallback(void* context, int count, char** values, char** names);
/** std::pair<std::string, std::uint64_t>: (text, unsigned number). */
int statusCallback(void* context, int count, char** values, char** names);
/** std::map<std::string, std::string>: map[value of "name"] = value of "key_id". */
int nameKeyMapCallback(void* context, int count, char** values, char** names);
/** std::vector<std::string>: one-column rows; any other row ends the statement. */
int singleColumnListCallback(void* context, int count, char** values, char** names);
} // namespace Brivant::JuceBrivantLib
