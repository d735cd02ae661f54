#pragma once
// Snapshots of the instrument's parameter values.

#include <vector>

namespace Brivant
{
class BrivantAudioFilter;

/** Yields parameter indices. */
class TalvexParameterIterator
{
public:
    virtual ~TalvexParameterIterator() = default;
    /** Goes back before the first parameter. */
    virtual void Reset() = 0;
    /** Advances to the next parameter (the first after Reset); false when there is none. */
    virtual bool Next() = 0;
    /** The parameter index at the current position. */
    virtual int GetIndex() = 0;
    /** How many parameters the iterator will yield. */
    virtual int GetCount() = 0;
};

/** Parameter values in iteration order. */
struct TalvexPresetData
{
    std::vector<float> values;
};

/** Reads the values of the parameters an iterator yields. */
class TalvexPresetDataFactory
{
public:
    /** The process-wide instance. */
    static TalvexPresetDataFactory* getInstance();

    /**
        A new record (owned by the caller) with one value per item the iterator yields, read with
        the filter's getParameter; at least GetCount entries, the ones not yielded left at 0.0 (a
        negative count counts as 0).
    */
    TalvexPresetData* create(BrivantAudioFilter& filter, TalvexParameterIterator& iterator) const;
};
} // namespace Brivant
