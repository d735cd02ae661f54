/*
 * Keeps parameter descriptors by id and passes changes on to the views listening to them.
 * BasicParameterController holds just an id and a view: its getters look the descriptor up on
 * every call and its setters write to the registry. The registry stores first and then notifies,
 * so a view that reads back in its callback sees the new state. Registration must come before
 * values, data or listeners, because those calls ignore an unknown id. The registry owns its data
 * blocks: it copies what SetParameterData is given and frees the copies itself.
 */
#include "uiengine/BasicParametersDescriptors.h"

#include <cstring>

#include "uiengine/IViewControlled.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
// Splits 0 to 1 into count equal steps. With 4 steps, 0.5 and 0.74 both give 2, while 1.0 gives 4
// and is held at 3. A count of 0 also gives 0, and a negative value can give a negative index, so
// callers must still check the result against the count.
int DiscreteIndex(float value, int count)
{
    if (count < 1)
        return 0;
    const int index = static_cast<int>(value * static_cast<float>(count));
    return index >= count - 1 ? count - 1 : index;
}

BasicParametersDescriptors::~BasicParametersDescriptors()
{
    for (auto& entry : mDescriptors)
        if (entry.second.mHasData)
            delete[] entry.second.mData;
}

// Registering an id again replaces the descriptor, value included, but keeps the data block and
// the union of old and new listeners, so bound views stay bound. No view is notified.
void BasicParametersDescriptors::RegisterParameter(const ParameterDescriptor& descriptor)
{
    auto it = mDescriptors.find(descriptor.mId);
    if (it == mDescriptors.end())
    {
        ParameterDescriptor entry = descriptor;
        // The caller's block is not taken over: the destructor frees the block an entry holds, so
        // a new entry starts without one.
        entry.mHasData = false;
        entry.mData = nullptr;
        entry.mDataSize = 0;
        mDescriptors.emplace(descriptor.mId, entry);
        return;
    }
    ParameterDescriptor& entry = it->second;
    const bool hasData = entry.mHasData;
    unsigned char* data = entry.mData;
    const uint32_t dataSize = entry.mDataSize;
    std::set<IViewControlled*> listeners = entry.mListeners;
    entry = descriptor;
    entry.mHasData = hasData;
    entry.mData = data;
    entry.mDataSize = dataSize;
    entry.mListeners.insert(listeners.begin(), listeners.end());
}

ParameterDescriptor BasicParametersDescriptors::GetParameterDescriptor(uint32_t id) const
{
    const auto it = mDescriptors.find(id);
    return it != mDescriptors.end() ? it->second : ParameterDescriptor();
}

std::vector<uint32_t> BasicParametersDescriptors::GetParameterIds() const
{
    std::vector<uint32_t> ids;
    ids.reserve(mDescriptors.size());
    for (const auto& entry : mDescriptors)
        ids.push_back(entry.first);
    return ids;
}

void BasicParametersDescriptors::Notify(uint32_t id)
{
    const auto it = mDescriptors.find(id);
    if (it == mDescriptors.end())
        return;
    // A copy: a view may bind or unbind while it is called back.
    const std::set<IViewControlled*> listeners = it->second.mListeners;
    for (IViewControlled* view : listeners)
        if (view != nullptr)
            view->OnParameterChanged(id);
}

// The value is stored as given, without a range check or a comparison with the old one, so setting
// an equal value still notifies.
void BasicParametersDescriptors::SetParameterValue(uint32_t id, float value, bool notify)
{
    const auto it = mDescriptors.find(id);
    if (it == mDescriptors.end())
        return;
    it->second.mValue = value;
    if (notify)
        Notify(id);
}

// A null source with a size gives a zero-filled block. Size 0 stores a null block yet still sets
// mHasData, so the id counts as a data parameter whose data is empty.
void BasicParametersDescriptors::SetParameterData(uint32_t id, const ParameterDataBlock& data, bool notify)
{
    const auto it = mDescriptors.find(id);
    if (it == mDescriptors.end())
        return;
    ParameterDescriptor& descriptor = it->second;
    // The copy is taken before the old block goes: the source may be that very block.
    unsigned char* copy = nullptr;
    if (data.size != 0)
    {
        copy = new unsigned char[data.size];
        if (data.data != nullptr)
            std::memcpy(copy, data.data, data.size);
        else
            std::memset(copy, 0, data.size);
    }
    delete[] descriptor.mData;
    descriptor.mData = copy;
    descriptor.mDataSize = data.size;
    descriptor.mHasData = true;
    if (notify)
        Notify(id);
}

