#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
class BrivantDialog;
class Button;
class OkCancelDialog;
class VelocityCurveEditor;

/**
    A library of velocity profiles around a velocity curve: its list button opens a menu that loads
    a profile (ticked while the curve still equals it), saves the curve under a new name and deletes
    the profile in use. A profile is one XML file of curve points in the folder "resources/vel_profiles".
*/
class BrowsableVelocityEditor : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr const char* kTag = "browsablevelocityeditor";
    static constexpr const char* kEditorSuffix = " Editor";
    static constexpr const char* kListButtonSuffix = " List Button";
    static constexpr const char* kProfileFolder = "resources/vel_profiles";
    static constexpr const char* kPointTag = "velocity-curve-point";
    static constexpr const char* kNameKey = "velcurve";
    /** The most bytes of a profile file: hundreds of thousands of points, where a curve has a handful. */
    static constexpr std::size_t kMaxProfileBytes = 16u << 20;

    explicit BrowsableVelocityEditor(const std::string& name);
    ~BrowsableVelocityEditor() override;

    void UpdateAfterChildrenLoading() override;
    /** A click on the list button shows the profile menu and acts on the choice. */
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    /** Lists the profile files of the profile folder, in the order the file system gives them. */
    void RefreshProfileList();
    /** Applies the named profile to the curve. */
    void LoadProfile(const std::string& name);

    /** What reading a velocity-profile file gave. */
    enum class ProfileRead
    {
        kRead,            // points holds the file's points, each within 0..1
        kNotOpened,       // unreadable, or no "rootnode"
        kMissingPosition, // a point without "x" or "y": nothing is applied
    };
    /**
        Reads the points of the velocity-profile file at path. A malformed document, or a value that
        is no finite number, throws (std::exception).
    */
    static ProfileRead ReadProfileFile(const std::string& path, std::vector<std::pair<float, float>>& points);
    /** The confirming callback of the Save As dialog: writes the curve under the typed name. */
    bool SaveVelocityCurveFile(BrivantDialog* dialog);
    void AddProfileName(const std::string& name) { mProfileNames.push_back(name); }

    /** The menu the list button shows: profiles 1 .. N, "Save As" N + 1, "Delete" N + 2. */
    juce::PopupMenu BuildMenu() const;
    /** Acts on a menu choice; 0 does nothing. */
    void HandleMenuResult(int id);
    /** The Save As dialog, ready to run. */
    std::unique_ptr<OkCancelDialog> MakeSaveDialog();
    /** Deletes the profile in use and loads the first other one listed. */
    void DeleteCurrentProfile();

    /** The folder of the profile files. */
    std::string GetProfileFolder() const;
    const std::vector<std::string>& GetProfileNames() const { return mProfileNames; }
    const std::string& GetCurrentProfile() const { return mCurrentProfile; }
    VelocityCurveEditor* GetCurveEditor() const { return mCurveEditor; }
    Button* GetListButton() const { return mListButton; }

    /** Builds the browser of a "browsablevelocityeditor" element. */
    static BrowsableVelocityEditor* Create(const xml_tools::XmlNode* node, const std::string& name);

private:
    VelocityCurveEditor* mCurveEditor = nullptr;
    Button* mListButton = nullptr;
    std::vector<std::string> mProfileNames;
    std::string mCurrentProfile;
    std::string mProfileExtension = "vel";
};
} // namespace Brivant::JuceBrivantLib
