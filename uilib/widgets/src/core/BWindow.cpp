/*
 * Shows an overlay with a painted title bar and a button that closes it. Create reads title and
 * bar height, and the constructor makes the button. UpdateAfterChildrenLoading places the button
 * once the window has its size, passes on its ownership and stores the bar height as a share of
 * the window height. DrawComponent depends on that share: before it is set the bar has no height.
 */
#include "core/BWindow.h"

#include <array>

#include "description/BuildContext.h"
#include "description/ExpressionEvaluator.h"
#include "description/PixelMath.h"
#include "skin/colours/BColour.h"
#include "skin/drawables/DrawableLine.h"
#include "jucetext/JuceText.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
juce::Colour TableColour(const char* name)
{
    return CSingleton<BColour>::getInstance()->GetColour(name);
}
} // namespace

BWindow::BWindow(const std::string& name, const std::string& title, int titleHeight)
    : BTopLevelComponent(name, false, false), mTitle(title), mTitleHeight(titleHeight),
      mOwnedCloseButton(std::make_unique<Button>(name + "_Close", false)), mCloseButton(mOwnedCloseButton.get())
{
    mCloseButton->setSize(40, 40);
    mCloseButton->SetTextColour(TableColour("window-title-text"));
    mCloseButton->mBackgroundColour = TableColour("window-title-bg");
    // The close glyph: a cross drawn with two lines that scale with the button.
    for (const auto& points : {std::array<int, 4>{14, 26, 14, 26}, std::array<int, 4>{26, 14, 14, 26}})
    {
        auto line = std::make_unique<DrawableLine>(name + "_Close_Cross");
        line->SetParentBounds(40, 40);
        line->SetRelPoints(points[0], points[1], points[2], points[3]);
        line->mColour = TableColour("window-title-text");
        line->mThickness = 2.0f;
        mCloseButton->mDrawables.push_back(std::move(line));
    }
    addAndMakeVisible(mCloseButton, -1);
    mCloseButton->AddListener(this);
    mBackgroundColour = TableColour("window-bg");
}

BWindow::~BWindow()
{
    // The destructor body runs before the members are destroyed, so a button still owned here
    // exists at this point.
    mCloseButton->RemoveListener(this);
}

void BWindow::UpdateAfterChildrenLoading()
{
    BTopLevelComponent::UpdateAfterChildrenLoading();
    addAndMakeVisible(mCloseButton, -1);
    // Centres the button on the bar, even when it is the taller one: bar 26 and button 40 give a
    // margin of -7, so the button spans -7 to 33 and its middle lies at 13.
    const int margin = (mTitleHeight - mCloseButton->getHeight()) / 2;
    mCloseButton->setTopLeftPosition(getWidth() - mCloseButton->getWidth() - margin, margin);
    // Ownership passes on once; a second call finds the pointer empty and skips this. mCloseButton
    // stays valid for use as a plain pointer.
    if (mOwnedCloseButton != nullptr)
        AddChildSmartComponent(mOwnedCloseButton.release());
    // A ratio lets the bar grow with the window: 26 of 260 pixels is 0.1, which becomes 52 at a
    // height of 520. The check avoids dividing by zero.
    mTitleRatio = getHeight() > 0 ? static_cast<float>(mTitleHeight) / static_cast<float>(getHeight()) : 0.0f;
}

void BWindow::DrawComponent(juce::Graphics& g)
{
    SmartComponent::DrawComponent(g);
    const auto height = static_cast<float>(getHeight());
    const int bar = static_cast<int>(height * mTitleRatio);
    g.setColour(TableColour("window-title-bg"));
    g.fillRect(0, 0, getWidth(), bar);
    g.setColour(TableColour("window-title-text-inactive"));
    g.fillRect(16.0f, height * mTitleRatio, static_cast<float>(getWidth() - 32), 1.0f);
    g.setColour(TableColour("window-title-text"));
    g.setFont(GetFont());
    g.drawText(ToJuceString(mTitle), 0, 0, getWidth(), bar, juce::Justification::centred, false);
}

void BWindow::onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event)
{
    // The close button is handled here and not passed to the base class; clicks from other
    // components are.
    if (component == mCloseButton)
        CloseComponent("");
    else
        BTopLevelComponent::onSmartComponentClicked(component, event);
}

BWindow* BWindow::Create(const xml_tools::XmlNode* node, const std::string& name, const DeclarativeUI::BuildContext& context)
{
    const xml_tools::XmlAttribute* title = xml_tools::RequiredAttribute(node, kWindowTitleAttribute);
    // Bar height used when the attribute is absent; a given one may be an expression with the
    // context's constants.
    int titleHeight = 26;
    if (const xml_tools::XmlAttribute* height = node->first_attribute(kTitleHeightAttribute))
        titleHeight = DeclarativeUI::ToPixels(DeclarativeUI::ExpressionEvaluator(height->value()).evaluate(context.mNumericConstants));
    return new BWindow(name, title->value(), titleHeight);
}
} // namespace Brivant::JuceBrivantLib
