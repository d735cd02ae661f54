/*
 * Shows points joined by line segments inside a unit square that is drawn turned by 45 degrees,
 * and lets the mouse move them. Point values are cached from the parameters, and Rotate converts
 * between value space and the turned view in both directions. A press selects the nearest point
 * and opens its edit gestures, a drag writes the new position and reads it back, and the release
 * closes the gestures. When coefficients are wanted, each written position also sets four corner
 * weights. Slots let other components highlight a segment.
 */
#include "editors/EnvelopeMixer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "description/TextTools.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "skin/colours/BColour.h"
#include "skin/images/BrivantImageManager.h"
#include "tooltips/TooltipManager.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::kNoParameter;

namespace
{
constexpr const char* kSource = "src/widgets/EnvelopeMixer";
constexpr const char* kCoordinateNames[10] = {"X0", "Y0", "X1", "Y1", "X2", "Y2", "X3", "Y3", "X4", "Y4"};
constexpr int kCoordinateCount = 10;
constexpr int kWeightCount = 4;
// Value to view: a turn of about -45 degrees about the centre, shrunk to fit the square.
constexpr float kAngle = -0.785379f;
// The diagonal of a unit square is about 1.414 long, so the turned square has to shrink by 1 /
// 1.414 to fit. The next factor undoes this; their product is 1.
constexpr float kToViewScale = 0.70710677f;
constexpr float kToValueScale = 1.4142135f;
constexpr float kLineWidth = 0.007f;

juce::Point<float> Rotate(float a, float b, float angle, float scale)
{
    // Turns and scales about (0.5, 0.5), not the origin. With the view angle and scale, (0, 0)
    // goes to about (0, 0.5), (1, 0) to (0.5, 0), (1, 1) to (1, 0.5) and (0, 1) to (0.5, 1): left,
    // top, right and bottom.
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float da = a - 0.5f;
    const float db = b - 0.5f;
    return {0.5f + scale * (c * da - s * db), 0.5f + scale * (s * da + c * db)};
}

std::string ImageKey(int k)
{
    // Key 2 * i is the normal image of point i and 2 * i + 1 its selected one. Create stores the
    // images and DrawPoint finds them by these same keys.
    return std::string(EnvelopeMixer::kImagePathAttribute) + std::to_string(k);
}
} // namespace

EnvelopeMixer::EnvelopeMixer(const std::string& name, const SEnvelopeMixerAttribute& attributes,
                             DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids)
    : SmartComponent(name), IViewControlled(generator, ids, this), mImagePaths(attributes.imagePaths), mParamIds(ids),
      mCurrentPrecision(attributes.mousePrecision), mMousePrecision(attributes.mousePrecision),
      mMousePrecisionFinetune(attributes.mousePrecisionFinetune), mLineColour(attributes.lineColour),
      mHighlightLineColour(attributes.hlLineColour), mComputeCoeff(attributes.computeCoeff)
{
    mClickOnMouseDown = true;
    // Both precisions divide the mouse movement in mouseDrag.
    if (mMousePrecision == 0 || mMousePrecisionFinetune == 0)
        throw CException("EnvelopeMixer::Create : mouse precision must not be 0", kSource, __LINE__);
    for (int i = 0; i < kCoordinateCount; ++i)
    {
        // A list that is too short is treated like an unbound entry, so both end in the same
        // exception naming the coordinate. After this loop the ten coordinate ids can be used
        // without checking them again.
        const uint32_t id = i < static_cast<int>(ids.size()) ? ids[static_cast<size_t>(i)] : kNoParameter;
        if (id == kNoParameter)
            throw CException(std::string("EnvelopeMixer::Create : unable to find parameter attached to ") +
                                 kCoordinateNames[i],
                             kSource, 57 + 2 * i);
        const float value = GetParameterController(id).GetValue();
        // Coordinates come in x, y pairs: i = 5 is the y of the third point, at index 2.
        juce::Point<float>& point = mPointValues[static_cast<size_t>(i / 2)];
        (i % 2 == 0 ? point.x : point.y) = value;
    }
    if (mComputeCoeff)
    {
        // The weights use positions 10 to 13. The size test has to come first, because it keeps
        // the iterators behind it within the list.
        const bool complete = ids.size() >= static_cast<size_t>(kCoordinateCount + kWeightCount) &&
                              std::none_of(ids.begin() + kCoordinateCount, ids.begin() + kCoordinateCount + kWeightCount,
                                           [](uint32_t id) { return id == kNoParameter; });
        if (!complete)
            throw CException("EnvelopeMixer::Create : compute-coeff needs the parameters of the four weights", kSource,
                             __LINE__);
    }
    for (int k = 0; k < kSegmentCount; ++k)
    {
        // Slot names count from 1 and the flags from 0, so "segment-1-hl" switches on flag 0.
        const std::string segment = "segment-" + std::to_string(k + 1);
        // Captures k by value, and each slot stores its own copy of the lambda, so a slot keeps
        // its segment after the loop has moved on.
        const auto set = [this, k](bool on) {
            mSegmentHighlighted[static_cast<size_t>(k)] = on;
            repaint();
        };
        RegisterSlot(segment + "-hl", DeclarativeUI::kSignalVoid, std::function<void()>([set] { set(true); }));
        RegisterSlot(segment + "-no-hl", DeclarativeUI::kSignalVoid, std::function<void()>([set] { set(false); }));
    }
    mSelectedPoint = -1;
    OnParameterChanged(0);
}

