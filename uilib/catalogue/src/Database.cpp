#include "catalogue/Database.h"

#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem.hpp>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <thread>

#include "foundation/Log.h"
#include "foundation/Resources.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
constexpr const char* kCategory = "database";
constexpr int kSqliteError = 1;
constexpr int kSqliteAbort = 4;
constexpr int kSqliteBusy = 5;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;
constexpr int kSqliteInteger = 1;
constexpr int kSqliteRow = 100;
constexpr int kSqliteDone = 101;
constexpr int kBusyRetries = 3;
// Enough for every fixed statement of the catalogue and the usual lengths of its value lists.
constexpr std::size_t kKeptStatements = 256;
constexpr auto kBusyPause = std::chrono::milliseconds(50);

const SqliteApi::Destructor kTransient = reinterpret_cast<SqliteApi::Destructor>(static_cast<std::intptr_t>(-1));

bool PathExists(const std::string& path)
{
    boost::system::error_code error;
    const auto status = boost::filesystem::status(path, error);
    return !error && status.type() != boost::filesystem::file_not_found &&
           status.type() != boost::filesystem::status_error;
}

/**
    SQLite gives its log files ("-wal", "-shm") the catalogue's permissions when it makes them: a
    start on a read-only catalogue leaves them read-only, and once the catalogue is writable again
    they would keep every write out. Those of this user are given the catalogue's permissions back.
*/
void MatchLogFilesToCatalogue(const std::string& databasePath)
{
    struct stat catalogue = {};
    if (::stat(databasePath.c_str(), &catalogue) != 0 || ::access(databasePath.c_str(), W_OK) != 0)
        return;
    for (const char* suffix : {"-wal", "-shm"})
    {
        const std::string path = databasePath + suffix;
        struct stat log = {};
        if (::stat(path.c_str(), &log) != 0 || ::access(path.c_str(), W_OK) == 0 || log.st_uid != ::geteuid())
            continue;
        if (::chmod(path.c_str(), (log.st_mode | catalogue.st_mode) & 0666) == 0)
            BrivantLog(kCategory, kLogNotice, "A log file of the catalogue made writable again: ", path);
    }
}

const char* Text(char* value)
{
    return value != nullptr ? value : "";
}

std::uint64_t ReadUnsigned(const char* text)
{
    // std::stoull raises for a text without digits.
    return std::stoull(std::string(text));
}

constexpr int kSqliteMisuse = 21;

/**
    SQLite reads a statement and its texts up to their first NUL byte: a name holding one would be
    stored whole and read back cut, and a search text cut at it matches everything. Such a
    statement is refused, logged, with SQLite's misuse code.
*/
bool RefusedForNul(const std::string& sql, const SqlValues& values)
{
    bool held = sql.find('\0') != std::string::npos;
    for (const SqlValue& value : values)
        if (const auto* text = std::get_if<std::string>(&value))
            held = held || text->find('\0') != std::string::npos;
    if (held)
        BrivantLog(kCategory, kLogError, "[execute] refused, a text holds a NUL byte: ",
                   sql.substr(0, sql.find('\0')));
    return held;
}

/** True for one SELECT statement: it writes nothing. */
bool IsSingleSelect(const std::string& sql)
{
    const std::size_t first = sql.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || sql.size() - first < 6 || sql.find(';') != std::string::npos)
        return false;
    for (std::size_t index = 0; index < 6; ++index)
        if (std::toupper(static_cast<unsigned char>(sql[first + index])) != "SELECT"[index])
            return false;
    return true;
}

// Failed statements of each thread: a batch tells its own failures from those of another thread.
thread_local std::uint64_t tFailures = 0;

void LogFailure(std::int32_t result, const std::string& error, const std::string& sql)
{
    BrivantLog(kCategory, kLogError, "[execute] query failed with error code ", result, " (",
               error.empty() ? std::string("Unknown sqlite error") : error, "): ", sql);
}
} // namespace

/**
    The connection's turns, handed out in the order the threads asked for them (a ticket lock).
    SQLite's own mutex is not fair: a thread that leaves it and takes it again at once nearly
    always wins it back, so a long read would hold a writer off for all of its rows, or a stream of
    writes a reader. Every prepare, every step and every text run takes a turn, so each thread gets
    in between two rows of another's statement. A thread that holds the turn takes it again at once
    (a row callback of a text run may run a statement of its own).
*/
class Database::Turns
{
public:
    void Take()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        const std::thread::id self = std::this_thread::get_id();
        if (mDepth > 0 && mOwner == self)
        {
            ++mDepth;
            return;
        }
        const std::uint64_t ticket = mNext++;
        mServed.wait(lock, [&] { return mServing == ticket; });
        mOwner = self;
        mDepth = 1;
    }

    void Give()
    {
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            if (--mDepth > 0)
                return;
            ++mServing;
        }
        mServed.notify_all();
    }

