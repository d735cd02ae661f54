/*
 * Tests the Database wrapper, its transactions, row callbacks and change stamps against real
 * SQLite files in temporary folders. Much of the behaviour shows in the log alone, so a LogCapture
 * is created before the call whose lines a test looks for. Blocks in braces close a connection or
 * end a transaction at a known point, and the checks after them depend on that. Expected codes are
 * SQLite's own (1 error, 4 abort, 5 busy, 14 cannot open), apart from the wrapper's answer when no
 * library is loaded. Several tests run a statement both as plain text and with bound values,
 * because execute has a form for each.
 */
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <fstream>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

#include "catalogue/Database.h"
#include "logcapture/LogCapture.h"
#include "testmain/TempFolder.h"
#include "testmain/TimeBounds.h"

using namespace Brivant::JuceBrivantLib;
using Brivant::Testing::LogCapture;
using Brivant::Testing::TempFolder;

namespace
{
// The folder is declared before the path because members are initialised in that order and the
// path is built from it. The database file itself does not exist until a Database opens it.
struct CatalogueFile
{
    TempFolder folder;
    std::string path = (folder.Path() / "catalogue.db").string();
};

// Drops the result code, so a failing statement shows up as missing values in the comparison.
std::vector<std::string> Column(Database& database, const std::string& sql)
{
    std::vector<std::string> values;
    database.execute(sql, textListCallback, &values);
    return values;
}
} // namespace

// Without a library the object can still be built and called: statements return a code, numbers
// read as 0, and nothing throws.
TEST(Database, WithoutTheLibraryEveryStatementAnswersNotLoaded)
{
    CatalogueFile file;
    LogCapture log({"database"});
    Database database(file.path, 1000, SqliteLibraryLocation{"libsqlite-absent.so.0", false});
    EXPECT_FALSE(database.IsLoaded());
    const auto failures = log.Matching("Failed to find sqlite dynamic library");
    ASSERT_EQ(failures.size(), 1u);
    // Besides the name, the message gives a place that was searched: a Shared folder next to the
    // folder of the database.
    EXPECT_NE(failures[0].find("/../Shared/libsqlite-absent.so.0  ; "), std::string::npos) << failures[0];

    // Cleared so that the count of 0 below covers the calls after the failed load and not the
    // load's own message.
    log.Clear();
    EXPECT_EQ(database.execute("SELECT 1"), 57005);
    EXPECT_EQ(database.execute("SELECT ?", {std::string("x")}), 57005);
    EXPECT_EQ(database.getUserVersion(), 0);
    EXPECT_EQ(database.queryNumber("SELECT 7"), 0u);
    database.walCheckpoint(1);
    database.ReCreateDatabase();
    EXPECT_EQ(log.Count(), 0u);
    // Even ReCreateDatabase leaves the disk alone when there is no library to create a file with.
    EXPECT_FALSE(boost::filesystem::exists(file.path));
}

// The bad file lies where the search looks, in Shared beside the data folder. Had the search gone
// on to another library, IsLoaded would be true.
TEST(Database, ALibraryFileThatCannotBeLoadedStopsTheSearch)
{
    TempFolder root;
    const auto dataFolder = root.Path() / "data";
    boost::filesystem::create_directories(dataFolder);
    root.WriteFile("Shared/libsqlite3.so.0", "not a library");
    LogCapture log({"database"});
    Database database((dataFolder / "catalogue.db").string(), 1000);
    EXPECT_FALSE(database.IsLoaded());
    const auto lines = log.Matching("assert fail  => ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Failed to load sqlite dynamic library from " + (dataFolder / "/../Shared").string()),
              std::string::npos)
        << lines[0];
    EXPECT_EQ(database.execute("SELECT 1"), Database::kNotLoaded);
}