void EnvelopeMixer::OnParameterChanged(uint32_t /*paramId*/)
{
    // The changed id is ignored and all points are read again, which is why the constructor can
    // pass 0 for the first load.
    for (int n = 1; n <= kPointCount; ++n)
        ReadPointValues(n);
    repaint();
}

void EnvelopeMixer::ReadPointValues(int n)
{
    if (n < 1 || n > kPointCount)
        return;
    // Points are numbered from 1 here, while the cache starts at 0. Point 3 reads its x from
    // position 4 and its y from position 5.
    juce::Point<float>& point = mPointValues[static_cast<size_t>(n - 1)];
    point.x = GetParameterController(mParamIds[static_cast<size_t>(2 * (n - 1))]).GetValue();
    point.y = GetParameterController(mParamIds[static_cast<size_t>(2 * n - 1)]).GetValue();
}

void EnvelopeMixer::SetPointValues(int n, float x, float y)
{
    if (n < 1 || n > kPointCount)
        return;
    // This writes to the parameters and leaves the cached point alone; mouseDrag calls
    // ReadPointValues afterwards to bring it up to date.
    SetParamValue(mParamIds[static_cast<size_t>(2 * (n - 1))], x, false);
    SetParamValue(mParamIds[static_cast<size_t>(2 * n - 1)], y, false);
    if (!mComputeCoeff)
        return;
    // The weights of the position just written: left, top, right and bottom corners.
    const float weights[kWeightCount] = {(1.0f - x) * (1.0f - y), x * (1.0f - y), x * y, (1.0f - x) * y};
    for (int k = 0; k < kWeightCount; ++k)
        SetParamValue(mParamIds[static_cast<size_t>(kCoordinateCount + k)], weights[k], false);
}

void EnvelopeMixer::ForPointParameters(int n, bool begin)
{
    // Opens or closes the gestures of both coordinates. SelectNearestPoint begins them and mouseUp
    // ends them, so the selected point must not change in between.
    for (size_t position : {static_cast<size_t>(2 * (n - 1)), static_cast<size_t>(2 * n - 1)})
    {
        DeclarativeUI::IParameterController& controller = GetParameterController(mParamIds[position]);
        if (begin)
            controller.BeginEdit();
        else
            controller.EndEdit();
    }
}

bool EnvelopeMixer::SelectNearestPoint(float x, float y)
{
    int best = 0;
    float smallest = 0.0f;
    for (int i = 0; i < kPointCount; ++i)
    {
        const juce::Point<float> p = mPointValues[static_cast<size_t>(i)];
        // Squared distance in value space. The turned view scales both axes of the square alike,
        // but the pick area on screen still follows the shape of the component.
        const float d = (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y);
        // With equal distances the lower index stays, so the first of several stacked points is
        // the one picked.
        if (i == 0 || d < smallest)
        {
            smallest = d;
            best = i;
        }
    }
    if (smallest > kPickDistance)
    {
        mSelectedPoint = -1;
        return false;
    }
    // The selection counts from 1, unlike the cache index, and -1 stands for no selection.
    mSelectedPoint = best + 1;
    ForPointParameters(mSelectedPoint, true);
    // Where the point was at the press, as opposed to mPressPosition, which holds where the mouse
    // was. A drag needs both.
    mPressValue = mPointValues[static_cast<size_t>(best)];
    return true;
}

juce::Point<int> EnvelopeMixer::ValueToPixel(float x, float y) const
{
    // The turn happens in unit space before the stretch to pixels, so in a component that is not
    // square the diamond is stretched with it. Adding 0.5 rounds to the nearest pixel.
    const juce::Point<float> view = Rotate(x, y, kAngle, kToViewScale);
    return {static_cast<int>(static_cast<float>(getWidth() - 1) * (view.x - mMinX) / mRangeX + 0.5f),
            static_cast<int>(static_cast<float>(getHeight() - 1) * (view.y - mMinY) / mRangeY + 0.5f)};
}

