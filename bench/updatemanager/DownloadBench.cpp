// Installer download throughput from nginx on loopback (HTTPS), side by side with curl, and the
// MD5 check of the downloaded file.
#include <benchmark/benchmark.h>

#include <boost/filesystem.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include "updatemanager_servers/NginxServer.h"
#include "updatemanager_servers/Process.h"
#include "updatemanager_servers/TestCertificates.h"
#include "foundation/LogEngine.h"
#include "updatemanager/DownloaderBackgrounder.h"
#include "updatemanager/HttpClient.h"

using namespace Brivant::UpdateManager;

namespace
{
// Decimal megabytes, matching the division by 1e6 in Note: 200 MB in 0.5 s is 400 MB/s.
constexpr size_t kFileSize = 200u * 1000u * 1000u;

struct Setup
{
    boost::filesystem::path mFolder;
    Testing::TestCertificates mCertificates;
    std::unique_ptr<Testing::NginxServer> mNginx;
    std::string mUrl;
    std::string mOutput;
    std::string mChecksum;
    double mBest[4] = {0, 0, 0, 0}; // curl, client, worker, md5 in MB/s
};
// Benchmark functions receive only their State, so they reach the shared setup through this
// pointer. main sets it before anything runs, and it points at a local of main.
Setup* gSetup = nullptr;

// Keeps the fastest rate of a slot for the closing summary and hands the time to the library.
// Benchmarks registered with UseManualTime must report a time in each iteration, so every loop
// calls this once per pass.
void Note(int slot, benchmark::State& state, double seconds)
{
    const double rate = static_cast<double>(kFileSize) / 1e6 / seconds;
    if (rate > gSetup->mBest[slot])
        gSetup->mBest[slot] = rate;
    state.SetIterationTime(seconds);
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_CurlDownload(benchmark::State& state)
{
    for (auto _ : state)
    {
        boost::filesystem::remove(gSetup->mOutput);
        const auto start = std::chrono::steady_clock::now();
        // The timed span includes launching the curl process, a cost the in-process client does
        // not have.
        const int code = Testing::RunProgram({"/usr/bin/curl", "--silent", "--show-error", "--cacert",
                                              gSetup->mCertificates.mCaFile, "-o", gSetup->mOutput, gSetup->mUrl});
        Note(0, state, Seconds(start));
        if (code != 0)
            state.SkipWithError("curl failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_HttpClientDownload(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Needed before each pass because the stream below opens in append mode: a leftover file
        // would grow instead of being replaced. It runs before the clock starts.
        boost::filesystem::remove(gSetup->mOutput);
        const auto start = std::chrono::steady_clock::now();
        {
            // The inner scope closes the file and destroys the client before Note reads the clock,
            // so flushing the last bytes counts as download time.
            HttpClient client;
            std::ofstream out(gSetup->mOutput, std::ios::binary | std::ios::app);
            client.Setup(gSetup->mUrl);
            // A read of 0 bytes also ends the loop, so a stalled transfer cannot spin here; the
            // result checked afterwards tells completion from failure.
            while (client.HasBytesToRead())
                if (client.Read(out) == 0)
                    break;
            if (client.GetResult() != HttpClient::kResultComplete)
                state.SkipWithError("download failed");
        }
        Note(1, state, Seconds(start));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_WorkerDownloadWithChecks(benchmark::State& state)
{
    // One worker serves all passes, so its construction is not part of the measured time.
    DownloaderBackgrounder worker("bench");
    for (auto _ : state)
    {
        boost::filesystem::remove(gSetup->mOutput);
        const auto start = std::chrono::steady_clock::now();
        worker.StartDownload({gSetup->mUrl, gSetup->mOutput, gSetup->mChecksum, static_cast<int64_t>(kFileSize), 0});
        // Polling in sleeps of at least 1 ms can overshoot the real end by about that much, some
        // 0.2 % of a 0.5 s download.
        while (!worker.HasStopped())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Note(2, state, Seconds(start));
        // Stopping alone does not mean success; only the kDownloaded state is accepted.
        if (worker.mState.load() != DownloaderBackgrounder::kDownloaded)
            state.SkipWithError("download not verified");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_Md5Check(benchmark::State& state)
{
    // Hashes the served original rather than the download, so this benchmark also works when run
    // alone through a filter.
    const boost::filesystem::path file = gSetup->mFolder / "www" / "big.bin";
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(Check::ComputeChecksum(file));
        Note(3, state, Seconds(start));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

// Iteration counts are fixed because each pass moves the whole file: three passes are already 600
// MB. Manual time keeps the file removal out of the results.
BENCHMARK(BM_CurlDownload)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HttpClientDownload)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkerDownloadWithChecks)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Md5Check)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// Builds everything the benchmarks read, in dependency order: folder, certificates, served file,
// checksum, then the server. Returns false at the first step that fails, leaving the later fields
// empty; main cleans up in both cases.
bool Prepare(Setup& setup)
{
    // mkdtemp replaces the trailing X characters in place, so this must be a writable array.
    char pattern[] = "/tmp/bench-download-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return false;
    setup.mFolder = pattern;
    boost::filesystem::create_directories(setup.mFolder / "www");
    // The worker marks the files it creates in the data folder: the bench's own, not the user's.
    setenv("XDG_DATA_HOME", (setup.mFolder / "data").c_str(), 1);
    if (!Testing::TestCertificates::MakeIn(setup.mFolder.string(), setup.mCertificates))
        return false;
    {
        // The scope closes the stream before the checksum is computed; otherwise buffered bytes
        // could be missing from the hash.
        std::ofstream out((setup.mFolder / "www" / "big.bin").string(), std::ios::binary);
        std::vector<uint32_t> block(1 << 16);
        uint32_t value = 12345;
        // Writes 262,144-byte blocks and trims the last one: 762 full blocks make 199,753,728
        // bytes, and the 763rd adds the remaining 246,272.
        for (size_t written = 0; written < kFileSize; written += block.size() * 4)
        {
            // Unsigned arithmetic wraps by definition, and the fixed start value gives the same
            // file on each run. The value carries over between blocks, so the sequence continues
            // instead of restarting.
            for (auto& word : block)
                word = value = value * 1664525u + 1013904223u;
            out.write(reinterpret_cast<const char*>(block.data()),
                      static_cast<std::streamsize>(std::min(block.size() * 4, kFileSize - written)));
        }
    }
    setup.mChecksum = Check::ComputeChecksum(setup.mFolder / "www" / "big.bin");
    setup.mOutput = (setup.mFolder / "download.bin").string();
    setup.mNginx = std::make_unique<Testing::NginxServer>((setup.mFolder / "www").string(),
                                                          (setup.mFolder / "nginx").string(),
                                                          setup.mCertificates.mServerCert, setup.mCertificates.mServerKey);
    setup.mUrl = setup.mNginx->Url("/big.bin");
    // A static setting, made here so that it is in place before the first HttpClient connects to
    // the server with the bench's own certificate.
    HttpClient::SetCaFile(setup.mCertificates.mCaFile);
    return setup.mNginx->IsRunning();
}
} // namespace

int main(int argc, char** argv)
{
    for (const char* category : {"web", "download"})
        CSingleton<CLog>::getInstance()->SetCategoryLevel(category, kLogError);
    Setup setup;
    gSetup = &setup;
    const bool ready = Prepare(setup);
    if (ready)
    {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        // A slot whose benchmark was filtered out stays 0; the test on the curl slot avoids
        // dividing by it.
        std::printf("\nBest throughput (MB/s): curl %.0f, HttpClient %.0f (%.0f %% of curl), worker with checks %.0f, "
                    "MD5 check %.0f\n",
                    setup.mBest[0], setup.mBest[1], setup.mBest[0] > 0 ? 100.0 * setup.mBest[1] / setup.mBest[0] : 0.0,
                    setup.mBest[2], setup.mBest[3]);
    }
    else
    {
        std::fprintf(stderr, "could not prepare the loopback server in %s\n", setup.mFolder.c_str());
    }
    // The server goes first because its working folder lies inside the one removed next. Resetting
    // is harmless when Prepare failed before creating it.
    setup.mNginx.reset();
    boost::system::error_code error;
    // The error_code overload reports a failed removal without throwing, so cleanup does not
    // change the exit code.
    boost::filesystem::remove_all(setup.mFolder, error);
    return ready ? 0 : 1;
}