// Listeners form a set: adding a view twice keeps one entry, and one removal detaches it.
void BasicParametersDescriptors::AddListener(uint32_t id, IViewControlled* view)
{
    const auto it = mDescriptors.find(id);
    if (it != mDescriptors.end())
        it->second.mListeners.insert(view);
}

void BasicParametersDescriptors::RemoveListener(uint32_t id, IViewControlled* view)
{
    const auto it = mDescriptors.find(id);
    if (it != mDescriptors.end())
        it->second.mListeners.erase(view);
}

// BasicParameterController -------------------------------------------------------------------

BasicParameterController::BasicParameterController(uint32_t paramId, IViewControlled* view)
    : IParameterController(paramId), mView(view)
{
}

BasicParameterController::~BasicParameterController()
{
    // The registry must not call a view back after its controller is gone.
    if (mView != nullptr && BasicParametersDescriptors::HasInstance())
        BasicParametersDescriptors::getInstance()->RemoveListener(mParamId, mView);
}

// Copies the whole descriptor, texts and listeners included; an unknown id gives a default one.
ParameterDescriptor BasicParameterController::Descriptor() const
{
    return BasicParametersDescriptors::getInstance()->GetParameterDescriptor(mParamId);
}

float BasicParameterController::GetValue() { return Descriptor().mValue; }

// The pointer is the registry's own block, not a copy. The next SetParameterData on this id frees
// it, so callers must not keep it.
ParameterDataBlock BasicParameterController::GetData()
{
    const ParameterDescriptor descriptor = Descriptor();
    return ParameterDataBlock{descriptor.mData, descriptor.mData != nullptr ? descriptor.mDataSize : 0};
}

std::string BasicParameterController::GetDataAsString()
{
    const ParameterDataBlock block = GetData();
    if (block.data == nullptr || block.size == 0)
        return {};
    const auto* bytes = static_cast<const char*>(block.data);
    // The text ends at the first zero byte or at the block's end, so the block needs no
    // terminator.
    return std::string(bytes, strnlen(bytes, block.size));
}

bool BasicParameterController::IsValid() { return !Descriptor().mName.empty(); }
bool BasicParameterController::IsDiscrete() { return Descriptor().mDiscrete; }
int BasicParameterController::GetNbValues() { return static_cast<int>(Descriptor().mTexts.size()); }
int BasicParameterController::GetValueIndex() { return DiscreteIndex(GetValue(), GetNbValues()); }
bool BasicParameterController::IsResettable() { return Descriptor().mResettable; }
float BasicParameterController::GetDefaultValue() { return Descriptor().mDefaultValue; }
std::string BasicParameterController::GetName() { return Descriptor().mName; }
std::string BasicParameterController::GetUnit() { return Descriptor().mUnit; }
std::vector<std::string> BasicParameterController::GetTextArray() { return Descriptor().mTexts; }
MappingTools::Mapping BasicParameterController::GetMapping() { return Descriptor().mMapping; }
bool BasicParameterController::IsDataParameter() { return Descriptor().mHasData; }

std::string BasicParameterController::GetValueText()
{
    const ParameterDescriptor descriptor = Descriptor();
    const int count = static_cast<int>(descriptor.mTexts.size());
    const int index = DiscreteIndex(descriptor.mValue, count);
    // Without texts the count is 0 and so is the index, so the test fails and the view formats the
    // value instead, followed by the unit.
    if (index >= 0 && index < count)
        return descriptor.mTexts[static_cast<size_t>(index)];
    if (mView != nullptr)
        return mView->GetParamValueString(0) + " " + descriptor.mUnit;
    return {};
}

void BasicParameterController::SetData(const ParameterDataBlock& data, bool notify)
{
    BasicParametersDescriptors::getInstance()->SetParameterData(mParamId, data, notify);
}

void BasicParameterController::SetValue(float value, bool notify)
{
    BasicParametersDescriptors::getInstance()->SetParameterValue(mParamId, value, notify);
}
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