private:
    std::mutex mMutex;
    std::condition_variable mServed;
    std::uint64_t mNext = 0;
    std::uint64_t mServing = 0;
    std::thread::id mOwner;
    int mDepth = 0;
};

/**
    One turn on the connection, with SQLite's own mutex held for it: the calls SQLite makes during
    the turn then count on a recursive mutex instead of locking it. Taken for one prepare or one
    step and the reading of its row, never while a row callback runs.
*/
class Database::Turn
{
public:
    explicit Turn(Database& database) : mDatabase(database), mMutex(database.mApi.db_mutex(database.mConnection))
    {
        mDatabase.mTurns->Take();
        // Null without a mutex (a library built single-threaded), which SQLite's calls take for none.
        mDatabase.mApi.mutex_enter(mMutex);
    }
    ~Turn()
    {
        mDatabase.mApi.mutex_leave(mMutex);
        mDatabase.mTurns->Give();
    }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

private:
    Database& mDatabase;
    sqlite3_mutex* mMutex;
};

/** Wraps a row callback so that an exception never crosses the C library: it ends the statement instead. */
struct Database::GuardedCallback
{
    RowCallback callback = nullptr;
    void* context = nullptr;
    bool threw = false;
    ColumnCallback columns = nullptr;

    static int Call(void* self, int count, char** values, char** names)
    {
        auto* guarded = static_cast<GuardedCallback*>(self);
        try
        {
            return guarded->callback(guarded->context, count, values, names);
        }
        catch (...)
        {
            guarded->threw = true;
            return 1;
        }
    }

    int CallColumns(const ColumnReader& row)
    {
        try
        {
            return columns(context, row);
        }
        catch (...)
        {
            threw = true;
            return 1;
        }
    }
};

const char* ColumnReader::Text(int column) const
{
    return reinterpret_cast<const char*>(mApi.column_text(mStatement, column));
}

bool ColumnReader::IsInteger(int column) const
{
    // The type is the value's own only before any read of the column converts it.
    return mApi.column_type(mStatement, column) == kSqliteInteger;
}

std::int64_t ColumnReader::Integer(int column) const
{
    // An integer's text is its decimal form, which ReadDecimalInteger reads back unchanged.
    if (IsInteger(column))
        return mApi.column_int64(mStatement, column);
    return ReadDecimalInteger(Text(column));
}

bool ColumnReader::IsOne(int column) const
{
    if (IsInteger(column))
        return mApi.column_int64(mStatement, column) == 1;
    const char* text = Text(column);
    return text != nullptr && text[0] == '1' && text[1] == '\0';
}

Database::Database(const std::string& databasePath, std::int32_t busyTimeoutMs, const SqliteLibraryLocation& location)
    : mTurns(std::make_unique<Turns>()), mDatabasePath(databasePath), mBusyTimeout(busyTimeoutMs)
{
    LoadLibrary(location);
    if (!mLoaded)
        return;
    openDatabase(mDatabasePath, mBusyTimeout);
    if (checkIntegrity())
        ReCreateDatabase();
}

void Database::LoadLibrary(const SqliteLibraryLocation& location)
{
    const std::string fileName = "/" + location.fileName;
    const std::string resPath = GetParentFolder(mDatabasePath) + "/../Shared" + fileName;
    const std::string devPath = Resources::getInstance()->GetResourcesFolder() + "../Shared" + fileName;
    const std::string locPath = "." + fileName;

    std::string chosen;
    for (const std::string* candidate : {&resPath, &devPath, &locPath})
        if (PathExists(*candidate))
        {
            chosen = *candidate;
            break;
        }
    if (chosen.empty() && location.systemSearch)
        chosen = location.fileName;
    if (chosen.empty())
    {
        BrivantLog(kCategory, kLogError, "Failed to find sqlite dynamic library", resPath, "  ; ", devPath);
        return;
    }

    const int line = __LINE__ + 1;
    if (!mSharedSQLite.LoadLibrary(chosen))
    {
        BrivantLog(kCategory, kLogError, "assert fail  => ", "mSharedSQLite.LoadLibrary(path)", "\n",
                   "at file : ", __FILE__, " +", line, "\n", "Failed to load sqlite dynamic library from ", chosen);
        return;
    }

    mSharedSQLite.GetFunctions(mApi);
    if (!mApi.IsComplete())
    {
        BrivantLog(kCategory, kLogError, "Failed to load sqlite functions");
        return;
    }
    mLoaded = true;
}

