#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "presets/browser/CataloguePlaylists.h"
#include "presets/browser/CatalogueRecords.h"
#include "catalogue/PresetDatabaseModel.h"

namespace Brivant::JuceBrivantLib
{
/**
    The rebuild of the catalogue from the preset folders: the claim that keeps two programs from
    rebuilding one catalogue at once (the Status row "DBUpdate", renewed while the rebuild runs),
    the walk that records new and changed preset files and removes the missing ones, the playlists
    brought to the playlist file (which the rebuild only reads), and the update counter that tells
    other programs of a change. It runs at once, or on a background task that the controller's
    timer polls and collects; between rebuilds the timer's polls bring the playlists to the file
    when another program changed it.

    Threads: created, started, polled, stopped and destroyed on the message thread. The walk runs
    on the rebuild task (std::async) when started in the background, on the message thread
    otherwise; the public walk steps may be called on either. Which thread touches each member is
    said beside it. Neither copied nor moved.
*/
class CatalogueRebuild
{
public:
    /** The files the catalogue knows: file path -> (time_last_save as text, key). */
    using KnownFiles = std::map<std::string, std::pair<std::string, std::string>>;

    /** What the rebuild at the catalogue's opening did. */
    enum class Start
    {
        /** Rebuilt at once. */
        Finished,
        /** Another program holds a fresh claim: nothing rebuilt. */
        ClaimedElsewhere,
        /** Running on the background task. */
        InBackground
    };

    /** What one tick of the controller's rebuild timer found. */
    enum class Tick
    {
        Nothing,
        /** The background task ended and was collected: the lists are read again. */
        TaskEnded,
        /** The background task recorded presets and waits until the lists are read again (ReloadDone). */
        ReloadNeeded,
        /** Another program changed the catalogue (its update counter moved). */
        CounterChanged,
        /** The playlist file changed (another program's change): the catalogue's playlists follow it. */
        PlaylistsFollowed,
        /** The program that held the claim is gone: this one rebuilds in its place, in the background. */
        TakenOver
    };

    /** records and playlists take the walk's writes; all three outlive the rebuild. */
    CatalogueRebuild(PresetDatabaseModel& model, CatalogueRecords& records, CataloguePlaylists& playlists);
    /** Stops and waits for a background task. */
    ~CatalogueRebuild();
    CatalogueRebuild(const CatalogueRebuild&) = delete;
    CatalogueRebuild& operator=(const CatalogueRebuild&) = delete;

    /** Sets the playlist file up, claims the catalogue and, unless another program holds it, rebuilds it. */
    Start Begin(bool asynchronous);
    /** Collects an ended background task, or tells what the lists need; message thread. */
    Tick Poll();
    /** The lists were read again after ReloadNeeded or TaskEnded: the background task goes on. */
    void ReloadDone() { mReloadNeeded.exchange(false); }
    /** Asks a background task to stop and waits for it. */
    void Stop();
    /** True unless a background rebuild runs (from its start until Poll or Stop collects it); any thread. */
    bool IsIdle() const { return !mPending.load(); }

    /** How long a claim holds off other programs without being renewed. */
    static constexpr std::uint64_t kClaimLifetimeSeconds = 120;
    /** How often a running rebuild renews its claim. */
    static constexpr std::uint64_t kClaimRenewalSeconds = 10;

    /**
        What the rebuild asks of the system where a slow disk makes it wait: whether a recorded
        preset's file is still there, and the steady clock that spaces the claim's renewals. A test
        gives others to act as a slow disk.
    */
    struct SystemCalls
    {
        /** True unless the file at path is gone (a status query; one that fails counts as gone). */
        bool (*presetFileIsThere)(const std::string& path);
        std::chrono::steady_clock::time_point (*now)();
    };
    /** The system's own calls. */
    static SystemCalls SystemsOwnCalls();
    /** Makes calls the ones of every later rebuild of the process; returns the ones before. */
    static SystemCalls SetSystemCalls(const SystemCalls& calls);

