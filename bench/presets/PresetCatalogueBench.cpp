// The preset catalogue at 1k, 10k and 100k presets, each figure beside the same work done with
// SQLite directly on the same file ("plain_ms"), and the ratio it is judged by:
// - Record: the rebuild's recording of new presets (names in bulk, rows in transactions of 31);
//   the plain side runs the same statements, prepared once, in the same transactions.
// - RebuildUnchanged: a full rebuild from the preset files when nothing changed; the plain side
//   runs the same statements and walks the same tree with one status query per entry.
//   Both also print the processor time of each side ("cpu_ratio"): the commits wait for the disk,
//   which the wall time counts and the processor time leaves out.
// - FilterChange, TextSearch, Refresh, Reselect, PanelLoad: what the message thread does in the
//   preset browser panel with its six filter grids registered; the plain side runs the SQL of the
//   catalogue's queries (CatalogueReference.h) statement by statement, each prepared and finished.
//   Refresh follows a change of the catalogue (the update counter raised, as a rebuild step does).
//   Reselect is a refresh with every row selected; "x_none" is its time over the same refresh with
//   none selected (1 means re-selection costs nothing). Each also prints its processor time
//   ("cpu_ms"), which a busy machine changes less than the wall time.
// - PlaylistsFirstStart, PlaylistsUnchangedStart: a program start beside a playlist file of 256 or
//   1,024 playlists of 128 items over 10,000 presets, on a new catalogue and on one recorded with
//   nothing changed since; "us_per_item" and the ratios printed at the end tell how they grow.
// - PlaylistsDamagedSave: the first change of the user's (a rename) beside a playlist file of 1,024
//   playlists of 128 items cut short: the file is kept as a copy and written again with every
//   playlist and item of the catalogue that it lacks; the time the message thread is held.
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <boost/filesystem.hpp>

#include <chrono>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>

#include <juce_gui_basics/juce_gui_basics.h>

#include "presets_testsupport/CatalogueReference.h"
#include "presets_testsupport/PresetBrowserPanelParts.h"
#include "presets/BasicPresetManager.h"
#include "presetfiles/InstrumentTable.h"
#include "presetfiles/PresetFiles.h"
#include "presets/browser/PlaylistComponent.h"
#include "presets/browser/PresetBrowser.h"
#include "presets/browser/PresetBrowserController.h"
#include "presets/browser/PresetBrowserResultList.h"
#include "presets/browser/SmartFilledComponent.h"
#include "presets/browser/SmartSearchBar.h"
#include "foundation/LogEngine.h"

using namespace Brivant::JuceBrivantLib;
namespace Reference = Brivant::Testing::CatalogueReference;
namespace fs = boost::filesystem;
using Clock = std::chrono::steady_clock;

namespace
{
double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

template <typename Work>
double TimeMs(Work&& work)
{
    const auto start = Clock::now();
    work();
    return Milliseconds(Clock::now() - start);
}

double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

/** Wall and processor time of work on this thread (the processor time leaves out waits for the disk). */
struct Times
{
    double wall = 0.0;
    double cpu = 0.0;

    template <typename Work>
    void Add(Work&& work)
    {
        const double cpuStart = ThreadCpuMs();
        wall += TimeMs(work);
        cpu += ThreadCpuMs() - cpuStart;
    }
};

/** Standard output goes nowhere while it lives (the catalogue writes its progress there). */
class QuietStdout
{
public:
    QuietStdout() : mSaved(std::cout.rdbuf(mSink.rdbuf())) {}
    ~QuietStdout() { std::cout.rdbuf(mSaved); }

private:
    std::ostringstream mSink;
    std::streambuf* mSaved;
};

const std::vector<std::string>& ServedInstruments()
{
    static const std::vector<std::string> names{GetInstrumentName(2), GetInstrumentName(3)};
    return names;
}

fs::path NewTemporaryFolder(const char* pattern)
{
    const fs::path folder = fs::temp_directory_path() / fs::unique_path(pattern);
    fs::create_directories(folder);
    return folder;
}

/** count preset files under a fresh root, with their identities and canonical paths. */
struct PresetTree
{
    fs::path root;
    std::vector<PresetDataId> presets;
    std::vector<std::string> paths;
    std::vector<std::uint64_t> times;

