// The common attributes of a component element.
#include "uiengine/SmartComponent.h"

#include <cfloat>
#include <cstdlib>
#include <iomanip>
#include <sstream>

#include "description/BuildContext.h"
#include "description/ExpressionEvaluator.h"
#include "description/TextTools.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "skin/colours/BColour.h"
#include "skin/drawables/DrawableLine.h"
#include "skin/images/BrivantImageManager.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
namespace
{
// Formats bounds for the error texts below, so 12.5 becomes 12.500000.
std::string Fixed6(double value)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(6) << value;
    return text.str();
}
} // namespace

// Reads position, size, looks and drawables of one component from its XML node. The component must
// already have its JUCE parent but not yet be registered with it, because the parent's last
// registered child is taken as the previous sibling. The steps build on each other: constants,
// default size, position, size, bounds, then whatever depends on the final size. An error throws
// and leaves the component partly set up.
void SmartComponent::GetSmartComponentAttribute(const xml_tools::XmlNode* node, SmartComponent* component,
                                                const BuildContext& context)
{
    using UIBuilderUtils::GetAttribute;
    const std::string nodeName = UIBuilderUtils::NodeName(node);
    const std::string name = component->getName().toStdString();
    const xml_tools::XmlNode* style = UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    // The private copy reuses the storage of the previous component's copy (assignment keeps the
    // maps' nodes), which keeps large builds from churning the allocator; nested reads get their own.
    static thread_local BuildContext scratch;
    // Counts the reads in progress on this thread. A read started within another one gets a
    // context on the heap, so it cannot overwrite the constants the outer one still uses.
    static thread_local int readers = 0;
    std::unique_ptr<BuildContext> nested;
    BuildContext& local = readers == 0 ? scratch : *(nested = std::make_unique<BuildContext>());
    local = context;
    ++readers;
    // Lowers the count on a throw as well. Otherwise one failed read would keep the scratch copy
    // marked as busy for the rest of the thread.
    struct ReaderGuard
    {
        int& count;
        ~ReaderGuard() { --count; }
    } guard{readers};
    // Refers to the local copy, so the constants set below do not reach the caller's context.
    // evaluate captures it by reference and therefore sees values assigned later, such as FILL.
    auto& constants = local.mNumericConstants;
    const auto evaluate = [&](const xml_tools::XmlAttribute* attribute) {
        return ExpressionEvaluator(attribute->value()).evaluate(constants);
    };
    const auto boolean = [&](const xml_tools::XmlAttribute* attribute) {
        return xml_tools::ParseBoolAttribute(attribute->value(), nodeName, attribute->name());
    };

    juce::Component* parent = component->getParentComponent();
    // Without a parent, PW and PH keep whatever the context brought along.
    if (parent != nullptr)
    {
        constants["PW"] = parent->getWidth();
        constants["PH"] = parent->getHeight();
    }
    auto* smartParent = dynamic_cast<SmartComponent*>(parent);
    if (smartParent != nullptr && smartParent->GetNumChildSmartComponents() > 0)
    {
        const SmartComponent* previous = smartParent->FindChildComponent(smartParent->GetLastChildName(), false, 0);
        if (previous == nullptr)
            BRIVANT_THROW("Error when getting previous component of component " + name);
        // A previous sibling at x 10 with width 50 gives PXB 10 and PXE 60, its begin and end. PYB
        // and PYE do the same vertically.
        constants["PXB"] = previous->getX();
        constants["PXE"] = previous->getX() + previous->getWidth();
        constants["PYB"] = previous->getY();
        constants["PYE"] = previous->getY() + previous->getHeight();
    }

    // The size the component already has is the first default. A background image replaces it, and
    // offset attributes replace it again with the size of the previous sibling. A default of -1
    // makes w or h mandatory.
    double defaultWidth = component->getWidth();
    double defaultHeight = component->getHeight();
    if (const xml_tools::XmlAttribute* image = GetAttribute("bg-image", node, style))
    {
        const std::string path = ReplaceAll(std::string(image->value()), context.mMacros);
        if (!component->SetImage("bg-image", path))
            BRIVANT_THROW("Can't find background image " + std::string(image->value()) + " for component " + name);
        component->SetSizeFromImage("bg-image");
        // The hover image starts as the plain one, and a bg-image-hover attribute read further
        // down replaces it.
        component->SetImage("bg-image-hover", path);
        int w = 0;
        int h = 0;
        if (component->GetImageSize("bg-image", w, h))
        {
            defaultWidth = w;
            defaultHeight = h;
        }
        BrivantImageManager* images = BrivantImageManager::GetInstance();
        // For an SVG the drawable's own bounds are the default size, and they may be fractional.
        if (BrivantImageManager::IsSvg(path))
            if (juce::Drawable* drawable = images->GetDrawable(component->GetImagePath("bg-image")))
            {
                defaultWidth = drawable->getDrawableBounds().getWidth();
                defaultHeight = drawable->getDrawableBounds().getHeight();
            }
    }

    // -1 marks a coordinate that no offset has set, in which case x or y becomes a required
    // attribute.
    double x = -1.0;
    double y = -1.0;
    const xml_tools::XmlAttribute* offsetX = GetAttribute("offset-x", node, style);
    const xml_tools::XmlAttribute* offsetY = GetAttribute("offset-y", node, style);
    if (offsetX != nullptr || offsetY != nullptr)
    {
        // A PXB of -1 stands for no previous sibling, which is treated as an empty box at the
        // origin. An offset-x of 5 then gives x 5 and y 0. The default size becomes 0, so w and h
        // have to be given or the checks below throw.
        if (constants["PXB"] == -1.0)
            constants["PXB"] = constants["PYB"] = constants["PXE"] = constants["PYE"] = 0.0;
        // An offset counts from the end of the previous sibling, and the axis without one lines up
        // with its start. After a sibling at 10,20 sized 50 by 30, offset-x 8 alone gives x 68, y
        // 20 and the same default size.
        x = offsetX != nullptr ? constants["PXE"] + evaluate(offsetX) : constants["PXB"];
        y = offsetY != nullptr ? constants["PYE"] + evaluate(offsetY) : constants["PYB"];
        defaultWidth = constants["PXE"] - constants["PXB"];
        defaultHeight = constants["PYE"] - constants["PYB"];
    }

    const xml_tools::XmlAttribute* xAttribute = GetAttribute("x", node, style);
    if (x == -1.0)
        xml_tools::RequiredAttribute(xAttribute, "x");
    // An explicit x wins over offset-x, but the default size taken from the sibling stays. The
    // same holds for y.
    if (xAttribute != nullptr)
        x = evaluate(xAttribute);
    const xml_tools::XmlAttribute* yAttribute = GetAttribute("y", node, style);
    if (y == -1.0)
        xml_tools::RequiredAttribute(yAttribute, "y");
    if (yAttribute != nullptr)
        y = evaluate(yAttribute);

    // FILL is the space left to the parent's far edge, so it can be set only once x is known. With
    // PW 400 and x 120, a w of FILL gives 280.
    constants["FILL"] = constants["PW"] - x;
    const xml_tools::XmlAttribute* wAttribute = GetAttribute("w", node, style);
    if (defaultWidth == -1.0)
        xml_tools::RequiredAttribute(wAttribute, "w");
    const double w = wAttribute != nullptr ? evaluate(wAttribute) : defaultWidth;
    // NaN passes this comparison and is caught by the range test before setBounds.
    if (w <= 0.0)
        BRIVANT_THROW("Width is negative or null for component " + name);
    // The same name now means the height left below y, so w has to be evaluated before this line.
    constants["FILL"] = constants["PH"] - y;
    const xml_tools::XmlAttribute* hAttribute = GetAttribute("h", node, style);
    if (defaultHeight == -1.0)
        xml_tools::RequiredAttribute(hAttribute, "h");
    const double h = hAttribute != nullptr ? evaluate(hAttribute) : defaultHeight;
    if (h <= 0.0)
        BRIVANT_THROW("Height is negative or null for component " + name);

    // check-bounds has to be read before the test that follows, which depends on it.
    if (const auto* a = GetAttribute("check-bounds", node, style)) component->mCheckBounds = boolean(a);
    if (const auto* a = GetAttribute("should-save-bounds", node, style)) component->SetShouldSaveBounds(boolean(a));
    if (const auto* a = GetAttribute("is-resizing", node, style)) component->SetIsResizing(boolean(a));
    if (const auto* a = GetAttribute("save-buffer-to-image", node, style)) component->setBufferedToImage(boolean(a));
    if (const auto* a = GetAttribute("is-opaque", node, style)) component->setOpaque(boolean(a));

    if (component->mCheckBounds && parent != nullptr)
    {
        if (x < 0.0)
            BRIVANT_THROW("Position X is negative for component " + name);
        if (y < 0.0)
            BRIVANT_THROW("Position Y is negative for component " + name);
        // An exact fit is allowed: x 100 with w 300 passes in a parent 400 wide. The comparison
        // uses the unrounded values, so a w of 300.5 throws.
        if (x + w > parent->getWidth())
            BRIVANT_THROW("Horizontal Bounds Failure: " + name + " (x:" + Fixed6(x) + ",w:" + Fixed6(w) + ")" +
                          " Parent : " + parent->getName().toStdString() + " (w:" + std::to_string(parent->getWidth()) +
                          ")\n");
        if (y + h > parent->getHeight())
            BRIVANT_THROW("Vertical Bounds Failure: " + name + " (y:" + Fixed6(y) + ",h:" + Fixed6(h) + ")" + " Parent : " +
                          parent->getName().toStdString() + " (h:" + std::to_string(parent->getHeight()) + ")\n");
    }
    // Bounds far outside any screen are description errors, not integer overflows.
    for (const double value : {x, y, w, h})
        if (!(value <= 1.0e7 && value >= -1.0e7)) // NaN too
            BRIVANT_THROW("Bounds out of range for component " + name);
    // The casts cut off the fraction, so 10.9 becomes 10. The range test above is what keeps them
    // defined, as converting a double that does not fit an int is undefined behaviour.
    component->setBounds(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));

    // The flag is stored inverted: alpha-hit-test set to false turns mIgnoreAlphaHitTest on.
    if (const auto* a = GetAttribute("alpha-hit-test", node, style)) component->mIgnoreAlphaHitTest = !boolean(a);
    if (const auto* a = GetAttribute("alpha-hit-test-threshold", node, style))
        component->mAlphaHitTestThreshold = CheckedNumbers::ReadFloat(a->value(), -FLT_MAX, FLT_MAX);
    // Only a false value acts. It also shuts out the children unless allow-click-on-children is
    // true.
    if (const auto* intercept = GetAttribute("intercept-mouse", node, style))
        if (!boolean(intercept))
        {
            const auto* children = GetAttribute("allow-click-on-children", node, style);
            component->setInterceptsMouseClicks(false, children != nullptr && boolean(children));
        }
    if (const auto* a = GetAttribute("bg-image-hover", node, style))
    {
        const std::string path = ReplaceAll(std::string(a->value()), context.mMacros);
        if (!component->SetImage("bg-image-hover", path))
            BRIVANT_THROW("Can't find background image hover " + std::string(a->value()) + " for component " + name);
    }
    if (const auto* a = GetAttribute("fg-color", node, style))
        component->mForegroundColour = BColour::GetColourFromAttribute(a, context);
    if (const auto* a = GetAttribute("hover-color", node, style))
    {
        component->mHoverColour = BColour::GetColourFromAttribute(a, context);
        // A fully transparent hover colour shows nothing, so repaints on mouse activity are
        // switched off for it.
        component->setRepaintsOnMouseActivity(component->mHoverColour.getAlpha() != 0);
    }
    if (const auto* a = GetAttribute("disable-color", node, style))
        component->mDisabledColour = BColour::GetColourFromAttribute(a, context);
    if (const auto* a = GetAttribute("disable", node, style)) component->setEnabled(!boolean(a));
    if (const auto* a = GetAttribute("url", node, style))
    {
        component->mUrl = a->value();
        component->setMouseCursor(juce::MouseCursor::PointingHandCursor);
    }
    if (const auto* a = GetAttribute("tooltip", node, style)) component->mTooltip = a->value();
    // Uses the constants of the context, not the local ones, so PW, FILL and the sibling values
    // set above are not visible to this expression. CloseComponent also asks the listeners and
    // emits mIsNotVisible.
    if (const auto* a = GetAttribute("hide", node, style))
        if (xml_tools::GetBoolAttributeWithConstants(a, nodeName, context.mNumericConstants))
            component->CloseComponent("");
    if (context.mHosted)
        if (const auto* a = GetAttribute("hide-if-hosted", node, style))
            if (xml_tools::GetBoolAttribute(a, nodeName))
                component->CloseComponent("");
    // JUCE does not take ownership of the effect. As a member of the component it lives as long as
    // its user.
    if (const auto* a = GetAttribute("dropshadow", node, style))
        if (boolean(a))
            component->setComponentEffect(&component->mDropShadow);

    // JUCE calls resized() only when the size changes, so the drawable base is given the size here
    // in any case, before its attributes are read.
    component->BDrawable::SetParentBounds(component->getWidth(), component->getHeight());
    BDrawable::GetDrawableAttribute(node, *component, local, true);

    if (const xml_tools::XmlNode* graphics = node->first_node("graphics"))
    {
        for (const xml_tools::XmlNode* child = graphics->first_node(); child != nullptr; child = child->next_sibling())
        {
            // Comments and text between the elements are skipped.
            if (child->type() != rapidxml::node_element)
                continue;
            const xml_tools::XmlAttribute* title = xml_tools::RequiredAttribute(child, "title");
            const std::string drawableName = ReplaceAll(std::string(title->value()), context.mMacros);
            const std::string tag = UIBuilderUtils::NodeName(child);
            if (tag == "drawable")
            {
                auto drawable = std::make_unique<BDrawable>(drawableName);
                // The size is set before the attributes are read, as for the component's own
                // drawable above.
                drawable->SetParentBounds(component->getWidth(), component->getHeight());
                BDrawable* raw = drawable.get();
                // The component owns the drawable before its attributes are read. raw stays valid
                // because moving a unique_ptr does not move the object, and if the read throws,
                // the drawable remains in the list and goes with the component.
                component->mDrawables.push_back(std::move(drawable));
                BDrawable::GetDrawableAttribute(child, *raw, local, false);
            }
            else if (tag == "line")
            {
                auto line = std::make_unique<DrawableLine>(drawableName);
                line->SetParentBounds(component->getWidth(), component->getHeight());
                DrawableLine* raw = line.get();
                component->mDrawables.push_back(std::move(line));
                DrawableLine::GetDrawableLineAttribute(child, *raw, local);
            }
            else
                throw CException("Unknown drawable type : " + tag + " for drawable " + drawableName,
                                 "GetSmartComponentAttribute", 1234);
        }
    }
}
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
