/*
 * Puts the paths of coming preset saves into the conversion record, and the record into its file,
 * before the presets themselves are written. Within a Run, Reserve holds the lines of a batch and
 * writes once, BeforeSave checks or renews a single reservation, and AfterSave keeps its lines or
 * takes them back. Reservations map a save path to its optional scan path, while the held lines
 * remember the stamps each path had before, so that a reservation can be undone. EndProduct drops
 * what is left and writes the record if its file is behind.
 */
#include "RecordWriteAhead.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <utility>

#include "conversion/IConverter.h"
#include "foundation/Log.h"

namespace Brivant
{
namespace
{
// The fewest presets reserved at once.
constexpr std::size_t kSmallestBatch = 256;
} // namespace

RecordWriteAhead& GetRecordWriteAhead()
{
    static RecordWriteAhead writeAhead;
    return writeAhead;
}

RecordWriteAhead::Run::Run()
{
    RecordWriteAhead& writeAhead = GetRecordWriteAhead();
    // One run at a time: the first to end would leave the other idle.
    assert(!writeAhead.mActive);
    writeAhead.mActive = true;
    // The record may hold what an earlier run could not write.
    writeAhead.mFileCurrent = !HasUnwrittenRecordChanges();
    writeAhead.mFailureLogged = false;
    writeAhead.mBroken = false;
    writeAhead.mFailureReason.clear();
    RestartRecordLockWait();
}

RecordWriteAhead::Run::~Run()
{
    RecordWriteAhead& writeAhead = GetRecordWriteAhead();
    writeAhead.TakeBackAll();
    writeAhead.mLines.clear();
    writeAhead.mActive = false;
}

std::size_t RecordWriteAhead::GetBatchSize() const
{
    // Grows with the record, so that a long record is written less often per preset: 2000 lines
    // give batches of 1000, and up to 513 lines give 256.
    return std::max(kSmallestBatch, GetConvertedCsvLineCount() / 2);
}

bool RecordWriteAhead::Reserve(const std::vector<Save>& saves, std::uint64_t timestamp)
{
    if (!mActive || saves.empty())
        return true;
    if (mBroken)
        return false;
    for (const Save& save : saves)
    {
        // A path reserved again takes the lines of its new reservation.
        TakeBack(save.path);
        Hold(save.path, timestamp);
        if (!save.scanPath.empty())
            Hold(save.scanPath, timestamp);
        mReservations.emplace(save.path, save.scanPath);
    }
    if (Write())
        return true;
    // No preset is saved from now on: none stays reserved.
    TakeBackAll();
    return false;
}

bool RecordWriteAhead::BeforeSave(const Save& save, std::uint64_t timestamp)
{
    if (!mActive)
        return true;
    if (mBroken)
        return false;
    const ConversionRecord& record = GetConversionRecord();
    const auto listed = [&](const std::string& path) {
        const auto line = record.find(path);
        return line != record.end() && line->second == timestamp;
    };
    const auto reservation = mReservations.find(save.path);
    // The save may have found another free name than the one planned, or its lines may have
    // changed since; it then gets a reservation and a write of its own.
    if (reservation != mReservations.end() && reservation->second == save.scanPath && listed(save.path) &&
        (save.scanPath.empty() || listed(save.scanPath)))
        return true;
    return Reserve({save}, timestamp);
}

void RecordWriteAhead::AfterSave(const std::string& path, bool saved)
{
    const auto reservation = mReservations.find(path);
    if (reservation == mReservations.end())
        return;
    if (saved)
    {
        Keep(path);
        if (!reservation->second.empty())
            Keep(reservation->second);
        mReservations.erase(reservation);
    }
    else
    {
        // The record file lists a failed preset until its next write; its path holds no file of this run.
        TakeBack(path);
    }
}

bool RecordWriteAhead::ProvedBefore(const std::string& path, std::uint64_t timestamp) const
{
    const auto held = mLines.find(path);
    if (held == mLines.end())
        return RecordProves(path, timestamp);
    // While a path is held, its record lines include the stamp of a save still to come, which
    // proves nothing about the file there now. Only the stamps from before the hold count.
    const std::vector<std::uint64_t>& previous = held->second.previous;
    return std::find(previous.begin(), previous.end(), timestamp) != previous.end();
}

void RecordWriteAhead::KeepEarlierConversion(const std::string& own, const std::string& path,
                                             std::uint64_t timestamp, const std::vector<std::uint64_t>& ownLines)
{
    // Taken back before the new stamps are set, since releasing the lines later would put the old
    // stamps over them.
    for (auto reservation = mReservations.begin(); reservation != mReservations.end(); ++reservation)
    {
        if (reservation->first == own || reservation->second == own)
        {
            TakeBack(reservation->first);
            // TakeBack erased the entry under the iterator, so the loop cannot go on.
            break;
        }
    }
    SetRecordStamps(path, own == path ? ownLines : std::vector<std::uint64_t>{timestamp});
    Keep(path);
    if (own != path)
    {
        SetRecordStamps(own, ownLines);
        Keep(own);
    }
    mFileCurrent = false;
}

void RecordWriteAhead::EndProduct()
{
    if (!mActive)
        return;
    // Comes before the write, so that the file does not go on listing presets that were not saved.
    TakeBackAll();
    if (!mFileCurrent)
        Write();
}

void RecordWriteAhead::Hold(const std::string& path, std::uint64_t timestamp)
{
    const auto [line, added] = mLines.try_emplace(path);
    // Read on the first hold only; a later one would take a reserved stamp for an earlier one.
    // With stamps {100} and two saves at 200 sharing the path, both holds set {100, 200}, and
    // {100} returns when the second is released.
    if (added)
        line->second.previous = GetRecordStamps(path);
    std::vector<std::uint64_t> stamps = line->second.previous;
    stamps.push_back(timestamp);
    SetRecordStamps(path, stamps);
    ++line->second.holders;
}

void RecordWriteAhead::Release(const std::string& path)
{
    const auto line = mLines.find(path);
    if (line == mLines.end())
        return;
    assert(line->second.holders > 0);
    if (--line->second.holders > 0)
        return;
    // The file may still list the reserved stamp, so EndProduct has to write again.
    mFileCurrent = false;
    SetRecordStamps(path, line->second.previous);
    mLines.erase(line);
}

void RecordWriteAhead::Keep(const std::string& path)
{
    // A reservation that holds it still and is taken back later then finds nothing to give back.
    mLines.erase(path);
}

void RecordWriteAhead::TakeBack(const std::string& path)
{
    const auto reservation = mReservations.find(path);
    if (reservation == mReservations.end())
        return;
    Release(path);
    if (!reservation->second.empty())
        Release(reservation->second);
    // Erased last: TakeBackAll passes this entry's own key as path, which ends with the entry.
    mReservations.erase(reservation);
}

void RecordWriteAhead::TakeBackAll()
{
    while (!mReservations.empty())
        TakeBack(mReservations.begin()->first);
}

bool RecordWriteAhead::Write()
{
    try
    {
        WriteConvertedCsv();
        mFileCurrent = true;
        mFailureLogged = false;
        return true;
    }
    catch (const std::exception& error)
    {
        mFileCurrent = false;
        if (!mFailureLogged)
            BrivantLog("preset", kLogError, "Failed to write CSV with error : ", error.what());
        mFailureLogged = true;
        if (!mBroken)
        {
            // A later write that succeeds does not clear this; the next Run does.
            mBroken = true;
            mFailureReason = GetSystemReason(error);
            BrivantLog("preset", kLogError,
                       "The conversion record cannot list the presets to save: no further preset is saved");
        }
        return false;
    }
}
} // namespace Brivant