Database::~Database()
{
    FinalizeKeptStatements();
    if (mLoaded && mConnection != nullptr)
        mApi.close(mConnection);
    mConnection = nullptr;
}

sqlite3_stmt* Database::TakeStatement(const std::string& sql, int& result, std::string& error)
{
    {
        std::lock_guard<std::mutex> lock(mStatementsMutex);
        const auto kept = mStatements.find(sql);
        if (kept != mStatements.end())
        {
            sqlite3_stmt* statement = kept->second;
            mStatements.erase(kept);
            result = 0;
            return statement;
        }
    }
    sqlite3_stmt* statement = nullptr;
    {
        const Turn turn(*this);
        result = mApi.prepare_v2(mConnection, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr);
        if (result != 0)
            error = mApi.errmsg(mConnection);
    }
    if (result != 0 && statement != nullptr)
    {
        mApi.finalize(statement);
        statement = nullptr;
    }
    return statement;
}

void Database::KeepStatement(const std::string& sql, sqlite3_stmt* statement)
{
    {
        std::lock_guard<std::mutex> lock(mStatementsMutex);
        if (mStatements.size() < kKeptStatements && mStatements.emplace(sql, statement).second)
            return;
    }
    mApi.finalize(statement);
}

void Database::FinalizeKeptStatements()
{
    std::unordered_map<std::string, sqlite3_stmt*> statements;
    {
        std::lock_guard<std::mutex> lock(mStatementsMutex);
        statements.swap(mStatements);
    }
    for (auto& kept : statements)
        mApi.finalize(kept.second);
}

Database::Stamp Database::GetStamp()
{
    if (!mLoaded || mConnection == nullptr)
        return {mWrites.fetch_add(1) + 1, -1};
    // Read before the version, so that a write counted in between makes the stamp a new one.
    Stamp stamp{mWrites.load(), -1};
    const std::string sql = "PRAGMA data_version";
    int result = 0;
    std::string error;
    sqlite3_stmt* statement = TakeStatement(sql, result, error);
    if (statement == nullptr)
        return {mWrites.fetch_add(1) + 1, -1};
    {
        const Turn turn(*this);
        if (mApi.step(statement) == kSqliteRow)
            stamp.dataVersion = ReadDecimalInteger(reinterpret_cast<const char*>(mApi.column_text(statement, 0)));
    }
    mApi.reset(statement);
    KeepStatement(sql, statement);
    if (stamp.dataVersion < 0)
        return {mWrites.fetch_add(1) + 1, -1};
    return stamp;
}

void Database::openDatabase(const std::string& databasePath, std::int32_t busyTimeoutMs)
{
    if (!mLoaded)
        return;
    BrivantLog(kCategory, kLogNotice, "openDatabase");
    MatchLogFilesToCatalogue(databasePath);

    sqlite3* connection = nullptr;
    const int result = mApi.open(databasePath.c_str(), &connection);
    if (result != 0)
    {
        const std::string message = connection != nullptr ? mApi.errmsg(connection) : "out of memory";
        if (connection != nullptr)
            mApi.close(connection);
        throw DatabaseError("Failed to open/create database : " + databasePath + " : " + message, result);
    }
    mConnection = connection;
    mBusyTimeout = busyTimeoutMs;
    mApi.busy_timeout(mConnection, mBusyTimeout);

    std::string mode;
    if (execute("PRAGMA journal_mode", textCallback, &mode) == 0 && mode != "wal" && mode != "WAL")
        execute("PRAGMA journal_mode=WAL");
}

bool Database::checkIntegrity()
{
    std::string answer;
    const std::int32_t result = execute("PRAGMA integrity_check", textCallback, &answer);
    if (result == 0)
        return answer != "ok";
    // Only damage is damage: a file that cannot be read now (busy, read-only, a full disk, an I/O
    // error) holds the user's catalogue all the same.
    const std::int32_t primary = result & 0xff;
    if (primary == kSqliteCorrupt || primary == kSqliteNotADatabase)
        return true;
    BrivantLog(kCategory, kLogError, "The catalogue cannot be checked (error code ", result,
               "), it is kept as it is: ", mDatabasePath);
    return false;
}

