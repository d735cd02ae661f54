/*
 * Lets the user pick, save and delete velocity curves kept as one XML file each in a profile
 * folder. A click on the list button re-reads the folder into a name list, shows a menu built from
 * it and hands the chosen id to a handler, which decodes it against the same list. Loading parses
 * a file completely before the curve editor child is touched, and saving writes that child's
 * points back out. The child editor and the button are found by name once the children are loaded;
 * without the editor, the load, save and menu paths do nothing.
 */
#include "widgets/editors/BrowsableVelocityEditor.h"

#include <cfloat>
#include <filesystem>
#include <system_error>

#include "uiengine/ElementRegistry.h"
#include "description/LogLocation.h"
#include "uiengine/UIBuilder.h"
#include "basictools/CheckedNumbers.h"
#include "description/xml/xml_tools.h"
#include "dialogs/OkCancelDialog.h"
#include "foundation/Log.h"
#include "foundation/Resources.h"
#include "widgets/core/Button.h"
#include "editors/VelocityCurveEditor.h"

namespace Brivant::JuceBrivantLib
{
namespace fs = std::filesystem;

namespace
{
/** A name that stays a single file inside the profile folder. */
bool IsPlainFileName(const std::string& name)
{
    // A NUL byte would cut the path the system opens short of the name.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}
} // namespace

BrowsableVelocityEditor::BrowsableVelocityEditor(const std::string& name)
    : SmartComponent(name), ISmartComponentListener(name)
{
}

// The list button is the one child this object registers with, so it is the one to unregister
// from.
BrowsableVelocityEditor::~BrowsableVelocityEditor()
{
    if (mListButton != nullptr)
        mListButton->RemoveListener(this);
}

// The two children are found by this component's own name plus a fixed suffix. A child that is
// missing or of another type leaves its pointer null, which the other methods test for.
void BrowsableVelocityEditor::UpdateAfterChildrenLoading()
{
    const std::string name = getName().toStdString();
    mCurveEditor = dynamic_cast<VelocityCurveEditor*>(FindChildComponent(name + kEditorSuffix, false));
    mListButton = dynamic_cast<Button*>(FindChildComponent(name + kListButtonSuffix, false));
    if (mListButton != nullptr)
        mListButton->AddListener(this);
    RefreshProfileList();
    // No profile counts as current until a load succeeds, so the menu first shows neither a tick
    // nor the Delete entry.
    mCurrentProfile.clear();
}

// The profile folder sits beside the resources folder, under the same parent. With no resources
// folder known the result is a relative path, which the system resolves against the working
// directory.
std::string BrowsableVelocityEditor::GetProfileFolder() const
{
    const std::string resources = CSingleton<Resources>::getInstance()->GetResourcesFolder();
    if (resources.empty())
        return kProfileFolder;
    return (fs::path(::GetParentFolder(resources)) / kProfileFolder).string();
}

// Uses the error_code overloads throughout, so an unreadable folder ends the scan with the names
// found so far instead of throwing. The order is the one the file system yields; nothing is
// sorted.
void BrowsableVelocityEditor::RefreshProfileList()
{
    mProfileNames.clear();
    const fs::path folder = GetProfileFolder();
    std::error_code error;
    if (!fs::exists(folder, error))
        return;
    // path::extension() includes the leading dot, so the dot has to be part of the text compared
    // with it.
    const std::string extension = "." + mProfileExtension;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error) && it->path().extension() == extension)
            mProfileNames.push_back(it->path().stem().string());
}

// Item ids are positions: profiles take 1 to n, Save As n + 1 and Delete n + 2. With three
// profiles, Save As is 4 and Delete is 5. HandleMenuResult decodes the same scheme, so the two
// must change together.
juce::PopupMenu BrowsableVelocityEditor::BuildMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader("Velocity Curve Presets");
    // The tick marks the current profile only while the curve is unmodified; after an edit the
    // curve no longer matches that file.
    const bool unchanged = mCurveEditor != nullptr && !mCurveEditor->IsModified();
    int id = 1;
    for (const std::string& name : mProfileNames)
        menu.addItem(id++, juce::String(name), true, unchanged && name == mCurrentProfile);
    menu.addSeparator();
    menu.addItem(id, "Save As");
    if (!mCurrentProfile.empty())
        menu.addItem(id + 1, "Delete");
    return menu;
}

void BrowsableVelocityEditor::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                                     const juce::MouseEvent& /*event*/)
{
    if (component == nullptr || component != mListButton || mCurveEditor == nullptr)
        return;
    // Re-reading here makes files added or removed since the last click show up. The list must
    // then stay unchanged until HandleMenuResult has turned the id back into a name.
    RefreshProfileList();
    HandleMenuResult(BuildMenu().showAt(mListButton));
}

