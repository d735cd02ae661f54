#include "PresetBrowser/Database.h"

#include <boost/filesystem.hpp>

#include <cctype>
#include <chrono>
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

void LogFailure(std::int32_t result, const std::string& error, const std::string& sql)
{
    BrivantLog(kCategory, kLogError, "[execute] query failed with error code ", result, " (",
               error.empty() ? std::string("Unknown sqlite error") : error, "): ", sql);
}
} // namespace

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
    : mDatabasePath(databasePath), mBusyTimeout(busyTimeoutMs)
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

sqlite3_stmt* Database::TakeStatement(const std::string& sql, int& result)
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
    result = mApi.prepare_v2(mConnection, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr);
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
    sqlite3_stmt* statement = TakeStatement(sql, result);
    if (statement == nullptr)
        return {mWrites.fetch_add(1) + 1, -1};
    if (mApi.step(statement) == kSqliteRow)
        stamp.dataVersion = ReadDecimalInteger(reinterpret_cast<const char*>(mApi.column_text(statement, 0)));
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
    return result != 0 || answer != "ok";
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
    LogFailure(result, error, sql);
    return result;
}

std::int32_t Database::RunExec(const std::string& sql, RowCallback callback, void* context)
{
    GuardedCallback guarded{callback, context, false};
    const std::int32_t result = RunAttempts(sql, guarded, [&](std::string& error) {
        char* message = nullptr;
        const int returned = mApi.exec(mConnection, sql.c_str(), callback != nullptr ? &GuardedCallback::Call : nullptr,
                                       &guarded, &message);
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
    sqlite3_stmt* statement = TakeStatement(sql, result);
    if (statement == nullptr)
    {
        error = mApi.errmsg(mConnection);
        return result != 0 ? result : kSqliteError;
    }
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

namespace
{
/**
    Holds the connection's own mutex while one row is stepped and read. SQLite takes it again in
    every call: held already, each of those is a count on a recursive mutex instead of a lock.
    Other threads wait at most for one row, as they would for the step alone.
*/
class RowLock
{
public:
    RowLock(const SqliteApi& api, sqlite3_mutex* mutex) : mApi(api), mMutex(mutex) { mApi.mutex_enter(mMutex); }
    ~RowLock() { mApi.mutex_leave(mMutex); }
    RowLock(const RowLock&) = delete;
    RowLock& operator=(const RowLock&) = delete;

private:
    const SqliteApi& mApi;
    sqlite3_mutex* mMutex;
};
} // namespace

int Database::StepRows(sqlite3_stmt* statement, GuardedCallback& guarded, std::string& error)
{
    std::vector<char*> rowValues;
    std::vector<char*> rowNames;
    // Null without a mutex (a library built single-threaded), which SQLite's calls take for none.
    sqlite3_mutex* const mutex = mApi.db_mutex(mConnection);
    for (;;)
    {
        const RowLock lock(mApi, mutex);
        const int step = mApi.step(statement);
        if (step == kSqliteDone)
            return 0;
        if (step != kSqliteRow)
        {
            error = mApi.errmsg(mConnection);
            return step;
        }
        if (guarded.columns != nullptr)
        {
            if (guarded.CallColumns(ColumnReader(mApi, statement, mApi.column_count(statement))) != 0)
            {
                error = "query aborted";
                return kSqliteAbort;
            }
            continue;
        }
        if (guarded.callback == nullptr)
            continue;
        const int count = mApi.column_count(statement);
        if (rowNames.size() != static_cast<std::size_t>(count))
        {
            // The names stay the same for every row of one run.
            rowNames.assign(static_cast<std::size_t>(count), nullptr);
            for (int column = 0; column < count; ++column)
                rowNames[static_cast<std::size_t>(column)] = const_cast<char*>(mApi.column_name(statement, column));
        }
        rowValues.resize(static_cast<std::size_t>(count));
        for (int column = 0; column < count; ++column)
            rowValues[static_cast<std::size_t>(column)] =
                const_cast<char*>(reinterpret_cast<const char*>(mApi.column_text(statement, column)));
        if (guarded.Call(&guarded, count, rowValues.data(), rowNames.data()) != 0)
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
    mApi.wal_checkpoint_v2(mConnection, nullptr, mode, nullptr, nullptr);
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

Transaction::Transaction(Database& database) : mDatabase(database)
{
    mDatabase.execute("BEGIN");
}

Transaction::~Transaction()
{
    if (mCommitted)
        return;
    try
    {
        mDatabase.execute("ROLLBACK");
    }
    catch (...)
    {
    }
}

void Transaction::commit()
{
    mDatabase.execute("COMMIT");
    mCommitted = true;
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