void Database::ReCreateDatabase()
{
    if (!mLoaded)
        return;
    BrivantLog(kCategory, kLogNotice, "ReCreateDatabase");
    FinalizeKeptStatements();
    if (mConnection != nullptr)
        mApi.close(mConnection);
    mConnection = nullptr;
    CountWrite();
    // The log files of the old file must not be applied to the new, empty one.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
    {
        boost::system::error_code ignored;
        boost::filesystem::remove(mDatabasePath + suffix, ignored);
    }
    openDatabase(mDatabasePath, mBusyTimeout);
}

void Database::setBusyTimeout(std::int32_t milliseconds)
{
    if (!mLoaded)
        return;
    mBusyTimeout = milliseconds;
    if (mConnection != nullptr)
        mApi.busy_timeout(mConnection, mBusyTimeout);
}

std::int32_t Database::execute(const std::string& sql, RowCallback callback, void* context)
{
    if (!mLoaded)
        return kNotLoaded;
    if (RefusedForNul(sql, {}))
        return kSqliteMisuse;
    BrivantLog(kCategory, kLogNotice, "[execute] ", sql);
    return RunExec(sql, callback, context);
}

std::int32_t Database::execute(const std::string& sql, const SqlValues& values, RowCallback callback, void* context)
{
    GuardedCallback guarded{callback, context, false};
    return RunBound(sql, values, guarded);
}

std::int32_t Database::executeColumns(const std::string& sql, const SqlValues& values, ColumnCallback callback,
                                      void* context)
{
    GuardedCallback guarded{nullptr, context, false, callback};
    return RunBound(sql, values, guarded);
}

template <typename Attempt>
std::int32_t Database::RunAttempts(const std::string& sql, GuardedCallback& guarded, Attempt attempt)
{
    std::int32_t result = kSqliteError;
    std::string error;
    for (int retries = 0;; ++retries)
    {
        std::string text;
        const std::int32_t returned = attempt(text);
        if (guarded.threw)
        {
            BrivantLog(kCategory, kLogNotice, "[execute] PREVIOUS CMD THROW");
            error.clear();
            break;
        }
        result = returned;
        error = text;
        if (result != kSqliteBusy || retries >= kBusyRetries)
            break;
        std::this_thread::sleep_for(kBusyPause);
    }
    if (result == 0 && !guarded.threw)
        return 0;
    if (result == 0)
        result = kSqliteError;
    ++tFailures;
    LogFailure(result, error, sql);
    return result;
}

std::int32_t Database::RunExec(const std::string& sql, RowCallback callback, void* context)
{
    GuardedCallback guarded{callback, context, false};
    const std::int32_t result = RunAttempts(sql, guarded, [&](std::string& error) {
        char* message = nullptr;
        int returned = 0;
        {
            // SQLite holds the connection for the whole text: one turn for all of it.
            const Turn turn(*this);
            returned = mApi.exec(mConnection, sql.c_str(), callback != nullptr ? &GuardedCallback::Call : nullptr,
                                 &guarded, &message);
        }
        if (message != nullptr)
        {
            error = message;
            mApi.free(message);
        }
        return returned;
    });
    if (!IsSingleSelect(sql))
        CountWrite();
    return result;
}

std::int32_t Database::StepBound(const std::string& sql, const SqlValues& values, GuardedCallback& guarded,
                                 std::string& error)
{
    int result = 0;
    sqlite3_stmt* statement = TakeStatement(sql, result, error);
    if (statement == nullptr)
        return result != 0 ? result : kSqliteError;
    // SQLite counts BEGIN, COMMIT and ROLLBACK as read-only; only a SELECT is taken for one here.
    const bool readOnly = mApi.stmt_readonly(statement) != 0 && IsSingleSelect(sql);

    for (std::size_t index = 0; index < values.size() && result == 0; ++index)
    {
        const int position = static_cast<int>(index) + 1;
        if (const auto* text = std::get_if<std::string>(&values[index]))
            result = mApi.bind_text(statement, position, text->c_str(), static_cast<int>(text->size()), kTransient);
        else
            result = mApi.bind_int64(statement, position, std::get<std::int64_t>(values[index]));
    }
    if (result == 0)
        result = StepRows(statement, guarded, error);
    else
        error = mApi.errmsg(mConnection);

    // A statement is kept only in a state it can run from again: reset, without values.
    mApi.reset(statement);
    mApi.clear_bindings(statement);
    if (result == 0 || result == kSqliteAbort || result == kSqliteBusy)
        KeepStatement(sql, statement);
    else
        mApi.finalize(statement);
    if (!readOnly)
        CountWrite();
    return result;
}

