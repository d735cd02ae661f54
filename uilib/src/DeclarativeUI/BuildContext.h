#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "basictools_xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
class MultiModulationsCache;
class ParamTooltipManager;

namespace DeclarativeUI
{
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
    BuildContext();

    std::map<std::string, double> mNumericConstants;
    std::vector<Resolution> mResolutions;
    std::string mCurrentResolution;
    int32_t mSlotIndex = 0;
    std::map<std::string, std::string> mMacros;
    std::string mSkinName;
    std::string mSizeName;
    uint32_t mSizeParameter = 0xFFFFFFFFu;
    SmartComponent* mRoot = nullptr;
    MultiModulationsCache* mMultiModulationsCache = nullptr;
    SmartComponent* mMessageManager = nullptr;
    ParamTooltipManager* mParamTooltipManager = nullptr;
    std::map<std::string, xml_tools::XmlNode*> mPredefinedStyles;
    std::map<std::string, ISmartComponentListener*> mListeners;
    IParameterControllerGenerator* mGenerator = nullptr;
    ParameterResolver mParameterResolver;
    bool mStrictParameterNames = false;
    bool mHosted = false;
    bool mEmbedded = false;
};

/**
    The most entries a count of a description may ask for (slots, keys, bars, columns, sliders):
    a list sized beyond it is a description error, not an allocation to attempt.
*/
constexpr int kMaxElementCount = 65536;

/** Reserved numeric constants of the geometry of one element. */
extern const char* const kReservedConstants[7];
} // namespace DeclarativeUI
} // namespace Brivant::JuceBrivantLib
