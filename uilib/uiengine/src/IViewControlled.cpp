/*
 * Ties a component to a list of parameter records, each holding an id, a controller made by the
 * generator, an active flag and a MIDI assignment. Construction fills the records and then
 * registers signals and slots on the owner, through which the selection can be changed by name.
 * Two selections live side by side: the active flags decide which records the group getters and
 * setters touch, while mCurrentIndex, unless it is -1, overrides the id given to a single
 * controller lookup. Changes to the current parameter are announced through OnParameterChanged.
 */
#include "uiengine/IViewControlled.h"

#include <algorithm>
#include <cstdio>

#include "uiengine/SmartComponent.h"
#include "basictools/CException.h"
#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
IViewControlled::IViewControlled(IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds,
                                 SmartComponent* owner)
    : mGenerator(generator), mOwner(owner)
{
    Init(paramIds);
    // Comes after Init, which can throw: the owner then holds no slot whose lambda captures the
    // address of an object that was never fully constructed.
    InitSlot();
}

IViewControlled::IViewControlled(IParameterControllerGenerator* generator, uint32_t paramId, SmartComponent* owner)
    : IViewControlled(generator, std::vector<uint32_t>{paramId}, owner)
{
}

IViewControlled::~IViewControlled()
{
    // The controllers were created with a pointer to this object, so they are released here, while
    // its members still exist, instead of during member destruction.
    mExtraController.reset();
    DestroyRecords();
    mValueChangedWithParamId.disconnect_all_slots();
    mValueChanged.disconnect_all_slots();
}

// Pops from the back so that controllers go in the reverse of their creation order, an order that
// clearing a vector does not promise.
void IViewControlled::DestroyRecords()
{
    while (!mRecords.empty())
        mRecords.pop_back();
}

std::string IViewControlled::OwnerName() const
{
    return mOwner != nullptr ? mOwner->getName().toStdString() : std::string();
}

// Appends one record per id, in the given order and with duplicates kept. It does not empty
// mRecords, so replacing a list means calling DestroyRecords first, as SetParamIds does. A null
// generator or an empty id list throws before a record is added.
void IViewControlled::Init(const std::vector<uint32_t>& paramIds)
{
    const std::string name = OwnerName();
    if (mGenerator == nullptr)
        BRIVANT_THROW("Init failed, ParameterController Generator is null for component " + name);
    if (paramIds.empty())
        BRIVANT_THROW("Init failed, no param id defined for component" + name);
    for (size_t i = 0; i < paramIds.size(); ++i)
    {
        ParameterRecord record;
        // With ids {4, 9}, record 4 starts active and record 9 inactive, so the group setters
        // reach 4 alone until the flags change.
        record.active = i == 0;
        // When the constructor is the caller, this object is still under construction, so a
        // virtual call made on it from here would not reach an override in a derived class.
        record.controller.reset(mGenerator->CreateParameterController(paramIds[i], mOwner, this));
        record.paramId = paramIds[i];
        mRecords.push_back(std::move(record));
    }
}

// The owner is given the addresses of the two signals and lambdas that capture this, so the object
// must stay at its address for as long as the owner uses them. Without an owner, selection works
// through direct calls only.
void IViewControlled::InitSlot()
{
    if (mOwner == nullptr)
        return;
    mOwner->RegisterSignal("ParameterValueChanged", kSignalDouble, &mValueChanged);
    mOwner->RegisterSignal("ParameterValueChangedWithParamId", kSignalIntFloat, &mValueChangedWithParamId);
    mOwner->RegisterSlot("SwitchParam", kSignalInt, std::function<void(int)>([this](int index) { SetCurrentParamIndex(index); }));
    // The string argument is ignored. One default is read, from the current record or, when
    // mCurrentIndex is -1, from id 0 with the first record as fallback, and that same number goes
    // to every active record. ResetActiveParamsToDefault differs by using each controller's own
    // default.
    mOwner->RegisterSlot("ResetParam", kSignalString, std::function<void(const std::string&)>([this](const std::string&) {
                             SetActiveParamsValue(GetParamDefaultValue(0), true);
                         }));
    // This slot and Parameter_NotifyFirst change flags only: mCurrentIndex stays as it was and
    // OnParameterChanged is not called, unlike with SwitchParam and Parameter_NotifyIdx.
    mOwner->RegisterSlot("Parameter_NotifyAll", kSignalVoid, std::function<void()>([this] {
                             for (auto& record : mRecords)
                                 record.active = true;
                         }));
    mOwner->RegisterSlot("Parameter_NotifyFirst", kSignalVoid, std::function<void()>([this] {
                             for (auto& record : mRecords)
                                 record.active = false;
                             if (!mRecords.empty())
                                 mRecords.front().active = true;
                         }));
    // The first integer is a record index and the second a flag, where values above zero mean
    // active.
    mOwner->RegisterSlot("Parameter_NotifyIdx", kSignalIntInt,
                         std::function<void(int, int)>([this](int index, int active) { SetParamActive(index, active); }));
}