// The inner block closes the first connection, so the second half sees what was stored in the file
// rather than in the object.
TEST(Database, OpensInWriteAheadModeAndRunsStatements)
{
    CatalogueFile file;
    {
        // Capturing starts before the database is opened, because the journal mode is set during
        // the opening.
        LogCapture log({"database"});
        Database database(file.path, 1000);
        ASSERT_TRUE(database.IsLoaded());
        EXPECT_TRUE(log.Has("[execute] PRAGMA journal_mode=WAL"));
        EXPECT_EQ(database.execute("CREATE TABLE t (a TEXT, b INTEGER)"), 0);
        EXPECT_EQ(database.execute("INSERT INTO t (a, b) VALUES (?, ?), (?, ?)",
                                   {std::string("it's"), std::int64_t{1}, std::string("x' OR '1'='1"), std::int64_t{2}}),
                  0);
        // Bound text is taken literally, quotes and all.
        EXPECT_EQ(Column(database, "SELECT a FROM t ORDER BY b"), (std::vector<std::string>{"it's", "x' OR '1'='1"}));
        // Pasted into the statement, this text would make the condition true for both rows; bound,
        // it equals the second row's text and finds just its 2.
        std::vector<std::string> found;
        EXPECT_EQ(database.execute("SELECT b FROM t WHERE a = ?", {std::string("x' OR '1'='1")}, textListCallback,
                                   &found),
                  0);
        EXPECT_EQ(found, std::vector<std::string>{"2"});
        database.setUserVersion(8);
        EXPECT_EQ(database.getUserVersion(), 8);
    }
    LogCapture log({"database"});
    Database reopened(file.path, 1000);
    EXPECT_TRUE(log.Has("[execute] PRAGMA journal_mode"));
    // Write-ahead mode is stored in the file, so the second opening asks for the mode and has no
    // need to set it.
    EXPECT_FALSE(log.Has("[execute] PRAGMA journal_mode=WAL"));
    EXPECT_EQ(reopened.getUserVersion(), 8);
}

TEST(Database, FailuresAreLoggedAndReturned)
{
    CatalogueFile file;
    Database database(file.path, 1000);
    LogCapture log({"database"});
    EXPECT_EQ(database.execute("SELECT * FROM missing"), 1);
    EXPECT_TRUE(log.Has("[execute] query failed with error code 1 (no such table: missing): SELECT * FROM missing"));
    // The same failure through the form with bound values, which must report the same code and
    // message.
    EXPECT_EQ(database.execute("SELECT * FROM missing WHERE a = ?", {std::string("v")}), 1);
    EXPECT_TRUE(log.HasPrefix("[execute] query failed with error code 1 (no such table: missing): SELECT"));

    // A number-reading callback that meets text ends the statement.
    std::uint64_t number = 0;
    // The callback throws on 'abc', but the exception does not leave execute: it is logged and
    // turned into code 1.
    log.Clear();
    EXPECT_EQ(database.execute("SELECT 'abc'", numberCallback, &number), 1);
    EXPECT_TRUE(log.Has("[execute] PREVIOUS CMD THROW"));
    EXPECT_TRUE(log.Has("[execute] query failed with error code 1 (Unknown sqlite error): SELECT 'abc'"));
    EXPECT_EQ(database.execute("SELECT ?", {std::string("abc")}, numberCallback, &number), 1);
    // Nothing stays open on the connection: a table can still be dropped and created.
    EXPECT_EQ(database.execute("CREATE TABLE after (a)"), 0);
    // SQLite refuses to drop a table while a read on the connection is unfinished, so a statement
    // left open by the failures above would show up here as an error code.
    EXPECT_EQ(database.execute("DROP TABLE after"), 0);
}

// Both connections have a timeout of 0, so SQLite itself does not wait and the measured time comes
// from the pauses in execute.
TEST(Database, ALockedDatabaseIsTriedFourTimes)
{
    CatalogueFile file;
    Database holder(file.path, 0);
    ASSERT_EQ(holder.execute("CREATE TABLE t (a)"), 0);
    // In write-ahead mode this keeps out other writers but not readers, so the second connection
    // can still be opened while the lock is held.
    ASSERT_EQ(holder.execute("BEGIN EXCLUSIVE"), 0);
    Database waiter(file.path, 0);
    LogCapture log({"database"});
    for (const bool bound : {false, true})
    {
        log.Clear();
        const auto start = std::chrono::steady_clock::now();
        const std::int32_t result =
            bound ? waiter.execute("INSERT INTO t VALUES (?)", {std::int64_t{1}}) : waiter.execute("INSERT INTO t VALUES (1)");
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(result, 5);
        // Three pauses of 50 ms between four tries.
        EXPECT_GE(elapsed, std::chrono::milliseconds(150));
        EXPECT_LT(elapsed, std::chrono::milliseconds(150) + Brivant::Testing::kLoadedMachineMargin)
            << Brivant::Testing::InMilliseconds(elapsed);
        // The tries that are repeated stay silent; the failure is logged once, after the last.
        EXPECT_EQ(log.Count("query failed with error code 5"), 1);
    }
    // The second connection is used again after the lock is released, which shows that the failed
    // tries left it in working order.
    holder.execute("COMMIT");
    EXPECT_EQ(waiter.execute("INSERT INTO t VALUES (1)"), 0);
}