    /** Decides on a claim inside its transaction from the previous value and time; a result code. */
    using ClaimDecision = std::function<std::int32_t(const std::string& previous, std::uint64_t previousTimestamp)>;
    /**
        Reads the Status row name and writes value into it, in one write transaction between two
        checkpoints, with decide (when given) run inside it; value then holds the previous value.
        The first result that is not 0.
    */
    std::int32_t ClaimUpdateStatus(const std::string& name, std::string& value, std::uint64_t& previousTimestamp,
                                   int checkpointMode, const ClaimDecision& decide = {});
    /** The whole walk: missing presets removed, playlists reconciled, every instrument folder, the claim released. */
    void CompleteUpdate(bool synchronous);
    /** Records the new and changed files three levels below an instrument folder (bank kind, bank, preset). */
    void ProcessFolder(const std::string& folder, bool synchronous, const KnownFiles& knownFiles);
    /** Deletes the rows of the served instruments' presets whose files are gone, then the unused names. */
    void RemoveMissingPresets(bool synchronous);
    /** Raises the Status row "UpdateCounter" (a missing or unreadable one restarts at 0). */
    void IncrementUpdateCounter();
    /** Releases the claim and resets the update counter. */
    void Finish();

private:
    /**
        Writes this program's claim (the Status row "DBUpdate" at "1"); false when the row could not
        be read or written, or held a claim (any value but "0") younger than the claim's lifetime.
    */
    bool Claim();
    /** Writes a Status row in the connection's write turn. */
    void WriteStatus(const std::string& name, const std::string& value);
    /** Starts CompleteUpdate on the background task. */
    void StartTask();
    void CollectTask();
    /**
        While another program holds the claim: waits for its rebuild to end, and rebuilds in its
        place once it is gone (its process ended) or has left its claim unrenewed past its lifetime.
    */
    Tick CheckOtherRebuild();
    /**
        Renews this program's claim when kClaimRenewalSeconds have passed since the last renewal,
        while the claim still names it; the walk calls it as it goes.
    */
    void RenewClaimIfDue();
    /** ProcessFolder of each instrument folder; the playlists follow the file as presets are recorded. */
    void WalkInstrumentFolders(bool synchronous, const KnownFiles& knownFiles, bool followPlaylists);

    // Set on construction and used on both threads; the objects themselves say how they share.
    PresetDatabaseModel& mModel;
    CatalogueRecords& mRecords;
    CataloguePlaylists& mPlaylists;
    /** The background task: started, polled, collected and waited for on the message thread only. */
    std::future<void> mTask;
    /** Set on the message thread before the task starts, cleared there once it is collected; read on both. */
    std::atomic<bool> mPending{false};
    /** Set on the message thread to end the task early; read by the walk. */
    std::atomic<bool> mStop{false};
    /** Set by the walk once a folder recorded presets, cleared on the message thread once the lists are read again. */
    std::atomic<bool> mReloadNeeded{false};
    /** The update counter that the last poll saw; the message thread only. */
    std::string mLastUpdateCounter = "0";
    /** Another program held the claim at the start; the message thread only. */
    bool mAwaitingOtherRebuild = false;
    /** Whether the rebuild runs on the background task; set at Begin, the message thread only. */
    bool mAsynchronous = false;
    /** What the running walk could not record: presets, and whether another batch failed; the walk only. */
    std::size_t mUnrecorded = 0;
    bool mIncomplete = false;
    /** How often the walk tries each batch: once only after one failed for good; the walk only. */
    static constexpr int kBatchAttempts = 5;
    int mBatchAttempts = kBatchAttempts;
    /** The walk recorded presets since the playlists last followed the file; the walk only. */
    bool mRecordedSinceFollow = false;
    /** This process as the claim names it; set when it claims. */
    std::string mIdentity;
    /** When the walk renewed the claim last; the walk only. */
    std::chrono::steady_clock::time_point mRenewed;
};
} // namespace Brivant::JuceBrivantLib
