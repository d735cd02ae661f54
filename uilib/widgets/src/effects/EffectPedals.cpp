/*
 * Creates the cables of a pedalboard once, then shows, hides and moves components as parameters
 * change. Create reads the attributes and ids and constructs the widget;
 * UpdateAfterChildrenLoading sorts the described children into pedals and effects and adds a cable
 * for each possible connection. From then on OnParameterChanged picks the artwork, and
 * UpdateCables works out which positions are occupied and joins them. The code shares one
 * numbering: position 0 is the pedal, position i + 1 is the slot bound to mSlotParamIds[i]. The
 * component lists stay empty until loading, so nothing can be shown before it.
 */
#include "effects/EffectPedals.h"

#include <algorithm>
#include <climits>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "description/ExpressionEvaluator.h"
#include "uiengine/ParametersAttributes.h"
#include "description/TextTools.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "description/PixelMath.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
constexpr const char* kSource = "src/widgets/EffectPedals";
} // namespace

// The ids come in a fixed order: output mode, pedal, then one per slot. The position count leaves
// out the output id, so 6 ids give 5 positions: the pedal and 4 slots. The two "no stomp"
// components are made here but get their picture and place in UpdateAfterChildrenLoading.
EffectPedals::EffectPedals(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& ids, const EffectPedalsAttributes& attributes)
    : SmartComponent(name), IViewControlled(generator, ids, this),
      mSlotWidth(static_cast<float>(attributes.slotWidth)), mPositionCount(static_cast<int>(ids.size()) - 1),
      mCableInPath(attributes.cableInPath), mCableOutPaths(attributes.cableOutPaths),
      mCableDirectOutPaths(attributes.cableDirectOutPaths), mCableLinkPaths(attributes.cableLinkPaths),
      mNoStompPath(attributes.noStompPath), mNoStompDirectPath(attributes.noStompDirectPath),
      mPendingNoStomp(std::make_unique<SmartComponent>("No Stomp Cable")),
      mPendingNoStompDirect(std::make_unique<SmartComponent>("No Stomp Direct Cable"))
{
    // Must precede the reads of ids[0], ids[1] and begin() + 2 below. Exactly two ids are accepted
    // and give a board with a pedal position and no slots.
    if (ids.size() < 2)
        throw CException("Effect pedals - at least two parameters are required for component " + name, kSource,
                         __LINE__);
    mOutputParamId = ids[0];
    mPedalParamId = ids[1];
    mSlotParamIds.assign(ids.begin() + 2, ids.end());
}

int EffectPedals::ValueIndex(uint32_t id)
{
    return GetParameterController(id).GetValueIndex();
}

// Row p holds the links to p + 1, p + 2 and so on, so the column is q - p - 1: the link from 1 to
// 3 is mLinkCables[1][1]. When q is not greater than p the column is negative and At returns null.
DeclarativeUI::SmartComponent* EffectPedals::GetLinkCable(int p, int q) const
{
    if (p < 0 || p >= static_cast<int>(mLinkCables.size()))
        return nullptr;
    return At(mLinkCables[static_cast<size_t>(p)], q - p - 1);
}

// The "no stomp" pointers are null until loading has finished, hence the test; UpdateCables can
// then use the result without checking for null.
std::vector<DeclarativeUI::SmartComponent*> EffectPedals::GetAllCables() const
{
    std::vector<SmartComponent*> cables = mInCables;
    for (const auto& links : mLinkCables)
        cables.insert(cables.end(), links.begin(), links.end());
    cables.insert(cables.end(), mOutCables.begin(), mOutCables.end());
    cables.insert(cables.end(), mDirectOutCables.begin(), mDirectOutCables.end());
    for (SmartComponent* c : {mNoStompCable, mNoStompDirectCable})
        if (c != nullptr)
            cables.push_back(c);
    return cables;
}

// The picture is set first because the bounds callback receives its size; without a picture it
// receives 0 by 0. The returned raw pointer is for showing and hiding, since the component itself
// is given to AddChildSmartComponent.
DeclarativeUI::SmartComponent* EffectPedals::AddCable(std::unique_ptr<SmartComponent> cable, const std::string& image,
                                                      const std::function<juce::Rectangle<int>(int, int)>& bounds,
                                                      int zOrder, bool toBack)
{
    cable->SetBackgroundImage(image);
    const juce::Image* picture = cable->GetBackgroundImage();
    const int iw = picture != nullptr ? picture->getWidth() : 0;
    const int ih = picture != nullptr ? picture->getHeight() : 0;
    cable->setBounds(bounds(iw, ih));
    SmartComponent* raw = cable.release();
    AddChildSmartComponent(raw);
    addAndMakeVisible(raw, zOrder);
    if (toBack)
        raw->toBack();
    return raw;
}

