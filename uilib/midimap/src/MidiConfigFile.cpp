// The MIDI configuration file of MidiConfigManager: writing and reading its XML form.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "description/LogLocation.h"
#include "midimap/MidiConfigManager.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "basictools/ValueConversion.h"
#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
using xml_tools::XmlAttribute;
using xml_tools::XmlDocument;
using xml_tools::XmlNode;

// Description vocabulary of the file.
constexpr const char* kDefaultConfigTag = "defaultmidiconfig";
// The three tag constants serve both the writer and the reader, so changing one alters new files
// and also stops the reader from recognising files already saved.
constexpr const char* kConfigTag = "midiconfig";
constexpr const char* kAssignmentTag = "assignment";
constexpr const char* kNameAttribute = "name";
constexpr const char* kControllerAttribute = "controller";
constexpr const char* kChannelAttribute = "channel";
constexpr const char* kParamIdAttribute = "paramid";
// Only the reader uses this one; SaveMIDIConfigs writes the numeric "paramid" form, which
// LoadWorkingConfigs can read back without a resolver.
constexpr const char* kParamAttribute = "param";
constexpr const char* kMinAttribute = "min";
constexpr const char* kMaxAttribute = "max";
constexpr const char* kRelativeAttribute = "isrelative";
constexpr const char* kTakeoverAttribute = "takeover";

// A keyword's position is its MidiTakeoverMode value, for example "scale" at index 2 is
// kTakeoverScale, so the order here must follow the enum and the search loop in ReadAssignment
// must cover the whole table.
constexpr const char* kTakeoverKeywords[] = {"none", "hook", "scale", "legacy_relative"};

// rapidxml names are a pointer plus a size and need not end in a zero byte, hence the size test
// before memcmp. It also rejects prefixes: "midiconfig" does not match a longer tag that starts
// with the same letters.
bool HasName(const XmlNode* node, const char* name)
{
    const std::size_t length = std::strlen(name);
    return node->name_size() == length && std::memcmp(node->name(), name, length) == 0;
}

// Looks at direct children only and skips comment and text nodes. When the tag occurs twice, the
// first one in document order wins.
const XmlNode* FirstChild(const XmlNode* parent, const char* name)
{
    for (const XmlNode* child = parent->first_node(); child != nullptr; child = child->next_sibling())
        if (child->type() == rapidxml::node_element && HasName(child, name))
            return child;
    return nullptr;
}

// The attribute must not be null; callers test for presence first. The explicit size is needed for
// the same reason as in HasName.
std::string Value(const XmlAttribute* attribute)
{
    return std::string(attribute->value(), attribute->value_size());
}

/** Runs body, logging an exception that leaves it (under failureText and path) as a false answer. */
template <typename Body>
bool RunLogged(const char* failureText, const std::string& path, Body body)
{
    // The std::exception handler comes first so that its message reaches the log; the second one
    // catches anything else, so no exception thrown by body gets past this point. A plain false
    // from body is passed on without a further message.
    try
    {
        return body();
    }
    catch (const std::exception& e)
    {
        BrivantLog("description", kLogError, failureText, path, " : ", e.what());
    }
    catch (...)
    {
        BrivantLog("description", kLogError, failureText, path);
    }
    return false;
}