    explicit PresetTree(int count)
    {
        root = fs::canonical(NewTemporaryFolder("bench-presets-%%%%-%%%%"));
        presets = Reference::Generate(count);
        PresetData data;
        for (const PresetDataId& id : presets)
        {
            data.id = id;
            const std::string path =
                GetPresetFilePath(id, (root / GetInstrumentFullName(id.instrument)).string());
            fs::create_directories(fs::path(path).parent_path());
            WritePresetFile(path, data);
            paths.push_back(fs::canonical(path).string());
            times.push_back(static_cast<std::uint64_t>(fs::last_write_time(path)));
        }
    }
    ~PresetTree()
    {
        boost::system::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

std::map<int, std::unique_ptr<PresetTree>> sTrees;

PresetTree& Tree(int count)
{
    auto& tree = sTrees[count];
    if (!tree)
    {
        const auto start = Clock::now();
        tree = std::make_unique<PresetTree>(count);
        std::cerr << "[setup] " << count << " preset files written in " << Milliseconds(Clock::now() - start)
                  << " ms\n";
    }
    return *tree;
}

/** A plain SQLite connection on a catalogue file. */
class PlainConnection
{
public:
    explicit PlainConnection(const std::string& path)
    {
        sqlite3_open(path.c_str(), &mConnection);
        sqlite3_busy_timeout(mConnection, 1000);
        Exec("PRAGMA journal_mode=WAL");
    }
    ~PlainConnection()
    {
        for (auto& [sql, statement] : mPrepared)
            sqlite3_finalize(statement);
        sqlite3_close(mConnection);
    }
    PlainConnection(const PlainConnection&) = delete;
    PlainConnection& operator=(const PlainConnection&) = delete;

    void Exec(const std::string& sql) { sqlite3_exec(mConnection, sql.c_str(), nullptr, nullptr, nullptr); }

    /** Prepares, binds, steps and finishes one statement; every column read as text. */
    std::vector<Reference::Row> Run(const std::string& sql, const SqlValues& values)
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(mConnection, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr);
        auto rows = Step(statement, values);
        sqlite3_finalize(statement);
        return rows;
    }

    /** The same through a statement prepared once and kept. */
    std::vector<Reference::Row> RunPrepared(const std::string& sql, const SqlValues& values)
    {
        sqlite3_stmt*& statement = mPrepared[sql];
        if (statement == nullptr)
            sqlite3_prepare_v2(mConnection, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr);
        auto rows = Step(statement, values);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return rows;
    }

    /** The first column of the first row of a kept statement, as an integer. */
    std::int64_t Key(const std::string& sql, const SqlValues& values)
    {
        const auto rows = RunPrepared(sql, values);
        return rows.empty() || rows.front().empty() ? 0 : std::atoll(rows.front().front().c_str());
    }

    Reference::Runner Runner()
    {
        return [this](const std::string& sql, const SqlValues& values) { return Run(sql, values); };
    }

private:
    static std::vector<Reference::Row> Step(sqlite3_stmt* statement, const SqlValues& values)
    {
        std::vector<Reference::Row> rows;
        if (statement == nullptr)
            return rows;
        for (std::size_t index = 0; index < values.size(); ++index)
        {
            const int position = static_cast<int>(index) + 1;
            if (const auto* text = std::get_if<std::string>(&values[index]))
                sqlite3_bind_text(statement, position, text->c_str(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_int64(statement, position, std::get<std::int64_t>(values[index]));
        }
        while (sqlite3_step(statement) == SQLITE_ROW)
        {
            const int count = sqlite3_column_count(statement);
            Reference::Row row;
            row.reserve(static_cast<std::size_t>(count));
            for (int column = 0; column < count; ++column)
            {
                const auto* text = sqlite3_column_text(statement, column);
                row.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    sqlite3* mConnection = nullptr;
    std::map<std::string, sqlite3_stmt*> mPrepared;
};

/** A fresh, empty catalogue with the program's schema, in a folder of its own. */
struct EmptyCatalogue
{
    fs::path folder = NewTemporaryFolder("bench-catalogue-%%%%-%%%%");
    std::string path = (folder / "presets.db").string();

    EmptyCatalogue()
    {
        QuietStdout quiet;
        PresetBrowserController schema(path, ServedInstruments(), "", false, false);
    }
    ~EmptyCatalogue()
    {
        boost::system::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

/** The names of a list of presets, as the rebuild collects them. */
struct NameSets
{
    std::set<InstrumentIndex> instruments;
    std::set<std::pair<std::string, bool>> packs;
    std::set<std::string> types;
    std::set<std::string> designers;
    std::set<std::string> characteristics;

    explicit NameSets(const std::vector<PresetDataId>& presets)
    {
        for (const PresetDataId& id : presets)
        {
            instruments.insert(id.instrument);
            packs.emplace(id.bank, id.factory);
            types.insert(id.type);
            designers.insert(id.soundDesigner);
            characteristics.insert(id.characteristics.begin(), id.characteristics.end());
        }
    }
};

constexpr int kPresetsPerCommit = 31;

/** Records the tree's presets as the rebuild does: the names in bulk, then the rows 31 to a transaction. */
void RecordThroughController(PresetBrowserController& controller, const PresetTree& tree)
{
    const NameSets names(tree.presets);
    Database& database = controller.getModel().getDatabase();
    database.execute("BEGIN IMMEDIATE");
    controller.insertInstruments(names.instruments);
    controller.insertTypes(names.types);
    controller.insertSoundDesigners(names.designers);
    controller.insertPacks(names.packs);
    controller.insertCharacteristics(names.characteristics);
    database.execute("COMMIT");
    auto transaction = std::make_unique<Transaction>(database, Transaction::Kind::Immediate);
    for (std::size_t index = 0; index < tree.presets.size(); ++index)
    {
        controller.addOrUpdatePresetRow(tree.presets[index], tree.paths[index], tree.times[index], false);
        if (index % kPresetsPerCommit == kPresetsPerCommit - 1)
        {
            transaction->commit();
            transaction = std::make_unique<Transaction>(database, Transaction::Kind::Immediate);
        }
    }
    transaction->commit();
}

/** The same rows with SQLite directly: every statement prepared once, the same transactions. */
void RecordPlain(PlainConnection& plain, const PresetTree& tree)
{
    const NameSets names(tree.presets);
    plain.Exec("BEGIN IMMEDIATE");
    for (const InstrumentIndex index : names.instruments)
        plain.RunPrepared("INSERT OR IGNORE INTO Instruments (key_id, name, version) VALUES (?, ?, ?)",
                          {static_cast<std::int64_t>(index), GetInstrumentName(index),
                           std::to_string(GetInstrumentVersion(index))});
    for (const std::string& name : names.types)
        plain.RunPrepared("INSERT OR IGNORE INTO Types (name) VALUES (?)", {name});
    for (const std::string& name : names.designers)
        plain.RunPrepared("INSERT OR IGNORE INTO Sound_Designers (name) VALUES (?)", {name});
    for (const auto& [name, factory] : names.packs)
        plain.RunPrepared("INSERT OR IGNORE INTO Packs (name,factory) VALUES (?, ?)",
                          {name, std::int64_t{factory ? 1 : 0}});
    for (const std::string& name : names.characteristics)
        plain.RunPrepared("INSERT OR IGNORE INTO Characteristics (name) VALUES (?)", {name});
    plain.Exec("COMMIT");

    plain.Exec("BEGIN IMMEDIATE");
    for (std::size_t index = 0; index < tree.presets.size(); ++index)
    {
        const PresetDataId& id = tree.presets[index];
        const std::int64_t pack =
            plain.Key("SELECT key_id FROM Packs WHERE name = ? AND factory = ?", {id.bank, std::int64_t{id.factory}});
        const std::int64_t designer = plain.Key("SELECT key_id FROM Sound_Designers WHERE name = ?", {id.soundDesigner});
        const std::int64_t type = plain.Key("SELECT key_id FROM Types WHERE name = ?", {id.type});
        plain.RunPrepared("INSERT OR REPLACE INTO Preset_Id (name, type, instrument_key, sound_designer, pack, "
                          "file_path, time_last_save, comment, mode, favorite) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                          {id.name, type, std::int64_t{id.instrument}, designer, pack, tree.paths[index],
                           std::to_string(tree.times[index]), id.comment, std::int64_t{id.mode},
                           std::int64_t{id.favorite}});
        const std::int64_t key = plain.Key("SELECT key_id FROM Preset_Id WHERE file_path = ?", {tree.paths[index]});
        if (id.characteristics.empty())
            plain.RunPrepared("DELETE FROM Preset_Characteristics WHERE preset_key = ?", {key});
        else
        {
            const std::string list = Reference::Placeholders(id.characteristics.size());
            SqlValues values(id.characteristics.begin(), id.characteristics.end());
            const auto keys = plain.RunPrepared("SELECT key_id FROM Characteristics WHERE name IN (" + list + ")", values);
            SqlValues deleted{key};
            std::string links;
            SqlValues linkValues;
            for (const auto& row : keys)
            {
                deleted.emplace_back(std::int64_t{std::atoll(row.front().c_str())});
                links += links.empty() ? "(?, ?)" : ", (?, ?)";
                linkValues.emplace_back(key);
                linkValues.emplace_back(std::int64_t{std::atoll(row.front().c_str())});
            }
            plain.RunPrepared("DELETE FROM Preset_Characteristics WHERE preset_key = ? AND characteristic_key NOT IN (" +
                                  list + ")",
                              deleted);
            plain.RunPrepared("INSERT OR IGNORE INTO Preset_Characteristics (preset_key, characteristic_key) VALUES " +
                                  links,
                              linkValues);
        }
        if (index % kPresetsPerCommit == kPresetsPerCommit - 1)
        {
            plain.Exec("COMMIT");
            plain.Exec("BEGIN IMMEDIATE");
        }
    }
    plain.Exec("COMMIT");
}

void SetPlainCounters(benchmark::State& state, double oursMs, double plainMs)
{
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["plain_ms"] = plainMs / iterations;
    state.counters["ratio"] = plainMs > 0.0 ? oursMs / plainMs : 0.0;
}

/** The wall-time counters, and the processor time of both sides with its ratio. */
void SetPlainCounters(benchmark::State& state, const Times& ours, const Times& plain)
{
    SetPlainCounters(state, ours.wall, plain.wall);
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = ours.cpu / iterations;
    state.counters["plain_cpu_ms"] = plain.cpu / iterations;
    state.counters["cpu_ratio"] = plain.cpu > 0.0 ? ours.cpu / plain.cpu : 0.0;
}

/** The processor time of the message thread's side per iteration: what a busy machine changes least. */
void SetCpuCounter(benchmark::State& state, double cpuMs)
{
    state.counters["cpu_ms"] = cpuMs / static_cast<double>(state.iterations());
}

int IterationsFor(int count)
{
    return count >= 100000 ? 3 : count >= 10000 ? 5 : 20;
}

void BM_Record(benchmark::State& state)
{
    const PresetTree& tree = Tree(static_cast<int>(state.range(0)));
    Times ours;
    Times plain;
    for (auto _ : state)
    {
        {
            EmptyCatalogue catalogue;
            QuietStdout quiet;
            PresetBrowserController controller(catalogue.path, ServedInstruments(), "", false, false);
            const double before = ours.wall;
            ours.Add([&] { RecordThroughController(controller, tree); });
            state.SetIterationTime((ours.wall - before) / 1000.0);
        }
        {
            EmptyCatalogue catalogue;
            PlainConnection connection(catalogue.path);
            plain.Add([&] { RecordPlain(connection, tree); });
        }
    }
    SetPlainCounters(state, ours, plain);
}

/** The statements of a rebuild that finds nothing changed, and the walk, with SQLite directly. */
void RebuildUnchangedPlain(PlainConnection& plain, const fs::path& root, const std::string& keys)
{
    // Whether the last rebuild was complete; this one counts as not done until it ends.
    plain.Run("SELECT value, timestamp FROM Status WHERE name = ?", {std::string("DBUpdateComplete")});
    plain.Run("INSERT OR REPLACE INTO Status (name, value, timestamp) VALUES (?, ?, ?)",
              {std::string("DBUpdateComplete"), std::string("0"), std::string("0")});
    plain.Run("SELECT COUNT(*) FROM Preset_Id WHERE instrument_key IN (" + keys + ")", {});
    const auto rows = plain.Run("SELECT key_id, file_path FROM Preset_Id WHERE instrument_key IN (" + keys + ")", {});
    plain.Exec("BEGIN IMMEDIATE");
    struct stat status;
    for (const auto& row : rows)
        if (::stat(row[1].c_str(), &status) != 0)
            plain.Run("DELETE FROM Preset_Id WHERE key_id = ?", {std::int64_t{std::atoll(row[0].c_str())}});
    plain.Exec("COMMIT");
    for (const char* sql :
         {"DELETE FROM Packs WHERE key_id NOT IN (SELECT DISTINCT pack FROM Preset_Id) AND name != 'User'",
          "DELETE FROM Types WHERE key_id NOT IN (SELECT DISTINCT type FROM Preset_Id)",
          "DELETE FROM Sound_designers WHERE key_id NOT IN (SELECT DISTINCT sound_designer FROM Preset_Id)",
          "DELETE FROM Characteristics WHERE key_id NOT IN (SELECT DISTINCT characteristic_key FROM "
          "Preset_Characteristics)"})
        plain.Exec(sql);
    plain.Run("SELECT value, timestamp FROM Status WHERE name = ?", {std::string("UpdateCounter")});
    plain.Run("INSERT OR REPLACE INTO Status (name, value, timestamp) VALUES (?, ?, ?)",
              {std::string("UpdateCounter"), std::string("1"), std::string("0")});
    std::map<std::string, std::pair<std::string, std::string>> known;
    for (auto& row : plain.Run("SELECT file_path, time_last_save, key_id FROM Preset_Id", {}))
        known[row[0]] = {row[1], row[2]};

    std::size_t unchanged = 0;
    for (fs::directory_iterator instrument(root), end; instrument != end; ++instrument)
    {
        if (::stat(instrument->path().c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
            continue;
        for (fs::directory_iterator first(instrument->path()); first != end; ++first)
            for (fs::directory_iterator second(first->path()); second != end; ++second)
                for (fs::directory_iterator file(second->path()); file != end; ++file)
                    if (::stat(file->path().c_str(), &status) == 0 && S_ISREG(status.st_mode))
                    {
                        const auto found = known.find(file->path().string());
                        if (found != known.end() &&
                            std::stoull(found->second.first) == static_cast<std::uint64_t>(status.st_mtime))
                            ++unchanged;
                    }
        // The names of the folder (none), then the (empty) batch of its presets.
        plain.Exec("BEGIN IMMEDIATE");
        plain.Exec("COMMIT");
        plain.Exec("BEGIN IMMEDIATE");
        plain.Exec("COMMIT");
    }
    plain.Run("INSERT OR REPLACE INTO Status (name, value, timestamp) VALUES (?, ?, ?)",
              {std::string("DBUpdateComplete"), std::string("1"), std::string("0")});
    for (const char* value : {"DBUpdate", "UpdateCounter"})
        plain.Run("INSERT OR REPLACE INTO Status (name, value, timestamp) VALUES (?, ?, ?)",
                  {std::string(value), std::string("0"), std::string("0")});
    benchmark::DoNotOptimize(unchanged);
}

/** The tree recorded by one full rebuild (catalogue at the tree's root), the browser panel on top. */
class Browser
{
public:
    explicit Browser(int count) : mTree(Tree(count))
    {
        QuietStdout quiet;
        const auto start = Clock::now();
        mController = std::make_unique<PresetBrowserController>(CataloguePath(), ServedInstruments(), "", true, false);
        std::cerr << "[setup] " << count << " presets recorded by a first rebuild in "
                  << Milliseconds(Clock::now() - start) << " ms\n";
        mPlain = std::make_unique<PlainConnection>(CataloguePath());
        BuildPanel();
    }
    ~Browser()
    {
        mPanel.reset();
        mController.reset();
        boost::system::error_code ignored;
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(CataloguePath() + suffix, ignored);
    }

    std::string CataloguePath() const { return (mTree.root / "presets.db").string(); }

    /** A new controller on the same catalogue, without a panel. */
    void Reopen()
    {
        mPanel.reset();
        mController.reset();
        QuietStdout quiet;
        mController = std::make_unique<PresetBrowserController>(CataloguePath(), ServedInstruments(), "", false, false);
    }

    /** A panel with every mandatory child, as a description builds it, registered with the controller. */
    void BuildPanel()
    {
        mPanel.reset();
        mPanel = std::make_unique<PresetBrowser>("Smart_preset_browser", mStore, *mController);
        const auto parts = Brivant::Testing::PresetBrowserPanelParts::Add(*mPanel, *mController);
        mTypes = parts.types;
        mList = parts.list;
        mSearch = parts.search;
        mPanel->UpdateAfterChildrenLoading();
    }

    /** The browser state the plain side asks for. */
    Reference::BrowserState State() const
    {
        Reference::BrowserState state;
        state.instrumentKeys = mController->getModel().getInstrumentKeys();
        state.sort1 = 1;
        state.sort2 = 2;
        return state;
    }

    const PresetTree& mTree;
    BasicPresetManager mStore;
    std::unique_ptr<PresetBrowserController> mController;
    std::unique_ptr<PlainConnection> mPlain;
    std::unique_ptr<PresetBrowser> mPanel;
    SmartFilledComponent* mTypes = nullptr;
    PresetBrowserResultList* mList = nullptr;
    SmartSearchBar* mSearch = nullptr;
};

std::map<int, std::unique_ptr<Browser>> sBrowsers;

Browser& BrowserOf(int count)
{
    auto& browser = sBrowsers[count];
    if (!browser)
        browser = std::make_unique<Browser>(count);
    return *browser;
}

void BM_RebuildUnchanged(benchmark::State& state)
{
    Browser& browser = BrowserOf(static_cast<int>(state.range(0)));
    Times ours;
    Times plain;
    for (auto _ : state)
    {
        const double before = ours.wall;
        ours.Add([&] { browser.mController->completeDatabaseUpdate(true); });
        state.SetIterationTime((ours.wall - before) / 1000.0);
        plain.Add([&] {
            RebuildUnchangedPlain(*browser.mPlain, browser.mTree.root,
                                  browser.mController->getModel().getInstrumentKeyList());
        });
    }
    SetPlainCounters(state, ours, plain);
}

/**
    A change the user makes in the panel, then the panel's results: change(step) makes it in the
    panel, state(step, plainState) makes it in the state of the plain side.
*/
template <typename Change, typename State>
void MeasureChange(benchmark::State& state, Browser& browser, Change&& change, State&& plainChange)
{
    double ours = 0.0;
    double cpu = 0.0;
    double plain = 0.0;
    int step = 0;
    for (auto _ : state)
    {
        const double cpuStart = ThreadCpuMs();
        const double ms = TimeMs([&] {
            change(step);
            browser.mPanel->UpdateResults(true);
        });
        cpu += ThreadCpuMs() - cpuStart;
        ours += ms;
        state.SetIterationTime(ms / 1000.0);
        Reference::BrowserState plainState = browser.State();
        plainChange(step, plainState);
        Reference::Queries queries(browser.mPlain->Runner());
        plain += TimeMs([&] { benchmark::DoNotOptimize(queries.Filter(plainState)); });
        ++step;
    }
    state.counters["rows"] = static_cast<double>(browser.mController->getResultRows().size());
    SetPlainCounters(state, ours, plain);
    SetCpuCounter(state, cpu);
}

/** One type chosen in the types grid, then the other. */
void BM_FilterChange(benchmark::State& state)
{
    Browser& browser = BrowserOf(static_cast<int>(state.range(0)));
    const auto type = [](int step) { return std::string(step % 2 == 0 ? "Pad" : "Lead"); };
    MeasureChange(
        state, browser, [&](int step) { browser.mTypes->SetSelection({type(step)}); },
        [&](int step, Reference::BrowserState& plainState) { plainState.types = {type(step)}; });
    browser.mTypes->SetSelection({});
    browser.mPanel->UpdateResults(true);
}

/** A word typed into the search bar, then another. */
void BM_TextSearch(benchmark::State& state)
{
    Browser& browser = BrowserOf(static_cast<int>(state.range(0)));
    const auto search = [](int step) { return std::string(step % 2 == 0 ? "bass" : "glass"); };
    MeasureChange(
        state, browser, [&](int step) { browser.mSearch->SetText(search(step)); },
        [&](int step, Reference::BrowserState& plainState) { plainState.search = search(step); });
    browser.mSearch->SetText("");
    browser.mPanel->UpdateResults(true);
}

/** What timer 0 does after the catalogue changed: refresh, then the panel's results again; adds its processor time to cpu. */
double RefreshOnce(Browser& browser, double& cpu)
{
    // A rebuild step raises the update counter; that is the change the refresh follows.
    browser.mController->incrementUpdateCounter();
    const double cpuStart = ThreadCpuMs();
    const double ms = TimeMs([&] {
        browser.mController->refresh();
        browser.mPanel->UpdateResults(true);
    });
    cpu += ThreadCpuMs() - cpuStart;
    return ms;
}

double RefreshPlain(Browser& browser)
{
    Reference::Queries queries(browser.mPlain->Runner());
    const Reference::BrowserState plainState = browser.State();
    return TimeMs([&] {
        benchmark::DoNotOptimize(queries.Refresh(plainState, GetCurrentInstrumentIndex()));
        benchmark::DoNotOptimize(queries.Filter(plainState));
        benchmark::DoNotOptimize(queries.Filter(plainState));
    });
}

void BM_Refresh(benchmark::State& state)
{
    Browser& browser = BrowserOf(static_cast<int>(state.range(0)));
    browser.mList->SetSelectedRows({}, false);
    double ours = 0.0;
    double cpu = 0.0;
    double plain = 0.0;
    for (auto _ : state)
    {
        const double ms = RefreshOnce(browser, cpu);
        ours += ms;
        state.SetIterationTime(ms / 1000.0);
        plain += RefreshPlain(browser);
    }
    SetPlainCounters(state, ours, plain);
    SetCpuCounter(state, cpu);
}

void BM_Reselect(benchmark::State& state)
{
    Browser& browser = BrowserOf(static_cast<int>(state.range(0)));
    std::vector<int> all(browser.mController->getResultRows().size());
    for (std::size_t index = 0; index < all.size(); ++index)
        all[index] = static_cast<int>(index);
    double ours = 0.0;
    double none = 0.0;
    double cpu = 0.0;
    double noneCpu = 0.0;
    double plain = 0.0;
    for (auto _ : state)
    {
        browser.mList->SetSelectedRows({}, false);
        none += RefreshOnce(browser, noneCpu);
        browser.mList->SetSelectedRows(all, false);
        const double ms = RefreshOnce(browser, cpu);
        ours += ms;
        state.SetIterationTime(ms / 1000.0);
        plain += RefreshPlain(browser);
    }
    state.counters["selected"] = static_cast<double>(browser.mList->GetSelectedRows().size());
    browser.mList->SetSelectedRows({}, false);
    state.counters["x_none"] = none > 0.0 ? ours / none : 0.0;
    SetPlainCounters(state, ours, plain);
    SetCpuCounter(state, cpu);
}

void BM_PanelLoad(benchmark::State& state)
{
    Browser& browser = BrowserOf(static_cast<int>(state.range(0)));
    double ours = 0.0;
    double cpu = 0.0;
    double plain = 0.0;
    for (auto _ : state)
    {
        // The first load on a catalogue just opened, as when the program starts.
        browser.Reopen();
        const double cpuStart = ThreadCpuMs();
        const double ms = TimeMs([&] { browser.BuildPanel(); });
        cpu += ThreadCpuMs() - cpuStart;
        ours += ms;
        state.SetIterationTime(ms / 1000.0);
        // The load's SQL on a connection just opened: a refresh with its result, the row count,
        // and the result twice more (the second time with the panel's second sort column).
        PlainConnection connection(browser.CataloguePath());
        Reference::Queries queries(connection.Runner());
        Reference::BrowserState plainState = browser.State();
        plain += TimeMs([&] {
            plainState.sort2 = 0;
            benchmark::DoNotOptimize(queries.Refresh(plainState, GetCurrentInstrumentIndex()));
            benchmark::DoNotOptimize(queries.Filter(plainState));
            benchmark::DoNotOptimize(connection.Run("SELECT COUNT(key_id) FROM Preset_Id WHERE instrument_key IN (" +
                                                        browser.mController->getModel().getInstrumentKeyList() + ")",
                                                    {}));
            benchmark::DoNotOptimize(queries.Filter(plainState));
            plainState.sort2 = 2;
            benchmark::DoNotOptimize(queries.Filter(plainState));
        });
    }
    SetPlainCounters(state, ours, plain);
    SetCpuCounter(state, cpu);
}

/**
    A playlist file of a number of playlists with their 128 slots filled, over the served presets of
    a tree, and a catalogue of its own in the tree's root that a program start rebuilds.
*/
class PlaylistStart
{
public:
    PlaylistStart(int presets, int playlists)
        : mTree(Tree(presets)), mFolder(NewTemporaryFolder("bench-playlists-%%%%-%%%%"))
    {
        std::vector<std::string> served;
        for (std::size_t index = 0; index < mTree.presets.size(); ++index)
            if (mTree.presets[index].instrument != 4)
                served.push_back(mTree.paths[index].substr(mTree.root.string().size()));
        std::ofstream file(PlaylistFile());
        file << R"(<?xml version="1.0" encoding="utf-8"?>)"
             << "\n<rootnode>\n";
        std::size_t next = 0;
        for (int playlist = 0; playlist < playlists; ++playlist)
        {
            file << "  <playlist idx=\"" << playlist << "\" name=\"Playlist " << playlist << "\" factory=\"0\">\n";
            for (int slot = 0; slot < 128; ++slot)
                file << "    <item idx=\"" << slot << "\" path=\"" << served[next++ % served.size()] << "\"/>\n";
            file << "  </playlist>\n";
        }
        file << "</rootnode>\n";
    }
    ~PlaylistStart()
    {
        RemoveCatalogue();
        boost::system::error_code ignored;
        fs::remove_all(mFolder, ignored);
    }
    PlaylistStart(const PlaylistStart&) = delete;
    PlaylistStart& operator=(const PlaylistStart&) = delete;

    std::string PlaylistFile() const { return (mFolder / "plugin.playlist.xml").string(); }

    void RemoveCatalogue() const
    {
        boost::system::error_code ignored;
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(mTree.root.string() + "/playlists.db" + suffix, ignored);
    }

    /** A program start and end on the catalogue (its rebuild at once, the playlists brought to the file); its ms. */
    double Start() const
    {
        UseFiles();
        QuietStdout quiet;
        const double ms = TimeMs([&] {
            PresetBrowserController controller(CataloguePath(), ServedInstruments(), "", true, false);
            benchmark::DoNotOptimize(controller.listPlaylists());
        });
        ForgetFiles();
        return ms;
    }

    std::string CataloguePath() const { return mTree.root.string() + "/playlists.db"; }
    /** The playlist file and presets root of this start become the program's. */
    void UseFiles() const
    {
        PlaylistComponent::sPlaylistConfFile = PlaylistFile();
        PlaylistComponent::sPlaylistPresetsRoot = mTree.root.string();
    }
    static void ForgetFiles()
    {
        PlaylistComponent::sPlaylistConfFile.clear();
        PlaylistComponent::sPlaylistPresetsRoot.clear();
    }
    /** Removes the copies that saves kept of damaged playlist files. */
    void RemoveKeptCopies() const
    {
        boost::system::error_code ignored;
        for (fs::directory_iterator entry(mFolder), end; entry != end; ++entry)
            if (entry->path().filename().string().rfind("plugin.playlist.xml.damaged-", 0) == 0)
                fs::remove(entry->path(), ignored);
    }

private:
    const PresetTree& mTree;
    fs::path mFolder;
};

constexpr int kPlaylistBenchPresets = 10000;

/** The mean time of each playlist start benchmark, by name and playlists, for the ratios printed at the end. */
std::map<std::pair<std::string, int>, double> sPlaylistStartMs;

void SetPlaylistCounters(benchmark::State& state, const char* name, double totalMs)
{
    const int playlists = static_cast<int>(state.range(0));
    const double mean = totalMs / static_cast<double>(state.iterations());
    state.counters["items"] = playlists * 128.0;
    state.counters["us_per_item"] = mean * 1000.0 / (playlists * 128.0);
    sPlaylistStartMs[{name, playlists}] = mean;
}

/** The first start of a program beside a playlist file: a new catalogue, every preset and playlist item recorded. */
void BM_PlaylistsFirstStart(benchmark::State& state)
{
    const PlaylistStart start(kPlaylistBenchPresets, static_cast<int>(state.range(0)));
    double total = 0.0;
    for (auto _ : state)
    {
        start.RemoveCatalogue();
        const double ms = start.Start();
        total += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    SetPlaylistCounters(state, "first start", total);
}

/** A later start with nothing changed: the presets unchanged, the playlists as the file holds them. */
void BM_PlaylistsUnchangedStart(benchmark::State& state)
{
    const PlaylistStart start(kPlaylistBenchPresets, static_cast<int>(state.range(0)));
    start.RemoveCatalogue();
    start.Start();
    double total = 0.0;
    for (auto _ : state)
    {
        const double ms = start.Start();
        total += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    SetPlaylistCounters(state, "unchanged start", total);
}

/** The first save beside a playlist file cut short, on a catalogue that holds every playlist of it. */
void BM_PlaylistsDamagedSave(benchmark::State& state)
{
    const PlaylistStart start(kPlaylistBenchPresets, static_cast<int>(state.range(0)));
    start.RemoveCatalogue();
    start.Start();
    std::string whole;
    {
        std::ifstream file(start.PlaylistFile(), std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        whole = bytes.str();
    }
    start.UseFiles();
    double total = 0.0;
    double cpu = 0.0;
    int round = 0;
    {
        QuietStdout quiet;
        PresetBrowserController controller(start.CataloguePath(), ServedInstruments(), "", false, false);
        for (auto _ : state)
        {
            // Cut in the middle of its items, as a disk that filled up or a copy that stopped leaves it; a new
            // file each round, which no save has kept a copy of.
            const std::string cut = start.PlaylistFile() + ".cut";
            std::ofstream(cut, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() / 2);
            fs::rename(cut, start.PlaylistFile());
            const double before = ThreadCpuMs();
            const double ms =
                TimeMs([&] { controller.savePlaylist("Renamed " + std::to_string(++round), 0, false); });
            cpu += ThreadCpuMs() - before;
            if (controller.takePlaylistSaveError().find("could not be read whole") == std::string::npos)
                state.SkipWithError("the save did not keep the damaged file");
            total += ms;
            state.SetIterationTime(ms / 1000.0);
            start.RemoveKeptCopies();
        }
    }
    std::ofstream(start.PlaylistFile(), std::ios::binary | std::ios::trunc) << whole;
    PlaylistStart::ForgetFiles();
    state.counters["items"] = static_cast<double>(state.range(0)) * 128.0;
    state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations());
}

/** How the starts grow with four times the items: the time at 1,024 playlists over that at 256. */
void PrintPlaylistRatios()
{
    for (const char* name : {"first start", "unchanged start"})
    {
        const auto small = sPlaylistStartMs.find({name, 256});
        const auto large = sPlaylistStartMs.find({name, 1024});
        if (small != sPlaylistStartMs.end() && large != sPlaylistStartMs.end() && small->second > 0.0)
            std::cout << "playlists " << name << ": " << large->second << " ms at 131072 items, " << small->second
                      << " ms at 32768; ratio at 4x the items " << large->second / small->second << std::endl;
    }
}

/** Every benchmark at 1k, 10k and 100k presets, fewer iterations for the larger catalogues. */
void RegisterAll()
{
    // The playlists of a start: 256 and 1,024 playlists of 128 items over 10,000 presets.
    for (const auto& [name, function] :
         {std::pair<const char*, void (*)(benchmark::State&)>{"BM_PlaylistsFirstStart", BM_PlaylistsFirstStart},
          std::pair<const char*, void (*)(benchmark::State&)>{"BM_PlaylistsUnchangedStart",
                                                                BM_PlaylistsUnchangedStart}})
        for (int playlists : {256, 1024})
            benchmark::RegisterBenchmark(name, function)
                ->Arg(playlists)
                ->Iterations(3)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PlaylistsDamagedSave", BM_PlaylistsDamagedSave)
        ->Arg(1024)
        ->Iterations(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    const std::pair<const char*, void (*)(benchmark::State&)> benchmarks[] = {
        {"BM_Record", BM_Record},         {"BM_RebuildUnchanged", BM_RebuildUnchanged},
        {"BM_FilterChange", BM_FilterChange}, {"BM_TextSearch", BM_TextSearch},
        {"BM_Refresh", BM_Refresh},       {"BM_Reselect", BM_Reselect},
        {"BM_PanelLoad", BM_PanelLoad}};
    for (int count : {1000, 10000, 100000})
        for (const auto& [name, function] : benchmarks)
            benchmark::RegisterBenchmark(name, function)
                ->Arg(count)
                ->Iterations(IterationsFor(count))
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
}
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    for (const char* category : {"database", "preset", "gui", "timing", "internal"})
        CSingleton<CLog>::getInstance()->SetCategoryLevel(category, kLogError);
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    PrintPlaylistRatios();
    benchmark::Shutdown();
    // The panels go while JUCE is still up; the files after them.
    sBrowsers.clear();
    sTrees.clear();
    return 0;
}
