/*
 * Makes files that a reader of outside files must refuse, tells the refusal expected for them, and
 * guards the tests that read them. MakeHostileFiles builds a whole set in one folder, while
 * MakeHostileFileAt puts one kind at a given path, with HostileRefusal and RunAsReaderOf as its
 * partners. RunGuarded and PeakGrowthBytes watch the memory of the process while a body runs. Both
 * rest on HeldBytes or /proc/self/status: the resident size in a plain build, counted heap bytes
 * under a sanitizer.
 */
#include "testmain/HostileFiles.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

#include "testmain/Unprivileged.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BRIVANT_HEAP_COUNTED 1
// The sanitizers' allocator interface (their header is not installed with GCC).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                              void (*)(const volatile void*));
int __sanitizer_get_ownership(const volatile void*);
std::size_t __sanitizer_get_allocated_size(const volatile void*);
}
#endif

namespace Brivant::Testing
{
namespace
{
namespace fs = boost::filesystem;

/** "../" once for each folder that path lies in, back up to "/". */
std::string UpToRoot(const fs::path& folder)
{
    std::string up;
    for (const fs::path& part : folder.relative_path())
        if (!part.empty() && part != ".")
            up += "../";
    return up;
}

bool MakeSocket(const std::string& path)
{
    sockaddr_un address{};
    // The name needs room for its closing null, so a path as long as sun_path is already too long;
    // cutting it short would make the socket elsewhere.
    if (path.size() >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (descriptor < 0)
        return false;
    const bool bound = ::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(descriptor); // the socket's file stays
    return bound;
}

#if defined(BRIVANT_HEAP_COUNTED)
// Under a sanitizer the resident size says little: what is freed stays in its quarantine for a
// while, and its shadow memory grows with every allocation. What the code holds is counted
// instead: every block allocated and freed since the hooks went in, and the highest that reached.
std::atomic<long long> sHeldBytes{0};
std::atomic<long long> sPeakBytes{0};

// Called by the allocator for each block, so it uses atomics only and must not allocate itself.
void CountAllocation(const volatile void* block, std::size_t size)
{
    if (block == nullptr)
        return;
    const long long held = sHeldBytes.fetch_add(static_cast<long long>(size), std::memory_order_relaxed) +
                           static_cast<long long>(size);
    long long peak = sPeakBytes.load(std::memory_order_relaxed);
    // A failed exchange loads the present peak into peak, so the loop ends when this thread has
    // stored its value or another has stored one at least as high.
    while (held > peak && !sPeakBytes.compare_exchange_weak(peak, held, std::memory_order_relaxed))
    {
    }
}

void CountFree(const volatile void* block)
{
    // The size is asked from the allocator, as the hook is given only the address; a block the
    // allocator does not own is left out.
    if (block != nullptr && __sanitizer_get_ownership(block) != 0)
        sHeldBytes.fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(block)), std::memory_order_relaxed);
}

/** The heap bytes held now, relative to when counting began (installed at the first call). */
long long HeldBytes()
{
    // A static local is initialised once, even with several threads, so the hooks go in a single
    // time. Callers take a first reading before the body they measure, which starts the counting.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&CountAllocation, &CountFree) != 0;
    (void)installed;
    return sHeldBytes.load(std::memory_order_relaxed);
}
#else
/** A field of /proc/self/status in bytes ("VmRSS", "VmHWM"), or -1. */
long long StatusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::atoll(line.c_str() + prefix.size()) * 1024;
    return -1;
}

/** The resident bytes of the process. */
long long HeldBytes()
{
    return StatusBytes("VmRSS");
}
#endif
} // namespace

