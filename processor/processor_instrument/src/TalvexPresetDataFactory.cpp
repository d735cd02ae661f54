/*
 * Walks an iterator once and stores the filter's value for each index it yields, in iteration
 * order, in a new heap record that passes to the caller.
 */
#include "TalvexPresetDataFactory.h"

#include "BrivantAudioFilter.h"

#include <algorithm>
#include <memory>

namespace Brivant
{
TalvexPresetDataFactory* TalvexPresetDataFactory::getInstance()
{
    static TalvexPresetDataFactory instance;
    return &instance;
}

TalvexPresetData* TalvexPresetDataFactory::create(BrivantAudioFilter& filter, TalvexParameterIterator& iterator) const
{
    auto data = std::make_unique<TalvexPresetData>();
    data->values.assign(std::size_t(std::max(iterator.GetCount(), 0)), 0.0f);
    iterator.Reset();
    for (std::size_t k = 1; iterator.Next(); ++k)
    {
        const float value = filter.getParameter(iterator.GetIndex());
        // An iterator may yield more items than its count announced; the vector then grows by one
        // entry per extra item.
        if (data->values.size() < k)
            data->values.resize(k, 0.0f);
        data->values[k - 1] = value;
    }
    return data.release();
}
} // namespace Brivant
