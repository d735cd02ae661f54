/*
 * Shows the MIDI assignment of one parameter in a callout and writes the user's edits back to the
 * assignment manager. UpdateAssignmentText pulls state from the manager into the widgets, with
 * notifications off so that a refresh cannot be mistaken for an edit. Edits go the other way, from
 * the slider and button callbacks to the manager, using the controller and channel stored by the
 * last refresh. OnParameterChanged starts a refresh or closes the dialog. PlaceNextToComponent
 * sets the two side flags that DrawComponent reads to choose the pointer's corner.
 */
#include "midilearn/ParamMidiAssignDialog.h"

#include <cmath>

#include "description/BuildContext.h"
#include "midimap/IMidiAssignmentManager.h"
#include "basictools/ValueConversion.h"
#include "foundation/Log.h"
#include "foundation/LogEngine.h"
#include "skin/images/BrivantImageManager.h"
#include "widgets/core/Button.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
constexpr const char* kSourceName = "ParamMidiAssignDialog";
// Distance kept between the dialog and its target, and the room a side needs.
constexpr int kGap = 20;
// With a width of 310 and a gap of 20, a side needs 331 pixels. That is one more than dialog and
// gap take up, so a dialog placed there ends at least one pixel inside the top-level component.
constexpr int kHorizontalRoom = ParamMidiAssignDialog::kWidth + kGap + 1;
constexpr int kVerticalRoom = ParamMidiAssignDialog::kHeight + kGap + 1;
constexpr int kBubbleFadeMs = 150;
constexpr int kBubbleShowMs = 1000;

std::unique_ptr<juce::Label> MakeLabel(const juce::String& text)
{
    auto label = std::make_unique<juce::Label>();
    label->setText(text, juce::dontSendNotification);
    return label;
}

// The sliders have no text box, so sliderValueChanged shows the value in a bubble instead. An
// interval of 0 makes the range continuous.
void SetupSlider(juce::Slider& slider)
{
    slider.setSliderStyle(juce::Slider::LinearVertical);
    slider.setTextBoxStyle(juce::Slider::NoTextBox, false, slider.getTextBoxWidth(), slider.getTextBoxHeight());
    slider.setRange(0.0, 1.0, 0.0);
}
} // namespace

ParamMidiAssignDialog::ParamMidiAssignDialog(IMidiAssignmentManager* manager,
                                             DeclarativeUI::IParameterControllerGenerator* generator,
                                             const std::vector<uint32_t>& paramIds)
    : SmartComponent(kComponentName),
      ISmartComponentListener(kListenerName),
      IViewControlled(generator, paramIds, this),
      mTitleLabel(MakeLabel(kTitle)),
      mQuitButton(std::make_unique<Button>("MidiAssignDialog_Quit", false)),
      mBubble(kBubbleFadeMs),
      mParamNameLabel(MakeLabel("")),
      mLearningLabel(MakeLabel(kLearningText)),
      mStatusLabel(MakeLabel("")),
      mAssignmentLabel(MakeLabel("")),
      mMinLabel(MakeLabel("MIN")),
      mMaxLabel(MakeLabel("MAX")),
      mUnassignButton(std::make_unique<juce::TextButton>(kUnassignText)),
      mRelativeToggle(std::make_unique<juce::ToggleButton>(kRelativeText)),
      mMinSlider(std::make_unique<juce::Slider>()),
      mMaxSlider(std::make_unique<juce::Slider>()),
      mManager(manager)
{
    setAlwaysOnTop(true);
    // The callout's own area lets clicks through to what lies behind it, while its buttons and
    // sliders still receive theirs.
    setInterceptsMouseClicks(false, true);
    for (juce::Component* child :
         std::initializer_list<juce::Component*>{mTitleLabel.get(), mQuitButton.get(), mParamNameLabel.get(),
                                                 mLearningLabel.get(), mStatusLabel.get(), mAssignmentLabel.get(),
                                                 mMinLabel.get(), mMaxLabel.get(), mUnassignButton.get(),
                                                 mMinSlider.get(), mMaxSlider.get(), mRelativeToggle.get()})
        addAndMakeVisible(child);

    BrivantImageManager* images = BrivantImageManager::GetInstance();
    mQuitButton->SetImage("img-on", images->GetPredefinedImagePath(0));
    mQuitButton->SetImage("img-off", images->GetPredefinedImagePath(2));

    mRelativeToggle->setClickingTogglesState(true);
    mRelativeToggle->setColour(juce::ToggleButton::textColourId, getLookAndFeel().findColour(juce::Label::textColourId));
    mRelativeToggle->setEnabled(false);
    SetupSlider(*mMinSlider);
    SetupSlider(*mMaxSlider);

    // The quit button reports through the SmartComponent listener and ends in
    // onSmartComponentClicked; the JUCE widgets report to buttonClicked and sliderValueChanged.
    mQuitButton->AddListener(this);
    mUnassignButton->addListener(this);
    mRelativeToggle->addListener(this);
    mMinSlider->addListener(this);
    mMaxSlider->addListener(this);

    // Added hidden, unlike the children above; it appears when a slider moves.
    addChildComponent(mBubble);
    mBubble.setAlwaysOnTop(true);
    setSize(kWidth, kHeight);
}

