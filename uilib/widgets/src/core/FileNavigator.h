#pragma once

#include <boost/signals2.hpp>

#include <functional>
#include <optional>
#include <string>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/SmartComponent.h"
#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
class Button;

namespace DeclarativeUI
{
struct BuildContext;
}

/**
    Picks a file (or a folder) through the system's chooser and steps to the next or previous one
    beside it that matches the wildcard. Children: "file_selector", "next_file", "previous_file".
*/
class FileNavigator : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr int kModeFiles = 0;
    static constexpr int kModeFolders = 1;

    /** Asks the user for a path: (mode, title, starting folder, wildcard); empty when cancelled. */
    using Chooser = std::function<std::optional<std::string>(int mode, const std::string& title,
                                                             const juce::File& start, const std::string& wildcard)>;

    FileNavigator(const std::string& name, const int& mode, const std::string& wildcard);
    ~FileNavigator() override;

    void UpdateAfterChildrenLoading() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    /** Opens the chooser; true when a path was chosen and accepted. */
    bool ChooseFile();
    /** Moves step places among the matching entries of the current path's folder, wrapping round. */
    bool SelectNextFile(int step);
    bool SelectNext() { return SelectNextFile(1); }
    bool SelectPrevious() { return SelectNextFile(-1); }
    /** Accepts a path of the mode's kind that exists; an empty path clears the choice and returns false. */
    bool SetFile(const std::string& path, bool notify);
    /** Whether a file name matches one of the wildcard's patterns (separated by ';' or ','). */
    bool MatchesWildcard(const std::string& fileName) const;

    const std::string& GetCurrentPath() const { return mCurrentPath; }
    /** Replaces the system chooser, for tests and embedders; null restores it. */
    void SetChooser(Chooser chooser) { mChooser = std::move(chooser); }

    /** Builds the navigator of a "file_navigator" element. */
    static FileNavigator* Create(const xml_tools::XmlNode* node, const std::string& name,
                                 DeclarativeUI::BuildContext& context);

    boost::signals2::signal<void(const std::string&)> mFileChanged;

private:
    std::optional<std::string> RunChooser();

    int mMode;
    DeclarativeUI::SmartComponent* mFileSelector = nullptr;
    Button* mNextButton = nullptr;
    Button* mPreviousButton = nullptr;
    std::string mWildcard;
    std::string mCurrentPath;
    Chooser mChooser;
};
} // namespace Brivant::JuceBrivantLib
