/*
 * Draws an envelope through five points and keeps it in step with its parameters in both
 * directions. OnParameterChanged turns a parameter into a width or height in pixels, stores it in
 * mRoleValues and lets MoveFromRole place the points; PointDragged does the reverse and writes
 * parameters. Horizontal positions are chained, each point being placed relative to the one before
 * it. The status gates the mouse, the phase dot and the drawing style. The reference height must
 * be set before sizes can scale, which UpdateAfterChildrenLoading does.
 */
#include "editors/ADSREnvelope.h"

#include <algorithm>
#include <cmath>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "description/ExpressionEvaluator.h"
#include "uiengine/ParametersAttributes.h"
#include "uiengine/UIBuilder.h"
#include "description/PixelMath.h"
#include "basictools/CException.h"
#include "skin/lookandfeel/BLookAndFeel.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::kNoParameter;

namespace
{
constexpr const char* kSource = "src/widgets/ADSREnvelope";
const juce::Colour kStatusZeroColour = juce::Colour(0xff6551d0u);
const juce::Colour kStatusTwoColour = juce::Colour(0xff00a8ffu);

// Values of these roles become widths through mTimeMapping; the others are levels or playback
// feedback.
bool IsTimeRole(int role)
{
    return role == ADSREnvelope::kAttack || role == ADSREnvelope::kDecay || role == ADSREnvelope::kRelease ||
           role == ADSREnvelope::kDelay;
}
} // namespace

int ADSREnvelope::RoleOfTitle(const std::string& title)
{
    // The match is a case-sensitive search anywhere in the title, and the first role found in the
    // order below wins.
    const auto contains = [&title](int role) { return title.find(kRoleNames[role]) != std::string::npos; };
    // "initial_peak" also contains "peak": it is tested first.
    const int order[] = {kAttack, kInitialPeak, kPeak, kDecay, kSustain, kRelease, kDelay, kFeedbackCurrentPhase,
                         kFeedbackPhasePosition};
    for (int role : order)
        if (contains(role))
            return role;
    return -1;
}

ADSREnvelope::ADSREnvelope(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& ids, const std::vector<std::string>& titles)
    : SmartComponent(name), IViewControlled(generator, ids, this)
{
    // kNoParameter marks a role without a parameter; the later checks for optional roles rely on
    // it.
    mRoleParamIds.fill(kNoParameter);
    // Ids and titles are paired by position, up to the end of the shorter list. When two titles
    // give the same role, the later id replaces the earlier one.
    for (size_t i = 0; i < titles.size() && i < ids.size(); ++i)
    {
        const int role = RoleOfTitle(titles[i]);
        if (role >= 0)
            mRoleParamIds[static_cast<size_t>(role)] = ids[i];
    }
    // This relies on the enum order: the five mandatory roles are the values from kAttack to
    // kRelease. Delay, initial peak and the two feedback roles may be absent.
    for (int role = kAttack; role <= kRelease; ++role)
        if (mRoleParamIds[static_cast<size_t>(role)] == kNoParameter)
            throw CException(
                "ADSR Envelope : unable to find mandatory parameter(s) : attack, peak, decay, sustain, release", kSource,
                43);
    // The slot counts envelopes from 0 while mIndex counts from 1, so the envelope with index 2
    // reacts when the first number is 1.
    RegisterSlot(kStatusSlot, DeclarativeUI::kSignalIntInt, std::function<void(int, int)>([this](int first, int second) {
                     if (mIndex - 1 == first)
                         SetStatus(second);
                 }));
    // The attack parameter's mapping serves decay, release and delay as well.
    mTimeMapping = GetParameterController(mRoleParamIds[kAttack]).GetMapping();
    for (int i = 0; i < kPointCount; ++i)
    {
        auto point = std::make_unique<DraggablePoint>("Point " + std::to_string(i), this, i, juce::Point<int>(0, 0),
                                                      kInitialPointSize);
        point->mShowOnHoverOnly = true;
        point->mShape = DraggablePoint::kShapeSquare;
        // Points are added hidden. Points 2 to 4 are shown below, point 1 only if a delay or
        // initial peak can be set with it, and point 0 stays hidden as the fixed start.
        addChildComponent(point.get());
        mPoints[static_cast<size_t>(i)] = std::move(point);
    }
    for (int i = 2; i < kPointCount; ++i)
        mPoints[static_cast<size_t>(i)]->setVisible(true);
    if (mRoleParamIds[kDelay] != kNoParameter || mRoleParamIds[kInitialPeak] != kNoParameter)
        mPoints[1]->setVisible(true);
}

