#pragma once

#include <boost/signals2.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "uiengine/IParameterController.h"
#include "uiengine/MidiAssignable.h"

namespace Brivant::JuceBrivantLib
{
class IMidiAssignmentManager;
}

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
/**
    The mix-in that binds a view or behaviour to an ordered list of parameters: one controller per
    parameter, a current parameter, fan-out of writes to the active parameters, and the binding's
    signals and slots published on the owner component.

    Each record holds a parameter id, its controller, its MIDI learn state and an active flag; writes
    go to the active records, reads to the current one (to the one asked for until there is a current
    one). Elements derive from it and are built by their Create; everything here runs on the message
    thread.
*/
class IViewControlled
{
public:
    /**
        Binds owner to paramIds, a controller each from generator, the first record active and none
        current yet; publishes the binding's signals and slots on owner (when not null). Throws
        without a generator or without ids.
    */
    IViewControlled(IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds, SmartComponent* owner);
    /** Binds owner to the one parameter paramId. */
    IViewControlled(IParameterControllerGenerator* generator, uint32_t paramId, SmartComponent* owner);
    virtual ~IViewControlled();
    IViewControlled(const IViewControlled&) = delete;
    IViewControlled& operator=(const IViewControlled&) = delete;

    /**
        Called when a bound parameter changed: by its owner through the controller (a write with
        notify, whoever made it), and by this binding when the current parameter changes.
    */
    virtual void OnParameterChanged(uint32_t paramId) = 0;
    /** A second value to show beside the parameter's own (a slider draws it as a ghost); nothing by default. */
    virtual void SetGhostValue(float /*value*/) {}
    /** The auxiliary id of GetParameterController(paramId). */
    virtual uint32_t GetParamAuxiliaryId(uint32_t paramId);
    /** The name of GetParameterController(paramId). */
    virtual std::string GetParamName(uint32_t paramId);
    /** The display name of GetParameterController(paramId). */
    virtual std::string GetParamDisplayName(uint32_t paramId);
    /** The value text of GetParameterController(paramId), as tooltips show it. */
    virtual std::string GetParamValueText(uint32_t paramId);
    /** The value written with six decimals; elements override it with their own formatting. */
    virtual std::string GetParamValueString(uint32_t paramId);
    /** The default value of GetParameterController(paramId). */
    virtual float GetParamDefaultValue(uint32_t paramId);
    /** Whether GetParameterController(paramId) is discrete. */
    virtual bool IsParamDiscrete(uint32_t paramId);
    /** The names of the active parameters, in record order. */
    virtual std::vector<std::string> GetActiveParamNames();
    /** The value texts of the active parameters, in record order. */
    virtual std::vector<std::string> GetActiveParamValueTexts();
    /** The values of the active parameters, in record order. */
    virtual std::vector<float> GetActiveParamValues();
    /** The name a parameter tooltip shows: mTooltipName when set, else the display name. */
    virtual std::string GetTooltipName(uint32_t paramId);
    /** The current record's controller, else the first record with paramId, else the first record's. */
    virtual IParameterController& GetParameterController(uint32_t paramId = 0);
    /** Writes value to every active parameter: how a view's edit reaches its parameters. */
    virtual void SetActiveParamsValue(float value, bool notify);
    /** Writes data to every active parameter. */
    virtual void SetActiveParamsData(const ParameterDataBlock& data, bool notify);
    /** Writes value through GetParameterController(paramId), so to the current parameter once there is one. */
    virtual void SetParamValue(uint32_t paramId, float value, bool notify);
    /** Writes each active parameter's own default to it. */
    virtual void ResetActiveParamsToDefault(bool notify);