ParamMidiAssignDialog::~ParamMidiAssignDialog()
{
    mQuitButton->RemoveListener(this);
}

ParamMidiAssignDialog* ParamMidiAssignDialog::Create(const xml_tools::XmlNode* /*node*/, const std::string& /*name*/,
                                                     IMidiAssignmentManager* manager, DeclarativeUI::BuildContext& context)
{
    // The order is a contract: OnParameterChanged reads record 0 as the assignment announcement
    // and record 1 as the learn mode. The manager is dereferenced here, so it must not be null.
    // The caller takes ownership of the returned dialog.
    const std::vector<uint32_t> paramIds{static_cast<uint32_t>(manager->GetAssignChangedParamId()),
                                         static_cast<uint32_t>(manager->GetMidiLearnParamId())};
    return new ParamMidiAssignDialog(manager, context.mGenerator, paramIds);
}

// The positions are fixed pixels for the 310 by 120 callout and fit the outline in DrawComponent,
// so a change to the size or the outline has to be made in both methods.
void ParamMidiAssignDialog::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    mQuitButton->setBounds(279, 11, 18, 18);
    mTitleLabel->setBounds(12, 10, 286, 16);
    mLearningLabel->setBounds(12, 32, 94, 20);
    mParamNameLabel->setBounds(110, 32, 94, 20);
    mMinLabel->setBounds(230, 32, 45, 20);
    mMaxLabel->setBounds(262, 32, 45, 20);
    mStatusLabel->setBounds(12, 55, 114, 20);
    mAssignmentLabel->setBounds(110, 55, 114, 20);
    mUnassignButton->setBounds(110, 75, 80, 20);
    mMinSlider->setBounds(223, 58, 45, 50);
    mMaxSlider->setBounds(256, 58, 45, 50);
    mRelativeToggle->setBounds(12, 80, 100, 20);
}

// The outline runs clockwise from the middle of the top edge, which lets either top corner be
// swapped for a pointer in a single detour. The two flags select exactly one corner: placed left
// and above, for example, means the target is at the lower right, so the tip goes to (310, 120).
void ParamMidiAssignDialog::DrawComponent(juce::Graphics& g)
{
    // A callout inside a margin of 10, its pointer at the corner nearest the target.
    juce::Path body;
    juce::Path title;
    body.startNewSubPath(155.0f, 10.0f);
    title.startNewSubPath(155.0f, 10.0f);
    // Body and title strip share the top edge, so a pointer at a top corner belongs to both shapes
    // and gets the title colour. The bottom corners are added to the body alone.
    const auto both = [&](float x, float y) {
        body.lineTo(x, y);
        title.lineTo(x, y);
    };
    if (mPlacedLeft && !mPlacedAbove)
    {
        both(290.0f, 10.0f);
        both(310.0f, 0.0f);
        both(300.0f, 20.0f);
    }
    else
        both(300.0f, 10.0f);
    if (mPlacedLeft && mPlacedAbove)
    {
        body.lineTo(300.0f, 100.0f);
        body.lineTo(310.0f, 120.0f);
        body.lineTo(290.0f, 110.0f);
    }
    else
        body.lineTo(300.0f, 110.0f);
    title.lineTo(300.0f, 29.0f);
    if (mPlacedAbove && !mPlacedLeft)
    {
        body.lineTo(20.0f, 110.0f);
        body.lineTo(0.0f, 120.0f);
        body.lineTo(10.0f, 100.0f);
    }
    else
        body.lineTo(10.0f, 110.0f);
    title.lineTo(10.0f, 29.0f);
    if (!mPlacedLeft && !mPlacedAbove)
    {
        both(10.0f, 20.0f);
        both(0.0f, 0.0f);
        both(20.0f, 10.0f);
    }
    else
        both(10.0f, 10.0f);
    body.closeSubPath();
    title.closeSubPath();

    g.setGradientFill(juce::ColourGradient(juce::Colour(0xe8323232u), 0.0f, 10.0f, juce::Colour(0xe8252525u), 0.0f, 100.0f,
                                           false));
    g.fillPath(body);
    g.setColour(juce::Colour(0xe82a2f39u));
    g.fillPath(title);
    g.setColour(juce::Colours::black);
    g.drawHorizontalLine(29, 10.0f, 300.0f);
    g.setColour(juce::Colour(0xff323232u));
    g.strokePath(body, juce::PathStrokeType(1.0f));
}