// Turns the slot width into a fraction and appends to the component lists, so it is written for a
// single run, after the described children exist and before parameters are displayed.
void EffectPedals::UpdateAfterChildrenLoading()
{
    for (const ChildRecord& record : GetChildRecords())
    {
        // The word may stand anywhere in the name, and "Pedal" is tested first, so a name holding
        // both words counts as a pedal. The order of the children becomes the index that the
        // parameters select by.
        if (record.name.find("Pedal") != std::string::npos)
            mPedals.push_back(record.component.get());
        else if (record.name.find("Effect") != std::string::npos)
            mEffects.push_back(record.component.get());
    }
    // Runs before the cables are added, so it touches described children alone. Being always on
    // top keeps the artwork in front of the cables, even those added at the front. A child in
    // neither list is hidden as well, and nothing here shows it again.
    for (const ChildRecord& record : GetChildRecords())
    {
        record.component->setVisible(false);
        record.component->setAlwaysOnTop(true);
    }
    // Until here mSlotWidth is in pixels; afterwards it is a fraction of the widget's width, so
    // slots follow a resize. A slot of 100 in a width of 800 becomes 0.125, which gives 200 at a
    // width of 1600.
    const int width = getWidth();
    // A widget laid out without width has no slots to place.
    mSlotWidth = width > 0 ? mSlotWidth / static_cast<float>(width) : 0.0f;
    // The last position has nothing to its right, so there is one row fewer than positions. The
    // link loop below runs zero times for that position and does not index past the end.
    mLinkCables.assign(static_cast<size_t>(std::max(mPositionCount - 1, 0)), {});

    // s is the slot width in pixels again and k its whole part. The offsets below are fractions of
    // k in integer division, measured from the first pedal, or from 0 when there is none.
    const float s = static_cast<float>(width) * mSlotWidth;
    const int k = static_cast<int>(s);
    const SmartComponent* pedal = mPedals.empty() ? nullptr : mPedals.front();
    const int x0 = pedal != nullptr ? pedal->getX() : 0;
    const int y0 = pedal != nullptr ? pedal->getY() : 0;
    const int r = x0 + (pedal != nullptr ? pedal->getWidth() : 0);
    // An index without a path gives an empty string, so the cable is still created and the list
    // indexes stay equal to the positions.
    const auto path = [](const std::vector<std::string>& paths, int index) {
        return index >= 0 && index < static_cast<int>(paths.size()) ? paths[static_cast<size_t>(index)] : std::string();
    };
    // Output cables share one place whatever position they start from; what differs is the
    // picture, chosen by position.
    const auto outBounds = [r, k, y0](int iw, int ih) {
        return juce::Rectangle<int>(r - k / 2, y0 - k / 3 - 12, iw + 20, ih + 10);
    };

    for (int p = 0; p < mPositionCount; ++p)
    {
        // Subtracting the picture height fixes the bottom edge at y0 + k / 6, so cables of
        // different heights end on the same row.
        mInCables.push_back(AddCable(
            std::make_unique<SmartComponent>("In Cable " + std::to_string(p)), mCableInPath,
            [s, p, y0, k](int iw, int ih) {
                return juce::Rectangle<int>(static_cast<int>(s * static_cast<float>(p)), y0 + k / 6 - ih, iw, ih);
            },
            -1, false));
        // The picture depends on the distance alone, so 0 to 2 and 1 to 3 use the same path, while
        // x moves by one slot width per position. With s = 100 and r = 110, the links from
        // position 1 start at 100 + 110 - 50 = 160.
        for (int q = p + 1; q < mPositionCount; ++q)
            mLinkCables[static_cast<size_t>(p)].push_back(AddCable(
                std::make_unique<SmartComponent>("Link Cable " + std::to_string(p) + " to " + std::to_string(q)),
                path(mCableLinkPaths, q - p - 1),
                [s, p, r, k, y0](int iw, int ih) {
                    return juce::Rectangle<int>(
                        static_cast<int>(s * static_cast<float>(p) + static_cast<float>(r) - static_cast<float>(k / 2)),
                        y0 - k / 4, iw, ih);
                },
                -1, false));
        mOutCables.push_back(AddCable(std::make_unique<SmartComponent>("Out Cable " + std::to_string(p)),
                                      path(mCableOutPaths, p), outBounds, -1, false));
        mDirectOutCables.push_back(AddCable(std::make_unique<SmartComponent>("Out Cable " + std::to_string(p)),
                                            path(mCableDirectOutPaths, p), outBounds, 0, true));
    }
    // Moving the pending pointer away leaves it null, so this cable cannot be created twice.
    if (mPendingNoStomp != nullptr)
        mNoStompCable = AddCable(
            std::move(mPendingNoStomp), mNoStompPath,
            [s, k](int iw, int ih) {
                return juce::Rectangle<int>(static_cast<int>(static_cast<float>(k / 3) + 2.0f * s) + 128,
                                            2 * k / 5 + 8, iw + 20, ih + 10);
            },
            0, true);
    if (mPendingNoStompDirect != nullptr)
        mNoStompDirectCable = AddCable(
            std::move(mPendingNoStompDirect), mNoStompDirectPath,
            [s, k](int iw, int ih) {
                return juce::Rectangle<int>(static_cast<int>(2.0 * static_cast<double>(s) + 30.0) + 128,
                                            2 * k / 5 + 8, iw + 20, ih + 10);
            },
            0, true);
}