// An id outside the scheme does nothing; this covers the 0 that a JUCE menu returns when it is
// dismissed.
void BrowsableVelocityEditor::HandleMenuResult(int id)
{
    const int count = static_cast<int>(mProfileNames.size());
    if (id >= 1 && id <= count)
        LoadProfile(mProfileNames[static_cast<size_t>(id - 1)]);
    else if (id == count + 1)
        MakeSaveDialog()->RunModal();
    else if (id == count + 2 && !mCurrentProfile.empty())
        DeleteCurrentProfile();
}

// The Ok callback captures this, so the dialog must not outlive the editor. The text field starts
// with the current profile's name, and its own callback returns true for whatever is typed: names
// are checked in SaveVelocityCurveFile.
std::unique_ptr<OkCancelDialog> BrowsableVelocityEditor::MakeSaveDialog()
{
    const juce::String message("Please choose a new name \nfor this velocity curve");
    auto dialog = std::make_unique<OkCancelDialog>(
        "Save current velocity curve", message,
        [this](BrivantDialog* owner) { return SaveVelocityCurveFile(owner); }, "Ok", "Cancel");
    dialog->setSize(300, 130);
    dialog->SetLabelText(message, 50);
    dialog->mRowInset = 20;
    dialog->AddTextEditor(kNameKey, "", mCurrentProfile, 25, 32, [](BrivantDialog*) { return true; });
    return dialog;
}

void BrowsableVelocityEditor::DeleteCurrentProfile()
{
    const std::string file = mCurrentProfile + "." + mProfileExtension;
    std::error_code error;
    // The listed file is the one in the profile folder; the resources search list is the fallback.
    const fs::path listed = fs::path(GetProfileFolder()) / file;
    if (fs::is_regular_file(listed, error))
        fs::remove(listed, error);
    else
    {
        const std::string relative = std::string(kProfileFolder) + "/" + file;
        std::string folder;
        // FindFile fills in the folder where it found the relative path, and the two are joined to
        // name the file to delete.
        if (CSingleton<Resources>::getInstance()->FindFile(relative, folder, true))
            fs::remove(folder + relative, error);
    }
    // The name list still dates from before the deletion, so the deleted name is skipped and the
    // first other profile is loaded in its place.
    for (const std::string& name : mProfileNames)
        if (name != mCurrentProfile)
        {
            LoadProfile(name);
            return;
        }
}

// The points go into a local list first, and the curve editor receives them only after a complete
// read. A file that cannot be opened, lacks a position or throws while parsing therefore leaves
// the shown curve as it was. An exception also clears the current profile name.
void BrowsableVelocityEditor::LoadProfile(const std::string& name)
{
    if (mCurveEditor == nullptr)
        return;
    const fs::path folder = GetProfileFolder();
    std::error_code error;
    if (!fs::exists(folder, error))
        return;
    fs::path file;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error) && it->path().stem().string() == name)
            file = it->path();
    if (file.empty())
        return;
    const std::string path = file.string();
    try
    {
        VelocityCurveEditor::CurvePoints points;
        const ProfileRead read = ReadProfileFile(path, points);
        if (read == ProfileRead::kNotOpened)
            BrivantLog("midi", kLogError, BRIVANT_LOG_LOCATION("LoadProfile"),
                       " Error on opening XML file : filename_plug_prefmidi = ", path);
        if (read != ProfileRead::kRead)
            return;
        mCurveEditor->SetCurvePoints(points);
        // Cleared after the new points are in, so the freshly loaded profile gets its tick in the
        // menu.
        mCurveEditor->SetModified(false);
        mCurrentProfile = name;
    }
    catch (const std::exception& e)
    {
        BrivantLog("description", kLogError, "[XML] Error on parse midi config file ", path, " : ", e.what());
        mCurrentProfile.clear();
    }
    catch (...)
    {
        BrivantLog("description", kLogError, "[XML] Error on parse midi config file ", path);
        mCurrentProfile.clear();
    }
}