// The version 8 and the table t are written first as marks: their absence at the end proves that
// the file was replaced and not repaired.
TEST(Database, ADamagedFileIsCreatedAnew)
{
    CatalogueFile file;
    {
        Database database(file.path, 1000);
        database.execute("CREATE TABLE t (a)");
        database.setUserVersion(8);
    }
    // Overwrite the page area after the header: integrity_check reports problems (or open fails to read).
    {
        // Opening for both reading and writing keeps the contents; opening for output alone would
        // empty the file.
        std::fstream stream(file.path, std::ios::in | std::ios::out | std::ios::binary);
        // An SQLite file starts with a header of 100 bytes. Leaving it whole keeps the file
        // recognisable as a database, while the 3000 bytes after it, 100 to 3099, are overwritten.
        stream.seekp(100);
        const std::string junk(3000, '\x5a');
        stream.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    Database database(file.path, 1000);
    EXPECT_TRUE(database.IsLoaded());
    // On the newly made file checkIntegrity answers false, so its result must not be read as "the
    // file is intact".
    EXPECT_FALSE(database.checkIntegrity());
    EXPECT_EQ(database.getUserVersion(), 0);
    EXPECT_TRUE(Column(database, "SELECT name FROM sqlite_master").empty());
}

// Recreating deletes the user's data, so a lock must not be mistaken for damage. The first half
// expects the file to be kept, the second expects it to be replaced.
TEST(Database, OnlyDamageRecreatesTheCatalogue)
{
    // Another connection holds the catalogue for itself: busy at open, not damaged.
    CatalogueFile held;
    {
        Database holder(held.path, 0);
        ASSERT_EQ(holder.execute("CREATE TABLE kept (a)"), 0);
        // In this mode the connection keeps its locks after a statement ends; the insert below
        // takes them, and they last until holder is closed.
        ASSERT_EQ(holder.execute("PRAGMA locking_mode = EXCLUSIVE"), 0);
        ASSERT_EQ(holder.execute("INSERT INTO kept VALUES (1)"), 0);
        LogCapture log({"database"});
        {
            // Opened and closed while the lock is held: the constructor has to get through without
            // touching the file.
            Database busy(held.path, 0);
            EXPECT_EQ(busy.execute("SELECT a FROM kept"), 5);
        }
        EXPECT_TRUE(log.Contains("it is kept as it is: " + held.path));
    }
    // Opened after holder is gone, so the row can be read; it would be missing if the busy opening
    // had recreated the file.
    Database reopened(held.path, 1000);
    EXPECT_EQ(Column(reopened, "SELECT a FROM kept"), std::vector<std::string>{"1"});

    // A file that is no database at all is damage: it is made anew.
    CatalogueFile text;
    // 4096 bytes without SQLite's header. The file is replaced during the opening, so the CREATE
    // TABLE below already works and t is the sole entry.
    std::ofstream(text.path) << std::string(4096, 'x');
    Database database(text.path, 1000);
    EXPECT_EQ(database.execute("CREATE TABLE t (a)"), 0);
    EXPECT_EQ(Column(database, "SELECT name FROM sqlite_master"), std::vector<std::string>{"t"});
}

TEST(Database, AFileThatCannotBeCreatedRaises)
{
    CatalogueFile file;
    try
    {
        // The path continues below a file name that does not exist, so the parent folders are
        // missing and SQLite cannot create the file.
        Database database((boost::filesystem::path(file.path) / "no" / "such" / "x.db").string(), 1000);
        // Reached if the constructor returns without throwing; without it the test would pass in
        // that case.
        FAIL() << "no error";
    }
    catch (const DatabaseError& error)
    {
        EXPECT_EQ(error.GetCode(), 14);
        // rfind with position 0 tests whether the message starts with this text. The full path
        // begins with file.path, so that prefix is enough.
        EXPECT_EQ(std::string(error.what()).rfind("Failed to open/create database : " + file.path, 0), 0u);
    }
}

// The first block leaves without commit and its row disappears; the second commits and its row 2
// is the one counted.
TEST(Database, TransactionsRollBackUnlessCommitted)
{
    CatalogueFile file;
    Database database(file.path, 1000);
    database.execute("CREATE TABLE t (a)");
    {
        Transaction transaction(database);
        database.execute("INSERT INTO t VALUES (1)");
    }
    EXPECT_EQ(database.queryNumber("SELECT COUNT(*) FROM t"), 0u);
    // Capturing starts after the first block, whose rollback would otherwise be found by the last
    // check.
    LogCapture log({"database"});
    {
        Transaction transaction(database);
        database.execute("INSERT INTO t VALUES (2)");
        transaction.commit();
    }
    EXPECT_EQ(database.queryNumber("SELECT COUNT(*) FROM t"), 1u);
    // The destructor also runs after commit and must then leave the finished transaction alone.
    EXPECT_FALSE(log.Contains("ROLLBACK"));
}

// The three rows place a NULL in a different column each time or not at all, so each callback is
// seen with full and with missing values.
TEST(Database, RowCallbacksCollectTheirShapes)
{
    CatalogueFile file;
    Database database(file.path, 1000);
    database.execute("CREATE TABLE t (n INTEGER, s TEXT, f INTEGER)");
    database.execute("INSERT INTO t VALUES (3, 'three', 1), (4, NULL, 0), (NULL, 'none', 2)");

    std::string text = "before";
    database.execute("SELECT s FROM t WHERE n IS NOT NULL ORDER BY n", textCallback, &text);
    EXPECT_EQ(text, "");  // the last row wins, and its NULL reads as empty
    text = "kept";
    // This callback takes a single column; given two it leaves the text as it was.
    database.execute("SELECT n, s FROM t", textCallback, &text);
    EXPECT_EQ(text, "kept");

    std::vector<PlaylistRowValue> playlists;
    database.execute("SELECT n, s, f FROM t ORDER BY rowid", playlistRowCallback, &playlists);
    ASSERT_EQ(playlists.size(), 3u);
    EXPECT_EQ(playlists[0].name, "three");
    EXPECT_EQ(playlists[0].idx, 3);
    EXPECT_TRUE(playlists[0].factory);
    EXPECT_EQ(playlists[1].name, "");
    EXPECT_FALSE(playlists[1].factory);
    // The third row's n is NULL and reads as 0.
    EXPECT_EQ(playlists[2].idx, 0);

    // The first column becomes the key and the next two the pair, with NULL turned into an empty
    // string as for "none".
    std::map<std::string, std::pair<std::string, std::string>> stamps;
    database.execute("SELECT s, n, f FROM t WHERE s IS NOT NULL", fileStampCallback, &stamps);
    EXPECT_EQ(stamps["three"], std::make_pair(std::string("3"), std::string("1")));
    EXPECT_EQ(stamps["none"], std::make_pair(std::string(""), std::string("2")));

    std::map<std::string, std::string> names;
    database.execute("SELECT s AS name, n AS key_id FROM t", nameKeyMapCallback, &names);
    // The row without a name and the row without a key are both left out, so one of three remains.
    EXPECT_EQ(names, (std::map<std::string, std::string>{{"three", "3"}}));

    std::vector<std::string> single;
    LogCapture log({"database"});
    EXPECT_EQ(database.execute("SELECT s FROM t WHERE s IS NOT NULL ORDER BY rowid", singleColumnListCallback, &single), 0);
    EXPECT_EQ(single, (std::vector<std::string>{"three", "none"}));
    // Two columns break this callback's rule, so it stops the run and execute returns 4. The next
    // line repeats it through the form with a list of values, hence two log lines.
    EXPECT_EQ(database.execute("SELECT n, s FROM t", singleColumnListCallback, &single), 4);
    EXPECT_EQ(database.execute("SELECT n, s FROM t", {}, singleColumnListCallback, &single), 4);
    EXPECT_EQ(log.Count("query failed with error code 4"), 2);

    std::pair<std::string, std::uint64_t> status{"", 0};
    database.execute("SELECT s, n FROM t WHERE n = 3", statusCallback, &status);
    EXPECT_EQ(status, std::make_pair(std::string("three"), std::uint64_t{3}));

    // Leading blanks and a sign are accepted and reading ends at the first character that is not a
    // digit, so "  42abc" gives 42. With no digits, or with null, the result is 0.
    const std::pair<const char*, std::int64_t> decimals[] = {
        {"  42abc", 42}, {"-7", -7}, {"+5", 5}, {"abc", 0}, {"", 0}, {nullptr, 0}};
    for (const auto& [input, expected] : decimals)
        EXPECT_EQ(ReadDecimalInteger(input), expected) << (input != nullptr ? input : "null");
}

namespace
{
/** What a ColumnReader gives for the first column, and the row's texts as SQLite makes them. */
struct ReadColumn
{
    std::vector<std::int64_t> integers;
    std::vector<bool> ones;
    std::vector<std::string> texts;
    // Filled by Plain, the fields above by Reader. The two runs read the same rows in the same
    // order, so equal positions can be compared.
    std::vector<std::string> plainTexts;
    std::vector<std::int64_t> plainIntegers;

    static int Reader(void* context, const ColumnReader& row)
    {
        auto* read = static_cast<ReadColumn*>(context);
        // Number first, then text: the text must not depend on the number's read.
        read->integers.push_back(row.Integer(0));
        read->ones.push_back(row.IsOne(0));
        const char* text = row.Text(0);
        // The marker keeps NULL apart from an empty text, which is one of the values tested.
        read->texts.push_back(text != nullptr ? text : "<null>");
        return 0;
    }
    // Has the shape of an ordinary row callback, which receives texts, and serves as the reference
    // for Reader.
    static int Plain(void* context, int, char** values, char**)
    {
        auto* read = static_cast<ReadColumn*>(context);
        read->plainTexts.push_back(values[0] != nullptr ? values[0] : "<null>");
        read->plainIntegers.push_back(ReadDecimalInteger(values[0]));
        return 0;
    }
};
} // namespace

TEST(Database, AColumnReaderGivesWhatTheRowsTextsGive)
{
    CatalogueFile file;
    Database database(file.path, 1000);
    // No type on the column: every value keeps its own.
    database.execute("CREATE TABLE v (x)");
    // The 19 values cover the places where a typed read could differ from its text: a number
    // beyond 32 bits, both 64-bit limits, reals, texts that begin like numbers, NULL and a blob.
    database.execute("INSERT INTO v VALUES (0), (1), (-7), (1099511627776), (9223372036854775807), "
                     "(-9223372036854775808), (1.0), (1.5), (1e20), (-2.5), ('1'), (' 1'), ('12abc'), ('0x10'), "
                     "(''), ('1.0'), ('01'), (NULL), (x'31')");
    ReadColumn read;
    const std::string select = "SELECT x FROM v ORDER BY rowid";
    // One object takes both runs, first through ColumnReader and then through texts.
    ASSERT_EQ(database.executeColumns(select, {}, &ReadColumn::Reader, &read), 0);
    ASSERT_EQ(database.execute(select, {}, &ReadColumn::Plain, &read), 0);
    ASSERT_EQ(read.texts.size(), 19u);
    EXPECT_EQ(read.texts, read.plainTexts);
    EXPECT_EQ(read.integers, read.plainIntegers);
    // IsOne must agree with the text "1" exactly. That holds for the integer 1, the text '1' and
    // the blob x'31', but not for 1.0, ' 1' or '01'.
    for (std::size_t row = 0; row < read.texts.size(); ++row)
        EXPECT_EQ(read.ones[row], read.plainTexts[row] == "1") << read.plainTexts[row];

    // Bound values, an aborted run and a throwing reader end the statement as with a row callback.
    ReadColumn bound;
    EXPECT_EQ(database.executeColumns("SELECT x FROM v WHERE x = ?", {std::int64_t{-7}}, &ReadColumn::Reader, &bound), 0);
    EXPECT_EQ(bound.integers, (std::vector<std::int64_t>{-7}));
    LogCapture log({"database"});
    const auto stop = [](void*, const ColumnReader&) { return 1; };
    // A non-zero return from the reader ends the run with code 4.
    EXPECT_EQ(database.executeColumns(select, {}, stop, nullptr), 4);
    const auto raise = [](void*, const ColumnReader&) -> int { throw std::runtime_error("reader"); };
    EXPECT_NE(database.executeColumns(select, {}, raise, nullptr), 0);
    // One line for two failed runs: stopping on purpose is not reported as an exception.
    EXPECT_EQ(log.Count("PREVIOUS CMD THROW"), 1);
    ReadColumn again;
    // The statement that was stopped and then interrupted by an exception must start from the
    // first row and give all 19 texts again.
    EXPECT_EQ(database.executeColumns(select, {}, &ReadColumn::Reader, &again), 0);
    EXPECT_EQ(again.texts, read.plainTexts);
}

// Uses one statement text throughout, so later runs can meet a statement kept from an earlier one.
// Its bound value, its position and its connection must not carry over.
TEST(Database, KeptStatementsRunAgainAndDieWithTheirConnection)
{
    CatalogueFile file;
    Database database(file.path, 1000);
    database.execute("CREATE TABLE t (a INTEGER)");
    const std::string select = "SELECT a FROM t WHERE a > ?";
    for (std::int64_t value : {1, 2, 3})
        EXPECT_EQ(database.execute("INSERT INTO t (a) VALUES (?)", {value}), 0);
    std::vector<std::string> found;
    EXPECT_EQ(database.execute(select, {std::int64_t{1}}, textListCallback, &found), 0);
    // The first run found 2 and 3. The callback appends, so the list has to be emptied before the
    // next comparison.
    found.clear();
    // The same text with another value: nothing of the first run stays bound or pending.
    EXPECT_EQ(database.execute(select, {std::int64_t{2}}, textListCallback, &found), 0);
    EXPECT_EQ(found, std::vector<std::string>{"3"});
    // A statement stopped by its callback runs from the start next time.
    found.clear();
    // A null context makes this callback stop the run, which leaves the statement unfinished at
    // its first row.
    EXPECT_EQ(database.execute(select, {std::int64_t{0}}, singleColumnListCallback, nullptr), 4);
    EXPECT_EQ(database.execute(select, {std::int64_t{0}}, textListCallback, &found), 0);
    EXPECT_EQ(found, (std::vector<std::string>{"1", "2", "3"}));

    // A new file: the statements of the old connection are gone with it.
    database.ReCreateDatabase();
    // The new file has no tables, so t is created again; the three old rows are gone and the query
    // finds nothing.
    database.execute("CREATE TABLE t (a INTEGER)");
    found.clear();
    EXPECT_EQ(database.execute(select, {std::int64_t{0}}, textListCallback, &found), 0);
    EXPECT_TRUE(found.empty());
    // A table made anew under a kept statement: the statement follows the new table.
    database.execute("INSERT INTO t (a) VALUES (?)", {std::int64_t{9}});
    database.execute("DROP TABLE t");
    // Column a moves from first to second place. Getting 5 rather than "x" or the old 9 shows that
    // the kept statement was compiled again for the new table.
    database.execute("CREATE TABLE t (b TEXT, a INTEGER)");
    database.execute("INSERT INTO t (b, a) VALUES (?, ?)", {std::string("x"), std::int64_t{5}});
    EXPECT_EQ(database.execute(select, {std::int64_t{0}}, textListCallback, &found), 0);
    EXPECT_EQ(found, std::vector<std::string>{"5"});
}

// The threads use separate ranges, 0 to 399 and 100000 to 100399, so a value or an answer taken
// from the other thread cannot equal the expected double.
TEST(Database, TwoThreadsRunTheSameStatementWithTheirOwnValues)
{
    CatalogueFile file;
    Database database(file.path, 1000);
    // Atomic because both threads may add to it; it is checked after the join.
    std::atomic<int> wrong{0};
    const auto run = [&](std::int64_t offset) {
        for (std::int64_t value = offset; value < offset + 400; ++value)
        {
            std::string answer;
            if (database.execute("SELECT ? * 2", {value}, textCallback, &answer) != 0 ||
                answer != std::to_string(value * 2))
                ++wrong;
        }
    };
    std::thread other(run, 100000);
    run(0);
    other.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(Database, RowsReadWhileAnotherThreadWritesOnTheSameConnection)
{
    // The reading thread holds the connection for one row at a time: the writer gets in between.
    CatalogueFile file;
    Database database(file.path, 1000);
    // Leaves out waiting for the disk, which keeps the many small writes quick.
    database.execute("PRAGMA synchronous=OFF");
    database.execute("CREATE TABLE r (n INTEGER)");
    database.execute("CREATE TABLE w (n INTEGER)");
    {
        // One transaction for the 3000 rows spares a commit for each insert.
        Transaction transaction(database);
        for (std::int64_t n = 0; n < 3000; ++n)
            database.execute("INSERT INTO r (n) VALUES (?)", {n});
        transaction.commit();
    }
    std::atomic<bool> reading{true};
    std::atomic<int> writes{0};
    std::atomic<int> failures{0};
    std::thread writer([&] {
        // Runs as long as the reading lasts, but at least 20 times, so there are writes to check
        // even if the reading ends early.
        for (std::int64_t n = 0; reading.load() || n < 20; ++n)
        {
            if (database.execute("INSERT INTO w (n) VALUES (?)", {n}) != 0)
                ++failures;
            ++writes;
        }
    });
    // Carries the running totals and the writer's counter to the callback, which captures nothing
    // and reaches them through its context pointer.
    struct Read
    {
        std::int64_t sum = 0;
        std::int64_t rows = 0;
        std::atomic<int>* writes;
        int writesSeen = 0;
    } read{0, 0, &writes, 0};
    const auto add = [](void* context, const ColumnReader& row) {
        auto* read = static_cast<Read*>(context);
        read->sum += row.Integer(0);
        ++read->rows;
        // Noted at the first row and not before the query, so writes made earlier do not count as
        // writes in between.
        if (read->rows == 1)
            read->writesSeen = read->writes->load();
        // Stretches the reading to at least 60 ms in all, 3000 rows of 20 microseconds, so that
        // the writer gets its chance.
        std::this_thread::sleep_for(std::chrono::microseconds(20));
        return 0;
    };
    const int result = database.executeColumns("SELECT n FROM r ORDER BY n", {}, add, &read);
    // Taken before the flag is cleared, so the writes that follow the reading are left out of the
    // comparison.
    const int writesAfter = writes.load();
    // Has to come before the join: the writer's loop goes on while the flag is true.
    reading = false;
    writer.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(read.rows, 3000);
    // The numbers 0 to 2999 add up to 4498500; a row lost or read twice because of the writer
    // would change the sum.
    EXPECT_EQ(read.sum, 3000 * 2999 / 2);
    EXPECT_EQ(failures.load(), 0);
    EXPECT_GT(writesAfter, read.writesSeen) << "the writer waited for the whole read";
}

// A stamp can be compared to find out whether data read earlier may be out of date. It may move
// without a real change, but must not stay the same after a write.
TEST(Database, TheStampMovesWithEveryWriteAndNothingElse)
{
    CatalogueFile file;
    Database database(file.path, 1000);
    database.execute("CREATE TABLE t (a INTEGER)");
    const Database::Stamp first = database.GetStamp();
    std::vector<std::string> read;
    database.execute("SELECT a FROM t", textListCallback, &read);
    database.execute("SELECT a FROM t WHERE a = ?", {std::int64_t{1}}, textListCallback, &read);
    EXPECT_EQ(database.GetStamp(), first) << "reading changes nothing";

    // The last entry changes no row at all and must still move the stamp, so a count of changed
    // rows would not be enough.
    const std::pair<const char*, std::function<void(Database&)>> writes[] = {
        {"a bound insert", [](Database& db) { db.execute("INSERT INTO t (a) VALUES (?)", {std::int64_t{1}}); }},
        {"a text statement", [](Database& db) { db.execute("DELETE FROM t"); }},
        {"a rollback", [](Database& db) { db.execute("BEGIN"); db.execute("ROLLBACK"); }},
    };
    // Moves along with the loop, so each write is compared with the state just before it and not
    // with the first stamp.
    Database::Stamp previous = first;
    for (const auto& [what, write] : writes)
    {
        write(database);
        const Database::Stamp now = database.GetStamp();
        EXPECT_NE(now, previous) << what;
        previous = now;
    }
    {
        // The other connection commits and closes before the check; the stamp must notice changes
        // that did not pass through this object.
        Database other(file.path, 1000);
        other.execute("INSERT INTO t (a) VALUES (?)", {std::int64_t{2}});
    }
    EXPECT_NE(database.GetStamp(), previous) << "a commit of another connection";

    Database absent(file.path, 1000, SqliteLibraryLocation{"libsqlite-absent.so.0", false});
    // Two calls in a row already differ, so a caller that compares stamps treats its data as
    // changed instead of trusting an old copy.
    EXPECT_NE(absent.GetStamp(), absent.GetStamp()) << "without the library, no two stamps are equal";
}
