#pragma once

#include <functional>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/IViewControlled.h"
#include "uiengine/Signals.h"
#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
class IPresetManager;
}

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
struct BuildContext;

/** Keeps a group of parameters in step: when one changes, the others follow. */
class ViewLinked : public ISmartComponentListener, public IViewControlled, public Slots
{
public:
    /** notified: every other active parameter takes the value; increasing: the values stay in non-decreasing order. */
    enum SynchronousMode
    {
        notified = 0,
        increasing = 1
    };

    ViewLinked(const std::string& name, IPresetManager* presetManager, IParameterControllerGenerator* generator,
               const std::vector<uint32_t>& ids, SynchronousMode mode);
    ~ViewLinked() override = default;

    /** Reads a "view_linked" element: its parameters and "mode". */
    static ViewLinked* Create(const xml_tools::XmlNode* node, const std::string& name, IPresetManager* presetManager,
                              BuildContext& context);

    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    void OnParameterChanged(uint32_t paramId) override;

    /** Switches the link on (resynchronising the group) or off. */
    void SetLinkActive(int active);
    bool IsLinkActive() const { return mLinkActive; }

    /** Whether the preset store is busy (then nothing propagates); the preset store's IsBusy when it has one. */
    std::function<bool()> mIsPresetManagerBusy = [] { return false; };

private:
    IPresetManager* mPresetManager;
    bool mBusy = false;
    SynchronousMode mMode;
    bool mLinkActive = true;
    std::vector<uint32_t> mIds;
};
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