uint32_t IViewControlled::GetParamIdFromIndex(int index) const
{
    if (index < 0 || index >= static_cast<int>(mRecords.size()))
    {
        BrivantLog("gui", kLogError, "Cannot find index ", index, " on the parameter controller list (size:",
                   mRecords.size(), ")");
        return kNoParameter;
    }
    return mRecords[static_cast<size_t>(index)].paramId;
}

// With duplicate ids the first position wins. A miss is logged and gives -1, which callers must
// test before using the result as an index.
int IViewControlled::GetIndexFromParamId(uint32_t paramId) const
{
    for (size_t i = 0; i < mRecords.size(); ++i)
        if (mRecords[i].paramId == paramId)
            return static_cast<int>(i);
    BrivantLog("gui", kLogError, "Cannot find param id ", paramId, " on the parameter controller list (size:",
               mRecords.size(), ")");
    return -1;
}

// A current index takes precedence over the argument: with ids {10, 20} and mCurrentIndex 1,
// asking for 10 returns the controller of 20. The argument counts only while mCurrentIndex is -1.
// The reference stays valid until the records are rebuilt.
IParameterController& IViewControlled::GetParameterController(uint32_t paramId)
{
    if (mCurrentIndex != -1)
    {
        if (mCurrentIndex >= 0 && mCurrentIndex < static_cast<int>(mRecords.size()))
            paramId = mRecords[static_cast<size_t>(mCurrentIndex)].paramId;
        else
        {
            BrivantLog("gui", kLogError, "Cannot find index ", mCurrentIndex, " on the parameter controller list (size:",
                       mRecords.size(), ")");
            paramId = kNoParameter;
        }
    }
    ParameterRecord* chosen = nullptr;
    for (auto& record : mRecords)
    {
        if (record.paramId == paramId)
        {
            chosen = &record;
            break;
        }
    }
    // An unknown id falls back to the first record instead of failing, so the throw below is
    // reached only when there are no records or the chosen one has no controller.
    if (chosen == nullptr && !mRecords.empty())
        chosen = &mRecords.front();
    if (chosen == nullptr || chosen->controller == nullptr)
        BRIVANT_THROW("An IViewControlled does not have its IParameterController param_id " + std::to_string(paramId));
    return *chosen->controller;
}

uint32_t IViewControlled::GetParamAuxiliaryId(uint32_t paramId) { return GetParameterController(paramId).GetAuxiliaryId(); }
std::string IViewControlled::GetParamName(uint32_t paramId) { return GetParameterController(paramId).GetName(); }
std::string IViewControlled::GetParamDisplayName(uint32_t paramId) { return GetParameterController(paramId).GetDisplayName(); }
std::string IViewControlled::GetParamValueText(uint32_t paramId) { return GetParameterController(paramId).GetValueText(); }
float IViewControlled::GetParamDefaultValue(uint32_t paramId) { return GetParameterController(paramId).GetDefaultValue(); }
bool IViewControlled::IsParamDiscrete(uint32_t paramId) { return GetParameterController(paramId).IsDiscrete(); }

std::string IViewControlled::GetParamValueString(uint32_t paramId)
{
    // The longest finite float needs 47 characters in this format (sign, 39 digits, point, 6
    // decimals), so 64 bytes hold it. A value of 0.5 gives six decimals, with the separator taken
    // from the C locale.
    char text[64];
    std::snprintf(text, sizeof(text), "%f", static_cast<double>(GetParameterController(paramId).GetValue()));
    return text;
}

namespace
{
/** One answer of every active record's controller, in record order. */
template <typename Records, typename Read>
auto CollectActive(Records& records, Read read)
{
    // The call to front() sits inside decltype and is never evaluated, so an empty record list
    // simply yields an empty vector.
    std::vector<decltype(read(*records.front().controller))> values;
    for (auto& record : records)
        if (record.active && record.controller)
            values.push_back(read(*record.controller));
    return values;
}
} // namespace