juce::Point<float> EnvelopeMixer::PixelToValue(int x, int y) const
{
    // Keeps the divisions below defined while the component has no size.
    const float width = static_cast<float>(std::max(getWidth(), 1));
    const float height = static_cast<float>(std::max(getHeight(), 1));
    const float viewX = static_cast<float>(x) / width * mRangeX + mMinX;
    const float viewY = static_cast<float>(y) / height * mRangeY + mMinY;
    // Undoes ValueToPixel in reverse order: first pixels to view, then the opposite turn with the
    // inverse scale.
    return Rotate(viewX, viewY, -kAngle, kToValueScale);
}

void EnvelopeMixer::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    const juce::Point<float> value = PixelToValue(event.x, event.y);
    if (SelectNearestPoint(value.x, value.y))
    {
        const bool fine = event.mods.isCtrlDown() || event.mods.isRightButtonDown();
        // Fixed for the whole drag, so pressing or releasing Ctrl later does not make the point
        // jump.
        mCurrentPrecision = fine ? mMousePrecisionFinetune : mMousePrecision;
        mPressPosition = value;
        repaint();
    }
    SmartComponent::mouseDown(event);
}

void EnvelopeMixer::mouseDrag(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    if (mSelectedPoint > 0)
    {
        const juce::Point<float> value = PixelToValue(event.x, event.y);
        const float p = static_cast<float>(mCurrentPrecision);
        // Since the view is turned, a sideways mouse move changes both coordinates. Moving right
        // by 0.1 in the view raises x and y by 0.1 each at a precision of -1, and by 0.02 at -5.
        // Clamping each coordinate keeps the point inside the square.
        const float x = std::clamp(mPressValue.x - (value.x - mPressPosition.x) / p, 0.0f, 1.0f);
        const float y = std::clamp(mPressValue.y - (value.y - mPressPosition.y) / p, 0.0f, 1.0f);
        SetPointValues(mSelectedPoint, x, y);
        // Takes the position back from the parameters, so what is drawn matches what they hold
        // after the write.
        ReadPointValues(mSelectedPoint);
        repaint();
    }
    SmartComponent::mouseDrag(event);
}

void EnvelopeMixer::mouseUp(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    mPressPosition = {0.0f, 0.0f};
    if (mSelectedPoint > 0)
    {
        ForPointParameters(mSelectedPoint, false);
        mSelectedPoint = -1;
        repaint();
    }
    SmartComponent::mouseUp(event);
}

