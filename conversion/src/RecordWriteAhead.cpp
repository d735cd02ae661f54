#include "conversion/RecordWriteAhead.h"

#include <algorithm>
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
    writeAhead.mActive = true;
    // The record may hold what an earlier run could not write.
    writeAhead.mFileCurrent = false;
    writeAhead.mFailureLogged = false;
}

RecordWriteAhead::Run::~Run()
{
    RecordWriteAhead& writeAhead = GetRecordWriteAhead();
    writeAhead.TakeBackAll();
    writeAhead.mActive = false;
}

std::size_t RecordWriteAhead::GetBatchSize() const
{
    return std::max(kSmallestBatch, GetConversionRecord().size() / 2);
}

void RecordWriteAhead::Reserve(const std::vector<std::string>& paths, std::uint64_t timestamp)
{
    if (!mActive || paths.empty())
        return;
    ConversionRecord& record = GetConversionRecord();
    for (const std::string& path : paths)
    {
        auto [line, added] = record.try_emplace(path, timestamp);
        std::optional<std::uint64_t> previous;
        if (!added)
            previous = std::exchange(line->second, timestamp);
        // A path reserved twice keeps the line it had before the first reservation.
        mReservations.try_emplace(path, previous);
    }
    Write();
}

void RecordWriteAhead::BeforeSave(const std::string& path, std::uint64_t timestamp)
{
    if (!mActive)
        return;
    const ConversionRecord& record = GetConversionRecord();
    const auto line = record.find(path);
    if (mReservations.count(path) != 0 && line != record.end() && line->second == timestamp)
        return;
    Reserve({path}, timestamp);
}

void RecordWriteAhead::AfterSave(const std::string& path, bool saved)
{
    const auto reservation = mReservations.find(path);
    if (reservation == mReservations.end())
        return;
    // The record file lists a failed preset until its next write; its path holds no file of this run.
    if (!saved)
        TakeBack(*reservation);
    mReservations.erase(reservation);
}

void RecordWriteAhead::EndProduct()
{
    if (!mActive)
        return;
    TakeBackAll();
    if (!mFileCurrent)
        Write();
}

void RecordWriteAhead::TakeBack(const Reservations::value_type& reservation)
{
    const auto& [path, previous] = reservation;
    mFileCurrent = false;
    if (previous)
        GetConversionRecord()[path] = *previous;
    else
        GetConversionRecord().erase(path);
}

void RecordWriteAhead::TakeBackAll()
{
    for (const auto& reservation : mReservations)
        TakeBack(reservation);
    mReservations.clear();
}

void RecordWriteAhead::Write()
{
    try
    {
        WriteConvertedCsv();
        mFileCurrent = true;
        mFailureLogged = false;
    }
    catch (const std::exception& error)
    {
        mFileCurrent = false;
        // The presets are still saved; the end of the run writes the record again and reports it.
        if (!mFailureLogged)
            BrivantLog("preset", kLogError, "Failed to write CSV with error : ", error.what());
        mFailureLogged = true;
    }
}
} // namespace Brivant