// Each axis is decided on its own: left or above is tried first, then right or below. If neither
// side has room, an error is logged, that coordinate stays 0 and the side flag keeps its last
// value.
void ParamMidiAssignDialog::PlaceNextToComponent(juce::Component& target)
{
    juce::Component* top = getTopLevelComponent();
    const juce::Point<int> topScreen = top->getScreenPosition();
    const juce::Point<int> targetScreen = target.getScreenPosition();
    const int dx = targetScreen.x - topScreen.x;
    const int dy = targetScreen.y - topScreen.y;

    int x = 0;
    if (dx >= kHorizontalRoom)
    {
        // For a target 400 pixels from the left edge, x is 400 - 330 = 70, so the dialog spans 70
        // to 380 and leaves the gap of 20.
        x = dx - (kWidth + kGap);
        mPlacedLeft = true;
    }
    else
    {
        const int right = topScreen.x + top->getWidth() - targetScreen.x - target.getWidth();
        if (right >= kHorizontalRoom)
        {
            // The top-level width less the room on the right is the target's right edge. In a
            // width of 1000, a target from 100 to 150 leaves 850, so x is 1000 - 850 + 20 = 170.
            x = top->getWidth() - right + kGap;
            mPlacedLeft = false;
        }
        else
            BrivantLog("gui", kLogError, kSourceName, ":", __LINE__, " [ ", "PlaceNextToComponent", " ] ");
    }

    int y = 0;
    if (dy >= kVerticalRoom)
    {
        y = dy - (kHeight + kGap);
        mPlacedAbove = true;
    }
    else
    {
        const int below = topScreen.y + top->getHeight() - targetScreen.y - target.getHeight();
        if (below >= kVerticalRoom)
        {
            y = top->getHeight() - below + kGap;
            mPlacedAbove = false;
        }
        else
            BrivantLog("gui", kLogError, kSourceName, ":", __LINE__, " [ ", "PlaceNextToComponent", " ] ");
    }

    const juce::Component* parent = getParentComponent();
    const juce::Point<int> parentScreen = parent != nullptr ? parent->getScreenPosition() : topScreen;
    // x and y are relative to the top-level component, but a component is positioned relative to
    // its parent, so the difference of the two screen origins is added.
    setTopLeftPosition(x + topScreen.x - parentScreen.x, y + topScreen.y - parentScreen.y);
    repaint();
}

void ParamMidiAssignDialog::SetLabelColours(juce::Colour colour)
{
    for (juce::Label* label : {mStatusLabel.get(), mMinLabel.get(), mMaxLabel.get()})
        label->setColour(juce::Label::textColourId, colour);
}

// Reads the manager afresh on each call and leaves the controller and channel in the members,
// where the edit callbacks look them up. A controller of -1 means the parameter has no assignment.
void ParamMidiAssignDialog::UpdateAssignmentText()
{
    const int paramId = static_cast<int>(mParamId);
    mParamNameLabel->setText(mManager->GetParamDisplayName(paramId), juce::dontSendNotification);
    mManager->FindAssignmentOfParam(paramId, mController, mChannel);
    if (mController == -1)
    {
        mStatusLabel->setText(kUnassignedText, juce::dontSendNotification);
        mAssignmentLabel->setText("", juce::dontSendNotification);
        SetLabelColours(juce::Colours::grey);
        mUnassignButton->setEnabled(false);
        // An unassigned parameter shows the full range from 0 to 1 with its controls disabled.
        // Sending notifications here would run sliderValueChanged and write to the configuration
        // during a refresh.
        mMinSlider->setValue(0.0, juce::dontSendNotification);
        mMaxSlider->setValue(1.0, juce::dontSendNotification);
        mMinSlider->setEnabled(false);
        mMaxSlider->setEnabled(false);
        mRelativeToggle->setEnabled(false);
        mRelativeToggle->setToggleState(true, juce::dontSendNotification);
    }
    else
    {
        mStatusLabel->setText(kAssignedText, juce::dontSendNotification);
        // Numbers up to 127 are shown as plain controllers; higher ones are left to the manager to
        // identify. Channels are stored from 0 but shown from 1, so controller 7 on channel 0
        // reads "CC# 7, Ch 1".
        if (mController <= 127)
            mAssignmentLabel->setText("CC# " + juce::String(mController) + ", Ch " + juce::String(mChannel + 1),
                                      juce::dontSendNotification);
        else if (mManager->IsAftertouchController(mController))
            mAssignmentLabel->setText("Aftertouch", juce::dontSendNotification);
        else if (mManager->IsPitchBendController(mController))
            mAssignmentLabel->setText("Pitch-bend", juce::dontSendNotification);
        else
        {
            // A controller the host names neither way: reported, and the label keeps its text.
            BrivantLog("gui", kLogError, "assert fail  => ", "false", "\n", "at file : ", kSourceName, " +", __LINE__);
            CSingleton<CLog>::getInstance()->StopWorkingThread();
        }
        mUnassignButton->setEnabled(true);
        SetLabelColours(getLookAndFeel().findColour(juce::Label::textColourId));

        // A negative index means the pair has no entry in the configuration; the sliders and the
        // toggle then keep the values they had.
        const int index = MidiAssignmentConfig::GetIndex(mController, mChannel);
        if (index >= 0)
        {
            const MidiCCAssignment& slot = mManager->GetCurrentConfig().mAssignments[index];
            mMinSlider->setValue(MidiValueToNormalized(slot.mMin & 0xff), juce::dontSendNotification);
            mMaxSlider->setValue(MidiValueToNormalized(slot.mMax & 0xff), juce::dontSendNotification);
            mRelativeToggle->setToggleState(slot.mIsRelative == 1, juce::dontSendNotification);
        }
        mMinSlider->setEnabled(true);
        mMaxSlider->setEnabled(true);
        mRelativeToggle->setEnabled(true);
    }
    repaint();
}