void EnvelopeMixer::UpdateAfterChildrenLoading()
{
    // The size of the first point's normal image, relative to the component, sets the size of all
    // point images. An image 20 wide in a component 200 wide gives 0.1, so it is drawn 40 wide
    // once the component grows to 400. This needs the image and a size, so it leaves the ratio
    // alone without them.
    const juce::Image* image = GetImage(ImageKey(0));
    if (image == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return;
    mPointImageRatio = {static_cast<float>(image->getWidth()) / static_cast<float>(getWidth()),
                        static_cast<float>(image->getHeight()) / static_cast<float>(getHeight())};
}

juce::Colour EnvelopeMixer::SegmentColour(int segment) const
{
    // One segment at most is highlighted: the first whose flag is set. With flags on segments 2
    // and 4, segment 2 is shown, and segment 4 takes over when the flag of 2 is cleared.
    const auto first = std::find(mSegmentHighlighted.begin(), mSegmentHighlighted.end(), true);
    const bool highlighted = first != mSegmentHighlighted.end() && (first - mSegmentHighlighted.begin()) == segment - 1;
    return highlighted ? mHighlightLineColour : mLineColour;
}

void EnvelopeMixer::DrawComponent(juce::Graphics& g)
{
    const float width = kLineWidth * static_cast<float>(getHeight());
    for (int k = 1; k <= kSegmentCount; ++k)
    {
        const juce::Point<float> a = mPointValues[static_cast<size_t>(k - 1)];
        const juce::Point<float> b = mPointValues[static_cast<size_t>(k)];
        const juce::Point<int> pa = ValueToPixel(a.x, a.y);
        const juce::Point<int> pb = ValueToPixel(b.x, b.y);
        g.setColour(SegmentColour(k));
        g.drawLine(static_cast<float>(pa.x), static_cast<float>(pa.y), static_cast<float>(pb.x),
                   static_cast<float>(pb.y), width);
    }
    // The points come after the lines so that their images cover the line ends.
    for (int i = 0; i < kPointCount; ++i)
        DrawPoint(g, i, mSelectedPoint == i + 1);
}

void EnvelopeMixer::DrawPoint(juce::Graphics& g, int i, bool highlighted)
{
    // A point without an image is skipped, so a mixer built without an image path shows just its
    // lines.
    const juce::Image* image = GetImage(ImageKey(2 * i + (highlighted ? 1 : 0)));
    if (image == nullptr)
        return;
    const int w = static_cast<int>(static_cast<float>(getWidth()) * mPointImageRatio.x);
    const int h = static_cast<int>(static_cast<float>(getHeight()) * mPointImageRatio.y);
    const juce::Point<float> p = mPointValues[static_cast<size_t>(i)];
    const juce::Point<int> pixel = ValueToPixel(p.x, p.y);
    // The image is centred on the point and scaled from its full size to w x h.
    g.drawImage(*image, pixel.x - w / 2, pixel.y - h / 2, w, h, 0, 0, image->getWidth(), image->getHeight());
}

EnvelopeMixer::SEnvelopeMixerAttribute EnvelopeMixer::GetEnvelopeMixerAttribute(
    const xml_tools::XmlNode* node, const DeclarativeUI::BuildContext& context)
{
    SEnvelopeMixerAttribute attributes;
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    const auto attribute = [node, style](const char* name) {
        return DeclarativeUI::UIBuilderUtils::GetAttribute(name, node, style);
    };
    if (const xml_tools::XmlAttribute* prefix = attribute(kImagePathAttribute))
    {
        // Macros are replaced in the prefix before the point number and suffix are added.
        const std::string path = DeclarativeUI::ReplaceAll(prefix->value(), context.mMacros);
        for (int i = 0; i < kPointCount; ++i)
        {
            // Normal before selected for each point, in the order that ImageKey numbers them: a
            // prefix "p" gives p0Off.png as key 0, p0On.png as key 1 and p1Off.png as key 2.
            attributes.imagePaths.push_back(path + std::to_string(i) + "Off.png");
            attributes.imagePaths.push_back(path + std::to_string(i) + "On.png");
        }
    }
    if (const xml_tools::XmlAttribute* precision = attribute(kMousePrecisionAttribute))
        attributes.mousePrecision = CheckedNumbers::ReadInt(precision->value(), INT_MIN, INT_MAX);
    if (const xml_tools::XmlAttribute* fine = attribute(kMousePrecisionFinetuneAttribute))
        attributes.mousePrecisionFinetune = CheckedNumbers::ReadInt(fine->value(), INT_MIN, INT_MAX);
    if (const xml_tools::XmlAttribute* compute = attribute(kComputeCoeffAttribute))
        attributes.computeCoeff = xml_tools::ParseBoolAttribute(compute->value(), DeclarativeUI::UIBuilderUtils::NodeName(node),
                                                                kComputeCoeffAttribute);
    if (const xml_tools::XmlAttribute* colour = attribute(kLineColourAttribute))
        attributes.lineColour = BColour::GetColourFromAttribute(colour, context);
    if (const xml_tools::XmlAttribute* colour = attribute(kHighlightLineColourAttribute))
        attributes.hlLineColour = BColour::GetColourFromAttribute(colour, context);
    return attributes;
}

EnvelopeMixer* EnvelopeMixer::Create(const xml_tools::XmlNode* node, const std::string& name,
                                     DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    const SEnvelopeMixerAttribute attributes = GetEnvelopeMixerAttribute(node, context);
    // With a single id the list has one entry, and the constructor then throws for the first
    // coordinate it cannot find.
    const std::vector<uint32_t> ids = parameters.ids.empty() ? std::vector<uint32_t>{parameters.id} : parameters.ids;
    auto mixer = std::make_unique<EnvelopeMixer>(name, attributes, context.mGenerator, ids);
    for (size_t k = 0; k < attributes.imagePaths.size(); ++k)
    {
        // An image path that is given but cannot be loaded stops the build; the smart pointer
        // frees the half-built mixer when this throws.
        if (!mixer->SetImage(ImageKey(static_cast<int>(k)), attributes.imagePaths[k]))
            throw CException("Can't find image " + attributes.imagePaths[k] + " for envelopemixer " + name, "Create", 702);
    }
    if (context.mParamTooltipManager != nullptr && parameters.paramTooltip)
        context.mParamTooltipManager->RegisterComponent(mixer.get(), mixer.get());
    // Ownership passes to the caller as a raw pointer, after the last step that could throw.
    return mixer.release();
}

BRIVANT_UI_REGISTRATION(widgets_envelope_mixer)
{
    // Ties the tag to Create, so the builder can make a mixer from a description without naming
    // the class.
    DeclarativeUI::ElementRegistry::RegisterComponent(
        EnvelopeMixer::kTag, [](const xml_tools::XmlNode* node, const std::string& name,
                                DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return EnvelopeMixer::Create(node, name, builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
