/*
 * Keeps one current path and lets the user change it through a chooser or by stepping through the
 * entries of the same folder. Clicks on the child components lead to ChooseFile() or
 * SelectNextFile(), and both pass their result to SetFile(), which checks the path, updates the
 * label and emits mFileChanged when asked. The children are looked up after loading, and a missing
 * one just leaves its action out. The mode decides whether files or folders are accepted.
 */
#include "core/FileNavigator.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "uiengine/ElementRegistry.h"
#include "description/LogLocation.h"
#include "uiengine/UIBuilder.h"
#include "widgets/core/Button.h"

namespace Brivant::JuceBrivantLib
{
namespace fs = std::filesystem;
using DeclarativeUI::SmartComponent;

namespace
{
const char* const kChooserTitle = "Please select the moose you want to load...";
const char* const kNoFileText = "Click to choose a file";
} // namespace

FileNavigator::FileNavigator(const std::string& name, const int& mode, const std::string& wildcard)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mMode(mode), mWildcard(wildcard)
{
    RegisterSignal("FileChanged", DeclarativeUI::kSignalString, &mFileChanged);
}

FileNavigator::~FileNavigator()
{
    // These pointers are borrowed, and null for children that were not found; the others must
    // still be alive here.
    if (mFileSelector != nullptr)
        mFileSelector->RemoveListener(this);
    if (mNextButton != nullptr)
        mNextButton->RemoveListener(this);
    if (mPreviousButton != nullptr)
        mPreviousButton->RemoveListener(this);
}

void FileNavigator::UpdateAfterChildrenLoading()
{
    mFileSelector = FindChildComponent("file_selector", false);
    // A child of this name that is not a Button gives null and is treated as missing.
    mNextButton = dynamic_cast<Button*>(FindChildComponent("next_file", false));
    mPreviousButton = dynamic_cast<Button*>(FindChildComponent("previous_file", false));
    for (SmartComponent* child : {mFileSelector, static_cast<SmartComponent*>(mNextButton),
                                  static_cast<SmartComponent*>(mPreviousButton)})
        if (child != nullptr)
            child->AddListener(this);
}

void FileNavigator::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    // A missing child is a null pointer too, so without this check a null component would match it
    // and could open the chooser.
    if (component == nullptr)
        return;
    if (component == mFileSelector)
        ChooseFile();
    else if (component == mNextButton)
        SelectNextFile(1);
    else if (component == mPreviousButton)
        SelectNextFile(-1);
}

std::optional<std::string> FileNavigator::RunChooser()
{
    const juce::File home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    // A replacement chooser gets the same title, start folder and wildcard, and its answer still
    // goes through the checks of SetFile().
    if (mChooser)
        return mChooser(mMode, kChooserTitle, home, mWildcard);
    juce::FileChooser chooser(kChooserTitle, home, mWildcard, true);
    const bool confirmed = mMode == kModeFiles ? chooser.browseForFileToOpen() : chooser.browseForDirectory();
    if (!confirmed)
        return std::nullopt;
    return chooser.getResult().getFullPathName().toStdString();
}

bool FileNavigator::ChooseFile()
{
    if (mMode != kModeFiles && mMode != kModeFolders)
        return false;
    const std::optional<std::string> chosen = RunChooser();
    return chosen.has_value() && SetFile(*chosen, true);
}

bool FileNavigator::SetFile(const std::string& path, bool notify)
{
    // There is no early return: an empty path does not exist, so after the clearing the checks
    // below return false and nothing is emitted.
    if (path.empty())
    {
        mCurrentPath.clear();
        if (mFileSelector != nullptr)
            mFileSelector->mText = kNoFileText;
    }
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    const bool isFolder = fs::is_directory(status);
    // A non-empty path that is refused here or below leaves the earlier choice and its label
    // untouched.
    if (!isFolder && mMode == kModeFolders)
        return false;
    if (isFolder && mMode == kModeFiles)
        return false;
    if (error || !fs::exists(status))
        return false;
    mCurrentPath = path;
    // stem() drops the folder and the extension: "/a/kick.wav" is shown as "kick".
    if (mFileSelector != nullptr)
        mFileSelector->mText = fs::path(path).stem().string();
    if (notify)
        mFileChanged(mCurrentPath);
    return true;
}

bool FileNavigator::MatchesWildcard(const std::string& fileName) const
{
    juce::StringArray patterns;
    // "*.wav; *.aif" becomes the patterns "*.wav" and "*.aif", which are compared without regard
    // to case. An empty wildcard leaves no pattern and so matches nothing.
    patterns.addTokens(juce::String(mWildcard), ";,", "");
    patterns.trim();
    patterns.removeEmptyStrings();
    for (const juce::String& pattern : patterns)
        if (juce::String(fileName).matchesWildcard(pattern, true))
            return true;
    return false;
}

bool FileNavigator::SelectNextFile(int step)
{
    if (mCurrentPath.empty())
        return false;
    // A bare file name has an empty parent path, which is no directory, so there is nothing to
    // step through.
    const fs::path folder = fs::path(mCurrentPath).parent_path();
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return false;
    if (mMode != kModeFiles && mMode != kModeFolders)
        return false;

    std::vector<fs::path> candidates;
    int current = -1;
    const fs::path currentPath(mCurrentPath);
    fs::directory_iterator it(folder, error);
    // A failure to open or advance the iterator lands in error and ends the loop; it is logged
    // below, and the entries gathered so far are still used.
    for (; !error && it != fs::directory_iterator(); it.increment(error))
    {
        std::error_code kindError;
        const bool isFolder = it->is_directory(kindError);
        const bool admitted = mMode == kModeFolders
                                  ? isFolder
                                  : !isFolder && MatchesWildcard(it->path().filename().string());
        if (!admitted)
            continue;
        // current is the entry's index among the admitted ones only. It stays -1 when the current
        // path is not among them, and a step of 1 then lands on entry 0.
        if (it->path() == currentPath)
            current = static_cast<int>(candidates.size());
        candidates.push_back(it->path());
    }
    if (error)
        BrivantLog("gui", kLogError, BRIVANT_LOG_LOCATION("SelectNextFile"),
                   "an error occured while trying to iter through the path: ", folder.string());
    if (candidates.empty())
        return false;
    const int count = static_cast<int>(candidates.size());
    // The remainder of a negative number is negative in C++, hence the added count. With 5
    // entries, stepping -1 from 0 gives -1, then 4, the last entry; stepping 1 from 4 gives 0.
    const int target = (((current + step) % count) + count) % count;
    return SetFile(candidates[static_cast<size_t>(target)].string(), true);
}

FileNavigator* FileNavigator::Create(const xml_tools::XmlNode* node, const std::string& name,
                                     DeclarativeUI::BuildContext&)
{
    const xml_tools::XmlAttribute* wildcard = node->first_attribute("wildcard");
    const xml_tools::XmlAttribute* mode = node->first_attribute("mode");
    // Without attributes the navigator picks files and admits every name. std::stoi throws when
    // the mode attribute holds no number.
    return new FileNavigator(name, mode != nullptr ? std::stoi(mode->value()) : kModeFiles,
                             wildcard != nullptr ? std::string(wildcard->value()) : std::string("*"));
}
} // namespace Brivant::JuceBrivantLib

BRIVANT_UI_REGISTRATION(widgets_file_navigator)
{
    using namespace Brivant::JuceBrivantLib;
    DeclarativeUI::ElementRegistry::RegisterComponent(
        "file_navigator",
        [](const Brivant::xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder)
            -> DeclarativeUI::SmartComponent* { return FileNavigator::Create(node, name, builder.GetBuildContext()); });
}
