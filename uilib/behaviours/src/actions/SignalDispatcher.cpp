#include "actions/SignalDispatcher.h"

#include <climits>
#include <cstdlib>
#include <functional>

#include "description/BuildContext.h"
#include "actions/ActionAttributes.h"
#include "uiengine/SmartComponent.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::SignalSlotInfo;
using DeclarativeUI::Slots;

namespace
{
/** What one kind expects of its targets and what it registers itself. */
struct KindInfo
{
    const char* keyword;
    int targetType;
    const char* targetTypeText;
    int ownType;
};

const KindInfo kKinds[] = {
    {SignalDispatcher::kTransfertVoidToChildren, DeclarativeUI::kSignalVoid, "void(void)", DeclarativeUI::kSignalInt},
    {SignalDispatcher::kTransfertIntToChildren, DeclarativeUI::kSignalInt, "void(int)", DeclarativeUI::kSignalIntInt},
    {SignalDispatcher::kTransfertStringToChildren, DeclarativeUI::kSignalString, "void(string)",
     DeclarativeUI::kSignalStringInt},
    {SignalDispatcher::kVoidAddIdx, DeclarativeUI::kSignalInt, "void(int)", DeclarativeUI::kSignalVoid},
    {SignalDispatcher::kStringAddIdx, DeclarativeUI::kSignalStringInt, "void(string,int)", DeclarativeUI::kSignalString},
    {SignalDispatcher::kSignalAllVoid, DeclarativeUI::kSignalVoid, "void(void)", DeclarativeUI::kSignalVoid},
    {SignalDispatcher::kSignalAllInt, DeclarativeUI::kSignalInt, "void(int)", DeclarativeUI::kSignalInt},
    {SignalDispatcher::kSignalAllString, DeclarativeUI::kSignalString, "void(string)", DeclarativeUI::kSignalString},
};

} // namespace

SignalDispatcher::SignalDispatcher(const std::string& name, const std::string& kind, int generatedSlots)
    : ISmartComponentListener(name), mSlotTransfered(kind), mNbGeneratedSlots(generatedSlots)
{
}

SignalDispatcher::~SignalDispatcher() = default;

SignalDispatcher* SignalDispatcher::Create(const xml_tools::XmlNode* node, const std::string& name,
                                           DeclarativeUI::BuildContext& context)
{
    const std::string kind = xml_tools::RequiredAttribute(node, kKindAttribute)->value();
    const xml_tools::XmlAttribute* count = node->first_attribute(kGeneratedSlotsAttribute);
    auto dispatcher = std::make_unique<SignalDispatcher>(name, kind, count != nullptr ? CheckedNumbers::ReadInt(count->value(), INT_MIN, INT_MAX) : 0);

    for (const xml_tools::XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string tag = DeclarativeUI::UIBuilderUtils::NodeName(child);
        if (tag != kTargetNode)
            throw CException("[SIGNAL DISPATCHER] Unknown node " + tag, "Create", __LINE__);

        const std::string title = xml_tools::RequiredAttribute(child, kTitleAttribute)->value();
        Slots* owner = ActionAttributes::FindInRoot(context, title);
        if (owner == nullptr)
        {
            const auto action = context.mListeners.find(title);
            if (action == context.mListeners.end())
                BRIVANT_THROW("The SignalDispatcher target component " + title + " has not been found.");
            owner = dynamic_cast<Slots*>(action->second);
            if (owner == nullptr)
                BRIVANT_THROW("The SignalDispatcher target component " + title + " has no slots.");
        }
        dispatcher->AddTarget(owner, title, xml_tools::RequiredAttribute(child, kSlotAttribute)->value());
    }
    dispatcher->CheckAndRecordSlots();
    return dispatcher.release();
}

void SignalDispatcher::AddTarget(Slots* owner, const std::string& componentTitle, const std::string& slotName)
{
    STarget target;
    target.owner = owner;
    target.componentTitle = componentTitle;
    target.slot.name = slotName;
    if (owner != nullptr)
        target.lifetime = owner->GetLifetimeToken();
    mTargets.push_back(std::move(target));
}

void SignalDispatcher::ConnectSlots(int expectedType, const std::string& typeText)
{
    const std::string& name = GetListenerName();
    for (STarget& target : mTargets)
    {
        const std::string slotName = target.slot.name;
        if (target.owner == nullptr || !target.owner->GetSlot(slotName, target.slot))
            BRIVANT_THROW("The SignalDispatcher " + name + " cannot connect to unknown slot " + slotName +
                          " for component " + target.componentTitle);
        if (target.slot.type != expectedType)
            BRIVANT_THROW("The SignalDispatcher " + name + " should connect to a slot " + typeText + " for component " +
                          target.componentTitle);
    }
}

