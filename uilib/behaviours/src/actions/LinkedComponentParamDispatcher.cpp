/*
 * Keeps numbered parameters moving with one master parameter. Create turns the description element
 * into a list of parameter ids; after that two slots drive the work: SetStatus decides who is
 * master and who follows, and ParamChanged applies a master change to the followers. Both share
 * mLastMasterValue, which SetStatus seeds from the master's current value and ParamChanged
 * advances, so changes have no effect until a master has been set.
 */
#include "actions/LinkedComponentParamDispatcher.h"

#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>

#include "description/BuildContext.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"

namespace Brivant::JuceBrivantLib
{
LinkedComponentParamDispatcher::LinkedComponentParamDispatcher(const std::string& name,
                                                               DeclarativeUI::IParameterControllerGenerator* generator,
                                                               std::vector<unsigned int> ids, UpdateMode mode,
                                                               bool absoluteLink)
    : ISmartComponentListener(name),
      IViewControlled(generator, std::vector<uint32_t>(ids.begin(), ids.end()), nullptr),
      mUpdateMode(mode),
      mAbsoluteLink(absoluteLink)
{
    RegisterSignal(kUpdateParamSignal, DeclarativeUI::kSignalIntFloat, &mUpdateParamSignal);
    RegisterSlot(kStatusSlot, DeclarativeUI::kSignalIntInt,
                 std::function<void(int, int)>([this](int index, int status) { SetStatus(index, status); }));
    RegisterSlot(kParamChangedSlot, DeclarativeUI::kSignalIntFloat,
                 std::function<void(int, float)>([this](int paramId, float value) { ParamChanged(paramId, value); }));
}

LinkedComponentParamDispatcher::~LinkedComponentParamDispatcher() { mUpdateParamSignal.disconnect_all_slots(); }

LinkedComponentParamDispatcher* LinkedComponentParamDispatcher::Create(const xml_tools::XmlNode* node,
                                                                       const std::string& name,
                                                                       DeclarativeUI::BuildContext& context)
{
    const xml_tools::XmlAttribute* mode = node->first_attribute(kUpdateModeAttribute);
    const UpdateMode updateMode =
        mode != nullptr && std::string(mode->value()) == kSignalModeValue ? kUpdateSignal : kUpdateParameters;
    const xml_tools::XmlAttribute* prefix = node->first_attribute(kParamPrefixAttribute);
    if (prefix == nullptr)
        throw CException(std::string("[LINKED COMPONENT PARAM DISPATCHER] Missing attribute ") + kParamPrefixAttribute,
                         "Create", __LINE__);
    const xml_tools::XmlAttribute* count = node->first_attribute(kParamsCountAttribute);
    if (count == nullptr)
        throw CException(std::string("[LINKED COMPONENT PARAM DISPATCHER] Missing attribute ") + kParamsCountAttribute,
                         "Create", __LINE__);
    const xml_tools::XmlAttribute* absolute = node->first_attribute(kAbsoluteLinkAttribute);
    // Only the number 1 turns absolute linking on; without the attribute the link is relative.
    const bool absoluteLink = absolute != nullptr && CheckedNumbers::ReadInt(absolute->value(), INT_MIN, INT_MAX) == 1;

    std::vector<unsigned int> ids;
    const int paramsCount = CheckedNumbers::ReadInt(count->value(), INT_MIN, INT_MAX);
    if (paramsCount > DeclarativeUI::kMaxElementCount)
        throw CException("[LINKED COMPONENT PARAM DISPATCHER] Too many parameters: " + std::to_string(paramsCount),
                         "Create", __LINE__);
    // Names count from 1 but list positions from 0: prefix "vol" with a count of 3 stores vol1,
    // vol2 and vol3 at positions 0, 1 and 2. A count of zero or less gives an empty group.
    for (int i = 1; i <= paramsCount; ++i)
    {
        bool internal = false;
        ids.push_back(context.mParameterResolver("", prefix->value() + std::to_string(i), internal));
    }
    return new LinkedComponentParamDispatcher(name, context.mGenerator, ids, updateMode, absoluteLink);
}

void LinkedComponentParamDispatcher::SetStatus(int index, int status)
{
    if (status != kLinkStatusUnlinked && status != kLinkStatusLinked && status != kLinkStatusMaster)
        return;
    if (index < 0 || index >= GetNbParams())
    {
        GetParamIdFromIndex(index); // logs the unknown index
        return;
    }
    const uint32_t id = GetParamIdFromIndex(index);
    switch (status)
    {
        case kLinkStatusLinked:
            mLinkedParamIds.insert(id);
            break;
        case kLinkStatusUnlinked:
            mLinkedParamIds.erase(id);
            break;
        // A new master replaces the former one, which does not become linked by this. Its present
        // value is recorded so that the first relative change is measured from here, and it leaves
        // the linked set so that it does not follow itself.
        default:
            mHasMaster = true;
            mMasterParamId = id;
            mLastMasterValue = GetParameterController(id).GetValue();
            mLinkedParamIds.erase(id);
            break;
    }
}

void LinkedComponentParamDispatcher::ParamChanged(int paramId, float value)
{
    // Changes of linked parameters stop here too, so a follower's write that comes back through
    // the slot spreads no further.
    if (!mHasMaster || static_cast<uint32_t>(paramId) != mMasterParamId)
        return;
    const float previous = mLastMasterValue;
    // Stored before any follower is written, so a nested call caused by those writes already
    // measures from the new value.
    mLastMasterValue = value;
    const float delta = previous == -1.0f ? 0.0f : value - previous;
    // A copy: a written parameter may come back through the description and change the set.
    const std::set<uint32_t> linked = mLinkedParamIds;
    for (const uint32_t id : linked)
    {
        const float current = GetParameterController(id).GetValue();
        // A relative link with the master going from 0.4 to 0.6 moves a follower from 0.7 to 0.9,
        // while one at 0.9 is held at 1.0. The held-back part is not remembered: when the master
        // returns to 0.4, that follower goes to 0.8.
        float target = mAbsoluteLink ? value : current + delta;
        if (target > 1.0f)
            target = 1.0f;
        else if (target < 0.0f)
            target = 0.0f;
        // A follower already at its target, such as one resting at a limit, is neither written nor
        // signalled.
        if (target == current)
            continue;
        if (mUpdateMode == kUpdateSignal)
            mUpdateParamSignal(static_cast<int>(id), target);
        else
            SetParamValue(id, target, true);
    }
}
} // namespace Brivant::JuceBrivantLib