/** Reads one "assignment" element into config; false (logged) for an element the file must not hold. */
bool ReadAssignment(const XmlNode* node, const ParamIdResolver& resolver, MidiAssignmentConfig& config)
{
    // Elements that make the whole load fail (both parameter forms, a name without a resolver, an
    // unknown takeover keyword) are detected before the slot is range-checked, so they are
    // rejected even when their slot lies outside the table.
    const XmlAttribute* controllerAttribute = node->first_attribute(kControllerAttribute);
    const XmlAttribute* channelAttribute = node->first_attribute(kChannelAttribute);
    const XmlAttribute* paramIdAttribute = node->first_attribute(kParamIdAttribute);
    const XmlAttribute* paramAttribute = node->first_attribute(kParamAttribute);
    const XmlAttribute* minAttribute = node->first_attribute(kMinAttribute);
    const XmlAttribute* maxAttribute = node->first_attribute(kMaxAttribute);
    const XmlAttribute* relativeAttribute = node->first_attribute(kRelativeAttribute);
    const XmlAttribute* takeoverAttribute = node->first_attribute(kTakeoverAttribute);

    // A missing attribute yields the given default. For controller and channel that is -1, which
    // the slot check further down turns into "not stored": controller 5 without a channel gives 5
    // - 130 = -125, which is no valid index.
    const auto integer = [](const XmlAttribute* attribute, int absent) {
        return attribute != nullptr ? CheckedNumbers::ReadInt(Value(attribute), INT_MIN, INT_MAX) : absent;
    };
    const int controller = integer(controllerAttribute, -1);
    const int channel = integer(channelAttribute, -1);
    if (paramIdAttribute != nullptr && paramAttribute != nullptr)
    {
        BrivantLog("midi", kLogError, BRIVANT_LOG_LOCATION("LoadMIDIConfigs"),
                   " Can't have both 'param' and 'paramid' attributes.");
        return false;
    }
    int paramId = -1;
    if (paramIdAttribute != nullptr)
        paramId = integer(paramIdAttribute, -1);
    else if (paramAttribute != nullptr)
    {
        // LoadWorkingConfigs passes an empty resolver, so a working file that uses "param" ends
        // here.
        if (!resolver)
        {
            BrivantLog("midi", kLogError, BRIVANT_LOG_LOCATION("LoadMIDIConfigs"),
                       "Can't use a param name in that context. Please use paramid instead.");
            return false;
        }
        // If the resolver answers -1, the slot is stored with parameter -1, which GetParamId
        // reports exactly like an unassigned slot.
        paramId = resolver(Value(paramAttribute));
    }
    // The ends of the range are normalised values: "nan" or a text without a number reads as the
    // end's default, anything outside 0..1 as the nearest end (a 7-bit value holds no more).
    const double min = minAttribute != nullptr ? CheckedNumbers::ReadDouble(Value(minAttribute), 0.0, 1.0, 0.0) : 0.0;
    const double max = maxAttribute != nullptr ? CheckedNumbers::ReadDouble(Value(maxAttribute), 0.0, 1.0, 1.0) : 1.0;
    const bool relative = integer(relativeAttribute, 0) == 1;
    int takeover = kTakeoverNone;
    if (takeoverAttribute != nullptr)
    {
        const std::string keyword = Value(takeoverAttribute);
        // -1 marks "no match yet"; it ends the loop at the first match and afterwards tells an
        // unknown keyword from "none", which is 0.
        takeover = -1;
        for (int mode = 0; mode < 4 && takeover < 0; ++mode)
            if (keyword == kTakeoverKeywords[mode])
                takeover = mode;
        if (takeover < 0)
        {
            BrivantLog("midi", kLogError, BRIVANT_LOG_LOCATION("LoadMIDIConfigs"), " Unknown takeover mode : ", keyword);
            return false;
        }
    }

    // A slot outside the table (its range check returned) is not stored.
    const int index = MidiAssignmentConfig::GetIndex(controller, channel);
    // Answering true drops just this element and lets the rest of the configuration load.
    if (index < 0)
        return true;
    // This must come before the field writes below, because AssignParam resets the range to 0..127
    // and the relative flag to 0. It leaves the takeover mode alone, so that is set explicitly.
    // When two elements name the same slot, the later one overwrites all its fields.
    config.AssignParam(controller, channel, paramId);
    MidiCCAssignment& slot = config.mAssignments[index];
    slot.mMin = NormalizedToMidiValue(static_cast<float>(min));
    slot.mMax = NormalizedToMidiValue(static_cast<float>(max));
    slot.mIsRelative = relative ? 1 : 0;
    slot.mTakeover = takeover;
    return true;
}
} // namespace

