// 1,000 legacy presets for each folder-per-preset product of the roster (5,000 for the five),
// scanned and converted through the engine on one thread: scan time and presets converted per
// second, with the legacy files dropped from the page cache first ("cold") and read again at once
// ("warm"). Then 200 of them converted beside a conversion record of 2.1 million lines (about
// 200 MB) that other users of the installation wrote: the time from the engine's start to the
// end of the conversion, and the peak memory above what the process held before, against the
// record's size.
#include <benchmark/benchmark.h>

#include <boost/filesystem.hpp>
#include <boost/filesystem/fstream.hpp>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "ProcessMemory.h"
#include "conversion/ConversionEngine.h"
#include "conversion/ConverterRoster.h"
#include "foundation/Resources.h"

namespace fs = boost::filesystem;
using namespace Brivant;
using Brivant::Bench::ResetPeak;
using Brivant::Bench::StatusKilobytes;

namespace
{
constexpr int kPresetsPerProduct = 1000;

/** The folder-per-preset products of the roster, one converter of each. */
using Converters = ConverterRoster::Converters::Of<ILegacyConverter>::Set;

// The stream closes when the function returns, so the content has reached the system by the time a
// caller scans or drops the file.
void Write(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    fs::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
}

// Forty table parameters at in-range values and ten parameters outside the table.
std::string Parametres(const ILegacyConverter& converter)
{
    std::string text = "Nom du fichier : preset\n";
    int written = 0;
    // A table with fewer than forty parameters simply gives fewer lines.
    for (const auto& [name, descriptor] : converter.GetParameterTable())
    {
        // The comparison uses the count before the increment, so forty entries are written and the
        // forty-first ends the loop.
        if (written++ == 40)
            break;
        // These kinds get the middle of their range, for example 5 for a range of 0 to 10. The
        // others get 0.5 whatever their limits.
        const bool continuous = descriptor.kind == 1 || descriptor.kind == 4 || descriptor.kind == 5;
        const float value = continuous ? 0.5f * static_cast<float>(descriptor.min + descriptor.max) : 0.5f;
        text += name + " " + std::to_string(value) + "\n";
    }
    for (int k = 0; k < 10; ++k)
        text += "EXTRA_PARAMETER_" + std::to_string(k) + " 0.25\n";
    return text;
}

// The legacy files are written once and only read afterwards. What a conversion produces goes to
// Presets() and Resources(), which ResetOutput returns to their starting state between iterations.
class Tree
{
public:
    Tree() : mRoot(fs::temp_directory_path() / fs::unique_path("brivant-bench-%%%%-%%%%"))
    {
        fs::create_directories(Resources());
        CSingleton<Brivant::Resources>::getInstance()->SetResourcesFolder(Resources());
        // These converters serve only to supply product names and parameter tables for the files.
        // The benchmarks make their own.
        Converters converters(Legacy(), Presets());
        for (ILegacyConverter* converter : converters.GetAll<ILegacyConverter>())
        {
            const std::string text = Parametres(*converter);
            const fs::path save = fs::path(Legacy()) / converter->GetOldProductName() / "save";
            for (int i = 0; i < kPresetsPerProduct; ++i)
            {
                // Ten sets of ten banks of ten sounds: preset 457 goes to Set4/Bank5/Sound457. The
                // name files of a set and a bank are written again with the same text for each
                // sound in them.
                const fs::path set = save / ("Set" + std::to_string(i / 100));
                const fs::path bank = set / ("Bank" + std::to_string(i / 10 % 10));
                const fs::path sound = bank / ("Sound" + std::to_string(i));
                Write(set / "NomPreset", "User Set " + std::to_string(i / 100) + "\n");
                Write(bank / "NomBanque", "Type " + std::to_string(i / 10 % 10) + "\n");
                Write(sound / "NomInstrument", "Preset " + std::to_string(i) + "\n");
                Write(sound / "Parametres", text);
                // The list holds the two files that belong to each sound, and DropFromCache works
                // through exactly these.
                mLegacyFiles.push_back((sound / "Parametres").string());
                mLegacyFiles.push_back((sound / "NomInstrument").string());
            }
        }
    }

    ~Tree()
    {
        // The error_code overload reports a failed removal instead of throwing, which would end
        // the program if it happened in a destructor.
        boost::system::error_code error;
        fs::remove_all(mRoot, error);
    }

    std::string Legacy() const { return (mRoot / "legacy").string(); }
    std::string Presets() const { return (mRoot / "Presets").string(); }
    std::string Resources() const { return (mRoot / "resources").string(); }