template <typename Sig, typename... Args>
void SignalDispatcher::Call(const STarget& target, Args&&... args)
{
    if (target.lifetime.expired())
        return;
    // A stored callable of another signature is passed over.
    if (const auto* callable = boost::any_cast<std::function<Sig>>(&target.slot.value))
        if (*callable)
            (*callable)(std::forward<Args>(args)...);
}

const SignalDispatcher::STarget* SignalDispatcher::IndexedTarget(int index) const
{
    if (index < 0 || index >= static_cast<int>(mTargets.size()))
    {
        BrivantLog("gui", kLogError, "The SignalDispatcher ", GetListenerName(), " doesnt have children index ", index);
        return nullptr;
    }
    return &mTargets[static_cast<size_t>(index)];
}

void SignalDispatcher::CheckAndRecordSlots()
{
    const std::string& name = GetListenerName();
    const KindInfo* kind = nullptr;
    for (const KindInfo& candidate : kKinds)
    {
        if (mSlotTransfered == candidate.keyword)
        {
            kind = &candidate;
            break;
        }
    }
    if (kind == nullptr)
        BRIVANT_THROW("The SignalDispatcher " + name + " cannot handle slot " + mSlotTransfered);

    const bool generated = mSlotTransfered == kVoidAddIdx || mSlotTransfered == kStringAddIdx;
    if (generated && mTargets.size() > 1)
        BRIVANT_THROW("The SignalDispatcher " + name + " cannot have more than one child for slot " + mSlotTransfered);
    if (generated && mNbGeneratedSlots > kMaxGeneratedSlots)
        BRIVANT_THROW("The SignalDispatcher " + name + " cannot generate more than " + std::to_string(kMaxGeneratedSlots) +
                      " slots");

    ConnectSlots(kind->targetType, kind->targetTypeText);

    const std::string keyword = kind->keyword;
    if (keyword == kTransfertVoidToChildren)
        RegisterSlot(keyword, kind->ownType, std::function<void(int)>([this](int index) {
                         if (const STarget* target = IndexedTarget(index))
                             Call<void()>(*target);
                     }));
    else if (keyword == kTransfertIntToChildren)
        RegisterSlot(keyword, kind->ownType, std::function<void(int, int)>([this](int value, int index) {
                         if (const STarget* target = IndexedTarget(index))
                             Call<void(int)>(*target, value);
                     }));
    else if (keyword == kTransfertStringToChildren)
        RegisterSlot(keyword, kind->ownType, std::function<void(const std::string&, int)>([this](const std::string& text, int index) {
                         if (const STarget* target = IndexedTarget(index))
                             Call<void(const std::string&)>(*target, text);
                     }));
    else if (keyword == kVoidAddIdx)
    {
        for (int j = 0; j < mNbGeneratedSlots; ++j)
            RegisterSlot(keyword + "_" + std::to_string(j), kind->ownType, std::function<void()>([this, j] {
                             if (!mTargets.empty())
                                 Call<void(int)>(mTargets.front(), j);
                         }));
    }
    else if (keyword == kStringAddIdx)
    {
        for (int j = 0; j < mNbGeneratedSlots; ++j)
            RegisterSlot(keyword + "_" + std::to_string(j), kind->ownType,
                         std::function<void(const std::string&)>([this, j](const std::string& text) {
                             if (!mTargets.empty())
                                 Call<void(const std::string&, int)>(mTargets.front(), text, j);
                         }));
    }
    else if (keyword == kSignalAllVoid)
        RegisterSlot(keyword, kind->ownType, std::function<void()>([this] {
                         for (const STarget& target : mTargets)
                             Call<void()>(target);
                     }));
    else if (keyword == kSignalAllInt)
        RegisterSlot(keyword, kind->ownType, std::function<void(int)>([this](int value) {
                         for (const STarget& target : mTargets)
                             Call<void(int)>(target, value);
                     }));
    else
        RegisterSlot(keyword, kind->ownType, std::function<void(const std::string&)>([this](const std::string& text) {
                         for (const STarget& target : mTargets)
                             Call<void(const std::string&)>(target, text);
                     }));
}
} // namespace Brivant::JuceBrivantLib
