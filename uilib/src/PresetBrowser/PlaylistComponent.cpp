/*
 * Holds the selection state of the playlists grid and carries playlists between the catalogue and
 * an XML file. Saving asks the controller for the playlists and their slots, builds a document in
 * memory and swaps it in through a temporary file. Parsing turns the same elements back into plain
 * entries and leaves it to the caller to put them in the catalogue. Both file functions are static
 * and share just the file path and the presets root, which have to be set before a save. Selection
 * changes pass through one setter that also keeps the selected row consistent.
 */
#include "PresetBrowser/PlaylistComponent.h"

#include <boost/filesystem.hpp>

#include "Preset/IPresetManager.h"
#include "Preset/InstrumentTable.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "basictools_xml/xml_tools.h"
#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib
{
// Static, so the controller can save and parse without a grid. A background rebuild also reads
// this path from its own thread, so it has to be set before that thread starts.
std::string PlaylistComponent::sPlaylistConfFile;
std::string PlaylistComponent::sPlaylistPresetsRoot;

namespace
{
constexpr std::size_t kPlaylistCapacity = 128;

// The caller passes its own __LINE__, because the macro used in here would log the line of this
// helper.
template <typename... Args>
void LogLocated(int line, const char* operation, const Args&... parts)
{
    CSingleton<CLog>::getInstance()->buildLog("gui", kLogError, "PlaylistComponent", ":", line, " [ ", operation,
                                              " ] ", parts...);
}

std::string CanonicalRoot()
{
    // A root that does not exist raises the file system's error to the caller.
    return boost::filesystem::canonical(PlaylistComponent::sPlaylistPresetsRoot).string();
}

std::string RelativeToRoot(const std::string& path, const std::string& root)
{
    // The strict size test leaves a path equal to the root whole. The separator after the root
    // stays in the result: with root "/data/presets", "/data/presets/Bank/a" becomes "/Bank/a",
    // while "/other/a" is stored unchanged.
    if (path.size() > root.size() && path.compare(0, root.size(), root) == 0)
        return path.substr(root.size());
    return path;
}

std::string AttributeValue(const xml_tools::XmlAttribute* attribute)
{
    // The copy is bounded by value_size, so it does not rely on a terminator. A missing attribute
    // reads as an empty string.
    return attribute != nullptr ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

bool IsNamed(const xml_tools::XmlNode* node, const char* name)
{
    return node->type() == rapidxml::node_element && std::string(node->name(), node->name_size()) == name;
}
} // namespace

bool PlaylistComponent::SaveToFile(PresetBrowserController& controller)
{
    const std::string root = CanonicalRoot();
    if (sPlaylistConfFile.empty())
    {
        LogLocated(__LINE__, "SaveToFile", " Cannot save playlist to file because sPlaylistConfFile is empty");
        return false;
    }
    try
    {
        auto document = std::make_unique<xml_tools::XmlDocument>();
        xml_tools::XmlDocument* pointer = document.get();
        xml_tools::XmlNode* rootNode = xml_tools::CreateXmlDocument(pointer);
        if (rootNode == nullptr)
        {
            LogLocated(__LINE__, "SaveToFile", " Error on opening playlist XML document.");
            return false;
        }
        for (const PlaylistInfo& playlist : controller.listPlaylists())
        {
            // Nodes come from the document's memory pool: nobody deletes them, and they are valid
            // only while the document lives. The pool keeps the pointer to the element name, not a
            // copy, which is why a string literal is passed.
            xml_tools::XmlNode* element = document->allocate_node(rapidxml::node_element, "playlist");
            rootNode->append_node(element);
            xml_tools::AddXmlAttribute(*document, element, "idx", std::to_string(playlist.idx));
            xml_tools::AddXmlAttribute(*document, element, "name", playlist.name);
            xml_tools::AddXmlAttribute(*document, element, "factory", playlist.factory ? "1" : "0");
            for (const PlaylistSlot& slot : controller.getPlaylistContent(playlist.idx))
            {
                // Empty slots are left out, and each item carries its own idx so that the gaps
                // survive: slots 0 and 5 filled give two items, numbered 0 and 5.
                if (slot.name.empty())
                    continue;
                xml_tools::XmlNode* item = document->allocate_node(rapidxml::node_element, "item");
                element->append_node(item);
                xml_tools::AddXmlAttribute(*document, item, "idx", std::to_string(slot.idx));
                xml_tools::AddXmlAttribute(*document, item, "path", RelativeToRoot(slot.name, root));
            }
        }

        // Written beside the file and renamed into place, so a failed write leaves the old file whole.
        const std::string temporary = sPlaylistConfFile + ".tmp";
        // A failed write is turned into an error code too, so that it shares the clean-up below
        // with a failed rename.
        boost::system::error_code error;
        if (!xml_tools::SaveXmlDocument(temporary, document.get()))
            error = boost::system::errc::make_error_code(boost::system::errc::io_error);
        else
            boost::filesystem::rename(temporary, sPlaylistConfFile, error);
        if (error)
        {
            // The clean-up has its own error code: the temporary file may not exist, and that must
            // not matter here.
            boost::system::error_code ignored;
            boost::filesystem::remove(temporary, ignored);
            LogLocated(__LINE__, "SaveToFile", " Failed to save playlist on file ", sPlaylistConfFile);
            return false;
        }
        return true;
    }
    catch (const std::exception& exception)
    {
        CSingleton<CLog>::getInstance()->buildLog("gui", kLogError, "[XML] Error on write playlist file ",
                                                  sPlaylistConfFile, " : ", exception.what());
    }
    catch (...)
    {
        CSingleton<CLog>::getInstance()->buildLog("gui", kLogError, "[XML] Error on write playlist file ",
                                                  sPlaylistConfFile);
    }
    return false;
}

// Walks the children of the root element and copies what it needs into entries. When an exception
// ends the walk the result is false, but entries still holds the playlists completed before it, so
// the return value has to be checked before the list is taken as complete.
bool PlaylistComponent::ParseFromFile(std::vector<PlaylistFileEntry>& entries, bool firstOnly)
{
    entries.clear();
    entries.reserve(kPlaylistCapacity);
    try
    {
        boost::system::error_code error;
        if (sPlaylistConfFile.empty() || !boost::filesystem::exists(sPlaylistConfFile, error))
        {
            CSingleton<CLog>::getInstance()->buildLog("gui", kLogInfo, "PlaylistComponent", ":", __LINE__, " [ ",
                                                      "ParseFromFile", " ] ", " File not found : ",
                                                      sPlaylistConfFile);
            return false;
        }
        // The parsed nodes point into buffer, so it has to stay alive and unchanged for as long as
        // they are read. The entries own copies of the text and outlive both.
        xml_tools::XmlDocument document;
        std::string buffer;
        xml_tools::XmlNode* root = xml_tools::LoadXmlDocument(sPlaylistConfFile, document, buffer);
        if (root == nullptr)
        {
            LogLocated(__LINE__, "ParseFromFile", " Error on opening playlist XML file : ", sPlaylistConfFile);
            return false;
        }
        for (xml_tools::XmlNode* node = root->first_node(); node != nullptr; node = node->next_sibling())
        {
            if (!IsNamed(node, "playlist"))
                continue;
            const xml_tools::XmlAttribute* idx = node->first_attribute("idx");
            const xml_tools::XmlAttribute* name = node->first_attribute("name");
            xml_tools::CheckRequiredAttribute(idx, __FILE__, __LINE__, "idx");
            xml_tools::CheckRequiredAttribute(name, __FILE__, __LINE__, "name");
            PlaylistFileEntry entry;
            entry.name = AttributeValue(name);
            entry.idx = static_cast<int>(ReadDecimalInteger(AttributeValue(idx).c_str()));
            // A playlist without this attribute is still read: the omission is logged and the flag
            // keeps its default, false.
            if (const xml_tools::XmlAttribute* factory = node->first_attribute("factory"))
                entry.factory = xml_tools::ParseBoolAttribute(AttributeValue(factory), "factory", "factory");
            else
                CSingleton<CLog>::getInstance()->buildLog(
                    "gui", kLogError, "[XML] Playlist file : you should define a factory attribute for each playlist");
            entry.items.reserve(kPlaylistCapacity);
            for (xml_tools::XmlNode* itemNode = node->first_node(); itemNode != nullptr;
                 itemNode = itemNode->next_sibling())
            {
                if (!IsNamed(itemNode, "item"))
                    continue;
                const xml_tools::XmlAttribute* itemIdx = itemNode->first_attribute("idx");
                const xml_tools::XmlAttribute* path = itemNode->first_attribute("path");
                xml_tools::CheckRequiredAttribute(itemIdx, __FILE__, __LINE__, "idx");
                xml_tools::CheckRequiredAttribute(path, __FILE__, __LINE__, "path");
                entry.items.push_back(
                    {AttributeValue(path), static_cast<int>(ReadDecimalInteger(AttributeValue(itemIdx).c_str()))});
                // With firstOnly the result is at most one playlist with at most one item: a file
                // of three playlists of ten items gives one entry holding one item.
                if (firstOnly)
                    break;
            }
            // Added only once its items are read, so an exception among them leaves no half-filled
            // playlist in the list.
            entries.push_back(std::move(entry));
            if (firstOnly)
                break;
        }
        return true;
    }
    catch (const std::exception& exception)
    {
        CSingleton<CLog>::getInstance()->buildLog("gui", kLogError, "[XML] Error on parse playlist file ",
                                                  sPlaylistConfFile, " : ", exception.what());
    }
    catch (...)
    {
        CSingleton<CLog>::getInstance()->buildLog("gui", kLogError, "[XML] Error on parse playlist file ",
                                                  sPlaylistConfFile);
    }
    return false;
}

PlaylistComponent::PlaylistComponent(const std::string& name, const SFilledComponentData& data,
                                     PresetBrowserController* controller)
    : SmartFilledComponent(name, data, controller)
{
    RegisterSignal("StudioViewSwitchInstrument_Id", DeclarativeUI::kSignalInt, &mStudioViewSwitchInstrumentId);
}

void PlaylistComponent::ChangeSelectedPlaylist(int number)
{
    if (number == mSelectedPlaylist)
        return;
    // The state changes before the signal goes out, so a listener already reads the new playlist
    // and the reset row.
    SetSelectedPlaylist(number);
    mMouseDownVoid();
}

void PlaylistComponent::ChangeSelectedRow(int row)
{
    if (row == mSelectedRow)
        return;
    mSelectedRow = row;
    mMouseDownVoid();
}

SqlCondition PlaylistComponent::GetFacetQuery(const SqlCondition&, const std::string&)
{
    return FixedCondition("SELECT DISTINCT Playlists.name FROM Playlists WHERE instrument_id = " +
                          std::to_string(GetCurrentInstrumentIndex()) + " ORDER BY idx ASC");
}

void PlaylistComponent::ClearSelection()
{
    SmartFilledComponent::ClearSelection();
    SetSelectedPlaylist(-1);
}

void PlaylistComponent::SetSelectedPlaylist(int number)
{
    // A row number has a meaning only inside its playlist. With playlist 2 and row 5 selected,
    // setting 2 again keeps row 5, while setting 3 leaves row -1, which is no row.
    if (number != mSelectedPlaylist)
        mSelectedRow = -1;
    mSelectedPlaylist = number;
}

void PlaylistComponent::SwitchToNextStudioInstrument()
{
    // Steps at least once and wraps at the end: from 3 of 4 instruments it goes to 0. If the
    // present instrument is the only selectable one, the loop comes back to it and the signal is
    // still sent. At least one instrument must be selectable for the loop to end.
    do
        mStudioInstrument = (mStudioInstrument + 1) % static_cast<int>(kNbInstruments);
    while (!IsSelectableInstrument(static_cast<InstrumentIndex>(mStudioInstrument)));
    mStudioViewSwitchInstrumentId(mStudioInstrument);
}
} // namespace Brivant::JuceBrivantLib
