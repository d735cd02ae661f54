#pragma once

#include <boost/signals2.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/MidiAssignable.h"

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
*/
class IViewControlled
{
public:
    IViewControlled(IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds, SmartComponent* owner);
    IViewControlled(IParameterControllerGenerator* generator, uint32_t paramId, SmartComponent* owner);
    virtual ~IViewControlled();
    IViewControlled(const IViewControlled&) = delete;
    IViewControlled& operator=(const IViewControlled&) = delete;

    /** Called by the registry when a bound parameter changed. */
    virtual void OnParameterChanged(uint32_t paramId) = 0;
    virtual void SetGhostValue(float /*value*/) {}
    virtual uint32_t GetParamAuxiliaryId(uint32_t paramId);
    virtual std::string GetParamName(uint32_t paramId);
    virtual std::string GetParamDisplayName(uint32_t paramId);
    virtual std::string GetParamValueText(uint32_t paramId);
    /** The value written with six decimals; elements override it with their own formatting. */
    virtual std::string GetParamValueString(uint32_t paramId);
    virtual float GetParamDefaultValue(uint32_t paramId);
    virtual bool IsParamDiscrete(uint32_t paramId);
    virtual std::vector<std::string> GetActiveParamNames();
    virtual std::vector<std::string> GetActiveParamValueTexts();
    virtual std::vector<float> GetActiveParamValues();
    virtual std::string GetTooltipName(uint32_t paramId);
    /** The current record's controller, else the first record with paramId, else the first record's. */
    virtual IParameterController& GetParameterController(uint32_t paramId = 0);
    virtual void SetActiveParamsValue(float value, bool notify);
    virtual void SetActiveParamsData(const ParameterDataBlock& data, bool notify);
    virtual void SetParamValue(uint32_t paramId, float value, bool notify);
    virtual void ResetActiveParamsToDefault(bool notify);

    void Init(const std::vector<uint32_t>& paramIds);
    void InitSlot();
    uint32_t GetParamIdFromIndex(int index) const;
    int GetIndexFromParamId(uint32_t paramId) const;
    void SetParamIds(const std::vector<uint32_t>& paramIds);
    void SetCurrentParamIndex(int index);
    void SetParamActive(int index, int active);
    bool IsParamActive(int index) const;
    void CreateParameterController(uint32_t paramId);
    void InitMidiAssignables(IMidiAssignmentManager* manager, SmartComponent* parent);
    MidiAssignable& GetMidiAssignable(uint32_t paramId);
    const MidiAssignable& GetMidiAssignable(uint32_t paramId) const;
    void CheckParameterIsDiscrete(uint32_t paramId);
    void CheckDiscreteValuesCount(uint32_t paramId, int expected);

    /**
        Calls OnParameterChanged once for every bound parameter, in record order: what a view that
        nobody tells of its first values calls when it is created, to show the values it was built with.
    */
    void NotifyCurrentValues();

    int GetCurrentParamIndex() const { return mCurrentIndex; }
    int GetNbParams() const { return static_cast<int>(mRecords.size()); }
    IParameterController* GetExtraController() const { return mExtraController.get(); }

    /** Published as "ParameterValueChanged"; emitted by the concrete element. */
    boost::signals2::signal<void(double)> mValueChanged;
    /** Published as "ParameterValueChangedWithParamId"; emitted by the concrete element. */
    boost::signals2::signal<void(int, float)> mValueChangedWithParamId;

    std::string mTooltipName;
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