ADSREnvelope::~ADSREnvelope()
{
    // The points were given a pointer to this envelope as their owner, so they are destroyed while
    // it still exists.
    for (int i = kPointCount - 1; i >= 0; --i)
        mPoints[static_cast<size_t>(i)].reset();
}

float ADSREnvelope::PositionToTime(float position) const
{
    // A curve with its own range already gives the final value. Otherwise its result is a fraction
    // of the mapping's range: with a minimum of 2 and a maximum of 10, 0.25 becomes 4.
    const float value = mTimeMapping.GetCurve().ToValue(position);
    if (mTimeMapping.GetCurve().HasOwnRange())
        return value;
    return mTimeMapping.mMin + value * (mTimeMapping.mMax - mTimeMapping.mMin);
}

float ADSREnvelope::TimeToPosition(float time) const
{
    float q = time;
    if (!mTimeMapping.GetCurve().HasOwnRange())
    {
        const float min = mTimeMapping.mMin;
        const float max = mTimeMapping.mMax;
        // The limits are sorted for the clamp because the range may run downwards: from 10 to 2, a
        // time of 4 gives (4 - 10) / (2 - 10) = 0.75. An empty range gives 0 instead of dividing
        // by zero.
        q = max == min ? 0.0f : (std::clamp(time, std::min(min, max), std::max(min, max)) - min) / (max - min);
    }
    return std::clamp(mTimeMapping.GetCurve().ToPosition(q), 0.0f, 1.0f);
}

float ADSREnvelope::Scale() const
{
    // The scale is 1 until a reference height has been taken.
    return mReferenceHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mReferenceHeight) : 1.0f;
}

void ADSREnvelope::SetStatus(int status)
{
    mStatus = status;
    // The envelope comes to the front without taking the keyboard focus. A status outside 0 to 3
    // leaves the stacking as it is.
    if (status >= 1 && status <= 3)
        toFront(false);
    else if (status == 0)
        toBack();
    for (const auto& point : mPoints)
    {
        point->mColour = status == 3 ? mForegroundColour : juce::Colour(0xffffffffu);
        point->mShowOnHoverOnly = status != 3;
    }
    repaint();
}

bool ADSREnvelope::hitTest(int x, int y)
{
    // JUCE asks a parent before its children, so a point gets the mouse only where this returns
    // true. Everywhere else the click goes to whatever lies beneath, which lets stacked envelopes
    // share one area.
    if (mStatus != 3)
        return false;
    for (const auto& point : mPoints)
        if (point->getBounds().contains(x, y))
            return true;
    return false;
}

void ADSREnvelope::UpdateAfterChildrenLoading()
{
    // The height must be stored before the layout, which scales by it; the first layout therefore
    // runs at scale 1.
    mReferenceHeight = getHeight();
    UpdateChildrenBounds();
}

void ADSREnvelope::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // With a reference height of 200, a height of 100 gives points of 32 pixels.
    const int size = static_cast<int>(Scale() * static_cast<float>(kReferencePointSize));
    for (const auto& point : mPoints)
        point->setSize(size, size);
    // These points rest on the bottom edge. It is done before the loop below, where a bound
    // initial peak may lift point 1 again.
    for (int i : {0, 1, 4})
        mPoints[static_cast<size_t>(i)]->SetCentreY(getHeight());
    // Every pixel value depends on the current size, so all are computed anew. An early role may
    // place points with old values of later roles, but those roles place them again when their
    // turn comes.
    for (int role = 0; role < kRoleCount; ++role)
    {
        const uint32_t id = mRoleParamIds[static_cast<size_t>(role)];
        if (id == kNoParameter)
            mRoleValues[static_cast<size_t>(role)] = 0.0f;
        else
            OnParameterChanged(id);
    }
    repaint();
}

