#pragma once
// The host parameter table: one mapper and one cached value per host index.

#include "processor_mappers/ParameterMapper.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace talvexsynth
{
class SoftwareKernelProgram;
}

namespace Brivant::Processor
{
/**
    Holds, for every host index, at most one mapper (one counted reference each) and the last value
    known. Every operation checks its index: an index outside 0 ... count - 1 is ignored (reads give
    0.0, texts and names are empty). Used from one thread at a time.
*/
class ParameterMapping
{
public:
    ParameterMapping(talvexsynth::SoftwareKernelProgram* program, MapperManagerListener* listener, int count);
    /** Drops one reference per entry; a mapper is deleted with its last entry. */
    virtual ~ParameterMapping();
    ParameterMapping(const ParameterMapping&) = delete;
    ParameterMapping& operator=(const ParameterMapping&) = delete;

    /** Creates and registers the product's mappers. */
    virtual void InitSpecific() = 0;
    /** Applies the cached value again through the index's mapper; the cache is not changed. */
    virtual void ResetParameter(int index);
    /** Caches value when it is 0 or more, then tells the listener (also a negative value). */
    virtual void ParameterHasChanged(int index, float value);

    /** Registers mapper at index; false (and nothing done) when the index already has one. */
    bool AddMappedParameter(int index, ParameterMapper* mapper);
    /** Clears the entry, deleting the mapper with its last reference. */
    void RemoveMappedParameter(int index);

    /** Applies value through the mapper (when there is one) and caches it in every case. */
    void SetParameter(int index, float value);
    /** The mapper's live value (cached when 0 or more); the cached value when it has none. */
    float GetParameter(int index);
    float GetCacheValue(int index) const;

    juce::String getParameterName(int index) const;
    juce::String getParameterScreenName(int index) const;
    /** The mapper's text of the cached value. */
    juce::String getParameterText(int index) const;
    /** True when the mapper gives its own text; otherwise re-reads and re-applies the value. */
    bool isTextValueValid(int index);
    /** Whether the index's mapper writes (slot, parameter); true for routed and special mappers. */
    bool isSameParameter(int index, int slot, int parameter) const;

    int GetCount() const { return mCount; }
    /** The mapper at index, nullptr when there is none. */
    ParameterMapper* MapperAt(int index) const;

protected:
    bool InRange(int index) const { return index >= 0 && index < mCount; }
    /** Writes the cache directly, without a mapper or a notice. */
    void SetCacheValue(int index, float value);

    talvexsynth::SoftwareKernelProgram* mProgram;
    MapperManagerListener* mListener;

private:
    std::vector<ParameterMapper*> mMappers;
    std::vector<float> mCache;
    int mCount;
};
} // namespace Brivant::Processor