// Inactive records leave no gap, so positions in the result are not record indexes: if only
// records 0 and 2 are active, record 2 is at position 1. The two getters below share this.
std::vector<std::string> IViewControlled::GetActiveParamNames()
{
    return CollectActive(mRecords, [](IParameterController& c) { return c.GetName(); });
}

std::vector<std::string> IViewControlled::GetActiveParamValueTexts()
{
    return CollectActive(mRecords, [](IParameterController& c) { return c.GetValueText(); });
}

std::vector<float> IViewControlled::GetActiveParamValues()
{
    return CollectActive(mRecords, [](IParameterController& c) { return c.GetValue(); });
}

// A non-empty mTooltipName replaces the display name for whatever id is asked.
std::string IViewControlled::GetTooltipName(uint32_t paramId)
{
    return mTooltipName.empty() ? GetParamDisplayName(paramId) : mTooltipName;
}

// Writes the same value to all active records. The loop indexes the vector anew on each pass, so
// it holds no iterator across the SetValue calls.
void IViewControlled::SetActiveParamsValue(float value, bool notify)
{
    for (size_t i = 0; i < mRecords.size(); ++i)
        if (mRecords[i].active && mRecords[i].controller)
            mRecords[i].controller->SetValue(value, notify);
}

void IViewControlled::SetActiveParamsData(const ParameterDataBlock& data, bool notify)
{
    for (size_t i = 0; i < mRecords.size(); ++i)
        if (mRecords[i].active && mRecords[i].controller)
            mRecords[i].controller->SetData(data, notify);
}

// Goes through GetParameterController, so a current index redirects the write to the current
// record, whether or not that record is active.
void IViewControlled::SetParamValue(uint32_t paramId, float value, bool notify)
{
    GetParameterController(paramId).SetValue(value, notify);
}

void IViewControlled::ResetActiveParamsToDefault(bool notify)
{
    for (size_t i = 0; i < mRecords.size(); ++i)
        if (mRecords[i].active && mRecords[i].controller)
            mRecords[i].controller->SetValue(mRecords[i].controller->GetDefaultValue(), notify);
}

// Makes one record both the sole active one and the current one. The flags are cleared first
// because SetParamActive looks for the first active record, and a leftover flag would win over the
// new choice.
void IViewControlled::SetCurrentParamIndex(int index)
{
    for (auto& record : mRecords)
        record.active = false;
    SetParamActive(index, 1);
    const int count = static_cast<int>(mRecords.size());
    // The upper bound is count, not count - 1, so an index that is too large stays recognisable:
    // with 3 records, 7 becomes 3, fails the range test below and is reported as kNoParameter.
    // Negative indexes become 0.
    const int clamped = index < 0 ? 0 : std::min(index, count);
    mCurrentIndex = clamped;
    if (clamped >= 0 && clamped < count)
        OnParameterChanged(mRecords[static_cast<size_t>(clamped)].paramId);
    else
    {
        BrivantLog("gui", kLogError, "Cannot find index ", clamped, " on the parameter controller list (size:", count, ")");
        OnParameterChanged(kNoParameter);
    }
}

// Changes one flag and then lets the current index follow the first active record. With three
// records, 1 and 2 active and 1 current, switching 1 off makes 2 current. An index out of range
// changes no flag but still runs this second step.
void IViewControlled::SetParamActive(int index, int active)
{
    const int count = static_cast<int>(mRecords.size());
    if (index >= 0 && index < count)
        mRecords[static_cast<size_t>(index)].active = active > 0;
    // While no current index is in use, flags are independent of the lookup and nothing is
    // announced.
    if (mCurrentIndex == -1)
        return;
    for (const auto& record : mRecords)
    {
        if (!record.active)
            continue;
        const uint32_t id = record.paramId;
        // Maps the id to its first position, so for ids {5, 5} with only the second active, the
        // current index becomes 0. If no record is active this is not reached and the current
        // index is kept.
        for (int i = 0; i < count; ++i)
        {
            if (mRecords[static_cast<size_t>(i)].paramId == id)
            {
                mCurrentIndex = i;
                break;
            }
        }
        OnParameterChanged(id);
        return;
    }
}