// Points with another tag name are passed over, and a root without points counts as read with an
// empty list. A number that cannot be accepted leaves by exception, possibly with some points
// already stored, so the caller must drop the list in that case.
BrowsableVelocityEditor::ProfileRead BrowsableVelocityEditor::ReadProfileFile(const std::string& path,
                                                                             std::vector<std::pair<float, float>>& points)
{
    points.clear();
    xml_tools::XmlDocument document;
    // The text buffer is declared next to the document because rapidxml nodes point into the text
    // they were parsed from; both must live until the last attribute is read.
    std::string buffer;
    const xml_tools::XmlNode* root = xml_tools::LoadXmlDocument(path, document, buffer, kMaxProfileBytes);
    if (root == nullptr)
        return ProfileRead::kNotOpened;
    // "nan" and "inf" are no positions: they fail the load as a text without a number does; the
    // other values are clamped to 0..1 as the curve applies them.
    const auto read = [](const xml_tools::XmlAttribute* attribute) {
        const double value = CheckedNumbers::RequireDouble(std::string_view(attribute->value(), attribute->value_size()),
                                                           -DBL_MAX, DBL_MAX, attribute->name());
        // Limits the position to the curve's range: "1.5" becomes 1 and "-0.2" becomes 0.
        return CheckedNumbers::LimitFloat(value, 0.0f, 1.0f, 0.0f);
    };
    for (const xml_tools::XmlNode* point = root->first_node(kPointTag); point != nullptr;
         point = point->next_sibling(kPointTag))
    {
        const xml_tools::XmlAttribute* x = point->first_attribute("x");
        const xml_tools::XmlAttribute* y = point->first_attribute("y");
        if (x == nullptr || y == nullptr)
        {
            // One incomplete point rejects the whole profile, and the points read before it are
            // dropped with it.
            points.clear();
            return ProfileRead::kMissingPosition;
        }
        points.emplace_back(read(x), read(y));
    }
    return ProfileRead::kRead;
}

bool BrowsableVelocityEditor::SaveVelocityCurveFile(BrivantDialog* dialog)
{
    if (mCurveEditor == nullptr || dialog == nullptr)
        return false;
    const fs::path folder = GetProfileFolder();
    std::error_code error;
    // create_directory makes a single level, so the parent folder has to exist already.
    if (!fs::exists(folder, error) && !fs::create_directory(folder, error))
    {
        BrivantLog("midi", kLogError, BRIVANT_LOG_LOCATION("SaveVelocityCurveFile"),
                   " Failed to create the velocity profile folder ", folder.string(), " : ", error.message());
        return false;
    }
    const std::string name = dialog->GetAttribute(kNameKey);
    const std::string path = (folder / (name + "." + mProfileExtension)).string();
    // The typed name becomes part of a path, so separators, "." and ".." are refused before
    // anything is written. The path built above is not used until this test has passed.
    if (!IsPlainFileName(name))
    {
        BrivantLog("midi", kLogError, BRIVANT_LOG_LOCATION("SaveVelocityCurveFile"),
                   " Invalid velocity profile name : ", name);
        return false;
    }
    try
    {
        xml_tools::XmlDocument storage;
        xml_tools::XmlDocument* document = &storage;
        xml_tools::XmlNode* root = xml_tools::CreateXmlDocument(document);
        if (root == nullptr)
        {
            BrivantLog("midi", kLogError, BRIVANT_LOG_LOCATION("SaveVelocityCurveFile"), " Error on opening XML document.");
            return false;
        }
        for (const auto& [x, y] : mCurveEditor->GetCurvePoints())
        {
            // The node is allocated from the document's own pool and is freed with it; it must not
            // be deleted or used once storage is gone.
            xml_tools::XmlNode* point = document->allocate_node(rapidxml::node_element, kPointTag);
            root->append_node(point);
            // std::to_string writes six decimals, so 0.3333333 is stored as 0.333333 and a
            // reloaded curve can differ slightly from the saved one.
            xml_tools::AddXmlAttribute(*document, point, "x", std::to_string(x));
            xml_tools::AddXmlAttribute(*document, point, "y", std::to_string(y));
        }
        // A failed write keeps the old profile.
        if (!xml_tools::ReplaceXmlDocument(path, document))
        {
            BrivantLog("midi", kLogError, BRIVANT_LOG_LOCATION("SaveVelocityCurveFile"),
                       " Failed to save midi config pref on file ", path);
            return false;
        }
        return true;
    }
    catch (const std::exception& e)
    {
        BrivantLog("description", kLogError, "[XML] Error on write midi config file ", path, " : ", e.what());
    }
    catch (...)
    {
        BrivantLog("description", kLogError, "[XML] Error on write midi config file ", path);
    }
    return false;
}

BrowsableVelocityEditor* BrowsableVelocityEditor::Create(const xml_tools::XmlNode* /*node*/, const std::string& name)
{
    return new BrowsableVelocityEditor(name);
}

BRIVANT_UI_REGISTRATION(widgets_browsable_velocity_editor)
{
    DeclarativeUI::ElementRegistry::RegisterComponent(
        BrowsableVelocityEditor::kTag, [](const xml_tools::XmlNode* node, const std::string& name,
                                          DeclarativeUI::UIBuilder&) -> DeclarativeUI::SmartComponent* {
            return BrowsableVelocityEditor::Create(node, name);
        });
}
} // namespace Brivant::JuceBrivantLib