// The slot positions depend on the width, so they are set again after the base class has handled
// the children. The test skips calls that arrive before the artwork is loaded.
void EffectPedals::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    if (!mEffects.empty() && !mPedals.empty())
        OnParameterChanged(0);
}

void EffectPedals::OnParameterChanged(uint32_t paramId)
{
    // One component exists per effect, so it cannot stand in two slots. The slot that just changed
    // keeps the effect and any other slot with the same index is set to 0. An id that is not a
    // slot's skips this step and just refreshes the display.
    if (std::find(mSlotParamIds.begin(), mSlotParamIds.end(), paramId) != mSlotParamIds.end())
    {
        const int chosen = ValueIndex(paramId);
        for (const uint32_t other : mSlotParamIds)
            if (other != paramId && ValueIndex(other) == chosen)
                SetParamValue(other, 0.0f, false);
    }

    const int pedal = ValueIndex(mPedalParamId);
    for (SmartComponent* child : mPedals)
        child->setVisible(false);
    // Index 0 also selects a picture, the first pedal child, although UpdateCables counts 0 as no
    // pedal. An index beyond the list shows nothing.
    if (SmartComponent* shown = At(mPedals, pedal))
        shown->setVisible(true);

    for (SmartComponent* child : mEffects)
        child->setVisible(false);
    const float s = static_cast<float>(getWidth()) * mSlotWidth;
    for (size_t slot = 0; slot < mSlotParamIds.size(); ++slot)
    {
        SmartComponent* effect = At(mEffects, ValueIndex(mSlotParamIds[slot]));
        if (effect == nullptr)
            continue;
        // Slot 0 is position 1, hence slot + 1: with s = 100 the first slot's effect goes to x =
        // 110 and the third's to 310. The row is left as it was.
        effect->setTopLeftPosition(static_cast<int>(static_cast<float>(slot + 1) * s) + 10, effect->getY());
        effect->setVisible(true);
    }
    UpdateCables();
    repaint();
}