int Database::StepRows(sqlite3_stmt* statement, GuardedCallback& guarded, std::string& error)
{
    std::vector<char*> rowValues;
    std::vector<char*> rowNames;
    for (;;)
    {
        int count = 0;
        {
            const Turn turn(*this);
            const int step = mApi.step(statement);
            if (step == kSqliteDone)
                return 0;
            if (step != kSqliteRow)
            {
                error = mApi.errmsg(mConnection);
                return step;
            }
            count = mApi.column_count(statement);
            if (guarded.callback != nullptr)
            {
                if (rowNames.size() != static_cast<std::size_t>(count))
                {
                    // The names stay the same for every row of one run.
                    rowNames.assign(static_cast<std::size_t>(count), nullptr);
                    for (int column = 0; column < count; ++column)
                        rowNames[static_cast<std::size_t>(column)] =
                            const_cast<char*>(mApi.column_name(statement, column));
                }
                // The texts stay valid until the statement's next step, which only this thread takes.
                rowValues.resize(static_cast<std::size_t>(count));
                for (int column = 0; column < count; ++column)
                    rowValues[static_cast<std::size_t>(column)] =
                        const_cast<char*>(reinterpret_cast<const char*>(mApi.column_text(statement, column)));
            }
        }
        int stop = 0;
        if (guarded.columns != nullptr)
            stop = guarded.CallColumns(ColumnReader(mApi, statement, count));
        else if (guarded.callback != nullptr)
            stop = guarded.Call(&guarded, count, rowValues.data(), rowNames.data());
        if (stop != 0)
        {
            error = "query aborted";
            return kSqliteAbort;
        }
    }
}

std::int32_t Database::RunBound(const std::string& sql, const SqlValues& values, GuardedCallback& guarded)
{
    if (!mLoaded)
        return kNotLoaded;
    if (RefusedForNul(sql, values))
        return kSqliteMisuse;
    BrivantLog(kCategory, kLogNotice, "[execute] ", sql);
    return RunAttempts(sql, guarded, [&](std::string& error) { return StepBound(sql, values, guarded, error); });
}

std::int32_t Database::queryText(const std::string& sql, std::string& text)
{
    return execute(sql, textCallback, &text);
}

std::int32_t Database::queryTextList(const std::string& sql, std::vector<std::string>& list)
{
    return execute(sql, textListCallback, &list);
}

std::int32_t Database::queryColumnMap(const std::string& sql, std::map<std::string, std::string>& map)
{
    return execute(sql, columnMapCallback, &map);
}

std::uint64_t Database::queryNumber(const std::string& sql)
{
    std::uint64_t number = 0;
    execute(sql, numberCallback, &number);
    return number;
}

std::int32_t Database::getUserVersion()
{
    std::string text;
    if (execute("PRAGMA user_version", textCallback, &text) != 0)
        return 0;
    return static_cast<std::int32_t>(ReadDecimalInteger(text.c_str()));
}

void Database::setUserVersion(std::int32_t version)
{
    execute("PRAGMA user_version = " + std::to_string(version));
}

void Database::walCheckpoint(int mode)
{
    if (!mLoaded || mConnection == nullptr)
        return;
    const Turn turn(*this);
    mApi.wal_checkpoint_v2(mConnection, nullptr, mode, nullptr, nullptr);
}

bool Database::IsInTransaction()
{
    if (!mLoaded || mConnection == nullptr)
        return false;
    const Turn turn(*this);
    return mApi.get_autocommit(mConnection) == 0;
}

std::string Database::getTimestampText()
{
    return std::to_string(getTimestamp());
}

std::int64_t Database::getTimestamp()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::uint64_t Database::GetFailureCount()
{
    return tFailures;
}