// Expects a folder without these entries, since create_symlink throws when its name is taken. The
// relative names hold only for a reader whose current folder is this one: from "/tmp/t",
// "../../dev/zero" is the device.
std::vector<HostileFile> MakeHostileFiles(const fs::path& folder, std::size_t maxBytes, const std::string& maxBytesText)
{
    const std::string up = UpToRoot(folder);
    const auto at = [&folder](const std::string& name) { return (folder / name).string(); };
    const std::string device = "Not a regular file (a character device) ";
    std::vector<HostileFile> files = {
        {"/dev/zero", "/dev/zero", up + "dev/zero", device},
        {"/dev/urandom", "/dev/urandom", up + "dev/urandom", device},
        {"/dev/zero through ../", at(up + "dev/zero"), up + "dev/zero", device},
        {"a link to /dev/zero", at("zero-link"), "zero-link", device},
        {"a fifo that no one writes", at("fifo"), "fifo", "Not a regular file (a fifo) "},
        {"a link to the fifo", at("fifo-link"), "fifo-link", "Not a regular file (a fifo) "},
        {"a socket", at("socket"), "socket", "Not a regular file (a socket) "},
        {"a folder", at("folder"), "folder", "Not a regular file (a folder) "},
        {"a sparse file past the bound", at("sparse"), "sparse", "More than " + maxBytesText + " in "},
    };
    // Makes the outer folder too when it is missing, so it has to come before the other entries.
    fs::create_directories(folder / "folder");
    fs::create_symlink("/dev/zero", folder / "zero-link");
    ::mkfifo(at("fifo").c_str(), 0600);
    // The target is relative to the link's own folder, so it finds the fifo wherever folder lies.
    fs::create_symlink("fifo", folder / "fifo-link");
    if (!MakeSocket(at("socket")))
        std::fprintf(stderr, "MakeHostileFiles: cannot make a socket at %s\n", at("socket").c_str());
    { std::ofstream(at("sparse")); }
    // One byte past the bound is the smallest size to be refused: 67108865 for 64 MiB. Growing a
    // file by truncate writes no data, so it takes hardly any disk space.
    if (::truncate(at("sparse").c_str(), static_cast<off_t>(maxBytes) + 1) != 0)
        std::fprintf(stderr, "MakeHostileFiles: cannot size %s\n", at("sparse").c_str());
    return files;
}

const std::vector<HostileKindCase>& HostileKinds()
{
    static const std::vector<HostileKindCase> kinds = {
        {"a fifo that no one writes", HostileKind::kFifo},
        {"a link to /dev/zero", HostileKind::kDeviceLink},
        {"a sparse file of 2 GB", HostileKind::kSparse},
        {"a folder", HostileKind::kFolder},
        {"a file its user may not read", HostileKind::kUnreadable},
    };
    return kinds;
}

void MakeHostileFileAt(const std::string& path, HostileKind kind)
{
    fs::create_directories(fs::path(path).parent_path());
    // The calls below fail or report nothing made when the path is taken. A link is removed
    // itself, not what it leads to. The unreadable kind keeps the file, as it needs one that is
    // already there.
    if (kind != HostileKind::kUnreadable)
        fs::remove_all(path);
    bool made = false;
    switch (kind)
    {
    case HostileKind::kFifo:
        made = ::mkfifo(path.c_str(), 0644) == 0;
        break;
    case HostileKind::kDeviceLink:
        made = ::symlink("/dev/zero", path.c_str()) == 0;
        break;
    case HostileKind::kSparse:
        {
            // Creates the empty file, closed again at the end of the statement, because truncate
            // needs one that exists.
            std::ofstream(path.c_str());
            made = ::truncate(path.c_str(), off_t(2) << 30) == 0;
        }
        break;
    case HostileKind::kFolder:
        made = fs::create_directories(path);
        break;
    case HostileKind::kUnreadable:
        made = fs::is_regular_file(path) && ::chmod(path.c_str(), 0000) == 0;
        break;
    }
    // ADD_FAILURE marks the test as failed but lets it run on, so the caller still gets control
    // back.
    if (!made)
        ADD_FAILURE() << "MakeHostileFileAt: cannot make " << path;
}

