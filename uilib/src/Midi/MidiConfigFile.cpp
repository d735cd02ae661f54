// The MIDI configuration file of MidiConfigManager: writing and reading its XML form.
#include <sys/stat.h>

#include <boost/filesystem.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "DeclarativeUI/LogLocation.h"
#include "Midi/MidiConfigManager.h"
#include "basictools/CException.h"
#include "basictools/ValueConversion.h"
#include "basictools_xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
using xml_tools::XmlAttribute;
using xml_tools::XmlDocument;
using xml_tools::XmlNode;

// Description vocabulary of the file.
constexpr const char* kDefaultConfigTag = "defaultmidiconfig";
// rapidxml keeps the pointer given to allocate_node as the node's name, so the tag names must
// outlive the document; these literals do.
constexpr const char* kConfigTag = "midiconfig";
constexpr const char* kAssignmentTag = "assignment";
constexpr const char* kNameAttribute = "name";
constexpr const char* kControllerAttribute = "controller";
constexpr const char* kChannelAttribute = "channel";
// An assignment names its parameter either by number here or by text in "param"; giving both is an
// error.
constexpr const char* kParamIdAttribute = "paramid";
constexpr const char* kParamAttribute = "param";
constexpr const char* kMinAttribute = "min";
constexpr const char* kMaxAttribute = "max";
constexpr const char* kRelativeAttribute = "isrelative";
constexpr const char* kTakeoverAttribute = "takeover";

// The position of a keyword is the mode number that is stored: "hook" gives 1 and "scale" gives 2.
// Reordering the list changes what existing files mean, and its length must match the loop bound
// in ReadAssignment.
constexpr const char* kTakeoverKeywords[] = {"none", "hook", "scale", "legacy_relative"};

bool HasName(const XmlNode* node, const char* name)
{
    // Comparing the length first makes this a whole-name match, so "midiconfigs" with 11
    // characters is not taken for "midiconfig" with 10. It also avoids relying on a terminating
    // zero after the node's name.
    const std::size_t length = std::strlen(name);
    return node->name_size() == length && std::memcmp(node->name(), name, length) == 0;
}

const XmlNode* FirstChild(const XmlNode* parent, const char* name)
{
    // Looks at direct children and skips text and comment nodes by type.
    for (const XmlNode* child = parent->first_node(); child != nullptr; child = child->next_sibling())
        if (child->type() == rapidxml::node_element && HasName(child, name))
            return child;
    return nullptr;
}

std::string Value(const XmlAttribute* attribute)
{
    return std::string(attribute->value(), attribute->value_size());
}

/**
    Prints the document into a new file beside path and renames it over path, so that the
    previous file stays whole until the new one is complete. The new file keeps the old one's
    permissions.
*/
bool ReplaceWithDocument(const std::string& path, const XmlDocument* document)
{
    const boost::filesystem::path target(path);
    // The temporary file has to be in the target's own folder, because a rename cannot cross file
    // systems. A bare name such as "midi.xml" has no parent path, so "." stands in for it.
    const boost::filesystem::path folder = target.has_parent_path() ? target.parent_path() : boost::filesystem::path(".");
    struct stat targetStatus{};
    const bool targetExists = ::stat(path.c_str(), &targetStatus) == 0;

    std::string temporary;
    // unique_path turns each % into a random hex digit, and the "x" in the open mode makes fopen
    // fail if that name already exists. A clash therefore leads to another name, up to four tries,
    // and does not overwrite a stranger's file.
    for (int attempt = 0; attempt < 4 && temporary.empty(); ++attempt)
    {
        const std::string candidate =
            (folder / boost::filesystem::unique_path("." + target.filename().string() + ".%%%%-%%%%.tmp")).string();
        if (std::FILE* file = std::fopen(candidate.c_str(), "wbx"))
        {
            // Permissions are set while the file is still empty. The mask 07777 drops the file
            // type bits of st_mode and keeps the permission bits; without an old file the process
            // defaults apply.
            if (targetExists)
                ::fchmod(::fileno(file), targetStatus.st_mode & 07777);
            // The file is created here just to reserve the name; SaveXmlDocument then writes to it
            // by path.
            std::fclose(file);
            temporary = candidate;
        }
    }
    if (temporary.empty())
        return false;
    boost::system::error_code error;
    if (xml_tools::SaveXmlDocument(temporary, document))
    {
        // The rename comes after a successful save, so a failed write leaves the target untouched.
        // The error_code overloads report failure without throwing.
        boost::filesystem::rename(temporary, target, error);
        if (!error)
            return true;
    }
    // Reached when the save answers false or the rename fails. The outcome of the removal does not
    // change the answer.
    boost::filesystem::remove(temporary, error);
    return false;
}