    /** Appends a record for each id, a controller each, the first new one active; throws without a generator or ids. */
    void Init(const std::vector<uint32_t>& paramIds);
    /**
        Publishes on the owner the signals "ParameterValueChanged" and "ParameterValueChangedWithParamId"
        and the slots "SwitchParam", "ResetParam", "Parameter_NotifyAll", "Parameter_NotifyFirst" and
        "Parameter_NotifyIdx"; nothing without an owner. Called by the constructors.
    */
    void InitSlot();
    /** The id of the record at index; kNoParameter, with an error logged, out of range. */
    uint32_t GetParamIdFromIndex(int index) const;
    /** The index of the first record with paramId; -1, with an error logged, when there is none. */
    int GetIndexFromParamId(uint32_t paramId) const;
    /**
        Replaces the records with paramIds and makes current (as SetCurrentParamIndex) the former first
        parameter when the new list has it, else the first record; for a "multi-param" element or a
        modulation row changing source.
    */
    void SetParamIds(const std::vector<uint32_t>& paramIds);
    /**
        The "SwitchParam" slot: makes the record at index the only active one and the current one, and
        calls OnParameterChanged for it. Below 0 counts as 0; past the end, OnParameterChanged(kNoParameter).
    */
    void SetCurrentParamIndex(int index);
    /**
        The "Parameter_NotifyIdx" slot: switches the record at index in (active > 0) or out of the
        active set; once a current parameter was chosen, the first active record becomes current and
        OnParameterChanged is called for it.
    */
    void SetParamActive(int index, int active);
    /** Whether the record at index is active; false out of range. */
    bool IsParamActive(int index) const;
    /**
        Makes the extra controller for paramId (an element's "macro-param-id"), replacing an earlier one; this view is
        bound to it.
    */
    void CreateParameterController(uint32_t paramId);
    /**
        Sets up every record's MIDI learn state; called by an element's Create once the component exists (parent shows
        the learn label).
    */
    void InitMidiAssignables(IMidiAssignmentManager* manager, SmartComponent* parent);
    /** The MIDI learn state of the record with paramId, else of the first record. */
    MidiAssignable& GetMidiAssignable(uint32_t paramId);
    /** The MIDI learn state of the record with paramId, else of the first record. */
    const MidiAssignable& GetMidiAssignable(uint32_t paramId) const;
    /**
        Throws unless paramId's parameter has discrete items; for elements that show items (a combobox, a cable menu).
    */
    void CheckParameterIsDiscrete(uint32_t paramId);
    /** Throws unless paramId's parameter has exactly expected discrete items. */
    void CheckDiscreteValuesCount(uint32_t paramId, int expected);

    /**
        Calls OnParameterChanged once for every bound parameter, in record order: what a view that
        nobody tells of its first values calls when it is created, to show the values it was built with.
    */
    void NotifyCurrentValues();

    /** The index of the current record; -1 until one was chosen. */
    int GetCurrentParamIndex() const { return mCurrentIndex; }
    /** The number of bound parameters. */
    int GetNbParams() const { return static_cast<int>(mRecords.size()); }
    /** The controller made by CreateParameterController(paramId), or null. */
    IParameterController* GetExtraController() const { return mExtraController.get(); }

    /** Published as "ParameterValueChanged"; emitted by the concrete element. */
    boost::signals2::signal<void(double)> mValueChanged;
    /** Published as "ParameterValueChangedWithParamId"; emitted by the concrete element. */
    boost::signals2::signal<void(int, float)> mValueChangedWithParamId;

    /** The name parameter tooltips show instead of the display name ("param-tooltip-name"); empty for none. */
    std::string mTooltipName;
    /** Whether the parameter tooltip shows this view's value when it changes or is hovered. */
    bool mShowParamTooltip = true;

protected:
    struct ParameterRecord
    {
        bool active = false;
        std::unique_ptr<IParameterController> controller;
        MidiAssignable midiAssignable;
        uint32_t paramId = kNoParameter;
    };

    std::string OwnerName() const;
    void DestroyRecords();

    int mCurrentIndex = -1;
    std::vector<ParameterRecord> mRecords;
    std::unique_ptr<IParameterController> mExtraController;
    IParameterControllerGenerator* mGenerator;
    SmartComponent* mOwner;
};
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
