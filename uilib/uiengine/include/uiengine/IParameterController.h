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
    const void* data = nullptr;
    uint32_t size = 0;
};

/**
    One parameter as a bound view sees it: value, text, default, discrete items and data.

    Implemented by whoever owns the parameters (BasicParameterController over the process-wide
    registry); made by an IParameterControllerGenerator for each parameter an IViewControlled binds,
    and for the builder's own size and skin parameters. Views, actions and the builder call it on
    the message thread only.
*/
class IParameterController
{
public:
    /** A controller for the parameter paramId. */
    explicit IParameterController(uint32_t paramId) : mParamId(paramId) {}
    virtual ~IParameterController() = default;
    IParameterController(const IParameterController&) = delete;
    IParameterController& operator=(const IParameterController&) = delete;

    /** The id of the parameter this controller stands for (kNoParameter for none). */
    uint32_t GetParamId() const { return mParamId; }

    /** The current value, normalised to 0...1. */
    virtual float GetValue() = 0;
    /** The block of a data parameter, still owned by the parameter's owner; null and 0 when there is none. */
    virtual ParameterDataBlock GetData() = 0;
    /** The data block read as a text, up to its first zero byte; empty without data. */
    virtual std::string GetDataAsString() = 0;
    /** Whether the id names a parameter the owner knows (a combobox refuses presses on one it does not). */
    virtual bool IsValid() = 0;
    /** Whether the parameter moves in discrete steps rather than continuously. */
    virtual bool IsDiscrete() = 0;
    /** The number of discrete items (of GetTextArray); 0 for a parameter without items. */
    virtual int GetNbValues() = 0;
    /** The index of the current value among the discrete items. */
    virtual int GetValueIndex() = 0;
    /** Whether a view may put the parameter back to its default (a slider's double-click). */
    virtual bool IsResettable() = 0;
    /** The default value, normalised to 0...1. */
    virtual float GetDefaultValue() = 0;
    /** A second id the owner pairs with the parameter (the message manager shows it); kNoParameter for none. */
    virtual uint32_t GetAuxiliaryId() = 0;
    /** The parameter's name, as descriptions and the MIDI configuration refer to it. */
    virtual std::string GetName() = 0;
    /** The name shown to the user (menu headers, tooltips). */
    virtual std::string GetDisplayName() = 0;
    /** The current value as shown to the user: the current item's text for a parameter with items. */
    virtual std::string GetValueText() = 0;
    /** The unit written after the value. */
    virtual std::string GetUnit() = 0;
    /** The texts of the discrete items, in value order. */
    virtual std::vector<std::string> GetTextArray() = 0;
    /** The curve and range between the normalised value and the value shown. */
    virtual MappingTools::Mapping GetMapping() = 0;
    /**
        Whether a MIDI controller may be assigned to the parameter; asked once, when the view's MIDI learn state is set
        up.
    */
    virtual bool IsMidiAssignable() = 0;
    /** Whether the view shows the selection highlight of MIDI learn (asked with IsMidiAssignable). */
    virtual bool IsSecondAssignKind() = 0;
    /** Whether the view shows the state highlight of MIDI learn (asked with IsMidiAssignable). */
    virtual bool IsThirdAssignKind() = 0;
    /** Whether the parameter holds a data block rather than (or besides) a value. */
    virtual bool IsDataParameter() = 0;
    /** Called by a view when a user gesture on the parameter begins (a press); views ignore the answer. */
    virtual bool BeginEdit() = 0;
    /** Called by a view when that gesture ends; views ignore the answer. */
    virtual bool EndEdit() = 0;
    /** Offered a press by a view before it handles it; true when the owner took it and the view is to ignore it. */
    virtual bool HandleMouseDown(bool rightButton) = 0;
    /** Stores a copy of data; with notify, every view bound to the parameter is called back, the caller's too. */
    virtual void SetData(const ParameterDataBlock& data, bool notify) = 0;
    /** Stores a normalised value; with notify, every view bound to the parameter is called back, the caller's too. */
    virtual void SetValue(float value, bool notify) = 0;

protected:
    uint32_t mParamId;
};

/**
    The creator of parameter controllers: the UI builder, handed to every element as
    BuildContext::mGenerator. Message thread only.
*/
class IParameterControllerGenerator
{
public:
    virtual ~IParameterControllerGenerator() = default;
    /**
        A new controller for paramId, owned by the caller. With a view, the view is bound: it is
        called back (OnParameterChanged) when the parameter changes, until the controller is
        deleted. owner is the view's component; both are null for a controller the builder uses
        for itself.
    */
    virtual IParameterController* CreateParameterController(uint32_t paramId, SmartComponent* owner,
                                                            IViewControlled* view) = 0;
};
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
