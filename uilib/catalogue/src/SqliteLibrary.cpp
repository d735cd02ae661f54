/*
 * Loads the SQLite shared library at run time and fills a table of function pointers from it, so
 * the code calls SQLite through SqliteApi. LoadLibrary has to come first, then GetFunctions looks
 * up each name, and IsComplete tells whether the table can be used. The pointers lead into the
 * loaded library and are valid only while it stays loaded.
 */
#include "catalogue/SqliteLibrary.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
// Takes the pointer type from the member passed in, so no cast is spelled out at the calls. The
// type is not checked against the library, and a null address becomes a null pointer.
template <typename Function>
void Resolve(Function& function, void* address)
{
    function = reinterpret_cast<Function>(address);
}
} // namespace

// One missing function makes the whole table unusable. A function added to SqliteApi needs a test
// here and a look-up in GetFunctions, or a null pointer could go unnoticed until it is called.
bool SqliteApi::IsComplete() const
{
    return close != nullptr && open != nullptr && busy_timeout != nullptr && exec != nullptr && free != nullptr &&
           wal_checkpoint_v2 != nullptr && errmsg != nullptr && prepare_v2 != nullptr && bind_text != nullptr &&
           bind_int64 != nullptr && step != nullptr && column_count != nullptr && column_name != nullptr &&
           column_text != nullptr && column_type != nullptr && column_int64 != nullptr && finalize != nullptr && reset != nullptr && clear_bindings != nullptr &&
           stmt_readonly != nullptr && db_mutex != nullptr && mutex_enter != nullptr && mutex_leave != nullptr &&
           get_autocommit != nullptr;
}

SqliteLibrary::~SqliteLibrary() = default;

bool SqliteLibrary::LoadLibrary(const std::string& path)
{
    return mLibrary.LoadLibrary(path.c_str(), false, SharedLibrary::Binding::kNow);
}

void* SqliteLibrary::FindSymbol(const char* name) const
{
    return mLibrary.FindSymbol(name);
}

// Overwrites the members without judging the result; callers ask IsComplete afterwards.
void SqliteLibrary::GetFunctions(SqliteApi& api) const
{
    // The order of the look-ups follows the order in which the layer needs them.
    Resolve(api.close, FindSymbol("sqlite3_close"));
    Resolve(api.open, FindSymbol("sqlite3_open"));
    Resolve(api.busy_timeout, FindSymbol("sqlite3_busy_timeout"));
    Resolve(api.exec, FindSymbol("sqlite3_exec"));
    Resolve(api.free, FindSymbol("sqlite3_free"));
    Resolve(api.wal_checkpoint_v2, FindSymbol("sqlite3_wal_checkpoint_v2"));
    Resolve(api.errmsg, FindSymbol("sqlite3_errmsg"));
    Resolve(api.prepare_v2, FindSymbol("sqlite3_prepare_v2"));
    Resolve(api.bind_text, FindSymbol("sqlite3_bind_text"));
    Resolve(api.bind_int64, FindSymbol("sqlite3_bind_int64"));
    Resolve(api.step, FindSymbol("sqlite3_step"));
    Resolve(api.column_count, FindSymbol("sqlite3_column_count"));
    Resolve(api.column_name, FindSymbol("sqlite3_column_name"));
    Resolve(api.column_text, FindSymbol("sqlite3_column_text"));
    Resolve(api.column_type, FindSymbol("sqlite3_column_type"));
    Resolve(api.column_int64, FindSymbol("sqlite3_column_int64"));
    Resolve(api.finalize, FindSymbol("sqlite3_finalize"));
    Resolve(api.reset, FindSymbol("sqlite3_reset"));
    Resolve(api.clear_bindings, FindSymbol("sqlite3_clear_bindings"));
    Resolve(api.stmt_readonly, FindSymbol("sqlite3_stmt_readonly"));
    Resolve(api.db_mutex, FindSymbol("sqlite3_db_mutex"));
    Resolve(api.mutex_enter, FindSymbol("sqlite3_mutex_enter"));
    Resolve(api.mutex_leave, FindSymbol("sqlite3_mutex_leave"));
    Resolve(api.get_autocommit, FindSymbol("sqlite3_get_autocommit"));
}
} // namespace Brivant::JuceBrivantLib