// Builds the complete XML tree in memory and touches the file only in the last step, so an error
// while building leaves the previous file as it was.
bool MidiConfigManager::SaveMIDIConfigs(const std::string& path, const std::string& configName)
{
    return RunLogged("[XML] Error on write midi config file ", path, [&] {
        auto owned = std::make_unique<XmlDocument>();
        XmlDocument* document = owned.get();
        XmlNode* root = xml_tools::CreateXmlDocument(document);
        if (root == nullptr)
        {
            BrivantLog("midi", kLogError, BRIVANT_LOG_LOCATION("SaveMIDIConfigs"), " Error on opening XML document.");
            return false;
        }
        // rapidxml keeps the name pointer without copying the text, which works because the tags
        // are string constants that outlive the document.
        XmlNode* defaultConfig = document->allocate_node(rapidxml::node_element, kDefaultConfigTag);
        // The current name is written even when configName limits the output to another
        // configuration. On loading, that name is selected only if the target set contains it.
        xml_tools::AddXmlAttribute(*document, defaultConfig, kNameAttribute, mCurrentConfigName);
        root->append_node(defaultConfig);

        for (const MidiAssignmentConfig& config : mConfigs)
        {
            // The comparison is against the stored name, which holds at most 127 characters.
            if (!configName.empty() && !config.HasName(configName))
                continue;
            XmlNode* element = document->allocate_node(rapidxml::node_element, kConfigTag);
            xml_tools::AddXmlAttribute(*document, element, kNameAttribute, config.GetName());
            root->append_node(element);
            for (int channel = 0; channel < MidiAssignmentConfig::kNbChannels; ++channel)
                for (int controller = 0; controller < MidiAssignmentConfig::kNbControllersPerChannel; ++controller)
                {
                    // Only slots that drive a parameter are written; the reader starts from an
                    // all-unassigned configuration, so a slot missing from the file comes back
                    // unassigned.
                    const int paramId = config.GetParamId(controller, channel);
                    if (paramId == -1)
                        continue;
                    // The index needs no check of its own here because both loops stay inside the
                    // table: the last slot is 129 + 15 * 130 = 2079.
                    const MidiCCAssignment& slot =
                        config.mAssignments[controller + channel * MidiAssignmentConfig::kNbControllersPerChannel];
                    XmlNode* assignment = document->allocate_node(rapidxml::node_element, kAssignmentTag);
                    xml_tools::AddXmlAttribute(*document, assignment, kControllerAttribute, std::to_string(controller));
                    xml_tools::AddXmlAttribute(*document, assignment, kChannelAttribute, std::to_string(channel));
                    xml_tools::AddXmlAttribute(*document, assignment, kParamIdAttribute, std::to_string(paramId));
                    // The range is stored as normalised values rather than 7-bit ones, matching
                    // the 0..1 interval that ReadAssignment expects.
                    xml_tools::AddXmlAttribute(*document, assignment, kMinAttribute,
                                               std::to_string(static_cast<double>(MidiValueToNormalized(slot.mMin))));
                    xml_tools::AddXmlAttribute(*document, assignment, kMaxAttribute,
                                               std::to_string(static_cast<double>(MidiValueToNormalized(slot.mMax))));
                    xml_tools::AddXmlAttribute(*document, assignment, kRelativeAttribute, slot.mIsRelative == 1 ? "1" : "0");
                    element->append_node(assignment);
                }
        }

        if (!xml_tools::ReplaceXmlDocument(path, document))
        {
            BrivantLog("midi", kLogError, BRIVANT_LOG_LOCATION("SaveMIDIConfigs"),
                       " Failed to save midi config pref on file ", path);
            return false;
        }
        return true;
    });
}

bool MidiConfigManager::LoadWorkingConfigs(const std::string& path)
{
    // The empty resolver means working files must identify parameters by number.
    return LoadMIDIConfigs(path, false, ParamIdResolver());
}