bool IViewControlled::IsParamActive(int index) const
{
    if (index < 0 || index >= static_cast<int>(mRecords.size()))
        return false;
    return mRecords[static_cast<size_t>(index)].active;
}

// Rebuilds the records but tries to stay on the parameter that was first before. Going from {3, 7}
// to {7, 3} remembers 3 and selects index 1; if 3 is absent, index 0 is used and the miss logged.
// The id must be read before DestroyRecords. Controller references and MIDI assignables taken
// earlier become invalid.
void IViewControlled::SetParamIds(const std::vector<uint32_t>& paramIds)
{
    const bool hadRecords = !mRecords.empty();
    const uint32_t remembered = hadRecords ? mRecords.front().paramId : kNoParameter;
    DestroyRecords();
    Init(paramIds);
    int index = 0;
    if (hadRecords)
    {
        index = -1;
        for (size_t i = 0; i < mRecords.size(); ++i)
        {
            if (mRecords[i].paramId == remembered)
            {
                index = static_cast<int>(i);
                break;
            }
        }
        if (index == -1)
        {
            BrivantLog("gui", kLogError, "Cannot find param id ", remembered, " on the parameter controller list (size:",
                       mRecords.size(), ")");
            index = 0;
        }
    }
    SetCurrentParamIndex(index);
}

// Keeps a single controller outside mRecords, so id lookups and group setters do not see it. A
// second call replaces the first one.
void IViewControlled::CreateParameterController(uint32_t paramId)
{
    mExtraController.reset(mGenerator->CreateParameterController(paramId, mOwner, this));
}

// Hands each assignable a bare pointer to its record's controller. SetParamIds creates new
// records, which need this call again.
void IViewControlled::InitMidiAssignables(IMidiAssignmentManager* manager, SmartComponent* parent)
{
    for (auto& record : mRecords)
        record.midiAssignable.Init(manager, parent, record.controller.get());
}

// Matches on the id alone and ignores mCurrentIndex, unlike GetParameterController. An unknown id
// gives the first record's assignable, which requires a non-empty list; the const overload has the
// same rule.
MidiAssignable& IViewControlled::GetMidiAssignable(uint32_t paramId)
{
    for (auto& record : mRecords)
        if (record.paramId == paramId)
            return record.midiAssignable;
    return mRecords.front().midiAssignable;
}

const MidiAssignable& IViewControlled::GetMidiAssignable(uint32_t paramId) const
{
    for (const auto& record : mRecords)
        if (record.paramId == paramId)
            return record.midiAssignable;
    return mRecords.front().midiAssignable;
}

// The test is on the number of values, not on IsDiscrete: a parameter without any listed values is
// refused.
void IViewControlled::CheckParameterIsDiscrete(uint32_t paramId)
{
    IParameterController& controller = GetParameterController(paramId);
    if (controller.GetNbValues() == 0)
    {
        const std::string owner = mOwner != nullptr ? mOwner->getName().toStdString() : std::string("None");
        BRIVANT_THROW("IViewControlled - The parameter " + controller.GetName() + "(attached to " + owner +
                      ") should be discrete but isn't, maybe you forgot to assign an item list for this parameter.");
    }
}

void IViewControlled::CheckDiscreteValuesCount(uint32_t paramId, int expected)
{
    // Runs first so that a count of zero gets the message about the absent item list instead of
    // the one about mismatched counts.
    CheckParameterIsDiscrete(paramId);
    IParameterController& controller = GetParameterController(paramId);
    if (controller.GetNbValues() != expected)
    {
        const std::string owner = mOwner != nullptr ? mOwner->getName().toStdString() : std::string("None");
        BRIVANT_THROW("IViewControlled - The parameter " + controller.GetName() + "(attached to " + owner + ") have " +
                      std::to_string(controller.GetNbValues()) +
                      " discrete values but this not match to the component nb values (" + std::to_string(expected) +
                      ")");
    }
}

void IViewControlled::NotifyCurrentValues()
{
    // The ids are copied first because OnParameterChanged may lead to SetParamIds, which would
    // invalidate an iteration over mRecords. Inactive records are announced too.
    std::vector<uint32_t> ids;
    ids.reserve(mRecords.size());
    for (const ParameterRecord& record : mRecords)
        ids.push_back(record.paramId);
    for (const uint32_t id : ids)
        OnParameterChanged(id);
}
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