void ADSREnvelope::OnParameterChanged(uint32_t paramId)
{
    const auto found = std::find(mRoleParamIds.begin(), mRoleParamIds.end(), paramId);
    // Unbound roles hold kNoParameter, so a search for that id can succeed and has to be refused
    // separately.
    if (found == mRoleParamIds.end() || paramId == kNoParameter)
        return;
    const int role = static_cast<int>(found - mRoleParamIds.begin());
    DeclarativeUI::IParameterController& controller = GetParameterController(paramId);
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    float& value = mRoleValues[static_cast<size_t>(role)];
    if (IsTimeRole(role))
    {
        const float full = PositionToTime(1.0f);
        const float v = std::clamp(controller.GetValue(), 0.0f, 1.0f);
        // Each of the four time phases can take at most a quarter of the width. At width 400 with
        // a full time of 10, a time of 5 gives 400 * 5 / (4 * 10) = 50 pixels.
        value = full != 0.0f ? width * PositionToTime(v) / (4.0f * full) : 0.0f;
    }
    else if (role == kPeak || role == kSustain || role == kInitialPeak)
        value = (height - static_cast<float>(mPoints[0]->getHeight() / 2)) * controller.GetValue();
    else
    {
        // Feedback moves no point; it only changes where the phase dot is drawn, so a repaint is
        // enough.
        value = role == kFeedbackCurrentPhase ? static_cast<float>(controller.GetValueIndex()) : controller.GetValue();
        repaint();
        return;
    }
    MoveFromRole(role);
    repaint();
}

void ADSREnvelope::MoveFromRole(int role)
{
    const auto cx = [this](int p) { return mPoints[static_cast<size_t>(p)]->GetCentreX(); };
    const auto setX = [this](int p, float x) { mPoints[static_cast<size_t>(p)]->SetCentreX(static_cast<int>(x)); };
    // Levels are measured upwards from the bottom edge, while y grows downwards.
    const auto setY = [this](int p, float level) {
        mPoints[static_cast<size_t>(p)]->SetCentreY(static_cast<int>(static_cast<float>(getHeight()) - level));
    };
    const auto value = [this](int r) { return mRoleValues[static_cast<size_t>(r)]; };
    switch (role)
    {
        // The cases fall through on purpose: moving one point shifts all that follow it. Values of
        // 10, 50, 20 and 30 for delay, attack, decay and release put points 1 to 4 at 10, 60, 80
        // and 110. Changing the order of the cases would break this chain.
        case kDelay: setX(1, value(kDelay)); [[fallthrough]];
        case kAttack: setX(2, static_cast<float>(cx(1)) + value(kAttack)); [[fallthrough]];
        case kDecay: setX(3, static_cast<float>(cx(2)) + value(kDecay)); [[fallthrough]];
        case kRelease: setX(4, static_cast<float>(cx(3)) + value(kRelease)); break;
        // A level affects the height of one point only, so these cases do not fall through.
        case kPeak: setY(2, value(kPeak)); break;
        case kSustain: setY(3, value(kSustain)); break;
        case kInitialPeak: setY(1, value(kInitialPeak)); break;
        default: break;
    }
}

void ADSREnvelope::SetAndEmit(int role, float value)
{
    const uint32_t id = mRoleParamIds[static_cast<size_t>(role)];
    SetParamValue(id, value, true);
    mValueChangedWithParamId(static_cast<int>(id), value);
}