    // Drops the legacy files' pages from the page cache.
    void DropFromCache() const
    {
        for (const auto& path : mLegacyFiles)
        {
            // A file that cannot be opened is passed over. The sync comes before the advice
            // because the kernel does not discard pages that still wait to be written, and a
            // length of 0 means up to the end of the file.
            const int fd = ::open(path.c_str(), O_RDONLY);
            if (fd < 0)
                continue;
            ::fdatasync(fd);
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
    }

    // Empty product folders and no conversion record: every preset converts afresh.
    void ResetOutput(Converters& converters) const
    {
        // Takes the output of all products at once, so the product folders have to be created
        // again below.
        fs::remove_all(Presets());
        for (ILegacyConverter* converter : converters.GetAll<ILegacyConverter>())
            fs::create_directories(converter->GetProductFolder());
        // The record exists both in memory and as converted.csv. Both must go, or presets from the
        // previous iteration would still count as converted.
        GetConversionRecord().clear();
        fs::remove(Resources() + "/converted.csv");
    }

private:
    fs::path mRoot;
    std::vector<std::string> mLegacyFiles;
};

const Tree& GetTree()
{
    // Built on the first call and shared by every benchmark in the program, so the cost of writing
    // the files stays outside the timed sections. It is removed at program exit.
    static const Tree tree;
    return tree;
}

void BM_ScanAndConvert(benchmark::State& state, bool cold)
{
    const Tree& tree = GetTree();
    double scanSeconds = 0;
    double convertSeconds = 0;
    int converted = 0;
    for (auto _ : state)
    {
        // Declared before the engine, which works on pointers to these converters, so that they
        // are destroyed after it.
        Converters converters(tree.Legacy(), tree.Presets());
        tree.ResetOutput(converters);
        // Comes after the reset and directly before the engine, so that nothing but the scan
        // itself brings the files back into the cache.
        if (cold)
            tree.DropFromCache();
        ConversionEngine engine(converters.GetAll());

        const auto start = std::chrono::steady_clock::now();
        engine.Scan();
        const auto scanned = std::chrono::steady_clock::now();
        // Falls after the scan's time stamp, so it counts towards the conversion time.
        engine.ResetConversionStates();
        engine.Convert();
        const auto end = std::chrono::steady_clock::now();

        scanSeconds += std::chrono::duration<double>(scanned - start).count();
        convertSeconds += std::chrono::duration<double>(end - scanned).count();
        converted += engine.GetNbConvertedPresets();
        // Only the time from scan to end of conversion is handed over. The reset and the cache
        // drop of each iteration stay out of the result.
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["presets"] = converted / runs;
    state.counters["scan_ms"] = 1000.0 * scanSeconds / runs;
    state.counters["convert_s"] = convertSeconds / runs;
    // Both values are sums over the iterations and scanning is left out: 6,000 presets converted
    // in 3 s give 2,000 per second.
    state.counters["presets_per_s"] = converted / convertSeconds;
}

constexpr int kRecordLines = 2100000;
constexpr int kConvertedBesideTheRecord = 200;

/** The lines of other users' conversions, in the record's order: its text, written once. */
const std::string& LargeRecord()
{
    static const std::string text = [] {
        std::string record;
        // Each line is 94 bytes long, so 100 per line is enough to fill the string without a
        // reallocation, and the buffer of 160 is never exceeded.
        record.reserve(std::size_t(kRecordLines) * 100);
        char line[160];
        for (int n = 0; n < kRecordLines; ++n)
        {
            const int length = std::snprintf(line, sizeof line,
                                             "/home/user%02d/.local/share/Brivant/Presets/Product V3/User/Bank %04d/"
                                             "Preset %07d;%d\n",
                                             n / 100000, n / 1000 % 100, n, 1700000000 + n);
            record.append(line, static_cast<std::size_t>(length));
        }
        return record;
    }();
    return text;
}

void BM_ConvertBesideALargeRecord(benchmark::State& state)
{
    const Tree& tree = GetTree();
    // The text is generated before the loop and stays in memory, so it is part of the baseline and
    // not of the measured peak.
    const std::string& record = LargeRecord();
    int converted = 0;
    double peakMB = 0;
    for (auto _ : state)
    {
        {
            // Needed only to empty the output and create the product folders. The scope ends their
            // life before the baseline is taken.
            Converters converters(tree.Legacy(), tree.Presets());
            tree.ResetOutput(converters);
        }
        // Must follow the reset, which deletes this very file.
        Write(tree.Resources() + "/converted.csv", record);
        // Read before the peak is reset, so the peak can be compared with the process as it stood
        // just before the engine.
        const double before = StatusKilobytes("VmRSS");
        ResetPeak();
        const auto start = std::chrono::steady_clock::now();
        {
            // Constructed inside the timed section, because the time is meant to run from the
            // engine's start. This engine makes its own converters from the two folders.
            ConversionEngine engine(tree.Legacy(), tree.Presets());
            engine.Scan();
            // The first presets found, over every product that has any.
            int chosen = 0;
            // The counter runs on across converters, so entries 0 to 199 are selected and every
            // later one is explicitly deselected.
            for (IConverter* converter : engine.GetConverters())
                for (ConversionEntry& entry : converter->GetPresets())
                    entry.mSelected = chosen++ < kConvertedBesideTheRecord;
            engine.ResetConversionStates();
            engine.Convert();
            converted = engine.GetNbConvertedPresets() + engine.GetNbModifiedPresets();
        }
        // Taken after the scope has closed, so the engine's destruction is included in the time.
        const auto end = std::chrono::steady_clock::now();
        peakMB = (StatusKilobytes("VmHWM") - before) / 1024.0;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        GetConversionRecord().clear();
    }
    // The record comes to about 188 MB in units of 1024 * 1024 bytes. A peak of 376 MB would
    // therefore report a ratio of 2.
    const double recordMB = static_cast<double>(record.size()) / (1024.0 * 1024.0);
    state.counters["record_MB"] = recordMB;
    state.counters["converted"] = converted;
    state.counters["peak_MB"] = peakMB;
    state.counters["peak_per_record_size"] = peakMB / recordMB;
}
} // namespace

// UseManualTime makes the library use the times given to SetIterationTime. Without it the resets
// between runs would be counted.
BENCHMARK_CAPTURE(BM_ScanAndConvert, cold, true)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScanAndConvert, warm, false)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertBesideALargeRecord)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
