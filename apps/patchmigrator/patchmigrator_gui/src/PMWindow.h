#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

#include "CustomUIBuilder.h"
#include "uiengine/SmartComponent.h"

namespace Brivant
{
/** The conversion program's one window: its content is built from "patchMigrator.xml" of the resources folder. */
class PMWindow : public juce::DocumentWindow
{
public:
    /** A window titled with the product name, with close and minimise buttons, shown on the desktop. */
    PMWindow();
    ~PMWindow() override;

    /** Releases the UI library's process-wide objects and asks the application to quit. */
    void closeButtonPressed() override;

    /** Builds the content from the resources folder's description; true when it was built and attached. */
    virtual bool LoadGUI();
    /** Releases the look-and-feel, the parameter descriptors and the image manager (each once). */
    virtual void Terminate();

    /** Builds the content from mGuiFilePath and attaches it; false (logged) when the build fails. */
    bool BuildGUI();
    /** Hands the built root to the window and sizes the window to it. */
    void AttachGUI();

    const std::string& GetGuiFilePath() const { return mGuiFilePath; }
    /** Sets the description path (LoadGUI sets it from the resources folder). */
    void SetGuiFilePath(const std::string& path) { mGuiFilePath = path; }
    CustomUIBuilder* GetUIBuilder() const { return mUIBuilder.get(); }

private:
    std::unique_ptr<JuceBrivantLib::DeclarativeUI::SmartComponent> mMainComponent;
    std::string mGuiFilePath;
    std::unique_ptr<CustomUIBuilder> mUIBuilder;
};
} // namespace Brivant
