/*
 * Defines the abstract link between a view and one parameter. A view asks an
 * IParameterControllerGenerator for a controller by id, then reads and writes the parameter
 * through it without knowing where the value is stored. IViewControlled keeps its controllers in
 * unique pointers, one per record.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "basictools/math/mapping/Mapping.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
class SmartComponent;
class IViewControlled;

/** The id of no parameter. */
constexpr uint32_t kNoParameter = 0xFFFFFFFFu;

/** A data block of a data parameter. */
struct ParameterDataBlock
{
    // Copying the block copies the address and not the bytes, so the memory must outlive its use;
    // the default is an empty block.
    const void* data = nullptr;
    uint32_t size = 0;
};

/** One parameter as a bound view sees it: value, text, default, discrete items and data. */
class IParameterController
{
public:
    explicit IParameterController(uint32_t paramId) : mParamId(paramId) {}
    // Virtual because controllers are destroyed through this base type.
    virtual ~IParameterController() = default;
    IParameterController(const IParameterController&) = delete;
    IParameterController& operator=(const IParameterController&) = delete;

    uint32_t GetParamId() const { return mParamId; }

    // The getters from here on are not const, so reading a value needs a non-const controller.
    virtual float GetValue() = 0;
    virtual ParameterDataBlock GetData() = 0;
    virtual std::string GetDataAsString() = 0;
    virtual bool IsValid() = 0;
    virtual bool IsDiscrete() = 0;
    virtual int GetNbValues() = 0;
    virtual int GetValueIndex() = 0;
    virtual bool IsResettable() = 0;
    virtual float GetDefaultValue() = 0;
    virtual uint32_t GetAuxiliaryId() = 0;
    virtual std::string GetName() = 0;
    virtual std::string GetDisplayName() = 0;
    virtual std::string GetValueText() = 0;
    virtual std::string GetUnit() = 0;
    virtual std::vector<std::string> GetTextArray() = 0;
    virtual MappingTools::Mapping GetMapping() = 0;
    virtual bool IsMidiAssignable() = 0;
    virtual bool IsSecondAssignKind() = 0;
    virtual bool IsThirdAssignKind() = 0;
    virtual bool IsDataParameter() = 0;
    virtual bool BeginEdit() = 0;
    virtual bool EndEdit() = 0;
    virtual bool HandleMouseDown(bool rightButton) = 0;
    virtual void SetData(const ParameterDataBlock& data, bool notify) = 0;
    virtual void SetValue(float value, bool notify) = 0;

protected:
    uint32_t mParamId;
};

/** The creator of parameter controllers; the result is owned by the caller. */
class IParameterControllerGenerator
{
public:
    virtual ~IParameterControllerGenerator() = default;
    // Returns a raw pointer that the caller has to take over, for instance in a unique_ptr.
    virtual IParameterController* CreateParameterController(uint32_t paramId, SmartComponent* owner,
                                                            IViewControlled* view) = 0;
};
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
