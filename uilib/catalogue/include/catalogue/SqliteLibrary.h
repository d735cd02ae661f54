#pragma once

#include <foundation/SharedLibrary.h>

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_mutex;

namespace Brivant::JuceBrivantLib
{
/** The entry points of the SQLite 3 C interface that the catalogue uses, as loaded at run time. */
struct SqliteApi
{
    using RowCallback = int (*)(void*, int, char**, char**);
    using Destructor = void (*)(void*);

    int (*close)(sqlite3*) = nullptr;
    int (*open)(const char*, sqlite3**) = nullptr;
    int (*busy_timeout)(sqlite3*, int) = nullptr;
    int (*exec)(sqlite3*, const char*, RowCallback, void*, char**) = nullptr;
    void (*free)(void*) = nullptr;
    int (*wal_checkpoint_v2)(sqlite3*, const char*, int, int*, int*) = nullptr;
    const char* (*errmsg)(sqlite3*) = nullptr;
    int (*prepare_v2)(sqlite3*, const char*, int, sqlite3_stmt**, const char**) = nullptr;
    int (*bind_text)(sqlite3_stmt*, int, const char*, int, Destructor) = nullptr;
    int (*bind_int64)(sqlite3_stmt*, int, std::int64_t) = nullptr;
    int (*step)(sqlite3_stmt*) = nullptr;
    int (*column_count)(sqlite3_stmt*) = nullptr;
    const char* (*column_name)(sqlite3_stmt*, int) = nullptr;
    const unsigned char* (*column_text)(sqlite3_stmt*, int) = nullptr;
    int (*column_type)(sqlite3_stmt*, int) = nullptr;
    std::int64_t (*column_int64)(sqlite3_stmt*, int) = nullptr;
    int (*finalize)(sqlite3_stmt*) = nullptr;
    int (*reset)(sqlite3_stmt*) = nullptr;
    int (*clear_bindings)(sqlite3_stmt*) = nullptr;
    int (*stmt_readonly)(sqlite3_stmt*) = nullptr;
    sqlite3_mutex* (*db_mutex)(sqlite3*) = nullptr;
    void (*mutex_enter)(sqlite3_mutex*) = nullptr;
    void (*mutex_leave)(sqlite3_mutex*) = nullptr;
    int (*get_autocommit)(sqlite3*) = nullptr;

    /** True when every entry point was found. */
    bool IsComplete() const;
};

/**
    Where the SQLite library is looked for. The candidate files are, in order, the folder
    "../Shared" beside the catalogue's folder, "../Shared" beside the resources folder and the
    working folder, each holding `fileName`; when none exists and `systemSearch` is set, the
    dynamic loader's own search for `fileName` is the last candidate.
*/
struct SqliteLibraryLocation
{
    std::string fileName = "libsqlite3.so.0";
    bool systemSearch = true;
};

/** The SQLite library, loaded at run time (every entry point bound at load); released when this object
    ends. Not copyable. */
class SqliteLibrary
{
public:
    SqliteLibrary() = default;
    ~SqliteLibrary();
    SqliteLibrary(const SqliteLibrary&) = delete;
    SqliteLibrary& operator=(const SqliteLibrary&) = delete;

    /** Loads the library file at path (or a bare file name through the loader's search); true when loaded. */
    bool LoadLibrary(const std::string& path);
    /** True while a library is loaded. */
    bool IsLoaded() const { return mLibrary.IsLoaded(); }
    /** The loader's text for the last failure. */
    const std::string& GetLastError() const { return mLibrary.GetLastError(); }
    /** Fills every entry point that the library exports; the others stay empty. */
    void GetFunctions(SqliteApi& api) const;

private:
    void* FindSymbol(const char* name) const;

    SharedLibrary mLibrary;
};
} // namespace Brivant::JuceBrivantLib
