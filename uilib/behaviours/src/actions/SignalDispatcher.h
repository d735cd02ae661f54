#pragma once

#include <memory>
#include <string>
#include <vector>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/Signals.h"
#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}

/**
    Forwards calls of its own slots to the slots of an ordered list of targets (described
    components or earlier action objects): to one target chosen by an index carried in the call,
    to every target, or to its single target with an index taken from the called slot's name.
    Everything is resolved and checked when it is created.
*/
class SignalDispatcher : public DeclarativeUI::ISmartComponentListener, public DeclarativeUI::Slots
{
public:
    static constexpr const char* kTag = "signal_dispatcher";
    static constexpr const char* kKindAttribute = "slot_transfered";
    static constexpr const char* kGeneratedSlotsAttribute = "nb-generated-slots";
    static constexpr const char* kTargetNode = "target";
    static constexpr const char* kTitleAttribute = "title";
    static constexpr const char* kSlotAttribute = "slot";

    static constexpr const char* kTransfertVoidToChildren = "TransfertVoidToChildren";
    static constexpr const char* kTransfertIntToChildren = "TransfertIntToChildren";
    static constexpr const char* kTransfertStringToChildren = "TransfertStringToChildren";
    static constexpr const char* kVoidAddIdx = "Void_AddIdx";
    static constexpr const char* kStringAddIdx = "String_AddIdx";
    static constexpr const char* kSignalAllVoid = "SignalAllVoid";
    static constexpr const char* kSignalAllInt = "SignalAllInt";
    static constexpr const char* kSignalAllString = "SignalAllString";

    /** Most slots one "_AddIdx" dispatcher generates. */
    static constexpr int kMaxGeneratedSlots = 4096;

    /** One target: its slot registry (not owned), its title and a copy of its slot's entry. */
    struct STarget
    {
        DeclarativeUI::Slots* owner = nullptr;
        std::string componentTitle;
        DeclarativeUI::SignalSlotInfo slot;
        /** Expires with the owner, so that nothing is called on a target that is gone. */
        std::weak_ptr<void> lifetime;
    };

    SignalDispatcher(const std::string& name, const std::string& kind, int generatedSlots);
    ~SignalDispatcher() override;

    /** Reads a "signal_dispatcher" element; throws on every description error. */
    static SignalDispatcher* Create(const xml_tools::XmlNode* node, const std::string& name,
                                    DeclarativeUI::BuildContext& context);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    /** Appends a target whose slot entry is filled by ConnectSlots. */
    void AddTarget(DeclarativeUI::Slots* owner, const std::string& componentTitle, const std::string& slotName);
    /** Fills every target's slot entry and checks its signature code. */
    void ConnectSlots(int expectedType, const std::string& typeText);
    /** Checks the kind and the number of targets, connects them and registers the dispatcher's slots. */
    void CheckAndRecordSlots();

    const std::string& GetKind() const { return mSlotTransfered; }
    int GetNbGeneratedSlots() const { return mNbGeneratedSlots; }
    const std::vector<STarget>& GetTargets() const { return mTargets; }

private:
    /** The target at index, or null (logged) when there is none. */
    const STarget* IndexedTarget(int index) const;

    template <typename Sig, typename... Args>
    static void Call(const STarget& target, Args&&... args);

    std::string mSlotTransfered;
    int mNbGeneratedSlots;
    std::vector<STarget> mTargets;
};
} // namespace Brivant::JuceBrivantLib
