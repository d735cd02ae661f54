/*
 * Routes each host index to its mapper and keeps the last known value beside it. Sets go to the
 * mapper and then into the cache; reads prefer the mapper's live value and fall back on the cache.
 * One mapper may serve several indices, with a reference held for each, and it is deleted when the
 * last is released.
 */
#include "processor_mappers/ParameterMapping.h"

namespace Brivant::Processor
{
ParameterMapping::ParameterMapping(talvexsynth::SoftwareKernelProgram* program, MapperManagerListener* listener,
                                   int count)
    : mProgram(program),
      mListener(listener),
      mMappers(std::size_t(count > 0 ? count : 0), nullptr),
      mCache(std::size_t(count > 0 ? count : 0), 0.0f),
      mCount(count > 0 ? count : 0)
{
}

ParameterMapping::~ParameterMapping()
{
    for (int i = 0; i < mCount; ++i)
        RemoveMappedParameter(i);
}

bool ParameterMapping::AddMappedParameter(int index, ParameterMapper* mapper)
{
    // An occupied index is refused rather than replaced. On false no reference has been taken, so
    // the mapper remains the caller's concern.
    if (!InRange(index) || mapper == nullptr || mMappers[std::size_t(index)] != nullptr)
        return false;
    mapper->AddReference();
    mMappers[std::size_t(index)] = mapper;
    return true;
}

void ParameterMapping::RemoveMappedParameter(int index)
{
    if (!InRange(index))
        return;
    ParameterMapper* mapper = mMappers[std::size_t(index)];
    // The entry is emptied before the possible delete, so the table keeps no dangling pointer.
    // Mappers must come from new.
    mMappers[std::size_t(index)] = nullptr;
    if (mapper != nullptr && mapper->RemoveReference() <= 0)
        delete mapper;
}

ParameterMapper* ParameterMapping::MapperAt(int index) const
{
    return InRange(index) ? mMappers[std::size_t(index)] : nullptr;
}

void ParameterMapping::SetParameter(int index, float value)
{
    if (!InRange(index))
        return;
    // The mapper runs before the cache changes; the router and the oscillator 1 wave mapper count
    // on seeing the old value there.
    if (ParameterMapper* mapper = mMappers[std::size_t(index)])
        mapper->SetParameter(index, value);
    mCache[std::size_t(index)] = value;
}

float ParameterMapping::GetParameter(int index)
{
    if (!InRange(index))
        return 0.0f;
    ParameterMapper* mapper = mMappers[std::size_t(index)];
    if (mapper == nullptr)
        return mCache[std::size_t(index)];
    const float value = mapper->GetParameter(index);
    // Negative readings are not cached, yet one that differs from kNoLiveValue is still returned
    // as it is.
    if (value >= 0.0f)
        mCache[std::size_t(index)] = value;
    if (value == kNoLiveValue)
        return mCache[std::size_t(index)];
    return value;
}

float ParameterMapping::GetCacheValue(int index) const
{
    return InRange(index) ? mCache[std::size_t(index)] : 0.0f;
}

void ParameterMapping::SetCacheValue(int index, float value)
{
    if (InRange(index))
        mCache[std::size_t(index)] = value;
}

void ParameterMapping::ResetParameter(int index)
{
    // Sends the cached value to the mapper again, for settings whose effect depends on another
    // parameter.
    if (ParameterMapper* mapper = MapperAt(index))
        mapper->SetParameter(index, mCache[std::size_t(index)]);
}

void ParameterMapping::ParameterHasChanged(int index, float value)
{
    if (!InRange(index))
        return;
    // Tells the listener without calling the mapper, so a mapper can use this from inside its own
    // SetParameter without recursion.
    if (value >= 0.0f)
        mCache[std::size_t(index)] = value;
    if (mListener != nullptr)
        mListener->parameterHasChanged(index, value);
}

juce::String ParameterMapping::getParameterName(int index) const
{
    ParameterMapper* mapper = MapperAt(index);
    return mapper != nullptr ? mapper->GetName(index) : juce::String();
}

juce::String ParameterMapping::getParameterScreenName(int index) const
{
    ParameterMapper* mapper = MapperAt(index);
    return mapper != nullptr ? mapper->GetScreenName(index) : juce::String();
}

juce::String ParameterMapping::getParameterText(int index) const
{
    ParameterMapper* mapper = MapperAt(index);
    // The text comes from the cache, so call GetParameter first if the program may have changed.
    return mapper != nullptr ? mapper->GetValueText(index, mCache[std::size_t(index)]) : juce::String();
}

bool ParameterMapping::isTextValueValid(int index)
{
    ParameterMapper* mapper = MapperAt(index);
    if (mapper == nullptr)
        return false;
    if (mapper->CanGiveValueText(index))
        return true;
    // This query also writes: for mappers without value text, such as ParameterMapperNormal, the
    // current value is sent back through the mapper and cached.
    const float value = GetParameter(index);
    mapper->SetParameter(index, value);
    mCache[std::size_t(index)] = value;
    return false;
}

bool ParameterMapping::isSameParameter(int index, int slot, int parameter) const
{
    ParameterMapper* mapper = MapperAt(index);
    if (mapper == nullptr)
        return false;
    if (auto* discrete = dynamic_cast<ParameterMapperDiscrete*>(mapper))
        return discrete->ModuleSlot() == slot && discrete->ParameterIndex() == parameter;
    if (auto* normal = dynamic_cast<ParameterMapperNormal*>(mapper))
        return normal->ModuleSlot() == slot && normal->ParameterIndex() == parameter;
    // Mappers of other kinds expose no single slot and word here, so they match any pair.
    return true;
}
} // namespace Brivant::Processor