bool MidiConfigManager::LoadReferenceConfigs(const std::string& path, ParamIdResolver resolver)
{
    // The resolver is handed on as it is; if it is empty, a "param" attribute fails here just as
    // it does in a working file.
    return LoadMIDIConfigs(path, true, resolver);
}

// Works in two passes over the root's children: first each configuration is built and merged into
// the target set, then the default name is selected. A failure in between leaves the selection
// unchanged.
bool MidiConfigManager::LoadMIDIConfigs(const std::string& path, bool reference, ParamIdResolver resolver)
{
    return RunLogged("[XML] Error on parse midi config file ", path, [&] {
        XmlDocument document;
        // rapidxml nodes point into the parsed buffer instead of owning their strings, so the text
        // has to stay alive as long as nodes and attributes are being read.
        std::string text;
        const XmlNode* root =
            xml_tools::LoadXmlDocument(path, document, text, kMaxFileBytes, xml_tools::WrittenFileNodes());
        if (root == nullptr)
        {
            BrivantLog("midi", kLogError, BRIVANT_LOG_LOCATION("LoadMIDIConfigs"),
                       " Error on opening XML file : filename_plug_prefmidi = ", path);
            return false;
        }
        // Everything below works on this one list, so loading reference configurations leaves the
        // working set alone and the other way round.
        ConfigList& target = reference ? mReferenceConfigs : mConfigs;

        for (const XmlNode* element = root->first_node(); element != nullptr; element = element->next_sibling())
        {
            // Other elements are passed over, including the default-configuration element, which
            // is looked up after the loop wherever it stands in the file.
            if (element->type() != rapidxml::node_element || !HasName(element, kConfigTag))
                continue;
            const XmlAttribute* nameAttribute = element->first_attribute(kNameAttribute);
            if (nameAttribute == nullptr)
                return false;
            const std::string name = Value(nameAttribute);
            // The limit applies only to new names. With 256 configurations in the set, one whose
            // name is already present still replaces its predecessor, while the first unknown name
            // ends the load before any selection takes place.
            if (target.size() >= kMaxLoadedConfigs && FindConfigIndex(name, target) < 0)
            {
                BrivantLog("midi", kLogError, BRIVANT_LOG_LOCATION("LoadMIDIConfigs"), " More than ",
                           kMaxLoadedConfigs, " MIDI configurations, the rest of file ", path, " is not read");
                return false;
            }
            // Value-initialisation makes all slots unassigned with takeover mode 0. The object
            // lives on the heap because it is about 50 KB.
            auto config = std::make_unique<MidiAssignmentConfig>();
            config->SetName(name);
            for (const XmlNode* child = element->first_node(); child != nullptr; child = child->next_sibling())
                if (child->type() == rapidxml::node_element && HasName(child, kAssignmentTag))
                    if (!ReadAssignment(child, resolver, *config))
                        return false;
            // Storing happens only after all assignments have been read, so a configuration with a
            // rejected element never reaches the set in a half-filled state.
            SetConfigInList(name, *config, target);
        }

        // Selection has to follow the merge, because SelectConfig accepts only names that are
        // already in the list and would otherwise leave the selection empty.
        const XmlNode* defaultConfig = FirstChild(root, kDefaultConfigTag);
        // The exception is caught by RunLogged and becomes a logged false; the configurations
        // merged above stay in the set.
        if (defaultConfig == nullptr)
            BRIVANT_THROW(std::string("Node (") + kDefaultConfigTag + ") required not defined ");
        const XmlAttribute* nameAttribute = xml_tools::RequiredAttribute(defaultConfig, kNameAttribute);
        const std::string name = Value(nameAttribute);
        if (reference)
            SetReferenceConfigName(name);
        else
            SetCurrentConfigName(name);
        return true;
    });
}
} // namespace Brivant::JuceBrivantLib