// Rebuilds the chain from the current values, in ascending position. With the pedal at 0 and slots
// at 3, 0 and 5 the chain is {1, 3}, which shows input cable 1, the link from 1 to 3 and the
// output cable of 3.
void EffectPedals::UpdateCables()
{
    mChain.clear();
    if (ValueIndex(mPedalParamId) != 0)
        mChain.push_back(0);
    for (size_t slot = 0; slot < mSlotParamIds.size(); ++slot)
        if (ValueIndex(mSlotParamIds[slot]) != 0)
            mChain.push_back(static_cast<int>(slot) + 1);

    for (SmartComponent* cable : GetAllCables())
        cable->setVisible(false);
    const bool normalOutput = ValueIndex(mOutputParamId) != 0;
    // front() and back() below need a chain that is not empty, so an empty board is handled here
    // with one cable that runs past the positions.
    if (mChain.empty())
    {
        SmartComponent* cable = normalOutput ? mNoStompCable : mNoStompDirectCable;
        if (cable != nullptr)
        {
            cable->setVisible(true);
            cable->toBack();
        }
        return;
    }
    if (SmartComponent* in = GetInCable(mChain.front()))
        in->setVisible(true);
    // Writing i + 1 < size() avoids subtracting from an unsigned size. A chain of one position has
    // no links.
    for (size_t i = 0; i + 1 < mChain.size(); ++i)
        if (SmartComponent* link = GetLinkCable(mChain[i], mChain[i + 1]))
            link->setVisible(true);
    if (SmartComponent* out = normalOutput ? GetOutCable(mChain.back()) : GetDirectOutCable(mChain.back()))
        out->setVisible(true);
}

EffectPedalsAttributes EffectPedals::ReadAttributes(const xml_tools::XmlNode* node,
                                                    const DeclarativeUI::BuildContext& context)
{
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    const auto attribute = [node, style](const char* name) {
        return DeclarativeUI::UIBuilderUtils::GetAttribute(name, node, style);
    };
    const auto text = [&context](const xml_tools::XmlAttribute* a) {
        return DeclarativeUI::ReplaceAll(std::string(a->value()), context.mMacros);
    };
    const xml_tools::XmlAttribute* slots =
        xml_tools::RequiredAttribute(attribute("nb-slots"), "nb-slots", kSource, 265);
    // The upper limit bounds the path lists built below. The count sets how many picture names are
    // made, while the number of slots comes from the parameter ids.
    const int count = CheckedNumbers::RequireInt(slots->value(), INT_MIN, DeclarativeUI::kMaxElementCount, "nb-slots");
    const xml_tools::XmlAttribute* width =
        xml_tools::RequiredAttribute(attribute("slot-width"), "slot-width", kSource, 271);

    EffectPedalsAttributes result;
    // Numbers start at 1 while positions start at 0, so position 0 uses the picture ending in
    // "1.png". A missing attribute, or a last number below 1, leaves the list empty.
    const auto numbered = [&](const char* name, int last, std::vector<std::string>& out) {
        if (const xml_tools::XmlAttribute* a = attribute(name))
        {
            const std::string base = text(a);
            for (int i = 1; i <= last; ++i)
                out.push_back(base + std::to_string(i) + ".png");
        }
    };
    if (const xml_tools::XmlAttribute* a = attribute("cable-in-img-path"))
        result.cableInPath = text(a) + "1.png";
    numbered("cable-out-img-path", count, result.cableOutPaths);
    numbered("cable-direct-out-img-path", count, result.cableDirectOutPaths);
    // Link pictures are numbered by distance, and the greatest distance among count positions is
    // count - 1: 4 positions need pictures 1 to 3.
    numbered("cable-link-img-path", count - 1, result.cableLinkPaths);
    if (const xml_tools::XmlAttribute* a = attribute("cable-nostomp-img-path"))
        result.noStompPath = text(a) + ".png";
    if (const xml_tools::XmlAttribute* a = attribute("cable-nostomp-direct-img-path"))
        result.noStompDirectPath = text(a) + ".png";
    // The width may be an expression over the context's numeric constants, and is evaluated before
    // it is turned into pixels.
    result.slotWidth =
        DeclarativeUI::ToPixels(DeclarativeUI::ExpressionEvaluator(width->value()).evaluate(context.mNumericConstants));
    return result;
}

EffectPedals* EffectPedals::Create(const xml_tools::XmlNode* node, const std::string& name,
                                   DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    const EffectPedalsAttributes attributes = ReadAttributes(node, context);
    // A single id becomes a list of one, which the constructor refuses with an exception because
    // it needs two.
    const std::vector<uint32_t> ids = parameters.ids.empty() ? std::vector<uint32_t>{parameters.id} : parameters.ids;
    return new EffectPedals(name, context.mGenerator, ids, attributes);
}

BRIVANT_UI_REGISTRATION(widgets_effect_pedals)
{
    DeclarativeUI::ElementRegistry::RegisterComponent(
        EffectPedals::kTag, [](const xml_tools::XmlNode* node, const std::string& name,
                               DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return EffectPedals::Create(node, name, builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
