#include "presetfiles/FreeNameSearch.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace Brivant::JuceBrivantLib
{
FreeNameSearch::Candidates::Candidates(const std::vector<std::string>& firsts, std::string text)
    : mText(std::move(text))
{
    for (const std::string& first : firsts)
        if (std::find(mFirsts.begin(), mFirsts.end(), first) == mFirsts.end())
            mFirsts.push_back(first);
    for (const std::string& first : mFirsts)
    {
        mKey += first;
        mKey += '\0';
    }
    mKey += '\0';
    mKey += mText;
}

std::string FreeNameSearch::Candidates::operator[](std::size_t index) const
{
    if (index < mFirsts.size())
        return mFirsts[index];
    return mText + "_" + std::to_string(index - mFirsts.size() + 1);
}

FreeNameSearch::Progress& FreeNameSearch::ProgressOf(const std::string& key)
{
    const auto found = mProgress.find(key);
    if (found != mProgress.end())
        return found->second;
    Progress& progress = mProgress[key];
    if (mBase != nullptr)
    {
        const auto known = mBase->mProgress.find(key);
        if (known != mBase->mProgress.end())
            progress = known->second;
    }
    return progress;
}

FreeNameSearch::Found FreeNameSearch::Find(const std::string& folder, const Candidates& candidates,
                                           const std::vector<std::string>& marks, const Look& look)
{
    Progress& progress = ProgressOf(folder + '\0' + candidates.Key());
    for (;;)
    {
        // A candidate seen holding one of the marks comes before every candidate not looked at yet.
        std::set<std::size_t>* earliest = nullptr;
        for (const std::string& mark : marks)
        {
            const auto holding = progress.holding.find(mark);
            if (holding != progress.holding.end() && !holding->second.empty() &&
                (earliest == nullptr || *holding->second.begin() < *earliest->begin()))
                earliest = &holding->second;
        }
        if (earliest == nullptr)
            break;
        // Another preset may have taken it since: looked at again.
        const std::size_t index = *earliest->begin();
        const std::string name = candidates[index];
        const Place place = look(name);
        if (place.kind == Place::kFree)
            return {name, false};
        if (place.kind == Place::kHolds && std::find(marks.begin(), marks.end(), place.mark) != marks.end())
            return {name, true};
        earliest->erase(earliest->begin());
        if (place.kind == Place::kHolds)
            progress.holding[place.mark].insert(index);
    }

    for (;; ++progress.next)
    {
        const std::string name = candidates[progress.next];
        const Place place = look(name);
        if (place.kind == Place::kFree)
            return {name, false};
        if (place.kind != Place::kHolds)
            continue;
        progress.holding[place.mark].insert(progress.next);
        if (std::find(marks.begin(), marks.end(), place.mark) != marks.end())
        {
            ++progress.next;
            return {name, true};
        }
    }
}

std::string ContentMark(const std::string& content)
{
    // FNV-1a beside the library's own hash: two independent 64-bit values.
    std::uint64_t fnv = 14695981039346656037ull;
    for (const char c : content)
    {
        fnv ^= static_cast<unsigned char>(c);
        fnv *= 1099511628211ull;
    }
    return std::to_string(content.size()) + ":" + std::to_string(fnv) + ":" +
           std::to_string(std::hash<std::string>()(content));
}
} // namespace Brivant::JuceBrivantLib
