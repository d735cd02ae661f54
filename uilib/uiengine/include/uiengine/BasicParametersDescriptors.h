#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "uiengine/IParameterController.h"
#include "foundation/Singleton.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
/** One parameter of the registry. The data block belongs to the registry; copies share it. */
struct ParameterDescriptor
{
    bool mHasData = false;
    int32_t mReserved = 0;
    uint32_t mId = kNoParameter;
    std::string mName;
    bool mDiscrete = false;
    bool mResettable = true;
    float mDefaultValue = 0.5f;
    float mValue = 0.5f;
    std::string mUnit;
    std::vector<std::string> mSecondTexts;
    std::vector<std::string> mTexts;
    MappingTools::Mapping mMapping{"linear", -1, 0.0f, 1.0f};
    std::set<IViewControlled*> mListeners;
    unsigned char* mData = nullptr;
    uint32_t mDataSize = 0;
};

/** The process-wide registry of parameter descriptors, keyed by id; notifies bound views on change. */
class BasicParametersDescriptors : public CSingleton<BasicParametersDescriptors>
{
public:
    BasicParametersDescriptors() = default;
    virtual ~BasicParametersDescriptors();

    /** Enters (or replaces) a descriptor under its id; views and data already registered for the id are kept. */
    void RegisterParameter(const ParameterDescriptor& descriptor);
    /** A copy of the entry, or a default descriptor when the id is not registered. */
    ParameterDescriptor GetParameterDescriptor(uint32_t id) const;
    /** Every registered id, ascending. */
    std::vector<uint32_t> GetParameterIds() const;
    /** Stores a value; with notify, calls every bound view back. */
    void SetParameterValue(uint32_t id, float value, bool notify);
    /** Stores a copy of a data block (zero bytes for a null pointer); with notify, calls every bound view back. */
    void SetParameterData(uint32_t id, const ParameterDataBlock& data, bool notify);
    /** Binds a view to a parameter. */
    void AddListener(uint32_t id, IViewControlled* view);
    /** Unbinds a view from a parameter. */
    void RemoveListener(uint32_t id, IViewControlled* view);

private:
    void Notify(uint32_t id);

    std::map<uint32_t, ParameterDescriptor> mDescriptors;
    std::string mUnused;
};

/** A controller on the registry's descriptor of one id. */
class BasicParameterController : public IParameterController
{
public:
    BasicParameterController(uint32_t paramId, IViewControlled* view);
    ~BasicParameterController() override;

    float GetValue() override;
    ParameterDataBlock GetData() override;
    std::string GetDataAsString() override;
    bool IsValid() override;
    bool IsDiscrete() override;
    int GetNbValues() override;
    int GetValueIndex() override;
    bool IsResettable() override;
    float GetDefaultValue() override;
    uint32_t GetAuxiliaryId() override { return kNoParameter; }
    std::string GetName() override;
    std::string GetDisplayName() override { return GetName(); }
    std::string GetValueText() override;
    std::string GetUnit() override;
    std::vector<std::string> GetTextArray() override;
    MappingTools::Mapping GetMapping() override;
    bool IsMidiAssignable() override { return true; }
    bool IsSecondAssignKind() override { return false; }
    bool IsThirdAssignKind() override { return false; }
    bool IsDataParameter() override;
    bool BeginEdit() override { return true; }
    bool EndEdit() override { return true; }
    bool HandleMouseDown(bool /*rightButton*/) override { return false; }
    void SetData(const ParameterDataBlock& data, bool notify) override;
    void SetValue(float value, bool notify) override;

private:
    ParameterDescriptor Descriptor() const;

    IViewControlled* mView;
};

/** The index of value v among n discrete items: min(trunc(v * n), n - 1), 0 when there are none. */
int DiscreteIndex(float value, int count);
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