// The wording has to stay equal to the reader's own messages and to the refusals in
// MakeHostileFiles. Only the unreadable kind carries the system's reason after the path.
std::string HostileRefusal(HostileKind kind, const std::string& path, const std::string& maxBytesText)
{
    switch (kind)
    {
    case HostileKind::kFifo:
        return "Not a regular file (a fifo) " + path;
    case HostileKind::kDeviceLink:
        return "Not a regular file (a character device) " + path;
    case HostileKind::kSparse:
        return "More than " + maxBytesText + " in " + path;
    case HostileKind::kFolder:
        return "Not a regular file (a folder) " + path;
    case HostileKind::kUnreadable:
        return "Cannot read " + path + " : Permission denied";
    }
    return {};
}

std::optional<std::string> RunAsReaderOf(HostileKind kind, const std::function<std::string()>& body)
{
    // Missing rights do not stop root, so this kind needs another user to show the refusal. Where
    // the body runs in a child, only its returned text comes back; changes it makes to variables
    // are lost.
    if (kind == HostileKind::kUnreadable)
        return RunUnprivileged(body);
    return body();
}

// The body runs on the calling thread while a second thread checks time and memory every 5 ms. The
// growth is that of the whole process, so memory taken by other threads meanwhile counts as well.
void RunGuarded(const std::string& what, const std::function<void()>& body, std::chrono::seconds limit,
                std::size_t maxGrowthBytes)
{
    const long long before = HeldBytes();
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread watchdog([&] {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        std::unique_lock<std::mutex> lock(mutex);
        while (!done)
        {
            // Often enough that a reader doubling a buffer cannot go far past the bound unseen.
            if (ended.wait_for(lock, std::chrono::milliseconds(5), [&] { return done; }))
                break;
            const long long now = HeldBytes();
            const bool late = std::chrono::steady_clock::now() > deadline;
            // An unknown resident size is -1 and switches this check off, leaving the time limit
            // alone.
            const bool grown = before >= 0 && now >= 0 && now - before > static_cast<long long>(maxGrowthBytes);
            if (late || grown)
            {
                std::fprintf(stderr, "%s: %s; the test is stopped\n", what.c_str(),
                             late ? "did not end in time" : "took memory without bound");
                std::fflush(stderr);
                // A body stuck in a read cannot be stopped from outside, so the whole process
                // ends. _Exit runs no destructors or exit handlers, which could wait for that
                // body; temporary files therefore stay behind.
                std::_Exit(1);
            }
        }
    });
    const auto finish = [&] {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Set under the mutex, so the change cannot fall between the watchdog's test of done
            // and its sleep, where the wake-up would be missed.
            done = true;
        }
        ended.notify_all();
        watchdog.join();
    };
    try
    {
        body();
    }
    catch (...)
    {
        // The watchdog must be joined on this way out too: destroying a joinable std::thread ends
        // the program, and the thread uses locals of this function.
        finish();
        throw;
    }
    finish();
}

long long PeakGrowthBytes(const std::function<void()>& body)
{
#if defined(BRIVANT_HEAP_COUNTED)
    const long long before = HeldBytes();
    // Lowers the peak to the present level, so that earlier and higher use does not count. There
    // is one peak for the process, so two measurements must not overlap.
    sPeakBytes.store(before, std::memory_order_relaxed);
    body();
    return sPeakBytes.load(std::memory_order_relaxed) - before;
#else
    const long long before = StatusBytes("VmRSS");
    // "5" resets the peak to the present size.
    bool reset = false;
    {
        std::ofstream clear("/proc/self/clear_refs");
        // The flush sends the write to the kernel at once, so that a refusal shows in the stream's
        // state before body starts.
        reset = clear && (clear << "5").flush().good();
    }
    body();
    const long long peak = StatusBytes("VmHWM");
    // Without the reset the peak could stem from before body, so the answer is then -1. A start at
    // 100 MiB and a peak of 160 MiB give 60 MiB, even if body has freed it all again.
    return reset && before >= 0 && peak >= 0 ? peak - before : -1;
#endif
}
} // namespace Brivant::Testing