Transaction::Transaction(Database& database, Kind kind) : mDatabase(database)
{
    mBeginResult = mDatabase.execute(kind == Kind::Immediate ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction()
{
    // A "BEGIN" that failed began nothing: a rollback would end another's transaction, or fail.
    if (mCommitted || mBeginResult != 0 || !mDatabase.IsInTransaction())
        return;
    try
    {
        mDatabase.execute("ROLLBACK");
    }
    catch (...)
    {
    }
}

std::int32_t Transaction::commit()
{
    const std::int32_t result = mDatabase.execute("COMMIT");
    // A commit that failed on a busy file leaves the transaction open, for the guard to roll back.
    mCommitted = result == 0 || !mDatabase.IsInTransaction();
    return result;
}

std::int64_t ReadDecimalInteger(const char* text)
{
    if (text == nullptr)
        return 0;
    return std::strtoll(text, nullptr, 10);
}

int textCallback(void* context, int count, char** values, char**)
{
    if (context != nullptr && count == 1)
        *static_cast<std::string*>(context) = Text(values[0]);
    return 0;
}

int textListCallback(void* context, int count, char** values, char**)
{
    auto* list = static_cast<std::vector<std::string>*>(context);
    for (int column = 0; column < count; ++column)
        if (values[column] != nullptr)
            list->emplace_back(values[column]);
    return 0;
}

int columnMapCallback(void* context, int count, char** values, char** names)
{
    auto* map = static_cast<std::map<std::string, std::string>*>(context);
    for (int column = 0; column < count; ++column)
        if (values[column] != nullptr && names[column] != nullptr)
            (*map)[names[column]] = values[column];
    return 0;
}

int numberCallback(void* context, int count, char** values, char**)
{
    if (count == 1 && values[0] != nullptr)
        *static_cast<std::uint64_t*>(context) = ReadUnsigned(values[0]);
    return 0;
}

int playlistRowCallback(void* context, int count, char** values, char**)
{
    if (count < 3)
        return 0;
    static_cast<std::vector<PlaylistRowValue>*>(context)->push_back(
        {Text(values[1]), static_cast<std::int32_t>(ReadDecimalInteger(values[0])), ReadDecimalInteger(values[2]) > 0});
    return 0;
}

int nameIndexCallback(void* context, int count, char** values, char**)
{
    if (count < 2)
        return 0;
    static_cast<std::vector<IndexedName>*>(context)->push_back(
        {static_cast<std::int32_t>(ReadDecimalInteger(values[1])), Text(values[0])});
    return 0;
}

int indexNameCallback(void* context, int count, char** values, char**)
{
    if (count < 2)
        return 0;
    static_cast<std::vector<IndexedName>*>(context)->push_back(
        {static_cast<std::int32_t>(ReadDecimalInteger(values[0])), Text(values[1])});
    return 0;
}

int textPairCallback(void* context, int count, char** values, char**)
{
    if (count == 2)
        static_cast<std::vector<std::pair<std::string, std::string>>*>(context)->emplace_back(Text(values[0]),
                                                                                             Text(values[1]));
    return 0;
}

int fileStampCallback(void* context, int count, char** values, char**)
{
    if (count == 3)
        (*static_cast<std::map<std::string, std::pair<std::string, std::string>>*>(context))[Text(values[0])] = {
            Text(values[1]), Text(values[2])};
    return 0;
}

int firstColumnListCallback(void* context, int count, char** values, char**)
{
    if (count >= 1)
        static_cast<std::vector<std::string>*>(context)->emplace_back(Text(values[0]));
    return 0;
}

int statusCallback(void* context, int count, char** values, char**)
{
    if (count != 2)
        return 0;
    auto* status = static_cast<std::pair<std::string, std::uint64_t>*>(context);
    status->first = Text(values[0]);
    if (values[1] != nullptr)
        status->second = ReadUnsigned(values[1]);
    return 0;
}

int nameKeyMapCallback(void* context, int count, char** values, char** names)
{
    if (count != 2)
        return 0;
    std::string name;
    std::string key;
    for (int column = 0; column < count; ++column)
    {
        if (names[column] == nullptr)
            continue;
        const std::string column_name = names[column];
        if (column_name == "name")
            name = Text(values[column]);
        else if (column_name == "key_id")
            key = Text(values[column]);
    }
    if (!name.empty() && !key.empty())
        (*static_cast<std::map<std::string, std::string>*>(context))[name] = key;
    return 0;
}

int singleColumnListCallback(void* context, int count, char** values, char**)
{
    if (context == nullptr || count != 1)
        return 1;
    static_cast<std::vector<std::string>*>(context)->emplace_back(Text(values[0]));
    return 0;
}
} // namespace Brivant::JuceBrivantLib