/** Runs body, logging an exception that leaves it (under failureText and path) as a false answer. */
template <typename Body>
bool RunLogged(const char* failureText, const std::string& path, Body body)
{
    // A false that body itself returns passes through with no log entry from here. Just exceptions
    // are logged at this level, with their text when they derive from std::exception.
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
    const XmlAttribute* controllerAttribute = node->first_attribute(kControllerAttribute);
    const XmlAttribute* channelAttribute = node->first_attribute(kChannelAttribute);
    const XmlAttribute* paramIdAttribute = node->first_attribute(kParamIdAttribute);
    const XmlAttribute* paramAttribute = node->first_attribute(kParamAttribute);
    const XmlAttribute* minAttribute = node->first_attribute(kMinAttribute);
    const XmlAttribute* maxAttribute = node->first_attribute(kMaxAttribute);
    const XmlAttribute* relativeAttribute = node->first_attribute(kRelativeAttribute);
    const XmlAttribute* takeoverAttribute = node->first_attribute(kTakeoverAttribute);

    // A missing controller or channel becomes -1, while text that does not start with a number
    // becomes 0 through atoi.
    const int controller = controllerAttribute != nullptr ? std::atoi(controllerAttribute->value()) : -1;
    const int channel = channelAttribute != nullptr ? std::atoi(channelAttribute->value()) : -1;
    if (paramIdAttribute != nullptr && paramAttribute != nullptr)
    {
        BrivantLog("midi", kLogError, BRIVANT_LOG_LOCATION("LoadMIDIConfigs"),
                   " Can't have both 'param' and 'paramid' attributes.");
        return false;
    }
    // Stays -1 when neither attribute is present, the same value that SaveMIDIConfigs skips as an
    // unassigned slot.
    int paramId = -1;
    if (paramIdAttribute != nullptr)
        paramId = std::atoi(paramIdAttribute->value());
    else if (paramAttribute != nullptr)
    {
        // An empty resolver is what LoadWorkingConfigs passes, so working files must use numeric
        // ids; names need a load that supplies a resolver.
        if (!resolver)
        {
            BrivantLog("midi", kLogError, BRIVANT_LOG_LOCATION("LoadMIDIConfigs"),
                       "Can't use a param name in that context. Please use paramid instead.");
            return false;
        }
        paramId = resolver(Value(paramAttribute));
    }
    double min = minAttribute != nullptr ? std::atof(minAttribute->value()) : 0.0;
    // The negated test also catches NaN, for which each comparison is false: "-0.2" and "nan" both
    // give 0. The test on max works the same way, so "1.7" and "nan" give 1.
    if (!(min > 0.0))
        min = 0.0;
    double max = maxAttribute != nullptr ? std::atof(maxAttribute->value()) : 1.0;
    if (!(max < 1.0))
        max = 1.0;
    // The number 1 is what turns this on; "true" reads as 0 and "2" is not equal to 1, so both
    // mean not relative.
    const bool relative = relativeAttribute != nullptr && std::atoi(relativeAttribute->value()) == 1;
    int takeover = kTakeoverNone;
    if (takeoverAttribute != nullptr)
    {
        const std::string keyword = Value(takeoverAttribute);
        // Here -1 means "not found yet" and also ends the loop as soon as a keyword matches. The
        // match is exact and case-sensitive, so "Hook" or an empty value fails the load, whereas a
        // missing attribute keeps kTakeoverNone.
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
    // Answering true lets the rest of the file load; false would make LoadMIDIConfigs give up on
    // it.
    if (index < 0)
        return true;
    config.AssignParam(controller, channel, paramId);
    MidiCCAssignment& slot = config.mAssignments[index];
    // The file holds normalized limits and the slot holds MIDI values, so this reverses the
    // conversion made when saving.
    slot.mMin = NormalizedToMidiValue(static_cast<float>(min));
    slot.mMax = NormalizedToMidiValue(static_cast<float>(max));
    slot.mIsRelative = relative ? 1 : 0;
    slot.mTakeover = takeover;
    return true;
}
} // namespace