// A missing record or controller reads as 0, so the callers need no null check of their own.
float ParamMidiAssignDialog::BoundValue(int index)
{
    if (index >= static_cast<int>(mRecords.size()) || mRecords[static_cast<size_t>(index)].controller == nullptr)
        return 0.0f;
    return mRecords[static_cast<size_t>(index)].controller->GetValue();
}

// Nothing is handled until both records exist. The check against kNoParameter keeps an
// announcement of -1 from refreshing a dialog that has no parameter yet.
void ParamMidiAssignDialog::OnParameterChanged(uint32_t paramId)
{
    if (mRecords.size() < 2)
        return;
    if (paramId == mRecords[0].paramId && mParamId != DeclarativeUI::kNoParameter)
    {
        const float value = BoundValue(0);
        // Only whole numbers in the identifiers' range name a parameter.
        if (std::isfinite(value) && value > -2.0f && value < 4294967296.0f)
        {
            // The cast drops the fraction, so the bounds above leave a number from -1 to
            // 4294967295. With parameter 7 shown, an announced 7 or -1 refreshes the dialog and an
            // 8 is ignored.
            const long long announced = static_cast<long long>(value);
            if (announced == -1 || static_cast<uint32_t>(announced) == mParamId)
                UpdateAssignmentText();
        }
    }
    // A learn value of 0 means the mode is off. The visibility test spares a dialog that is
    // already hidden from being closed again.
    if (paramId == mRecords[1].paramId && BoundValue(1) == 0.0f && isVisible())
        CloseComponent("");
}

void ParamMidiAssignDialog::sliderValueChanged(juce::Slider* slider)
{
    if (mParamId == DeclarativeUI::kNoParameter)
        return;
    // The last argument tells the bubble not to delete itself after use, which matters because it
    // is a member of this dialog.
    mBubble.showAt(slider, juce::AttributedString(juce::String(slider->getValue(), 2)), kBubbleShowMs, true, false);
    mBubble.setAlpha(1.0f);

    // The edit is made on a copy and handed back whole through SetConfig under the current name,
    // so the manager learns of the change through its own call.
    auto copy = std::make_unique<MidiAssignmentConfig>(mManager->GetCurrentConfig());
    const int index = MidiAssignmentConfig::GetIndex(mController, mChannel);
    if (index < 0)
        return;
    // Both ends are written whichever slider moved, so the stored range matches what the two
    // sliders show.
    copy->mAssignments[index].mMin = NormalizedToMidiValue(static_cast<float>(mMinSlider->getValue()));
    copy->mAssignments[index].mMax = NormalizedToMidiValue(static_cast<float>(mMaxSlider->getValue()));
    mManager->SetConfig(mManager->GetCurrentConfigName(), *copy);
}

void ParamMidiAssignDialog::buttonClicked(juce::Button* button)
{
    if (button == mUnassignButton.get())
    {
        mController = -1;
        mChannel = -1;
        mManager->SetMIDICCAssigned(static_cast<int>(mParamId), -1, -1);
        // Writing the parameter's number to record 0 announces the change to whoever is bound to
        // it. The direct refresh after it means this dialog does not depend on hearing its own
        // announcement.
        SetParamValue(mRecords.front().paramId, static_cast<float>(mParamId), false);
        UpdateAssignmentText();
    }
    else if (button == mRelativeToggle.get())
    {
        // The button has already flipped its state when this runs, so the state read here is the
        // new one.
        if (mController != -1 && mChannel != -1)
            mManager->SetMIDICCRelative(mRelativeToggle->getToggleState(), mController, mChannel);
    }
}

void ParamMidiAssignDialog::onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    if (component == mQuitButton.get())
        CloseComponent("");
}
} // namespace Brivant::JuceBrivantLib