void ADSREnvelope::PointDragged(DraggablePoint* point, int index, const juce::Point<int>& centre)
{
    // Point 0 is the fixed start and has no parameter; the index - 1 below also needs a point
    // before this one.
    if (index < 1 || index >= kPointCount)
        return;
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    const float quarter = width * 0.25f;
    // The distance from the previous point is taken as a fraction of a quarter of the width,
    // matching OnParameterChanged. At width 400, a point dragged to 110 with its predecessor at 60
    // gives 0.5; anything beyond a quarter stays at 1.
    const float t = quarter > 0.0f
                        ? std::clamp(static_cast<float>(centre.x - mPoints[static_cast<size_t>(index - 1)]->GetCentreX()) / quarter,
                                     0.0f, 1.0f)
                        : 0.0f;
    // Half a point is left free at the top, as in OnParameterChanged. With height 200 and a point
    // of 64, the span is 168, so level 1 puts the centre at y 32 and the point's upper edge at 0.
    const float levelSpan = height - static_cast<float>(point->getHeight() / 2);
    const float l = levelSpan > 0.0f ? std::clamp((height - static_cast<float>(centre.y)) / levelSpan, 0.0f, 1.0f) : 0.0f;
    // The fraction is one of time, not of the parameter, so it goes back through the curve to get
    // the parameter's position.
    const float p = TimeToPosition(t * PositionToTime(1.0f));
    const auto set = [this](int role, float value) {
        SetParamValue(mRoleParamIds[static_cast<size_t>(role)], value, true);
    };
    const auto emit = [this](int role, float value) {
        mValueChangedWithParamId(static_cast<int>(mRoleParamIds[static_cast<size_t>(role)]), value);
    };
    switch (index)
    {
        case 1:
            // Either parameter alone makes point 1 visible, so each is checked on its own.
            if (mRoleParamIds[kDelay] != kNoParameter)
                SetAndEmit(kDelay, p);
            if (mRoleParamIds[kInitialPeak] != kNoParameter)
                SetAndEmit(kInitialPeak, l);
            break;
        case 2:
            set(kAttack, p);
            set(kPeak, l);
            // Both parameters are set before either signal goes out, so a listener to the attack
            // does not meet the old peak.
            emit(kAttack, p);
            emit(kPeak, l);
            break;
        case 3:
            set(kDecay, p);
            set(kSustain, l);
            emit(kDecay, p);
            emit(kSustain, l);
            break;
        // The end point stays on the bottom edge, so only its horizontal movement counts.
        case 4: SetAndEmit(kRelease, p); break;
        default: break;
    }
}

std::optional<juce::Point<int>> ADSREnvelope::GetPhaseDotCentre() const
{
    if (mStatus != 3)
        return std::nullopt;
    const int segment = static_cast<int>(mRoleValues[kFeedbackCurrentPhase]);
    // Each row names the points a segment runs between. Segments count from 1, so row 0 is only a
    // filler. Segment 4 starts and ends at point 3, which holds the dot still at the sustain
    // level.
    static constexpr int kEnds[6][2] = {{0, 0}, {0, 1}, {1, 2}, {2, 3}, {3, 3}, {3, 4}};
    if (segment < 1 || segment > 5)
        return std::nullopt;
    const DraggablePoint& from = *mPoints[static_cast<size_t>(kEnds[segment][0])];
    const DraggablePoint& to = *mPoints[static_cast<size_t>(kEnds[segment][1])];
    const float f = mRoleValues[kFeedbackPhasePosition];
    // The dot is interpolated linearly: between x 10 and x 60, a phase position of 0.25 gives 10 +
    // 12 = 22, with the fraction cut off.
    return juce::Point<int>(
        from.GetCentreX() + static_cast<int>(static_cast<float>(to.GetCentreX() - from.GetCentreX()) * f),
        from.GetCentreY() + static_cast<int>(static_cast<float>(to.GetCentreY() - from.GetCentreY()) * f));
}