bool MidiConfigManager::SaveMIDIConfigs(const std::string& path, const std::string& configName)
{
    return RunLogged("[XML] Error on write midi config file ", path, [&] {
        auto owned = std::make_unique<XmlDocument>();
        // The document owns the nodes it allocates, so nothing is freed one by one and it must
        // stay alive until ReplaceWithDocument has printed it.
        XmlDocument* document = owned.get();
        XmlNode* root = xml_tools::CreateXmlDocument(document);
        if (root == nullptr)
        {
            BrivantLog("midi", kLogError, BRIVANT_LOG_LOCATION("SaveMIDIConfigs"), " Error on opening XML document.");
            return false;
        }
        // Written whatever configName is, because LoadMIDIConfigs fails on a file without this
        // element.
        XmlNode* defaultConfig = document->allocate_node(rapidxml::node_element, kDefaultConfigTag);
        xml_tools::AddXmlAttribute(*document, defaultConfig, kNameAttribute, mCurrentConfigName);
        root->append_node(defaultConfig);

        for (const MidiAssignmentConfig& config : mConfigs)
        {
            // An empty configName writes all configurations; otherwise those that do not carry the
            // name are left out.
            if (!configName.empty() && !config.HasName(configName))
                continue;
            XmlNode* element = document->allocate_node(rapidxml::node_element, kConfigTag);
            xml_tools::AddXmlAttribute(*document, element, kNameAttribute, config.GetName());
            root->append_node(element);
            for (int channel = 0; channel < MidiAssignmentConfig::kNbChannels; ++channel)
                for (int controller = 0; controller < MidiAssignmentConfig::kNbControllersPerChannel; ++controller)
                {
                    const int paramId = config.GetParamId(controller, channel);
                    if (paramId == -1)
                        continue;
                    // Channels lie one after another, each with kNbControllersPerChannel slots:
                    // controller 7 on channel 2 is slot 7 plus twice that number. Loading finds
                    // the slot through GetIndex, and the two must agree.
                    const MidiCCAssignment& slot =
                        config.mAssignments[controller + channel * MidiAssignmentConfig::kNbControllersPerChannel];
                    XmlNode* assignment = document->allocate_node(rapidxml::node_element, kAssignmentTag);
                    xml_tools::AddXmlAttribute(*document, assignment, kControllerAttribute, std::to_string(controller));
                    xml_tools::AddXmlAttribute(*document, assignment, kChannelAttribute, std::to_string(channel));
                    xml_tools::AddXmlAttribute(*document, assignment, kParamIdAttribute, std::to_string(paramId));
                    // std::to_string prints six decimals, so 0.5 is written as "0.500000".
                    xml_tools::AddXmlAttribute(*document, assignment, kMinAttribute,
                                               std::to_string(static_cast<double>(MidiValueToNormalized(slot.mMin))));
                    xml_tools::AddXmlAttribute(*document, assignment, kMaxAttribute,
                                               std::to_string(static_cast<double>(MidiValueToNormalized(slot.mMax))));
                    xml_tools::AddXmlAttribute(*document, assignment, kRelativeAttribute, slot.mIsRelative == 1 ? "1" : "0");
                    element->append_node(assignment);
                }
        }

        if (!ReplaceWithDocument(path, document))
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
    return LoadMIDIConfigs(path, false, ParamIdResolver());
}

bool MidiConfigManager::LoadReferenceConfigs(const std::string& path, ParamIdResolver resolver)
{
    return LoadMIDIConfigs(path, true, resolver);
}

bool MidiConfigManager::LoadMIDIConfigs(const std::string& path, bool reference, ParamIdResolver resolver)
{
    // The lambda captures the parameters by reference, which holds because RunLogged runs it
    // before returning.
    return RunLogged("[XML] Error on parse midi config file ", path, [&] {
        XmlDocument document;
        // rapidxml nodes can point into the parsed text, so this buffer has to stay alive and
        // unchanged while the nodes are read.
        std::string text;
        const XmlNode* root = xml_tools::LoadXmlDocument(path, document, text);
        if (root == nullptr)
        {
            BrivantLog("midi", kLogError, BRIVANT_LOG_LOCATION("LoadMIDIConfigs"),
                       " Error on opening XML file : filename_plug_prefmidi = ", path);
            return false;
        }
        // The list is not emptied here; configurations from the file are put into it by name.
        ConfigList& target = reference ? mReferenceConfigs : mConfigs;

        for (const XmlNode* element = root->first_node(); element != nullptr; element = element->next_sibling())
        {
            if (element->type() != rapidxml::node_element || !HasName(element, kConfigTag))
                continue;
            const XmlAttribute* nameAttribute = element->first_attribute(kNameAttribute);
            if (nameAttribute == nullptr)
                return false;
            const std::string name = Value(nameAttribute);
            auto config = std::make_unique<MidiAssignmentConfig>();
            config->SetName(name);
            for (const XmlNode* child = element->first_node(); child != nullptr; child = child->next_sibling())
                if (child->type() == rapidxml::node_element && HasName(child, kAssignmentTag))
                    if (!ReadAssignment(child, resolver, *config))
                        return false;
            // A configuration reaches the list after all its assignments were read, so a bad
            // element keeps its own configuration out. Those stored from earlier elements remain
            // even when the load then answers false.
            SetConfigInList(name, *config, target);
        }

        // Searched for separately, so the element may stand before or after the configurations. It
        // is read last: if it is missing, the exception ends in RunLogged as false, with the lists
        // already filled and the name unchanged.
        const XmlNode* defaultConfig = FirstChild(root, kDefaultConfigTag);
        if (defaultConfig == nullptr)
            BRIVANT_THROW(std::string("Node (") + kDefaultConfigTag + ") required not defined ");
        const XmlAttribute* nameAttribute = xml_tools::RequiredAttribute(defaultConfig, kNameAttribute);
        const std::string name = Value(nameAttribute);
        // The name goes to the same side, reference or working, as the configurations above.
        if (reference)
            SetReferenceConfigName(name);
        else
            SetCurrentConfigName(name);
        return true;
    });
}
} // namespace Brivant::JuceBrivantLib
