#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
class MultiModulationsCache;
class ParamTooltipManager;

namespace DeclarativeUI
{
class BuildWork;
class SmartComponent;
class ISmartComponentListener;
class IParameterControllerGenerator;

/** One size the window can take: name, size name of image paths, physical width and height. */
struct Resolution
{
    std::string name;
    std::string path;
    int32_t width = 0;
    int32_t height = 0;
};

/** Resolves a parameter name of a component to a parameter id; sets internal when relevant. */
using ParameterResolver = std::function<uint32_t(const std::string& componentName, const std::string& parameterName, bool& internal)>;

/**
    What the builder hands to every element builder: constants, macros, styles, resolutions,
    shared services, the controller generator and the parameter resolver. Copies share the
    pointed-to objects and own none of them.
*/
struct BuildContext
{
    /** An empty context with the geometry constants unset (-1). */
    BuildContext();

    /** The "double" constants, numeric array aliases and the geometry constants that expressions read. */
    std::map<std::string, double> mNumericConstants;
    /** The "resolutions" section, in order. */
    std::vector<Resolution> mResolutions;
    /** The name of the resolution last set. */
    std::string mCurrentResolution;
    /** The preset slot the builder serves: 0 the whole preset, n the n-th child of a multi. */
    int32_t mSlotIndex = 0;
    /** The "string" constants and array aliases, replaced in names and texts. */
    std::map<std::string, std::string> mMacros;
    /** The skin named by the "__SKIN__" constant. */
    std::string mSkinName;
    /** The value text of the "__SIZE__" parameter when the constants were read. */
    std::string mSizeName;
    /** The parameter choosing the resolution ("__SIZE__"); 0xFFFFFFFF for none. */
    uint32_t mSizeParameter = 0xFFFFFFFFu;
    /** The component the description is built into. */
    SmartComponent* mRoot = nullptr;
    /** The modulation matrices of the "multimodulations" shared element, or null. */
    MultiModulationsCache* mMultiModulationsCache = nullptr;
    /** The component of the "messagemanager" shared element, or null. */
    SmartComponent* mMessageManager = nullptr;
    /** The parameter tooltips of the "messagemanager" shared element, or null; bound elements register with it. */
    ParamTooltipManager* mParamTooltipManager = nullptr;
    /** The "predefined-style" elements by title, valid during the build. */
    std::map<std::string, xml_tools::XmlNode*> mPredefinedStyles;
    /** The action objects built so far, by title (owned by the builder). */
    std::map<std::string, ISmartComponentListener*> mListeners;
    /** What elements get their parameter controllers from: the builder. */
    IParameterControllerGenerator* mGenerator = nullptr;
    /** Turns the parameter names of a description into ids (the builder's GetParameterId). */
    ParameterResolver mParameterResolver;
    /** The work of the build, which array expansions count; null when nothing counts it. */
    BuildWork* mWork = nullptr;
    /** Whether a name the resolver does not know throws instead of being read as a decimal id. */
    bool mStrictParameterNames = false;
    /** Hosted by a plug-in host: "hide-if-hosted" elements start hidden, "ignore-if-hosted" layouts are empty. */
    bool mHosted = false;
    /** Embedded in a host's window: the root's height is limited, "ignore-if-hosted" layouts are empty. */
    bool mEmbedded = false;
};

/**
    The most entries a count of a description may ask for (slots, keys, bars, columns, sliders):
    a list sized beyond it is a description error, not an allocation to attempt.
*/
constexpr int kMaxElementCount = 65536;

/**
    Reserved numeric constants of the geometry of one element: the parent's width and height, the
    previous sibling's begin and end in x and y, and the space left from the element's position.
*/
extern const char* const kReservedConstants[7];
} // namespace DeclarativeUI
} // namespace Brivant::JuceBrivantLib