void ADSREnvelope::DrawComponent(juce::Graphics& g)
{
    const float scale = Scale();
    g.setColour(mBackgroundColour);
    g.fillRect(getLocalBounds());
    juce::Colour lineColour = kStatusZeroColour.withAlpha(0.3f);
    float lineWidth = 1.0f;
    if (mStatus == 1)
    {
        lineColour = mForegroundColour.withAlpha(0.3f);
        lineWidth = 1.5f;
    }
    else if (mStatus == 2)
    {
        lineColour = kStatusTwoColour.withAlpha(0.6f);
        lineWidth = 2.0f;
    }
    else if (mStatus == 3)
    {
        lineColour = mForegroundColour;
        lineWidth = 2.5f;
    }
    const auto centre = [this](int p) { return mPoints[static_cast<size_t>(p)]->GetCentre().toFloat(); };
    const bool outlined = mStatus >= 1 && mStatus <= 3;
    juce::Path outline;
    if (outlined)
    {
        outline.startNewSubPath(centre(0));
        // Going first along the bottom to the end point and then back through the corners closes
        // the shape for the fill.
        outline.lineTo(centre(4));
        for (int p : {3, 2, 1, 0})
            outline.lineTo(centre(p));
    }
    if (mStatus != 3)
    {
        g.setColour(lineColour);
        const int pairs[4][2] = {{3, 4}, {2, 3}, {1, 2}, {0, 1}};
        for (const auto& pair : pairs)
            g.drawLine(juce::Line<float>(centre(pair[0]), centre(pair[1])), lineWidth);
    }
    else
    {
        // Here one continuous path replaces the separate lines, so the glow runs through the
        // corners unbroken.
        juce::Path envelope;
        envelope.startNewSubPath(centre(4));
        for (int p : {3, 2, 1, 0})
            envelope.lineTo(centre(p));
        BLookAndFeel::getInstance()->DrawGlowingPath(g, envelope, lineColour, 4.0f * scale, 32.0f * scale);
    }
    if (outlined)
    {
        const juce::Colour fillBase = mStatus == 2 ? kStatusTwoColour : mForegroundColour;
        g.setColour(fillBase.withAlpha(mStatus == 3 ? 0.05f : 0.1f));
        g.fillPath(outline);
    }
    // The dot comes last so that it lies over the line and the fill.
    if (const auto dot = GetPhaseDotCentre())
    {
        const int d = static_cast<int>(scale * 32.0f);
        g.setColour(kStatusZeroColour);
        g.fillEllipse(static_cast<float>(dot->x - d / 2), static_cast<float>(dot->y - d / 2), static_cast<float>(d),
                      static_cast<float>(d));
    }
}

ADSREnvelope* ADSREnvelope::Create(const xml_tools::XmlNode* node, const std::string& name,
                                   DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    // When there is no list of ids, the single id is passed on as a list of one.
    const std::vector<uint32_t> ids = parameters.ids.empty() ? std::vector<uint32_t>{parameters.id} : parameters.ids;
    int index = -1;
    // The attribute may be an expression using the description's numeric constants. Without it the
    // index stays -1, and the slot would have to send -2 to match.
    if (const xml_tools::XmlAttribute* attribute = node->first_attribute(kIndexAttribute))
        index = DeclarativeUI::ToPixels(DeclarativeUI::ExpressionEvaluator(attribute->value()).evaluate(context.mNumericConstants));
    // The unique pointer frees the envelope if a later step throws; the release hands ownership to
    // the caller.
    auto envelope = std::make_unique<ADSREnvelope>(name, context.mGenerator, ids, parameters.titles);
    envelope->SetIndex(index);
    return envelope.release();
}

BRIVANT_UI_REGISTRATION(widgets_adsr_envelope)
{
    DeclarativeUI::ElementRegistry::RegisterComponent(
        ADSREnvelope::kTag, [](const xml_tools::XmlNode* node, const std::string& name,
                               DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            // The build context supplies the parameter generator and the constants that Create
            // needs.
            return ADSREnvelope::Create(node, name, builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
