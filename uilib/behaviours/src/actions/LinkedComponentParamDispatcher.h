#pragma once

#include <boost/signals2.hpp>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/IViewControlled.h"
#include "uiengine/Signals.h"
#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}

/**
    Carries the value changes of a master parameter over to the linked members of a numbered group
    of parameters (prefix + 1, prefix + 2, ...), as the same offset or as the same value, either by
    writing them or by emitting one signal per linked parameter. Who is master and who is linked
    comes through the slot "LinkedComponentParamDispatcherStatus".
*/
class LinkedComponentParamDispatcher : public DeclarativeUI::ISmartComponentListener,
                                       public DeclarativeUI::IViewControlled,
                                       public DeclarativeUI::Signals,
                                       public DeclarativeUI::Slots
{
public:
    static constexpr const char* kTag = "linkedcompparamdispatcher";
    static constexpr const char* kUpdateModeAttribute = "update-mode";
    static constexpr const char* kSignalModeValue = "signal";
    static constexpr const char* kParamPrefixAttribute = "param_prefix";
    static constexpr const char* kParamsCountAttribute = "params_count";
    static constexpr const char* kAbsoluteLinkAttribute = "absolute_link";
    static constexpr const char* kUpdateParamSignal = "lcpd_updateparam";
    static constexpr const char* kStatusSlot = "LinkedComponentParamDispatcherStatus";
    static constexpr const char* kParamChangedSlot = "lcpdParamChanged";

    enum UpdateMode : int32_t
    {
        kUpdateParameters = 0,
        kUpdateSignal = 1
    };

    enum LinkStatus
    {
        kLinkStatusUnlinked = 0,
        kLinkStatusLinked = 1,
        kLinkStatusMaster = 3
    };

    LinkedComponentParamDispatcher(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                   std::vector<unsigned int> ids, UpdateMode mode, bool absoluteLink);
    ~LinkedComponentParamDispatcher() override;

    /** Reads a "linkedcompparamdispatcher" element and resolves the group's parameter names. */
    static LinkedComponentParamDispatcher* Create(const xml_tools::XmlNode* node, const std::string& name,
                                                  DeclarativeUI::BuildContext& context);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void OnParameterChanged(uint32_t) override {}

    /** Links, unlinks or makes master the group member at index. */
    void SetStatus(int index, int status);
    /** Carries a change of the master's value over to the linked parameters. */
    void ParamChanged(int paramId, float value);

    bool HasMaster() const { return mHasMaster; }
    uint32_t GetMasterParamId() const { return mMasterParamId; }
    const std::set<uint32_t>& GetLinkedParamIds() const { return mLinkedParamIds; }
    float GetLastMasterValue() const { return mLastMasterValue; }
    UpdateMode GetUpdateMode() const { return mUpdateMode; }
    bool IsAbsoluteLink() const { return mAbsoluteLink; }

private:
    bool mHasMaster = false;
    uint32_t mMasterParamId = DeclarativeUI::kNoParameter;
    std::set<uint32_t> mLinkedParamIds;
    float mLastMasterValue = -1.0f;
    UpdateMode mUpdateMode;
    bool mAbsoluteLink;
    boost::signals2::signal<void(int, float)> mUpdateParamSignal;
};
} // namespace Brivant::JuceBrivantLib
